/*
 * Derives one local socket name from the data folder's path and uses it from both sides: claim()
 * first tries the name as a client, and only when nobody answers does it become the server. Each
 * later connection to that server is turned into activationRequested(). The busy window is
 * separate from this and needs no DataFolderGuard object.
 */
#include "gui/DataFolderGuard.h"

#include "core/store/DataFolderLock.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProgressDialog>

DataFolderGuard::DataFolderGuard(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_name(serverName(dataFolder))
{
}

DataFolderGuard::~DataFolderGuard()
{
    // Null when claim() was never called or found another program.
    if (m_server)
        m_server->close();
}

QString DataFolderGuard::serverName(const QString &dataFolder)
{
    // The path is made absolute and cleaned, so "data" and "./data/" give one name. Sixteen hex
    // digits of the hash keep it at 26 characters however long the path is.
    const QByteArray key = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
    return QStringLiteral("ferrymark-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool DataFolderGuard::claim()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(500)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(500);
        socket.disconnectFromServer();
        return false;
    }
    // Nobody answers: a name left by a program that died is taken over.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return true; // no guard then, but the program still runs
    // The connection itself is the request; the bytes sent are not read.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    return true;
}

void DataFolderGuard::installBusyWindow()
{
    DataFolderLock::setWaitNotifier([](bool waiting) {
        static QPointer<QProgressDialog> busy;
        // Waiting may be reported repeatedly: the first call builds the window, later ones only
        // process events so that it keeps painting.
        if (!waiting) {
            delete busy;
            return;
        }
        if (!busy) {
            busy = new QProgressDialog(DataFolderLock::waitingText(), QString(), 0, 0,
                                       QApplication::activeWindow());
            busy->setWindowModality(Qt::ApplicationModal);
            busy->setMinimumDuration(0);
            busy->setCancelButton(nullptr);
            busy->show();
        }
        QApplication::processEvents();
    });
}
