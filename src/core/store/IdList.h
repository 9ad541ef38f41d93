#pragma once

#include <QList>
#include <QString>

#include "core/store/StoreError.h"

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

// Ids spliced into one "in (...)" list at a time by ForEachIdBatch.
constexpr int kIdListBatch = 5000;

// Calls body with the ids a batch at a time, each batch as a checked list
// text; throws StoreError when a batch is not an id list. For store code
// inside RunStoreCall.
template <typename Body>
void ForEachIdBatch(const QList<int> &ids, Body body)
{
    for (qsizetype first = 0; first < ids.size(); first += kIdListBatch) {
        QString list, errorText;
        if (!CheckedIdList(ids.mid(first, kIdListBatch), list, errorText))
            throw StoreError(errorText);
        body(list);
    }
}
