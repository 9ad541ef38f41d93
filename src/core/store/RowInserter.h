#pragma once

#include <QBitArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/store/SqlDialect.h"

#include <memory>

class Database;
class PostgresCopy;
class SqliteInsert;

// Inserts many rows into one table, in transactions of a few thousand rows:
// the hot loop of an import and of a migration. On SQLite each row goes
// through one prepared single-row INSERT, bound through the engine's own
// interface. On PostgreSQL, where each
// statement is a round trip to the server, rows are gathered and sent as one
// COPY per batch (or, for values that need the server's mending, one
// multi-row INSERT); flush() sends the rows gathered so far (commit()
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
    // On PostgreSQL, leaves the server's answer to each full batch for the
    // next statement on the connection (inside a transaction block): the
    // server stores a batch while the caller makes the next rows. A failed
    // batch then fails that statement, and failedRow() names its row.
    // flush() and commit() wait for the answer.
    void deferAnswers() { m_deferAnswers = true; }
    // Waits for the answer to the batch sent last (deferAnswers()); false
    // with the server's message, failedRow() naming the row then. A batch
    // refused so goes on failing every later call: the server takes
    // nothing more in that transaction.
    bool takeAnswer(QString &errorText);
    // Sends the rows gathered so far.
    bool flush(QString &errorText);
    // Sends the rows gathered so far and makes every row inserted permanent.
    bool commit(QString &errorText);

    // After a failed insert(), flush() or commit(): the failed row, counted
    // from 0 over every row given to insert() since prepare(): the row
    // itself when rows go one at a time, the row a refused COPY stopped at
    // when the server names it; -1 otherwise.
    qint64 failedRow() const { return m_failedRow; }

    // Rows gathered for one statement at most: a statement holds no more
    // values than a prepared one could bind (the server's limit is 65,535).
    static int rowsPerStatement(int columnCount);

private:
    bool commitOpen();
    bool sendPending(QString &errorText, bool deferAnswer = false);
    bool sendRows(int rowCount, QString &errorText, bool deferAnswer);
    bool sendValues(int rowCount, QString &errorText);
    // How a column's values are written into a COPY.
    enum class CopyForm { Text, Amount, Real, Whole, AsGiven };
    // The batch as COPY rows; false when a value needs the server's mending
    // (a text for a number column) and has to go by INSERT.
    bool copyRows(int rowCount, QByteArray &data) const;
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
    bool m_inTransaction = false;
    int m_sinceCommit = 0;
    // Batches (PostgreSQL).
    bool m_batched = false;
    bool m_deferAnswers = false;
    QString m_head;     // "INSERT INTO table (columns) "
    QString m_rowMarks; // "(?,ferrymark_number(?),...)"
    QStringList m_markOpen;  // per column, the placeholder's text before "?"
    QStringList m_markClose; // and after it
    QBitArray m_textColumns;
    std::unique_ptr<PostgresCopy> m_copy;
    std::unique_ptr<SqliteInsert> m_sqliteInsert; // the single-row INSERT on SQLite
    QString m_copyStatement; // "COPY table (columns) FROM STDIN"
    QVector<CopyForm> m_copyForms;
    qint64 m_rowsSent = 0;
    qint64 m_failedRow = -1;
    QString m_refusal; // the server's message for a batch answered later
    int m_columnCount = 0;
    int m_batchRows = 1;
    QVector<QVariant> m_pending;
    int m_pendingRows = 0;
    qsizetype m_pendingBytes = 0;
};
