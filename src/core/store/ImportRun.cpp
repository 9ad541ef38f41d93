/*
 * Runs an import as a series of transactions and records enough to take the whole run back later.
 * start reads the next free keys, beginStep opens a transaction and listens for created files, and
 * commitStep stores key ranges, categories and file paths in that same transaction; rollbackStep
 * drops the rows and files instead. Until the commit, paths wait in a journal file on SQLite and
 * in a temporary table on a server, and a path that could not be written there stays in memory.
 * UndoLastImport works from the stored record alone and needs no ImportRun object.
 */
#include "core/store/ImportRun.h"

#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/IdList.h"
#include "core/store/RowInserter.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreRunLock.h"
#include "core/util/CreatedFileLog.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <csignal>

namespace {

// The tables whose rows an import adds, with their keys.
struct TrackedTable
{
    const char *table;
    const char *key;
};
// m_firstIds follows this order and commitStep pairs the two by position. UndoLastImport also
// filters on cID, so a table listed here needs that column beside its integer key.
const TrackedTable kTrackedTables[] = {
    {"BaseData", "bID"},
    {"BabyData", "ID"},
    {"PPData", "pID"},
};

// A server store's list of the files the open step created: rows of the
// step's transaction, gone with its commit or its rollback.
const QString kStepFileTable = QStringLiteral("ImportStepFile");

// The leading dot makes the journal a hidden file; the process id stands between prefix and
// suffix, where journalProcess finds it again.
const QString kJournalPrefix = QStringLiteral(".ferrymark-run-");
const QString kJournalSuffix = QStringLiteral(".journal");

QString relativeToDataFolder(const QString &absolutePath)
{
    return QDir(DataFolder::path()).relativeFilePath(absolutePath);
}

} // namespace

ImportRun::ImportRun(const Database &db) : m_db(db)
{
}

// m_db is a reference and the rollback uses it, so the Database must outlive this object.
ImportRun::~ImportRun()
{
    if (m_inStep)
        rollbackStep();
    // The listener set by beginStep captures this, so it must not stay behind when the object
    // goes.
    CreatedFileLog::setListener({});
}

QString ImportRun::journalPath()
{
    return DataFolder::path() + QLatin1Char('/') + kJournalPrefix
        + QString::number(QCoreApplication::applicationPid()) + kJournalSuffix;
}

QStringList ImportRun::journalPaths()
{
    QStringList paths;
    const QDir folder(DataFolder::path());
    // Without QDir::Hidden the listing would leave out names that begin with a dot, and so the
    // journals.
    const QStringList names = folder.entryList({kJournalPrefix + QLatin1Char('*') + kJournalSuffix},
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        paths << folder.filePath(name);
    return paths;
}

qint64 ImportRun::journalProcess(const QString &journalPath)
{
    QString name = QFileInfo(journalPath).fileName();
    if (!name.startsWith(kJournalPrefix) || !name.endsWith(kJournalSuffix))
        return 0;
    // With 4711 between prefix and suffix the result is 4711; text that is not a number converts
    // to 0, the same answer as for a foreign name.
    name = name.mid(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size());
    return name.toLongLong();
}

bool ImportRun::processAlive(qint64 pid)
{
    // kill gives zero and negative ids a meaning of their own (process groups), so they are sorted
    // out before the call.
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but may not be signalled by this user, so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool ImportRun::readJournal(const QString &journalPath, QString &runId, QStringList &files)
{
    runId.clear();
    files.clear();
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty journal is readable but names no run: the result is true with an empty runId, and
    // start then begins a new run just as it does when the file cannot be opened.
    if (lines.isEmpty())
        return true;
    runId = lines.first();
    files = lines.mid(1);
    return true;
}

void ImportRun::ensureTables(const Database &db)
{
    // Each statement leaves an existing table as it is, so a store with some of the four gets just
    // the others.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportRun(RunID TEXT PRIMARY KEY, DataKind INTEGER, "
                           "StartedAt TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportRunRange(RunID TEXT, TableName TEXT, "
                           "FirstID INTEGER, LastID INTEGER, PRIMARY KEY(RunID, TableName))"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportRunCategory(RunID TEXT, cID INTEGER, "
                           "Created INTEGER, PRIMARY KEY(RunID, cID))"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportRunFile(RunID TEXT, Path TEXT)"));
}

bool ImportRun::tablesExist(const Database &db)
{
    QStringList present;
    QSqlQuery q = db.exec(SqlDialect::tableNamesStatement(db.engine()));
    // Names are compared in lower case because an engine may report them folded or as they were
    // created. One absent table is enough for false.
    while (q.next())
        present << q.value(0).toString().toLower();
    for (const char *table : {"importrun", "importrunrange", "importruncategory", "importrunfile"}) {
        if (!present.contains(QLatin1String(table)))
            return false;
    }
    return true;
}

bool ImportRun::start(QString &errorText)
{
    errorText.clear();
    QString runId;
    QStringList files;
    // The journal path holds the process id, so a run id found here comes from this process and is
    // taken over with the file left as it is.
    if (!readJournal(journalPath(), runId, files) || runId.isEmpty()) {
        runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QFile journal(journalPath());
        // The local QFile closes at the end of this block, so the id line is in the file before
        // beginStep measures its size.
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || journal.write(runId.toUtf8() + '\n') < 0) {
            errorText = journal.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(journalPath());
            return false;
        }
    }
    m_runId = runId;
    return readFirstKeys(errorText);
}

bool ImportRun::readFirstKeys(QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        m_firstIds.clear();
        for (const TrackedTable &t : kTrackedTables) {
            // With a largest key of 120 the run starts at 121; in an empty table max is null,
            // coalesce makes it 0 and the run starts at 1.
            m_firstIds << m_db.scalar(QStringLiteral("SELECT coalesce(max(") + QLatin1String(t.key)
                                      + QStringLiteral("),0)+1 FROM ") + QLatin1String(t.table))
                              .toLongLong();
        }
    });
}

bool ImportRun::holdsExistingCategory(QString &errorText)
{
    errorText.clear();
    // A run with committed steps keeps its range: its earlier rows are in it.
    if (m_recordedRun)
        return true;
    // Nothing of this run is committed yet, so the keys read in start can be replaced. The caller
    // must not have added rows to the tracked tables in this step before this call, or the new
    // range would begin after them.
    return readFirstKeys(errorText);
}

bool ImportRun::beginStep(QString &errorText)
{
    errorText.clear();
    QSqlDatabase connection = m_db.connection();
    if (!connection.transaction()) {
        errorText = EngineMessage(connection.lastError());
        return false;
    }
    m_inStep = true;
    m_stepFiles.clear();
    // This comes after the transaction has begun because the temporary table is made inside it. A
    // false result is no error for the step: noteFile then uses the journal or the list in memory.
    if (!startStepFileRows())
        m_stepFileRows.reset();
    // Lines from this offset on belong to the step. With only the run id in the journal (36
    // characters and a line feed) it is 37, so forEachStepFile does not take the id for a path. It
    // must be measured before the listener can append a line.
    m_stepJournalOffset = QFileInfo(journalPath()).size();
    CreatedFileLog::setListener([this](const QString &path) { noteFile(path); });
    return true;
}

bool ImportRun::startStepFileRows()
{
    if (m_db.engine() == DatabaseEngine::SQLite)
        return false;
    QString error;
    const bool made = RunStoreCall(error, [&] {
        // A rolled-back step takes the table it made with it.
        if (m_db.scalar(SqlDialect::temporaryTableCountStatement(m_db.engine()), {kStepFileTable.toLower()}).toInt()
            == 0)
            m_db.execAsWritten(QStringLiteral("CREATE TEMP TABLE ") + kStepFileTable
                               + QStringLiteral("(Path TEXT) ON COMMIT DELETE ROWS"));
    });
    // A failure here is not reported; the step goes on with m_stepFiles in place of the table.
    if (!made)
        return false;
    m_stepFileRows = std::make_unique<RowInserter>(m_db);
    // When prepare fails the inserter is already set, which is why beginStep resets it on false.
    return m_stepFileRows->prepare(kStepFileTable, {QStringLiteral("Path")}, error,
                                   RowInserter::ColumnNames::AsWritten, RowInserter::Transactions::CallersOnly);
}

void ImportRun::noteFile(const QString &absolutePath)
{
    const QString relative = relativeToDataFolder(absolutePath);
    // A server store keeps pictures and descriptions as rows of the step's
    // transaction: a rollback or a dead process takes them, no journal needed.
    QString ignored;
    // The condition is true when the path could not be recorded in its usual place: a failed
    // journal write on SQLite, a missing inserter or a failed insert on a server. The path then
    // stays in memory, and commit and rollback still see it.
    if (m_db.engine() == DatabaseEngine::SQLite ? !appendToJournal(relative)
                                                : !m_stepFileRows || !m_stepFileRows->insert({relative}, ignored))
        m_stepFiles << relative;
}

bool ImportRun::appendToJournal(const QString &line)
{
    // Open for the whole step; each line reaches the file before the file it
    // names is created (unbuffered: a kill loses nothing written).
    if (!m_journal.isOpen()) {
        m_journal.setFileName(journalPath());
        if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
    }
    const QByteArray text = line.toUtf8() + '\n';
    // A short write counts as a failure too, so noteFile keeps the path in m_stepFiles.
    return m_journal.write(text) == text.size();
}

void ImportRun::forEachStepFile(const std::function<void(const QString &)> &visit) const
{
    // A second handle does the reading, as m_journal is open for writing only. On a server
    // noteFile adds no lines, so this part finds none of the step's files there.
    QFile journal(journalPath());
    if (journal.open(QIODevice::ReadOnly) && journal.seek(m_stepJournalOffset)) {
        while (!journal.atEnd()) {
            QByteArray line = journal.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            if (!line.isEmpty())
                visit(QString::fromUtf8(line));
        }
    }
    for (const QString &path : m_stepFiles)
        visit(path);
}

void ImportRun::resetJournal()
{
    // The append handle is closed before the file is cut back; the next noted file opens it again
    // through appendToJournal. Callers must be done with forEachStepFile by now, since the step's
    // lines are lost here.
    m_journal.close();
    QFile journal(journalPath());
    if (journal.open(QIODevice::WriteOnly | QIODevice::Truncate))
        journal.write(m_runId.toUtf8() + '\n');
}

// Writes the record of the run inside the step's own transaction, so rows and record are committed
// or rolled back together. It needs a step opened by beginStep; on failure the step has already
// been rolled back when it returns false, and the caller must not go on with it.
bool ImportRun::commitStep(const QList<int> &createdCategoryIds, const QList<int> &touchedCategoryIds,
                           DataKind kind, QString &errorText)
{
    errorText.clear();
    CreatedFileLog::setListener({});
    const bool recorded = RunStoreCall(errorText, [&] {
        // Runs that commit side by side (on a server) write the record one
        // after the other, and only one of them makes its tables.
        const QString recordLock = SqlDialect::runRecordLockStatement(m_db.engine());
        // An empty statement means that the engine needs no lock here.
        if (!recordLock.isEmpty())
            m_db.exec(recordLock);
        if (!tablesExist(m_db)) // (a server tells of tables that exist on stderr)
            ensureTables(m_db);
        // Only the run's first commit clears the records of other runs. As this is part of the
        // transaction, a rollback brings the previous import's record back and it can still be
        // undone.
        if (!m_recordedRun) {
            // The tables hold the last run only.
            for (const char *table : {"ImportRun", "ImportRunRange", "ImportRunCategory", "ImportRunFile"})
                m_db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE RunID<>?"),
                          {m_runId});
        }
        const DatabaseEngine engine = m_db.engine();
        // A later step replaces the run's row, so StartedAt holds the time of the latest recorded
        // step and DataKind that step's kind. UndoLastImport sorts by this time.
        m_db.exec(SqlDialect::insertOrReplace(engine, QStringLiteral("ImportRun"),
                                              {QStringLiteral("RunID"), QStringLiteral("DataKind"), QStringLiteral("StartedAt")},
                                              {QStringLiteral("RunID")}, QStringLiteral("?,?,?")),
                  {m_runId, int(kind), QDateTime::currentDateTime().toString(Qt::ISODate)});
        int i = 0;
        for (const TrackedTable &t : kTrackedTables) {
            // The first key stays the same from step to step while the last one grows: 121 to 150
            // after one step, 121 to 180 after the next. A table that got no rows has a last key
            // below its first, such as 121 to 120, and BETWEEN then matches nothing.
            const qint64 last = m_db.scalar(QStringLiteral("SELECT coalesce(max(") + QLatin1String(t.key)
                                            + QStringLiteral("),0) FROM ") + QLatin1String(t.table))
                                    .toLongLong();
            m_db.exec(SqlDialect::insertOrReplace(
                          engine, QStringLiteral("ImportRunRange"),
                          {QStringLiteral("RunID"), QStringLiteral("TableName"), QStringLiteral("FirstID"), QStringLiteral("LastID")},
                          {QStringLiteral("RunID"), QStringLiteral("TableName")}, QStringLiteral("?,?,?,?")),
                      {m_runId, QLatin1String(t.table), m_firstIds.value(i++), last});
        }
        // Created ids replace an existing row while touched ids are ignored when a row is there. A
        // category created in step one and touched in step two keeps Created 1, and one touched
        // first and created later changes from 0 to 1.
        for (const int id : createdCategoryIds)
            m_db.exec(SqlDialect::insertOrReplace(engine, QStringLiteral("ImportRunCategory"),
                                                  {QStringLiteral("RunID"), QStringLiteral("cID"), QStringLiteral("Created")},
                                                  {QStringLiteral("RunID"), QStringLiteral("cID")}, QStringLiteral("?,?,1")),
                      {m_runId, id});
        for (const int id : touchedCategoryIds)
            m_db.exec(SqlDialect::insertOrIgnore(engine, QStringLiteral("ImportRunCategory"),
                                                 {QStringLiteral("RunID"), QStringLiteral("cID"), QStringLiteral("Created")},
                                                 {QStringLiteral("RunID"), QStringLiteral("cID")}, QStringLiteral("?,?,0")),
                      {m_runId, id});
        // One row per file the step created: sent in batches on a server.
        RowInserter files(m_db);
        QString error;
        if (!files.prepare(QStringLiteral("ImportRunFile"), {QStringLiteral("RunID"), QStringLiteral("Path")}, error,
                           RowInserter::ColumnNames::AsWritten, RowInserter::Transactions::CallersOnly))
            throw StoreError(error);
        // The flush sends rows still waiting in the inserter, which the SELECT would otherwise
        // miss. The copy must happen before the commit, because ON COMMIT DELETE ROWS empties the
        // temporary table.
        if (m_stepFileRows) {
            if (!m_stepFileRows->flush(error))
                throw StoreError(error);
            m_db.exec(QStringLiteral("INSERT INTO ImportRunFile(RunID, Path) SELECT ?, Path FROM ")
                          + kStepFileTable,
                      {m_runId});
        }
        // On SQLite these are the journal's lines and the paths kept in memory; on a server just
        // the latter, as the others were copied above.
        forEachStepFile([&](const QString &path) {
            if (!files.insert({m_runId, path}, error))
                throw StoreError(error);
        });
        // Rows still in the batch must be sent before the commit to be part of it.
        if (!files.flush(error))
            throw StoreError(error);
    });
    if (!recorded) {
        rollbackStep();
        return false;
    }
    QSqlDatabase connection = m_db.connection();
    // The members below change only once the commit has succeeded. After a failed one
    // m_recordedRun keeps its value, so a first step tried again still clears the old records.
    if (!connection.commit()) {
        errorText = EngineMessage(connection.lastError());
        rollbackStep();
        return false;
    }
    m_inStep = false;
    m_recordedRun = true;
    m_stepFiles.clear();
    m_stepFileRows.reset();
    // The files are the store's now: the journal lists the run alone again.
    resetJournal();
    return true;
}

void ImportRun::rollbackStep()
{
    CreatedFileLog::setListener({});
    if (!m_inStep)
        return;
    // Cleared first, so a second call, for example from the destructor after a failed commitStep,
    // returns at once.
    m_inStep = false;
    m_stepFileRows.reset();
    m_db.connection().rollback();
    // Files are outside the SQLite transaction and have to be removed one by one, once the rows
    // are rolled back. The paths are read from the journal and m_stepFiles, so both are emptied
    // only afterwards.
    if (m_db.engine() == DatabaseEngine::SQLite)
        forEachStepFile([&](const QString &path) { RemoveStoredFiles(m_db, {path}); });
    m_stepFiles.clear();
    resetJournal();
}

// Removes the journal but not the record in the store, so a committed run can still be undone
// after this.
void ImportRun::finish()
{
    if (m_inStep)
        rollbackStep();
    m_journal.close();
    QFile::remove(journalPath());
}

QString NothingToUndoText()
{
    return QCoreApplication::translate("ImportRun", "没有可以撤销的导入。");
}

QString ImportUndoneText()
{
    return QCoreApplication::translate("ImportRun", "已撤销上次导入。");
}

// Takes the last import back in one transaction, in a fixed order: imported rows, created
// categories, rebuilt general rows, and the record last, since the earlier steps read from it.
bool UndoLastImport(const Database &db, bool &nothingToUndo, QString &errorText)
{
    errorText.clear();
    nothingToUndo = false;
    // Undo needs the store to itself: imports going on change what the
    // last one is.
    const StoreRunLock lock(db, StoreRunLock::Scope::WholeStore);
    QString runId;
    DataKind kind = KindGeneral;
    if (!RunStoreCall(errorText, [&] {
            if (!ImportRun::tablesExist(db))
                return;
            // Runs of several clients may have ended side by side: the last
            // one to commit is the last import.
            QSqlQuery q = db.exec(QStringLiteral("SELECT RunID, DataKind FROM ImportRun ORDER BY StartedAt DESC LIMIT 1"));
            if (q.next()) {
                runId = q.value(0).toString();
                kind = DataKindOfStored(q.value(1).toInt());
            }
        }))
        return false;
    // The id is empty when the run tables are absent or hold no run; both count as success with
    // nothing to do.
    if (runId.isEmpty()) {
        nothingToUndo = true;
        return true;
    }
    QSqlDatabase connection = db.connection();
    if (!connection.transaction()) {
        errorText = EngineMessage(connection.lastError());
        return false;
    }
    QStringList files;
    const bool ok = RunStoreCall(errorText, [&] {
        QSqlQuery ranges = db.exec(QStringLiteral("SELECT TableName, FirstID, LastID FROM ImportRunRange WHERE RunID=?"),
                                   {runId});
        while (ranges.next()) {
            const QString table = ranges.value(0).toString();
            // The stored name is used in a statement only when it equals one of the tracked
            // tables; a range for another name is passed over. With a range of 121 to 150, row 130
            // in a category the run has no record of stays.
            for (const TrackedTable &t : kTrackedTables) {
                // Keys of runs that went on side by side (on a server) may
                // interleave: only rows in the run's own categories go.
                if (table == QLatin1String(t.table))
                    db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ")
                                + QLatin1String(t.key) + QStringLiteral(" BETWEEN ? AND ? AND cID IN "
                                                                        "(SELECT cID FROM ImportRunCategory WHERE RunID=?)"),
                            {ranges.value(1), ranges.value(2), runId});
            }
        }
        QList<int> created;
        QList<int> touched;
        QSqlQuery categories = db.exec(QStringLiteral("SELECT cID, Created FROM ImportRunCategory WHERE RunID=?"),
                                       {runId});
        while (categories.next())
            (categories.value(1).toInt() ? created : touched) << categories.value(0).toInt();
        QString stepError;
        QSet<int> removed;
        for (const int id : created) {
            QList<int> subtree;
            if (!GetSubtreeIds(db, id, subtree, stepError))
                throw StoreError(stepError);
            if (!subtree.isEmpty() && !DeleteCategories(db, subtree, stepError))
                throw StoreError(stepError);
            // Sub-categories are noted as well: if 7 was created and 9 lies below it, a touched 9
            // is gone too and is not rebuilt.
            for (const int gone : subtree)
                removed.insert(gone);
        }
        // Categories that held rows before: their general rows are built
        // again from the rows that stay.
        QList<int> rebuild;
        for (const int id : touched) {
            // A category may have been deleted since the import, so its row is looked up before it
            // is put on the list.
            if (!removed.contains(id) && db.scalar(QStringLiteral("SELECT count(*) FROM Category WHERE cID=?"), {id}).toInt())
                rebuild << id;
        }
        if (!rebuild.isEmpty() && !ConvertToGeneral(db, kind, rebuild, stepError))
            throw StoreError(stepError);
        // The paths are collected before the record is deleted, because the removal after the
        // commit still needs them.
        QSqlQuery paths = db.exec(QStringLiteral("SELECT Path FROM ImportRunFile WHERE RunID=?"), {runId});
        while (paths.next())
            files << paths.value(0).toString();
        // No RunID filter here: all records go, so a second undo finds nothing to do.
        for (const char *table : {"ImportRun", "ImportRunRange", "ImportRunCategory", "ImportRunFile"})
            db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Rows of a server's file store go with the rest; files of a data
        // folder only once the rows are gone for good.
        if (db.engine() == DatabaseEngine::PostgreSQL)
            RemoveStoredFiles(db, files);
    });
    // The commit is tried only when the work succeeded. Otherwise errorText already holds the
    // message from RunStoreCall and must not be overwritten by the connection's last error.
    if (!ok || !connection.commit()) {
        if (ok)
            errorText = EngineMessage(connection.lastError());
        connection.rollback();
        return false;
    }
    // A deleted file cannot be rolled back, so this waits for the commit; until then a failure
    // leaves rows and files as they were.
    if (db.engine() == DatabaseEngine::SQLite)
        RemoveStoredFiles(db, files);
    return true;
}
