#pragma once

#include <QBitArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/store/SqlDialect.h"

class Database;

// Inserts many rows into one table, in transactions of a few thousand rows:
// the hot loop of an import and of a migration. On SQLite each row goes
// through one prepared single-row INSERT. On PostgreSQL, where each
// statement is a round trip to the server, rows are gathered and sent as one
// multi-row INSERT per batch; flush() sends the rows gathered so far (commit()
// does too), so a reader of the table must flush first. Rows inserted before
// a failure stay once commit() ran (the destructor commits too). Inside a
// transaction the caller began, the rows are the caller's to commit, and it
// flushes before it does: the destructor drops rows still gathered there.
class RowInserter
{
public:
    // How the column names are written into the statement: quoted as given
    // (the store's tables), or as they are (names created unquoted).
    enum class ColumnNames { Quoted, AsWritten };
    // Outside a caller's transaction: open transactions of its own, or send
    // each row at once in the engine's own (a store that writes on the
    // connection between other work).
    enum class Transactions { OwnWhenNone, CallersOnly };

    explicit RowInserter(const Database &db);
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    // Prepares the INSERT of the columns (values in that order) and opens the
    // first transaction. False with the engine's message.
    bool prepare(const QString &table, const QStringList &columns, QString &errorText,
                 ColumnNames names = ColumnNames::Quoted, Transactions transactions = Transactions::OwnWhenNone);
    // Inserts one row (on PostgreSQL: adds it to the batch, sending a full
    // batch); commits every few thousand rows. False with the engine's
    // message; a failed batch is dropped whole.
    bool insert(const QVector<QVariant> &values, QString &errorText);
    // Sends the rows gathered so far.
    bool flush(QString &errorText);
    // Sends the rows gathered so far and makes every row inserted permanent.
    bool commit(QString &errorText);

    // Rows gathered for one statement at most: a statement holds no more
    // values than a prepared one could bind (the server's limit is 65,535).
    static int rowsPerStatement(int columnCount);

private:
    bool commitOpen();
    bool sendPending(QString &errorText);
    bool sendRows(int rowCount, QString &errorText);
    bool sendValues(int rowCount, QString &errorText);
    bool execText(const QString &text, QString &errorText);
    bool commitEvery(QString &errorText);
    // The element type of a column's array in a batch.
    enum class ArrayType { AllNull, Integer, Real, Bytes, Text };
    ArrayType arrayTypeOf(int column, int rowCount) const;
    QString arrayLiteral(int column, int rowCount, ArrayType type) const;

    static constexpr int kRowsPerCommit = 2000;
    static constexpr int kMaxRowsPerStatement = 1000;
    static constexpr int kMaxParametersPerStatement = 32000;
    // A batch is sent early once its texts and bytes come to this many.
    static constexpr qsizetype kMaxBatchBytes = 2 * 1024 * 1024;

    bool m_open = false;
    DatabaseEngine m_engine;
    QSqlDatabase m_connection;
    QSqlQuery m_insert;
    bool m_inTransaction = false;
    int m_sinceCommit = 0;
    // Batches (PostgreSQL).
    bool m_batched = false;
    QString m_head;     // "INSERT INTO table (columns) "
    QString m_rowMarks; // "(?,ferrymark_number(?),...)"
    QStringList m_markOpen;  // per column, the placeholder's text before "?"
    QStringList m_markClose; // and after it
    QBitArray m_textColumns;
    int m_columnCount = 0;
    int m_batchRows = 1;
    QVector<QVariant> m_pending;
    int m_pendingRows = 0;
    qsizetype m_pendingBytes = 0;
};
