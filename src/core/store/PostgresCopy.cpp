#include "core/store/PostgresCopy.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>
#include <QtEndian>

#include <cstring>

#include <libpq-fe.h>

namespace {

// libpq takes the rows in pieces of this size: its buffer stays small
// however big a batch is.
constexpr qsizetype kPieceBytes = 256 * 1024;

QString resultMessage(const PGresult *result, const PGconn *connection)
{
    const char *text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(connection);
    return QString::fromUtf8(text).trimmed();
}

// The row a failed COPY stopped at, from the server's context line
// ("COPY table, line 3, column x: ..."); -1 when it names none.
int failedRowOf(const PGresult *result)
{
    const char *context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
    if (!context)
        return -1;
    static const QRegularExpression line(QStringLiteral("COPY [^\\n]*, line ([0-9]+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(context));
    return match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
}

// Takes every result of the command in progress; false with the message of
// the first that failed.
bool takeResults(PGconn *connection, QString &errorText, int *failedRow)
{
    bool succeeded = true;
    while (PGresult *result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (succeeded && status != PGRES_COMMAND_OK) {
            succeeded = false;
            errorText = resultMessage(result, connection);
            if (failedRow)
                *failedRow = failedRowOf(result);
        }
        // A COPY the server still waits for (it should not be, here) is ended.
        if (status == PGRES_COPY_IN)
            PQputCopyEnd(connection, "not sent");
        PQclear(result);
    }
    return succeeded;
}

PGconn *libpqHandle(const QSqlDatabase &connection)
{
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    // Qt 6 names the type after the struct; Qt 5 named it after the typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    return nullptr;
}

// Takes the answer to the COPY that ended last and hands it to onAnswer.
bool settle(PGconn *connection, QString &errorText, const DeferredCopyAnswer &onAnswer)
{
    int failedRow = -1;
    const bool stored = takeResults(connection, errorText, &failedRow);
    return onAnswer ? onAnswer(stored, failedRow, errorText) : stored;
}

// The COPY of this thread whose answer nobody has waited for yet, and what
// settles it. A connection belongs to the thread that opened it, so each
// thread has at most one.
struct DeferredCopy
{
    PGconn *connection = nullptr;
    DeferredCopyAnswer onAnswer;
};
thread_local DeferredCopy t_deferred;
// How many PostgresCopy::AnswersAwaited of this thread live.
thread_local int t_answersAwaited = 0;

bool takeDeferred(PGconn *connection, QString &errorText)
{
    if (!connection || t_deferred.connection != connection)
        return true;
    const DeferredCopy deferred = std::move(t_deferred);
    t_deferred = DeferredCopy();
    return settle(connection, errorText, deferred.onAnswer);
}

// Leaves the answer of the COPY just ended to the next statement.
void deferResult(PGconn *connection, DeferredCopyAnswer onAnswer)
{
    t_deferred.connection = connection;
    t_deferred.onAnswer = std::move(onAnswer);
}

// Whether an answer may be left for later: inside a transaction block a
// failed COPY fails the transaction, and so its COMMIT, and cannot go
// unnoticed. Asked before the COPY starts.
bool mayDefer(PGconn *connection)
{
    return t_answersAwaited == 0 && PQtransactionStatus(connection) == PQTRANS_INTRANS;
}

// Whether a COPY can go now on the connection: open, speaking UTF-8, with
// no command in progress.
bool takesCopy(PGconn *connection)
{
    return connection && PQstatus(connection) == CONNECTION_OK
        && PQtransactionStatus(connection) != PQTRANS_ACTIVE
        && qstrcmp(pg_encoding_to_char(PQclientEncoding(connection)), "UTF8") == 0;
}

// Sends a COPY ... FROM STDIN statement; false with the server's message
// (the connection ready for the next statement then).
bool startCopyIn(PGconn *connection, const QString &statement, QString &errorText)
{
    if (!takeDeferred(connection, errorText))
        return false;
    if (!takesCopy(connection)) {
        errorText = QStringLiteral("The connection cannot take a COPY now.");
        return false;
    }
    PGresult *started = PQexec(connection, statement.toUtf8().constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    if (!copying)
        errorText = resultMessage(started, connection);
    PQclear(started);
    if (!copying)
        takeResults(connection, errorText, nullptr);
    return copying;
}

// The binary COPY format's first bytes.
constexpr char kBinarySignature[] = "PGCOPY\n\377\r\n";
constexpr qsizetype kSignatureBytes = 11;

} // namespace

PostgresCopy::PostgresCopy(const QSqlDatabase &connection) : m_connection(libpqHandle(connection))
{
}

bool PostgresCopy::isReady() const
{
    return takesCopy(m_connection);
}

bool PostgresCopy::isInTransactionBlock() const
{
    return m_connection && PQstatus(m_connection) == CONNECTION_OK
        && PQtransactionStatus(m_connection) == PQTRANS_INTRANS;
}

bool PostgresCopy::copyIn(const QString &statement, const QByteArray &data, QString &errorText,
                          int *failedRow) const
{
    if (failedRow)
        *failedRow = -1;
    return send(statement, data, errorText, false, [failedRow](bool stored, int row, QString &) {
        if (failedRow)
            *failedRow = row;
        return stored;
    });
}

bool PostgresCopy::copyInDeferred(const QString &statement, const QByteArray &data, QString &errorText,
                                  DeferredCopyAnswer onAnswer) const
{
    return send(statement, data, errorText, true, std::move(onAnswer));
}

bool PostgresCopy::takeDeferredResult(const QSqlDatabase &connection, QString &errorText)
{
    errorText.clear();
    return takeDeferred(libpqHandle(connection), errorText);
}

void PostgresCopy::dropDeferredResult(const QSqlDatabase &connection)
{
    PGconn *handle = libpqHandle(connection);
    if (handle && t_deferred.connection == handle)
        t_deferred = DeferredCopy();
}

PostgresCopy::AnswersAwaited::AnswersAwaited()
{
    ++t_answersAwaited;
}

PostgresCopy::AnswersAwaited::~AnswersAwaited()
{
    --t_answersAwaited;
}

bool PostgresCopy::send(const QString &statement, const QByteArray &data, QString &errorText, bool deferred,
                        DeferredCopyAnswer onAnswer) const
{
    errorText.clear();
    // The answer to an earlier COPY first: whether this one may be left
    // unanswered depends on it.
    if (!takeDeferred(m_connection, errorText))
        return false;
    deferred = deferred && m_connection && mayDefer(m_connection);
    if (!startCopyIn(m_connection, statement, errorText))
        return false;
    const char *abandoned = nullptr;
    for (qsizetype at = 0; at < data.size(); at += kPieceBytes) {
        const int piece = int(qMin(kPieceBytes, data.size() - at));
        if (PQputCopyData(m_connection, data.constData() + at, piece) != 1) {
            abandoned = "the rows could not be sent";
            break;
        }
    }
    // Ending with a message makes the server fail the COPY (and the
    // transaction): rows half sent are never taken.
    if (PQputCopyEnd(m_connection, abandoned) != 1) {
        errorText = resultMessage(nullptr, m_connection);
        takeResults(m_connection, errorText, nullptr);
        return false;
    }
    if (deferred && !abandoned) {
        deferResult(m_connection, std::move(onAnswer));
        return true;
    }
    return settle(m_connection, errorText, onAnswer);
}

void PostgresCopy::appendText(QByteArray &row, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    const char *const end = begin + utf8.size();
    for (const char *at = begin; at != end; ++at) {
        char escaped = 0;
        switch (*at) {
        case '\\':
            escaped = '\\';
            break;
        case '\t':
            escaped = 't';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        default:
            continue;
        }
        row.append(begin, at - begin);
        row += '\\';
        row += escaped;
        begin = at + 1;
    }
    row.append(begin, end - begin);
}

void PostgresCopy::appendBytes(QByteArray &row, const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    // bytea's input "\x..." with its backslash escaped for the COPY.
    const qsizetype start = row.size();
    row.resize(start + 3 + 2 * bytes.size());
    char *out = row.data() + start;
    *out++ = '\\';
    *out++ = '\\';
    *out++ = 'x';
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = digits[value >> 4];
        *out++ = digits[value & 0x0f];
    }
}

PostgresBinaryCopyWriter::PostgresBinaryCopyWriter(const QSqlDatabase &connection)
    : m_connection(libpqHandle(connection))
{
}

PostgresBinaryCopyWriter::~PostgresBinaryCopyWriter()
{
    if (!m_running)
        return;
    PQputCopyEnd(m_connection, "abandoned");
    QString ignored;
    takeResults(m_connection, ignored, nullptr);
}

bool PostgresBinaryCopyWriter::start(const QString &statement, QString &errorText)
{
    errorText.clear();
    m_buffer.clear();
    if (!takeDeferred(m_connection, errorText))
        return false;
    m_mayDefer = m_connection && mayDefer(m_connection);
    if (!startCopyIn(m_connection, statement, errorText))
        return false;
    m_running = true;
    // The signature, no flags and no header extension.
    m_buffer.append(kBinarySignature, kSignatureBytes);
    m_buffer.append(8, '\0');
    m_buffer.reserve(kPieceBytes + 64 * 1024);
    return true;
}

void PostgresBinaryCopyWriter::beginRow(int fieldCount)
{
    const quint16 count = qToBigEndian(quint16(fieldCount));
    m_buffer.append(reinterpret_cast<const char *>(&count), sizeof count);
}

void PostgresBinaryCopyWriter::appendField(const char *data, qsizetype size)
{
    const qsizetype lengthAt = beginField();
    m_buffer.append(data, size);
    setFieldLength(lengthAt);
}

void PostgresBinaryCopyWriter::appendNull()
{
    m_buffer.append(4, '\xff');
}

qsizetype PostgresBinaryCopyWriter::beginField()
{
    const qsizetype lengthAt = m_buffer.size();
    m_buffer.append(4, '\0');
    return lengthAt;
}

void PostgresBinaryCopyWriter::setFieldLength(qsizetype lengthAt)
{
    const quint32 length = qToBigEndian(quint32(m_buffer.size() - lengthAt - 4));
    std::memcpy(m_buffer.data() + lengthAt, &length, sizeof length);
}

bool PostgresBinaryCopyWriter::sendFullBuffer(QString &errorText)
{
    return m_buffer.size() < kPieceBytes || send(errorText);
}

bool PostgresBinaryCopyWriter::send(QString &errorText)
{
    if (!m_buffer.isEmpty() && PQputCopyData(m_connection, m_buffer.constData(), int(m_buffer.size())) != 1) {
        errorText = resultMessage(nullptr, m_connection);
        return false;
    }
    m_buffer.truncate(0); // keeps its room for the next piece
    return true;
}

bool PostgresBinaryCopyWriter::finish(QString &errorText)
{
    return end(errorText, false, {});
}

bool PostgresBinaryCopyWriter::finishDeferred(QString &errorText, DeferredCopyAnswer onAnswer)
{
    return end(errorText, true, std::move(onAnswer));
}

bool PostgresBinaryCopyWriter::end(QString &errorText, bool deferred, DeferredCopyAnswer onAnswer)
{
    errorText.clear();
    if (!m_running) {
        errorText = QStringLiteral("No COPY is running.");
        return false;
    }
    m_buffer.append("\xff\xff", 2); // the trailer
    const bool sent = send(errorText);
    m_running = false;
    // Ending with a message makes the server fail the COPY: rows half sent
    // are never taken.
    if (PQputCopyEnd(m_connection, sent ? nullptr : "the rows could not be sent") != 1) {
        errorText = resultMessage(nullptr, m_connection);
        takeResults(m_connection, errorText, nullptr);
        return false;
    }
    if (sent && deferred && m_mayDefer) {
        deferResult(m_connection, std::move(onAnswer));
        return true;
    }
    if (!sent) {
        QString ignored;
        takeResults(m_connection, ignored, nullptr);
        return false;
    }
    return settle(m_connection, errorText, onAnswer);
}

PostgresCopyReader::PostgresCopyReader(const QSqlDatabase &connection) : m_connection(libpqHandle(connection))
{
}

PostgresCopyReader::~PostgresCopyReader()
{
    if (!m_running)
        return;
    // Rows not read yet are not wanted: the server stops sending them.
    if (PGcancel *cancel = PQgetCancel(m_connection)) {
        char message[256];
        PQcancel(cancel, message, int(sizeof message));
        PQfreeCancel(cancel);
    }
    char *buffer = nullptr;
    while (PQgetCopyData(m_connection, &buffer, 0) > 0)
        PQfreemem(buffer);
    QString ignored;
    finish(ignored);
}

bool PostgresCopyReader::start(const QString &statement, QString &errorText)
{
    errorText.clear();
    if (!takeDeferred(m_connection, errorText))
        return false;
    if (!m_connection || PQstatus(m_connection) != CONNECTION_OK
        || PQtransactionStatus(m_connection) == PQTRANS_ACTIVE) {
        errorText = QStringLiteral("The connection cannot take a COPY now.");
        return false;
    }
    PGresult *started = PQexec(m_connection, statement.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_OUT || PQbinaryTuples(started) != 1) {
        errorText = resultMessage(started, m_connection);
        PQclear(started);
        takeResults(m_connection, errorText, nullptr);
        return false;
    }
    PQclear(started);
    m_running = true;
    m_headerRead = false;
    return true;
}

bool PostgresCopyReader::next(std::vector<QByteArray> &fields, QString &errorText)
{
    errorText.clear();
    fields.clear();
    while (m_running) {
        char *buffer = nullptr;
        const int size = PQgetCopyData(m_connection, &buffer, 0);
        if (size == -1) { // the end: the server's verdict follows
            finish(errorText);
            return false;
        }
        if (size < 0) {
            errorText = resultMessage(nullptr, m_connection);
            finish(errorText);
            return false;
        }
        bool trailer = false;
        const bool parsed = parseRow(buffer, size, fields, trailer, errorText);
        PQfreemem(buffer);
        if (!parsed) {
            QString ignored;
            finish(ignored);
            return false;
        }
        if (!trailer && !fields.empty())
            return true;
    }
    return false;
}

bool PostgresCopyReader::parseRow(const char *data, qsizetype size, std::vector<QByteArray> &fields, bool &trailer,
                                  QString &errorText)
{
    const auto broken = [&] {
        errorText = QStringLiteral("The server sent a row the binary COPY format does not allow.");
        return false;
    };
    qsizetype at = 0;
    if (!m_headerRead) {
        // Signature, flags, then an extension area of the given length.
        if (size < kSignatureBytes + 8 || std::memcmp(data, kBinarySignature, kSignatureBytes) != 0)
            return broken();
        const qint32 extension = qFromBigEndian<qint32>(data + kSignatureBytes + 4);
        if (extension < 0 || size < kSignatureBytes + 8 + extension)
            return broken();
        at = kSignatureBytes + 8 + extension;
        m_headerRead = true;
        if (at == size)
            return true; // the header came alone
    }
    if (size - at < 2)
        return broken();
    const qint16 count = qFromBigEndian<qint16>(data + at);
    at += 2;
    if (count == -1) {
        trailer = true;
        return true;
    }
    if (count < 0)
        return broken();
    fields.reserve(size_t(count));
    for (qint16 i = 0; i < count; ++i) {
        if (size - at < 4)
            return broken();
        const qint32 length = qFromBigEndian<qint32>(data + at);
        at += 4;
        if (length == -1) {
            fields.emplace_back();
            continue;
        }
        if (length < 0 || size - at < length)
            return broken();
        // Empty but not null: a text of no characters.
        fields.emplace_back(length == 0 ? QByteArray("", 0) : QByteArray(data + at, length));
        at += length;
    }
    return at == size || broken();
}

void PostgresCopyReader::finish(QString &errorText)
{
    m_running = false;
    QString failure;
    bool failed = false;
    while (PGresult *result = PQgetResult(m_connection)) {
        if (!failed && PQresultStatus(result) != PGRES_COMMAND_OK) {
            failed = true;
            failure = resultMessage(result, m_connection);
        }
        PQclear(result);
    }
    if (failed && errorText.isEmpty())
        errorText = failure;
}
