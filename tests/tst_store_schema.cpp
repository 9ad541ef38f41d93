#include "core/store/Category.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/StartupErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class TestStoreSchema : public QObject
{
    Q_OBJECT

private:
    QStringList tablesIn(const Database &db)
    {
        QStringList names;
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY rowid"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    QStringList columnsOf(const Database &db, const QString &table)
    {
        QStringList names;
        QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        DataFolder::setOverride(m_home);
    }
    void cleanupTestCase() { DataFolder::clearOverride(); }

    void restartAdviceText()
    {
        const QString restart = RestartAdviceText(QStringLiteral("H"), QStringLiteral("D"));
        QCOMPARE(restart, QStringLiteral("H\r\nD\r\n\r\n请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
                     + MakerContactLines());
    }

    void firstStartCreatesNineTablesAndSeeds()
    {
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        QVERIFY(QFile::exists(m_home + QStringLiteral("/DB2.MDB")));
        QCOMPARE(tablesIn(db), QStringList({QStringLiteral("Category"), QStringLiteral("DataType"),
                                            QStringLiteral("BaseData"), QStringLiteral("BabyData"),
                                            QStringLiteral("BabyNewData"), QStringLiteral("PPData"),
                                            QStringLiteral("YAData"), QStringLiteral("ImFile"),
                                            QStringLiteral("ExFile")}));
        for (const TableDef &table : StoreTables())
            QCOMPARE(columnsOf(db, table.tableName()), table.columnNames());
        QCOMPARE(columnsOf(db, QStringLiteral("BabyData")).size(), 81);
        QCOMPARE(columnsOf(db, QStringLiteral("BabyNewData")).size(), 72);
        QCOMPARE(columnsOf(db, QStringLiteral("PPData")).at(45), QStringLiteral("7天免邮包退"));

        QSqlQuery q = db.exec(QStringLiteral("SELECT tID, tName, tTableName FROM DataType ORDER BY tID"));
        QStringList seeds;
        while (q.next())
            seeds << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                    + q.value(2).toString();
        QCOMPARE(seeds, QStringList({QStringLiteral("0 自定义CSV文件 BaseData"), QStringLiteral("1 淘宝助理CSV文件 BabyData"),
                                     QStringLiteral("2 拍拍助理CSV文件 PPData"), QStringLiteral("3 有啊助理CSV文件 YAData"),
                                     QStringLiteral("4 ShopEx数据文件 SEData"), QStringLiteral("5 EcShop数据文件 ESData")}));

        // A second start changes nothing: no table is made again, DataType is not reseeded.
        // (A hidden category is an unfinished import's and goes at start-up.)
        db.exec(QStringLiteral("INSERT INTO Category(cName,isVisible) VALUES('kept',-1)"));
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
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称) VALUES('keep me')"));
        db.exec(QStringLiteral("DROP TABLE BabyNewData"));
        // A table named in other letter case counts as present.
        db.exec(QStringLiteral("DROP TABLE PPData"));
        db.exec(QStringLiteral("CREATE TABLE ppdata(x)"));
        QList<bool> exists;
        QString error;
        QVERIFY(CheckTablesExist(db, {QStringLiteral("BabyNewData"), QStringLiteral("PPData")}, exists, error));
        QCOMPARE(exists, QList<bool>({false, true}));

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
        db.exec(QStringLiteral("DROP TABLE ImFile"));
        db.exec(QStringLiteral("DROP TABLE ExFile"));
        // An index squatting on the name makes CREATE TABLE ExFile fail.
        db.exec(QStringLiteral("CREATE INDEX ExFile ON BaseData(cID)"));
        QVERIFY(!CreateMissingTables(db, StoreTableNames(), failure));
        QCOMPARE(failure.heading, QStringLiteral("创建数据表格失败，错误信息："));
        QVERIFY(failure.detail.contains(QStringLiteral("ExFile")));
        QCOMPARE(failure.text(), failure.heading + QStringLiteral("\r\n") + failure.detail);
        QVERIFY(tablesIn(db).contains(QStringLiteral("ImFile")));
    }

    void garbageFileFailsToOpen()
    {
        QDir().mkpath(m_home);
        QFile garbage(m_home + QStringLiteral("/DB2.MDB"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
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
        QVERIFY(!db.isOpen());
    }

    void dataFolderThatIsAFileFailsToCreate()
    {
        QDir().mkpath(QFileInfo(m_home).absolutePath());
        QFile blocker(m_home);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Database db;
        StoreFailure failure;
        QVERIFY(!OpenStore(db, failure));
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
        db.exec(QStringLiteral("UPDATE BaseData SET 选择=5 WHERE 商品名称='a'"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE 商品名称='a'")).toInt(), -1);
        // Keys come from the insert, in rising order.
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(bID) FROM BaseData")).toInt(), 3);
        // Numbers in text become numbers; text that is no number becomes NULL.
        db.exec(QStringLiteral("INSERT INTO BaseData(商品名称, 商品价格, 商品数量) VALUES('d', ?, ?)"),
                   {QStringLiteral("10.00"), QStringLiteral("abc")});
        QSqlQuery q = db.exec(QStringLiteral("SELECT 商品价格, typeof(商品价格), 商品数量 FROM BaseData WHERE 商品名称='d'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 10.0);
        QVERIFY(q.value(1).toString() != QStringLiteral("text"));
        QVERIFY(q.value(2).isNull());
    }

    // Deleting a category that holds many rows gives their space back.
    void deletedCategoryShrinksTheFile()
    {
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        const auto fileSize = [&] {
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            return QFileInfo(db.databasePath()).size();
        };
        db.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 20000; ++i)
            db.exec(QStringLiteral("INSERT INTO BaseData(商品名称,商品描述,cID) VALUES(?,?,1)"),
                    {QStringLiteral("listing %1").arg(i), QString(200, QChar(0x8863))});
        db.exec(QStringLiteral("COMMIT"));
        const qint64 full = fileSize();
        QVERIFY(full > 10'000'000);
        QString error;
        QVERIFY2(DeleteCategories(db, {1}, error), qPrintable(error));
        QVERIFY(fileSize() < full / 10);
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("opens");
        QTest::newRow("jet string, relative path")
            << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB2.MDB;Persist Security Info=False") << true;
        QTest::newRow("quoted source, other case") << QStringLiteral("provider=x;DATA SOURCE=\"DB2.MDB\"") << true;
        QTest::newRow("utf-16 link file") << QStringLiteral("FILE NAME=link16.udl") << true;
        QTest::newRow("utf-8 link file") << QStringLiteral("FILE NAME=link8.udl") << true;
        QTest::newRow("no data source") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0") << false;
        QTest::newRow("missing link file") << QStringLiteral("FILE NAME=nowhere.udl") << false;
        QTest::newRow("missing database") << QStringLiteral("Data Source=Data.mdb") << false;
    }
    void connectionStrings()
    {
        QFETCH(QString, connection);
        QFETCH(bool, opens);
        Database db;
        StoreFailure failure;
        QVERIFY(OpenStore(db, failure));
        QString error;
        const QString link = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DB2.MDB\r\n")
                                 .arg(m_home);
        QFile f16(m_home + QStringLiteral("/link16.udl"));
        QVERIFY(f16.open(QIODevice::WriteOnly));
        f16.write("\xff\xfe");
        f16.write(reinterpret_cast<const char *>(link.utf16()), link.size() * 2);
        f16.close();
        QFile f8(m_home + QStringLiteral("/link8.udl"));
        QVERIFY(f8.open(QIODevice::WriteOnly));
        f8.write(link.toUtf8());
        f8.close();

        QCOMPARE(TestConnection(db, connection, error), opens);
        QCOMPARE(db.isOpen(), opens);
        QCOMPARE(error.isEmpty(), opens);
        if (opens)
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
    }

private:
    QTemporaryDir m_dir;
    QString m_home;
    int m_case = 0;
};

QTEST_GUILESS_MAIN(TestStoreSchema)
#include "tst_store_schema.moc"
