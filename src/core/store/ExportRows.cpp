#include "core/store/ExportRows.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreError.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// Rows a batch of the server's cursor brings: large enough that the round
// trips do not count, small enough that a batch of the widest layout stays
// a few megabytes.
constexpr int kRowsPerBatch = 2000;
// Rows whose description files are read in one query: their bytes travel
// as hex text, so fewer than the rows of a batch.
constexpr int kDescriptionsPerQuery = 250;

QString nextCursorName()
{
    static QAtomicInt counter;
    return QStringLiteral("ferrymark_export_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

ExportRowReader::ExportRowReader(const Database &db) : m_db(db)
{
}

ExportRowReader::~ExportRowReader()
{
    close();
}

bool ExportRowReader::open(DataKind kind, int categoryId, RowRange range, QString &errorText)
{
    close();
    m_errorText.clear();
    const QString select = ExportRowsStatement(kind, categoryId, range);
    const bool ok = RunStoreCall(errorText, [&] {
        if (m_db.engine() == DatabaseEngine::SQLite) {
            m_batch = m_db.exec(select);
            m_lastBatch = true;
        } else {
            // A cursor without HOLD lives in a transaction; the server then
            // runs the query as the rows are fetched instead of keeping a
            // copy of the whole result.
            const bool inside = m_db.scalar(SqlDialect::insideTransactionStatement(m_db.engine())).toBool();
            if (!inside) {
                QSqlDatabase connection = m_db.connection();
                if (!connection.transaction())
                    throw StoreError(EngineMessage(connection.lastError()));
                m_ownTransaction = true;
            }
            const QString cursor = nextCursorName();
            m_db.exec(QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + select);
            m_cursor = cursor;
            if (!fetchBatch())
                throw StoreError(m_errorText);
        }
        m_record = m_batch.record();
    });
    if (!ok)
        close();
    return ok;
}

bool ExportRowReader::fetchBatch()
{
    m_batch = QSqlQuery(); // the last batch's rows go before the next arrive
    m_descriptions.clear();
    try {
        m_batch = m_db.exec(QStringLiteral("FETCH FORWARD ") + QString::number(kRowsPerBatch)
                            + QStringLiteral(" FROM ") + m_cursor);
    } catch (const StoreError &e) {
        m_errorText = e.text();
        return false;
    }
    const int size = m_batch.size();
    m_lastBatch = size >= 0 && size < kRowsPerBatch;
    return true;
}

void ExportRowReader::fetchDescriptions(int firstRow)
{
    m_descriptions.clear();
    const int column = m_batch.record().indexOf(m_descriptionColumn);
    if (column < 0)
        return;
    QVariantList paths;
    QString marks;
    for (int row = firstRow; row < firstRow + kDescriptionsPerQuery && m_batch.seek(row); ++row) {
        const QString path = m_batch.value(column).toString();
        if (path.isEmpty())
            continue;
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        paths << path;
    }
    m_batch.seek(firstRow);
    if (paths.isEmpty())
        return;
    // The description store's rows (FileStores): bytes by the path rows hold.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Path\", \"Bytes\" FROM \"StoredDescription\" WHERE \"Path\" IN (")
                                + marks + QLatin1Char(')'),
                            paths);
    while (q.next())
        m_descriptions.insert(q.value(0).toString(), q.value(1).toByteArray());
}

bool ExportRowReader::prefetchedDescription(const QString &cell, QByteArray &bytes) const
{
    const auto it = m_descriptions.constFind(cell);
    if (it == m_descriptions.constEnd())
        return false;
    bytes = it.value();
    return true;
}

bool ExportRowReader::next()
{
    if (!m_batch.next()) {
        if (m_lastBatch || m_cursor.isEmpty() || !m_errorText.isEmpty())
            return false;
        if (!fetchBatch() || !m_batch.next())
            return false;
    }
    if (!m_cursor.isEmpty() && !m_descriptionColumn.isEmpty() && m_batch.at() % kDescriptionsPerQuery == 0) {
        try {
            fetchDescriptions(m_batch.at());
        } catch (const StoreError &e) {
            m_errorText = e.text();
            return false;
        }
    }
    return true;
}

void ExportRowReader::close()
{
    m_batch = QSqlQuery();
    m_descriptions.clear();
    if (!m_cursor.isEmpty()) {
        try {
            m_db.exec(QStringLiteral("CLOSE ") + m_cursor);
        } catch (const StoreError &) {
            // A failed transaction took the cursor with it.
        }
        m_cursor.clear();
    }
    if (m_ownTransaction) {
        // The reader's transaction only read. A COMMIT ends it either way:
        // after a failed statement the server rolls it back instead.
        m_db.connection().commit();
        m_ownTransaction = false;
    }
    m_lastBatch = false;
}
