#include "cli/Commands.h"

#include "store/DataModule.h"
#include "store/Schema.h"
#include "util/DataFolder.h"

#include <QDir>

int CliInit(CliContext &context)
{
    if (!context.args.isEmpty()) {
        context.err << "ferrymark-cli: init takes no arguments\n";
        return CliUsage;
    }
    TDm dm;
    QString errorText;
    if (!OpenStore(dm, errorText)) {
        context.err << errorText << '\n';
        return CliFailure;
    }
    context.out << QDir::toNativeSeparators(DataFolder::databasePath()) << '\n';
    return CliSuccess;
}
