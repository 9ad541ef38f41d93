/*
 * Writes rows into one table, gathering them into batches on PostgreSQL and running them one by
 * one otherwise. prepare() builds the SQL pieces and settles who owns the transaction, insert()
 * gathers or runs a row, and flush() or commit() pushes out what is left. A batch goes as a COPY
 * if the connection and the values allow it, else as an INSERT from arrays or a VALUES list. The
 * answer to a COPY may come later, so the row counters and the kept refusal tie it back to its
 * rows. prepare() has to succeed before the first insert().
 */
#include "core/store/RowInserter.h"

#include "core/store/Database.h"
#include "core/store/PostgresCopy.h"
#include "core/store/SqliteInsert.h"
#include "core/store/TableDefs.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace {

// A bool counts as whole: toLongLong() makes it 1 or 0 wherever these values are written.
bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// NaN and the infinities are refused, so appendNumber() fails on them and copyRows() leaves the
// batch to a statement.
bool isFiniteReal(const QVariant &value)
{
    return (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        && qIsFinite(value.toDouble());
}

// A whole number as it is, a fraction with the given digits (a QString
// precision); false for any other value.
bool appendNumber(QByteArray &data, const QVariant &value, int fractionDigits)
{
    if (isWholeNumber(value))
        data += QByteArray::number(value.toLongLong());
    else if (isFiniteReal(value))
        data += QString::number(value.toDouble(), 'g', fractionDigits).toLatin1();
    else
        return false;
    return true;
}

// About what a value adds to the statement the driver sends.
qsizetype valueBytes(const QVariant &value)
{
    // Only an estimate, compared with kMaxBatchBytes and used to reserve buffers. Text and bytes
    // count double, so 10 characters add 20; copyRows() relies on that factor when it halves the
    // sum again.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size() * 2;
    case QMetaType::QByteArray:
        return value.toByteArray().size() * 2;
    default:
        return 8;
    }
}

} // namespace

RowInserter::RowInserter(const Database &db)
    : m_open(db.isOpen()), m_engine(db.engine()), m_connection(db.connection())
{
}

// Errors are swallowed here, so a caller who must know whether the rows were stored calls commit()
// or flush() first. The order matters: the last batch goes out, its answer is taken, and only then
// is an own transaction committed. The callback left with a deferred COPY captures this and must
// not outlive the object.
RowInserter::~RowInserter()
{
    // Rows gathered inside the caller's transaction are dropped: it may have
    // been rolled back already.
    QString ignored;
    if (m_inTransaction)
        sendPending(ignored);
    // A batch's answer names this inserter's rows: taken while it is here.
    takeAnswer(ignored);
    commitOpen();
}

int RowInserter::rowsPerStatement(int columnCount)
{
    // The inner qMax() avoids a division by zero for an empty column list, and the lower bound of
    // 1 still lets a row through when it alone has more columns than kMaxParametersPerStatement.
    return qBound(1, kMaxParametersPerStatement / qMax(1, columnCount), kMaxRowsPerStatement);
}

bool RowInserter::prepare(const QString &table, const QStringList &columns, QString &errorText, ColumnNames names,
                          Transactions transactions)
{
    errorText.clear();
    if (!m_open) {
        errorText = QStringLiteral("The database connection is closed.");
        return false;
    }
    // A table or column without a definition is no error: its columns stay CopyForm::AsGiven and
    // non-text, and the type of each value decides how it is written.
    const TableDef *def = FindTableDef(table);
    QString list;
    QString marks;
    m_columnCount = int(columns.size());
    m_markOpen.clear();
    m_markClose.clear();
    m_textColumns.fill(false, m_columnCount);
    m_copyForms.fill(CopyForm::AsGiven, m_columnCount);
    for (int i = 0; i < m_columnCount; ++i) {
        const QString &column = columns.at(i);
        if (!list.isEmpty()) {
            list += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        list += names == ColumnNames::Quoted ? QLatin1Char('"') + column + QLatin1Char('"') : column;
        const ColumnDef *columnDef = def ? def->column(column) : nullptr;
        const QString mark = SqlDialect::valuePlaceholder(m_engine, columnDef);
        marks += mark;
        // The placeholder around its value: "?" or "function(?)".
        const int at = int(mark.indexOf(QLatin1Char('?')));
        // For "function(?)" the mark is found at 9, so the parts are "function(" and ")". For a
        // plain "?" both are empty. The senders put a literal or an array column between them.
        m_markOpen << mark.left(at);
        m_markClose << mark.mid(at + 1);
        m_textColumns.setBit(i, columnDef && (columnDef->type == ColumnType::Text || columnDef->type == ColumnType::Memo));
        if (columnDef) {
            switch (columnDef->type) {
            case ColumnType::Text:
            case ColumnType::Memo:
                m_copyForms[i] = CopyForm::Text;
                break;
            case ColumnType::Integer:
                m_copyForms[i] = CopyForm::Amount;
                break;
            case ColumnType::Decimal:
                m_copyForms[i] = CopyForm::Real;
                break;
            case ColumnType::AutoIncrement:
            case ColumnType::Bit:
                m_copyForms[i] = CopyForm::Whole;
                break;
            }
        }
    }
    m_rowMarks = QLatin1Char('(') + marks + QLatin1Char(')');
    // The head stops before the rows, because sendRows() continues it with SELECT while
    // sendValues() and the SQLite statement continue it with VALUES.
    m_head = SqlDialect::statementText(m_engine, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + list
                                                     + QStringLiteral(") "));
    m_batched = m_engine == DatabaseEngine::PostgreSQL;
    m_batchRows = m_batched ? rowsPerStatement(m_columnCount) : 1;
    // Rows still gathered for an earlier table are dropped here, not sent, so flush() or commit()
    // comes before another prepare(). This is also the one place that clears a kept refusal.
    m_pending.clear();
    m_pendingRows = 0;
    m_pendingBytes = 0;
    m_rowsSent = 0;
    m_failedRow = -1;
    m_refusal.clear();
    m_copy.reset();
    if (m_batched) {
        m_copy = std::make_unique<PostgresCopy>(m_connection);
        m_copyStatement =
            SqlDialect::statementText(m_engine, SqlDialect::copyFromClientStatement(m_engine, table, list));
    }
    m_sqliteInsert.reset();
    if (!m_batched) {
        m_sqliteInsert = std::make_unique<SqliteInsert>(m_connection);
        if (!m_sqliteInsert->prepare(m_head + QStringLiteral("VALUES ") + m_rowMarks, errorText))
            return false;
    }
    // Rows inserted inside the caller's transaction are the caller's to commit.
    const QString inside = SqlDialect::insideTransactionStatement(m_engine);
    if (!inside.isEmpty()) {
        // The question below runs through the driver, so the answer to an earlier COPY has to be
        // taken first; its failure fails prepare().
        if (!PostgresCopy::takeDeferredResult(m_connection, errorText))
            return false;
        QSqlQuery q(m_connection);
        // m_inTransaction is not set on this way out, so commitEvery() and commitOpen() leave the
        // caller's transaction alone.
        if (q.exec(inside) && q.next() && q.value(0).toBool())
            return true;
    }
    if (transactions == Transactions::CallersOnly) {
        // With no transaction to hold a batch together, each insert() sends its row at once and
        // reports that row's own failure.
        m_batchRows = 1;
        return true;
    }
    // A refused BEGIN is not reported as an error: m_inTransaction is false then, and this object
    // commits nothing itself.
    m_inTransaction = m_connection.transaction();
    return true;
}

bool RowInserter::insert(const QVector<QVariant> &values, QString &errorText)
{
    errorText.clear();
    if (m_batched) {
        for (int i = 0; i < m_columnCount; ++i) {
            // Missing trailing values become NULL and surplus ones are ignored, so m_pending holds
            // exactly m_columnCount values a row. The senders compute positions from that.
            const QVariant value = i < values.size() ? values[i] : QVariant();
            m_pendingBytes += valueBytes(value);
            m_pending << value;
        }
        ++m_pendingRows;
        // Whichever limit is reached first ends the batch, so a few large values go out long
        // before the row limit. With deferred answers, a failure reported here may belong to the
        // batch before.
        if (m_pendingRows >= m_batchRows || m_pendingBytes >= kMaxBatchBytes)
            return sendPending(errorText, m_deferAnswers) && commitEvery(errorText);
        return true;
    }
    m_failedRow = -1;
    if (!m_sqliteInsert->run(values, errorText)) {
        // Rows count from 0: after three stored rows m_rowsSent is 3, which is the number of the
        // fourth row, the one that failed. A failed row is not counted on this path.
        m_failedRow = m_rowsSent;
        return false;
    }
    ++m_rowsSent;
    ++m_sinceCommit;
    return commitEvery(errorText);
}

bool RowInserter::flush(QString &errorText)
{
    errorText.clear();
    // sendPending() returns at once when nothing is gathered, without looking at an earlier batch,
    // so the answer is taken separately. After a true result no batch is left unanswered.
    return sendPending(errorText) && takeAnswer(errorText) && commitEvery(errorText);
}

bool RowInserter::sendPending(QString &errorText, bool deferAnswer)
{
    if (m_pendingRows == 0)
        return true;
    const int rows = m_pendingRows;
    const bool sent = sendRows(rows, errorText, deferAnswer);
    // The rows go whether or not they were stored: a failed batch is not sent again. The counters
    // move only after sendRows(), which needs m_rowsSent as the number of the batch's first row.
    m_pending.clear();
    m_pendingRows = 0;
    m_pendingBytes = 0;
    m_sinceCommit += rows;
    m_rowsSent += rows;
    return sent;
}

bool RowInserter::takeAnswer(QString &errorText)
{
    // This fails with the server's message when the COPY is answered here and did not succeed; the
    // callback from sendRows() has stored the refusal by then.
    if (m_copy && !PostgresCopy::takeDeferredResult(m_connection, errorText))
        return false;
    // Another statement on the connection may have taken the answer already, and the refusal is
    // then known only from here. It stays until prepare(), so every later batch fails with the
    // same message.
    if (m_refusal.isEmpty())
        return true;
    errorText = m_refusal;
    return false;
}

bool RowInserter::sendRows(int rowCount, QString &errorText, bool deferAnswer)
{
    // The batch before first: a failure of it names its own row.
    if (!takeAnswer(errorText))
        return false;
    // Reset only after the earlier answer was taken, so a failure of that batch keeps its own row
    // number.
    m_failedRow = -1;
    // A COPY: the server parses no statement, however many rows and bytes.
    if (m_copy && m_copy->isReady()) {
        QByteArray data;
        // When a value has no COPY form nothing has been sent yet, and the rows are still in
        // m_pending for the statements below.
        if (copyRows(rowCount, data)) {
            // Captured by value, since m_rowsSent has moved past this batch when a deferred answer
            // arrives. With 200 rows sent before, a COPY that stops at its row 7 gives row 207.
            const qint64 firstRow = m_rowsSent;
            if (deferAnswer) {
                // Whoever takes the answer, the refusal stays here.
                return m_copy->copyInDeferred(m_copyStatement, data, errorText,
                                              [this, firstRow](bool stored, int failed, QString &message) {
                                                  if (!stored) {
                                                      m_failedRow = failed >= 0 ? firstRow + failed : -1;
                                                      m_refusal = message;
                                                  }
                                                  return stored;
                                              });
            }
            int failed = -1;
            if (m_copy->copyIn(m_copyStatement, data, errorText, &failed))
                return true;
            m_failedRow = failed >= 0 ? firstRow + failed : -1;
            return false;
        }
    }
    // One array literal per column, unnested into rows on the server: a
    // statement of a few dozen values however many rows it carries, so that
    // neither parsing nor planning grows with the rows (a VALUES list or a
    // prepared statement costs the server more per value than the insert).
    // Bytes are the exception: reading them out of an array literal costs
    // the server several times what their own literals in a VALUES list do.
    QVector<ArrayType> types(m_columnCount);
    // One column of bytes sends the whole batch to sendValues(), so no array literal is built
    // before all types are known.
    for (int column = 0; column < m_columnCount; ++column) {
        types[column] = arrayTypeOf(column, rowCount);
        if (types[column] == ArrayType::Bytes)
            return sendValues(rowCount, errorText);
    }
    QString select;
    QString arrays;
    QString names;
    for (int column = 0; column < m_columnCount; ++column) {
        if (column > 0)
            select += QLatin1Char(',');
        // A column without a single value needs no array: a bare NULL takes the type of the target
        // column.
        if (types[column] == ArrayType::AllNull) {
            select += QStringLiteral("NULL");
            continue;
        }
        // Names follow the column index and may have gaps. Three columns with the middle one all
        // NULL give "u.c0,NULL,u.c2" over the names "c0,c2".
        const QString name = QStringLiteral("c") + QString::number(column);
        select += m_markOpen.at(column) + QStringLiteral("u.") + name + m_markClose.at(column);
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            arrays += QLatin1Char(',');
        }
        names += name;
        arrays += arrayLiteral(column, rowCount, types[column]);
    }
    QString text = m_head + QStringLiteral("SELECT ") + select;
    // If every column is NULL there is no array whose length gives the number of rows, so another
    // source has to yield rowCount rows.
    if (!names.isEmpty())
        text += QStringLiteral(" FROM ") + SqlDialect::rowsOfArraysSource(m_engine, arrays, names);
    else
        text += QStringLiteral(" FROM ") + SqlDialect::rowCountSource(m_engine, rowCount);
    return execText(text, errorText);
}

bool RowInserter::sendValues(int rowCount, QString &errorText)
{
    const QSqlDriver *driver = m_connection.driver();
    QString text = m_head + QStringLiteral("VALUES ");
    text.reserve(text.size() + m_pendingBytes + rowCount * m_rowMarks.size());
    // m_pending lies row after row, so one running index equals row * m_columnCount + column.
    int index = 0;
    for (int row = 0; row < rowCount; ++row) {
        text += row > 0 ? QStringLiteral(",(") : QStringLiteral("(");
        for (int column = 0; column < m_columnCount; ++column, ++index) {
            if (column > 0)
                text += QLatin1Char(',');
            const QVariant &value = m_pending.at(index);
            // The rows of a VALUES list share a type per column: a text
            // column gets text literals whatever the values.
            text += m_markOpen.at(column);
            if (IsStoredAsNull(value)) {
                text += QStringLiteral("NULL");
            } else {
                const bool asText = m_textColumns.testBit(column);
                // The driver quotes by the type of the field: the number 5 becomes a quoted text
                // in a text column and stays a bare number elsewhere.
                QSqlField field(QString(), asText ? QMetaType(QMetaType::QString) : value.metaType());
                field.setValue(asText ? QVariant(value.toString()) : value);
                text += driver->formatValue(field);
            }
            text += m_markClose.at(column);
        }
        text += QLatin1Char(')');
    }
    return execText(text, errorText);
}

// sendRows() has taken any outstanding COPY answer before this runs. A failure names no row, so
// m_failedRow stays -1.
bool RowInserter::execText(const QString &text, QString &errorText)
{
    QSqlQuery query(m_connection);
    if (!query.exec(text)) {
        errorText = EngineMessage(query.lastError(), false);
        return false;
    }
    return true;
}

// Writes the batch in COPY's text format. False means some value has no form here that is sure to
// match what a statement stores; data is then half written and must be thrown away.
bool RowInserter::copyRows(int rowCount, QByteArray &data) const
{
    // Halving undoes the doubling in valueBytes(), and a UTF-16 unit takes at most 3 bytes in
    // UTF-8: 10 characters counted as 20 reserve 30. The two bytes a field cover its separator and
    // short extras.
    data.reserve(m_pendingBytes / 2 * 3 + rowCount * m_columnCount * 2);
    int index = 0;
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < m_columnCount; ++column, ++index) {
            if (column > 0)
                data += '\t';
            const QVariant &value = m_pending.at(index);
            if (IsStoredAsNull(value)) {
                PostgresCopy::appendNull(data);
                continue;
            }
            // The same values the statements would store: numbers written as
            // the server's own mending would leave them.
            switch (m_copyForms.at(column)) {
            case CopyForm::Text:
                PostgresCopy::appendText(data, value.toString());
                break;
            // The double nearest to 0.1 + 0.2 is written as 0.3 with 15 digits, while the shortest
            // exact form used for Real gives 0.30000000000000004.
            case CopyForm::Amount:
                // A fraction reaches a numeric column through a double
                // precision value, whose cast keeps 15 digits.
                if (!appendNumber(data, value, 15))
                    return false;
                break;
            case CopyForm::Real:
                if (!appendNumber(data, value, QLocale::FloatingPointShortest))
                    return false;
                break;
            case CopyForm::Whole:
                // A fraction or a text is not rounded or parsed here; the batch falls back to a
                // statement and the server decides.
                if (!isWholeNumber(value))
                    return false;
                data += QByteArray::number(value.toLongLong());
                break;
            case CopyForm::AsGiven:
                // No definition tells the column's type, so the value's own type chooses the form.
                // Types other than numbers, bytes and strings, such as dates, refuse the COPY.
                if (appendNumber(data, value, QLocale::FloatingPointShortest))
                    break;
                if (value.typeId() == QMetaType::QByteArray)
                    PostgresCopy::appendBytes(data, value.toByteArray());
                else if (value.typeId() == QMetaType::QString)
                    PostgresCopy::appendText(data, value.toString());
                else
                    return false;
                break;
            }
        }
        data += '\n';
    }
    return true;
}

RowInserter::ArrayType RowInserter::arrayTypeOf(int column, int rowCount) const
{
    // In a text column the values' own types do not matter: one value that is not NULL makes the
    // array a text array.
    if (m_textColumns.testBit(column)) {
        for (int row = 0; row < rowCount; ++row) {
            if (!IsStoredAsNull(m_pending.at(row * m_columnCount + column)))
                return ArrayType::Text;
        }
        return ArrayType::AllNull;
    }
    ArrayType type = ArrayType::AllNull;
    for (int row = 0; row < rowCount; ++row) {
        const QVariant &value = m_pending.at(row * m_columnCount + column);
        if (IsStoredAsNull(value))
            continue;
        ArrayType own = ArrayType::Text;
        if (isWholeNumber(value))
            own = ArrayType::Integer;
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            own = ArrayType::Real;
        else if (value.typeId() == QMetaType::QByteArray)
            own = ArrayType::Bytes;
        // Integers widen to Real in either order and NULLs do not count: 1, NULL, 2.5 gives Real,
        // while 1 followed by a string gives Text.
        if (type == ArrayType::AllNull || (type == ArrayType::Integer && own == ArrayType::Real))
            type = own;
        else if (type != own && !(type == ArrayType::Real && own == ArrayType::Integer))
            return ArrayType::Text; // mixed: every value as its text
    }
    return type;
}

// Builds the array as the server reads it: 1, NULL, 2.5 as Real becomes {1,NULL,2.5}. NULL stands
// unquoted, which sets it apart from a text of those letters.
QString RowInserter::arrayLiteral(int column, int rowCount, ArrayType type) const
{
    QString array;
    array += QLatin1Char('{');
    for (int row = 0; row < rowCount; ++row) {
        if (row > 0)
            array += QLatin1Char(',');
        const QVariant &value = m_pending.at(row * m_columnCount + column);
        if (IsStoredAsNull(value)) {
            array += QStringLiteral("NULL");
            continue;
        }
        switch (type) {
        case ArrayType::Integer:
            array += QString::number(value.toLongLong());
            break;
        case ArrayType::Real:
            array += QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case ArrayType::Bytes:
            array += QStringLiteral("\"\\\\x") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('"');
            break;
        default:
            array += SqlDialect::arrayElement(value.toString());
            break;
        }
    }
    array += QLatin1Char('}');
    // Two layers of quoting: arrayElement() takes care of a text inside the array, and the driver
    // then quotes the whole array as one SQL string.
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    field.setValue(array);
    // Indexed by the numeric value of ArrayType, so the order here must change together with that
    // enum.
    static const char *const elementTypes[] = {"", "bigint", "double precision", "bytea", "text"};
    return SqlDialect::arrayValue(m_engine, m_connection.driver()->formatValue(field),
                                  QLatin1String(elementTypes[int(type)]));
}

bool RowInserter::commitEvery(QString &errorText)
{
    // Inside a caller's transaction m_inTransaction is false, so this returns without committing
    // however many rows have gone.
    if (!m_inTransaction || m_sinceCommit < kRowsPerCommit)
        return true;
    m_sinceCommit = 0;
    if (!commit(errorText))
        return false;
    // commit() opens no transaction of its own, so the next one starts here for the rows to come.
    m_inTransaction = m_connection.transaction();
    return true;
}

bool RowInserter::commit(QString &errorText)
{
    errorText.clear();
    // Everything is sent and answered before the COMMIT, so a failed COPY is reported with its own
    // message. On such a failure the transaction is still open when this returns.
    if (!sendPending(errorText) || !takeAnswer(errorText))
        return false;
    if (commitOpen())
        return true;
    errorText = EngineMessage(m_connection.lastError(), false);
    return false;
}

bool RowInserter::commitOpen()
{
    if (!m_inTransaction)
        return true;
    // Cleared before the attempt, so a failed COMMIT is not tried again by the destructor.
    m_inTransaction = false;
    if (m_connection.commit())
        return true;
    // A failed COMMIT can leave the transaction open, as SQLite does when the database is busy;
    // the rollback frees the connection for further work.
    m_connection.rollback();
    return false;
}
