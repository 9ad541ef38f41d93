/*
 * Puts a failed file operation into words for the user. The overload for a Qt file settles the
 * error number and leaves the wording to the overload that takes a number, and the caller gives
 * the resulting reason to FileErrorText for the whole message.
 */
#include "core/export/FileErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>

#include <cerrno>

QString FileErrorReason(int errnoValue, const QString &systemText)
{
    switch (errnoValue) {
    // A used-up quota and a file beyond the size limit are told to the user as a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QCoreApplication::translate("FileErrorText", "磁盘空间不足");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FileErrorText", "没有写入权限");
    case EROFS:
        return QCoreApplication::translate("FileErrorText", "磁盘是只读的");
    case EISDIR:
        return QCoreApplication::translate("FileErrorText", "路径是文件夹");
    case ENOENT:
        return QCoreApplication::translate("FileErrorText", "文件不存在");
    case ENOTDIR:
        return QCoreApplication::translate("FileErrorText", "路径中的某一级不是文件夹");
    case ENAMETOOLONG:
        return QCoreApplication::translate("FileErrorText", "路径太长");
    case EIO:
        return QCoreApplication::translate("FileErrorText", "磁盘读写错误");
    // This is what a non-blocking lock attempt gives while another holder has the file locked.
    case EWOULDBLOCK:
        return QCoreApplication::translate("FileErrorText", "文件正被其它程序使用");
    default:
        break;
    }
    if (!systemText.isEmpty())
        return systemText;
    return QCoreApplication::translate("FileErrorText", "未知错误");
}

QString FileErrorReason(const QFileDevice &file, int errnoValue)
{
    // Qt can know of a denied access when no error number was kept; EACCES then leads to the same
    // wording as the system's own error.
    if (errnoValue == 0 && file.error() == QFileDevice::PermissionsError)
        errnoValue = EACCES;
    return FileErrorReason(errnoValue, file.errorString());
}

QString FileErrorText(const QString &what, const QString &path, const QString &reason)
{
    return what + QStringLiteral("\r\n") + QCoreApplication::translate("FileErrorText", "文件：") + QDir::toNativeSeparators(path)
        + QStringLiteral("\r\n") + QCoreApplication::translate("FileErrorText", "原因：") + reason;
}
