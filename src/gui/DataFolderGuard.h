#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One window per data folder: the first program on a data folder listens on
// a local socket named after the folder; a second one asks it to come to the
// front and exits. Also shows a busy window while a store operation waits
// for another program that writes to the data folder.
class DataFolderGuard : public QObject
{
    Q_OBJECT
public:
    explicit DataFolderGuard(const QString &dataFolder, QObject *parent = nullptr);
    ~DataFolderGuard() override;

    // True when this is the first program on the data folder (it now
    // listens); false when another one runs and was asked to come forward.
    bool claim();

    // The local socket name of a data folder.
    static QString serverName(const QString &dataFolder);

    // From now on, a wait for the data folder's lock shows a busy window.
    static void installBusyWindow();

signals:
    // A second program on the same data folder was started.
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
