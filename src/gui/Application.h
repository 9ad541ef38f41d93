#pragma once

#include <QString>
#include <QStringList>

class Prompter;

// The text of a start-up failure box that asks Yes or No: heading, CR LF,
// detail, two line breaks, what Yes and No do, the advice and the maker's
// contact lines.
QString FatalErrorText(const QString &heading, const QString &detail);

// Shows the box of a failure to create the database connection or the main
// window: a question naming the missing database driver when the message
// contains "Error creating object" (Yes opens its help page), else the
// restart advice.
void ReportCreationFailure(Prompter &prompter, const QString &message);

// The whole program: database connection, main window, event loop. Returns
// the exit code.
int RunFerrymark(Prompter &prompter);

// --- Command line of the GUI program -----------------------------------------

// What the command line of ferrymark asks for. Qt's own options (-platform,
// -style, ...) are left to QApplication.
struct ProgramArguments
{
    enum Action { Run, ShowVersion, ShowHelp, UsageError };
    Action action = Run;
    QString dataFolder; // --data-dir
    QString database;   // --database: the store's connection text
    QString problem;    // UsageError: what is wrong with the arguments
};

// Reads the arguments (without the program name); needs no QApplication.
ProgramArguments ParseProgramArguments(const QStringList &arguments);
// The text of ferrymark --help and ferrymark --version.
QString ProgramHelpText();
QString ProgramVersionText();
