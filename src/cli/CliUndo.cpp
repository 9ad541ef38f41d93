/*
 * Opens the store, has UndoLastImport do the whole undo, and turns its outcome into one line of
 * text and an exit code.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/ImportRun.h"
#include "core/store/Schema.h"

using namespace cli;

// Takes away what the last import added.
int runUndoImportCommand(CliContext &context)
{
    if (!context.args.isEmpty())
        return rejectArguments(context, QStringLiteral("undo-import"));
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    bool nothingToUndo = false;
    QString errorText;
    if (!UndoLastImport(database, nothingToUndo, errorText))
        return fail(context, errorText);
    // Having nothing to undo also ends with CliFailure, although UndoLastImport returned true.
    if (nothingToUndo)
        return fail(context, NothingToUndoText());
    context.out << ImportUndoneText() << '\n';
    return CliSuccess;
}
