/*
 * Tests the store functions that work on listings by kind, id or category, along with the export
 * reader, the snapshots and the job lists. The tests of selection, deletion and snapshots start
 * from addLinkedRows, which puts the same three listings into the four listing tables and the
 * staging table; the four must change together while the staging table serves as the control. The
 * export tests read through a cursor on a server, and leftOpen then asks the connection whether
 * anything was left behind. Failures are expected as a false result with an error text, so the
 * tests check both.
 */
#include "StoreFixture.h"

#include "core/store/ExportRows.h"
#include "core/store/JobList.h"
#include "core/store/ListingSnapshot.h"
#include "core/store/Listings.h"
#include "core/store/SqlDialect.h"
#include "core/store/TableDefs.h"

class TestListings : public QObject
{
    Q_OBJECT

private:
    // Rows with listing ids 12 and 13 in the four listing tables and the staging
    // table; 13 checked. A listing 30 of category 2 is checked too.
    static void addLinkedRows(const StoreFixture &store)
    {
        // BabyNewData is the staging table. It gets the same rows although ListingTables does not
        // name it, so a change that reaches too far becomes visible.
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"),
                                     QStringLiteral("PPData"), QStringLiteral("YAData"),
                                     QStringLiteral("BabyNewData")}) {
            // No flag is given here, and the column then reads 0, which makes 12 the unchecked
            // listing.
            store.insert(table, {{QStringLiteral("bID"), 12}, {QStringLiteral("cID"), 1}});
            store.insert(table, {{QStringLiteral("bID"), 13}, {QStringLiteral("cID"), 1},
                                 {QStringLiteral("选择"), -1}});
            store.insert(table, {{QStringLiteral("bID"), 30}, {QStringLiteral("cID"), 2},
                                 {QStringLiteral("选择"), -1}});
        }
    }
    // 选择 of listings 12, 13 and 30 in one table, e.g. "-1,0,-1".
    static QString flags(const StoreFixture &store, const QString &table)
    {
        // Sorting by bID fixes the places: first 12, then 13, then 30. Straight after
        // addLinkedRows the result is "0,-1,-1".
        return store.column(QStringLiteral("SELECT 选择 FROM ") + table + QStringLiteral(" ORDER BY bID"));
    }

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void kindLookups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // The number in each row is the stored value of the kind, which the test casts to
        // DataKind.
        QTest::newRow("general") << 0 << "BaseData" << "bID" << "商品名称";
        QTest::newRow("taobao 4") << 1 << "BabyData" << "ID" << "宝贝名称";
        QTest::newRow("taobao 5") << 2 << "BabyNewData" << "bID" << "宝贝名称";
        QTest::newRow("paipai") << 3 << "PPData" << "pID" << "商品名称";
        QTest::newRow("youa") << 4 << "YaData" << "ID" << "宝贝名称";
        // 9 is no known kind. The table falls back to the one of kind 4, while the key and name
        // columns fall back to those of the general kind.
        QTest::newRow("other") << 9 << "YaData" << "bID" << "商品名称";
    }
    void kindLookups()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(TableNameOfKind(DataKind(kind)), table);
        QCOMPARE(KeyColumnOfKind(DataKind(kind)), key);
        QCOMPARE(NameColumnOfKind(DataKind(kind)), name);
    }

    void codeMaps()
    {
        // The codes map in turn as 1 to 0, 2 to 1, 3 to 3, and both 0 and 7 to 4, so a code
        // without a case of its own ends at the last kind.
        QList<int> views;
        for (const int code : {1, 2, 3, 0, 7})
            views << KindOfViewCode(ViewCodeOfStored(code));
        QCOMPARE(views, QList<int>({0, 1, 3, 4, 4}));
        // The formats 0, 1 and 2 give the kinds 1, 2 and 3; format 3 and the unknown -1 both give
        // 0, the general kind.
        QList<int> formats;
        for (const int format : {0, 1, 2, 3, -1})
            formats << KindOfExportFormat(ExportFormat(format));
        QCOMPARE(formats, QList<int>({1, 2, 3, 0, 0}));
        // Stored numbers outside the enumerations fall back; known ones keep their value.
        QCOMPARE(DataKindOfStored(3), KindPaipai);
        // The kinds end at 4, so 5 is the first number past them.
        QCOMPARE(DataKindOfStored(5), KindGeneral);
        // The second argument replaces the general kind as the fallback.
        QCOMPARE(DataKindOfStored(-1, KindTaobao4), KindTaobao4);
        QCOMPARE(ExportFormatOfStored(3), FormatGeneral);
        // An unknown format falls back to Taobao 4 and not to the general one, unlike an unknown
        // kind.
        QCOMPARE(ExportFormatOfStored(4), FormatTaobao4);
        // A view code is kept even when it is unknown, so KindOfViewCode has to cope with any
        // number, as the 7 above shows.
        QCOMPARE(int(ViewCodeOfStored(7)), 7);
        QCOMPARE(ListingTables(), QStringList({QStringLiteral("BaseData"), QStringLiteral("BabyData"),
                                               QStringLiteral("PPData"), QStringLiteral("YAData")}));
    }

    // Every list names real columns of its table, in the file's order.
    void columnLists_data()
    {
        // The count covers the list itself, without the two columns that the test adds to the
        // statement.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("forExport");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("4.x import") << 1 << false << 52 << "宝贝名称" << "图片5";
        QTest::newRow("4.x export") << 1 << true << 46 << "宝贝名称" << "宝贝链接";
        QTest::newRow("5.x import") << 2 << false << 68 << "宝贝名称" << "图片5";
        QTest::newRow("5.x export") << 2 << true << 63 << "宝贝名称" << "关联线下服务";
        QTest::newRow("paipai") << 3 << false << 46 << "id" << "7天免邮包退";
        QTest::newRow("paipai export") << 3 << true << 46 << "id" << "7天免邮包退";
        QTest::newRow("general") << 0 << true << 27 << "商品名称" << "商家编码";
    }
    void columnLists()
    {
        QFETCH(int, kind);
        QFETCH(bool, forExport);
        QFETCH(int, columns);
        QFETCH(QString, first);
        QFETCH(QString, last);
        StoreFixture store;
        // The list starts with SELECT and has no FROM, so callers can add further columns before
        // naming the table.
        const QString list = ColumnListOfKind(DataKind(kind), forExport);
        // The condition is never true, so no row is read, but the result still describes its
        // columns. A name in the list that the table lacks makes the statement fail.
        QSqlQuery q = store.db().exec(list + QStringLiteral(",cID,选择 from ") + TableNameOfKind(DataKind(kind))
                                         + QStringLiteral(" Where 1=0"));
        const QSqlRecord record = q.record();
        // The two extra columns are the added cID and 选择.
        QCOMPARE(record.count(), columns + 2);
        QCOMPARE(record.fieldName(0), first);
        QCOMPARE(record.fieldName(columns - 1), last);
        // Seven characters are cut off, the word SELECT and its space, so that the first name
        // stands alone in the split list.
        const QStringList names = list.mid(7).split(QLatin1Char(','));
        // The column belongs to three of the four Taobao lists; the 4.x export is the one without
        // it.
        if (kind == 1 || kind == 2)
            QCOMPARE(names.contains(QStringLiteral("闪电发货")), !(kind == 1 && forExport));
    }

    void columnListsKeepTheirExactText()
    {
        // Spacing counts here: this list has blanks after some commas, and a change that tidied
        // them would fail the test.
        QVERIFY(ColumnListOfKind(KindPaipai, false).startsWith(QStringLiteral("SELECT id, 商品名称, 出售方式, 商品类目,")));
        // The last name starts with a digit and therefore needs its brackets to be read as a
        // column name.
        QVERIFY(ColumnListOfKind(KindPaipai, false).endsWith(QStringLiteral(" 版本,货到付款运费模板,快速发货,[7天免邮包退]")));
        // In the export list 自动重发 follows 保修 directly; the import list below has 闪电发货 between
        // them.
        QVERIFY(ColumnListOfKind(KindTaobao4, true).contains(QStringLiteral(",保修,自动重发,放入仓库,")));
        QVERIFY(ColumnListOfKind(KindTaobao4, false).contains(QStringLiteral(",保修,闪电发货,自动重发,")));
        // Youa has no list of its own and receives the general one.
        QCOMPARE(ColumnListOfKind(KindYoua, false), ColumnListOfKind(KindGeneral, false));
    }

    void hasListingsAsksTheKindsTable()
    {
        StoreFixture store;
        // A failed call also comes out as false, so the warning is what tells an error from an
        // empty category.
        auto has = [&store](DataKind kind, int categoryId) {
            bool rows = false;
            QString error;
            if (!HasListings(store.db(), kind, categoryId, rows, error))
                qWarning("HasListings: %s", qPrintable(error));
            return rows;
        };
        // Category 4 has a staging row only and category 5 a Paipai row only, so each answer
        // depends on the right table being asked.
        store.insert(QStringLiteral("BabyNewData"), {{QStringLiteral("cID"), 4}});
        store.insert(QStringLiteral("PPData"), {{QStringLiteral("cID"), 5}});
        QVERIFY(!has(KindTaobao5, 4)); // the staging table does not count
        QVERIFY(has(KindPaipai, 5));
        QVERIFY(!has(KindPaipai, 4));
        // One row in BabyData turns the answer for both Taobao kinds to true, while the general
        // kind still finds nothing in its own table.
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("cID"), 4}});
        QVERIFY(has(KindTaobao5, 4));
        QVERIFY(has(KindTaobao4, 4));
        QVERIFY(!has(KindGeneral, 4));
    }

    // On PostgreSQL, whether the reader left a cursor or a transaction of
    // its own open on the connection (SQLite keeps neither).
    static QString leftOpen(const StoreFixture &store)
    {
        // An empty text means nothing was left open, so callers compare with QString().
        if (store.db().engine() == DatabaseEngine::SQLite)
            return QString();
        QString left, error;
        // If the check itself fails, its error text is returned, which is not empty either and so
        // fails the caller's comparison.
        const bool ok = RunStoreCall(error, [&] {
            // pg_cursors lists the cursors open in the current session, so the query has to run on
            // the reader's own connection.
            if (store.db().scalar(QStringLiteral("SELECT count(*) FROM pg_cursors")).toInt() > 0)
                left += QStringLiteral("a cursor ");
            if (store.db().scalar(SqlDialect::insideTransactionStatement(store.db().engine())).toBool())
                left += QStringLiteral("a transaction");
        });
        return ok ? left : error;
    }

    // An export's rows arrive in file order however many batches of the
    // server's cursor they fill, while other statements run between rows;
    // on a server the description files they name come with them, found or
    // not; a reader that is done, or stopped after one row, leaves nothing
    // open.
    void exportRowsArriveInOrder_data()
    {
        // The numbers sit around the batch size of 2000. Exactly 2000 rows leave no short batch to
        // mark the end, 2001 put a single row into the second batch, and 4500 fill two and part of
        // a third.
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        QTest::newRow("one batch") << 2000;
        QTest::newRow("one past a batch") << 2001;
        QTest::newRow("three batches") << 4500;
    }
    void exportRowsArriveInOrder()
    {
        QFETCH(int, rows);
        // The statement below counts i from 1 to twice the number of rows. Odd i go to category 5
        // and even i to 6, and (i+1)/2 numbers the title by whole division: i=1 gives t1 in
        // category 5, i=2 gives t1 in category 6, i=3 gives t2 in category 5.
        StoreFixture store;
        // Category 5's rows t1..tN, each followed by a row of category 6.
        store.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<")
                        + QString::number(2 * rows)
                        + QStringLiteral(") INSERT INTO BaseData(cID,商品名称,商品描述) SELECT 5+(1-i%2), "
                                         "'t'||((i+1)/2), 'desc/t'||((i+1)/2)||'.htm' FROM n ORDER BY i"));
        const bool server = store.db().engine() == DatabaseEngine::PostgreSQL;
        // The series starts at 3 and is empty when there is just one row, so that case checks a
        // description that is not found.
        if (server) // every third row's file is stored: "d" and the row's number
            store.db().exec(QStringLiteral("INSERT INTO \"StoredDescription\"(\"Path\", \"Bytes\") "
                                           "SELECT 'desc/t'||i||'.htm', convert_to('d'||i, 'UTF8') "
                                           "FROM generate_series(3, ") + QString::number(rows)
                            + QStringLiteral(", 3) AS i"));
        // The reader shares the store's connection with the counts made inside the loop.
        ExportRowReader reader(store.db());
        // Names the description column before open, so that the files can be fetched together with
        // the rows.
        reader.prefetchDescriptions(QStringLiteral("商品描述"));
        QString error;
        QVERIFY2(reader.open(KindGeneral, 5, AllRows, error), qPrintable(error));
        QCOMPARE(reader.record().fieldName(0), QStringLiteral("商品名称"));
        // The position is looked up by name, so the test does not depend on where the column
        // stands in the list.
        const int descriptionColumn = reader.record().indexOf(QStringLiteral("商品描述"));
        int read = 0;
        // Only the first mismatch of each sort is kept and compared after the loop, so one fault
        // gives one message with its row number.
        QString firstOutOfOrder, firstWrongDescription;
        while (reader.next()) {
            ++read;
            const QString title = reader.value(0).toString();
            if (firstOutOfOrder.isEmpty() && title != QStringLiteral("t") + QString::number(read))
                firstOutOfOrder = QString::number(read) + QStringLiteral(": ") + title;
            QByteArray bytes;
            bool found = false;
            // The return value says whether the reader can answer for this path at all; found says
            // whether a file was stored under it.
            const bool answered = reader.prefetchedDescription(reader.value(descriptionColumn).toString(), bytes,
                                                               found);
            // Row 3 expects "d3", row 4 expects nothing.
            const QByteArray expected = read % 3 == 0 ? QByteArray("d").append(QByteArray::number(read)) : QByteArray();
            // On a server the reader must answer for each path, with found and the bytes agreeing
            // with what was stored. On SQLite it must decline, and the other two values are then
            // not looked at.
            if (firstWrongDescription.isEmpty()
                && (answered != server || (server && (found != !expected.isEmpty() || bytes != expected))))
                firstWrongDescription = QString::number(read) + QStringLiteral(": ") + QString::fromLatin1(bytes);
            // At rows 700, 1400 and so on, another statement runs while the reader is in the
            // middle of its own. The rows that follow must still arrive in order.
            if (read % 700 == 0) // as description reads do
                QCOMPARE(store.count(QStringLiteral("BaseData"), QStringLiteral("cID=6")), qint64(rows));
        }
        // next returns false at the end and on an error alike; the error text tells them apart.
        QVERIFY2(reader.errorText().isEmpty(), qPrintable(reader.errorText()));
        QCOMPARE(firstOutOfOrder, QString());
        QCOMPARE(firstWrongDescription, QString());
        // Catches a reader that stops early, for instance at the edge of a batch, with all rows up
        // to there correct.
        QCOMPARE(read, rows);
        reader.close();
        QCOMPARE(leftOpen(store), QString());

        {
            // This reader is dropped after one row without a call to close, so its destructor has
            // to end the cursor and the transaction.
            ExportRowReader stopped(store.db());
            QVERIFY2(stopped.open(KindGeneral, 5, AllRows, error), qPrintable(error));
            QVERIFY(stopped.next());
        }
        QCOMPARE(leftOpen(store), QString());
    }

    // Inside a caller's transaction the reader sees its rows and leaves the
    // transaction to it; a failed open leaves the connection usable.
    void exportRowsInTheCallersTransaction()
    {
        StoreFixture store;
        QSqlDatabase connection = store.db().connection();
        // Begun on the connection itself, so the reader finds a transaction that it did not start.
        QVERIFY(connection.transaction());
        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("cID"), 5}, {QStringLiteral("商品名称"), QStringLiteral("new")}});
        QString error;
        {
            // The inner block destroys the reader before the rollback, which shows that its
            // cleanup leaves the caller's transaction alone.
            ExportRowReader reader(store.db());
            QVERIFY2(reader.open(KindGeneral, 5, AllRows, error), qPrintable(error));
            QVERIFY(reader.next());
            QCOMPARE(reader.value(0).toString(), QStringLiteral("new"));
            QVERIFY(!reader.next());
        }
        QVERIFY(connection.rollback());
        // Had the reader committed on closing, the row would have outlived the rollback.
        QCOMPARE(store.count(QStringLiteral("BaseData")), 0);

        // With its table gone, the statement behind open has to fail.
        store.db().exec(QStringLiteral("DROP TABLE BaseData"));
        ExportRowReader reader(store.db());
        QVERIFY(!reader.open(KindGeneral, 5, AllRows, error));
        QVERIFY2(error.contains(QStringLiteral("BaseData")), qPrintable(error));
        // A reader that failed to open has no rows and may still be asked for one.
        QVERIFY(!reader.next());
        // A transaction begun for the failed open must have been ended as well.
        QCOMPARE(leftOpen(store), QString());
    }

    // A failing statement is reported, never thrown: a closed connection.
    void storeFailuresAreReported()
    {
        // A Database that was never opened makes each call fail in the same way, so one message
        // serves for all.
        Database closed;
        const QString message = QStringLiteral("The database connection is closed.");
        QString error;
        // Starts as true so that the check below proves the call resets it, and does not just
        // leave it alone.
        bool rows = true;
        QVERIFY(!HasListings(closed, KindGeneral, 1, rows, error));
        QCOMPARE(error, message);
        QVERIFY(!rows);
        QVERIFY(!ClearSelection(closed, 1, error));
        QCOMPARE(error, message);
        QVERIFY(!SetSelection(closed, {1}, SelectCheck, error));
        QCOMPARE(error, message);
        QVERIFY(!DeleteListings(closed, {1}, error));
        QCOMPARE(error, message);
        QVERIFY(!AddImportJob(closed, TransferJob(), error));
        QCOMPARE(error, message);
        QList<TransferJob> jobs;
        QVERIFY(!ReadExportJobs(closed, jobs, error));
        QCOMPARE(error, message);
        int count = -1;
        QVERIFY(!CountExportRows(closed, KindGeneral, 0, AllRows, count, error));
        QCOMPARE(error, message);
    }

    void selectionModesActOnFourTables_data()
    {
        // The ids are listing ids, not row ids, and the expected text holds for each of the four
        // tables.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected"); // 选择 of listings 12, 13, 30
        QTest::newRow("check") << QList<int>({12}) << int(SelectCheck) << "-1,-1,-1";
        // Each listing is turned by its own flag: 12 goes from 0 to -1 and 13 from -1 to 0. 30 is
        // not named and keeps its -1.
        QTest::newRow("invert mixed") << QList<int>({12, 13}) << int(SelectInvert) << "-1,0,-1";
        QTest::newRow("uncheck") << QList<int>({13, 30}) << int(SelectUncheck) << "0,0,0";
    }
    void selectionModesActOnFourTables()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        StoreFixture store;
        addLinkedRows(store);
        // Filled beforehand to show that a successful call clears an older error text.
        QString error = QStringLiteral("stale");
        QVERIFY2(SetSelection(store.db(), ids, SelectionMode(mode), error), qPrintable(error));
        QVERIFY(error.isEmpty());
        for (const QString &table : ListingTables())
            QCOMPARE(flags(store, table), expected);
        // The staging table must still show what addLinkedRows wrote, even though it holds the
        // same listing ids.
        QCOMPARE(flags(store, QStringLiteral("BabyNewData")), QStringLiteral("0,-1,-1"));
    }

    // The rows of a grid's statement stand for their listing ids.
    void selectionOfRowsActsOnFourTables_data()
    {
        // The text starts at FROM, so the function can put its own column list before it. The
        // values fill the question marks in order.
        QTest::addColumn<QString>("fromWhere");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rowsFound");
        QTest::addColumn<QString>("expected"); // 选择 of listings 12, 13, 30
        QTest::newRow("check a category's Taobao rows")
            << " FROM [BabyData] WHERE ([cID] = ?)" << QVariantList{1} << int(SelectCheck) << true << "-1,-1,-1";
        // The Paipai table only serves to find listing 13, whose flag then changes in all four
        // tables, from -1 to 0.
        QTest::newRow("invert the filtered Paipai rows")
            << " FROM [PPData] WHERE ([cID] = ?) AND ([bID] = ?)" << QVariantList{1, 13} << int(SelectInvert)
            << true << "0,0,-1";
        QTest::newRow("uncheck another category")
            << " FROM [BaseData] WHERE ([cID] = ?)" << QVariantList{2} << int(SelectUncheck) << true << "0,-1,0";
        // Finding no row is a success: the call returns true, sets found to false and leaves the
        // flags alone.
        QTest::newRow("no rows") << " FROM [BaseData] WHERE ([cID] = ?)" << QVariantList{5} << int(SelectCheck)
                                 << false << "0,-1,-1";
    }
    void selectionOfRowsActsOnFourTables()
    {
        QFETCH(QString, fromWhere);
        QFETCH(QVariantList, values);
        QFETCH(int, mode);
        QFETCH(bool, rowsFound);
        QFETCH(QString, expected);
        StoreFixture store;
        addLinkedRows(store);
        QString error = QStringLiteral("stale");
        // Starts as the opposite of the expected answer, so a call that forgot to set it would
        // fail.
        bool found = !rowsFound;
        QVERIFY2(SetSelectionOfRows(store.db(), fromWhere, values, SelectionMode(mode), found, error),
                 qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(found, rowsFound);
        for (const QString &table : ListingTables())
            QCOMPARE(flags(store, table), expected);
        QCOMPARE(flags(store, QStringLiteral("BabyNewData")), QStringLiteral("0,-1,-1"));
    }

    void selectionOfRowsWithoutListingIdChangesNothing()
    {
        StoreFixture store;
        addLinkedRows(store);
        // The new row has the same category as 12 and 13, so the statement in this test finds all
        // three.
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("cID"), 1}}); // no bID
        QString error;
        bool found = false;
        // One row without a listing id makes the whole call fail; it is not passed over while the
        // others are checked.
        QVERIFY(!SetSelectionOfRows(store.db(), QStringLiteral(" FROM [BabyData] WHERE ([cID] = ?)"), {1},
                                    SelectCheck, found, error));
        QVERIFY(!error.isEmpty());
        // Listing 12 was among the rows found and would have been checked, so its 0 shows that
        // nothing was written.
        for (const QString &table : ListingTables())
            QCOMPARE(store.column(QStringLiteral("SELECT 选择 FROM ") + table + QStringLiteral(" WHERE bID=12")),
                     QStringLiteral("0"));
    }

    // An update keeps number and bit columns in their forms, whichever
    // columns it writes: text that is no number reads NULL, a bit 0 or -1.
    void updatesKeepNumberAndBitForms_data()
    {
        // The values are bound in the order of the columns, and the expected text joins the
        // columns in that order too.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected"); // the columns read back, joined with "/"
        const auto names = [](std::initializer_list<const char16_t *> list) {
            QStringList out;
            for (const char16_t *name : list)
                out << QString::fromUtf16(name);
            return out;
        };
        const QVariant text = QStringLiteral("cheap");
        QTest::newRow("text into a price") << "BaseData" << names({u"商品价格"}) << QVariantList{text} << "NULL";
        QTest::newRow("a number as text into a price")
            << "BaseData" << names({u"商品价格"}) << QVariantList{QStringLiteral("12.5")} << "12.5";
        // Any number other than 0 counts as checked and is stored as -1.
        QTest::newRow("5 into the check flag") << "BaseData" << names({u"选择"}) << QVariantList{5} << "-1";
        // The flag has no third state, so NULL becomes 0, whereas a price may stay NULL.
        QTest::newRow("NULL into the check flag") << "PPData" << names({u"选择"}) << QVariantList{QVariant()} << "0";
        // Both columns are mended in one update: 2 becomes -1 and "many" becomes NULL.
        QTest::newRow("flag and stock at once")
            << "BabyData" << names({u"选择", u"库存计数"}) << QVariantList{2, QStringLiteral("many")} << "-1/NULL";
        // The title is a text column and keeps its value, and the stock given as text is a proper
        // number.
        QTest::newRow("stock beside a title")
            << "BabyData" << names({u"宝贝名称", u"库存计数"}) << QVariantList{QStringLiteral("t"), QStringLiteral("7")}
            << "t/7";
    }
    void updatesKeepNumberAndBitForms()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        StoreFixture store;
        addLinkedRows(store);
        // The definition tells valuePlaceholder the type of each column, which decides how the
        // value is written on the engine in use.
        const TableDef *def = FindTableDef(table);
        QStringList assignments;
        for (const QString &column : columns)
            assignments << column + QLatin1Char('=') + SqlDialect::valuePlaceholder(store.db().engine(), def->column(column));
        // The condition picks listing 13 alone, so each column read below yields one value and not
        // a list.
        store.db().exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QLatin1Char(','))
                            + QStringLiteral(" WHERE bID=13"),
                        values);
        QStringList read;
        for (const QString &column : columns)
            read << store.column(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                                 + QStringLiteral(" WHERE bID=13"));
        QCOMPARE(read.join(QLatin1Char('/')), expected);
    }

    // A store made with the earlier mending triggers (one update trigger
    // testing every column of every updated row) gets today's when it
    // opens, once: opening it again changes nothing.
    void openingReplacesEarlierMendingTriggers()
    {
        if (TestServer::wanted())
            QSKIP("SQLite's mending triggers.");
        StoreFixture store(StoreFixture::KeepDataFolder);
        const Database &db = store.db();
        // Sorted by name, so two readings can be compared as text whatever the order in which the
        // triggers were made.
        const auto triggers = [&] {
            return store.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' "
                                               "AND tbl_name='BaseData' ORDER BY name"));
        };
        // The names in a newly made store are the yardstick for the store mended later.
        const QString today = triggers();
        QVERIFY(today.contains(QStringLiteral("BaseData_mend_选择")));
        // The insert trigger stays; the update triggers are dropped, which makes room for the
        // single one of the earlier form.
        for (const QString &name : today.split(QLatin1Char(','))) {
            if (name != QStringLiteral("BaseData_mend_insert"))
                db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
        }
        db.exec(QStringLiteral("CREATE TRIGGER \"BaseData_mend_update\" AFTER UPDATE ON \"BaseData\" "
                               "WHEN NEW.\"选择\" NOT IN (0,-1) BEGIN UPDATE \"BaseData\" "
                               "SET \"选择\"=iif(\"选择\"=0,0,-1) WHERE rowid=NEW.rowid; END"));

        // The store is opened twice more beside the fixture's own connection. All work on the same
        // database, as the values written through the last one are read back through the first.
        StoreFailure failure;
        Database again;
        QVERIFY2(OpenStore(again, failure), qPrintable(failure.text()));
        // The earlier trigger must be gone as well as today's restored, since its name would
        // otherwise appear in the list.
        QCOMPARE(triggers(), today);
        // SQLite raises this number whenever the schema changes. If the next opening dropped and
        // remade the triggers, the number would differ even though their names were the same.
        const int version = again.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
        again.close();
        Database third;
        QVERIFY2(OpenStore(third, failure), qPrintable(failure.text()));
        QCOMPARE(third.scalar(QStringLiteral("PRAGMA schema_version")).toInt(), version);

        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("bID"), 12}, {QStringLiteral("cID"), 1}});
        // One update touches three mended columns: 3 becomes -1, "x" becomes NULL and "4" is kept
        // as a number.
        third.exec(QStringLiteral("UPDATE BaseData SET 选择=3, 商品价格='x', 商品数量='4' WHERE bID=12"));
        // Joining a NULL with || makes the whole text NULL in SQL, so the price is replaced by a
        // word first.
        QCOMPARE(store.column(QStringLiteral("SELECT 选择 || '/' || coalesce(商品价格, 'NULL') || '/' || 商品数量 "
                                             "FROM BaseData")),
                 QStringLiteral("-1/NULL/4"));
    }

    void clearSelectionKeepsOtherCategories()
    {
        StoreFixture store;
        addLinkedRows(store);
        QString error;
        // Category 1 holds 12 and 13, so 13 loses its check, while 30 in category 2 keeps its own.
        QVERIFY(ClearSelection(store.db(), 1, error));
        for (const QString &table : ListingTables())
            QCOMPARE(flags(store, table), QStringLiteral("0,0,-1"));
    }

    void deleteListingsLeavesCategoriesAndStaging()
    {
        StoreFixture store;
        addLinkedRows(store);
        store.insert(QStringLiteral("Category"), {{QStringLiteral("cName"), QStringLiteral("c")}});
        QString error;
        // An empty list is refused with an error and deletes nothing. It is not taken as a wish to
        // delete all.
        QVERIFY(!DeleteListings(store.db(), {}, error)); // no listing named
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.count(QStringLiteral("BaseData")), 3);

        QVERIFY2(DeleteListings(store.db(), {12, 13}, error), qPrintable(error));
        for (const QString &table : ListingTables())
            QCOMPARE(store.column(QStringLiteral("SELECT bID FROM ") + table), QStringLiteral("30"));
        // The staging rows carry the deleted ids too, and they stay.
        QCOMPARE(store.count(QStringLiteral("BabyNewData")), 3);
        QCOMPARE(store.count(QStringLiteral("Category")), 1);
    }

    // A snapshot of some columns puts back only those columns of rows that
    // still exist; a whole-row snapshot also brings back deleted rows and
    // removes rows added since; an absent one removes the listings' rows.
    void snapshotsPutListingsBack()
    {
        StoreFixture store;
        addLinkedRows(store);
        const Database &db = store.db();
        QString error;
        ListingSnapshot prices;
        // Takes the price of two listings in two tables. Listing 30 is left out, so it can show
        // that a restore goes no further than the ids it was given.
        QVERIFY2(ListingSnapshot::takeColumns(db, {12, 13},
                                              {{QStringLiteral("BaseData"), {QStringLiteral("商品价格")}},
                                               {QStringLiteral("PPData"), {QStringLiteral("价格")}}},
                                              prices, error),
                 qPrintable(error));
        // Changes all three listings, and the flag too, which the snapshot does not hold.
        db.exec(QStringLiteral("UPDATE BaseData SET 商品价格=9.9, 选择=0"));
        db.exec(QStringLiteral("UPDATE PPData SET 价格=9.9"));
        // Restoring columns updates rows but does not insert them, so this row has to stay away.
        db.exec(QStringLiteral("DELETE FROM PPData WHERE bID=13"));
        QVERIFY2(prices.restore(db, error), qPrintable(error));
        // 12 and 13 had no price when the snapshot was taken and get their NULL back; 30 keeps
        // 9.9.
        QCOMPARE(store.column(QStringLiteral("SELECT 商品价格 FROM BaseData ORDER BY bID")),
                 QStringLiteral("NULL,NULL,9.9"));
        QCOMPARE(flags(store, QStringLiteral("BaseData")), QStringLiteral("0,0,0")); // not in the snapshot
        QCOMPARE(store.column(QStringLiteral("SELECT bID FROM PPData ORDER BY bID")), QStringLiteral("12,30"));

        ListingSnapshot rows;
        // Taken after the deletion above, so the snapshot records that 13 has no Paipai row.
        QVERIFY2(ListingSnapshot::takeRows(db, {12, 13}, rows, error), qPrintable(error));
        // Sorted by the table's own ID and not by bID, so a row put back under a new ID could
        // change the order.
        const QString before = store.column(QStringLiteral("SELECT bID||':'||cID||':'||选择 FROM BabyData ORDER BY ID"));
        QVERIFY2(DeleteListings(db, {12}, error), qPrintable(error));
        // A second Taobao row for 13, in another category. The restore has to remove it, as the
        // snapshot knows just the one.
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("bID"), 13}, {QStringLiteral("cID"), 5}});
        QVERIFY2(rows.restore(db, error), qPrintable(error));
        QCOMPARE(store.column(QStringLiteral("SELECT bID||':'||cID||':'||选择 FROM BabyData ORDER BY ID")), before);
        // 12 is back, and 13 is still absent because it was absent in the snapshot.
        QCOMPARE(store.column(QStringLiteral("SELECT bID FROM PPData ORDER BY bID")), QStringLiteral("12,30"));

        // Stands for listings that did not exist before, so restoring it means deleting their
        // rows; the staging row is left alone.
        QVERIFY2(ListingSnapshot::absentRows({12}).restore(db, error), qPrintable(error));
        for (const QString &table : ListingTables())
            QCOMPARE(store.count(table, QStringLiteral("bID=12")), 0);
        QCOMPARE(store.count(QStringLiteral("BabyNewData"), QStringLiteral("bID=12")), 1);

        // A failing restore changes nothing.
        db.exec(QStringLiteral("DROP TABLE YAData"));
        // The snapshot still holds the rows of 12, so this restore would bring them back if the
        // missing table did not stop it.
        QVERIFY(!rows.restore(db, error));
        QVERIFY(!error.isEmpty());
        // 12 was removed just before, and a count of 1 would mean that the tables handled before
        // the failure had kept their changes.
        QCOMPARE(store.count(QStringLiteral("BaseData"), QStringLiteral("bID=12")), 0);
    }

    void jobListsStoreTextsUnchanged()
    {
        StoreFixture store;
        QString error;
        // The text closes a quoted string and goes on with a statement. Stored as a plain value it
        // comes back whole, and the table keeps its rows.
        const QString name = QStringLiteral("O'Neil'); DELETE FROM ImFile;--");
        // The members are given in order: file path, picture folder, whether to take pictures,
        // category, parent category and category id.
        QVERIFY(AddImportJob(store.db(),
                             {QStringLiteral("C:\\in\\a'b.csv"), QStringLiteral("C:\\pics"), true, name,
                              QStringLiteral("上层"), 7},
                             error));
        QVERIFY(AddImportJob(store.db(), {QStringLiteral("b.csv"), QString(), false, QStringLiteral("b"), QString(), 8},
                             error));
        QVERIFY(AddExportJob(store.db(), {QStringLiteral("out.csv"), QStringLiteral("pics"), true, name, QString(), 9},
                             error));
        // The jobs are sorted by id, so this is the first one added.
        const QVariantMap job = store.row(QStringLiteral("SELECT * FROM ImFile ORDER BY id"));
        QCOMPARE(job.value(QStringLiteral("文件路径")).toString(), QStringLiteral("C:\\in\\a'b.csv"));
        QCOMPARE(job.value(QStringLiteral("分类")).toString(), name);
        QCOMPARE(job.value(QStringLiteral("上层分类")).toString(), QStringLiteral("上层"));
        QCOMPARE(job.value(QStringLiteral("导入图片")).toInt(), -1);
        QCOMPARE(job.value(QStringLiteral("cID")).toInt(), 7);
        // The picture switch is stored as -1 or 0, like the check flag of a listing.
        QCOMPARE(store.column(QStringLiteral("SELECT 导入图片 FROM ImFile ORDER BY id")), QStringLiteral("-1,0"));
        QCOMPARE(store.column(QStringLiteral("SELECT 分类 FROM ExFile")), name);

        // The runs read them back in list order.
        QList<TransferJob> jobs;
        // Read back in the order of adding, with -1 and 0 turned into true and false again.
        QVERIFY(ReadImportJobs(store.db(), jobs, error));
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).filePath, QStringLiteral("C:\\in\\a'b.csv"));
        QCOMPARE(jobs.at(0).pictureFolder, QStringLiteral("C:\\pics"));
        QVERIFY(jobs.at(0).pictures);
        QCOMPARE(jobs.at(0).categoryId, 7);
        QVERIFY(!jobs.at(1).pictures);
        int first = 0;
        int count = 0;
        QVERIFY(FirstImportJobCategoryId(store.db(), first, error));
        QCOMPARE(first, 7);
        QVERIFY(CountImportJobs(store.db(), count, error));
        QCOMPARE(count, 2);
        // The list still holds the two import jobs; a size of 1 afterwards shows that reading
        // replaces its content and does not append.
        QVERIFY(ReadExportJobs(store.db(), jobs, error));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).categoryId, 9);

        QVERIFY(ClearImportJobs(store.db(), error));
        QCOMPARE(store.count(QStringLiteral("ImFile")), 0);
        // The two lists are separate tables, and clearing the import jobs leaves the export job in
        // place.
        QCOMPARE(store.count(QStringLiteral("ExFile")), 1);
        // An empty list is no failure: the call succeeds and sets the id to 0, replacing the 7
        // from before.
        QVERIFY(FirstImportJobCategoryId(store.db(), first, error));
        QCOMPARE(first, 0);
        QVERIFY(ClearExportJobs(store.db(), error));
        QCOMPARE(store.count(QStringLiteral("ExFile")), 0);
    }
};

// No GUI is needed here either, so a core application is enough to run the tests.
QTEST_GUILESS_MAIN(TestListings)
#include "tst_listings.moc"
