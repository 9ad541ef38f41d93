/*
 * Copies the store's database and its companion folders out to a backup folder and brings such a
 * backup back. Both public functions take the data folder's lock and share backUp(), which a
 * restore uses to save the current state before it touches anything. A restore then checks nothing
 * further: it swaps the database file while db is closed, replaces the folders one by one, and
 * reopens db last.
 */
#include "core/store/StoreBackup.h"

#include "core/store/DataFolderLock.h"
#include "core/store/Database.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString fileError(const QString &what, const QString &path)
{
    return what + QStringLiteral(": ") + QDir::toNativeSeparators(path);
}

// The folders of the data folder a backup holds, besides the database.
const char *const kFolders[] = {"desc", "images", "settings"};

// Copies the tree at source into target (made when missing); symbolic links
// are not followed.
bool copyTree(const QString &source, const QString &target, QString &errorText)
{
    // A folder that doesn't exist is nothing to copy, not an error: a store without images still
    // backs up.
    if (!QFileInfo(source).isDir())
        return true;
    if (!QDir().mkpath(target)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "无法创建文件夹"), target);
        return false;
    }
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir from(source);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path below source is kept: images/a/1.jpg under images lands in target as a/1.jpg.
        const QString destination = target + QLatin1Char('/') + from.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(destination)) {
                errorText = fileError(QCoreApplication::translate("StoreBackup", "无法创建文件夹"), destination);
                return false;
            }
        } else if (!QFile::copy(path, destination)) {
            // QFile::copy never overwrites, so a file already standing at the destination also
            // ends up here.
            errorText = fileError(QCoreApplication::translate("StoreBackup", "无法复制文件"), path);
            return false;
        }
    }
    return true;
}

// An online copy of the open database into path (which must not exist).
bool copyDatabase(const Database &db, const QString &path, QString &errorText)
{
    // VACUUM INTO writes a single complete file, including what is still in the write-ahead
    // journal, so a backup needs no journal files. The path is put in as an SQL literal with its
    // quotes doubled: it's becomes it''s.
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("VACUUM INTO '") + QString(path).replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\''))) {
        errorText = fileError(EngineMessage(q.lastError()), path);
        return false;
    }
    return true;
}

// Whether the file at path is an SQLite database that holds the store's
// category table.
bool isStoreDatabase(const QString &path)
{
    // Qt wants every QSqlDatabase and QSqlQuery of a connection gone before removeDatabase, hence
    // the inner block. The name built from an address keeps this connection apart from the others
    // registered.
    bool ok = false;
    const QString name = QStringLiteral("backup-check-") + QString::number(quintptr(&path));
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(path);
        // Read-only, so the check can't alter the backup or create a database where there is none.
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (check.open()) {
            QSqlQuery q(check);
            ok = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='Category'"))
                && q.next() && q.value(0).toInt() == 1;
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Takes no lock itself: both callers already hold a DataFolderLock when they call it.
bool backUp(const Database &db, const QString &folder, QString &errorText)
{
    const QString target = QFileInfo(folder).absoluteFilePath();
    const QString database = target + QStringLiteral("/DB2.MDB");
    // Tested before anything is created, so a refused folder stays as it was.
    if (QFileInfo::exists(database)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "备份文件夹里已有数据库，请选择一个空文件夹"), database);
        return false;
    }
    if (!QDir().mkpath(target)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "无法创建文件夹"), target);
        return false;
    }
    if (!copyDatabase(db, database, errorText))
        return false;
    for (const char *name : kFolders) {
        if (!copyTree(DataFolder::path() + QLatin1Char('/') + QLatin1String(name),
                      target + QLatin1Char('/') + QLatin1String(name), errorText))
            return false;
    }
    return true;
}

} // namespace

// The name is local time to the second, so two calls within one second give the same folder;
// RestoreDataFolder handles that case.
QString BeforeRestoreFolder()
{
    return DataFolder::path() + QStringLiteral("/backups/before-restore-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool BackUpDataFolder(const Database &db, const QString &folder, QString &errorText)
{
    errorText.clear();
    const DataFolderLock lock(db);
    return backUp(db, folder, errorText);
}

bool RestoreDataFolder(Database &db, const QString &folder, QString &savedCurrentTo, QString &errorText)
{
    errorText.clear();
    savedCurrentTo.clear();
    const QString source = QFileInfo(folder).absoluteFilePath();
    const QString sourceDatabase = source + QStringLiteral("/DB2.MDB");
    // The backup is checked before the lock is taken or a file changed, so a wrong folder costs
    // nothing.
    if (!QFileInfo(sourceDatabase).isFile() || !isStoreDatabase(sourceDatabase)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "这个文件夹里没有数据库备份"), source);
        return false;
    }
    // Read while db is still open, as the file is replaced and reopened under this path; a db
    // without a path falls back to the data folder's default.
    const QString databasePath = db.databasePath().isEmpty() ? DataFolder::databasePath() : db.databasePath();
    const DataFolderLock lock(databasePath);
    QString saved = BeforeRestoreFolder();
    // If the name is taken, -1, -2 and so on are appended until one is free, because backUp
    // refuses a folder that already holds a database.
    for (int i = 1; QFileInfo::exists(saved); ++i)
        saved = BeforeRestoreFolder() + QLatin1Char('-') + QString::number(i);
    if (!backUp(db, saved, errorText))
        return false;
    // Set only once the whole backup has succeeded, so a caller that finds it empty knows nothing
    // was replaced.
    savedCurrentTo = saved;
    const QString savedNote = QStringLiteral("\n") + QCoreApplication::translate("StoreBackup", "还原前的数据已备份到：") + QDir::toNativeSeparators(saved);

    // The restored database goes in beside the old one first, then takes its
    // name in one rename; the old one's journal files go with it.
    const QString incoming = databasePath + QStringLiteral(".restoring");
    // A leftover from an interrupted restore would make the copy below fail.
    QFile::remove(incoming);
    if (!QFile::copy(sourceDatabase, incoming)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "无法复制文件"), sourceDatabase) + savedNote;
        return false;
    }
    // The files may be removed only after db has let go of them. Up to this point a failure leaves
    // the current database in place and open.
    db.close();
    // A journal left from the old database must not be found beside the restored one, where SQLite
    // could take it for that file's own.
    QFile::remove(databasePath + QStringLiteral("-wal"));
    QFile::remove(databasePath + QStringLiteral("-shm"));
    // QFile::rename doesn't replace an existing file, so the old one has to go first.
    QFile::remove(databasePath);
    if (!QFile::rename(incoming, databasePath)) {
        errorText = fileError(QCoreApplication::translate("StoreBackup", "无法替换数据库"), databasePath) + savedNote;
        return false;
    }
    for (const char *name : kFolders) {
        const QString current = DataFolder::path() + QLatin1Char('/') + QLatin1String(name);
        // Emptied first, so files missing from the backup don't survive and the copies meet no
        // existing files. A folder the backup lacks ends up absent. The backups folder is not in
        // kFolders, so the state saved above is untouched.
        QDir(current).removeRecursively();
        if (!copyTree(source + QLatin1Char('/') + QLatin1String(name), current, errorText)) {
            errorText += savedNote;
            return false;
        }
    }
    // Reopened last, when database and folders both come from the backup.
    if (!db.open(databasePath, errorText)) {
        errorText += savedNote;
        return false;
    }
    return true;
}
