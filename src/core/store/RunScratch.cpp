#include "core/store/RunScratch.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/TableDefs.h"

#include <QStringList>

namespace {

// Makes a temporary table named name with the stored table's columns, types
// and key, without its indexes and triggers. Throws StoreError.
void createTemporaryCopy(const Database &db, const TableDef &table, const QString &name)
{
    QString create = SqlDialect::createTableStatements(db.engine(), table).value(0);
    const QString head = QStringLiteral("CREATE TABLE ") + SqlDialect::quoteIdentifier(table.tableName());
    if (!create.startsWith(head))
        throw StoreError(create);
    create.replace(0, head.size(), QStringLiteral("CREATE TEMP TABLE ") + SqlDialect::quoteIdentifier(name));
    db.execAsWritten(create);
}

} // namespace

QStringList RunScratchTableNames()
{
    return {QStringLiteral("ImFile"), QStringLiteral("ExFile"), QStringLiteral("BabyNewData")};
}

bool PrepareRunScratch(const Database &db, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        for (const QString &name : RunScratchTableNames()) {
            const TableDef *table = FindTableDef(name);
            if (!table)
                throw StoreError(name);
            // The stored table's own definition, columns and key, without its
            // index and triggers: scratch rows are few, and the rows reach the
            // stored tables through statements that keep their forms there.
            if (db.scalar(SqlDialect::temporaryTableCountStatement(db.engine()), {table->tableName()}).toInt() > 0)
                continue;
            createTemporaryCopy(db, *table, table->tableName());
        }
    });
}

QString ImportStagingTable(const Database &db, const QString &table)
{
    if (db.engine() != DatabaseEngine::SQLite)
        return QString();
    if (table == QLatin1String("BabyData") || table == QLatin1String("PPData"))
        return table + QStringLiteral("Staged");
    return QString();
}

bool PrepareImportStaging(const Database &db, const QString &table, QString &errorText)
{
    const QString staging = ImportStagingTable(db, table);
    if (staging.isEmpty())
        return true;
    return RunStoreCall(errorText, [&] {
        if (db.scalar(SqlDialect::temporaryTableCountStatement(db.engine()), {staging}).toInt() == 0) {
            const TableDef *def = FindTableDef(table);
            if (!def)
                throw StoreError(table);
            // The rows get the stored table's indexes and triggers in the move.
            createTemporaryCopy(db, *def, staging);
        }
        db.exec(QStringLiteral("DELETE FROM temp.") + SqlDialect::quoteIdentifier(staging));
    });
}

bool MoveStagedImportRows(const Database &db, const QString &table, const QStringList &columns, QString &errorText)
{
    const QString staging = ImportStagingTable(db, table);
    if (staging.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &column : columns)
        quoted << SqlDialect::quoteIdentifier(column);
    const QString list = quoted.join(QLatin1Char(','));
    return RunStoreCall(errorText, [&] {
        db.exec(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM temp.%3 ORDER BY rowid")
                    .arg(SqlDialect::quoteIdentifier(table), list, SqlDialect::quoteIdentifier(staging)));
        db.exec(QStringLiteral("DELETE FROM temp.") + SqlDialect::quoteIdentifier(staging));
    });
}
