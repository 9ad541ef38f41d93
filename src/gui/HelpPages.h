#pragma once

#include <QString>

// The program's display name: the caption of boxes shown before the main
// window exists.
QString ProductTitle();
// The main window's caption: the product title, " V" and the version.
QString MainCaption();

// The help pages ship as local HTML files in the docs folder (docs/help/).
// A page path is the one the program asks for ("/help/MDACError.asp",
// "/help/Ferrymark_Help.asp"); the answer is a file:// address of the local
// page with the same name and the ending .html.
QString HelpPageUrl(const QString &pagePath);
// Where the docs folder is: beside the executable ("docs" or
// "../share/ferrymark/docs"), else the source tree's docs folder.
QString DocsFolder();
