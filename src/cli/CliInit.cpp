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
    QString errorText;
    if (!OpenStore(dm, errorText)) {
        context.err << errorText << '\n';
        return CliFailure;
    }
    context.out << QDir::toNativeSeparators(DataFolder::databasePath()) << '\n';
    return CliSuccess;
}
