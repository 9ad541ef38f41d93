#pragma once

#include "cli/Cli.h"

// The commands of ferrymark-cli, one function each.
int CliInit(CliContext &context);
int CliCategories(CliContext &context);
int CliExport(CliContext &context);
int CliExportDir(CliContext &context);
int CliImport(CliContext &context);
int CliImportDir(CliContext &context);
