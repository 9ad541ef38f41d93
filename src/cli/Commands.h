#pragma once

#include "cli/Cli.h"

#include <QString>

// The commands of ferrymark-cli, one function each.
int runInitCommand(CliContext &context);
int runCategoriesCommand(CliContext &context);
int runListingsCommand(CliContext &context);
int runDuplicatesCommand(CliContext &context);
int runExportCommand(CliContext &context);
int runExportDirCommand(CliContext &context);
int runImportCommand(CliContext &context);
int runImportDirCommand(CliContext &context);
int runUndoImportCommand(CliContext &context);
int runBackupCommand(CliContext &context);
int runRestoreCommand(CliContext &context);
int runCompactCommand(CliContext &context);
int runBulkEditCommand(CliContext &context);
int runMigrateCommand(CliContext &context);

// A name or path made fit for one field of a TAB-separated listing line:
// backslash, TAB, CR and LF become \\, \t, \r and \n.
QString escapeListingField(const QString &text);
