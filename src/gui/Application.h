#pragma once

#include <QString>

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
