#pragma once

#include <QList>
#include <QString>

// Id lists ("5,7,9,12") are the only values the store splices into statement
// text. They are built from integers by the program; these checks make sure a
// list that reaches a statement holds nothing but ids. Every store function
// takes ids as QList<int> and makes its list text here.

// True when text is one or more integer ids separated by commas (blanks
// around an id allowed). An empty list or an empty entry is not an id list.
bool IsIdList(const QString &text);
// The list with blanks removed, ready for "in (" + list + ")". False with
// errorText naming the text when it is not an id list.
bool CheckedIdList(const QString &text, QString &list, QString &errorText);
// The ids joined and checked the same way; an empty list is refused.
bool CheckedIdList(const QList<int> &ids, QString &list, QString &errorText);
// Joins ids with commas.
QString JoinIds(const QList<int> &ids);
