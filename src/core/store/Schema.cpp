#include "core/store/Schema.h"

#include "core/store/DataFolderLock.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/RunScratch.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreRecovery.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

namespace {

QString createTablesFailedText()
{
    return QCoreApplication::translate("Schema", "创建数据表格失败，错误信息：");
}

QString createDatabaseFailedText()
{
    return QCoreApplication::translate("Schema", "创建数据库失败，错误信息：");
}

const char16_t *const kDataTypeSeeds[] = {
    u"Insert Into DataType(tID,tName,tTableName) Values(0,'自定义CSV文件','BaseData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(1,'淘宝助理CSV文件','BabyData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(2,'拍拍助理CSV文件','PPData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(3,'有啊助理CSV文件','YAData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(4,'ShopEx数据文件','SEData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(5,'EcShop数据文件','ESData')",
};

// Stores made by an earlier version keep mending triggers that differ from
// today's (one update trigger that tested every column of every updated
// row): they are replaced, table by table, when they differ. A store that
// cannot be written to keeps the ones it has.
void RefreshMendingTriggers(const Database &db)
{
    if (db.engine() != DatabaseEngine::SQLite)
        return;
    QHash<QString, QStringList> present; // table, lower case -> its mending triggers' texts
    QHash<QString, QStringList> presentNames;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT tbl_name, name, sql FROM sqlite_master WHERE type='trigger'"));
        while (q.next()) {
            const QString table = q.value(0).toString().toLower();
            const QString name = q.value(1).toString();
            if (!name.startsWith(q.value(0).toString() + QStringLiteral("_mend_"), Qt::CaseInsensitive))
                continue;
            present[table] << q.value(2).toString();
            presentNames[table] << name;
        }
    } catch (const StoreError &) {
        return;
    }
    for (const TableDef &table : StoreTables()) {
        const QString key = table.tableName().toLower();
        if (!presentNames.contains(key))
            continue; // a table made without them, or not at all
        QStringList expected = SqlDialect::mendingTriggerStatements(db.engine(), table);
        QStringList existing = present.value(key);
        expected.sort();
        existing.sort();
        if (expected == existing)
            continue;
        try {
            db.exec(QStringLiteral("SAVEPOINT mending_triggers"));
            try {
                for (const QString &name : presentNames.value(key))
                    db.execAsWritten(QStringLiteral("DROP TRIGGER ") + SqlDialect::quoteIdentifier(name));
                for (const QString &statement : std::as_const(expected))
                    db.execAsWritten(statement);
                db.exec(QStringLiteral("RELEASE mending_triggers"));
            } catch (const StoreError &) {
                db.exec(QStringLiteral("ROLLBACK TO mending_triggers"));
                db.exec(QStringLiteral("RELEASE mending_triggers"));
            }
        } catch (const StoreError &) {
        }
    }
}

} // namespace

QString StoreFailure::text() const
{
    return heading + QStringLiteral("\r\n") + detail;
}

bool CheckTablesExist(const Database &db, const QStringList &names, QList<bool> &exists,
                      QString &errorText)
{
    errorText.clear();
    exists.clear();
    QStringList present;
    try {
        QSqlQuery q = db.exec(SqlDialect::tableNamesStatement(db.engine()));
        while (q.next())
            present << q.value(0).toString();
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    for (const QString &name : names)
        exists << present.contains(name, Qt::CaseInsensitive);
    return true;
}

bool CreateMissingTables(const Database &db, const QStringList &names, StoreFailure &failure)
{
    failure = StoreFailure();
    QList<bool> exists;
    QString checkError;
    if (!CheckTablesExist(db, names, exists, checkError)) {
        failure = {createTablesFailedText(), checkError};
        return false;
    }
    if (exists.size() != names.size()) {
        failure = {createTablesFailedText(), QCoreApplication::translate("Schema", "获取表格的数量跟实际的数量不一致")};
        return false;
    }
    try {
        if (exists.contains(false)) {
            for (const QString &statement : SqlDialect::setupStatements(db.engine()))
                db.execAsWritten(statement);
        }
        for (int i = 0; i < names.size(); ++i) {
            if (exists.at(i))
                continue;
            const TableDef *table = FindTableDef(names.at(i));
            if (!table)
                throw StoreError(QStringLiteral("Unknown table: ") + names.at(i));
            for (const QString &statement : table->createStatements(db.engine()))
                db.execAsWritten(statement);
            if (table->tableName() == QStringLiteral("DataType")) {
                for (const char16_t *seed : kDataTypeSeeds)
                    db.exec(QString::fromUtf16(seed));
            }
        }
        // A server store keeps the picture and description files too.
        for (const QString &statement : SqlDialect::fileStoreStatements(db.engine()))
            db.execAsWritten(statement);
    } catch (const StoreError &e) {
        failure = {createTablesFailedText(), e.text()};
        return false;
    }
    RefreshMendingTriggers(db);
    // A listing's rows are found by bID in every layout table (checking,
    // deleting, edits that reach the other layouts). Older stores get the
    // index here; a store that cannot be written to works without it.
    for (const char *table : {"BabyData", "PPData", "YAData"}) {
        try {
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_bID\" ON \"%1\"(\"bID\")").arg(QLatin1String(table)));
        } catch (const StoreError &) {
        }
    }
    return true;
}

bool CreateDatabaseFile(const QString &path, StoreFailure &failure)
{
    failure = StoreFailure();
    QString detail;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        detail = QStringLiteral("Database already exists: ") + path;
    } else if (folder.exists() && !folder.isWritable()) {
        detail = QCoreApplication::translate("Schema", "数据文件夹是只读的：") + QDir::toNativeSeparators(folder.absoluteFilePath())
            + QStringLiteral("\r\n") + QCoreApplication::translate("Schema", "请给这个文件夹写入权限，或者换一个可以写入的数据文件夹。");
    } else {
        const QString connection = QStringLiteral("create-") + QUuid::createUuid().toString();
        {
            QSqlDatabase newFile = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            newFile.setDatabaseName(path);
            if (!newFile.open()) {
                detail = EngineMessage(newFile.lastError(), false);
            } else {
                QSqlQuery q(newFile);
                // Writing the header makes the new file a database at once.
                // Incremental auto-vacuum lets the file shrink after deletes;
                // it must be chosen before the first table.
                if (!q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"))
                    || !q.exec(QStringLiteral("PRAGMA application_id=1179797835")))
                    detail = EngineMessage(q.lastError(), false);
                q.finish();
                newFile.close();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        if (detail.isEmpty() && !QFileInfo::exists(path))
            detail = QStringLiteral("The database file was not created: ") + path;
    }
    if (detail.isEmpty())
        return true;
    failure = {createDatabaseFailedText(), detail};
    return false;
}

namespace {

// What keeps a store from opening that the user can mend, in plain words:
// the path and what to do. Empty when nothing is seen before the engine tries.
QString plainOpenProblem(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString native = QDir::toNativeSeparators(file.absoluteFilePath());
    if (file.isDir())
        return QCoreApplication::translate("Schema", "数据库路径是文件夹：") + native;
    if (!folder.isWritable()) {
        // The journal files beside the database need a writable folder.
        return QCoreApplication::translate("Schema", "数据文件夹是只读的：") + QDir::toNativeSeparators(folder.absoluteFilePath())
            + QStringLiteral("\r\n") + QCoreApplication::translate("Schema", "请给这个文件夹写入权限，或者换一个可以写入的数据文件夹。");
    }
    if (file.exists() && !file.isWritable()) {
        return QCoreApplication::translate("Schema", "数据库文件是只读的：") + native + QStringLiteral("\r\n")
            + QCoreApplication::translate("Schema", "请去掉这个文件的只读属性（给它写入权限）后重新打开。");
    }
    return QString();
}

// The engine's words for a store another program holds, made plain.
QString plainEngineProblem(const QString &path, const QString &engineText)
{
    if (engineText.contains(QStringLiteral("locked"), Qt::CaseInsensitive)
        || engineText.contains(QStringLiteral("busy"), Qt::CaseInsensitive)) {
        return QCoreApplication::translate("Schema", "数据库文件正被其它程序使用：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
            + QStringLiteral("\r\n") + QCoreApplication::translate("Schema", "请关闭使用它的程序后重试。") + QStringLiteral("\r\n")
            + engineText;
    }
    return engineText;
}

} // namespace

bool OpenDatabase(Database &db, const QString &path, StoreFailure &failure)
{
    failure = StoreFailure();
    QString detail = plainOpenProblem(path);
    if (detail.isEmpty()) {
        // A failed open must not leave journal files behind: one the engine
        // made (a read-only -shm, say) would keep later opens failing after
        // the user mended the cause.
        const QStringList journals = {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
        QList<bool> existed;
        for (const QString &journal : journals)
            existed << QFileInfo::exists(journal);
        if (db.open(path, detail))
            return true;
        for (int i = 0; i < journals.size(); ++i) {
            if (!existed.at(i))
                QFile::remove(journals.at(i));
        }
        detail = plainEngineProblem(path, detail);
    }
    failure = {QCoreApplication::translate("Schema", "打开数据库失败，错误信息："), detail};
    return false;
}

namespace {

// The last steps of opening a store: the clean-up after interrupted runs,
// then the connection's own scratch tables, so that every statement of this
// connection that names a job list or the staging table finds its own.
void openedStoreReady(const Database &db)
{
    QString errorText; // the store works without the clean-up; a run that
                       // finds no scratch tables makes them itself
    RecoverInterruptedRuns(db, errorText);
    PrepareRunScratch(db, errorText);
}

// A PostgreSQL store: connect, then make the missing tables while holding
// the store's lock, so that two computers starting on a new database at once
// do not both make them.
bool openServerStore(Database &db, const QString &url, const QString &password, StoreFailure &failure)
{
    QString detail;
    if (!TestConnection(db, url, detail, password)) {
        failure = {QCoreApplication::translate("Schema", "打开数据库失败，错误信息："), detail};
        return false;
    }
    try {
        db.exec(SqlDialect::storeLockStatement(db.engine(), true));
    } catch (const StoreError &e) {
        failure = {createTablesFailedText(), e.text()};
        db.close();
        return false;
    }
    const bool created = CreateMissingTables(db, StoreTableNames(), failure);
    try {
        db.exec(SqlDialect::storeLockStatement(db.engine(), false));
    } catch (const StoreError &) {
        // The lock ends with the session anyway.
    }
    if (!created) {
        db.close();
        return false;
    }
    openedStoreReady(db);
    return true;
}

bool openFileStore(Database &db, const QString &path, StoreFailure &failure)
{
    // Making the file or its tables is writing: two programs starting on a
    // new data folder at once must not both do it.
    std::optional<DataFolderLock> lock;
    if (!QFileInfo::exists(path)) {
        lock.emplace(path);
        if (!QFileInfo::exists(path) && !CreateDatabaseFile(path, failure))
            return false;
    }
    if (!OpenDatabase(db, path, failure))
        return false;
    QList<bool> exists;
    QString checkError;
    if (!lock && (!CheckTablesExist(db, StoreTableNames(), exists, checkError) || exists.contains(false)))
        lock.emplace(path);
    if (!CreateMissingTables(db, StoreTableNames(), failure))
        return false;
    openedStoreReady(db);
    return true;
}

} // namespace

bool OpenStore(Database &db, StoreFailure &failure)
{
    return OpenStoreAt(db, StoreConnection::current(), QString(), failure);
}

bool OpenStoreAt(Database &db, const QString &connectionText, const QString &password, StoreFailure &failure)
{
    failure = StoreFailure();
    QString folderError;
    // The data folder keeps the settings whichever engine holds the store.
    if (!DataFolder::ensureExists(folderError)) {
        failure = {createDatabaseFailedText(), folderError};
        return false;
    }
    if (IsPostgreSqlUrl(connectionText))
        return openServerStore(db, connectionText, password, failure);
    QString path = DataFolder::databasePath();
    if (!connectionText.trimmed().isEmpty()) {
        QString detail;
        if (!DatabasePathOfConnectionString(connectionText, path, detail)) {
            failure = {QCoreApplication::translate("Schema", "打开数据库失败，错误信息："), detail};
            return false;
        }
    }
    return openFileStore(db, path, failure);
}
