/*
 * Runs the move, copy, remove and ticked-listing calls of the store against a real database and
 * checks the rows they leave behind. Each test body builds its own Store and passes it to fill,
 * which adds two categories and three listings of different shape and records their ids for the
 * assertions. The test then makes its call and reads the tables back through the fixture's count,
 * row and column helpers. For the failure cases, rows and descriptionFiles take the state before
 * and after the call, so a half-finished change shows up as a difference in either text or number.
 */
#include "StoreFixture.h"

#include "core/store/Category.h"
#include "core/store/FileStores.h"
#include "core/store/ListingMoves.h"
#include "core/util/DescriptionStore.h"

#include <QFile>

// Moving, copying and deleting listings: a listing is its general row and
// every dialect row carrying its bID, and they go together.
class TestListingMoves : public QObject
{
    Q_OBJECT

private:
    // The ids are 0 until fill has run and mean something only in this fixture's database, so a
    // Store is built afresh for each test run and not shared.
    struct Store
    {
        // The folder matters as well as the tables: outside PostgreSQL the description files lie
        // in its desc directory, where descriptionFiles counts them.
        StoreFixture fixture{StoreFixture::KeepDataFolder};
        int source = 0;
        int target = 0;
        // Listing with a general, a Taobao and a Paipai row; the general and
        // the Taobao row share a description file, the Paipai row keeps its
        // description as text.
        int shirt = 0;
        int hat = 0;  // general row only, ticked
        int sock = 0; // general and Taobao row
        QString descriptionPath;
    };

    // A QVERIFY that fails in here returns from fill alone and the calling test goes on, so the
    // first failure in the log is the one to read.
    static void fill(Store &store)
    {
        const StoreFixture &f = store.fixture;
        QString errorText;
        // Parent 0 puts both categories at the top level; the new id comes back through the
        // reference argument.
        QVERIFY(InsertCategory(f.db(), QStringLiteral("源"), QString(), 0, ViewGeneral, true, store.source, errorText));
        QVERIFY(InsertCategory(f.db(), QStringLiteral("目标"), QString(), 0, ViewGeneral, true, store.target, errorText));
        QVERIFY(DescriptionFileStore::of(f.db())->addText(QStringLiteral("<p>衬衫</p>"), store.descriptionPath, errorText));
        // No bID is given, so the database assigns it. The id returned by insert is then used as
        // the listing id that the dialect rows below carry in bID.
        store.shirt = int(f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("衬衫")},
                                                               {QStringLiteral("商品价格"), 12.5},
                                                               {QStringLiteral("商品描述"), store.descriptionPath},
                                                               {QStringLiteral("cID"), store.source}}));
        f.insert(QStringLiteral("BabyData"), {{QStringLiteral("宝贝名称"), QStringLiteral("衬衫")},
                                             {QStringLiteral("宝贝描述"), store.descriptionPath},
                                             {QStringLiteral("bID"), store.shirt},
                                             {QStringLiteral("cID"), store.source}});
        // This description is the text itself and not a path, so a copy has to tell the two forms
        // apart.
        f.insert(QStringLiteral("PPData"), {{QStringLiteral("商品名称"), QStringLiteral("衬衫")},
                                           {QStringLiteral("商品详情"), QStringLiteral("<b>text</b>")},
                                           {QStringLiteral("bID"), store.shirt},
                                           {QStringLiteral("cID"), store.source}});
        // -1 is the stored form of a tick.
        store.hat = int(f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("帽子")},
                                                             {QStringLiteral("选择"), -1},
                                                             {QStringLiteral("cID"), store.source}}));
        store.sock = int(f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("袜子")},
                                                              {QStringLiteral("cID"), store.source}}));
        // The tick is on the Taobao row alone. A query that looked at the general table for a
        // Taobao grid would miss sock and return hat instead.
        f.insert(QStringLiteral("BabyData"), {{QStringLiteral("宝贝名称"), QStringLiteral("袜子")},
                                             {QStringLiteral("选择"), -1},
                                             {QStringLiteral("bID"), store.sock},
                                             {QStringLiteral("cID"), store.source}});
    }

    // "table:bID:cID" of every listing row, in a fixed order.
    static QString rows(const StoreFixture &f)
    {
        // With shirt, hat and sock as 1, 2 and 3 in category 1, the result after fill is
        // "BaseData=1:1,2:1,3:1 BabyData=1:1,3:1 PPData=1:1 YAData=". An empty table still
        // contributes its name, so rows that vanish or turn up in the wrong table change the text.
        QStringList all;
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            all << table + QLatin1Char('=')
                    + f.column(QStringLiteral("select bID || ':' || cID from ") + table
                               + QStringLiteral(" order by bID, cID"));
        return all.join(QLatin1Char(' '));
    }

    static int descriptionFiles(const StoreFixture &f)
    {
        // On PostgreSQL the descriptions are rows of a table; otherwise they are files in a
        // folder. Either way the result is a plain number that can be compared before and after a
        // call.
        if (f.db().engine() == DatabaseEngine::PostgreSQL)
            return int(f.count(QStringLiteral("\"StoredDescription\"")));
        // A folder that does not exist lists no files and counts as 0.
        return int(QDir(f.path() + QStringLiteral("/desc")).entryList(QDir::Files).size());
    }

private slots:
    // Qt Test calls this before the first test, and a skip here skips all the tests of the class.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void moveTakesEveryLinkedRow()
    {
        Store store;
        fill(store);
        QString errorText;
        // Two listings of different shape go in one call: shirt has rows in three tables, sock in
        // two.
        QVERIFY2(MoveListings(store.fixture.db(), {store.shirt, store.sock}, store.target, errorText),
                 qPrintable(errorText));
        const StoreFixture &f = store.fixture;
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData")}) {
            // The two counts work as a pair. The first finds a row left behind in the old
            // category, the second a row lost or doubled on the way.
            QCOMPARE(f.count(table, QStringLiteral("bID=%1 and cID<>%2").arg(store.shirt).arg(store.target)), 0);
            QCOMPARE(f.count(table, QStringLiteral("bID=%1").arg(store.shirt)), 1);
        }
        QCOMPARE(f.count(QStringLiteral("BabyData"), QStringLiteral("bID=%1 and cID=%2").arg(store.sock).arg(store.target)), 1);
        // hat was not named in the call, so it must still be in the source category.
        QCOMPARE(f.count(QStringLiteral("BaseData"), QStringLiteral("bID=%1 and cID=%2").arg(store.hat).arg(store.source)), 1);
    }

    void copyIsIndependent()
    {
        Store store;
        fill(store);
        const StoreFixture &f = store.fixture;
        QList<int> newIds;
        QString errorText;
        QVERIFY2(CopyListings(f.db(), {store.shirt, store.hat}, store.target, newIds, errorText), qPrintable(errorText));
        // The new ids come in the order of the ids passed in: the first is the copy of shirt, the
        // second the copy of hat.
        QCOMPARE(newIds.size(), 2);
        QVERIFY(!newIds.contains(store.shirt) && !newIds.contains(store.hat) && newIds.at(0) != newIds.at(1));
        const int copy = newIds.at(0);
        // The copy carries the values, the target category and its own bID in every table.
        const QVariantMap general = f.row(QStringLiteral("select * from BaseData where bID=?"), {copy});
        QCOMPARE(general.value(QStringLiteral("商品名称")).toString(), QStringLiteral("衬衫"));
        QCOMPARE(general.value(QStringLiteral("商品价格")).toDouble(), 12.5);
        QCOMPARE(general.value(QStringLiteral("cID")).toInt(), store.target);
        QCOMPARE(f.count(QStringLiteral("BabyData"), QStringLiteral("bID=%1 and cID=%2").arg(copy).arg(store.target)), 1);
        QCOMPARE(f.count(QStringLiteral("PPData"), QStringLiteral("bID=%1 and cID=%2").arg(copy).arg(store.target)), 1);
        // hat has a general row only, and its copy must not gain a Taobao row.
        QCOMPARE(f.count(QStringLiteral("BabyData"), QStringLiteral("bID=%1").arg(newIds.at(1))), 0);
        // The originals stay as they were.
        QCOMPARE(f.count(QStringLiteral("BaseData"), QStringLiteral("cID=%1").arg(store.source)), 3);
        // The original must keep its own path, as the copy receives a new one.
        QCOMPARE(f.row(QStringLiteral("select 商品描述 from BaseData where bID=?"), {store.shirt})
                     .value(QStringLiteral("商品描述")).toString(), store.descriptionPath);

        // The copy's rows share one new description file with the same text;
        // a description kept as text stays text.
        const QString copyPath = general.value(QStringLiteral("商品描述")).toString();
        // With a shared path, both listings would depend on the same stored file.
        QVERIFY(copyPath != store.descriptionPath);
        // Two rows of shirt name one file, so the copy must make one new file and put its path in
        // both rows, not one file per row.
        QCOMPARE(f.row(QStringLiteral("select 宝贝描述 from BabyData where bID=?"), {copy})
                     .value(QStringLiteral("宝贝描述")).toString(), copyPath);
        QCOMPARE(f.row(QStringLiteral("select 商品详情 from PPData where bID=?"), {copy})
                     .value(QStringLiteral("商品详情")).toString(), QStringLiteral("<b>text</b>"));
        QByteArray original, copied;
        bool found = false;
        QString error;
        const auto descriptions = DescriptionFileStore::of(f.db());
        // Success and found are separate answers: a read can work and still find nothing at the
        // path, so both are checked.
        QVERIFY(descriptions->read(store.descriptionPath, original, found, error) && found);
        QVERIFY(descriptions->read(copyPath, copied, found, error) && found);
        QCOMPARE(copied, original);
        QVERIFY(copyPath.startsWith(QLatin1String("desc/")));
    }

    // Each operation runs in one transaction: a refused target or a table
    // that refuses its rows half-way leaves every row, and the description
    // store, as it was.
    void failureChangesNothing_data()
    {
        // The four rows cross the two operations with two kinds of failure, one known from the
        // target and one met while writing.
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("missingTarget");
        QTest::newRow("move to a missing category") << false << true;
        QTest::newRow("move refused by the last table") << false << false;
        QTest::newRow("copy to a missing category") << true << true;
        QTest::newRow("copy refused by the last table") << true << false;
    }
    void failureChangesNothing()
    {
        QFETCH(bool, copy);
        QFETCH(bool, missingTarget);
        Store store;
        fill(store);
        const StoreFixture &f = store.fixture;
        // The triggers are added after fill, which inserts a Paipai row itself. A copy meets the
        // insert trigger and a move the update trigger; SQLite needs one trigger for each event,
        // PostgreSQL takes both in one.
        if (!missingTarget && TestServer::wanted()) {
            f.db().execAsWritten(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                                "$$ begin raise exception 'refused'; end $$"));
            f.db().execAsWritten(QStringLiteral("create trigger refuse_changes before insert or update on "
                                                "\"PPData\" for each row execute function refuse()"));
        } else if (!missingTarget) {
            f.db().exec(QStringLiteral("create trigger refuse_insert before insert on PPData begin "
                                       "select raise(abort, 'refused'); end"));
            f.db().exec(QStringLiteral("create trigger refuse_update before update on PPData begin "
                                       "select raise(abort, 'refused'); end"));
        }
        const QString before = rows(f);
        const int files = descriptionFiles(f);
        // 999 stands for a category that fill does not create, and the error text must name it.
        const int target = missingTarget ? 999 : store.target;
        QString errorText;
        QList<int> newIds;
        // sock has no Paipai row, so the trigger fires for shirt alone, when other rows may
        // already have been written and must be undone.
        const bool ok = copy ? CopyListings(f.db(), {store.sock, store.shirt}, target, newIds, errorText)
                             : MoveListings(f.db(), {store.sock, store.shirt}, target, errorText);
        QVERIFY(!ok);
        QVERIFY(missingTarget ? errorText.contains(QStringLiteral("999")) : errorText.contains(QStringLiteral("refused")));
        // A failed copy must not hand out ids of rows that were rolled back.
        QVERIFY(newIds.isEmpty());
        QCOMPARE(rows(f), before);
        // Copying shirt needs a new description file, so this also finds one left over from a copy
        // that failed later.
        QCOMPARE(descriptionFiles(f), files);
    }

    // The ticked rows of a grid are those ticked in its own table.
    void checkedListingsOfAView_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<QString>("expected"); // names of the listings
        QTest::newRow("general") << int(KindGeneral) << false << "hat";
        QTest::newRow("taobao") << int(KindTaobao4) << false << "sock";
        // TableNameOfKind gives BabyNewData for this kind, yet the ticks are read from BabyData,
        // hence the same answer as for Taobao 4.
        QTest::newRow("taobao 5 asks the taobao table") << int(KindTaobao5) << false << "sock";
        QTest::newRow("paipai") << int(KindPaipai) << false << "";
        QTest::newRow("two categories") << int(KindGeneral) << true << "hat,moved";
    }
    void checkedListingsOfAView()
    {
        QFETCH(int, kind);
        QFETCH(bool, withTarget);
        QFETCH(QString, expected);
        Store store;
        fill(store);
        // A ticked general row in the target category. It may show up only when that category is
        // asked for too.
        const int moved = int(store.fixture.insert(QStringLiteral("BaseData"),
                                                   {{QStringLiteral("选择"), -1}, {QStringLiteral("cID"), store.target}}));
        QList<int> categories{store.source};
        if (withTarget)
            categories << store.target;
        QList<int> ids;
        QString errorText;
        QVERIFY2(CheckedListingIds(store.fixture.db(), DataKind(kind), categories, ids, errorText), qPrintable(errorText));
        const QHash<int, QString> names{{store.hat, QStringLiteral("hat")}, {store.sock, QStringLiteral("sock")},
                                        {moved, QStringLiteral("moved")}};
        // An id outside the table of names is printed as a number, so an unexpected listing can be
        // recognised in the failure message.
        QStringList found;
        for (const int id : ids)
            found << names.value(id, QString::number(id));
        QCOMPARE(found.join(QLatin1Char(',')), expected);
    }

    void removeTakesEveryLinkedRow()
    {
        Store store;
        fill(store);
        const StoreFixture &f = store.fixture;
        QString errorText;
        QVERIFY2(RemoveListings(f.db(), {store.shirt, store.sock}, errorText), qPrintable(errorText));
        // The one row left is hat's general row; the other tables must be empty.
        QCOMPARE(rows(f), QStringLiteral("BaseData=%1:%2 BabyData= PPData= YAData=").arg(store.hat).arg(store.source));
    }
};

// Runs the tests under a core application without a GUI. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestListingMoves)
#include "tst_listing_moves.moc"
