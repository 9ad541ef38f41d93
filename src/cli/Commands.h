#pragma once

#include "cli/Cli.h"

// The commands of ferrymark-cli, one function each.
int runInitCommand(CliContext &context);
int runCategoriesCommand(CliContext &context);
int runExportCommand(CliContext &context);
int runExportDirCommand(CliContext &context);
int runImportCommand(CliContext &context);
int runImportDirCommand(CliContext &context);
