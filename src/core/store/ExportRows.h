#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/store/Listings.h"

class Database;
class DescriptionReadAhead;
class PostgresCopyReader;

// The rows of one export, in the order the file gets them, with the columns
// of ColumnListOfKind's export list. SQLite's driver hands a result over row
// by row by itself; PostgreSQL's would hold the whole result in memory, so
// there the rows come through a cursor of the server a batch at a time, and
// the memory of an export stays flat however big the category is. Other
// statements may run on the connection between two rows.
//
// On PostgreSQL the cursor lives in a transaction: the caller's when the
// connection is inside one, else one of the reader's own that only reads and
// ends with close(). Either way the export sees the rows as they were when
// it began. In a transaction of its own, the rows and their description
// files come instead as one binary COPY on a second connection that sees
// what the first does: the server sends them while the rows before are
// written. Where that connection cannot be had, an export of more than a
// few hundred rows reads their description files ahead on it.
class ExportRowReader
{
public:
    explicit ExportRowReader(const Database &db);
    ~ExportRowReader();
    ExportRowReader(const ExportRowReader &) = delete;
    ExportRowReader &operator=(const ExportRowReader &) = delete;

    // Reads the stored description files that the column names with the
    // rows (in the COPY, or a few hundred rows a query beside the cursor)
    // instead of one query per row (PostgreSQL, where they are rows of the
    // store; nothing on SQLite). Before open().
    void prefetchDescriptions(const QString &columnName) { m_descriptionColumn = columnName; }
    // The stored description file a cell of the current row names, as read
    // with its rows: true when the read answered for the cell, found then
    // telling whether the store holds that file and bytes holding its
    // content. False when the description store is to be asked: on SQLite,
    // for a seller's own file, a cell not written as the store's path.
    bool prefetchedDescription(const QString &cell, QByteArray &bytes, bool &found) const;

    // Runs the export's query, positioned before the first row; false with
    // the engine's message. stageRows runs first when the rows are read by
    // the kind's own statement; it does not when they stream straight from
    // the store's tables (the 5.x rows made from the 4.x rows as they are
    // sent, with no staging table).
    bool open(DataKind kind, int categoryId, RowRange range, QString &errorText,
              const std::function<bool(QString &)> &stageRows = {});
    // Steps to the next row: false after the last one, or when reading the
    // next batch failed (errorText() says why then).
    bool next();
    QVariant value(int index) const
    {
        return m_copy ? m_copyValues.value(index) : m_batch.value(index);
    }
    // The columns (valid once open() succeeded).
    const QSqlRecord &record() const { return m_record; }
    QString errorText() const { return m_errorText; }
    // Closes the cursor and ends the reader's own transaction; also done on
    // destruction, so every way out of an export closes it.
    void close();

private:
    bool fetchInto(QSqlQuery &batch, bool &last);
    bool fetchBatch();
    bool nextBatch();
    // The description files named by the rows of the batch from firstRow on
    // (a few hundred); leaves the batch on firstRow.
    void fetchDescriptions(int firstRow);
    // Asks the read-ahead for the description files of a batch's rows, a
    // few hundred rows at a time.
    void requestDescriptions(QSqlQuery &batch);
    void loadDescriptions(int firstRow);
    // Starts the rows as a binary COPY on a second connection, inside the
    // reader's own transaction; false (nothing started) when that cannot
    // be had, and the cursor reads them. Throws StoreError.
    bool openCopy(DataKind kind, int categoryId, RowRange range);
    bool nextCopiedRow();

    const Database &m_db;
    QString m_cursor; // empty when the driver hands rows over one by one (SQLite)
    bool m_ownTransaction = false;
    bool m_sharedSnapshot = false; // the own transaction's snapshot may be handed on
    QSqlQuery m_batch;
    QSqlQuery m_nextBatch; // fetched ahead while the read-ahead runs
    bool m_hasNextBatch = false;
    bool m_nextBatchLast = false;
    QSqlRecord m_record;
    bool m_lastBatch = false;
    QString m_errorText;
    QString m_descriptionColumn;
    QHash<QString, QByteArray> m_descriptions; // of the rows around the current one, by cell
    QSet<QString> m_askedDescriptions; // the cells the last read asked for, found or not
    std::unique_ptr<DescriptionReadAhead> m_readAhead;
    std::deque<QSet<QString>> m_requestedDescriptions; // asked of the read-ahead, oldest first
    // The binary COPY: its connection, the reader, the current row's values
    // and the bytes of the description file its description cell names.
    std::unique_ptr<Database> m_copyDb;
    std::unique_ptr<PostgresCopyReader> m_copy;
    QVariantList m_copyValues;
    std::vector<QByteArray> m_copyFields;
    std::vector<int> m_copyTypes; // of the record's fields
    int m_copyDescriptionField = -1; // in the record; the bytes follow the record's fields
    QByteArray m_copyDescription;
    bool m_copyDescriptionFound = false;
};
