#include "core/store/StoreRecovery.h"

#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/DataFolderLock.h"
#include "core/store/ImportRun.h"
#include "core/util/DescriptionStore.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The columns that hold description paths, with their tables' keys.
struct DescriptionColumn
{
    const char16_t *table;
    const char16_t *key;
    const char16_t *column;
};
const DescriptionColumn kDescriptionColumns[] = {
    {u"BaseData", u"bID", u"商品描述"},
    {u"BabyData", u"ID", u"宝贝描述"},
    {u"BabyNewData", u"ID", u"宝贝描述"},
    {u"PPData", u"pID", u"商品详情"},
};

// Removes the files of dead runs' journals that no committed run recorded;
// true when any such journal was found.
bool removeDeadRunFiles(const Database &db, bool &liveRunPending)
{
    liveRunPending = false;
    bool found = false;
    const bool recorded = ImportRun::tablesExist(db);
    for (const QString &journal : ImportRun::journalPaths()) {
        const qint64 pid = ImportRun::journalProcess(journal);
        if (ImportRun::processAlive(pid)) {
            liveRunPending = true;
            continue;
        }
        found = true;
        QString runId;
        QStringList files;
        ImportRun::readJournal(journal, runId, files);
        for (const QString &file : files) {
            if (file.isEmpty() || QDir::isAbsolutePath(file) || file.startsWith(QLatin1String("..")))
                continue;
            if (recorded
                && db.scalar(QStringLiteral("SELECT count(*) FROM ImportRunFile WHERE RunID=? AND Path=?"),
                             {runId, file})
                       .toInt())
                continue;
            QFile::remove(DataFolder::resolve(file));
        }
        QFile::remove(journal);
    }
    return found;
}

void removeExportParts(const Database &db)
{
    QSet<QString> folders;
    QSqlQuery q = db.exec(QStringLiteral("SELECT 文件路径 FROM ExFile"));
    while (q.next()) {
        const QString folder = QFileInfo(q.value(0).toString()).absolutePath();
        if (!folder.isEmpty())
            folders.insert(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList parts = dir.entryList({QStringLiteral(".*") + ExportPartSuffix()}, QDir::Files | QDir::Hidden);
        for (const QString &part : parts)
            QFile::remove(dir.filePath(part));
    }
}

// Whether a living process other than this one has an import pending.
bool otherRunPending()
{
    for (const QString &journal : ImportRun::journalPaths()) {
        const qint64 pid = ImportRun::journalProcess(journal);
        if (pid != QCoreApplication::applicationPid() && ImportRun::processAlive(pid))
            return true;
    }
    return false;
}

void deleteHiddenCategories(const Database &db)
{
    QList<int> hidden;
    QSqlQuery q = db.exec(QStringLiteral("SELECT cID FROM Category WHERE isVisible=0"));
    while (q.next())
        hidden << q.value(0).toInt();
    if (hidden.isEmpty())
        return;
    QString stepError;
    if (!DeleteCategories(db, hidden, stepError))
        throw StoreError(stepError);
    db.exec(QStringLiteral("DELETE FROM ImFile"));
}

} // namespace

bool RemoveUnfinishedImportCategories(const Database &db, QString &errorText)
{
    if (otherRunPending()) {
        errorText.clear();
        return true;
    }
    return RunStoreCall(errorText, [&] { deleteHiddenCategories(db); });
}

QString ExportPartSuffix()
{
    return QStringLiteral(".ferrymark-part");
}

bool MakeDescriptionPathsRelative(const Database &db, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        for (const DescriptionColumn &c : kDescriptionColumns) {
            const QString table = QString::fromUtf16(c.table);
            const QString key = QString::fromUtf16(c.key);
            const QString column = QString::fromUtf16(c.column);
            // A batch of rows at a time, by key: a store of a million
            // listings never holds all of them in a list.
            const int batch = 2000;
            qint64 lastKey = 0;
            int read = batch;
            while (read == batch) {
                read = 0;
                QList<std::pair<qint64, QString>> changed;
                {
                    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + key + QLatin1Char(',') + column
                                              + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + key
                                              + QStringLiteral(" > ? AND (") + column
                                              + QStringLiteral(" LIKE '/%' OR ") + column
                                              + QStringLiteral(" LIKE '_:%') AND (") + column
                                              + QStringLiteral(" LIKE '%.htm' OR ") + column
                                              + QStringLiteral(" LIKE '%.html') ORDER BY ") + key
                                              + QStringLiteral(" LIMIT ") + QString::number(batch),
                                          {lastKey});
                    while (q.next()) {
                        ++read;
                        lastKey = q.value(0).toLongLong();
                        const QString stored = q.value(1).toString();
                        const QString relative = StoredDescriptionPath(ResolveDescriptionPath(stored));
                        if (relative != stored && !QDir::isAbsolutePath(relative))
                            changed.append({lastKey, relative});
                    }
                }
                for (const auto &row : changed)
                    db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
                                + QStringLiteral("=? WHERE ") + key + QStringLiteral("=?"),
                            {row.second, row.first});
            }
        }
    });
}

bool RecoverInterruptedRuns(const Database &db, QString &errorText)
{
    errorText.clear();
    const DataFolderLock lock = DataFolderLock::tryTake(db.databasePath());
    if (!lock.isLocked())
        return true; // another process is writing: its leftovers are its own
    bool ok = RunStoreCall(errorText, [&] {
        bool liveRunPending = false;
        removeDeadRunFiles(db, liveRunPending);
        QSqlDatabase connection = db.connection();
        const bool inTransaction = connection.transaction();
        try {
            if (!liveRunPending)
                deleteHiddenCategories(db);
            db.exec(QStringLiteral("DELETE FROM BabyNewData"));
            if (inTransaction && !connection.commit())
                throw StoreError(EngineMessage(connection.lastError()));
        } catch (...) {
            if (inTransaction)
                connection.rollback();
            throw;
        }
        removeExportParts(db);
    });
    QString relativeError;
    if (!MakeDescriptionPathsRelative(db, relativeError)) {
        errorText = errorText.isEmpty() ? relativeError : errorText;
        ok = false;
    }
    return ok;
}
