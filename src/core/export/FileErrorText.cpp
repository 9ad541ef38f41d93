#include "core/export/FileErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>

#include <cerrno>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileErrorText", text);
}

} // namespace

QString FileErrorReason(int errnoValue, const QString &systemText)
{
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return tr("磁盘空间不足");
    case EACCES:
    case EPERM:
        return tr("没有写入权限");
    case EROFS:
        return tr("磁盘是只读的");
    case EISDIR:
        return tr("路径是文件夹");
    case ENOENT:
        return tr("文件不存在");
    case ENOTDIR:
        return tr("路径中的某一级不是文件夹");
    case ENAMETOOLONG:
        return tr("路径太长");
    case EIO:
        return tr("磁盘读写错误");
    case EWOULDBLOCK:
        return tr("文件正被其它程序使用");
    default:
        break;
    }
    if (!systemText.isEmpty())
        return systemText;
    return tr("未知错误");
}

QString FileErrorReason(const QFileDevice &file, int errnoValue)
{
    if (errnoValue == 0 && file.error() == QFileDevice::PermissionsError)
        errnoValue = EACCES;
    return FileErrorReason(errnoValue, file.errorString());
}

QString FileErrorText(const QString &what, const QString &path, const QString &reason)
{
    return what + QStringLiteral("\r\n") + tr("文件：") + QDir::toNativeSeparators(path)
        + QStringLiteral("\r\n") + tr("原因：") + reason;
}
