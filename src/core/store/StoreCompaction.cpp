#include "core/store/StoreCompaction.h"

#include "core/store/DataFolderLock.h"
#include "core/store/Database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Inside a transaction the caller began: the pragma gives back one page per
// step, and Qt steps a statement without result columns once per exec, so
// it runs once per free page (all in one savepoint).
void releasePagesStepByStep(const Database &db, qint64 pages)
{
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
}

} // namespace

bool ReleaseFreePages(const Database &db, QString &errorText)
{
    errorText.clear();
    if (db.engine() != DatabaseEngine::SQLite)
        return true;
    return RunStoreCall(errorText, [&] {
        // 2: incremental. A store in full mode (1) keeps no free pages.
        if (db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() != 2)
            return;
        const qint64 pages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
        if (pages <= 0)
            return;
        QSqlDatabase connection = db.connection();
        if (!connection.transaction()) {
            // BEGIN fails inside the caller's transaction.
            releasePagesStepByStep(db, pages);
            return;
        }
        // In full mode the engine cuts the file at every commit, moving the
        // pages still in use into the free ones in one pass of its own.
        // Switching the mode writes the file's header, so committing the
        // switch is such a commit: every free page goes back at once, at a
        // small part of what stepping the pragma page by page costs. Then
        // back to incremental, so deletes do not pay for it each time.
        try {
            db.exec(QStringLiteral("PRAGMA auto_vacuum=FULL"));
        } catch (...) {
            connection.rollback();
            db.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
            throw;
        }
        const bool committed = connection.commit();
        const QString commitError = committed ? QString() : EngineMessage(connection.lastError());
        if (!committed)
            connection.rollback();
        db.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
        if (!committed)
            throw StoreError(commitError);
    });
}

namespace {

// The file and its write-ahead journal: what the store takes on disk.
qint64 storeFileSize(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Writes the journal back into the file and empties it (as far as readers
// of other connections let it).
void writeJournalBack(const Database &db)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

bool CompactStore(const Database &db, CompactionReport &report, QString &errorText)
{
    errorText.clear();
    report = CompactionReport();
    if (db.engine() != DatabaseEngine::SQLite) {
        report.needed = false;
        return true;
    }
    const DataFolderLock lock(db);
    return RunStoreCall(errorText, [&] {
        writeJournalBack(db);
        report.sizeBefore = storeFileSize(db.databasePath());
        // 0: none. The new mode takes effect with the rewrite.
        if (db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() == 0) {
            db.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
            report.converted = true;
        }
        db.exec(QStringLiteral("VACUUM"));
        if (report.converted && db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() != 2)
            throw StoreError(QStringLiteral("The database kept its vacuum mode: ") + db.databasePath());
        writeJournalBack(db);
        report.sizeAfter = storeFileSize(db.databasePath());
    });
}

QString CompactionSummaryText(const CompactionReport &report)
{
    if (!report.needed)
        return QCoreApplication::translate("StoreCompaction",
                                           "服务器数据库不需要压缩：服务器会自己回收删除后的空间（autovacuum）。");
    QString text;
    if (report.converted)
        text = QCoreApplication::translate("StoreCompaction", "数据库已改为删除后自动交还空间的格式。")
            + QStringLiteral("\r\n");
    return text + QCoreApplication::translate("StoreCompaction", "数据库已压缩：%1 → %2")
                      .arg(megabytes(report.sizeBefore), megabytes(report.sizeAfter));
}
