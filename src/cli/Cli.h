#pragma once

#include <QStringList>
#include <QTextStream>

// Exit statuses of ferrymark-cli.
enum CliExit { CliSuccess = 0, CliFailure = 1, CliUsage = 2 };

// What a command gets: its own arguments (after the command name) and the
// two streams. Failures go to err as the program's own text.
struct CliContext
{
    QStringList args;
    QTextStream &out;
    QTextStream &err;
    bool errIsTerminal = false; // draw progress lines on err
};

// One command of ferrymark-cli.
struct CliCommand
{
    const char *name;
    const char *synopsis;    // the arguments after the name, for --help
    const char *description; // one line, for --help
    int (*run)(CliContext &context);
};

// Runs ferrymark-cli with arguments (without the program name). Sets the data
// folder override when --data-dir is given.
int RunCli(const QStringList &arguments, QTextStream &out, QTextStream &err,
           bool errIsTerminal = false);

// The usage text printed by --help.
QString CliUsageText();
// The names of the commands, in the order --help lists them.
QStringList CliCommandNames();
// "ferrymark-cli VERSION", printed by --version.
QString CliVersionText();
