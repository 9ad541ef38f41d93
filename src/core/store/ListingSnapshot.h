#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// What some listings hold in the listing tables (BaseData, BabyData, PPData,
// YAData) at one moment, so that a change to them can be taken back and made
// again. A listing is its general key bID and every row that carries it.
//
// Taken before a change it undoes the change; taken after, it redoes it.
class ListingSnapshot
{
public:
    // Whole rows: every column of every row whose bID is one of the ids.
    // Restoring makes those listings exactly as they were: rows of theirs
    // added since go, rows removed since come back with their own keys.
    // Serves deletes, moves and copies.
    static bool takeRows(const Database &db, const QList<int> &listingIds, ListingSnapshot &snapshot,
                         QString &errorText);
    // Some columns only: per table (by name), the columns listed; tables not
    // named are not read. Restoring writes those columns back into the rows,
    // found by their own keys, that still exist. Serves edits.
    static bool takeColumns(const Database &db, const QList<int> &listingIds,
                            const QHash<QString, QStringList> &columnsOfTable, ListingSnapshot &snapshot,
                            QString &errorText);

    // Whole rows of listings that do not exist: restoring removes every row
    // carrying those ids. The state before a copy made them.
    static ListingSnapshot absentRows(const QList<int> &listingIds);

    // Puts the listings back as taken, in one transaction.
    bool restore(const Database &db, QString &errorText) const;

    const QList<int> &listingIds() const { return m_listingIds; }
    // Rows held over all tables.
    qsizetype rowCount() const;

private:
    struct TableRows
    {
        QString table;
        QString keyColumn;
        QStringList columns; // the key first
        QList<QVariantList> rows;
    };

    bool m_wholeRows = false;
    QList<int> m_listingIds;
    QList<TableRows> m_tables;
};
