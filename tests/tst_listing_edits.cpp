/*
 * Checks against a test database that changing one listing carries the change to its general,
 * Taobao and Paipai rows, and that it can be undone. The database tests share one path: a fresh
 * fixture is filled, its tables are dumped to text, edits are applied, single columns are
 * compared, and a second dump must equal the first after a restore, a refusal or a rollback. Where
 * a snapshot is used it has to be taken before the edit, since it holds the old values. The price
 * and title tests work on values alone.
 */
#include "StoreFixture.h"

#include "core/store/BulkEdit.h"
#include "core/store/ListingEdits.h"
#include "core/store/ListingSnapshot.h"

// A listing 7 of category 1 as the conversions leave it: a general row, a
// Taobao row built from it and a Paipai row built from it, all linked by bID.
class TestListingEdits : public QObject
{
    Q_OBJECT

private:
    // Row keys as the fixture's insert returned them. An edit addresses a row by this key, while
    // the three rows of one listing are tied together by bID.
    struct Keys
    {
        qint64 general, taobao, paipai;
    };

    // The three rows state the same facts in each table's own form, and the expected values in the
    // tests build on that. New condition is 全新, 0 and "1"; freight paid by the buyer is 买家, 1 and
    // "2"; immediate listing is 立即, 0 and "1". Changing a start value here shifts what the data
    // rows prove.
    static Keys addListing(const StoreFixture &store)
    {
        Keys keys;
        keys.general = store.insert(QStringLiteral("BaseData"),
                                    {{QStringLiteral("bID"), 7}, {QStringLiteral("cID"), 1},
                                     {QStringLiteral("商品名称"), QStringLiteral("旧标题")},
                                     {QStringLiteral("商品价格"), 10},
                                     {QStringLiteral("新旧程度"), QStringLiteral("全新")},
                                     {QStringLiteral("运费承担"), QStringLiteral("买家")},
                                     {QStringLiteral("上架选项"), QStringLiteral("立即")},
                                     {QStringLiteral("图片1"), QStringLiteral("a")}});
        // In 新图片 an entry ends with a semicolon, and the first number after the picture name is
        // its type, the second its position. Type 0 is a main picture, so "a" belongs to the
        // picture columns and "x", of type 1, does not.
        keys.taobao = store.insert(QStringLiteral("BabyData"),
                                   {{QStringLiteral("bID"), 7}, {QStringLiteral("cID"), 1},
                                    {QStringLiteral("宝贝名称"), QStringLiteral("旧标题")},
                                    {QStringLiteral("宝贝价格"), 10}, {QStringLiteral("新旧程度"), 0},
                                    {QStringLiteral("运费承担"), 1}, {QStringLiteral("邮费模版ID"), 0},
                                    {QStringLiteral("放入仓库"), 0}, {QStringLiteral("图片1"), QStringLiteral("a")},
                                    {QStringLiteral("新图片"), QStringLiteral("a:0:0:|;x:1:0:|;")}});
        keys.paipai = store.insert(QStringLiteral("PPData"),
                                   {{QStringLiteral("bID"), 7}, {QStringLiteral("cID"), 1}, {QStringLiteral("id"), -1},
                                    {QStringLiteral("商品名称"), QStringLiteral("旧标题")},
                                    {QStringLiteral("价格"), 10}, {QStringLiteral("新旧程度"), QStringLiteral("1")},
                                    {QStringLiteral("运费承担"), QStringLiteral("2")},
                                    {QStringLiteral("上架选项"), QStringLiteral("1")},
                                    {QStringLiteral("图片"), QStringLiteral("a")}});
        // A listing of another category that no edit may reach.
        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("bID"), 8}, {QStringLiteral("cID"), 2},
                                                  {QStringLiteral("商品名称"), QStringLiteral("旧标题")}});
        store.insert(QStringLiteral("PPData"), {{QStringLiteral("bID"), 8}, {QStringLiteral("cID"), 2},
                                                {QStringLiteral("商品名称"), QStringLiteral("旧标题")}});
        return keys;
    }

    // Any name other than BaseData or BabyData yields the Paipai key, so a new table needs its own
    // case here.
    static qint64 keyOf(const Keys &keys, const QString &table)
    {
        return table == QStringLiteral("BaseData") ? keys.general
            : table == QStringLiteral("BabyData") ? keys.taobao
                                                    : keys.paipai;
    }

    // Every row of the three tables, as text.
    static QString everything(const StoreFixture &store)
    {
        // Reading every column lets a comparison of two dumps reveal changes in columns a test did
        // not think of. The order by bID keeps the row order the same between dumps, as the tables
        // hold one row per listing here.
        QString all;
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData")}) {
            QSqlQuery q = store.db().exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by bID"));
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    all += q.value(i).toString() + QLatin1Char('|');
                all += QLatin1Char('\n');
            }
        }
        return all;
    }

    // Takes "Table.column", cut at the first dot, so "PPData.价格" reads 价格 from PPData. The names
    // go into the SQL text because placeholders can stand only for values; bid is bound. A null
    // column is expected to come back as the text NULL, which the picture list row relies on.
    static QString valueOf(const StoreFixture &store, const QString &tableColumn, qint64 bid = 7)
    {
        const QString table = tableColumn.section(QLatin1Char('.'), 0, 0);
        const QString column = tableColumn.section(QLatin1Char('.'), 1);
        return store.column(QStringLiteral("select \"") + column + QStringLiteral("\" from ") + table
                                + QStringLiteral(" where bID=?"),
                            {bid});
    }

private slots:
    // When the macro skips here, Qt Test runs none of the other test functions, the price and
    // title tests included.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    // An edit in any view reaches the listing's rows in the other tables with
    // the value mapped; undoing it through the columns it reaches restores
    // every row as it was.
    void editReachesOtherTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // "Table.column=value & ..."

        QTest::newRow("taobao title") << "BabyData" << "宝贝名称" << QVariant(QStringLiteral("新标题"))
                                      << "BabyData.宝贝名称=新标题 & BaseData.商品名称=新标题 & PPData.商品名称=新标题";
        QTest::newRow("taobao price") << "BabyData" << "宝贝价格" << QVariant(QStringLiteral("12.5"))
                                      << "BaseData.商品价格=12.5 & PPData.价格=12.5";
        // The condition is coded differently in each table: Taobao 1 must become 二手 in the general
        // row and 2 in the Paipai row.
        QTest::newRow("taobao condition") << "BabyData" << "新旧程度" << QVariant(1)
                                          << "BaseData.新旧程度=二手 & PPData.新旧程度=2";
        QTest::newRow("taobao warehouse") << "BabyData" << "放入仓库" << QVariant(-2)
                                          << "BaseData.上架选项=仓库 & PPData.上架选项=2";
        QTest::newRow("taobao freight") << "BabyData" << "运费承担" << QVariant(2)
                                        << "BaseData.运费承担=卖家 & PPData.运费承担=1";
        // A template id other than 0 turns the freight mode of the other two rows to "template",
        // although the Taobao freight column itself was not edited.
        QTest::newRow("taobao template id") << "BabyData" << "邮费模版ID" << QVariant(5)
                                            << "BaseData.运费承担=模板 & PPData.运费承担=3";
        // A column that the other tables lack changes the Taobao row alone; the general title is
        // read to see that it stayed.
        QTest::newRow("taobao only column") << "BabyData" << "店铺类目" << QVariant(QStringLiteral("女装"))
                                            << "BabyData.店铺类目=女装 & BaseData.商品名称=旧标题";
        QTest::newRow("paipai sale type") << "PPData" << "出售方式" << QVariant(QStringLiteral("a"))
                                          << "BaseData.出售方式=拍卖 & BabyData.出售方式=a";
        // The reverse of the template case: the Taobao row shows a template through 邮费模版ID, so
        // Paipai freight 3 has to raise that id from 0 to 1 while 运费承担 stays 1.
        QTest::newRow("paipai freight") << "PPData" << "运费承担" << QVariant(QStringLiteral("3"))
                                        << "BaseData.运费承担=模板 & BabyData.运费承担=1 & BabyData.邮费模版ID=1";
        QTest::newRow("general schedule") << "BaseData" << "上架选项" << QVariant(QStringLiteral("定时"))
                                          << "BabyData.放入仓库=-1010 & PPData.上架选项=3";
        QTest::newRow("general code") << "BaseData" << "商家编码" << QVariant(QStringLiteral("X-1"))
                                      << "BabyData.商家编码=X-1 & PPData.商家编码=X-1";
        // The general picture columns rebuild the main entries of the Taobao
        // list; the picture of another type stays.
        QTest::newRow("general picture") << "BaseData" << "图片2" << QVariant(QStringLiteral("b"))
                                         << "BabyData.新图片=a:0:0:|;b:0:1:|;x:1:0:|; & BabyData.图片2=b & PPData.图片2=b";
        // A Taobao list fills the picture columns with its first main pictures.
        QTest::newRow("taobao picture list")
            << "BabyData" << "新图片" << QVariant(QStringLiteral("p:0:0:|;q:1:0:|;r:0:1:|;"))
            << "BabyData.图片1=p & BabyData.图片2=r & BabyData.图片3=NULL & BaseData.图片1=p & BaseData.图片2=r & PPData.图片=p & PPData.图片2=r";
    }
    void editReachesOtherTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        StoreFixture store;
        const Keys keys = addListing(store);
        const QString before = everything(store);
        const QList<ListingFieldEdit> edits{{table, keyOf(keys, table), column, value}};

        ListingSnapshot snapshot;
        QString errorText;
        QList<int> ids;
        // The edit names a row by key; this finds the bID behind it, here 7, so that the snapshot
        // can cover the listing's rows in all three tables.
        QVERIFY(ListingIdsOfEdits(store.db(), edits, ids, errorText));
        QCOMPARE(ids, QList<int>{7});
        // Must run before the edit. The snapshot holds just the columns that ColumnsReachedByEdits
        // names, so a column that the edit writes but that list omits would keep its new value
        // after the restore and fail the last comparison.
        QVERIFY(ListingSnapshot::takeColumns(store.db(), ids, ColumnsReachedByEdits(edits), snapshot, errorText));

        QVERIFY2(ApplyListingEdits(store.db(), edits, errorText), qPrintable(errorText));
        // Each part is compared whole, column name included, so a failure message shows which
        // column was wrong.
        for (const QString &e : expected.split(QStringLiteral(" & "))) {
            const QString where = e.section(QLatin1Char('='), 0, 0);
            QCOMPARE(where + QLatin1Char('=') + valueOf(store, where), e);
        }
        // Listing 8 carries the same old title as listing 7, so an edit that matched rows by title
        // or lost its bID condition would show here.
        QCOMPARE(valueOf(store, QStringLiteral("PPData.商品名称"), 8), QStringLiteral("旧标题"));

        QVERIFY2(snapshot.restore(store.db(), errorText), qPrintable(errorText));
        QCOMPARE(everything(store), before);
    }

    // A list of edits is one change: when one fails, none is kept.
    void failedEditChangesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // These rows each give a second edit that must be refused: a column that does not exist,
        // the bID that links the rows, a table's own key, and a table outside the three.
        QTest::newRow("unknown column") << "BabyData" << "没有这列";
        QTest::newRow("link column") << "BabyData" << "bID";
        QTest::newRow("key column") << "PPData" << "pID";
        QTest::newRow("other table") << "YAData" << "商品名称";
    }
    void failedEditChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        StoreFixture store;
        const Keys keys = addListing(store);
        const QString before = everything(store);
        QString errorText;
        // The valid title edit stands first on purpose: it could already have been written when
        // the second one is refused, so equal dumps prove that it was taken back or never made.
        QVERIFY(!ApplyListingEdits(store.db(),
                                   {{QStringLiteral("BabyData"), keys.taobao, QStringLiteral("宝贝名称"),
                                     QStringLiteral("新标题")},
                                    {table, keys.taobao, column, 1}},
                                   errorText));
        QVERIFY(!errorText.isEmpty());
        QCOMPARE(everything(store), before);
    }

    // Edits made inside a caller's transaction are the caller's: they go
    // when it rolls back.
    void editsJoinTheCallersTransaction()
    {
        StoreFixture store;
        const Keys keys = addListing(store);
        const QString before = everything(store);
        // QSqlDatabase is a handle that shares its connection when copied, so the transaction
        // opened through this copy also covers the edits made through the store.
        QSqlDatabase connection = store.db().connection();
        QVERIFY(connection.transaction());
        QString errorText;
        QVERIFY2(ApplyListingEdits(store.db(),
                                   {{QStringLiteral("BabyData"), keys.taobao, QStringLiteral("宝贝名称"),
                                     QStringLiteral("新标题")}},
                                   errorText),
                 qPrintable(errorText));
        // Read before the rollback, this shows that the edit had reached the general row;
        // otherwise equal dumps at the end could also mean that nothing was written. The rollback
        // then works only if ApplyListingEdits did not commit the caller's transaction.
        QCOMPARE(valueOf(store, QStringLiteral("BaseData.商品名称")), QStringLiteral("新标题"));
        QVERIFY(connection.rollback());
        QCOMPARE(everything(store), before);
    }

    // Prices are whole cents, which keeps the arithmetic free of binary fractions. An accepted row
    // gives the resulting price as text without trailing zeros; an empty expected text marks a
    // rule that the parser must refuse.
    void priceChange_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("expected"); // empty: the price rule is refused

        QTest::newRow("set") << "=12.5" << qint64(1000) << "12.5";
        QTest::newRow("add") << "+5" << qint64(1000) << "15";
        // 300 - 500 would be -200 cents; the result stops at 0.
        QTest::newRow("subtract below zero") << "-5" << qint64(300) << "0";
        QTest::newRow("percent") << "*110%" << qint64(1290) << "14.19";
        // Half of 5 cents is 2.5, and the half goes up to 3 cents.
        QTest::newRow("percent half cent up") << "*50%" << qint64(5) << "0.03";
        QTest::newRow("fractional percent") << "*112.5%" << qint64(800) << "9";
        // The percentage comes first: 1290 cents become 1419. Rounding then goes up to the next
        // price that ends in .9, which is 14.90.
        QTest::newRow("round up to .9") << "*110%,round=.9" << qint64(1290) << "14.9";
        QTest::newRow("round whole to .9") << "*110%,round=.9" << qint64(1000) << "11.9";
        // A price that already has the ending stays, so rounding means "at or above", not "above".
        QTest::newRow("already ends so") << "+0,round=.9" << qint64(1290) << "12.9";
        // 12.95 has passed 12.90, so the next candidate is 13.90; rounding does not go down.
        QTest::newRow("past the ending") << "=12.95,round=.9" << qint64(0) << "13.9";
        QTest::newRow("cents ending") << "=12.34,round=.99" << qint64(0) << "12.99";
        // An ending with a whole digit fixes the units as well, so candidates lie 10 apart: 9, 19,
        // 29. From 12.34 the next is 19.
        QTest::newRow("whole-number ending") << "=12.34,round=9" << qint64(0) << "19";
        QTest::newRow("ending with both") << "=12.34,round=9.9" << qint64(0) << "19.9";
        QTest::newRow("blanks") << " = 5 , round = .9 " << qint64(0) << "5.9";
        // From here on the rules are malformed: an operator or percent sign is missing or
        // misplaced, an amount or ending has too many decimals or is no number, or an option is
        // unknown.
        QTest::newRow("empty") << "" << qint64(0) << "";
        QTest::newRow("no operator") << "12" << qint64(0) << "";
        QTest::newRow("percent without sign") << "*110" << qint64(0) << "";
        QTest::newRow("percent on add") << "+5%" << qint64(0) << "";
        QTest::newRow("three decimals") << "=1.234" << qint64(0) << "";
        QTest::newRow("not a number") << "=abc" << qint64(0) << "";
        QTest::newRow("empty ending") << "*110%,round=" << qint64(0) << "";
        QTest::newRow("long ending") << "=5,round=.999" << qint64(0) << "";
        QTest::newRow("unknown option") << "=5,rnd=.9" << qint64(0) << "";
    }
    void priceChange()
    {
        QFETCH(QString, spec);
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        PriceChange change;
        QString errorText;
        const bool ok = ParsePriceChange(spec, change, errorText);
        // Acceptance is compared first, so a bad rule that slips through fails here and no price
        // is worked out from it.
        QCOMPARE(ok, !expected.isEmpty());
        if (!ok) {
            // The message has to quote the rule as it was typed, so the user can see which one was
            // refused.
            QVERIFY(errorText.contains(spec));
            return;
        }
        QCOMPARE(PriceText(ChangedPriceCents(change, cents)), expected);
    }

    // Works on one row in memory. Both occurrences of 旧 in 旧款旧衣 are replaced, giving 新款新衣, and the
    // prefix and suffix enclose that. A null code counts as empty text, so the prefix alone
    // becomes the code.
    void titleAndCodeChange()
    {
        BulkChange change;
        change.findText = QStringLiteral("旧");
        change.replaceText = QStringLiteral("新");
        change.titlePrefix = QStringLiteral("[包邮]");
        change.titleSuffix = QStringLiteral("!");
        change.codePrefix = QStringLiteral("A-");
        BulkRow row;
        row.title = QStringLiteral("旧款旧衣");
        row.price = QVariant();
        row.code = QVariant();
        const BulkRow after = ApplyBulkChange(change, row);
        QCOMPARE(after.title.toString(), QStringLiteral("[包邮]新款新衣!"));
        QCOMPARE(after.code.toString(), QStringLiteral("A-"));
        QVERIFY(after.price.isNull()); // no price change asked
    }

    // A bulk change of the ticked listings reaches their Taobao and Paipai
    // rows, leaves the others alone, and is undone by the columns it names.
    void bulkEditReachesAllTables()
    {
        StoreFixture store;
        addListing(store);
        // Listing 9 shares category 1 but is not ticked, and it has no Paipai row. It must stay as
        // it is in the first run and change in the second.
        store.insert(QStringLiteral("BaseData"), {{QStringLiteral("bID"), 9}, {QStringLiteral("cID"), 1},
                                                  {QStringLiteral("商品名称"), QStringLiteral("另一件")},
                                                  {QStringLiteral("商品价格"), 20}});
        store.insert(QStringLiteral("BabyData"), {{QStringLiteral("bID"), 9}, {QStringLiteral("cID"), 1},
                                                  {QStringLiteral("宝贝价格"), 20}});
        // Ticked in the Taobao view only.
        store.db().exec(QStringLiteral("update BabyData set 选择=-1 where bID=7"));
        const QString before = everything(store);

        BulkChange change;
        QString errorText;
        QVERIFY(ParsePriceChange(QStringLiteral("*110%,round=.9"), change.price, errorText));
        change.setQuantity = true;
        change.quantity = 3;
        change.titlePrefix = QStringLiteral("新");
        change.codePrefix = QStringLiteral("A-");
        // The conditions narrow each other: category 1 leaves out listing 8, and the tick, read
        // from BabyData alone, leaves out listing 9.
        BulkEditTarget target;
        target.categoryIds = {1};
        target.checkedOnly = true;
        target.checkedTable = QStringLiteral("BabyData");

        QList<BulkPreviewRow> preview;
        QVERIFY(PreviewBulkEdit(store.db(), target, change, 10, preview, errorText));
        QCOMPARE(preview.size(), 1);
        // 10 raised by 110% is 11.00, which goes up to 11.90 for the .9 ending.
        QCOMPARE(preview.at(0).after.price.toString(), QStringLiteral("11.9"));
        // The preview works out new values without writing them, so the dump must still match.
        QCOMPARE(everything(store), before);

        QList<int> ids;
        QVERIFY(BulkEditListingIds(store.db(), target, ids, errorText));
        QCOMPARE(ids, QList<int>{7});
        ListingSnapshot snapshot;
        // Here the columns come from the bulk change instead of a list of edits. As before, the
        // ids and the snapshot must be taken before the change is applied.
        QVERIFY(ListingSnapshot::takeColumns(store.db(), ids, ColumnsReachedByBulkChange(change), snapshot, errorText));

        int changed = 0;
        QVERIFY2(ApplyBulkEdit(store.db(), target, change, changed, errorText), qPrintable(errorText));
        // The count is of listings, not of rows: three tables were written for listing 7, and it
        // counts as one.
        QCOMPARE(changed, 1);
        // The quantity is set to 3 outright, while the title and code are extended: 旧标题 gains the
        // prefix 新, and the code, never filled in for this listing, becomes just A-.
        for (const QString &e : {QStringLiteral("BaseData.商品价格=11.9"), QStringLiteral("BabyData.宝贝价格=11.9"),
                                 QStringLiteral("PPData.价格=11.9"), QStringLiteral("BabyData.宝贝数量=3"),
                                 QStringLiteral("PPData.商品数量=3"), QStringLiteral("PPData.商品名称=新旧标题"),
                                 QStringLiteral("BabyData.商家编码=A-")}) {
            const QString where = e.section(QLatin1Char('='), 0, 0);
            QCOMPARE(where + QLatin1Char('=') + valueOf(store, where), e);
        }
        QCOMPARE(valueOf(store, QStringLiteral("BabyData.宝贝价格"), 9), QStringLiteral("20"));
        QCOMPARE(valueOf(store, QStringLiteral("PPData.商品名称"), 8), QStringLiteral("旧标题"));

        QVERIFY2(snapshot.restore(store.db(), errorText), qPrintable(errorText));
        // The tick was set before the dump was taken, so it belongs to the state that has to come
        // back.
        QCOMPARE(everything(store), before);

        // The whole category: both listings, each once.
        target.checkedOnly = false;
        // Starts from the restored prices, so the rule is not applied twice to listing 7. With
        // checkedOnly off the tick no longer matters and listing 9 is included, even without a
        // Paipai row.
        QVERIFY(ApplyBulkEdit(store.db(), target, change, changed, errorText));
        QCOMPARE(changed, 2);
        // 20 becomes 22.00 and is rounded up to 22.90.
        QCOMPARE(valueOf(store, QStringLiteral("BabyData.宝贝价格"), 9), QStringLiteral("22.9"));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display, but the database
// drivers still get the application object they expect.
QTEST_GUILESS_MAIN(TestListingEdits)
#include "tst_listing_edits.moc"
