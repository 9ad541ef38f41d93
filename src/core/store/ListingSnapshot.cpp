/*
 * Reads listing rows out of the listing tables into memory and later writes them back. takeRows
 * and absentRows yield a whole-row snapshot, which restore plays as delete then insert;
 * takeColumns alone yields a partial one, played as updates by key. The m_wholeRows flag picks the
 * path. Each table's stored column list builds the SQL for restoring, so values and placeholders
 * match by position.
 */
#include "core/store/ListingSnapshot.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreTransaction.h"
#include "core/store/TableDefs.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QStringList quotedList(const QStringList &names)
{
    QStringList list;
    list.reserve(names.size());
    for (const QString &name : names)
        list << SqlDialect::quoteIdentifier(name);
    return list;
}

// The key is the first column the definition types as AutoIncrement; a definition without one
// throws.
QString keyColumnOf(const TableDef &def)
{
    for (int i = 0; i < def.columnCount; ++i) {
        if (def.columns[i].type == ColumnType::AutoIncrement)
            return def.columns[i].columnName();
    }
    throw StoreError(QStringLiteral("table %1 has no key").arg(def.tableName()));
}

} // namespace

bool ListingSnapshot::takeRows(const Database &db, const QList<int> &listingIds, ListingSnapshot &snapshot,
                               QString &errorText)
{
    // A whole-row snapshot is a column snapshot that asks for every defined column of every
    // listing table.
    QHash<QString, QStringList> everyColumn;
    for (const QString &table : ListingTables())
        everyColumn.insert(table, FindTableDef(table)->columnNames());
    if (!takeColumns(db, listingIds, everyColumn, snapshot, errorText))
        return false;
    // takeColumns replaces the snapshot with a new one whose flag is false, so the flag can only
    // be set afterwards.
    snapshot.m_wholeRows = true;
    return true;
}

bool ListingSnapshot::takeColumns(const Database &db, const QList<int> &listingIds,
                                  const QHash<QString, QStringList> &columnsOfTable, ListingSnapshot &snapshot,
                                  QString &errorText)
{
    // Filled aside and moved out only on success, so a failure halfway leaves the caller's
    // snapshot as it was.
    ListingSnapshot taken;
    taken.m_listingIds = listingIds;
    const bool ok = RunStoreCall(errorText, [&] {
        for (const QString &table : ListingTables()) {
            const auto wanted = columnsOfTable.constFind(table);
            if (wanted == columnsOfTable.constEnd())
                continue;
            const TableDef *def = FindTableDef(table);
            TableRows rows;
            rows.table = table;
            rows.keyColumn = keyColumnOf(*def);
            // The key goes in first, asked for or not, because a partial restore reads it from
            // position 0. With key bID, a request for 商品名称,bID is read as bID,商品名称.
            rows.columns << rows.keyColumn;
            for (const QString &column : *wanted) {
                // A name missing from the definition stops the call before this table is queried.
                if (!def->column(column))
                    throw StoreError(QStringLiteral("no column %1 in %2").arg(column, table));
                // The key is already at the head; ignoring case keeps "id" and "ID" from being
                // selected twice.
                if (column.compare(rows.keyColumn, Qt::CaseInsensitive) != 0)
                    rows.columns << column;
            }
            const QString select = QStringLiteral("select ") + quotedList(rows.columns).join(QLatin1Char(','))
                + QStringLiteral(" from ") + table + QStringLiteral(" where bID in (");
            // All batches append to the same row list, so the split into several statements
            // doesn't show in the snapshot.
            ForEachIdBatch(listingIds, [&](const QString &list) {
                QSqlQuery q = db.exec(select + list + QLatin1Char(')'));
                const int count = int(rows.columns.size());
                while (q.next()) {
                    QVariantList row;
                    row.reserve(count);
                    for (int i = 0; i < count; ++i)
                        row << q.value(i);
                    rows.rows << std::move(row);
                }
            });
            // A table is kept even when no row matched: a whole-row restore must still delete rows
            // added to it since.
            taken.m_tables << std::move(rows);
        }
    });
    if (ok)
        snapshot = std::move(taken);
    return ok;
}

// Tables and columns without rows: restore then runs its deletes and has nothing to insert.
ListingSnapshot ListingSnapshot::absentRows(const QList<int> &listingIds)
{
    ListingSnapshot snapshot;
    snapshot.m_wholeRows = true;
    snapshot.m_listingIds = listingIds;
    for (const QString &table : ListingTables()) {
        const TableDef *def = FindTableDef(table);
        TableRows rows;
        rows.table = table;
        rows.keyColumn = keyColumnOf(*def);
        // The key is not moved to the front here; the whole-row path binds all columns in list
        // order and never looks for the key at position 0.
        rows.columns = def->columnNames();
        snapshot.m_tables << std::move(rows);
    }
    return snapshot;
}

qsizetype ListingSnapshot::rowCount() const
{
    qsizetype count = 0;
    for (const TableRows &rows : m_tables)
        count += rows.rows.size();
    return count;
}

bool ListingSnapshot::restore(const Database &db, QString &errorText) const
{
    return RunStoreCall(errorText, [&] {
        // One transaction spans all tables and is committed after the last row, so an error on the
        // way skips the commit.
        StoreTransaction transaction(db);
        for (const TableRows &rows : m_tables) {
            const int count = int(rows.columns.size());
            QString sql;
            if (m_wholeRows) {
                // Deleting goes by listing id, not by the rows held, so rows added since go too.
                // It must precede the inserts, which bring back the old key values and would
                // collide with rows still present.
                ForEachIdBatch(m_listingIds, [&](const QString &list) {
                    db.exec(QStringLiteral("delete from ") + rows.table + QStringLiteral(" where bID in (") + list
                            + QLatin1Char(')'));
                });
                sql = QStringLiteral("insert into ") + rows.table + QLatin1Char('(')
                    + quotedList(rows.columns).join(QLatin1Char(',')) + QStringLiteral(") values (")
                    + QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            } else {
                // With the key alone there is nothing to set, and an update without assignments is
                // not valid SQL.
                if (count < 2)
                    continue;
                QStringList assignments;
                for (int i = 1; i < count; ++i)
                    assignments << SqlDialect::quoteIdentifier(rows.columns.at(i)) + QStringLiteral("=?");
                sql = QStringLiteral("update ") + rows.table + QStringLiteral(" set ")
                    + assignments.join(QLatin1Char(',')) + QStringLiteral(" where ") + SqlDialect::quoteIdentifier(rows.keyColumn)
                    + QStringLiteral("=?");
            }
            QSqlQuery statement(db.connection());
            if (!statement.prepare(db.statementText(sql)))
                throw StoreError(EngineMessage(statement.lastError()));
            // The statement is prepared once per table and run once per row, with values bound in
            // placeholder order.
            for (const QVariantList &row : rows.rows) {
                if (m_wholeRows) {
                    for (const QVariant &value : row)
                        statement.addBindValue(value);
                } else {
                    // The key's placeholder stands last, in the where clause. For columns
                    // bID,商品名称,商品价格 the values are bound in the order 1, 2, 0. A key that no
                    // longer exists matches no row, which is not an error.
                    for (int i = 1; i < count; ++i)
                        statement.addBindValue(row.at(i));
                    statement.addBindValue(row.at(0));
                }
                if (!statement.exec())
                    throw StoreError(EngineMessage(statement.lastError()));
            }
        }
        transaction.commit();
    });
}
