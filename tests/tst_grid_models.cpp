#include "StoreFixture.h"

#include "core/store/CheckWriteQueue.h"
#include "core/store/GroupedGridModel.h"
#include "core/store/ListingViews.h"
#include "core/store/SqlGridModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>

class TestGridModels : public QObject
{
    Q_OBJECT

private:
    // Each case its own store (on the test server in the postgresql run).
    std::unique_ptr<StoreFixture> m_store;
    const Database *m_db = nullptr;
    std::unique_ptr<ListingModels> m_models;

    void addGeneral(int count, int category = 1)
    {
        m_db->exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i)
            m_db->exec(QStringLiteral("INSERT INTO BaseData(商品名称,商品价格,省,cID) VALUES(?,?,?,?)"),
                          {QStringLiteral("item %1").arg(i), 10 + i % 7, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("浙江")),
                           category});
        m_db->exec(QStringLiteral("COMMIT"));
    }

    // The models' calls, which must succeed here; a failure fails the test.
    void open(const QVariant &locateValue, ListingGridSelector grids)
    {
        QString error;
        QVERIFY2(m_models->open(1, locateValue, grids, error), qPrintable(error));
    }
    void refresh(const QVariant &locateValue, ListingGridSelector grids)
    {
        QString error;
        QVERIFY2(m_models->refresh(locateValue, grids, error), qPrintable(error));
    }
    static QVariant field(const SqlGridModel &model, const QString &column, int row = -1)
    {
        QVariant value;
        QString error;
        if (!model.fieldValue(column, value, error, row))
            qWarning("fieldValue: %s", qPrintable(error));
        return value;
    }
    static int locate(SqlGridModel &model, const QString &column, const QVariant &value)
    {
        int row = -1;
        QString error;
        if (!model.locate(column, value, row, error))
            qWarning("locate: %s", qPrintable(error));
        return row;
    }
    static void group(GroupedGridModel &groups, int column)
    {
        QString error;
        QVERIFY2(groups.setGroupColumn(column, error), qPrintable(error));
    }

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void init()
    {
        m_store = std::make_unique<StoreFixture>(StoreFixture::KeepDataFolder);
        QVERIFY(m_store->ok());
        m_db = &m_store->db();
        m_models = std::make_unique<ListingModels>(*m_db);
    }
    void cleanup()
    {
        m_models.reset();
        m_store.reset();
        m_db = nullptr;
    }

    // With sub-categories a category's grids show and count the listings of
    // every category below it, and of no other.
    void subcategoriesIncluded_data()
    {
        QTest::addColumn<bool>("include");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("own listings") << false << qint64(2);
        QTest::newRow("with sub-categories") << true << qint64(6);
    }
    void subcategoriesIncluded()
    {
        QFETCH(bool, include);
        QFETCH(qint64, expected);
        for (const auto &[id, parent] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 2}, std::pair{4, 0}})
            m_db->exec(QStringLiteral("INSERT INTO Category(cID,cName,pID,tID,isVisible) VALUES(?,'c',?,1,-1)"),
                       {id, parent});
        addGeneral(2, 1);
        addGeneral(3, 2);
        addGeneral(1, 3);
        addGeneral(4, 4);
        m_models->setIncludeSubcategories(include);
        open(0, AllListingGrids);
        qint64 count = -1;
        QString error;
        QVERIFY(m_models->general().countRows(count, error));
        QCOMPARE(count, expected);
        m_models->general().fetchAll();
        QCOMPARE(qint64(m_models->general().rowCount()), expected);
    }

    // Qt 6.4's model tester fetches more rows from inside its own reset and
    // insert handlers, so it checks the models once their rows are in.
    void modelsPassTheModelTester()
    {
        addGeneral(6);
        SqlGridModel &rows = m_models->general();
        QAbstractItemModelTester flat(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        open(0, GeneralGrid);
        rows.sort(rows.columnIndex(QStringLiteral("商品名称")), Qt::DescendingOrder);
        QVERIFY(rows.setData(rows.index(0, 0), Qt::Checked, Qt::CheckStateRole));

        GroupedGridModel groups(*m_db, rows);
        group(groups, rows.columnIndex(QStringLiteral("省")));
        for (int g = 0; g < groups.rowCount(); ++g)
            groups.fetchMore(groups.index(g, 0));
        QAbstractItemModelTester grouped(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(groups.setData(groups.index(0, 0, groups.index(1, 0)), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(groups.rowCount(groups.index(1, 0)), 4);
    }

    void fetchesLazilyAndLocatesWithoutFetchingForMissingKeys()
    {
        addGeneral(1000);
        addGeneral(5, 2);
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        if (!TestServer::wanted()) // a server's result arrives whole
            QVERIFY(model.rowCount() < 1000);
        qint64 count = 0;
        QString error;
        QVERIFY(model.countRows(count, error));
        QCOMPARE(count, 1000);
        QCOMPARE(model.cursorRow(), 0);
        const int fetched = model.rowCount();

        QCOMPARE(locate(model, QStringLiteral("bID"), 1002), -1); // a row of category 2
        QCOMPARE(model.rowCount(), fetched);
        QCOMPARE(model.cursorRow(), 0);

        QCOMPARE(locate(model, QStringLiteral("bID"), 900), 899);
        QCOMPARE(model.cursorRow(), 899);
        QCOMPARE(field(model, QStringLiteral("商品名称")).toString(), QStringLiteral("item 899"));
        QVariant value = QStringLiteral("stale");
        QVERIFY(!model.fieldValue(QStringLiteral("ID"), value, error));
        QCOMPARE(error, QStringLiteral("BaseData: Field 'ID' not found"));
        QVERIFY(!value.isValid());

        // The view's column order comes first; the table's other columns follow.
        QCOMPARE(model.columns().mid(0, 3), (QStringList{QStringLiteral("选择"), QStringLiteral("商品名称"), QStringLiteral("商品数量")}));
        QVERIFY(model.columns().contains(QStringLiteral("TmpID")));
    }

    void closingTwiceKeepsAwayFromTheRemovedDriver()
    {
        addGeneral(3);
        // A connection of its own, to close and open again.
        Database db;
        StoreFailure failure;
        QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
        ListingModels models(db);
        QString error;
        QVERIFY2(models.open(1, 0, AllListingGrids, error), qPrintable(error));
        QCOMPARE(models.general().rowCount(), 3);
        db.close();
        QVERIFY(!db.isOpen());
        QCOMPARE(models.general().rowCount(), 0);
        db.close(); // and once more when the database object goes
        // Without a connection the grids report instead of opening.
        QVERIFY(!models.open(1, 0, AllListingGrids, error));
        QCOMPARE(error, QStringLiteral("The database connection is closed."));
        QVERIFY(!models.refresh(0, GeneralGrid, error));
        QCOMPARE(error, QStringLiteral("The database connection is closed."));
        QVERIFY(OpenStore(db, failure));
        QVERIFY2(models.open(1, 0, AllListingGrids, error), qPrintable(error));
        QCOMPARE(models.general().rowCount(), 3);
    }

    void paipaiOpensByIdAndRefreshesByPid()
    {
        // PPData.id is the Paipai tool's own number; pID is the key.
        m_db->exec(QStringLiteral("INSERT INTO PPData(pID,id,商品名称,cID) VALUES(1,30,'a',1),(2,10,'b',1),(3,20,'c',1)"));
        SqlGridModel &model = m_models->paipai();
        open(20, PaipaiGrid);
        QCOMPARE(field(model, QStringLiteral("商品名称")).toString(), QStringLiteral("c"));
        QCOMPARE(field(model, QStringLiteral("商品名称"), 0).toString(), QStringLiteral("b")); // ordered by id
        refresh(1, PaipaiGrid);
        QCOMPARE(field(model, QStringLiteral("商品名称")).toString(), QStringLiteral("a"));
        refresh(99, PaipaiGrid);
        QCOMPARE(model.cursorRow(), 0);
    }

    void refreshWithoutStatementShowsNothing()
    {
        addGeneral(3);
        refresh(0, AllListingGrids);
        QCOMPARE(m_models->general().rowCount(), 0);
        QVERIFY(!m_models->general().isOpenQuery());
    }

    void sortsInTheStore()
    {
        addGeneral(20);
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        const int price = model.columnIndex(QStringLiteral("商品价格"));
        model.sort(price, Qt::DescendingOrder);
        QCOMPARE(model.index(0, price).data().toInt(), 16);
        QCOMPARE(model.index(model.rowCount() - 1, price).data().toInt(), 10);
        // Ties keep the statement's own order (bID).
        QCOMPARE(field(model, QStringLiteral("bID"), 0).toInt(), 7);
        model.sort(-1);
        QCOMPARE(field(model, QStringLiteral("bID"), 0).toInt(), 1);

        // Text sorts ignore letter case, as the column compares.
        m_db->exec(QStringLiteral("UPDATE BaseData SET 商品名称=iif(bID=1,'b',iif(bID=2,'A',iif(bID=3,'a','B'))) "
                                  "WHERE bID<=4"));
        model.sort(model.columnIndex(QStringLiteral("商品名称")), Qt::AscendingOrder);
        QStringList keys;
        for (int row = 0; row < 4; ++row)
            keys << field(model, QStringLiteral("bID"), row).toString();
        QCOMPARE(keys.join(QLatin1Char(',')), QStringLiteral("2,3,1,4"));
    }

    void editableCellsPostAtOnceToTheirOwnTable()
    {
        m_db->exec(QStringLiteral("INSERT INTO BabyData(ID,宝贝名称,cID,bID) VALUES(5,'tb',1,9)"));
        m_db->exec(QStringLiteral("INSERT INTO BaseData(bID,商品名称,cID) VALUES(9,'g',1)"));
        SqlGridModel &model = m_models->taobao();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        open(0, TaobaoGrid);
        QSignalSpy failures(&model, &SqlGridModel::editFailed);

        const QModelIndex name = model.index(0, model.columnIndex(QStringLiteral("宝贝名称")));
        const QModelIndex stock = model.index(0, model.columnIndex(QStringLiteral("库存计数")));
        QVERIFY(model.flags(stock) & Qt::ItemIsEditable);
        QVERIFY(model.setData(stock, 12));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 库存计数 FROM BabyData WHERE ID=5")).toInt(), 12);
        QCOMPARE(stock.data().toInt(), 12);
        // Text in a numeric column is kept out by the store, and the grid shows
        // what the store kept.
        QVERIFY(model.setData(stock, QStringLiteral("many")));
        QVERIFY(m_db->scalar(QStringLiteral("SELECT 库存计数 FROM BabyData WHERE ID=5")).isNull());
        QVERIFY(stock.data(Qt::EditRole).isNull());
        QCOMPARE(failures.count(), 0);
        // A column the general format lacks leaves the general row alone, and
        // the column the table lacks shows empty.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE bID=9")).toString(), QStringLiteral("g"));
        QVERIFY(model.index(0, model.columnIndex(QStringLiteral("发布时间"))).data().isNull());
        QVERIFY(!(model.flags(model.index(0, model.columnIndex(QStringLiteral("ID")))) & Qt::ItemIsEditable));
        // The title is shared: it reaches the linked general row too.
        QVERIFY(model.setData(name, QStringLiteral("changed")));
        QCOMPARE(name.data().toString(), QStringLiteral("changed"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE bID=9")).toString(),
                 QStringLiteral("changed"));
        QCOMPARE(failures.count(), 0);
    }

    // A huge text is read cut for showing; editors, commands and edits of
    // other cells never see the cut text nor write it back.
    void longTextsShowCutAndEditWhole()
    {
        QString whole;
        for (int i = 0; i < 3000; ++i)
            whole += QStringLiteral("title%1;").arg(i % 10, 4, 10, QLatin1Char('0')); // 10 characters each
        QCOMPARE(whole.size(), 30000);
        m_db->exec(QStringLiteral("INSERT INTO BaseData(bID,商品名称,省,cID) VALUES(1,?,'浙江',1),(2,'short','浙江',1)"),
                   {whole});
        SqlGridModel model(*m_db);
        model.setTable(QStringLiteral("BaseData"), {QStringLiteral("商品名称"), QStringLiteral("省")},
                       QStringLiteral("bID"));
        model.setEditableColumns({QStringLiteral("商品名称"), QStringLiteral("省")});
        QString error;
        QVERIFY2(model.open(QStringLiteral("cID=?"), {1}, QStringLiteral("bID"), error), qPrintable(error));
        const QModelIndex cut = model.index(0, model.columnIndex(QStringLiteral("商品名称")));
        const QModelIndex shortName = model.index(1, cut.column());
        const auto stored = [this](int key) {
            return m_db->scalar(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE bID=?"), {key}).toString();
        };

        QCOMPARE(cut.data().toString(), whole.left(SqlGridModel::kShownTextLength));
        QCOMPARE(cut.data(Qt::EditRole).toString(), whole);
        QVariant value;
        QVERIFY2(model.fieldValue(QStringLiteral("商品名称"), value, error, 0), qPrintable(error));
        QCOMPARE(value.toString(), whole);

        // An editor that commits what it was given, and an edit of another
        // cell of the row, keep the whole text.
        QVERIFY(model.setData(cut, cut.data(Qt::EditRole)));
        QVERIFY(model.setData(model.index(0, model.columnIndex(QStringLiteral("省"))), QStringLiteral("江苏")));
        QCOMPARE(stored(1), whole);
        QCOMPARE(cut.data().toString().size(), SqlGridModel::kShownTextLength);
        QCOMPARE(cut.data(Qt::EditRole).toString(), whole);

        QVERIFY(model.setData(shortName, QStringLiteral("short changed")));
        QCOMPARE(stored(2), QStringLiteral("short changed"));
        QCOMPARE(shortName.data().toString(), QStringLiteral("short changed"));
        QVERIFY(model.setData(cut, QStringLiteral("now short")));
        QCOMPARE(stored(1), QStringLiteral("now short"));
        QCOMPARE(cut.data(Qt::EditRole).toString(), QStringLiteral("now short"));
    }

    // Header sorting reads the rows by their sorted keys: the order holds
    // across fetches, follows the filter and the store on refresh, and -1
    // gives the statement's own order back.
    void headerSortOrdersEveryFetchedRow_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << int(Qt::AscendingOrder);
        QTest::newRow("descending") << int(Qt::DescendingOrder);
    }
    void headerSortOrdersEveryFetchedRow()
    {
        QFETCH(int, order);
        addGeneral(700); // prices 10..16, each many times
        addGeneral(3, 2);
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        const int price = model.columnIndex(QStringLiteral("商品价格"));
        model.sort(price, Qt::SortOrder(order));
        if (!TestServer::wanted()) // a server's result arrives whole
            QVERIFY(model.rowCount() < 700);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 700);
        const auto rowsInOrder = [&] {
            for (int r = 1; r < model.rowCount(); ++r) {
                const double before = field(model, QStringLiteral("商品价格"), r - 1).toDouble();
                const double now = field(model, QStringLiteral("商品价格"), r).toDouble();
                if (order == Qt::AscendingOrder ? before > now : before < now)
                    return false;
                // Equal prices keep the statement's own order (bID).
                if (before == now
                    && field(model, QStringLiteral("bID"), r - 1).toInt() > field(model, QStringLiteral("bID"), r).toInt())
                    return false;
            }
            return true;
        };
        QVERIFY(rowsInOrder());
        QCOMPARE(model.cursorRow(), 0);

        // A refresh reads the store again: a deleted row goes, a changed
        // price moves its row.
        m_db->exec(QStringLiteral("DELETE FROM BaseData WHERE bID=1"));
        m_db->exec(QStringLiteral("UPDATE BaseData SET 商品价格=99 WHERE bID=2"));
        refresh(0, GeneralGrid);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 699);
        QVERIFY(rowsInOrder());
        QCOMPARE(field(model, QStringLiteral("bID"), order == Qt::AscendingOrder ? 698 : 0).toInt(), 2);

        m_models->setQuickFilter(QStringLiteral("item 69"));
        refresh(0, GeneralGrid);
        QCOMPARE(model.rowCount(), 11); // item 69, 690..699
        QVERIFY(rowsInOrder());
        qint64 count = 0;
        QString error;
        QVERIFY(model.countRows(count, error));
        QCOMPARE(count, 11);

        model.sort(-1);
        QCOMPARE(field(model, QStringLiteral("bID"), 0).toInt(), 70);
    }

    // A view that holds nearly its whole table is filtered by reading the
    // table from end to end: still only the view's own rows match, and the
    // cursor still finds a row by its key.
    void quickFilterOverNearlyTheWholeTable()
    {
        addGeneral(300);
        addGeneral(20, 2);
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        qint64 count = 0;
        QString error;
        QVERIFY2(model.countRows(count, error), qPrintable(error)); // as the footer does
        QCOMPARE(count, 300);

        m_models->setQuickFilter(QStringLiteral("ITEM 1"));
        refresh(0, GeneralGrid);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 111); // item 1, 10..19, 100..199 of the first category
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(field(model, QStringLiteral("bID"), row).toInt() <= 300);
        int row = -1;
        QVERIFY2(model.locate(QStringLiteral("bID"), 150, row, error), qPrintable(error));
        QCOMPARE(field(model, QStringLiteral("商品名称"), row).toString(), QStringLiteral("item 149"));
        QVERIFY2(model.countRows(count, error), qPrintable(error));
        QCOMPARE(count, 111);
    }

    // A big view sorts in the background: the old order stays until the
    // sorted keys are in, and a newer sort or a refresh drops an older
    // sort's result.
    void backgroundSortKeepsTheOldOrderUntilReady()
    {
        if (TestServer::wanted())
            QSKIP("A server orders the statement itself.");
        addGeneral(300); // prices 10..16
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        model.setBackgroundSortRows(0);
        const int price = model.columnIndex(QStringLiteral("商品价格"));
        const int title = model.columnIndex(QStringLiteral("商品名称"));
        const auto firstKeys = [&] {
            QStringList keys;
            for (int row = 0; row < 4; ++row)
                keys << field(model, QStringLiteral("bID"), row).toString();
            return keys.join(QLatin1Char(','));
        };
        const auto keyFiles = [] {
            return QDir::temp()
                .entryList({QStringLiteral("ferrymark-sort-%1-*").arg(QCoreApplication::applicationPid())}, QDir::Files)
                .size();
        };
        QSignalSpy busy(&model, &SqlGridModel::sortingChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.sort(price, Qt::DescendingOrder);
        QVERIFY(model.isSorting());
        QCOMPARE(firstKeys(), QStringLiteral("1,2,3,4")); // the old order meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSorting(), 20000);
        QCOMPARE(busy.size(), 2);
        QVERIFY(busy.at(0).at(0).toBool() && !busy.at(1).at(0).toBool());
        QCOMPARE(resets.size(), 1);
        // Price 16 is every seventh row from bID 7; ties keep the bID order.
        QCOMPARE(firstKeys(), QStringLiteral("7,14,21,28"));
        model.fetchAll();
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(field(model, QStringLiteral("商品价格"), 299).toInt(), 10);

        // Two sorts in a row: only the newer one's rows come.
        resets.clear();
        model.sort(price, Qt::AscendingOrder);
        model.sort(title, Qt::AscendingOrder);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSorting(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(keyFiles(), 1, 20000); // the shown rows' keys; the older sort's went
        QTest::qWait(100);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(field(model, QStringLiteral("商品名称"), 0).toString(), QStringLiteral("item 0"));
        QCOMPARE(field(model, QStringLiteral("商品名称"), 3).toString(), QStringLiteral("item 100"));

        // A refresh while sorting shows the store's rows in the new order at
        // once; the sort's own result never comes.
        model.sort(price, Qt::DescendingOrder);
        QVERIFY(model.isSorting());
        m_db->exec(QStringLiteral("UPDATE BaseData SET 商品价格=99 WHERE bID=5"));
        refresh(0, GeneralGrid);
        QVERIFY(!model.isSorting());
        QCOMPARE(firstKeys(), QStringLiteral("5,7,14,21"));
        resets.clear();
        QTRY_COMPARE_WITH_TIMEOUT(keyFiles(), 0, 20000);
        QTest::qWait(100);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(firstKeys(), QStringLiteral("5,7,14,21"));
        QCOMPARE(model.index(0, price).data().toInt(), 99);

        // The sort's own connection reads the store through the quick filter.
        QSignalSpy failures(&model, &SqlGridModel::editFailed);
        m_models->setQuickFilter(QStringLiteral("ITEM 2"));
        refresh(0, GeneralGrid);
        model.sort(price, Qt::AscendingOrder);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSorting(), 20000);
        QCOMPARE(failures.size(), 0);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 111); // item 2, 20..29, 200..299
        QCOMPARE(firstKeys(), QStringLiteral("22,29,204,211")); // price 10, in key order
    }

    // A big sort shows the first rows of the new order first, still busy,
    // with the view ending after them; then every row, the cursor keeping its
    // place among the first rows. A refresh in between drops the rest.
    void backgroundSortShowsItsFirstRowsFirst()
    {
        if (TestServer::wanted())
            QSKIP("A server orders the statement itself.");
        addGeneral(300); // prices 10..16
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        model.setBackgroundSortRows(0);
        model.setFirstSortedRows(4);
        const int price = model.columnIndex(QStringLiteral("商品价格"));
        struct Shown
        {
            int rows;
            bool more;
            bool sorting;
            QString keys;
        };
        QList<Shown> shown;
        const auto keysShown = [&] {
            QStringList keys;
            for (int row = 0; row < qMin(4, model.rowCount()); ++row)
                keys << field(model, QStringLiteral("bID"), row).toString();
            return keys.join(QLatin1Char(','));
        };
        const QMetaObject::Connection watch = connect(&model, &QAbstractItemModel::modelReset, this, [&] {
            shown.append({model.rowCount(), model.canFetchMore(), model.isSorting(), keysShown()});
        });
        // The user moves the cursor while only the first rows show.
        bool moved = false;
        const QMetaObject::Connection move = connect(&model, &SqlGridModel::cursorRowChanged, this, [&](int row) {
            if (shown.size() == 1 && row == 0 && !moved) {
                moved = true;
                model.setCursorRow(2);
            }
        });
        QSignalSpy busy(&model, &SqlGridModel::sortingChanged);

        model.sort(price, Qt::DescendingOrder);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSorting(), 20000);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).rows, 4);
        QVERIFY(!shown.at(0).more);
        QVERIFY(shown.at(0).sorting);
        QCOMPARE(shown.at(0).keys, QStringLiteral("7,14,21,28"));
        QVERIFY(!shown.at(1).sorting);
        QCOMPARE(shown.at(1).keys, QStringLiteral("7,14,21,28"));
        QVERIFY(moved);
        QCOMPARE(model.cursorRow(), 2);
        QCOMPARE(busy.size(), 2); // busy once, done once
        disconnect(move);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(field(model, QStringLiteral("商品价格"), 299).toInt(), 10);

        // A refresh while only the first rows show: every row at once, in the
        // new order, and the rest of the sort never comes.
        // (On a slow machine the rest may have come already: the outcome is
        // the same.)
        shown.clear();
        model.sort(price, Qt::AscendingOrder);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        QCOMPARE(shown.at(0).rows, 4);
        refresh(0, GeneralGrid);
        QVERIFY(!model.isSorting());
        model.fetchAll();
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(field(model, QStringLiteral("商品价格"), 0).toInt(), 10);
        const int resetsAfterRefresh = shown.size();
        QTest::qWait(200);
        QCOMPARE(shown.size(), resetsAfterRefresh);
        disconnect(watch);
    }

    // Ticks shown ahead of the store: a command over every row (also rows
    // fetched later) and commands over some rows combine in the order given;
    // a refresh shows the store's ticks again.
    void pendingChecksShowAheadOfTheStore_data()
    {
        QTest::addColumn<QStringList>("commands"); // "all:<mode>" or "rows:<mode>" (rows 0 and 1)
        QTest::addColumn<QList<int>>("shown");     // rows 0, 1, 299 (stored: -1, 0, 0)
        QTest::newRow("check all") << QStringList{QStringLiteral("all:0")} << QList<int>{-1, -1, -1};
        QTest::newRow("invert all") << QStringList{QStringLiteral("all:1")} << QList<int>{0, -1, -1};
        QTest::newRow("invert twice is the store")
            << QStringList{QStringLiteral("all:1"), QStringLiteral("all:1")} << QList<int>{-1, 0, 0};
        QTest::newRow("uncheck all, then check two")
            << QStringList{QStringLiteral("all:2"), QStringLiteral("rows:0")} << QList<int>{-1, -1, 0};
        QTest::newRow("invert two, then invert all")
            << QStringList{QStringLiteral("rows:1"), QStringLiteral("all:1")} << QList<int>{-1, 0, -1};
        QTest::newRow("check two, then uncheck all")
            << QStringList{QStringLiteral("rows:0"), QStringLiteral("all:2")} << QList<int>{0, 0, 0};
    }
    void pendingChecksShowAheadOfTheStore()
    {
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, shown);
        addGeneral(300);
        m_db->exec(QStringLiteral("UPDATE BaseData SET 选择=-1 WHERE bID=1"));
        SqlGridModel &model = m_models->general();
        open(0, GeneralGrid);
        // On a file row 299 is fetched after the commands (a server hands
        // over every row at once).
        QCOMPARE(model.canFetchMore(), !TestServer::wanted());
        const int check = model.columnIndex(QStringLiteral("选择"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (const QString &command : commands) {
            const auto mode = SelectionMode(command.section(QLatin1Char(':'), 1).toInt());
            if (command.startsWith(QStringLiteral("all")))
                model.showPendingChecks(mode);
            else
                model.showPendingChecks({0, 1}, mode);
        }
        QCOMPARE(changed.size(), commands.size());
        QVERIFY(model.hasPendingChecks());
        model.fetchAll();
        QList<int> seen;
        for (const int row : {0, 1, 299})
            seen << model.index(row, check).data(Qt::EditRole).toInt();
        QCOMPARE(seen, shown);
        QCOMPARE(model.index(1, check).data(Qt::CheckStateRole).toInt(),
                 shown.at(1) ? int(Qt::Checked) : int(Qt::Unchecked));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE 选择<>0")).toInt(), 1);
        refresh(0, GeneralGrid);
        QVERIFY(!model.hasPendingChecks());
        QCOMPARE(model.index(0, check).data(Qt::EditRole).toInt(), -1);
        QCOMPARE(model.index(1, check).data(Qt::EditRole).toInt(), 0);
    }

    // Writes queued off the GUI thread reach the store in their order; a
    // refused one changes nothing and reports why, and those after it still
    // run. Every statement of the store's connection begun afterwards sees
    // them.
    void queuedCheckWritesRunInOrder()
    {
        addGeneral(5);
        for (int id = 1; id <= 5; ++id)
            m_db->exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID,bID,选择) VALUES('t',1,?,0)"), {id});
        m_db->exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID,bID,选择) VALUES('no id',2,NULL,-1)"));
        CheckWriteQueue queue(*m_db);
        QSignalSpy written(&queue, &CheckWriteQueue::written);
        QSignalSpy failed(&queue, &CheckWriteQueue::writeFailed);
        const auto ticks = [&](const QString &table) {
            QStringList values;
            QSqlQuery q = m_db->exec(QStringLiteral("SELECT 选择 FROM ") + table
                                     + QStringLiteral(" WHERE bID IS NOT NULL ORDER BY bID"));
            while (q.next())
                values << q.value(0).toString();
            return values.join(QLatin1Char(','));
        };

        queue.queueRowsOfStatement(QStringLiteral(" FROM BaseData WHERE cID=?"), {1}, SelectCheck);
        queue.queueRow(QStringLiteral("BaseData"), QStringLiteral("bID"), 2, false);
        queue.queueListings({2, 3}, SelectInvert);
        queue.queueRowsOfStatement(QStringLiteral(" FROM BabyData WHERE cID IN (?,?)"), {1, 2}, SelectUncheck);
        queue.queueListings({5}, SelectUncheck);
        QVERIFY(queue.isBusy());
        queue.waitUntilWritten();
        QVERIFY(!queue.isBusy());
        QCOMPARE(written.size(), 1);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("listing id")),
                 qPrintable(failed.at(0).at(0).toString()));
        QCOMPARE(ticks(QStringLiteral("BaseData")), QStringLiteral("-1,-1,0,-1,0"));
        QCOMPARE(ticks(QStringLiteral("BabyData")), QStringLiteral("-1,0,0,-1,0"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 选择 FROM BabyData WHERE bID IS NULL")).toInt(), -1);
    }

    // Grouped rows show text cells cut like the grid; the edit role, the
    // commands' values and edits of other cells keep the whole text.
    void groupedRowsShowCutTextsAndEditWhole()
    {
        const QString whole = QString(SqlGridModel::kShownTextLength + 500, QLatin1Char('x'));
        m_db->exec(QStringLiteral("INSERT INTO BaseData(bID,商品名称,省,cID) VALUES(1,?,'浙江',1)"), {whole});
        SqlGridModel &rows = m_models->general();
        open(0, GeneralGrid);
        GroupedGridModel groups(*m_db, rows);
        group(groups, rows.columnIndex(QStringLiteral("省")));
        groups.fetchMore(groups.index(0, 0));
        const QModelIndex title = groups.index(0, rows.columnIndex(QStringLiteral("商品名称")), groups.index(0, 0));
        QCOMPARE(title.data().toString().size(), SqlGridModel::kShownTextLength);
        QCOMPARE(title.data(Qt::EditRole).toString(), whole);
        QCOMPARE(groups.rowValue(title, QStringLiteral("商品名称")).toString(), whole);

        QVERIFY(groups.setData(groups.index(0, 0, groups.index(0, 0)), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 商品名称 FROM BaseData WHERE bID=1")).toString(), whole);
        QCOMPARE(title.data().toString().size(), SqlGridModel::kShownTextLength);
        QCOMPARE(title.data(Qt::EditRole).toString(), whole);
    }

    void groupsCountInTheStoreAndFetchChildrenOnDemand()
    {
        addGeneral(600);
        SqlGridModel &rows = m_models->general();
        open(0, GeneralGrid);
        GroupedGridModel groups(*m_db, rows);
        group(groups, rows.columnIndex(QStringLiteral("省")));
        QCOMPARE(groups.rowCount(), 2);
        QVERIFY(groups.groupValue(0).isNull()); // NULL sorts first and is a group of its own
        QCOMPARE(groups.groupRowCount(0), 200);
        QCOMPARE(groups.groupRowCount(1), 400);
        const QModelIndex zhejiang = groups.index(1, 0);
        QCOMPARE(groups.rowCount(zhejiang), 0);
        QVERIFY(groups.canFetchMore(zhejiang));
        groups.fetchMore(zhejiang);
        QVERIFY(groups.rowCount(zhejiang) > 0 && groups.rowCount(zhejiang) < 400);
        while (groups.canFetchMore(zhejiang))
            groups.fetchMore(zhejiang);
        QCOMPARE(groups.rowCount(zhejiang), 400);
        QVariantList values;
        QString error;
        QVERIFY(groups.groupColumnValues(0, QStringLiteral("bID"), values, error));
        QCOMPARE(values.size(), 200);

        // A check in a group posts at once.
        const QModelIndex check = groups.index(0, rows.columnIndex(QStringLiteral("选择")), zhejiang);
        QVERIFY(groups.setData(check, Qt::Checked, Qt::CheckStateRole));
        const QVariant id = groups.rowValue(check, QStringLiteral("bID"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT 选择 FROM BaseData WHERE bID=?"), {id}).toInt(), -1);
        QCOMPARE(check.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
};

QTEST_GUILESS_MAIN(TestGridModels)
#include "tst_grid_models.moc"
