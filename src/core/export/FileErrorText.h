#pragma once

#include <QString>

class QFileDevice;

// The reason a file operation failed, in the program's words: "磁盘空间不足"
// for a full disk, "没有写入权限" for a denied write, "路径是文件夹" when the
// path names a folder, and so on. errnoValue is the system's error number
// right after the failed call (0 when unknown); systemText is the system's
// own words, used when the number says nothing more specific.
QString FileErrorReason(int errnoValue, const QString &systemText = QString());
// The same for a Qt file whose last call failed.
QString FileErrorReason(const QFileDevice &file, int errnoValue);

// A file error as the user sees it: what failed (e.g. "写入文件大小不符！"),
// then the path and the reason on lines of their own.
QString FileErrorText(const QString &what, const QString &path, const QString &reason);
