#include "core/store/Schema.h"

#include "core/store/DataFolderLock.h"
#include "core/store/Database.h"
#include "core/store/StoreRecovery.h"
#include "core/util/DataFolder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

namespace {

const QString kCreateTablesFailed = QStringLiteral("创建数据表格失败，错误信息：");
const QString kCreateDatabaseFailed = QStringLiteral("创建数据库失败，错误信息：");

const char16_t *const kDataTypeSeeds[] = {
    u"Insert Into DataType(tID,tName,tTableName) Values(0,'自定义CSV文件','BaseData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(1,'淘宝助理CSV文件','BabyData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(2,'拍拍助理CSV文件','PPData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(3,'有啊助理CSV文件','YAData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(4,'ShopEx数据文件','SEData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(5,'EcShop数据文件','ESData')",
};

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
        QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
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
        failure = {kCreateTablesFailed, checkError};
        return false;
    }
    if (exists.size() != names.size()) {
        failure = {kCreateTablesFailed, QStringLiteral("获取表格的数量跟实际的数量不一致")};
        return false;
    }
    try {
        for (int i = 0; i < names.size(); ++i) {
            if (exists.at(i))
                continue;
            const TableDef *table = FindTableDef(names.at(i));
            if (!table)
                throw StoreError(QStringLiteral("Unknown table: ") + names.at(i));
            for (const QString &statement : table->createStatements())
                db.exec(statement);
            if (table->tableName() == QStringLiteral("DataType")) {
                for (const char16_t *seed : kDataTypeSeeds)
                    db.exec(QString::fromUtf16(seed));
            }
        }
    } catch (const StoreError &e) {
        failure = {kCreateTablesFailed, e.text()};
        return false;
    }
    return true;
}

bool CreateDatabaseFile(const QString &path, StoreFailure &failure)
{
    failure = StoreFailure();
    QString detail;
    if (QFileInfo::exists(path)) {
        detail = QStringLiteral("Database already exists: ") + path;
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
                if (!q.exec(QStringLiteral("PRAGMA application_id=1179797835")))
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
    failure = {kCreateDatabaseFailed, detail};
    return false;
}

bool OpenDatabase(Database &db, const QString &path, StoreFailure &failure)
{
    failure = StoreFailure();
    QString detail;
    if (db.open(path, detail))
        return true;
    failure = {QStringLiteral("打开数据库失败，错误信息："), detail};
    return false;
}

bool OpenStore(Database &db, StoreFailure &failure)
{
    failure = StoreFailure();
    QString folderError;
    if (!DataFolder::ensureExists(folderError)) {
        failure = {kCreateDatabaseFailed, folderError};
        return false;
    }
    const QString path = DataFolder::databasePath();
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
    QString recoveryError; // the store works without the clean-up
    RecoverInterruptedRuns(db, recoveryError);
    return true;
}
