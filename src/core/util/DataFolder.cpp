/*
 * Finds the data folder and builds the paths inside it. path() settles the folder from the
 * override, the environment, the program folder and the per-user folder, in that order, and the
 * path getters and resolve() append to its answer. locate() makes the same choice from inputs
 * handed to it, which currentInputs() can gather from the process. The override is the state they
 * share, so setting it moves every path asked for afterwards. Only ensureExists() creates anything
 * on disk.
 */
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
    // A relative folder is completed from the current directory at the time of the call; cleaning
    // folds "." and ".." and drops doubled slashes.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// A program folder that asks to keep the shop beside the executable.
bool isPortableFolder(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/portable"))
        || QFileInfo::exists(folder + QStringLiteral("/DB2.MDB"));
}

QString perUserFolder()
{
    // GenericDataLocation is $XDG_DATA_HOME (~/.local/share) whatever the
    // application's name.
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/ferrymark");
}

} // namespace

namespace DataFolder {

void setOverride(const QString &folder)
{
    // A relative folder is taken from where the program was started.
    overrideFolder() = folder.isEmpty() ? QString() : absoluteClean(folder);
}

void clearOverride()
{
    overrideFolder().clear();
}

// An empty input means "not given" and falls through to the next. The program folder must also
// pass isPortableFolder, which is looked up on disk at each call, unlike in path().
QString locate(const Inputs &inputs)
{
    if (!inputs.overrideFolder.isEmpty())
        return absoluteClean(inputs.overrideFolder);
    if (!inputs.homeVariable.isEmpty())
        return absoluteClean(inputs.homeVariable);
    if (!inputs.programFolder.isEmpty() && isPortableFolder(inputs.programFolder))
        return absoluteClean(inputs.programFolder);
    return absoluteClean(inputs.perUserFolder);
}

Inputs currentInputs()
{
    Inputs inputs;
    inputs.overrideFolder = overrideFolder();
    inputs.homeVariable = qEnvironmentVariable("FERRYMARK_HOME");
    if (QCoreApplication::instance())
        inputs.programFolder = QCoreApplication::applicationDirPath();
    inputs.perUserFolder = perUserFolder();
    return inputs;
}

QString path()
{
    // Asked for every file an import writes: the override and the
    // environment first, and the program folder looked at once.
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString home = qEnvironmentVariable("FERRYMARK_HOME");
    if (!home.isEmpty())
        return absoluteClean(home);
    if (QCoreApplication::instance()) {
        // Worked out on the first call that gets here and kept until the process ends, so a marker
        // file added later is not noticed. The application object must exist first: without it the
        // folder is unknown, and an empty answer would stick.
        static const QString portableFolder = [] {
            const QString folder = QCoreApplication::applicationDirPath();
            return isPortableFolder(folder) ? absoluteClean(folder) : QString();
        }();
        if (!portableFolder.isEmpty())
            return portableFolder;
    }
    return absoluteClean(perUserFolder());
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

// Backslashes are turned before the absolute test, so a stored desc\a.htm becomes
// <data>/desc/a.htm.
QString resolve(const QString &p)
{
    QString normal = p;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(normal))
        return QDir::cleanPath(normal);
    return QDir::cleanPath(path() + QLatin1Char('/') + normal);
}

} // namespace DataFolder
