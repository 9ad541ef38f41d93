#include "core/store/StoreRecovery.h"

#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/DataFolderLock.h"
#include "core/store/ImportRun.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreTransaction.h"
#include "core/util/DescriptionStore.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

const QString kExportJournalPrefix = QStringLiteral(".ferrymark-export-");
const QString kExportJournalSuffix = QStringLiteral(".journal");

// Removes the temporary files that the export journals of dead processes list.
void removeDeadExportParts()
{
    const QDir folder(DataFolder::path());
    const QStringList names = folder.entryList({kExportJournalPrefix + QLatin1Char('*') + kExportJournalSuffix},
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const qint64 pid = name.mid(kExportJournalPrefix.size(),
                                    name.size() - kExportJournalPrefix.size() - kExportJournalSuffix.size())
                               .toLongLong();
        if (ImportRun::processAlive(pid))
            continue;
        QFile journal(folder.filePath(name));
        if (journal.open(QIODevice::ReadOnly)) {
            const QStringList parts = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            journal.close();
            for (const QString &part : parts) {
                // Only the program's own temporary files, nothing else.
                if (QFileInfo(part).fileName().startsWith(QLatin1Char('.')) && part.endsWith(ExportPartSuffix()))
                    QFile::remove(part);
            }
        }
        journal.remove();
    }
}

// The temporary files beside the targets of a job list stored by an older
// version (the job lists are the runs' own since).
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

// The hidden categories that belong to no living run. On SQLite that is
// all of them (the caller knows no other run is pending). On a server a
// folder query holds a lock on its root category until the session ends or
// the next query begins: a hidden category at or below a root that another
// session holds belongs to that session's pending import.
QList<int> abandonedHiddenCategories(const Database &db)
{
    QList<int> hidden;
    QHash<int, int> parents;
    QSqlQuery q = db.exec(QStringLiteral("SELECT cID, pID, isVisible FROM Category"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        parents.insert(id, q.value(1).toInt());
        if (q.value(2).toInt() == 0)
            hidden << id;
    }
    const QString othersStatement = SqlDialect::pendingCategoriesOfOthersStatement(db.engine());
    if (othersStatement.isEmpty() || hidden.isEmpty())
        return hidden;
    QSet<int> heldByOthers;
    QSqlQuery held = db.exec(othersStatement);
    while (held.next())
        heldByOthers.insert(held.value(0).toInt());
    QList<int> abandoned;
    for (const int id : std::as_const(hidden)) {
        bool pending = false;
        int current = id;
        for (int guard = 0; guard < 1000 && current > 0 && !pending; ++guard) {
            pending = heldByOthers.contains(current);
            current = parents.value(current, 0);
        }
        if (!pending)
            abandoned << id;
    }
    return abandoned;
}

void deleteHiddenCategories(const Database &db)
{
    const QList<int> hidden = abandonedHiddenCategories(db);
    if (hidden.isEmpty())
        return;
    QString stepError;
    if (!DeleteCategories(db, hidden, stepError))
        throw StoreError(stepError);
    // The job list of this connection pointed at them.
    db.exec(QStringLiteral("DELETE FROM ImFile"));
}

// The root category of each connection's pending folder query, by connection.
QHash<QString, int> &heldPendingRoots()
{
    static QHash<QString, int> roots;
    return roots;
}

} // namespace

bool RemoveUnfinishedImportCategories(const Database &db, QString &errorText)
{
    if (db.engine() == DatabaseEngine::SQLite && otherRunPending()) {
        errorText.clear();
        return true;
    }
    return RunStoreCall(errorText, [&] { deleteHiddenCategories(db); });
}

bool HoldPendingImportRoot(const Database &db, int categoryId, QString &errorText)
{
    errorText.clear();
    if (db.engine() == DatabaseEngine::SQLite)
        return true;
    return RunStoreCall(errorText, [&] {
        const auto held = heldPendingRoots().constFind(db.connectionName());
        if (held != heldPendingRoots().constEnd()) {
            db.exec(SqlDialect::pendingCategoryLockStatement(db.engine(), false), {held.value()});
            heldPendingRoots().remove(db.connectionName());
        }
        if (categoryId > 0) {
            db.exec(SqlDialect::pendingCategoryLockStatement(db.engine(), true), {categoryId});
            heldPendingRoots().insert(db.connectionName(), categoryId);
        }
    });
}

QString ExportPartSuffix()
{
    return QStringLiteral(".ferrymark-part");
}

ExportPartJournal::ExportPartJournal() : m_path(journalPath(QCoreApplication::applicationPid()))
{
}

ExportPartJournal::~ExportPartJournal()
{
    // Another run of this process (the window's export beside a nested one)
    // may share the journal: it goes with the run that made it.
    if (m_noted > 0)
        QFile::remove(m_path);
}

void ExportPartJournal::note(const QString &partPath)
{
    QFile journal(m_path);
    if (journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        journal.write(QFileInfo(partPath).absoluteFilePath().toUtf8() + '\n');
        ++m_noted;
    }
}

QString ExportPartJournal::journalPath(qint64 pid)
{
    return DataFolder::path() + QLatin1Char('/') + kExportJournalPrefix + QString::number(pid) + kExportJournalSuffix;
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
                    // An absolute path ("/..." or "X:...") ending in .htm or
                    // .html in any letter case. Compared a few characters at a
                    // time: a LIKE of the case-insensitive text type lowers
                    // the whole value first, which every start of a large
                    // store on a server would pay for every row.
                    const QString tail = QStringLiteral("lower(substr(") + column + QStringLiteral(", length(")
                        + column + QStringLiteral(")-");
                    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + key + QLatin1Char(',') + column
                                              + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + key
                                              + QStringLiteral(" > ? AND (substr(") + column
                                              + QStringLiteral(",1,1)='/' OR substr(") + column
                                              + QStringLiteral(",2,1)=':') AND (") + tail
                                              + QStringLiteral("3))='.htm' OR ") + tail
                                              + QStringLiteral("4))='.html') ORDER BY ") + key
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
    if (db.engine() != DatabaseEngine::SQLite) {
        // A server store is shared: only what is surely nobody's goes. The
        // scratch state of a run ended with its session, its rows with its
        // transaction; left are the hidden categories of folder queries
        // whose session ended, this computer's files of dead processes, and
        // absolute description paths of an older store (every import makes
        // its own relative).
        bool ok = RunStoreCall(errorText, [&] {
            bool liveRunPending = false;
            removeDeadRunFiles(db, liveRunPending);
            removeDeadExportParts();
            StoreTransaction transaction(db);
            deleteHiddenCategories(db);
            transaction.commit();
        });
        QString relativeError;
        if (!MakeDescriptionPathsRelative(db, relativeError)) {
            errorText = errorText.isEmpty() ? relativeError : errorText;
            ok = false;
        }
        return ok;
    }
    const DataFolderLock lock = DataFolderLock::tryTake(db.databasePath());
    if (!lock.isLocked())
        return true; // another process is writing: its leftovers are its own
    bool ok = RunStoreCall(errorText, [&] {
        bool liveRunPending = false;
        removeDeadRunFiles(db, liveRunPending);
        removeDeadExportParts();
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
