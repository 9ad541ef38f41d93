/*
 * Opens the store and prints the path of its database file; the command does no work on the store
 * beyond OpenStore, and a failure there prints no path.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"

#include <QDir>

using namespace cli;

int runInitCommand(CliContext &context)
{
    if (!context.args.isEmpty())
        return rejectArguments(context, QStringLiteral("init"));
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return failVerbatim(context, failure.text());
    context.out << QDir::toNativeSeparators(DataFolder::databasePath()) << '\n';
    return CliSuccess;
}
