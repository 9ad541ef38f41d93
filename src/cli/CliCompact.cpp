#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/store/StoreCompaction.h"

using namespace cli;

// Rewrites the store's file without its free pages, converting a store made
// without auto-vacuum on the way, and prints the size before and after.
int runCompactCommand(CliContext &context)
{
    if (!context.args.isEmpty())
        return rejectArguments(context, QStringLiteral("compact"));
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    CompactionReport report;
    QString errorText;
    if (!CompactStore(database, report, errorText))
        return fail(context, errorText);
    context.out << forTerminal(CompactionSummaryText(report)) << '\n';
    return CliSuccess;
}
