#include "core/store/ExportRows.h"

#include "core/store/ConnectionString.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/PostgresCopy.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreError.h"
#include "core/store/TableDefs.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Rows a batch of the server's cursor brings: large enough that the round
// trips do not count, small enough that a batch of the widest layout stays
// a few megabytes.
constexpr int kRowsPerBatch = 2000;
// Rows whose description files are read in one query: their bytes travel
// as hex text, so fewer than the rows of a batch.
constexpr int kDescriptionsPerQuery = 250;
// Answers of the read-ahead that may wait to be used: it stays a thousand
// rows ahead at most, so its memory stays that of a few queries.
constexpr size_t kAnswersAhead = 4;

// Whether the description store reads a cell by its text as it is: the
// relative "desc/NAME" that imports write. Any other form (a seller's own
// file, an older absolute path, stray blanks) is left to the store.
bool isStorePath(const QString &cell)
{
    static const QString folder = QStringLiteral("desc/");
    if (!cell.startsWith(folder) || cell.size() == folder.size() || cell != cell.trimmed())
        return false;
    for (qsizetype i = folder.size(); i < cell.size(); ++i) {
        if (cell.at(i) == QLatin1Char('/') || cell.at(i) == QLatin1Char('\\'))
            return false;
    }
    return true;
}

// The bytes of the description store's rows (FileStores) the cells name,
// by cell; a cell without a row is left out. Throws StoreError.
QHash<QString, QByteArray> readStoredDescriptions(const Database &db, const QSet<QString> &cells)
{
    QHash<QString, QByteArray> found;
    if (cells.isEmpty())
        return found;
    // One array literal, no parameters: a prepared statement would cost
    // the server a PREPARE and a DEALLOCATE besides the query itself.
    const QStringList paths(cells.cbegin(), cells.cend());
    QSqlQuery q(db.connection());
    if (!q.exec(SqlDialect::rowsByKeysStatement(db.engine(), QStringLiteral("\"StoredDescription\""),
                                                QStringLiteral("\"Path\""), QStringLiteral("\"Bytes\""),
                                                db.textArrayValue(paths, QStringLiteral("citext")))))
        throw StoreError(EngineMessage(q.lastError()));
    // Paths match without regard to case, as the store's keys do.
    found.reserve(cells.size());
    while (q.next())
        found.insert(paths.at(q.value(0).toInt() - 1), q.value(1).toByteArray());
    return found;
}

QString nextCursorName()
{
    static QAtomicInt counter;
    return QStringLiteral("ferrymark_export_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// Reads description files on a second connection to the server, in a thread
// of its own, while the export writes the rows whose files it read before:
// the server's work and the decoding of the bytes go on beside the writing.
// Its transaction takes over the export transaction's snapshot, so it sees
// the store exactly as the export's cursor does. Answers come in the order
// of the requests.
class DescriptionReadAhead
{
public:
    DescriptionReadAhead(const QString &serverUrl, const QString &snapshot)
        : m_serverUrl(serverUrl), m_snapshot(snapshot), m_thread([this] { run(); })
    {
    }

    ~DescriptionReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void request(const QSet<QString> &cells)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(cells);
        }
        m_changed.notify_all();
    }

    // Waits for the answer to the oldest request not taken yet. False when
    // the read-ahead failed (no second connection, a failed query): the
    // reader then reads for itself.
    bool take(QHash<QString, QByteArray> &found)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failed || !m_answers.empty(); });
        if (m_answers.empty())
            return false;
        found = std::move(m_answers.front());
        m_answers.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

private:
    void run()
    {
        Database db;
        QString ignored;
        bool ok = OpenSecondConnection(QString(), m_serverUrl, db) && RunStoreCall(ignored, [&] {
            QSqlField snapshot(QString(), QMetaType(QMetaType::QString));
            snapshot.setValue(m_snapshot);
            const QString literal = db.connection().driver()->formatValue(snapshot);
            for (const QString &statement : SqlDialect::sharedSnapshotStatements(db.engine(), literal))
                db.exec(statement);
        });
        while (ok) {
            QSet<QString> cells;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] {
                    return m_stop || (!m_requests.empty() && m_answers.size() < kAnswersAhead);
                });
                if (m_stop)
                    break;
                cells = std::move(m_requests.front());
                m_requests.pop_front();
            }
            QHash<QString, QByteArray> found;
            ok = RunStoreCall(ignored, [&] { found = readStoredDescriptions(db, cells); });
            if (ok) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_answers.push_back(std::move(found));
            }
            m_changed.notify_all();
        }
        if (!ok) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
        }
        m_changed.notify_all();
        if (db.isOpen())
            RunStoreCall(ignored, [&] { db.exec(QStringLiteral("ROLLBACK")); });
    }

    const QString m_serverUrl;
    const QString m_snapshot;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QSet<QString>> m_requests;
    std::deque<QHash<QString, QByteArray>> m_answers;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread; // last: starts once the members above exist
};

ExportRowReader::ExportRowReader(const Database &db) : m_db(db)
{
}

ExportRowReader::~ExportRowReader()
{
    close();
}

bool ExportRowReader::open(DataKind kind, int categoryId, RowRange range, QString &errorText,
                           const std::function<bool(QString &)> &stageRows)
{
    close();
    m_errorText.clear();
    const QString select = ExportRowsStatement(kind, categoryId, range);
    const auto stage = [&] {
        QString stageError;
        if (stageRows && !stageRows(stageError))
            throw StoreError(stageError);
    };
    const bool ok = RunStoreCall(errorText, [&] {
        if (m_db.engine() == DatabaseEngine::SQLite) {
            stage();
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
                if (!m_db.serverUrl().isEmpty()) {
                    // One snapshot for the whole transaction, which a second
                    // connection can share.
                    m_db.exec(SqlDialect::snapshotTransactionStatement(m_db.engine()));
                    m_sharedSnapshot = true;
                    if (openCopy(kind, categoryId, range))
                        return;
                }
            }
            stage();
            const QString cursor = nextCursorName();
            m_db.exec(SqlDialect::declareCursorStatement(m_db.engine(), cursor, select));
            m_cursor = cursor;
            if (!fetchBatch())
                throw StoreError(m_errorText);
            // A caller's transaction may hold changes a second connection
            // cannot see; a small export is not worth one.
            if (m_sharedSnapshot && m_batch.size() > kDescriptionsPerQuery
                && m_batch.record().indexOf(m_descriptionColumn) >= 0) {
                const QString snapshot = m_db.scalar(SqlDialect::exportSnapshotStatement(m_db.engine())).toString();
                m_readAhead = std::make_unique<DescriptionReadAhead>(m_db.serverUrl(), snapshot);
                requestDescriptions(m_batch);
                if (!m_lastBatch) {
                    if (!fetchInto(m_nextBatch, m_nextBatchLast))
                        throw StoreError(m_errorText);
                    m_hasNextBatch = true;
                    requestDescriptions(m_nextBatch);
                }
            }
        }
        m_record = m_batch.record();
    });
    if (!ok)
        close();
    return ok;
}

bool ExportRowReader::openCopy(DataKind kind, int categoryId, RowRange range)
{
    // Every field comes as text and becomes the value the driver would have
    // made of it: the store's columns are texts, whole numbers and floating
    // point numbers.
    QSqlRecord record;
    QStringList columns;
    std::vector<int> types;
    QString source;
    if (kind == KindTaobao5) {
        // The staging table's columns, each made from the 4.x row as the
        // staging would make it, in the staging table's type.
        const DatabaseEngine engine = m_db.engine();
        const TableDef *staged = FindTableDef(TableNameOfKind(kind));
        QString list = ColumnListOfKind(kind, true);
        list.remove(0, list.indexOf(QLatin1Char(' ')) + 1); // "select "
        for (const QString &name : list.split(QLatin1Char(','))) {
            const ColumnDef *column = staged ? staged->column(name) : nullptr;
            if (!column)
                return false;
            int type = QMetaType::QString;
            if (column->type == ColumnType::AutoIncrement || column->type == ColumnType::Bit)
                type = QMetaType::LongLong;
            else if (column->isNumeric())
                type = QMetaType::Double;
            types.push_back(type);
            record.append(QSqlField(name, QMetaType(type)));
            columns << QStringLiteral("CAST(CAST((") + Taobao5ColumnFromTaobao4(engine, name) + QStringLiteral(") AS ")
                    + SqlDialect::columnTypeName(engine, *column) + QStringLiteral(") AS text)");
        }
        source = TableNameOfKind(KindTaobao4);
    } else {
        record = m_db.exec(ExportRowsStatement(kind, categoryId, range) + QStringLiteral(" limit 0")).record();
        for (int i = 0; i < record.count(); ++i) {
            types.push_back(record.field(i).metaType().id());
            switch (types.back()) {
            case QMetaType::QString:
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::Double:
                break;
            default:
                return false;
            }
            columns << QStringLiteral("CAST([") + record.fieldName(i) + QStringLiteral("] AS text)");
        }
    }
    const int description = m_descriptionColumn.isEmpty() ? -1 : record.indexOf(m_descriptionColumn);
    if (description >= 0) {
        // Looked up by the key's index as each row is made; a cell that
        // is not a path of the store finds nothing and is asked for later.
        columns << QStringLiteral("(SELECT \"Bytes\" FROM \"StoredDescription\" WHERE \"Path\" = [")
                + record.fieldName(description) + QStringLiteral("])");
    }
    const QString statement = QStringLiteral("COPY (")
        + ExportRowsStatement(kind, categoryId, range, QStringLiteral("select ") + columns.join(QLatin1Char(',')),
                              source)
        + QStringLiteral(") TO STDOUT (FORMAT binary)");

    auto db = std::make_unique<Database>();
    if (!OpenSecondConnection(QString(), m_db.serverUrl(), *db))
        return false;
    QSqlField snapshot(QString(), QMetaType(QMetaType::QString));
    snapshot.setValue(m_db.scalar(SqlDialect::exportSnapshotStatement(m_db.engine())).toString());
    const QString literal = db->connection().driver()->formatValue(snapshot);
    for (const QString &step : SqlDialect::streamingReadSettings(db->engine())
             + SqlDialect::sharedSnapshotStatements(db->engine(), literal))
        db->exec(step);
    auto copy = std::make_unique<PostgresCopyReader>(db->connection());
    QString error;
    if (!copy->start(db->statementText(statement), error))
        throw StoreError(error);
    m_copyDb = std::move(db);
    m_copy = std::move(copy);
    m_record = record;
    m_copyTypes = std::move(types);
    m_copyDescriptionField = description;
    return true;
}

bool ExportRowReader::nextCopiedRow()
{
    if (!m_copy->next(m_copyFields, m_errorText))
        return false;
    const int count = m_record.count();
    if (int(m_copyFields.size()) != count + (m_copyDescriptionField >= 0 ? 1 : 0)) {
        m_errorText = QStringLiteral("The server sent a row of %1 fields for %2 columns.")
                          .arg(m_copyFields.size())
                          .arg(count);
        return false;
    }
    m_copyValues.resize(count);
    for (int i = 0; i < count; ++i) {
        const QByteArray &field = m_copyFields[size_t(i)];
        const int type = m_copyTypes[size_t(i)];
        if (field.isNull()) {
            m_copyValues[i] = QVariant(QMetaType(type));
            continue;
        }
        switch (type) {
        case QMetaType::LongLong:
            m_copyValues[i] = field.toLongLong();
            break;
        case QMetaType::Int:
            m_copyValues[i] = field.toInt();
            break;
        case QMetaType::Double:
            m_copyValues[i] = field.toDouble();
            break;
        default:
            m_copyValues[i] = QString::fromUtf8(field);
        }
    }
    if (m_copyDescriptionField >= 0) {
        m_copyDescription = std::move(m_copyFields[size_t(count)]);
        m_copyDescriptionFound = !m_copyDescription.isNull();
    }
    return true;
}

bool ExportRowReader::fetchInto(QSqlQuery &batch, bool &last)
{
    batch = QSqlQuery(); // the last batch's rows go before the next arrive
    try {
        batch = m_db.exec(SqlDialect::fetchCursorStatement(m_db.engine(), m_cursor, kRowsPerBatch));
    } catch (const StoreError &e) {
        m_errorText = e.text();
        return false;
    }
    const int size = batch.size();
    last = size >= 0 && size < kRowsPerBatch;
    return true;
}

bool ExportRowReader::fetchBatch()
{
    m_descriptions.clear();
    m_askedDescriptions.clear();
    return fetchInto(m_batch, m_lastBatch);
}

bool ExportRowReader::nextBatch()
{
    if (!m_hasNextBatch)
        return fetchBatch();
    m_descriptions.clear();
    m_askedDescriptions.clear();
    m_batch = m_nextBatch;
    m_nextBatch = QSqlQuery();
    m_lastBatch = m_nextBatchLast;
    m_hasNextBatch = false;
    // The batch after it is fetched now, so that the read-ahead has its
    // rows' files to read while this one is written.
    if (!m_lastBatch && m_readAhead) {
        if (!fetchInto(m_nextBatch, m_nextBatchLast))
            return false;
        m_hasNextBatch = true;
        requestDescriptions(m_nextBatch);
    }
    return true;
}

void ExportRowReader::requestDescriptions(QSqlQuery &batch)
{
    const int column = batch.record().indexOf(m_descriptionColumn);
    QSet<QString> cells;
    for (int row = 0; batch.seek(row); ++row) {
        const QString cell = batch.value(column).toString();
        if (isStorePath(cell))
            cells.insert(cell);
        if ((row + 1) % kDescriptionsPerQuery == 0) {
            m_readAhead->request(cells);
            m_requestedDescriptions.push_back(std::move(cells));
            cells = QSet<QString>();
        }
    }
    if (batch.size() % kDescriptionsPerQuery != 0) {
        m_readAhead->request(cells);
        m_requestedDescriptions.push_back(std::move(cells));
    }
    batch.seek(-1); // before the first row again
}

void ExportRowReader::loadDescriptions(int firstRow)
{
    if (m_readAhead && !m_requestedDescriptions.empty()) {
        QSet<QString> asked = std::move(m_requestedDescriptions.front());
        m_requestedDescriptions.pop_front();
        if (m_readAhead->take(m_descriptions)) {
            m_askedDescriptions = std::move(asked);
            return;
        }
        // The read-ahead failed: the reader reads for itself from here on.
        m_readAhead.reset();
        m_requestedDescriptions.clear();
    }
    fetchDescriptions(firstRow);
}

void ExportRowReader::fetchDescriptions(int firstRow)
{
    m_descriptions.clear();
    m_askedDescriptions.clear();
    const int column = m_batch.record().indexOf(m_descriptionColumn);
    if (column < 0)
        return;
    for (int row = firstRow; row < firstRow + kDescriptionsPerQuery && m_batch.seek(row); ++row) {
        const QString cell = m_batch.value(column).toString();
        if (isStorePath(cell))
            m_askedDescriptions.insert(cell);
    }
    m_batch.seek(firstRow);
    m_descriptions = readStoredDescriptions(m_db, m_askedDescriptions);
}

bool ExportRowReader::prefetchedDescription(const QString &cell, QByteArray &bytes, bool &found) const
{
    if (m_copy) {
        // The bytes came with the row, for its own description cell.
        if (m_copyDescriptionField < 0 || !isStorePath(cell)
            || m_copyValues.value(m_copyDescriptionField).toString() != cell)
            return false;
        found = m_copyDescriptionFound;
        bytes = found ? m_copyDescription : QByteArray();
        return true;
    }
    if (!m_askedDescriptions.contains(cell))
        return false;
    const auto it = m_descriptions.constFind(cell);
    found = it != m_descriptions.constEnd();
    bytes = found ? it.value() : QByteArray();
    return true;
}

bool ExportRowReader::next()
{
    if (m_copy)
        return m_errorText.isEmpty() && nextCopiedRow();
    if (!m_batch.next()) {
        if (m_lastBatch || m_cursor.isEmpty() || !m_errorText.isEmpty())
            return false;
        if (!nextBatch() || !m_batch.next())
            return false;
    }
    if (!m_cursor.isEmpty() && !m_descriptionColumn.isEmpty() && m_batch.at() % kDescriptionsPerQuery == 0) {
        try {
            loadDescriptions(m_batch.at());
        } catch (const StoreError &e) {
            m_errorText = e.text();
            return false;
        }
    }
    return true;
}

void ExportRowReader::close()
{
    // A COPY still sending is cancelled before its connection goes.
    m_copy.reset();
    m_copyDb.reset();
    m_copyValues.clear();
    m_copyFields.clear();
    m_copyTypes.clear();
    m_copyDescriptionField = -1;
    m_copyDescription.clear();
    m_readAhead.reset();
    m_requestedDescriptions.clear();
    m_batch = QSqlQuery();
    m_nextBatch = QSqlQuery();
    m_hasNextBatch = false;
    m_descriptions.clear();
    m_askedDescriptions.clear();
    if (!m_cursor.isEmpty()) {
        try {
            m_db.exec(SqlDialect::closeCursorStatement(m_db.engine(), m_cursor));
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
    m_sharedSnapshot = false;
    m_lastBatch = false;
}
