/*
 * Shows one table of the store as a grid whose cells can be edited, filtered, sorted and ticked.
 * An open or refresh builds a SELECT from the column list, the condition and the order, and hands
 * the result to the query model. On SQLite a header sort first writes the row keys in order to a
 * key table, on a thread of its own when there are many rows, and then joins the table to it.
 * Cells written since the last SELECT and ticks still queued lie over the query's rows, and data()
 * merges the three. Queued ticks must be settled before the store is read again.
 */
#include "core/store/SqlGridModel.h"

#include "core/store/CheckWriteQueue.h"
#include "core/store/Database.h"
#include "core/store/SqliteFunctions.h"
#include "core/store/TableDefs.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

// Null equals only null. Two values that both read as numbers are compared as numbers, so the text
// "1" matches the integer 1; otherwise their texts must be identical, letter case included.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

// Makes a pattern that finds the text anywhere in a cell, with the wildcards in it taken
// literally: 5%_a becomes %5\%\_a%. The backslash works as an escape only because whereText() adds
// the matching ESCAPE clause.
QString likePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

} // namespace

// One header sort on a connection of its own: the keys of the rows, in
// order, go into the table sorted_keys of a scratch file, which the model
// attaches once they are all in. A job with a limit sorts only the first
// rows of the order (a top-N pass, far cheaper than ordering them all).
struct GridSortJob
{
    QString storePath;
    QString keyFile;
    QString insertSql; // INSERT INTO sorted_keys(listing_key) SELECT ...
    QVariantList values;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // With a limit, rowsWritten reaching it tells finishBackgroundSort() that these are only the
    // leading rows and that a full sort must follow.
    int limit = 0; // 0: every row
    // Set from the model's thread and read by the worker, hence atomic. The other fields are
    // filled in before the thread starts, and the results are read after it has finished.
    QAtomicInt dropped;
    QString errorText; // set by run()
    int rowsWritten = 0; // set by run()

    // Runs on the worker thread and reports only through errorText and rowsWritten. The connection
    // is opened here because Qt lets a connection be used only by the thread that created it.
    void run()
    {
        // Connection names are global to the process, so each run needs a name of its own.
        const QString name = QStringLiteral("grid-sort-") + QUuid::createUuid().toString();
        {
            QSqlDatabase keys = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            keys.setDatabaseName(keyFile);
            keys.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
            if (!keys.open()) {
                errorText = keys.lastError().text();
            } else if (!RegisterSqliteFunctions(keys)) {
                // The quick filter is one of them.
                errorText = QStringLiteral("The store's SQL functions could not be registered.");
                keys.close();
            } else {
                QSqlQuery q(keys);
                // A scratch file: nothing to recover after a crash.
                const QString steps[] = {
                    QStringLiteral("PRAGMA journal_mode=OFF"),
                    QStringLiteral("PRAGMA synchronous=OFF"),
                    QStringLiteral("CREATE TABLE sorted_keys(position INTEGER PRIMARY KEY, listing_key INTEGER)"),
                };
                bool ok = true;
                for (const QString &step : steps) {
                    if (ok && !q.exec(step)) {
                        errorText = q.lastError().text();
                        ok = false;
                    }
                }
                if (ok) {
                    // The key file is the main database and the store is attached to it, so the
                    // sorted keys are written without touching the store's file.
                    q.prepare(QStringLiteral("ATTACH DATABASE ? AS store"));
                    q.addBindValue(storePath);
                    ok = q.exec();
                    if (!ok)
                        errorText = q.lastError().text();
                }
                // The flag is looked at only here: a sort dropped earlier skips the costly INSERT,
                // while one dropped later runs to its end and has its file removed afterwards.
                if (ok && !dropped.loadRelaxed()) {
                    // The store's tables are found in the attached file: the
                    // key file has none of their names.
                    ok = q.prepare(insertSql);
                    for (const QVariant &value : std::as_const(values))
                        q.addBindValue(value);
                    if (!ok || !q.exec())
                        errorText = q.lastError().text();
                    else
                        rowsWritten = q.numRowsAffected();
                }
                q.finish();
                keys.close();
            }
        }
        // Qt requires that no QSqlDatabase or QSqlQuery of this name is alive at this point, which
        // is why the block above closes first.
        QSqlDatabase::removeDatabase(name);
    }
};

SqlGridModel::SqlGridModel(const Database &db, QObject *parent)
    : QSqlQueryModel(parent), m_db(db)
{
    // Temporary tables belong to the connection, which several models may share, so the running
    // number keeps their names apart: the first model gets grid_order_1_0 and grid_order_1_1. Each
    // model has two because sortedSelect() fills one while the rows on show are still read from
    // the other.
    static int models = 0;
    ++models;
    for (int i = 0; i < 2; ++i)
        m_orderTables[i] = QStringLiteral("temp.grid_order_%1_%2").arg(models).arg(i);
    // The query has to be let go while the connection still exists, so the model closes itself on
    // this signal.
    connect(&db, &Database::aboutToClose, this, &SqlGridModel::close);
}

SqlGridModel::~SqlGridModel()
{
    // The connection lets go of the key file when it closes; the file goes
    // now (a running sort's file goes when its thread ends).
    if (!m_attachedFile.isEmpty())
        QFile::remove(m_attachedFile);
    if (m_sortJob)
        m_sortJob->dropped.storeRelaxed(1);
}

QString SqlGridModel::quoteName(const QString &name)
{
    // Brackets: SQLite takes a double-quoted name that matches no column for
    // a text literal, which would show the column's name in every row.
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Closes the model and lays out its columns: the shown ones first, in the given order, then the
// table's remaining ones. Hidden columns such as the key can thus be read by name, and a column's
// index is the same in m_columns, in the SELECT and in a posted record. No rows are read until
// open().
void SqlGridModel::setTable(const QString &table, const QStringList &shownColumns, const QString &keyColumn)
{
    close();
    m_table = table;
    m_keyColumn = keyColumn;
    m_shownColumns = shownColumns;
    m_columns = shownColumns;
    m_unbound.clear();
    m_textColumns.clear();
    if (const TableDef *def = FindTableDef(table)) {
        // A shown column that the table lacks stays empty.
        for (const QString &name : shownColumns) {
            if (!def->column(name))
                m_unbound.insert(name);
        }
        for (const QString &name : def->columnNames()) {
            if (!m_columns.contains(name, Qt::CaseInsensitive))
                m_columns << name;
        }
        for (const QString &name : std::as_const(m_columns)) {
            const ColumnDef *column = def->column(name);
            if (column && (column->type == ColumnType::Text || column->type == ColumnType::Memo))
                m_textColumns.insert(name);
        }
    }
    // Editable columns are kept as indexes, which the new column layout has changed, so they are
    // looked up again from their names.
    setEditableColumns(m_editableNames);
}

int SqlGridModel::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The names are kept as well as the indexes, so this may be called before setTable(). Names that
// are not among the current columns are passed over.
void SqlGridModel::setEditableColumns(const QStringList &columns)
{
    m_editableNames = columns;
    m_editable.clear();
    for (const QString &name : columns) {
        const int c = columnIndex(name);
        if (c >= 0)
            m_editable.insert(c);
    }
}

// The columns with their whole texts, used to reread a single row after a write. A column the
// table lacks becomes NULL AS its name, which keeps the later columns at their indexes.
QString SqlGridModel::quotedColumnList() const
{
    QStringList quoted;
    quoted.reserve(m_columns.size());
    for (const QString &name : m_columns)
        quoted << (m_unbound.contains(name) ? QStringLiteral("NULL AS ") + quoteName(name) : quoteName(name));
    return quoted.join(QLatin1Char(','));
}

// The same columns in the same order for the grid's rows, but with long texts cut by the engine so
// that a big table does not bring whole descriptions into memory. The alias gives the cut column
// its own name back.
QString SqlGridModel::shownColumnList() const
{
    const QString cut = QStringLiteral(",1,") + QString::number(kShownTextLength) + QStringLiteral(") AS ");
    QStringList quoted;
    quoted.reserve(m_columns.size());
    for (const QString &name : m_columns) {
        if (m_unbound.contains(name))
            quoted << QStringLiteral("NULL AS ") + quoteName(name);
        else if (m_textColumns.contains(name))
            quoted << QStringLiteral("substr(") + quoteName(name) + cut + quoteName(name);
        else
            quoted << quoteName(name);
    }
    return quoted.join(QLatin1Char(','));
}

// Tests for "at least" rather than "more than": a cut text has just the cut's length, and one that
// was that long from the start looks the same. The second kind costs a needless read but loses
// nothing.
bool SqlGridModel::mayBeCut(int column, const QVariant &shown) const
{
    return column >= 0 && column < m_columns.size() && shown.typeId() == QMetaType::QString
        && shown.toString().size() >= kShownTextLength && m_textColumns.contains(m_columns.at(column));
}

// Reads one cell uncut. It returns false only when the store call fails; a column the table lacks,
// or a key with no row, gives true and an invalid value, which wholeValue() tells apart from a
// stored value.
bool SqlGridModel::readWholeCell(const QVariant &key, int column, QVariant &value, QString &errorText) const
{
    value = QVariant();
    errorText.clear();
    if (column < 0 || column >= m_columns.size() || m_unbound.contains(m_columns.at(column)))
        return true;
    return RunStoreCall(errorText, [&] {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + quoteName(m_columns.at(column)) + QStringLiteral(" FROM ")
                                    + quoteName(m_table) + QStringLiteral(" WHERE ") + quoteName(m_keyColumn)
                                    + QStringLiteral(" = ?"),
                                {key});
        if (q.next())
            value = q.value(0);
    });
}

QVariant SqlGridModel::wholeValue(int row, int column, const QVariant &shown) const
{
    const int keyColumn = columnIndex(m_keyColumn);
    if (keyColumn < 0 || !m_opened)
        return QVariant();
    // The key comes from the posted record when there is one, as that is newer than the query's
    // row. The base class is asked directly because going through data() could lead back into this
    // method.
    const auto posted = m_posted.constFind(row);
    const QVariant key = posted != m_posted.constEnd() ? posted->value(keyColumn)
                                                       : QSqlQueryModel::data(index(row, keyColumn), Qt::EditRole);
    QVariant value;
    QString errorText;
    if (!readWholeCell(key, column, value, errorText))
        return QVariant();
    // A row that went away keeps what was shown.
    return value.isValid() ? value : shown;
}

// Builds the condition shared by the select, the count, the key lookups and the sorts. The
// caller's part is put in parentheses so that text added after it applies to all of it: with "a=1
// OR b=2", an added AND would otherwise bind to b=2 alone. Each filter column adds one
// placeholder, which whereValues() must match.
QString SqlGridModel::whereText() const
{
    QString where = m_where.isEmpty() ? QStringLiteral("1=1") : QLatin1Char('(') + m_where + QLatin1Char(')');
    if (!m_filterText.isEmpty() && !m_filterColumns.isEmpty()) {
        QStringList parts;
        const bool sqlite = m_db.engine() == DatabaseEngine::SQLite;
        for (const QString &column : m_filterColumns)
            parts << (sqlite ? QString(QStringLiteral("ferrymark_contains(") + quoteName(column) + QStringLiteral(", ?)"))
                             : QString(quoteName(column) + QStringLiteral(" LIKE ? ESCAPE '\\'")));
        where += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return where;
}

QString SqlGridModel::valuePlaceholder(const QString &column) const
{
    const TableDef *def = FindTableDef(m_table);
    return SqlDialect::valuePlaceholder(m_db.engine(), def ? def->column(column) : nullptr);
}

// The scan choice is the one runSelect() made last, so a count or a background sort started
// afterwards reads the table in the same way as the rows on show.
QString SqlGridModel::fromWhereClause() const
{
    // NOT INDEXED keeps lookups by the row key.
    const bool scan = m_filterScansTable && !m_filterText.isEmpty();
    return QStringLiteral(" FROM ") + quoteName(m_table) + (scan ? QStringLiteral(" NOT INDEXED") : QString())
        + QStringLiteral(" WHERE ") + whereText();
}

// The values in the order of whereText()'s placeholders: the caller's first, then the filter text
// once for each filter column. A condition with one placeholder and a filter over three columns
// gives four values. Both methods must be changed together.
QVariantList SqlGridModel::whereValues() const
{
    QVariantList values = m_params;
    if (!m_filterText.isEmpty()) {
        // SQLite finds the text itself, several times faster than it walks
        // a LIKE pattern over a cell.
        const QString pattern =
            m_db.engine() == DatabaseEngine::SQLite ? m_filterText : likePattern(m_filterText);
        for (int i = 0; i < m_filterColumns.size(); ++i)
            values << pattern;
    }
    return values;
}

// The header's column comes first and the order given to open() follows it, deciding among rows
// with equal values. Nulls are placed explicitly, first when ascending and last when descending,
// because SQLite and PostgreSQL differ in their defaults.
QString SqlGridModel::orderClause() const
{
    QStringList parts;
    if (m_sortColumn >= 0 && m_sortColumn < m_columns.size()) {
        // By the table's column, not the cut one of the same name, which
        // would lose the column's letter-case rule.
        parts << quoteName(m_table) + QLatin1Char('.') + quoteName(m_columns.at(m_sortColumn))
                + (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC NULLS LAST")
                                                      : QStringLiteral(" ASC NULLS FIRST"));
    }
    if (!m_order.isEmpty())
        parts << m_order;
    return parts.join(QLatin1Char(','));
}

bool SqlGridModel::open(const QString &where, const QVariantList &params, const QString &order,
                        QString &errorText)
{
    m_where = where;
    m_params = params;
    m_order = order;
    m_hasStatement = true;
    // The count belongs to the previous condition. Until countRows() has run without a filter,
    // filterShouldScanTable() has nothing to judge by and answers false.
    m_unfilteredRows = -1;
    return RunStoreCall(errorText, [this] { runSelect(); });
}

// Runs the last open() again with the current filter and sort. The statement is remembered across
// close(), so this also brings back the rows of a closed model; before the first open() it does
// nothing and succeeds.
bool SqlGridModel::refresh(QString &errorText)
{
    errorText.clear();
    if (!m_hasStatement)
        return true;
    return RunStoreCall(errorText, [this] { runSelect(); });
}

// Reads the rows anew and throws StoreError on failure, so callers wrap it in RunStoreCall. Queued
// ticks are written first, as the new rows would otherwise show the old ones.
void SqlGridModel::runSelect()
{
    if (!m_db.isOpen())
        throw StoreError(QStringLiteral("The database connection is closed."));
    settlePendingChecks();
    // These rows replace whatever a background sort would bring.
    dropBackgroundSort();
    // Must be decided before any statement text is built, since fromWhereClause() reads the
    // result.
    m_filterScansTable = filterShouldScanTable();
    // A server orders the statement itself; a file sorts the keys apart.
    const bool sorted = m_sortColumn >= 0 && m_sortColumn < m_columns.size() && columnIndex(m_keyColumn) >= 0
        && m_db.engine() == DatabaseEngine::SQLite;
    QString sql;
    if (sorted) {
        sql = sortedSelect();
    } else {
        sql = QStringLiteral("SELECT ") + shownColumnList() + fromWhereClause();
        const QString order = orderClause();
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
    }
    QSqlQuery q(m_db.connection());
    if (!q.prepare(m_db.statementText(sql)))
        throw StoreError(q.lastError().text());
    // In the sorted case the condition and its values were used up when sortedSelect() filled the
    // key table; the statement that reads the rows has no placeholders left.
    if (!sorted) {
        for (const QVariant &value : whereValues())
            q.addBindValue(value);
    }
    showRows(q);
}

bool SqlGridModel::filterShouldScanTable() const
{
    if (m_db.engine() != DatabaseEngine::SQLite || m_filterText.isEmpty() || m_unfilteredRows <= 0)
        return false;
    // A row visited through the index costs about a sixth more than one
    // read in order; the span of keys stands for the table's rows.
    // Each end apart: SQLite finds a lone max() or min() in the key's tree.
    const QString table = quoteName(m_table);
    const qint64 span = m_db.scalar(QStringLiteral("SELECT (SELECT max(rowid) FROM ") + table
                                    + QStringLiteral(") - (SELECT min(rowid) FROM ") + table + QStringLiteral(") + 1"))
                            .toLongLong();
    // True when the unfiltered rows make up at least seven eighths of the key span. With a span of
    // 1000 keys, 875 rows give 7000 >= 7000 and scan the table, while 874 give 6992 and keep the
    // index. Gaps left by deleted keys widen the span and so speak against scanning.
    return span > 0 && m_unfilteredRows * 8 >= span * 7;
}

// Runs a prepared query and makes its rows the model's. If it fails to run, the rows on show stay
// as they were, because the model's state is changed only after exec() succeeds.
void SqlGridModel::showRows(QSqlQuery &q)
{
    // Rows in a new order: ticks shown by row would land on other rows.
    settlePendingChecks();
    if (!q.exec())
        throw StoreError(q.lastError().text());
    m_opened = true;
    // Forgetting the old cursor row makes setCursorRow() below announce row 0 even when the cursor
    // was there before, since the row now holds another record.
    m_cursorRow = -1;
    m_showsFirstSortedRows = false;
    // Replacing the query also ends the old statement. That has to come before the old key file is
    // detached, because SQLite refuses to detach a database a statement is still reading.
    setQuery(std::move(q));
    // The rows of an earlier background sort are read no more.
    releaseAttachedKeys();
    if (lastError().isValid())
        throw StoreError(lastError().text());
    setCursorRow(rowCount() > 0 ? 0 : -1);
}

// Sorts on the model's own connection: writes the keys in order to a temporary table and returns
// the statement that reads the rows through it. Rows can then be fetched a batch at a time without
// sorting the wide columns.
QString SqlGridModel::sortedSelect()
{
    // The table the shown rows are read from stays as it is until the new
    // statement replaces them.
    if (m_opened)
        m_orderTableInUse = 1 - m_orderTableInUse;
    const QString &keys = m_orderTables[m_orderTableInUse];
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + keys
              + QStringLiteral("(position INTEGER PRIMARY KEY, listing_key INTEGER)"));
    // Once the table is empty SQLite numbers its positions from 1 again, so the table can be
    // filled over and over.
    m_db.exec(QStringLiteral("DELETE FROM ") + keys);
    // Positions are given in insertion order, which is the sorted order.
    m_db.exec(QStringLiteral("INSERT INTO ") + keys + QStringLiteral("(listing_key) SELECT ")
                  + quoteName(m_table) + QLatin1Char('.') + quoteName(m_keyColumn) + fromWhereClause()
                  + QStringLiteral(" ORDER BY ") + orderClause(),
              whereValues());
    // SQLite keeps the written order of a CROSS JOIN: it walks the keys by position and looks up
    // each row by its key. With the loops the other way round it would have to sort the whole
    // result before giving the first row.
    return QStringLiteral("SELECT ") + shownColumnList() + QStringLiteral(" FROM ") + keys
        + QStringLiteral(" AS sorted_keys CROSS JOIN ") + quoteName(m_table) + QStringLiteral(" ON ")
        + quoteName(m_table) + QLatin1Char('.') + quoteName(m_keyColumn)
        + QStringLiteral(" = sorted_keys.listing_key ORDER BY sorted_keys.position");
}

QString SqlGridModel::attachedSortSelect(const QString &schema) const
{
    return QStringLiteral("SELECT ") + shownColumnList() + QStringLiteral(" FROM ") + schema
        + QStringLiteral(".sorted_keys AS sorted_keys CROSS JOIN ") + quoteName(m_table) + QStringLiteral(" ON ")
        + quoteName(m_table) + QLatin1Char('.') + quoteName(m_keyColumn)
        + QStringLiteral(" = sorted_keys.listing_key ORDER BY sorted_keys.position");
}

// Starts a sort of the current condition and order on a low-priority thread; the rows on show stay
// until it is done. The statement and its values are copied into the job, so later changes to the
// model do not reach it. A limit above 0 asks for just the leading rows, and announce is false for
// the follow-up sort, whose busy state was already signalled.
void SqlGridModel::startBackgroundSort(int limit, bool announce)
{
    auto job = std::make_shared<GridSortJob>();
    job->storePath = m_db.databasePath();
    job->keyFile = QDir::temp().filePath(QStringLiteral("ferrymark-sort-%1-%2.db")
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(QUuid::createUuid().toString(QUuid::Id128)));
    job->insertSql = QStringLiteral("INSERT INTO sorted_keys(listing_key) SELECT ") + quoteName(m_table)
        + QLatin1Char('.') + quoteName(m_keyColumn) + fromWhereClause() + QStringLiteral(" ORDER BY ") + orderClause();
    if (limit > 0)
        job->insertSql += QStringLiteral(" LIMIT %1").arg(limit);
    job->values = whereValues();
    job->sortColumn = m_sortColumn;
    job->sortOrder = m_sortOrder;
    job->limit = limit;
    m_sortJob = job;
    QThread *thread = QThread::create([job] { job->run(); });
    const QPointer<SqlGridModel> model(this);
    // The thread object is the context, and it lives in the thread that created it, so the handler
    // runs there and not on the worker. The job is shared and outlives the model if need be; when
    // the model is gone, just the key file is left to remove.
    connect(thread, &QThread::finished, thread, [model, job, thread] {
        thread->deleteLater();
        if (model)
            model->finishBackgroundSort(job);
        else
            QFile::remove(job->keyFile);
    });
    if (announce)
        emit sortingChanged(true);
    thread->start(QThread::LowPriority);
}

// Takes over the result of a finished sort on the model's thread. A sort that was dropped or
// replaced only has its file removed; a current one has its key file attached and its rows shown
// in place of the old ones.
void SqlGridModel::finishBackgroundSort(const std::shared_ptr<GridSortJob> &job)
{
    const bool current = job == m_sortJob && !job->dropped.loadRelaxed();
    if (!current || !m_opened || !m_db.isOpen() || !job->errorText.isEmpty()) {
        if (current) {
            m_sortJob.reset();
            emit sortingChanged(false);
            emit editFailed(job->errorText);
        }
        QFile::remove(job->keyFile);
        return;
    }
    // First rows when the limit was reached: the sort stays busy while they
    // show, and the whole order follows them.
    const bool firstRowsOnly = job->limit > 0 && job->rowsWritten >= job->limit;
    if (!firstRowsOnly)
        m_sortJob.reset();
    static int attached = 0;
    // Each attached file gets a new schema name, because the file of the previous sort is still
    // attached while the new rows are being set up.
    const QString schema = QStringLiteral("grid_sort_%1").arg(++attached);
    // Whole rows after first rows: the same rows lead, so the cursor keeps
    // its place among them.
    const int keptCursorRow = m_showsFirstSortedRows ? m_cursorRow : -1;
    QString errorText;
    const bool shown = RunStoreCall(errorText, [&] {
        m_db.exec(QStringLiteral("ATTACH DATABASE ? AS ") + schema, {job->keyFile});
        try {
            QSqlQuery q(m_db.connection());
            if (!q.prepare(attachedSortSelect(schema)))
                throw StoreError(q.lastError().text());
            showRows(q);
            // showRows() has already put the cursor on row 0, so only a later row needs restoring.
            if (keptCursorRow > 0)
                setCursorRow(keptCursorRow);
        } catch (const StoreError &) {
            // After a failure nothing would remember this schema, so it is detached here before
            // the error goes on to RunStoreCall.
            m_db.exec(QStringLiteral("DETACH DATABASE ") + schema);
            throw;
        }
    });
    if (shown) {
        // Noted only after showRows(), which releases whatever these two members name. Set any
        // earlier, the new key file would be detached and deleted while its rows are being shown.
        m_attachedSchema = schema;
        m_attachedFile = job->keyFile;
    } else {
        QFile::remove(job->keyFile);
    }
    if (firstRowsOnly) {
        // Something the new rows set off (a refresh, another sort) may have
        // dropped this sort already.
        if (job != m_sortJob)
            return;
        if (shown) {
            m_showsFirstSortedRows = true;
            // The full sort replaces m_sortJob and ends in this same method. Its limit of 0 makes
            // firstRowsOnly false, so it is the last of the two passes and the one that signals
            // the end.
            startBackgroundSort(0, false);
            return;
        }
        m_sortJob.reset();
    }
    emit sortingChanged(false);
    if (!shown)
        emit editFailed(errorText);
}

// Disowns the running sort without waiting for it. Its thread still finishes, and
// finishBackgroundSort() then finds that the job is not the current one and deletes its file.
void SqlGridModel::dropBackgroundSort()
{
    if (!m_sortJob)
        return;
    m_sortJob->dropped.storeRelaxed(1);
    m_sortJob.reset();
    emit sortingChanged(false);
}

void SqlGridModel::releaseAttachedKeys()
{
    if (m_attachedSchema.isEmpty())
        return;
    const QString schema = m_attachedSchema;
    const QString file = m_attachedFile;
    // Cleared before the DETACH so that a failure, or another call, cannot release the same schema
    // twice.
    m_attachedSchema.clear();
    m_attachedFile.clear();
    if (m_db.isOpen()) {
        try {
            m_db.exec(QStringLiteral("DETACH DATABASE ") + schema);
        } catch (const StoreError &) {
            // Detached with the connection at the latest.
        }
    }
    QFile::remove(file);
}

// Lets go of the rows and of all that hangs on them, but keeps the table, condition, filter and
// sort, so that refresh() can read again. Ticks still queued are not waited for here; only their
// display is forgotten.
void SqlGridModel::close()
{
    dropBackgroundSort();
    m_checksPending = false;
    m_pendingRule = PendingRule::None;
    m_pendingRows.clear();
    // Only a model that holds rows lets go of them: emptying one a second
    // time, after its connection is gone, would reach the removed driver.
    if (!m_opened)
        return;
    m_opened = false;
    m_cursorRow = -1;
    m_posted.clear();
    clear();
    // clear() leaves a fresh query made by the connection's driver, which
    // dies with the connection: hold a query of no connection instead.
    setQuery(QSqlQuery());
    releaseAttachedKeys();
}

// Called by the query model whenever its query is replaced. Posted records are kept by row number
// and would cover the wrong rows of a new result.
void SqlGridModel::queryChange()
{
    m_posted.clear();
}

// Only stores the filter; the rows on show change with the next open() or refresh().
void SqlGridModel::setQuickFilter(const QStringList &columns, const QString &text)
{
    m_filterColumns = columns;
    m_filterText = text;
}

bool SqlGridModel::countRows(qint64 &count, QString &errorText) const
{
    count = 0;
    errorText.clear();
    if (!m_opened)
        return true;
    // Every row is fetched already: the model holds the count.
    if (!canFetchMore()) {
        count = rowCount();
    } else if (!RunStoreCall(errorText, [&] {
                   count = m_db.scalar(QStringLiteral("SELECT count(*)") + fromWhereClause(), whereValues()).toLongLong();
               })) {
        return false;
    }
    // Only a count without a filter is kept, as filterShouldScanTable() compares it with the
    // table's key span. It is a cached value, which is how a const method can set it.
    if (m_filterText.isEmpty())
        m_unfilteredRows = count;
    return true;
}

// Reads the column from the store rather than from the model, so rows not yet fetched are included
// and long texts come whole, in the order of the current sort.
bool SqlGridModel::columnValues(const QString &column, QVariantList &values, QString &errorText) const
{
    values.clear();
    errorText.clear();
    if (!m_opened)
        return true;
    QString sql = QStringLiteral("SELECT ") + quoteName(column) + fromWhereClause();
    const QString order = orderClause();
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return RunStoreCall(errorText, [&] {
        QSqlQuery q = m_db.exec(sql, whereValues());
        while (q.next())
            values << q.value(0);
    });
}

// Moves the cursor to the first row whose column equals the value. Not finding one is no error:
// the method returns true with row at -1, and false only when the store call fails.
bool SqlGridModel::locate(const QString &column, const QVariant &value, int &row, QString &errorText)
{
    row = -1;
    errorText.clear();
    const int c = columnIndex(column);
    if (c < 0 || !m_opened || value.isNull())
        return true;
    // Ask the store first, so that looking for a key that is not there never
    // fetches the whole table into the model.
    QVariant found;
    if (!RunStoreCall(errorText, [&] {
            found = m_db.scalar(QStringLiteral("SELECT 1") + fromWhereClause() + QStringLiteral(" AND ")
                                    + quoteName(m_columns.at(c)) + QStringLiteral(" = ? LIMIT 1"),
                                whereValues() << value);
        }))
        return false;
    if (!found.isValid())
        return true;
    // Fetches further batches only when the search reaches the end of the loaded rows, so a match
    // near the top loads little.
    for (int candidate = 0;; ++candidate) {
        while (candidate >= rowCount() && canFetchMore())
            fetchMore();
        if (candidate >= rowCount())
            return true;
        if (sameValue(data(index(candidate, c), Qt::EditRole), value)) {
            setCursorRow(candidate);
            row = candidate;
            return true;
        }
    }
}

// Clamps to the loaded rows, with -1 for no row: of 10 rows, a request for 25 gives 9, and in an
// empty model any row gives -1. The signal goes out only on a real change, so a view that sets the
// row again in answer does not start a loop.
void SqlGridModel::setCursorRow(int row)
{
    if (row >= rowCount())
        row = rowCount() - 1;
    if (row < -1)
        row = -1;
    if (row == m_cursorRow)
        return;
    m_cursorRow = row;
    emit cursorRowChanged(row);
}

// Reads a field by name; a negative row means the cursor row. An unknown column is an error,
// whereas a row out of range, or no cursor row, succeeds with an invalid value. Going through
// data() gives whole texts and includes ticks still queued.
bool SqlGridModel::fieldValue(const QString &column, QVariant &value, QString &errorText, int row) const
{
    value = QVariant();
    errorText.clear();
    const int c = columnIndex(column);
    if (c < 0) {
        errorText = QStringLiteral("%1: Field '%2' not found").arg(m_table, column);
        return false;
    }
    if (row < 0)
        row = m_cursorRow;
    if (row >= 0 && row < rowCount())
        value = data(index(row, c), Qt::EditRole);
    return true;
}

void SqlGridModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

bool SqlGridModel::writeCell(const QVariant &key, int column, const QVariant &value, QSqlRecord &record,
                             QString &errorText) const
{
    record = QSqlRecord();
    return RunStoreCall(errorText, [&] { record = writeCellOrThrow(key, column, value); });
}

// Writes one cell and returns the row as the store now holds it, including what the write changed
// in other columns. The record is empty when no row has the key any more.
QSqlRecord SqlGridModel::writeCellOrThrow(const QVariant &key, int column, const QVariant &value) const
{
    if (column < 0 || column >= m_columns.size() || m_unbound.contains(m_columns.at(column)))
        throw StoreError(QStringLiteral("No such column."));
    // Ticks bypass m_cellWriter and are written by a plain UPDATE; the writer is given the edits
    // of the other columns.
    const bool isCheck = !m_checkColumn.isEmpty() && column == columnIndex(m_checkColumn);
    if (m_cellWriter && !isCheck) {
        QString errorText;
        if (!m_cellWriter({{m_table, key, m_columns.at(column), value}}, errorText))
            throw StoreError(errorText);
    } else {
        m_db.exec(QStringLiteral("UPDATE ") + quoteName(m_table) + QStringLiteral(" SET ")
                     + quoteName(m_columns.at(column)) + QStringLiteral(" = ") + valuePlaceholder(m_columns.at(column))
                     + QStringLiteral(" WHERE ") + quoteName(m_keyColumn) + QStringLiteral(" = ?"),
                 {value, key});
    }
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + quotedColumnList() + QStringLiteral(" FROM ")
                                   + quoteName(m_table) + QStringLiteral(" WHERE ") + quoteName(m_keyColumn)
                                   + QStringLiteral(" = ?"),
                               {key});
    return q.next() ? q.record() : QSqlRecord();
}

bool SqlGridModel::postCell(int row, int column, const QVariant &value, QString &errorText)
{
    errorText.clear();
    if (row < 0 || row >= rowCount()) {
        errorText = QStringLiteral("No such row.");
        return false;
    }
    QVariant key;
    QSqlRecord record;
    if (!fieldValue(m_keyColumn, key, errorText, row) || !writeCell(key, column, value, record, errorText))
        return false;
    if (!record.isEmpty()) {
        // Shown like the query's rows: text columns cut.
        for (const QString &name : std::as_const(m_textColumns)) {
            const int c = record.indexOf(name);
            if (c >= 0 && record.value(c).toString().size() > kShownTextLength)
                record.setValue(c, record.value(c).toString().left(kShownTextLength));
        }
        // The record has the column order of m_columns, so data() can read it by column index. An
        // empty record is not stored, and the row then goes on showing its earlier values.
        m_posted.insert(row, record);
    }
    // The whole row is announced because the store may have changed more than the edited cell.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

// Writes several cells as one batch. Each cell is checked and its row's key read before the first
// write, so a bad cell in the list means that nothing is written.
bool SqlGridModel::postCells(const QList<CellValue> &cells, QString &errorText)
{
    errorText.clear();
    QList<ListingFieldEdit> edits;
    QList<QPair<int, QVariant>> rows;
    for (const CellValue &cell : cells) {
        if (cell.row < 0 || cell.row >= rowCount() || cell.column < 0 || cell.column >= m_columns.size()
            || m_unbound.contains(m_columns.at(cell.column))) {
            errorText = QStringLiteral("No such cell.");
            return false;
        }
        QVariant key;
        if (!fieldValue(m_keyColumn, key, errorText, cell.row))
            return false;
        edits.append({m_table, key, m_columns.at(cell.column), cell.value});
        rows.append({cell.row, key});
    }
    if (edits.isEmpty())
        return true;
    if (m_cellWriter) {
        if (!m_cellWriter(edits, errorText))
            return false;
    } else if (!RunStoreCall(errorText, [&] {
                   for (const ListingFieldEdit &edit : std::as_const(edits))
                       m_db.exec(QStringLiteral("UPDATE ") + quoteName(m_table) + QStringLiteral(" SET ")
                                     + quoteName(edit.column) + QStringLiteral(" = ") + valuePlaceholder(edit.column)
                                     + QStringLiteral(" WHERE ") + quoteName(m_keyColumn) + QStringLiteral(" = ?"),
                                 {edit.value, edit.rowKey});
               })) {
        return false;
    }
    // Rows are reread after the last write, so each shows the outcome of the whole batch. A row
    // with several edited cells is read once for each of them, with the same result.
    for (const auto &row : std::as_const(rows))
        rereadRow(row.first, row.second);
    return true;
}

// Puts the stored row over the query's one, with texts cut as in the grid. The write is already
// done by now, so a failed read is not reported; the row then keeps the values it had.
void SqlGridModel::rereadRow(int row, const QVariant &key)
{
    QString errorText;
    RunStoreCall(errorText, [&] {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + quotedColumnList() + QStringLiteral(" FROM ")
                                    + quoteName(m_table) + QStringLiteral(" WHERE ") + quoteName(m_keyColumn)
                                    + QStringLiteral(" = ?"),
                                {key});
        if (!q.next())
            return;
        QSqlRecord record = q.record();
        for (const QString &name : std::as_const(m_textColumns)) {
            const int c = record.indexOf(name);
            if (c >= 0 && record.value(c).toString().size() > kShownTextLength)
                record.setValue(c, record.value(c).toString().left(kShownTextLength));
        }
        m_posted.insert(row, record);
    });
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// A cell's value is taken from the first source that has one: for the check column a tick still
// queued, then the record posted after a write, then the query's row. The check column has no
// display text, so the view draws only its box.
QVariant SqlGridModel::data(const QModelIndex &item, int role) const
{
    if (!item.isValid())
        return QVariant();
    const bool isCheck = !m_checkColumn.isEmpty() && item.column() == columnIndex(m_checkColumn);
    if (role == Qt::CheckStateRole) {
        if (!isCheck)
            return QVariant();
        return data(item, Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlQueryModel::data(item, role);
    if (isCheck && role == Qt::DisplayRole)
        return QVariant();
    if (isCheck && m_checksPending) {
        // A tick set for a single row takes precedence over the rule that covers all rows, since
        // it was made after the rule or adjusted along with it.
        const auto pendingRow = m_pendingRows.constFind(item.row());
        if (pendingRow != m_pendingRows.constEnd())
            return *pendingRow ? -1 : 0;
        switch (m_pendingRule) {
        case PendingRule::Check:
            return -1;
        case PendingRule::Uncheck:
            return 0;
        case PendingRule::Invert: {
            // The inversion starts from the stored value, so the tick is read below the pending
            // layer; asking data() here would come back to this same branch without end.
            const auto posted = m_posted.constFind(item.row());
            const QVariant stored = posted != m_posted.constEnd() ? posted->value(item.column())
                                                                  : QSqlQueryModel::data(item, role);
            return stored.toInt() != 0 ? 0 : -1;
        }
        case PendingRule::None:
            break;
        }
    }
    const auto posted = m_posted.constFind(item.row());
    const QVariant shown =
        posted != m_posted.constEnd() ? posted->value(item.column()) : QSqlQueryModel::data(item, role);
    // A text as long as the cut may have been cut: editors get the whole one.
    if (role == Qt::EditRole && mayBeCut(item.column(), shown))
        return wholeValue(item.row(), item.column(), shown);
    return shown;
}

// Takes an edit from the view. A value equal to the present one is accepted without a write.
// Errors are reported through editFailed, as the return value carries no text.
bool SqlGridModel::setData(const QModelIndex &item, const QVariant &value, int role)
{
    if (!item.isValid() || !(flags(item) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant stored = value;
    // Ticks are stored as -1 for checked and 0 for unchecked; when read, any number other than 0
    // counts as checked.
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked ? -1 : 0;
    else if (role != Qt::EditRole)
        return false;
    if (sameValue(stored, data(item, Qt::EditRole)) && stored.isNull() == data(item, Qt::EditRole).isNull())
        return true;
    QString errorText;
    const bool isCheck = !m_checkColumn.isEmpty() && item.column() == columnIndex(m_checkColumn);
    // A direct write could overtake ticks that are still queued, and an older one would then
    // overwrite it. With nothing pending and the queue idle, the tick is written at once through
    // postCell().
    if (isCheck && m_checkWrites && (m_checksPending || m_checkWrites->isBusy())) {
        // Written after the checks queued before it, shown at once.
        QVariant key;
        if (!fieldValue(m_keyColumn, key, errorText, item.row())) {
            emit editFailed(errorText);
            return false;
        }
        m_checkWrites->queueRow(m_table, m_keyColumn, key, stored.toInt() != 0);
        m_checksPending = true;
        m_pendingRows.insert(item.row(), stored.toInt() != 0);
        emitCheckColumnChanged(item.row(), item.row());
        return true;
    }
    if (!postCell(item.row(), item.column(), stored, errorText)) {
        emit editFailed(errorText);
        return false;
    }
    return true;
}

Qt::ItemFlags SqlGridModel::flags(const QModelIndex &item) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(item);
    if (!item.isValid())
        return f;
    // The check column is only ever tickable, even when it is also listed as editable, so no text
    // editor opens on it.
    if (!m_checkColumn.isEmpty() && item.column() == columnIndex(m_checkColumn))
        f |= Qt::ItemIsUserCheckable;
    else if (m_editable.contains(item.column()))
        f |= Qt::ItemIsEditable;
    if (!m_rowDragMimeType.isEmpty())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList SqlGridModel::mimeTypes() const
{
    return m_rowDragMimeType.isEmpty() ? QStringList() : QStringList{m_rowDragMimeType};
}

QMimeData *SqlGridModel::mimeData(const QModelIndexList &indexes) const
{
    if (m_rowDragMimeType.isEmpty())
        return nullptr;
    QSet<int> rows;
    QStringList keys;
    const int key = columnIndex(m_keyColumn);
    for (const QModelIndex &index : indexes) {
        // A selection holds one index for each cell, so a row's key is taken once, at its first
        // index. Rows with the keys 12 and 15 give the two lines "12" and "15".
        if (index.isValid() && !rows.contains(index.row())) {
            rows.insert(index.row());
            keys << QSqlQueryModel::data(this->index(index.row(), key)).toString();
        }
    }
    auto *mime = new QMimeData;
    mime->setData(m_rowDragMimeType, keys.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

Qt::DropActions SqlGridModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QVariant SqlGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section);
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

int SqlGridModel::columnCount(const QModelIndex &parent) const
{
    // Counted from the column layout rather than the query, so the headers are there before open()
    // and after close().
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Blocks until the queued ticks are in the store, then drops their display layer. It must run
// before the store is read for new rows, and while row numbers still mean the old rows.
void SqlGridModel::settlePendingChecks()
{
    if (m_checkWrites)
        m_checkWrites->waitUntilWritten();
    m_checksPending = false;
    m_pendingRule = PendingRule::None;
    m_pendingRows.clear();
}

void SqlGridModel::emitCheckColumnChanged(int firstRow, int lastRow)
{
    const int column = columnIndex(m_checkColumn);
    // In an empty model the last row is -1 and nothing is announced; an index range of that kind
    // would be invalid.
    if (column >= 0 && firstRow <= lastRow && lastRow < rowCount())
        emit dataChanged(index(firstRow, column), index(lastRow, column), {Qt::EditRole, Qt::CheckStateRole});
}

// Shows a tick change of all rows before it is written. It changes only the display and queues
// nothing. The change is held as a rule, not row by row, so it also covers rows fetched later.
void SqlGridModel::showPendingChecks(SelectionMode mode)
{
    m_checksPending = true;
    switch (mode) {
    case SelectCheck:
        m_pendingRule = PendingRule::Check;
        m_pendingRows.clear();
        break;
    case SelectUncheck:
        m_pendingRule = PendingRule::Uncheck;
        m_pendingRows.clear();
        break;
    case SelectInvert:
        // Inverting works on what is shown: after "check all" it becomes "uncheck all", a second
        // inversion cancels the first, and with no rule yet it inverts the stored ticks.
        m_pendingRule = m_pendingRule == PendingRule::Check ? PendingRule::Uncheck
            : m_pendingRule == PendingRule::Uncheck         ? PendingRule::Check
            : m_pendingRule == PendingRule::Invert          ? PendingRule::None
                                                            : PendingRule::Invert;
        // Rows with a tick of their own are not covered by the rule, so each is turned round
        // separately.
        for (auto row = m_pendingRows.begin(); row != m_pendingRows.end(); ++row)
            *row = !*row;
        break;
    }
    emitCheckColumnChanged(0, rowCount() - 1);
}

void SqlGridModel::showPendingChecks(const QList<int> &rows, SelectionMode mode)
{
    const int column = columnIndex(m_checkColumn);
    if (column < 0 || rows.isEmpty())
        return;
    int first = rowCount();
    int last = -1;
    QHash<int, bool> shown;
    for (const int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        // Inverting reads the tick now shown, queued changes included. The results gather in a
        // separate table first, so a row listed twice is still inverted once: both readings see
        // the same old tick.
        shown.insert(row, mode == SelectCheck       ? true
                              : mode == SelectUncheck ? false
                                                      : data(index(row, column), Qt::EditRole).toInt() == 0);
        first = qMin(first, row);
        last = qMax(last, row);
    }
    m_checksPending = true;
    // Merged over the earlier entries: the rows given here get the new tick, and the others keep
    // theirs.
    m_pendingRows.insert(shown);
    emitCheckColumnChanged(first, last);
}

// Before open() this only remembers the column and direction, which the first select then uses.
// Otherwise the rows are sorted at once or, for a big table in a SQLite file, on a background
// thread while the old order stays on show.
void SqlGridModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column < m_columns.size() ? column : -1;
    m_sortOrder = order;
    if (!m_opened)
        return;
    // Sorting reads the store: the ticks still queued go in first.
    settlePendingChecks();
    // The cursor goes to the first row: finding the old row in the new order
    // could mean fetching most of a big table.
    QString errorText;
    // A background sort opens the store's file a second time and orders it by row key, so it needs
    // SQLite, a file path and a key column. In other cases runSelect() does the sorting.
    const bool inBackground = m_sortColumn >= 0 && m_db.engine() == DatabaseEngine::SQLite
        && !m_db.databasePath().isEmpty() && columnIndex(m_keyColumn) >= 0;
    if (inBackground) {
        qint64 rows = 0;
        if (!countRows(rows, errorText)) {
            emit editFailed(errorText);
            return;
        }
        if (rows > m_backgroundSortRows) {
            // An earlier sort still running is for another column or direction; dropping it first
            // keeps its result from being shown over the new one.
            dropBackgroundSort();
            // The first page's worth of the order shows first.
            startBackgroundSort(rows > m_firstSortedRows ? m_firstSortedRows : 0);
            return;
        }
    }
    if (!RunStoreCall(errorText, [this] { runSelect(); }))
        emit editFailed(errorText);
}
