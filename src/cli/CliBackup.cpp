#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/store/StoreBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace cli;

namespace {

// The one folder argument of backup and restore, and the store they work
// on. False after a usage reply or a failure, with status the exit status.
bool prepareFolderCommand(CliContext &context, const QString &command, QString &folder, Database &database,
                          int &status)
{
    if (context.args.size() != 1 || context.args.first().startsWith(QLatin1String("--"))) {
        status = usage(context, command, QCoreApplication::translate("CliBackup", "exactly one DIR expected"));
        return false;
    }
    folder = QFileInfo(context.args.first()).absoluteFilePath();
    StoreFailure failure;
    if (!OpenStore(database, failure)) {
        status = fail(context, failure.text());
        return false;
    }
    return true;
}

} // namespace

// Saves the data folder (database, descriptions, pictures, settings) into DIR.
int runBackupCommand(CliContext &context)
{
    QString folder;
    Database database;
    int status = CliUsage;
    if (!prepareFolderCommand(context, QStringLiteral("backup"), folder, database, status))
        return status;
    QString errorText;
    if (!BackUpDataFolder(database, folder, errorText))
        return fail(context, errorText);
    context.out << QCoreApplication::translate("CliBackup", "数据已备份到：") << QDir::toNativeSeparators(folder)
                << '\n';
    return CliSuccess;
}

// Replaces the data folder's contents by the backup in DIR, saving the
// current state first.
int runRestoreCommand(CliContext &context)
{
    QString folder;
    Database database;
    int status = CliUsage;
    if (!prepareFolderCommand(context, QStringLiteral("restore"), folder, database, status))
        return status;
    QString savedTo;
    QString errorText;
    if (!RestoreDataFolder(database, folder, savedTo, errorText))
        return fail(context, errorText);
    context.out << QCoreApplication::translate("CliBackup", "数据已还原：") << QDir::toNativeSeparators(folder) << '\n'
                << QCoreApplication::translate("CliBackup", "还原前的数据已备份到：")
                << QDir::toNativeSeparators(savedTo) << '\n';
    return CliSuccess;
}
