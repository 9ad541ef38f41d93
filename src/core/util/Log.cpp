/*
 * Hooks into Qt's message handling and appends warnings and worse to a text file, one line per
 * message. One process-wide state, shared by the handler and the public functions, holds the
 * target path, the echo switch and the handler that was active before. Debug and info messages are
 * passed on to that earlier handler; the others are formatted, appended under the mutex and, if
 * wanted, echoed to stderr. The file is opened and closed for each line, so a path change takes
 * effect with the next message.
 */
#include "core/util/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

struct LogState
{
    QMutex mutex;
    QString filePath;
    bool installed = false;
    bool echo = false;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    // Built on first use, so messages from early static initialisers find it ready.
    static LogState s;
    return s;
}

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &s = state();
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (s.previous)
            s.previous(type, context, message);
        return;
    }
    const QString line = Log::formatLine(type, QDateTime::currentDateTime(), message);
    QMutexLocker locker(&s.mutex);
    Log::appendLine(s.filePath, line);
    // A fatal message is echoed even with echo off, because Qt ends the program once the handler
    // returns.
    if (s.echo || type == QtFatalMsg) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

} // namespace

namespace Log {

QString defaultFilePath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG says a relative XDG_STATE_HOME is to be ignored.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(stateHome + QStringLiteral("/ferrymark/ferrymark.log"));
}

void install(const QString &filePath)
{
    LogState &s = state();
    {
        QMutexLocker locker(&s.mutex);
        s.filePath = filePath;
        // A repeated install only changes the path. Hooking in again would store handleMessage as
        // its own predecessor, and a debug message would then recurse endlessly.
        if (s.installed)
            return;
        s.installed = true;
    }
    s.previous = qInstallMessageHandler(handleMessage);
}

void uninstall()
{
    LogState &s = state();
    QMutexLocker locker(&s.mutex);
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
    s.installed = false;
}

void setEchoToStderr(bool echo)
{
    LogState &s = state();
    QMutexLocker locker(&s.mutex);
    s.echo = echo;
}

bool echoToStderr()
{
    LogState &s = state();
    QMutexLocker locker(&s.mutex);
    return s.echo;
}

QString formatLine(QtMsgType type, const QDateTime &when, const QString &message)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ')
        + QLatin1String(typeName(type)) + QStringLiteral(": ") + message;
}

bool appendLine(const QString &filePath, const QString &line, qint64 maxBytes)
{
    if (filePath.isEmpty())
        return false;
    const QFileInfo info(filePath);
    // The size is tested before writing: with a limit of 100, a 99-byte file still takes a whole
    // line, and the next call rotates it.
    if (info.exists() && info.size() >= maxBytes) {
        const QString older = filePath + QStringLiteral(".1");
        // QFile::rename does not overwrite, so the older log must go first.
        QFile::remove(older);
        QFile::rename(filePath, older);
    } else if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    return file.write(bytes) == bytes.size();
}

} // namespace Log
