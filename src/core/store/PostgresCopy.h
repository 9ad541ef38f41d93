#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct pg_conn;

// Settles a COPY once its answer is taken (PostgresCopy::copyInDeferred()):
// given whether the server stored the rows (when not, errorText holds its
// message and failedRow the 0-based row it stopped at, -1 when it names
// none), whether all is well now, errorText saying why not. It may run
// statements of its own: it runs before the statement that took the answer.
using DeferredCopyAnswer = std::function<bool(bool stored, int failedRow, QString &errorText)>;

// Rows sent to a table of a PostgreSQL store with COPY ... FROM STDIN, in
// the text format, on the store's own connection and so inside whatever
// transaction it has open. The QPSQL driver has no copy protocol: this class
// reaches libpq through the driver's handle, and it is the one place of the
// program that calls libpq.
//
// A COPY costs the server a fraction of an INSERT of the same rows: there is
// no statement to parse however many rows and bytes it carries.
class PostgresCopy
{
public:
    // On any connection; one that is not PostgreSQL's is never ready.
    explicit PostgresCopy(const QSqlDatabase &connection);

    // Whether a COPY can go now: an open PostgreSQL connection speaking
    // UTF-8 with no command in progress (a query still handing over its
    // rows keeps the connection busy; the driver's own statements go then).
    bool isReady() const;
    // Whether the connection is inside a transaction block (BEGIN ran and
    // nothing failed since), where a savepoint may be set.
    bool isInTransactionBlock() const;

    // Runs statement ("COPY table (columns) FROM STDIN") with data: rows in
    // the text format, each ended by a newline. False with the server's
    // message; failedRow (when given) receives the 0-based row of data the
    // server stopped at, -1 when it names none. Either way the connection
    // is ready for the next statement (a failure aborts the open
    // transaction, as a failed INSERT does).
    bool copyIn(const QString &statement, const QByteArray &data, QString &errorText,
                int *failedRow = nullptr) const;
    // Like copyIn(), but inside a transaction block it does not wait for
    // the server's answer: the server stores the rows while the program
    // makes the next ones. The next statement the program runs on the
    // connection takes the answer first (takeDeferredResult()) and hands it
    // to onAnswer (when given; also when the COPY fails at once or has to
    // wait); a failure fails that statement with the COPY's message.
    // Outside a transaction block it waits, as copyIn() does.
    bool copyInDeferred(const QString &statement, const QByteArray &data, QString &errorText,
                        DeferredCopyAnswer onAnswer = {}) const;

    // Takes the answer to a COPY sent on connection without waiting for it
    // (copyInDeferred(), PostgresBinaryCopyWriter::finishDeferred()). True
    // when it succeeded or none is outstanding; false with the server's
    // message, the open transaction failed then. Every statement of the
    // store calls it first: the driver would drop the answer unread.
    static bool takeDeferredResult(const QSqlDatabase &connection, QString &errorText);
    // Forgets the answer to such a COPY on a connection about to close: its
    // transaction goes with the connection.
    static void dropDeferredResult(const QSqlDatabase &connection);

    // While one lives, every COPY of this thread waits for its answer: for
    // work on a connection that other code (a window's models) may use
    // between the work's own statements, where the driver would drop an
    // answer left for later unread.
    class AnswersAwaited
    {
    public:
        AnswersAwaited();
        ~AnswersAwaited();
        AnswersAwaited(const AnswersAwaited &) = delete;
        AnswersAwaited &operator=(const AnswersAwaited &) = delete;
    };

    // Field writers of the text format. Fields of a row are separated by a
    // tab and the row ends with a newline: the caller writes those.
    // A text: backslash, tab, newline and carriage return escaped.
    static void appendText(QByteArray &row, QStringView text);
    // Bytes for a bytea column: "\x" and two hex digits a byte.
    static void appendBytes(QByteArray &row, const QByteArray &bytes);
    // The NULL marker.
    static void appendNull(QByteArray &row) { row += "\\N"; }

private:
    bool send(const QString &statement, const QByteArray &data, QString &errorText, bool deferred,
              DeferredCopyAnswer onAnswer) const;

    pg_conn *m_connection = nullptr;
};

// Rows sent with COPY ... FROM STDIN (FORMAT binary) as they are made: the
// server stores each row while the next is made, and a field goes as its
// bytes (a bytea as they are, a text as UTF-8), not as text to be parsed.
// Like PostgresCopy it runs on the store's connection, inside whatever
// transaction is open, and takes the connection until finish().
class PostgresBinaryCopyWriter
{
public:
    explicit PostgresBinaryCopyWriter(const QSqlDatabase &connection);
    // A COPY not finished is abandoned: the server takes none of its rows
    // and fails the open transaction, as a failed statement does.
    ~PostgresBinaryCopyWriter();
    PostgresBinaryCopyWriter(const PostgresBinaryCopyWriter &) = delete;
    PostgresBinaryCopyWriter &operator=(const PostgresBinaryCopyWriter &) = delete;

    // Sends statement ("COPY table (columns) FROM STDIN (FORMAT binary)");
    // false with the server's message.
    bool start(const QString &statement, QString &errorText);
    // A row is its field count, then each field: beginRow(), then for each
    // field appendField() or appendNull(), or fieldLengthAt()/setFieldLength()
    // around bytes appended to buffer() directly.
    void beginRow(int fieldCount);
    void appendField(const char *data, qsizetype size);
    void appendNull();
    // The rows not sent yet; a field written straight into it starts with
    // its length, four bytes that setFieldLength() fills in afterwards.
    QByteArray &buffer() { return m_buffer; }
    qsizetype beginField();
    void setFieldLength(qsizetype lengthAt);
    // Sends what the buffer holds once it is big enough (every few hundred
    // kilobytes); false with the server's message when sending fails.
    bool sendFullBuffer(QString &errorText);
    // Sends the rest and ends the COPY; false with the server's message.
    bool finish(QString &errorText);
    // Sends the rest and ends the COPY without waiting for the server's
    // answer inside a transaction block, as PostgresCopy::copyInDeferred()
    // does, onAnswer settling it then; false when sending failed.
    bool finishDeferred(QString &errorText, DeferredCopyAnswer onAnswer = {});

private:
    bool send(QString &errorText);
    bool end(QString &errorText, bool deferred, DeferredCopyAnswer onAnswer);

    pg_conn *m_connection = nullptr;
    bool m_running = false;
    bool m_mayDefer = false; // inside a transaction block when started
    QByteArray m_buffer;
};

// The rows of COPY (query) TO STDOUT (FORMAT binary) on a connection of
// its own, one at a time as the server sends them: the server runs the
// query while the rows before are used, with no round trip per batch, and
// bytea fields come as their bytes (a query's text result would bring them
// as hex). The connection takes no other statement until the rows are read
// or the reader is gone.
class PostgresCopyReader
{
public:
    // On any connection; one that is not PostgreSQL's never starts.
    explicit PostgresCopyReader(const QSqlDatabase &connection);
    // Cancels a COPY still sending rows.
    ~PostgresCopyReader();
    PostgresCopyReader(const PostgresCopyReader &) = delete;
    PostgresCopyReader &operator=(const PostgresCopyReader &) = delete;

    // Sends statement ("COPY (...) TO STDOUT (FORMAT binary)"); false with
    // the server's message.
    bool start(const QString &statement, QString &errorText);
    // The next row's fields as the binary format has them (a text's UTF-8
    // bytes, a bytea's bytes; null for NULL). False after the last row
    // (errorText empty) or when the COPY failed (errorText says why).
    bool next(std::vector<QByteArray> &fields, QString &errorText);

private:
    bool parseRow(const char *data, qsizetype size, std::vector<QByteArray> &fields, bool &trailer,
                  QString &errorText);
    void finish(QString &errorText);

    pg_conn *m_connection = nullptr;
    bool m_running = false;
    bool m_headerRead = false;
};
