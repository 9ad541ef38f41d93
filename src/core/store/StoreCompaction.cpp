#include "core/store/StoreCompaction.h"

#include "core/store/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool ReleaseFreePages(const Database &db, QString &errorText)
{
    errorText.clear();
    if (db.engine() != DatabaseEngine::SQLite)
        return true;
    return RunStoreCall(errorText, [&] {
        // 2: incremental; the pragma does nothing in the other modes.
        if (db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() != 2)
            return;
        const qint64 pages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
        if (pages <= 0)
            return;
        // The engine gives back one page per step of the pragma, and a query
        // without result columns is stepped once: run it once per free page,
        // all in one savepoint (a transaction of its own when none is open).
        db.exec(QStringLiteral("SAVEPOINT release_free_pages"));
        try {
            QSqlQuery q(db.connection());
            if (!q.prepare(QStringLiteral("PRAGMA incremental_vacuum")))
                throw StoreError(EngineMessage(q.lastError()));
            for (qint64 page = 0; page < pages; ++page) {
                if (!q.exec())
                    throw StoreError(EngineMessage(q.lastError()));
            }
            q.finish();
            db.exec(QStringLiteral("RELEASE release_free_pages"));
        } catch (...) {
            db.exec(QStringLiteral("ROLLBACK TO release_free_pages"));
            db.exec(QStringLiteral("RELEASE release_free_pages"));
            throw;
        }
    });
}
