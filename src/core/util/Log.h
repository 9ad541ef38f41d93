#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The diagnostics log: warnings and errors of both programs, one time-stamped
// line each, in $XDG_STATE_HOME/ferrymark/ferrymark.log
// (~/.local/state/ferrymark/ferrymark.log). When the file has reached its
// size limit it is renamed to ferrymark.log.1 (replacing an older one) and a
// new file begins, so the log never takes more than twice the limit.
namespace Log {

constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;

// The log file of this user.
QString defaultFilePath();

// Routes Qt's warnings and errors to the log file at filePath; debug and
// info messages keep going where they went before.
void install(const QString &filePath = defaultFilePath());
// Stops writing the log; messages go where they went before install().
void uninstall();
// Also writes the logged lines on stderr (ferrymark-cli --verbose).
void setEchoToStderr(bool echo);
bool echoToStderr();

// "2026-12-13 15:47:02.123 warning: message".
QString formatLine(QtMsgType type, const QDateTime &when, const QString &message);
// Appends line and a line break to the file, rotating it first when it has
// reached maxBytes; creates the file's folder when missing. False when the
// file cannot be written.
bool appendLine(const QString &filePath, const QString &line, qint64 maxBytes = kMaxFileBytes);

} // namespace Log
