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

// The one folder argument of backup and restore; empty after a usage reply.
bool takeFolder(CliContext &context, const QString &command, QString &folder, int &status)
{
    if (context.args.size() != 1 || context.args.first().startsWith(QLatin1String("--"))) {
        status = usage(context, command, QStringLiteral("exactly one DIR expected"));
        return false;
    }
    folder = QFileInfo(context.args.first()).absoluteFilePath();
    return true;
}

} // namespace

// Saves the data folder (database, descriptions, pictures, settings) into DIR.
int runBackupCommand(CliContext &context)
{
    QString folder;
    int status = CliUsage;
    if (!takeFolder(context, QStringLiteral("backup"), folder, status))
        return status;
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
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
    int status = CliUsage;
    if (!takeFolder(context, QStringLiteral("restore"), folder, status))
        return status;
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    QString savedTo;
    QString errorText;
    if (!RestoreDataFolder(database, folder, savedTo, errorText))
        return fail(context, errorText);
    context.out << QCoreApplication::translate("CliBackup", "数据已还原：") << QDir::toNativeSeparators(folder) << '\n'
                << QCoreApplication::translate("CliBackup", "还原前的数据已备份到：")
                << QDir::toNativeSeparators(savedTo) << '\n';
    return CliSuccess;
}
