/*
 * Checks the store layer against a real database, SQLite or PostgreSQL depending on
 * TestServer::wanted(), by calling its functions and then reading the result back with plain SQL.
 * Before each test or data row, init points DataFolder at a fresh path and sets up a
 * StoreOnServer. Most tests then open a local Database with OpenStore, act on it and query it.
 * Tests about database files skip on a server, and tests about COPY or refused batches skip on
 * SQLite. The _data methods supply the rows which the test of the same name fetches.
 */
#include "core/store/Category.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/RowInserter.h"
#include "core/store/Schema.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreCompaction.h"
#include "core/store/TableDefs.h"
#include "core/util/DataFolder.h"
#include "core/util/StartupErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "TestServer.h"

class TestStoreSchema : public QObject
{
    Q_OBJECT

private:
    // The tables in the order they were made.
    QStringList tablesIn(const Database &db)
    {
        // Both engines list tables by a number that rises as tables are made: oid in pg_class,
        // rowid in sqlite_master. The first start test compares this list in order, so sorting by
        // name would break it. sqlite_sequence is left out because SQLite makes that table itself
        // for AUTOINCREMENT keys. Temporary tables are in neither result, as they live in a schema
        // of their own.
        QStringList names;
        QSqlQuery q = db.exec(db.engine() == DatabaseEngine::PostgreSQL
                                  ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid=c.relnamespace "
                                                   "WHERE n.nspname=current_schema() AND c.relkind='r' ORDER BY c.oid")
                                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                   "AND name<>'sqlite_sequence' ORDER BY rowid"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    QStringList columnsOf(const Database &db, const QString &table)
    {
        QStringList names;
        QSqlQuery q = db.exec(db.engine() == DatabaseEngine::PostgreSQL
                                  ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                   "WHERE table_schema=current_schema() AND table_name=? "
                                                   "ORDER BY ordinal_position")
                                  : QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                              {table});
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    // The database file's size with its journal written back.
    static qint64 fileSize(const Database &db)
    {
        // In WAL mode, fresh pages stay in the journal until a checkpoint copies them, so the main
        // file's size would lag behind. A checkpoint can't do its work inside this connection's
        // own write transaction, so call this after COMMIT.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return QFileInfo(db.databasePath()).size();
    }
    // General listings numbered from 0 in a category, with text enough
    // to fill many pages.
    static void fillListings(const Database &db, int categoryId, int count)
    {
        // One transaction around the loop saves a separate commit for each of the thousands of
        // rows. The description is 200 characters of three UTF-8 bytes each, about 600 bytes a
        // row, so 20000 rows come to some 12 MB. The size limits in the tests rest on this.
        db.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i)
            db.exec(QStringLiteral("INSERT INTO BaseData(商品名称,商品描述,cID) VALUES(?,?,?)"),
                    {QStringLiteral("listing %1").arg(i), QString(200, QChar(0x8863)), categoryId});
        db.exec(QStringLiteral("COMMIT"));
    }
    // A statement exactly as written, past the store's name handling.
    static void execRaw(const Database &db, const QString &sql)
    {
        // Opens a query straight on the connection instead of going through db.exec. QVERIFY2
        // returns from this helper only: a failure marks the test as failed, but the calling test
        // runs on.
        QSqlQuery q(db.connection());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

private slots:
    // Qt runs none of the tests if initTestCase skips or fails, so this one check covers the whole
    // class.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The counter rises before use, so the first folder is case1, and each data row gets its
        // own number too. This line only builds the path. Tests that put something there before
        // OpenStore runs must make the folder, or block it, themselves.
        m_home = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        DataFolder::setOverride(m_home);
        m_server = std::make_unique<TestServer::StoreOnServer>();
        QVERIFY2(m_server->ready(), qPrintable(m_server->error()));
    }
    // Qt calls cleanup after a failed or skipped test as well. The test's local Database objects
    // are already destroyed by then, so their connections are gone before the server store is
    // dropped.
    void cleanup() { m_server.reset(); }
    void cleanupTestCase() { DataFolder::clearOverride(); }

    void restartAdviceText()
    {
        // Both arguments must come out unchanged, each ended by CR LF. One blank line follows,
        // then the advice sentence, with the text of MakerContactLines() joined on directly.
        const QString restart = RestartAdviceText(QStringLiteral("H"), QStringLiteral("D"));
        QCOMPARE(restart, QStringLiteral("H\r\nD\r\n\r\n请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
                     + MakerContactLines());
    }

    void firstStartCreatesNineTablesAndSeeds()
    {
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        // A server store leaves the data folder to the settings.
        QCOMPARE(QFile::exists(m_home + QStringLiteral("/DB2.MDB")), !TestServer::wanted());
        QStringList tables({QStringLiteral("Category"), QStringLiteral("DataType"), QStringLiteral("BaseData"),
                            QStringLiteral("BabyData"), QStringLiteral("BabyNewData"), QStringLiteral("PPData"),
                            QStringLiteral("YAData"), QStringLiteral("ImFile"), QStringLiteral("ExFile")});
        // A server store also keeps the picture and description files.
        if (TestServer::wanted())
            tables << QStringLiteral("StoredPicture") << QStringLiteral("StoredDescription");
        // The order counts here as well as the names: tables must be made in this sequence, and on
        // a server the two extra tables come after the nine shared ones.
        QCOMPARE(tablesIn(db), tables);
        for (const TableDef &table : StoreTables())
            QCOMPARE(columnsOf(db, table.tableName()), table.columnNames());
        // The loop above compares the database with the program's own definitions, so a column
        // lost from a definition would pass it. These fixed counts, and the name at index 45, pin
        // the definitions themselves.
        QCOMPARE(columnsOf(db, QStringLiteral("BabyData")).size(), 81);
        QCOMPARE(columnsOf(db, QStringLiteral("BabyNewData")).size(), 72);
        QCOMPARE(columnsOf(db, QStringLiteral("PPData")).at(45), QStringLiteral("7天免邮包退"));

        QSqlQuery q = db.exec(QStringLiteral("SELECT tID, tName, tTableName FROM DataType ORDER BY tID"));
        QStringList seeds;
        while (q.next())
            seeds << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                    + q.value(2).toString();
        // The ids run from 0 and are part of the contract. SEData and ESData are named here but
        // are not among the tables compared above, so a row in DataType doesn't mean that its
        // table exists.
        QCOMPARE(seeds, QStringList({QStringLiteral("0 自定义CSV文件 BaseData"), QStringLiteral("1 淘宝助理CSV文件 BabyData"),
                                     QStringLiteral("2 拍拍助理CSV文件 PPData"), QStringLiteral("3 有啊助理CSV文件 YAData"),
                                     QStringLiteral("4 ShopEx数据文件 SEData"), QStringLiteral("5 EcShop数据文件 ESData")}));

        // A second start changes nothing: no table is made again, DataType is not reseeded.
        // (A hidden category is an unfinished import's and goes at start-up.)
        db.exec(QStringLiteral("INSERT INTO Category(cName,isVisible) VALUES('kept',-1)"));
        // Closing first means the second Database has to find the tables, the seeds and the 'kept'
        // row in the store itself, through a connection of its own.
        db.close();
        Database again;
        QVERIFY2(OpenStore(again, failure), qPrintable(failure.text()));
        QCOMPARE(again.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
        QCOMPARE(again.scalar(QStringLiteral("SELECT cName FROM Category")).toString(), QStringLiteral("kept"));
    }

    void onlyMissingTablesAreCreated()
    {
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        // This row is the witness for BaseData: had the table been dropped and made again further
        // down, the final SELECT would find nothing.
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称) VALUES('keep me')"));
        // The name finds the connection's own scratch table first, then the stored one.
        db.exec(QStringLiteral("DROP TABLE BabyNewData"));
        db.exec(QStringLiteral("DROP TABLE BabyNewData"));
        // A table named in other letter case counts as present.
        db.exec(QStringLiteral("DROP TABLE PPData"));
        // The lower-case name has to reach the engine untouched, so this goes through execRaw.
        // PPData must be gone first, since SQLite takes both spellings for the same table and
        // would refuse the CREATE.
        execRaw(db, QStringLiteral("CREATE TABLE ppdata(x integer)"));
        QList<bool> exists;
        QString error;
        // The answers come back in the order of the names asked for: BabyNewData was dropped and
        // gives false, PPData gives true because of ppdata.
        QVERIFY(CheckTablesExist(db, {QStringLiteral("BabyNewData"), QStringLiteral("PPData")}, exists, error));
        QCOMPARE(exists, QList<bool>({false, true}));

        // The full list of names is passed, and the function itself has to work out which are
        // missing. Only BabyNewData may appear. PostgreSQL could hold PPData and ppdata side by
        // side, so the checks below make sure that no second table was made next to the lower-case
        // one.
        QVERIFY2(CreateMissingTables(db, StoreTableNames(), failure), qPrintable(failure.text()));
        QVERIFY(tablesIn(db).contains(QStringLiteral("BabyNewData")));
        QVERIFY(!tablesIn(db).contains(QStringLiteral("PPData")));
        QVERIFY(tablesIn(db).contains(QStringLiteral("ppdata")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 商品名称 FROM BaseData")).toString(), QStringLiteral("keep me"));
    }

    void failingCreateKeepsEarlierTables()
    {
        Database db;
        StoreFailure failure;
        QVERIFY(OpenStore(db, failure));
        // Each name finds the connection's own scratch table first, then the stored one.
        for (int i = 0; i < 2; ++i) {
            db.exec(QStringLiteral("DROP TABLE ImFile"));
            db.exec(QStringLiteral("DROP TABLE ExFile"));
        }
        // An index squatting on the name makes CREATE TABLE ExFile fail.
        db.exec(QStringLiteral("CREATE INDEX ExFile ON BaseData(cID)"));
        // Tables and indexes share one namespace in both engines, which is why the index blocks
        // the table. ImFile comes before ExFile in creation order, so it has been made by the time
        // the failure strikes.
        QVERIFY(!CreateMissingTables(db, StoreTableNames(), failure));
        QCOMPARE(failure.heading, QStringLiteral("创建数据表格失败，错误信息："));
        QVERIFY(failure.detail.contains(QStringLiteral("ExFile")));
        QCOMPARE(failure.text(), failure.heading + QStringLiteral("\r\n") + failure.detail);
        // The work is not all or nothing: tables made before the failing one stay. A later call
        // can go on from there, because it makes just what is missing.
        QVERIFY(tablesIn(db).contains(QStringLiteral("ImFile")));
    }

    void garbageFileFailsToOpen()
    {
        if (TestServer::wanted())
            QSKIP("A data folder's database file: SQLite only.");
        // init has only named the folder, and QFile::open doesn't create parent folders.
        QDir().mkpath(m_home);
        QFile garbage(m_home + QStringLiteral("/DB2.MDB"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The content must not be empty, because SQLite takes a file of zero bytes for a new
        // database and would open it. 4096 bytes without SQLite's header make it refuse the file.
        garbage.write(QByteArray(4096, '\x5a'));
        garbage.close();
        Database db;
        StoreFailure failure;
        QVERIFY(!OpenStore(db, failure));
        QCOMPARE(failure.heading, QStringLiteral("打开数据库失败，错误信息："));
        QVERIFY2(!failure.detail.isEmpty(), qPrintable(failure.text()));
        QVERIFY2(failure.text().startsWith(QStringLiteral("打开数据库失败，错误信息：\r\n")), qPrintable(failure.text()));
        // The store gives facts; the window's box adds the buttons' meaning.
        QVERIFY(!failure.text().contains(QStringLiteral("选择“否”：将退出程序。")));
        // A failed OpenStore must not leave a half-open connection behind, so callers can rely on
        // isOpen() after an error.
        QVERIFY(!db.isOpen());
    }

    void dataFolderThatIsAFileFailsToCreate()
    {
        QDir().mkpath(QFileInfo(m_home).absolutePath());
        // A plain file occupies the path where the data folder should be, so neither the folder
        // nor a database inside it can be made.
        QFile blocker(m_home);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Database db;
        StoreFailure failure;
        QVERIFY(!OpenStore(db, failure));
        // The heading tells the two failures apart: creating fails here, where no database exists
        // yet, while the garbage file in the test above gives the heading for opening.
        QCOMPARE(failure.heading, QStringLiteral("创建数据库失败，错误信息："));
        QVERIFY(!failure.detail.isEmpty());
        QVERIFY(!db.isOpen());
    }

    void storeSemantics()
    {
        Database db;
        StoreFailure failure;
        QVERIFY(OpenStore(db, failure));
        // Text comparisons ignore letter case.
        db.exec(QStringLiteral("INSERT INTO Category(cName, pID, tID) VALUES(?, 0, 1)"), {QStringLiteral("Boots")});
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Category WHERE cName='BOOTS'")).toInt(), 1);
        // Bit columns: omitted reads 0, any non-zero reads -1, NULL reads 0.
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称) VALUES('a')"));
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称, 选择) VALUES('b', 1)"));
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称, 选择) VALUES('c', NULL)"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE 商品名称='a'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE 商品名称='b'")).toInt(), -1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE 商品名称='c'")).toInt(), 0);
        // The same rule must hold for UPDATE as for INSERT: row 'a' read 0 after its insert, and
        // the 5 written here has to read back as -1.
        db.exec(QStringLiteral("UPDATE BaseData SET 选择=5 WHERE 商品名称='a'"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE 商品名称='a'")).toInt(), -1);
        // Keys come from the insert, in rising order.
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(bID) FROM BaseData")).toInt(), 3);
        // Numbers in text become numbers; text that is no number becomes NULL.
        const TableDef *base = FindTableDef(QStringLiteral("BaseData"));
        // valuePlaceholder supplies the SQL text for a value of the given column on this engine,
        // and it takes the place of a bare question mark. The values are still bound as text:
        // '10.00' must be stored as a number and 'abc' as NULL, without the statement failing.
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称, 商品价格, 商品数量) VALUES('d', %1, %2)")
                    .arg(SqlDialect::valuePlaceholder(db.engine(), base->column(QStringLiteral("商品价格"))),
                         SqlDialect::valuePlaceholder(db.engine(), base->column(QStringLiteral("商品数量")))),
                {QStringLiteral("10.00"), QStringLiteral("abc")});
        QSqlQuery q = db.exec(QStringLiteral("SELECT 商品价格, CAST(%1(商品价格) AS text), 商品数量 FROM BaseData WHERE 商品名称='d'")
                                  .arg(db.engine() == DatabaseEngine::PostgreSQL ? QStringLiteral("pg_typeof")
                                                                                 : QStringLiteral("typeof")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 10.0);
        QVERIFY(q.value(1).toString() != QStringLiteral("text"));
        QVERIFY(q.value(2).isNull());
    }

    // Deleting a category that holds many rows gives their space back, by
    // itself or inside a transaction the caller began, and the store keeps
    // its incremental mode for the next delete.
    void deletedCategoryShrinksTheFile_data()
    {
        QTest::addColumn<bool>("callersTransaction");
        QTest::newRow("on its own") << false;
        QTest::newRow("inside the caller's transaction") << true;
    }
    void deletedCategoryShrinksTheFile()
    {
        if (TestServer::wanted())
            QSKIP("A data folder's database file: SQLite only.");
        QFETCH(bool, callersTransaction);
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        fillListings(db, 1, 20000);
        const qint64 full = fileSize(db);
        // Guards the test itself: the later limit of a tenth means little unless the file was
        // large to begin with. 20000 rows of about 600 bytes give some 12 MB.
        QVERIFY(full > 10'000'000);
        QString error;
        if (callersTransaction)
            db.exec(QStringLiteral("BEGIN"));
        // Only listings carry the id 1 here; the test inserts no Category row for it. Inside the
        // caller's transaction the function has to do without VACUUM, which SQLite refuses there,
        // and must leave the COMMIT to the caller.
        QVERIFY2(DeleteCategories(db, {1}, error), qPrintable(error));
        if (callersTransaction)
            db.exec(QStringLiteral("COMMIT"));
        QVERIFY(fileSize(db) < full / 10);
        // 2 is SQLite's incremental mode, in which freed pages stay in the file until they are
        // asked back. A freelist of 0 shows that the delete did ask for them, down to the last
        // page.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    }

    // Compacting rewrites the file without the space of deleted rows; a store
    // made without auto-vacuum is converted on the way, keeps every row, and
    // gives a deleted category's space back by itself afterwards.
    void compactionRewritesTheFile_data()
    {
        QTest::addColumn<bool>("madeWithoutAutoVacuum");
        QTest::newRow("store made without auto-vacuum") << true;
        QTest::newRow("store with incremental auto-vacuum") << false;
    }
    void compactionRewritesTheFile()
    {
        if (TestServer::wanted())
            QSKIP("A data folder's database file: SQLite only.");
        QFETCH(bool, madeWithoutAutoVacuum);
        if (madeWithoutAutoVacuum) {
            QVERIFY(QDir().mkpath(m_home));
            const QString connection = QStringLiteral("old-store");
            {
                // The handle and the query live in their own block because Qt wants all users of a
                // connection gone before removeDatabase. Otherwise it warns that the connection is
                // still in use.
                QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                old.setDatabaseName(DataFolder::databasePath());
                QVERIFY(old.open());
                QSqlQuery q(old);
                // The mode has to be chosen while the database is still empty. Writing
                // application_id then puts a header in the file, so OpenStore meets an existing
                // database with auto-vacuum off and not a new one.
                QVERIFY(q.exec(QStringLiteral("PRAGMA auto_vacuum=NONE")));
                QVERIFY(q.exec(QStringLiteral("PRAGMA application_id=1179797835")));
                q.finish();
                old.close();
            }
            QSqlDatabase::removeDatabase(connection);
        }
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        // Opening an existing store leaves its mode as it is, 0 for none, and only a newly made
        // store starts with 2. The conversion is left to CompactStore.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), madeWithoutAutoVacuum ? 0 : 2);
        fillListings(db, 1, 10000);
        fillListings(db, 2, 10000);
        // Rows deleted past the store's functions leave their pages free.
        db.exec(QStringLiteral("DELETE FROM BaseData WHERE cID=1 AND bID % 2 = 0"));
        // Only rows with an even key went, so their neighbours remain and hold on to the pages
        // they share. Giving back free pages can't recover such gaps; the rows have to be packed
        // anew. The first category keeps 5000 of its 10000 rows.
        const qint64 full = fileSize(db);

        CompactionReport report;
        QString error;
        QVERIFY2(CompactStore(db, report, error), qPrintable(error));
        QVERIFY(report.needed);
        QCOMPARE(report.converted, madeWithoutAutoVacuum);
        // Both sizes in the report must match fileSize, that is, the main file with its journal
        // written back. Measuring without a checkpoint would give other numbers.
        QCOMPARE(report.sizeBefore, full);
        QCOMPARE(report.sizeAfter, fileSize(db));
        // 5000 of 20000 equal rows are gone, so the file should shrink to about 75 percent. The
        // limit of 80 percent leaves some room for pages that aren't full.
        QVERIFY(report.sizeAfter < full * 8 / 10);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=1")).toInt(), 5000);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=2")).toInt(), 10000);
        // Listings are numbered from 0, so the last of 10000 is 9999. Finding it under the highest
        // key shows that the rewrite kept the rows in key order to the end.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE cID=2 ORDER BY bID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("listing 9999"));
        QVERIFY(CompactionSummaryText(report).contains(QStringLiteral(" MB → ")));

        QVERIFY2(DeleteCategories(db, {2}, error), qPrintable(error));
        // Of the 15000 rows left, 10000 belong to category 2, so about a third of the file should
        // remain. This holds for the converted store too, which couldn't have shrunk in its old
        // mode.
        QVERIFY(fileSize(db) < report.sizeAfter / 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=1")).toInt(), 5000);
    }

    // A server store needs no compacting: it says so and changes nothing.
    void compactionOnAServerIsNotNeeded()
    {
        if (!TestServer::wanted())
            QSKIP("A server store: PostgreSQL only.");
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        CompactionReport report;
        QString error;
        // Having nothing to do counts as success, not as an error, so callers must look at needed
        // to learn whether any work was done.
        QVERIFY2(CompactStore(db, report, error), qPrintable(error));
        QVERIFY(!report.needed);
        QVERIFY(!report.converted);
        QVERIFY(CompactionSummaryText(report).contains(QStringLiteral("autovacuum")));
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("opens");
        QTest::newRow("jet string, relative path")
            << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB2.MDB;Persist Security Info=False") << true;
        // Key names match in any letter case, and the quotes around a value are not part of it.
        QTest::newRow("quoted source, other case") << QStringLiteral("provider=x;DATA SOURCE=\"DB2.MDB\"") << true;
        QTest::newRow("utf-16 link file") << QStringLiteral("FILE NAME=link16.udl") << true;
        QTest::newRow("utf-8 link file") << QStringLiteral("FILE NAME=link8.udl") << true;
        QTest::newRow("no data source") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0") << false;
        QTest::newRow("missing link file") << QStringLiteral("FILE NAME=nowhere.udl") << false;
        // SQLite would by default make a new file for an unknown name. A connection string that
        // names no existing database has to be refused instead.
        QTest::newRow("missing database") << QStringLiteral("Data Source=Data.mdb") << false;
    }
    void connectionStrings()
    {
        if (TestServer::wanted())
            QSKIP("Connection strings naming a database file: SQLite only.");
        QFETCH(QString, connection);
        QFETCH(bool, opens);
        Database db;
        StoreFailure failure;
        // Opening the store first makes DB2.MDB in the data folder, which the good strings then
        // name. The relative names, of database and link files alike, are looked up in that
        // folder.
        QVERIFY(OpenStore(db, failure));
        QString error;
        const QString link = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DB2.MDB\r\n")
                                 .arg(m_home);
        QFile f16(m_home + QStringLiteral("/link16.udl"));
        QVERIFY(f16.open(QIODevice::WriteOnly));
        // The mark FF FE announces little-endian UTF-16 and has to come first. The text follows as
        // raw code units, two bytes each, hence size() * 2. The UTF-8 file below is written
        // without a mark.
        f16.write("\xff\xfe");
        f16.write(reinterpret_cast<const char *>(link.utf16()), link.size() * 2);
        f16.close();
        QFile f8(m_home + QStringLiteral("/link8.udl"));
        QVERIFY(f8.open(QIODevice::WriteOnly));
        f8.write(link.toUtf8());
        f8.close();

        QCOMPARE(TestConnection(db, connection, error), opens);
        // The database was open before the call, so a refused string must also close the
        // connection that worked until then. An error text appears exactly when the call fails.
        QCOMPARE(db.isOpen(), opens);
        QCOMPARE(error.isEmpty(), opens);
        if (opens)
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
    }

    // Amounts read back in shortest form, text that is no number becomes
    // NULL: the import's row inserts on either engine.
    void amountsFromText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored"); // as text; "NULL" for none
        QTest::newRow("two decimals") << QStringLiteral("12.50") << QStringLiteral("12.5");
        QTest::newRow("tenths stay tenths") << QStringLiteral("0.3") << QStringLiteral("0.3");
        QTest::newRow("whole") << QStringLiteral("10.00") << QStringLiteral("10");
        QTest::newRow("negative") << QStringLiteral("-3") << QStringLiteral("-3");
        QTest::newRow("word") << QStringLiteral("abc") << QStringLiteral("NULL");
        QTest::newRow("empty") << QString() << QStringLiteral("NULL");
        // The whole text has to be a number. A plain SQLite CAST would take the leading digits and
        // store 12.
        QTest::newRow("number then word") << QStringLiteral("12abc") << QStringLiteral("NULL");
    }
    void amountsFromText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        QString error;
        {
            RowInserter inserter(db);
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"), {QStringLiteral("商品名称"), QStringLiteral("商品价格")}, error),
                     qPrintable(error));
            // The row for an empty cell holds a null QString, which would be bound as NULL and
            // prove nothing. It is turned into an empty text, so that the store has to do the
            // conversion to NULL.
            QVERIFY2(inserter.insert({QStringLiteral("row"), cell.isNull() ? QStringLiteral("") : cell}, error),
                     qPrintable(error));
            QVERIFY2(inserter.commit(error), qPrintable(error));
        }
        const QVariant value = db.scalar(QStringLiteral("SELECT 商品价格 FROM BaseData"));
        QCOMPARE(value.isNull() ? QStringLiteral("NULL") : value.toString(), stored);
        // Texts built from an amount inside a statement show it the same way.
        const QVariant joined = db.scalar(QStringLiteral("SELECT 商品价格||'' FROM BaseData"));
        // Joining NULL with a text gives NULL again, so the expected value stays the same. For
        // '10.00' this is stricter than the read above: SQLite would show a REAL as 10.0 here,
        // while the text must be 10.
        QCOMPARE(joined.isNull() ? QStringLiteral("NULL") : joined.toString(), stored);
    }

    // Rows sent in batches (on a server) arrive whole and in order across a
    // batch boundary, texts and numbers as one row at a time would store
    // them; keys given with the rows (a migration) move the counter past
    // them for the next plain insert.
    // Numbers given as numbers go by COPY on a server; a text in a number
    // column makes its batch go by statement, for the server to mend it.
    void batchedRowsArriveWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("numberTexts");
        // The 5 is the number of columns the test prepares below and has to change along with
        // them. The batch size depends on it, and with a wrong size the rows would miss the
        // boundary they are meant to hit.
        const int batch = RowInserter::rowsPerStatement(5);
        for (const bool numberTexts : {false, true}) {
            const char *how = numberTexts ? ", texts in number columns" : ", numbers";
            QTest::addRow("one%s", how) << 1 << numberTexts;
            QTest::addRow("a full batch%s", how) << batch << numberTexts;
            QTest::addRow("one more than a batch%s", how) << batch + 1 << numberTexts;
        }
    }
    void batchedRowsArriveWhole()
    {
        QFETCH(int, rows);
        QFETCH(bool, numberTexts);
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        // A null text is stored as NULL, as binding it does; an empty one as
        // empty; what a COPY row would take for an escape, a NULL marker or
        // its end arrives as written.
        const QStringList titles = {QStringLiteral("a\"b,{c}\\d 'e'"), QStringLiteral("NULL"), QString(),
                                    QStringLiteral("行\r\n二"), QStringLiteral(""), QStringLiteral("\\N"),
                                    QStringLiteral("\\.\n\\."), QStringLiteral("\t\\t\\\\")};
        // Eight texts and one more kind for a QVariant without a value. For i = 2 the title is a
        // null QString, for i = 4 an empty one, for i = 8 the empty QVariant, and i = 9 starts
        // again with the first text.
        const int kinds = int(titles.size()) + 1;
        const auto title = [&](int i) {
            return i % kinds == kinds - 1 ? QVariant() : QVariant(titles.at(i % kinds % (kinds - 1)));
        };
        const auto price = [&](int i) {
            // Each third row, from 0 on, has no usable price: either the text 'abc' or no value,
            // and both must be stored as NULL. The others, such as 1.25 for i = 1, are exact in
            // binary, so they can be compared without a tolerance.
            return i % 3 != 0 ? QVariant(i + 0.25) : numberTexts ? QVariant(QStringLiteral("abc")) : QVariant();
        };
        // With numberTexts, odd rows send their number as text, '3' for i = 3, while even rows
        // send an int. Both kinds share one batch and must read back alike.
        const auto quantity = [&](int i) { return numberTexts && i % 2 ? QVariant(QString::number(i)) : QVariant(i); };
        QString error;
        {
            RowInserter inserter(db);
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"),
                                      {QStringLiteral("商品名称"), QStringLiteral("商品价格"), QStringLiteral("商品数量"),
                                       QStringLiteral("选择"), QStringLiteral("cID")},
                                      error),
                     qPrintable(error));
            for (int i = 0; i < rows; ++i) {
                QVERIFY2(inserter.insert({title(i), price(i), quantity(i), i % 4 == 1 ? QVariant(5) : QVariant(), 7}, error),
                         qPrintable(error));
            }
            QVERIFY2(inserter.commit(error), qPrintable(error));
        }
        QSqlQuery q = db.exec(QStringLiteral("SELECT bID, 商品名称, 商品价格, 商品数量, 选择, cID FROM BaseData ORDER BY bID"));
        int i = 0;
        for (; q.next(); ++i) {
            // The table starts out empty, so keys run from 1 in the order of the insert calls. A
            // batch stored out of order would show up here.
            QCOMPARE(q.value(0).toInt(), i + 1);
            // Two checks are needed for a null title: in Qt 6 a QVariant that holds a null QString
            // is not null itself. An empty text is neither, so it must come back as not NULL.
            QCOMPARE(q.value(1).isNull(), title(i).isNull() || title(i).toString().isNull());
            QCOMPARE(q.value(1).toString(), title(i).toString());
            if (i % 3 == 0)
                QVERIFY(q.value(2).isNull());
            else
                QCOMPARE(q.value(2).toDouble(), i + 0.25);
            QCOMPARE(q.value(3).toString(), QString::number(i));
            QCOMPARE(q.value(4).toInt(), i % 4 == 1 ? -1 : 0);
            QCOMPARE(q.value(5).toInt(), 7);
        }
        // The loop just ends when rows run out, so missing rows would go unnoticed without this
        // count.
        QCOMPARE(i, rows);

        {
            RowInserter inserter(db);
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"), {QStringLiteral("bID"), QStringLiteral("商品名称")}, error),
                     qPrintable(error));
            // The keys leave a gap after the stored rows: with rows = 1 they are 101, 102 and 103,
            // and the next plain insert must get 104. PostgreSQL doesn't advance a sequence for
            // keys given by hand, so without help from the inserter the key would come from the
            // old count.
            for (int key = rows + 100; key < rows + 103; ++key)
                QVERIFY2(inserter.insert({key, QStringLiteral("copied")}, error), qPrintable(error));
            QVERIFY2(inserter.commit(error), qPrintable(error));
        }
        const qint64 next = db.insertRow(QStringLiteral("INSERT INTO BaseData(商品名称) VALUES(?)"), {QStringLiteral("new")},
                                         QStringLiteral("bID"));
        QCOMPARE(next, qint64(rows + 103));
    }

    // On a server, numbers given as numbers go by COPY and are stored as a
    // batch the server mends stores them: an amount column keeps 15 digits
    // of a fraction (it passes a double precision value), a price column the
    // double itself, a bit column reads -1 for any other number.
    void copiedNumbersMatchMendedOnes()
    {
        if (!TestServer::wanted())
            QSKIP("Rows go by COPY on a server store only.");
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        // Each row holds an amount, a price and a bit value, in the order of the columns prepared
        // below. 0.1 + 0.2 is the double 0.30000000000000004, which fifteen digits shorten to 0.3,
        // so the two columns treat it differently. 9007199254740993 is 2 to the power of 53 plus
        // 1, the first whole number a double can't hold.
        const QVector<QVector<QVariant>> values = {
            {0.1 + 0.2, 0.1 + 0.2, 0},
            {1.2345678901234567, 1.2345678901234567, 1},
            {qint64(900719925474099), qint64(9007199254740993), -1},
            {-2.5e-7, 1e300, qint64(5)},
            {123456789.123456789, -0.0, qint64(7)},
            {QVariant(), QVariant(), QVariant()},
        };
        // The same rows twice: by COPY, and in a batch that a text in a
        // number column sends by statement.
        for (const QString &title : {QStringLiteral("copied"), QStringLiteral("mended")}) {
            RowInserter inserter(db);
            QString error;
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"),
                                      {QStringLiteral("商品名称"), QStringLiteral("商品数量"), QStringLiteral("商品价格"),
                                       QStringLiteral("选择")},
                                      error),
                     qPrintable(error));
            for (const QVector<QVariant> &row : values)
                QVERIFY2(inserter.insert(QVector<QVariant>{title} + row, error), qPrintable(error));
            // This row is there to send the whole batch by statement, so it must go in before
            // commit. Its title differs from the others, which keeps it out of the comparison of
            // the two lists.
            if (title == QLatin1String("mended"))
                QVERIFY2(inserter.insert({QStringLiteral("text"), QStringLiteral("abc"), QStringLiteral("abc"), 0}, error),
                         qPrintable(error));
            QVERIFY2(inserter.commit(error), qPrintable(error));
        }
        // The server itself turns the numbers into text, so the lists show the stored digits and
        // not what the driver makes of them on reading.
        const auto stored = [&](const QString &title) {
            QStringList texts;
            QSqlQuery q = db.exec(QStringLiteral("SELECT 商品数量||'', 商品价格||'', 选择||'' FROM BaseData "
                                                 "WHERE 商品名称=? ORDER BY bID"),
                                  {title});
            while (q.next())
                texts << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                        + q.value(2).toString();
            return texts;
        };
        const QStringList copied = stored(QStringLiteral("copied"));
        // Two empty lists would also be equal, so the number of rows is checked before the
        // contents are compared.
        QCOMPARE(copied.size(), values.size());
        QCOMPARE(copied, stored(QStringLiteral("mended")));
        // Both amounts became NULL and add nothing to the text, and the bit column reads 0, which
        // leaves the two separators and the 0.
        QCOMPARE(stored(QStringLiteral("text")), QStringList({QStringLiteral("||0")}));
    }

    // A batch the server refuses (no text may hold a NUL character) is
    // dropped whole and names the row it stopped at; only the caller's
    // transaction fails, and after its rollback the connection takes rows
    // again.
    void refusedBatchNamesItsRow()
    {
        if (!TestServer::wanted())
            QSKIP("Rows go in batches on a server store only.");
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        QSqlDatabase connection = db.connection();
        QString error;
        // The transaction is begun here, on the same connection the inserter uses, so ending it is
        // this test's task and not the inserter's.
        QVERIFY(connection.transaction());
        {
            RowInserter inserter(db);
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"), {QStringLiteral("商品名称"), QStringLiteral("商品数量")},
                                      error),
                     qPrintable(error));
            for (int i = 0; i < 5; ++i) {
                const QString title = i == 3 ? QStringLiteral("a") + QChar(0) + QStringLiteral("b") : QStringLiteral("ok");
                // Even the row with the NUL character is accepted, because insert only collects
                // rows while the batch isn't full. A true result doesn't mean that the row has
                // been stored.
                QVERIFY2(inserter.insert({title, i}, error), qPrintable(error));
            }
            QVERIFY(!inserter.flush(error));
            QVERIFY2(error.contains(QStringLiteral("0x00")), qPrintable(error));
            // Rows are counted from 0 in the order of the insert calls, so the number equals the i
            // of the bad title, although the whole batch was sent at once.
            QCOMPARE(inserter.failedRow(), qint64(3));
        }
        // After an error PostgreSQL refuses further statements until the transaction ends, so the
        // next inserter could not work without this rollback.
        QVERIFY(connection.rollback());
        {
            RowInserter inserter(db);
            QVERIFY2(inserter.prepare(QStringLiteral("BaseData"), {QStringLiteral("商品名称")}, error), qPrintable(error));
            QVERIFY2(inserter.insert({QStringLiteral("after")}, error), qPrintable(error));
            QVERIFY2(inserter.commit(error), qPrintable(error));
        }
        // All titles joined together give just this one, so none of the 'ok' rows of the refused
        // batch was kept, neither those before the bad row nor the one after it.
        QCOMPARE(db.scalar(QStringLiteral("SELECT string_agg(商品名称, ',') FROM BaseData")).toString(),
                 QStringLiteral("after"));
    }

    void serverUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("parts"); // user|host|port|database
        // A port that isn't given is expected as -1, and a missing user or host as an empty text.
        // Refused rows leave the parts empty because the test returns before reading them.
        QTest::newRow("full") << QStringLiteral("postgresql://shop@db.example:5433/catalogue") << true
                              << QStringLiteral("shop|db.example|5433|catalogue");
        QTest::newRow("no port") << QStringLiteral("postgresql://shop@10.0.0.5/catalogue") << true
                                 << QStringLiteral("shop|10.0.0.5|-1|catalogue");
        QTest::newRow("short scheme, no user") << QStringLiteral("postgres://db/catalogue") << true
                                               << QStringLiteral("|db|-1|catalogue");
        QTest::newRow("local socket") << QStringLiteral("postgresql:///catalogue") << true
                                      << QStringLiteral("||-1|catalogue");
        QTest::newRow("encoded name") << QStringLiteral("postgresql://shop@db/%E5%BA%97") << true
                                      << QStringLiteral("shop|db|-1|店");
        QTest::newRow("password refused") << QStringLiteral("postgresql://shop:secret@db/catalogue") << false << QString();
        QTest::newRow("no database") << QStringLiteral("postgresql://shop@db/") << false << QString();
        QTest::newRow("options") << QStringLiteral("postgresql://shop@db/catalogue?sslmode=require") << false << QString();
        QTest::newRow("not a server") << QStringLiteral("Data Source=DB2.MDB") << false << QString();
    }
    void serverUrls()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, parts);
        PostgreSqlTarget target;
        QString error;
        // The reason is empty exactly when the text is accepted, so callers may show error without
        // asking further.
        QCOMPARE(ParsePostgreSqlUrl(text, target, error), valid);
        QCOMPARE(error.isEmpty(), valid);
        if (!valid) {
            // A refused password never shows in the reason.
            QVERIFY(!error.contains(QStringLiteral("secret")));
            return;
        }
        QCOMPARE(QStringList({target.userName, target.hostName, QString::number(target.port), target.databaseName})
                     .join(QLatin1Char('|')),
                 parts);
        // The text the program shows and saves reads back to the same target.
        PostgreSqlTarget again;
        // Names are encoded again when the text is built: the database 店 has to survive the round
        // trip, and a port of -1 must not be written out as a number. Comparing the two built
        // texts covers all the parts that appear in them.
        QVERIFY(ParsePostgreSqlUrl(PostgreSqlUrl(target), again, error));
        QCOMPARE(PostgreSqlUrl(again), PostgreSqlUrl(target));
    }

    // The connection text chooses the engine; a database the server lacks
    // fails with the server's words and leaves the connection closed.
    void serverStoreConnects()
    {
        if (!TestServer::wanted())
            QSKIP("Needs the PostgreSQL test server.");
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        QCOMPARE(db.engine(), DatabaseEngine::PostgreSQL);
        QCOMPARE(db.serverUrl(), m_server->url());
        QVERIFY(db.databasePath().isEmpty());

        PostgreSqlTarget target;
        QString error;
        QVERIFY(ParsePostgreSqlUrl(m_server->url(), target, error));
        target.databaseName += QStringLiteral("_missing");
        // Only the database name was changed, so the server can be reached and does the refusing
        // itself. Its message has to name the missing database.
        QVERIFY(!TestConnection(db, PostgreSqlUrl(target), error));
        QVERIFY2(error.contains(target.databaseName), qPrintable(error));
        QVERIFY(!db.isOpen());
        // A failed attempt also puts the engine back to SQLite, so engine() doesn't tell which
        // kind of connection was tried last.
        QCOMPARE(db.engine(), DatabaseEngine::SQLite);
        // The same Database object must be able to connect again after the failure. The lower-case
        // table name in the query below finds DataType as well, which PostgreSQL wouldn't do by
        // itself for a name stored in mixed case.
        QVERIFY(TestConnection(db, m_server->url(), error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM datatype")).toInt(), 6);
    }

private:
    // Held by pointer so that each test gets a new one: init makes it and cleanup destroys it.
    std::unique_ptr<TestServer::StoreOnServer> m_server;
    // One folder for the whole run, with the case folders inside. QTemporaryDir deletes it with
    // its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Data folder path of the running test, set by init. The folder itself may not exist yet.
    QString m_home;
    int m_case = 0;
};

QTEST_GUILESS_MAIN(TestStoreSchema)
#include "tst_store_schema.moc"
