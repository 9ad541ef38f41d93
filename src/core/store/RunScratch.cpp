#include "core/store/RunScratch.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/TableDefs.h"

#include <QStringList>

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
            QString create = SqlDialect::createTableStatements(db.engine(), *table).value(0);
            const QString head = QStringLiteral("CREATE TABLE ");
            if (!create.startsWith(head))
                throw StoreError(create);
            create.replace(0, head.size(), QStringLiteral("CREATE TEMP TABLE "));
            db.execAsWritten(create);
        }
    });
}
