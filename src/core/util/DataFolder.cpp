#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString absoluteClean(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

namespace DataFolder {

void setOverride(const QString &folder)
{
    overrideFolder() = folder;
}

void clearOverride()
{
    overrideFolder().clear();
}

QString path()
{
    if (!overrideFolder().isEmpty())
        return absoluteClean(overrideFolder());
    const QString home = qEnvironmentVariable("FERRYMARK_HOME");
    if (!home.isEmpty())
        return absoluteClean(home);
    if (QCoreApplication::instance()) {
        const QString exeFolder = QCoreApplication::applicationDirPath();
        if (isWritableFolder(exeFolder))
            return absoluteClean(exeFolder);
    }
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!perUser.isEmpty())
        return absoluteClean(perUser);
    return absoluteClean(QDir::homePath() + QStringLiteral("/.local/share/ferrymark"));
}

bool ensureExists(QString &errorText)
{
    errorText.clear();
    const QString folder = path();
    if (QDir().mkpath(folder))
        return true;
    errorText = QCoreApplication::translate("DataFolder", "无法创建数据文件夹：%1").arg(QDir::toNativeSeparators(folder));
    return false;
}

QString databasePath()
{
    return path() + QStringLiteral("/DB2.MDB");
}

QString pictureStorePath()
{
    return path() + QStringLiteral("/images");
}

QString descriptionStorePath()
{
    return path() + QStringLiteral("/desc");
}

QString settingsFolderPath()
{
    return path() + QStringLiteral("/settings");
}

QString settingsFilePath()
{
    return settingsFolderPath() + QStringLiteral("/settings_fm.ini");
}

QString resolve(const QString &p)
{
    QString normal = p;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(normal))
        return QDir::cleanPath(normal);
    return QDir::cleanPath(path() + QLatin1Char('/') + normal);
}

} // namespace DataFolder
