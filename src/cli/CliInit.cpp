#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"

#include <QDir>

int CliInit(CliContext &context)
{
    if (!context.args.isEmpty()) {
        context.err << "ferrymark-cli: init takes no arguments\n";
        return CliUsage;
    }
    Database dm;
    StoreFailure failure;
    if (!OpenStore(dm, failure)) {
        context.err << failure.text() << '\n';
        return CliFailure;
    }
    context.out << QDir::toNativeSeparators(DataFolder::databasePath()) << '\n';
    return CliSuccess;
}
