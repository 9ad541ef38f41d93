#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Tab-separated text of grid cells, as spreadsheets copy and paste it: one
// line per row (CR LF after each), TAB between fields; a field holding a TAB,
// a line break or a double quote is put in double quotes with its inner
// quotes doubled.
QString TabSeparatedText(const QList<QStringList> &rows);
// The rows and fields of such a text; a quoted field may hold TABs and line
// breaks. A last empty line (the break after the last row) is no row.
QList<QStringList> ParseTabSeparated(const QString &text);
