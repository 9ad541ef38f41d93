/*
 * Checks listing search, duplicate search and category paths against one fixed set of seven
 * listings, spread over a parent category, its child and a hidden category. Each test builds its
 * own Store and calls fill, so ids and order are the same in each run. The table-driven tests turn
 * the hits into one line of titles, which checks both what was found and in which order. A listing
 * in the hidden category matches several of the searches on purpose, and must stay out of the
 * results.
 */
#include "StoreFixture.h"

#include "core/store/Category.h"
#include "core/store/ListingSearch.h"

// Finding listings across categories, and listings that share a value.
class TestListingSearch : public QObject
{
    Q_OBJECT

private:
    // 服装 with the child 女装, and a hidden category (an unfinished import).
    struct Store
    {
        StoreFixture fixture;
        int clothes = 0;
        int women = 0;
        int hidden = 0;
    };

    // The order of the steps counts: the child category needs the id of its parent, and the
    // listings need the ids of all three categories.
    static void fill(Store &store)
    {
        const StoreFixture &f = store.fixture;
        QString errorText;
        QVERIFY(InsertCategory(f.db(), QStringLiteral("服装"), QString(), 0, ViewGeneral, true, store.clothes, errorText));
        QVERIFY(InsertCategory(f.db(), QStringLiteral("女装"), QString(), store.clothes, ViewGeneral, true, store.women,
                               errorText));
        // The false argument is what hides this category; the two above pass true.
        QVERIFY(InsertCategory(f.db(), QStringLiteral("导入中"), QString(), 0, ViewGeneral, false, store.hidden,
                               errorText));
        // The order of these rows fixes the listing ids, counted from 1, and hitCarriesItsListing
        // relies on the third. The codes A-1 and a-1 differ in letter case only, and three codes
        // are blank or empty to show that those form no group.
        const struct
        {
            const char16_t *title;
            const char16_t *code;
            int category;
            bool ticked;
        } listings[] = {
            {u"Red Shirt", u"A-1", store.clothes, true},
            {u"blue shirt", u"b_2", store.women, false},
            {u"帽子", u"a-1", store.women, true},
            {u"Blue Shirt", u" ", store.clothes, false},
            {u"hidden shirt", u"A-1", store.hidden, true},
            {u"围巾", u"", store.women, false},
            {u"手套", u"", store.clothes, false},
        };
        for (const auto &l : listings)
            f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QString::fromUtf16(l.title)},
                                                  {QStringLiteral("商家编码"), QString::fromUtf16(l.code)},
                                                  {QStringLiteral("cID"), l.category},
                                                  {QStringLiteral("选择"), l.ticked ? -1 : 0}});
    }

    // Keeps the order of the hits, so a comparison fails on a wrong order as well as on a missing
    // title.
    static QString titles(const QList<ListingHit> &hits)
    {
        QStringList list;
        for (const ListingHit &hit : hits)
            list << hit.title;
        return list.join(QLatin1Char(','));
    }

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void findListings_data()
    {
        QTest::addColumn<QString>("scope"); // all, clothes, clothes+sub, women
        QTest::addColumn<bool>("checkedOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The hits come grouped by category: Blue Shirt was inserted after blue shirt but precedes
        // it, because it lies in the parent category.
        QTest::newRow("every visible category") << "all" << false << "shirt" << "Red Shirt,Blue Shirt,blue shirt";
        QTest::newRow("letter case ignored") << "all" << false << "SHIRT" << "Red Shirt,Blue Shirt,blue shirt";
        // The titles hold no "a-1", so both hits come from the code column, again whatever the
        // letter case.
        QTest::newRow("code too") << "all" << false << "a-1" << "Red Shirt,帽子";
        // As an SQL LIKE wildcard, "_" would match any listing with a character in it. Taken
        // literally, it occurs only in the code b_2.
        QTest::newRow("wildcards are plain characters") << "all" << false << "_" << "blue shirt";
        QTest::newRow("percent finds nothing") << "all" << false << "%" << "";
        // An empty text sets no condition, so this returns the whole category, without the
        // listings of its child.
        QTest::newRow("one category") << "clothes" << false << "" << "Red Shirt,Blue Shirt,手套";
        QTest::newRow("with sub-categories") << "clothes+sub" << false << "shirt" << "Red Shirt,Blue Shirt,blue shirt";
        QTest::newRow("ticked only") << "clothes+sub" << true << "" << "Red Shirt,帽子";
        // Both conditions must hold: Red Shirt is ticked too but lacks the character.
        QTest::newRow("ticked and text") << "all" << true << "帽" << "帽子";
    }
    void findListings()
    {
        QFETCH(QString, scope);
        QFETCH(bool, checkedOnly);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Store store;
        fill(store);
        ListingFilter filter;
        QString errorText;
        // For "all" the list of category ids stays empty, which FindListings takes as no limit to
        // certain categories. For "clothes+sub" the id is that of clothes and the ending turns on
        // the sub-categories, so the filter receives clothes and women.
        if (scope != QLatin1String("all"))
            QVERIFY(FilterCategoryIds(store.fixture.db(), scope == QLatin1String("women") ? store.women : store.clothes,
                                      scope.endsWith(QLatin1String("+sub")), filter.categoryIds, errorText));
        filter.checkedOnly = checkedOnly;
        filter.text = text;
        QList<ListingHit> hits;
        QVERIFY2(FindListings(store.fixture.db(), filter, hits, errorText), qPrintable(errorText));
        QCOMPARE(titles(hits), expected);
    }

    void hitCarriesItsListing()
    {
        Store store;
        fill(store);
        ListingFilter filter;
        filter.text = QStringLiteral("帽子");
        QList<ListingHit> hits;
        QString errorText;
        QVERIFY(FindListings(store.fixture.db(), filter, hits, errorText));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().categoryId, store.women);
        // The code comes back as it was stored, not folded to one letter case.
        QCOMPARE(hits.first().code, QStringLiteral("a-1"));
        // The third listing inserted by fill, in a database that starts empty.
        QCOMPARE(hits.first().listingId, 3);
    }

    // Groups of visible listings sharing a non-blank value, letter case
    // ignored; hidden categories and blank values take no part.
    void duplicateGroups_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expected"); // per group: value: titles
        // Three listings carry this code, but the third is hidden. The group's value is spelled as
        // in its first listing, A-1 and not a-1.
        QTest::newRow("商家编码") << int(DuplicateKey::Code) << QStringList{QStringLiteral("A-1: Red Shirt,帽子")};
        // The listings are in the order they were inserted, unlike the hits of FindListings. Red
        // Shirt has no partner and so forms no group.
        QTest::newRow("title") << int(DuplicateKey::Title) << QStringList{QStringLiteral("blue shirt: blue shirt,Blue Shirt")};
    }
    void duplicateGroups()
    {
        QFETCH(int, key);
        QFETCH(QStringList, expected);
        Store store;
        fill(store);
        QList<DuplicateGroup> groups;
        QString errorText;
        QVERIFY2(FindDuplicateGroups(store.fixture.db(), DuplicateKey(key), groups, errorText), qPrintable(errorText));
        QStringList found;
        for (const DuplicateGroup &group : groups)
            found << group.value + QStringLiteral(": ") + titles(group.listings);
        QCOMPARE(found, expected);
    }

    void categoryPaths()
    {
        Store store;
        fill(store);
        QHash<int, QString> paths;
        QString errorText;
        QVERIFY(CategoryPathTexts(store.fixture.db(), paths, errorText));
        // A path names the parents first, parted by " / "; a top-level category is its bare name.
        QCOMPARE(paths.value(store.women), QStringLiteral("服装 / 女装"));
        QCOMPARE(paths.value(store.clothes), QStringLiteral("服装"));
        // A hidden category gets no entry at all, not an empty text.
        QVERIFY(!paths.contains(store.hidden));
    }
};

QTEST_GUILESS_MAIN(TestListingSearch)
#include "tst_listing_search.moc"
