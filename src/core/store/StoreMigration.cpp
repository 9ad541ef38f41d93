/*
 * Moves a shop between a data folder's store and a server store by copying table after table, then
 * the picture and description files, which are table rows on the server and plain files in a
 * folder. Both entry points refuse a target that already holds a shop, begin a transaction on the
 * source and then on the target, and do the copying inside RunStoreCall. The helpers throw
 * StoreError on a failed insert, a count that differs or a cancel; the entry point sees that as
 * false and rolls the target back. The source transaction ends in a rollback too, as it only
 * served reading. Files come after the tables because copying the description cells is what finds
 * the outside files to take along.
 */
#include "core/store/StoreMigration.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/DescriptionEdits.h"
#include "core/store/ImportRun.h"
#include "core/store/RowInserter.h"
#include "core/store/StoreError.h"
#include "core/store/TableDefs.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// Rows read from the source per statement: a PostgreSQL result arrives
// whole, so a big table is read in key order, a batch at a time.
constexpr int kRowsPerBatch = 2000;
// Smaller than the row batch because each of these rows carries the whole bytes of a file.
constexpr int kFilesPerBatch = 64;

// The quotes belong to the names, which go into SQL text as they are; PostgreSQL would fold
// unquoted mixed case to lower case.
const QString kPictureTable = QStringLiteral("\"StoredPicture\"");
const QString kDescriptionTable = QStringLiteral("\"StoredDescription\"");
const QString kDescPrefix = QStringLiteral("desc/");

// One table to copy: its columns, and its counter key when it has one.
struct CopiedTable
{
    QString name;
    QStringList columns;
    // The AutoIncrement column, or empty; it decides whether copyTable can read in key order.
    QString key;
    // Null for the import run's tables, whose column names then go into SQL unquoted. Not owned.
    const TableDef *def = nullptr;
};

// The tables of the last import's record, present once a run was recorded.
QList<CopiedTable> importRunTables()
{
    return {
        {QStringLiteral("ImportRun"), {QStringLiteral("RunID"), QStringLiteral("DataKind"), QStringLiteral("StartedAt")}, {}, nullptr},
        {QStringLiteral("ImportRunRange"),
         {QStringLiteral("RunID"), QStringLiteral("TableName"), QStringLiteral("FirstID"), QStringLiteral("LastID")}, {}, nullptr},
        {QStringLiteral("ImportRunCategory"), {QStringLiteral("RunID"), QStringLiteral("cID"), QStringLiteral("Created")}, {}, nullptr},
        {QStringLiteral("ImportRunFile"), {QStringLiteral("RunID"), QStringLiteral("Path")}, {}, nullptr},
    };
}

// The run tables are listed only when the source has them, since counting a table that does not
// exist would fail the whole copy.
QList<CopiedTable> tablesToCopy(const Database &source)
{
    QList<CopiedTable> tables;
    for (const TableDef &def : StoreTables()) {
        CopiedTable table{def.tableName(), def.columnNames(), {}, &def};
        for (int i = 0; i < def.columnCount; ++i) {
            if (def.columns[i].type == ColumnType::AutoIncrement)
                table.key = def.columns[i].columnName();
        }
        tables << table;
    }
    if (ImportRun::tablesExist(source))
        tables << importRunTables();
    return tables;
}

// The tables whose rows make a shop: a target holding any is not empty.
const char *const kShopTables[] = {"Category", "BaseData", "BabyData", "BabyNewData", "PPData", "YAData"};

// The column names as the table was made: the store's tables quoted (their
// names hold Chinese text and letter case), the run record's bare.
QString columnList(const CopiedTable &table)
{
    if (!table.def)
        return table.columns.join(QLatin1Char(','));
    QStringList quoted;
    for (const QString &name : table.columns)
        quoted << SqlDialect::quoteIdentifier(name);
    return quoted.join(QLatin1Char(','));
}

// The name goes into the statement unchanged, so a caller passes it quoted where the engine needs
// that.
qint64 countRows(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

QString migratingText(const QString &name, qint64 done, qint64 total)
{
    return QCoreApplication::translate("StoreMigration", "正在迁移 %1（%2/%3）")
        .arg(name)
        .arg(done)
        .arg(total);
}

// The exception leaves the copy through RunStoreCall, and the entry point then rolls the target
// back, which is what makes the message true.
void stopWhenCancelled(const ProgressSink &progress)
{
    if (progress.isCancelled())
        throw StoreError(QCoreApplication::translate("StoreMigration", "迁移已取消，目标中没有保留任何数据。"));
}

// Rewrites one cell on its way to the target; the identity when empty.
using CellMapper = std::function<QVariant(const QVariant &)>;

// Copies the rows of one table, keys included; returns how many. The rows go
// in batches on a server target (one statement per batch), one by one into a
// data folder's store.
qint64 copyTable(const Database &source, const Database &target, const CopiedTable &table,
                 const QHash<int, CellMapper> &mappers, qint64 total, ProgressSink &progress)
{
    RowInserter insert(target);
    QString error;
    // The rows belong to the transaction the entry point began on the target, hence CallersOnly: a
    // commit halfway would leave part of a shop behind after a failure.
    if (!insert.prepare(table.name, table.columns, error,
                        table.def ? RowInserter::ColumnNames::Quoted : RowInserter::ColumnNames::AsWritten,
                        RowInserter::Transactions::CallersOnly))
        throw StoreError(error);
    const QString select = QStringLiteral("SELECT ") + columnList(table) + QStringLiteral(" FROM ") + table.name;
    const int keyIndex = table.key.isEmpty() ? -1 : int(table.columns.indexOf(table.key));
    // A table without a key is read a batch at a time through a cursor of
    // the source's transaction where the engine has one (a server sends a
    // whole result at once otherwise); SQLite steps through it as it goes.
    const QString cursor = QStringLiteral("ferrymark_migrate");
    // Stays empty for a table with a key as well, so a non-empty text alone selects the cursor
    // path from here on.
    const QString declare =
        keyIndex < 0 ? SqlDialect::declareCursorStatement(source.engine(), cursor, select) : QString();
    if (!declare.isEmpty())
        source.exec(declare);
    qint64 copied = 0;
    // Reading starts above 0. A row with a key of 0 or less would not be fetched, and checkCounts
    // would then stop the migration over the missing row.
    qint64 lastKey = 0;
    QVector<QVariant> values(table.columns.size());
    progress.setLabelText(migratingText(table.name, 0, total));
    for (;;) {
        // With a key, each round asks for the rows after the last key seen, so gaps in the
        // numbering cost nothing and no row comes twice. 4500 rows arrive as 2000, 2000 and 500.
        QSqlQuery rows = !declare.isEmpty()
            ? source.exec(SqlDialect::fetchCursorStatement(source.engine(), cursor, kRowsPerBatch))
            : keyIndex < 0
            ? source.exec(select)
            : source.exec(select + QStringLiteral(" WHERE ") + SqlDialect::quoteIdentifier(table.key)
                          + QStringLiteral(">") + QString::number(lastKey) + QStringLiteral(" ORDER BY ")
                          + SqlDialect::quoteIdentifier(table.key) + QStringLiteral(" LIMIT ")
                          + QString::number(kRowsPerBatch));
        int inBatch = 0;
        while (rows.next()) {
            for (int i = 0; i < table.columns.size(); ++i) {
                const QVariant value = rows.value(i);
                const auto mapper = mappers.constFind(i);
                // Mappers are found by column position; a column without one is passed on
                // unchanged.
                values[i] = mapper == mappers.constEnd() ? value : (*mapper)(value);
            }
            if (!insert.insert(values, error))
                throw StoreError(error);
            if (keyIndex >= 0)
                lastKey = rows.value(keyIndex).toLongLong();
            ++inBatch;
            // Events are processed before the check so that a click on cancel can arrive. A table
            // of 1200 rows checks twice, at 500 and at 1000.
            if (++copied % 500 == 0) {
                progress.setLabelText(migratingText(table.name, copied, total));
                progress.processEvents();
                stopWhenCancelled(progress);
            }
        }
        // The plain select returns the whole table in its single pass, and another round would
        // copy it again. In the other two modes a short batch is the last one; with exactly 4000
        // rows a third, empty fetch ends the loop.
        if ((keyIndex < 0 && declare.isEmpty()) || inBatch < kRowsPerBatch)
            break;
    }
    // The cursor has the same name for every table, so it must be closed before the next table can
    // declare its own.
    if (!declare.isEmpty())
        source.exec(SqlDialect::closeCursorStatement(source.engine(), cursor));
    // Writes the rows the inserter still holds back. This has to happen before the caller counts
    // the target's rows, or the last batch would seem lost.
    if (!insert.flush(error))
        throw StoreError(error);
    progress.setLabelText(migratingText(table.name, copied, total));
    return copied;
}

// The rows a target holds of a shop's own data; a target that holds any is
// refused.
bool holdsShopRows(const Database &db, bool withFileTables)
{
    for (const char *table : kShopTables) {
        if (countRows(db, QLatin1String(table)) > 0)
            return true;
    }
    // The file tables are queried only when the caller says the store has them; for a data folder
    // the caller looks at the files themselves.
    return withFileTables && (countRows(db, kPictureTable) > 0 || countRows(db, kDescriptionTable) > 0);
}

// The rows the target's start-up made (the seed rows of DataType, leftover
// job lists, an earlier run record) give way to the source's.
void clearStartUpRows(const Database &target, const QList<CopiedTable> &tables)
{
    for (const CopiedTable &table : tables) {
        // The target may never have recorded an import, so the run tables are made before they are
        // emptied and filled.
        if (table.name.startsWith(QLatin1String("ImportRun")))
            ImportRun::ensureTables(target);
        // Runs inside the target's transaction, so a failed migration brings these rows back.
        target.exec(QStringLiteral("DELETE FROM ") + table.name);
    }
}

// Three numbers must agree: the rows counted in the source beforehand, those handed to the
// inserter, and those now in the target. Source 120, copied 120 and target 119 throws. The table
// is passed apart from the entry because the entry of a file table carries a label such as
// "images/".
void checkCounts(const Database &target, const QString &countedTable, MigratedTable &entry)
{
    const qint64 stored = countRows(target, countedTable);
    if (entry.copiedCount != entry.sourceCount || stored != entry.sourceCount) {
        throw StoreError(QCoreApplication::translate("StoreMigration", "%1 的行数不一致：源 %2，已复制 %3，目标 %4。")
                             .arg(entry.name)
                             .arg(entry.sourceCount)
                             .arg(entry.copiedCount)
                             .arg(stored));
    }
}

// Hidden files are included so that none is left behind or overlooked in a count; subfolders are
// not. A folder that does not exist gives an empty list.
QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so without this check a truncated file
    // would be stored as if it were whole.
    if (file.error() != QFileDevice::NoError)
        throw StoreError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    return bytes;
}

// Description cells on their way to a server store: a cell that names a
// file outside the store (the absolute path older stores kept) gets that
// file adopted under desc/, and names the copy.
class DescriptionAdopter
{
public:
    explicit DescriptionAdopter(const QStringList &storeFiles)
    {
        for (const QString &name : storeFiles)
            m_takenNames.insert(name.toLower());
    }

    // Empty cells, cells already under desc/ and text that ClassifyDescPath does not put in class
    // 1 pass through untouched. For the rest the result depends on where the file is: missing,
    // inside the store after all, or outside it.
    QVariant map(const QVariant &value, MigrationReport &report)
    {
        const QString text = value.toString().trimmed();
        if (text.isEmpty() || text.startsWith(kDescPrefix) || ClassifyDescPath(text) != 1)
            return value;
        const QString file = ResolveDescriptionPath(text);
        // A missing file does not stop the migration: the cell keeps its text and the report lists
        // it.
        if (!QFileInfo(file).isFile()) {
            report.missingDescriptions << text;
            return value;
        }
        // An absolute path that leads into the store's own folder only needs its short form; the
        // file is uploaded with the folder's other files.
        const QString inStore = StoredDescriptionPath(file);
        if (inStore.startsWith(kDescPrefix))
            return inStore;
        // Counts cells, not files: two rows naming the same outside file add 2 here but share one
        // copy and one stored path.
        ++report.adoptedDescriptions;
        const auto known = m_adopted.constFind(file);
        if (known != m_adopted.constEnd())
            return known.value();
        const QString stored = kDescPrefix + freeName(FileNamePart(file));
        m_adopted.insert(file, stored);
        // The hash has no stable order, so this list keeps the order in which the files were first
        // met.
        m_order << file;
        return stored;
    }

    // The adopted files: absolute path, then the path rows now keep.
    QList<QPair<QString, QString>> adoptedFiles() const
    {
        // Complete only after every description cell has gone through map.
        QList<QPair<QString, QString>> files;
        for (const QString &file : m_order)
            files << qMakePair(file, m_adopted.value(file));
        return files;
    }

private:
    // The name itself, else the name with _1, _2, ... before its extension;
    // letter case ignored, as the store's keys compare.
    QString freeName(const QString &name)
    {
        // A dot in first place does not start an extension. With "a.htm" and "A_1.htm" taken,
        // "a.htm" becomes "a_2.htm"; a taken ".htm" becomes ".htm_1".
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        QString candidate = name;
        for (int n = 1; m_takenNames.contains(candidate.toLower()); ++n)
            candidate = stem + QLatin1Char('_') + QString::number(n) + extension;
        // Reserved at once, so that the next outside file of the same name gets another number.
        m_takenNames.insert(candidate.toLower());
        return candidate;
    }

    // File names in lower case, without the desc/ prefix.
    QSet<QString> m_takenNames;
    // Absolute path of an outside file to the desc/ path its cells now hold.
    QHash<QString, QString> m_adopted;
    QStringList m_order;
};

bool beginOrFail(const Database &db, QString &errorText)
{
    // QSqlDatabase is a handle, so the local copy begins the transaction on db's own connection.
    QSqlDatabase connection = db.connection();
    if (connection.transaction())
        return true;
    errorText = EngineMessage(connection.lastError());
    return false;
}

// A failed commit is rolled back here, which leaves the connection free of an open transaction;
// the caller does not roll back again.
bool commitOrFail(const Database &db, QString &errorText)
{
    QSqlDatabase connection = db.connection();
    if (connection.commit())
        return true;
    errorText = EngineMessage(connection.lastError());
    connection.rollback();
    return false;
}

// Copies files (path, key) into a file table of the server as rows of their
// bytes, then counts them there.
MigratedTable uploadFiles(const Database &target, const QString &table, const QString &keyColumn,
                          const QString &shownName, const QList<QPair<QString, QString>> &files,
                          ProgressSink &progress)
{
    RowInserter insert(target);
    QString error;
    if (!insert.prepare(table, {keyColumn, QStringLiteral("Bytes")}, error, RowInserter::ColumnNames::Quoted,
                        RowInserter::Transactions::CallersOnly))
        throw StoreError(error);
    MigratedTable entry{shownName, qint64(files.size()), 0};
    // The first of each pair is the path to read, the second the key to store. A file that
    // vanished since the folder was listed throws and ends the migration.
    for (const auto &file : files) {
        if (!insert.insert({file.second, readWholeFile(file.first)}, error))
            throw StoreError(error);
        if (++entry.copiedCount % 50 == 0) {
            progress.setLabelText(migratingText(entry.name, entry.copiedCount, entry.sourceCount));
            stopWhenCancelled(progress);
        }
    }
    if (!insert.flush(error))
        throw StoreError(error);
    checkCounts(target, table, entry);
    return entry;
}

} // namespace

QString MigrationTargetNotEmptyText(bool targetIsServer)
{
    return targetIsServer
        ? QCoreApplication::translate("StoreMigration", "目标数据库已有分类、商品、图片或描述，只能迁移到空的数据库。")
        : QCoreApplication::translate("StoreMigration", "数据文件夹已有分类、商品、图片或描述，只能迁移到空的数据文件夹。");
}

bool MigrateToServer(const Database &source, const Database &target, ProgressSink &progress,
                     MigrationReport &report, QString &errorText)
{
    errorText.clear();
    report = MigrationReport();
    bool empty = false;
    // Asked before any transaction begins, so a refusal leaves nothing to undo.
    if (!RunStoreCall(errorText, [&] { empty = !holdsShopRows(target, true); }))
        return false;
    if (!empty) {
        errorText = MigrationTargetNotEmptyText(true);
        return false;
    }
    // The source is read in one transaction: one consistent state even while
    // the program works on the folder meanwhile.
    if (!beginOrFail(source, errorText))
        return false;
    if (!beginOrFail(target, errorText)) {
        // The source's transaction is already open at this point and would otherwise stay open
        // after the return.
        source.connection().rollback();
        return false;
    }
    // The folders are listed once, before the tables are copied: the same list gives the files to
    // upload and the names the adopter must avoid.
    const QStringList pictureFiles = filesOf(DataFolder::pictureStorePath());
    const QStringList descriptionFiles = filesOf(DataFolder::descriptionStorePath());
    DescriptionAdopter adopter(descriptionFiles);
    const QHash<QString, QStringList> descriptionColumns = DescriptionColumnsOfTables();
    const bool copied = RunStoreCall(errorText, [&] {
        const QList<CopiedTable> tables = tablesToCopy(source);
        clearStartUpRows(target, tables);
        for (const CopiedTable &table : tables) {
            MigratedTable entry{table.name, countRows(source, table.name), 0};
            QHash<int, CellMapper> mappers;
            for (const QString &column : descriptionColumns.value(table.name)) {
                // A column the table lacks gives position -1, which no cell has, so its mapper is
                // simply not used.
                mappers.insert(int(table.columns.indexOf(column)),
                               [&](const QVariant &value) { return adopter.map(value, report); });
            }
            entry.copiedCount = copyTable(source, target, table, mappers, entry.sourceCount, progress);
            checkCounts(target, table.name, entry);
            report.tables << entry;
        }

        QList<QPair<QString, QString>> pictures;
        for (const QString &name : pictureFiles)
            pictures << qMakePair(JoinPath(DataFolder::pictureStorePath(), name), name);
        report.tables << uploadFiles(target, kPictureTable, QStringLiteral("Name"), QStringLiteral("images/"),
                                     pictures, progress);
        QList<QPair<QString, QString>> descriptions;
        for (const QString &name : descriptionFiles)
            descriptions << qMakePair(JoinPath(DataFolder::descriptionStorePath(), name), kDescPrefix + name);
        // Must follow the table loop, which fills the adopter. A cell that held "C:/old/a.htm" now
        // reads "desc/a.htm", and this adds the file under that very key.
        descriptions << adopter.adoptedFiles();
        report.tables << uploadFiles(target, kDescriptionTable, QStringLiteral("Path"), QStringLiteral("desc/"),
                                     descriptions, progress);
    });
    // Nothing was written to the source, so a rollback is enough to end its transaction, whether
    // or not the copy succeeded.
    source.connection().rollback();
    if (!copied) {
        target.connection().rollback();
        return false;
    }
    return commitOrFail(target, errorText);
}

bool MigrateFromServer(const Database &source, const Database &target, ProgressSink &progress,
                       MigrationReport &report, QString &errorText)
{
    errorText.clear();
    report = MigrationReport();
    const QString pictureFolder = DataFolder::pictureStorePath();
    const QString descriptionFolder = DataFolder::descriptionStorePath();
    bool empty = false;
    // The data folder's store is asked for shop rows only; its pictures and descriptions are
    // looked for in the two folders below.
    if (!RunStoreCall(errorText, [&] { empty = !holdsShopRows(target, false); }))
        return false;
    // Leftover files count as a shop as well. They could clash with names from the server, and
    // they would upset the later comparison of files on disk with rows in the source.
    if (!empty || !filesOf(pictureFolder).isEmpty() || !filesOf(descriptionFolder).isEmpty()) {
        errorText = MigrationTargetNotEmptyText(false);
        return false;
    }
    if (!beginOrFail(source, errorText))
        return false;
    if (!beginOrFail(target, errorText)) {
        source.connection().rollback();
        return false;
    }
    // Files lie outside the database transaction, so the paths created here are remembered for
    // removal by hand.
    QStringList written;
    const bool copied = RunStoreCall(errorText, [&] {
        // Every read below sees the store as it was when the first one ran.
        source.execAsWritten(SqlDialect::snapshotTransactionStatement(source.engine()));
        // Already queries the source, so it must stay behind the snapshot statement, which
        // PostgreSQL accepts only ahead of a transaction's first query.
        const QList<CopiedTable> tables = tablesToCopy(source);
        clearStartUpRows(target, tables);
        for (const CopiedTable &table : tables) {
            MigratedTable entry{table.name, countRows(source, table.name), 0};
            // No mappers in this direction: description cells are taken over exactly as the server
            // holds them.
            entry.copiedCount = copyTable(source, target, table, {}, entry.sourceCount, progress);
            checkCounts(target, table.name, entry);
            report.tables << entry;
        }

        // Pictures and descriptions become files again, a batch at a time in
        // key order; a name that is no plain file name is refused.
        struct FileTable
        {
            QString table;
            QString keyColumn;
            // Stands for the table in progress texts, errors and the report.
            QString label;
            QString folder;
            QString prefix; // the key's part before the file name
        };
        const FileTable fileTables[] = {
            {kPictureTable, QStringLiteral("\"Name\""), QStringLiteral("images/"), pictureFolder, QString()},
            {kDescriptionTable, QStringLiteral("\"Path\""), QStringLiteral("desc/"), descriptionFolder, kDescPrefix},
        };
        for (const FileTable &files : fileTables) {
            MigratedTable entry{files.label, countRows(source, files.table), 0};
            if (!QDir().mkpath(files.folder))
                throw StoreError(QCoreApplication::translate("StoreMigration", "无法创建文件夹：%1")
                                     .arg(QDir::toNativeSeparators(files.folder)));
            QString lastKey;
            for (;;) {
                const QString select = QStringLiteral("SELECT ") + files.keyColumn + QStringLiteral(",\"Bytes\" FROM ")
                    + files.table;
                const QString order = QStringLiteral(" ORDER BY ") + files.keyColumn + QStringLiteral(" LIMIT ")
                    + QString::number(kFilesPerBatch);
                // A null lastKey marks the first batch, which has no lower bound. Later keys are
                // bound as a parameter because they are text. 150 files come as 64, 64 and 22.
                QSqlQuery rows = lastKey.isNull()
                    ? source.exec(select + order)
                    : source.exec(select + QStringLiteral(" WHERE ") + files.keyColumn + QStringLiteral(">?") + order,
                                  {lastKey});
                int inBatch = 0;
                while (rows.next()) {
                    ++inBatch;
                    lastKey = rows.value(0).toString();
                    // The key "desc/a.htm" gives the file name "a.htm"; a description key without
                    // the prefix, such as "other/a.htm", is refused. The check comes before the
                    // name is joined to the folder, so a key cannot choose another place to write
                    // to.
                    const bool prefixed = lastKey.startsWith(files.prefix, Qt::CaseInsensitive);
                    const QString name = lastKey.mid(files.prefix.size());
                    if (!prefixed || !IsSafeFileName(name))
                        throw StoreError(QCoreApplication::translate("StoreMigration", "%1 中的名称不是文件名：%2")
                                             .arg(files.label, lastKey));
                    const QString path = JoinPath(files.folder, name);
                    QFile file(path);
                    // NewOnly makes the creation itself fail if the file has appeared since the
                    // check, so no existing file is overwritten. Two keys that differ only in
                    // letter case also end here on a file system that ignores case.
                    if (file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                        throw StoreError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
                    // Noted as soon as the file exists and before its bytes are written, so that a
                    // half-written file is removed too, while a file this run did not create never
                    // enters the list.
                    written << path;
                    const QByteArray bytes = rows.value(1).toByteArray();
                    // The flush brings out a full disk here, where it can still fail the run;
                    // close returns no result.
                    if (file.write(bytes) != bytes.size() || !file.flush())
                        throw StoreError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
                    file.close();
                    if (++entry.copiedCount % 50 == 0) {
                        progress.setLabelText(migratingText(entry.name, entry.copiedCount, entry.sourceCount));
                        stopWhenCancelled(progress);
                    }
                }
                if (inBatch < kFilesPerBatch)
                    break;
            }
            // The folder was empty at the start, so its file count must equal the source's row
            // count.
            const qint64 onDisk = filesOf(files.folder).size();
            if (entry.copiedCount != entry.sourceCount || onDisk != entry.sourceCount) {
                throw StoreError(QCoreApplication::translate("StoreMigration", "%1 的行数不一致：源 %2，已复制 %3，目标 %4。")
                                     .arg(entry.name)
                                     .arg(entry.sourceCount)
                                     .arg(entry.copiedCount)
                                     .arg(onDisk));
            }
            report.tables << entry;
        }
    });
    source.connection().rollback();
    // The commit comes last, once every file is on disk. If it fails, commitOrFail has already
    // rolled back, so only a failed copy needs the rollback below; both cases go on to remove the
    // files.
    if (copied && commitOrFail(target, errorText))
        return true;
    if (copied == false)
        target.connection().rollback();
    // Folders that were created stay; only the files go.
    for (const QString &path : written)
        QFile::remove(path);
    return false;
}
