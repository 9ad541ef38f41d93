#pragma once

#include <QString>

// The program's display name: the caption of boxes shown before the main
// window exists.
QString ProductTitle();
// The main window's caption: the product title, " V" and the version.
QString MainCaption();

// The help pages are local HTML files in the help folder, shown in the
// program's help window. A page path is the one the program asks for
// ("/help/MDACError.asp", "/help/Ferrymark_Help.asp"); its page is the file
// of the help folder with the same name and the ending .html.

// The help folder: share/ferrymark/help beside the executable's bin folder
// (../share/ferrymark/help), where an install puts it and where the build
// puts a copy; else "help" beside the executable. Whichever exists first;
// the first when none does.
QString HelpFolder();
// The file of a page path in the help folder.
QString HelpPageFile(const QString &pagePath);
// The same as a file:// address.
QString HelpPageUrl(const QString &pagePath);
// True when path is a page of the help folder.
bool IsHelpPageFile(const QString &path);
