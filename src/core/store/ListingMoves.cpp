#include "core/store/ListingMoves.h"

#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreTransaction.h"
#include "core/store/TableDefs.h"
#include "core/util/DescriptionStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

// The column that holds a listing's description in each listing table.
QString descriptionColumnOf(const QString &table)
{
    if (table == QLatin1String("BaseData"))
        return QStringLiteral("商品描述");
    if (table == QLatin1String("BabyData"))
        return QStringLiteral("宝贝描述");
    return QStringLiteral("商品详情"); // PPData, YAData
}

void requireCategory(const Database &db, int categoryId)
{
    if (!db.scalar(QStringLiteral("select count(*) from Category where cID=?"), {categoryId}).toLongLong())
        throw StoreError(QCoreApplication::translate("ListingMoves", "没有编号为 %1 的分类").arg(categoryId));
}

// Copies of description files made during one copy; removed again unless the
// copy is kept.
class DescriptionCopies
{
public:
    explicit DescriptionCopies(const Database &db) : m_db(db), m_store(DescriptionFileStore::of(db)) {}
    ~DescriptionCopies()
    {
        // A server store's copies are rows of the copy's transaction.
        if (!m_kept && m_db.engine() == DatabaseEngine::SQLite) {
            QString ignored;
            for (const QString &path : std::as_const(m_created))
                m_store->remove(path, ignored);
        }
    }
    void keep() { m_kept = true; }

    // The stored path of a copy of the description file a cell names, made
    // once per listing; the cell itself when it names no existing file (a
    // description kept as text, or a file gone missing).
    QString copyOf(int listingId, const QString &cell)
    {
        const QString text = cell.trimmed();
        if (cell.isEmpty() || (!text.startsWith(QLatin1String("desc/")) && ClassifyDescPath(text) != 1))
            return cell;
        const QString key = QString::number(listingId) + QLatin1Char('\n') + cell;
        const auto found = m_copies.constFind(key);
        if (found != m_copies.constEnd())
            return *found;
        QString stored;
        QString error;
        bool exists = false;
        if (!m_store->copy(text, stored, exists, error))
            throw StoreError(QCoreApplication::translate("ListingMoves", "无法复制描述文件：%1").arg(text));
        if (!exists)
            return cell;
        m_created << stored;
        m_copies.insert(key, stored);
        return stored;
    }

private:
    const Database &m_db;
    std::unique_ptr<DescriptionFileStore> m_store;
    QHash<QString, QString> m_copies;
    QStringList m_created;
    bool m_kept = false;
};

} // namespace

bool CheckedListingIds(const Database &db, DataKind kind, const QList<int> &categoryIds, QList<int> &listingIds,
                       QString &errorText)
{
    listingIds.clear();
    QList<int> found;
    const bool ok = RunStoreCall(errorText, [&] {
        const QString table = TableNameOfKind(kind == KindTaobao5 ? KindTaobao4 : kind);
        ForEachIdBatch(categoryIds, [&](const QString &list) {
            QSqlQuery q = db.exec(QStringLiteral("select distinct bID from ") + table
                                  + QStringLiteral(" where cID in (") + list
                                  + QStringLiteral(") and 选择<>0 and bID is not null order by bID"));
            while (q.next())
                found << q.value(0).toInt();
        });
    });
    if (ok)
        listingIds = found;
    return ok;
}

bool RemoveListings(const Database &db, const QList<int> &listingIds, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        QString failed;
        if (!DeleteListings(db, listingIds, failed))
            throw StoreError(failed);
        transaction.commit();
    });
}

bool MoveListings(const Database &db, const QList<int> &listingIds, int categoryId, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        requireCategory(db, categoryId);
        for (const QString &table : ListingTables()) {
            ForEachIdBatch(listingIds, [&](const QString &list) {
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set cID=? where bID in (") + list
                            + QLatin1Char(')'),
                        {categoryId});
            });
        }
        transaction.commit();
    });
}

bool CopyListings(const Database &db, const QList<int> &ids, int categoryId, QList<int> &newIds,
                  QString &errorText)
{
    newIds.clear();
    // Each listing is copied once, however often it is named.
    QList<int> listingIds;
    QSet<int> named;
    for (const int id : ids) {
        if (!named.contains(id)) {
            named.insert(id);
            listingIds << id;
        }
    }
    QList<int> made;
    DescriptionCopies descriptions(db);
    const bool ok = RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        requireCategory(db, categoryId);
        // The rows of the listings are read per batch of ids (one pass over
        // each table) and written back as new rows: every column but the
        // row's own key, with the new bID and cID, and the description cell
        // pointing at the copy's own file.
        QHash<int, int> newIdOf;
        for (const QString &table : ListingTables()) {
            const TableDef *def = FindTableDef(table);
            const bool general = table == QLatin1String("BaseData");
            QStringList columns;
            for (int i = 0; i < def->columnCount; ++i) {
                const ColumnDef &column = def->columns[i];
                const QString name = column.columnName();
                if (column.type != ColumnType::AutoIncrement && name != QLatin1String("bID")
                    && name != QLatin1String("cID"))
                    columns << name;
            }
            const int description = int(columns.indexOf(descriptionColumnOf(table)));
            QStringList quotedColumns;
            for (const QString &name : std::as_const(columns))
                quotedColumns << SqlDialect::quoteIdentifier(name);
            const QString list = quotedColumns.join(QLatin1Char(','));
            // The general row's bID is its own key: the counter gives a new one.
            const QString insert = QStringLiteral("insert into ") + table + QLatin1Char('(') + list
                + (general ? QStringLiteral(",\"cID\") values (") : QStringLiteral(",\"bID\",\"cID\") values ("))
                + QStringList(columns.size() + (general ? 1 : 2), QStringLiteral("?")).join(QLatin1Char(','))
                + QLatin1Char(')');
            QHash<int, QList<QVariantList>> rowsOf; // by the original bID
            ForEachIdBatch(listingIds, [&](const QString &ids) {
                QSqlQuery q = db.exec(QStringLiteral("select bID,") + list + QStringLiteral(" from ") + table
                                      + QStringLiteral(" where bID in (") + ids + QStringLiteral(") order by 1"));
                while (q.next()) {
                    QVariantList row;
                    row.reserve(columns.size());
                    for (int i = 1; i <= columns.size(); ++i)
                        row << q.value(i);
                    rowsOf[q.value(0).toInt()] << std::move(row);
                }
            });
            QSqlQuery statement(db.connection());
            if (!statement.prepare(db.statementText(insert)))
                throw StoreError(EngineMessage(statement.lastError()));
            for (const int id : listingIds) {
                const auto rows = rowsOf.constFind(id);
                if (rows == rowsOf.constEnd() || (general && newIdOf.contains(id)))
                    continue;
                // A dialect row without a general row is not a listing.
                const int newId = general ? 0 : newIdOf.value(id);
                if (!general && newId == 0)
                    continue;
                for (QVariantList values : *rows) {
                    if (description >= 0 && !values.at(description).isNull())
                        values[description] = descriptions.copyOf(id, values.at(description).toString());
                    if (!general)
                        values << newId;
                    values << categoryId;
                    for (const QVariant &value : std::as_const(values))
                        statement.addBindValue(value);
                    if (!statement.exec())
                        throw StoreError(EngineMessage(statement.lastError()));
                    if (general) {
                        const int key = statement.lastInsertId().toInt();
                        newIdOf.insert(id, key);
                        made << key;
                        break; // one general row per listing
                    }
                }
            }
        }
        transaction.commit();
    });
    if (ok) {
        descriptions.keep();
        newIds = made;
    }
    return ok;
}
