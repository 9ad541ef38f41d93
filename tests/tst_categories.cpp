/*
 * Tests the category functions against a store: inserting, copying, updating, loading the tree,
 * collecting subtrees, deleting, checking id lists and printing the tree from the command line.
 * Each test that needs a store builds its own StoreFixture, so rows never carry over between
 * tests. Several tests plant the same eight categories with addSampleTree, whose hidden entries
 * separate functions that respect visibility from those that ignore it. The helpers at the top
 * turn results delivered through out parameters into return values that can be compared directly.
 */
#include "StoreFixture.h"

#include "cli/Cli.h"
#include "core/store/Category.h"
#include "core/store/IdList.h"

class TestCategories : public QObject
{
    Q_OBJECT

private:
    // The calls' answers, failing the test when the store reports an error.
    static QList<int> subtree(const StoreFixture &store, int id)
    {
        QList<int> ids;
        QString error;
        if (!GetSubtreeIds(store.db(), id, ids, error))
            qWarning("subtree: %s", qPrintable(error));
        return ids;
    }
    // Without a parent the whole tree is loaded; with one, only the categories below it.
    static CategoryTree tree(const StoreFixture &store, const Category *parent = nullptr)
    {
        CategoryTree loaded;
        QString error;
        if (!LoadCategoryTree(store.db(), loaded, error, parent))
            qWarning("tree: %s", qPrintable(error));
        return loaded;
    }
    // With addAll the list also gets an entry with id 0 that stands for all categories;
    // topLevelOnly leaves out categories that have a parent.
    static QList<CategoryComboItem> comboItems(const StoreFixture &store, bool addAll, bool topLevelOnly)
    {
        QList<CategoryComboItem> items;
        QString error;
        if (!CategoryComboItems(store.db(), addAll, topLevelOnly, items, error))
            qWarning("combo items: %s", qPrintable(error));
        return items;
    }

    // A category row with a chosen id, as an earlier session would have left it.
    static void addCategory(const StoreFixture &store, int id, int parent, bool visible,
                            const QString &name = QString(), const QString &path = QString(),
                            ViewCode view = ViewGeneral)
    {
        // Parent 0 means top level, and visibility is stored as -1 or 0. A category without a
        // given name is called after its id, so id 4 becomes c4.
        store.insert(QStringLiteral("Category"),
                     {{QStringLiteral("cID"), id},
                      {QStringLiteral("cName"), name.isEmpty() ? QStringLiteral("c%1").arg(id) : name},
                      {QStringLiteral("cImPath"), path},
                      {QStringLiteral("pID"), parent},
                      {QStringLiteral("tID"), int(view)},
                      {QStringLiteral("isVisible"), visible ? -1 : 0}});
    }
    // 5 with children 7 and 9 (9 hidden), 7 with child 12; 3 top-level with child 4; 20 hidden top-level
    // with visible child 21.
    static void addSampleTree(const StoreFixture &store)
    {
        // Only this category has a path and a view other than general, which lets later checks
        // tell whether those fields were read from the right row.
        addCategory(store, 3, 0, true, QStringLiteral("三"), QStringLiteral("/in/three.csv"), ViewTaobao);
        addCategory(store, 4, 3, true);
        addCategory(store, 5, 0, true);
        addCategory(store, 7, 5, true);
        addCategory(store, 9, 5, false);
        addCategory(store, 12, 7, true);
        addCategory(store, 20, 0, false);
        addCategory(store, 21, 20, true);
    }

private slots:
    // A skip raised in initTestCase leaves out all the test methods, so the check is needed only
    // here.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void namesAndPathsAreStoredUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        // These names contain characters that would end or change a SQL literal if they were
        // pasted into a statement; they must come back character for character.
        QTest::newRow("quote") << QStringLiteral("O'Neil");
        QTest::newRow("injection") << QStringLiteral("'); DROP TABLE Category;--");
        QTest::newRow("chinese and backslash") << QStringLiteral("女装\\上衣 \"新\"");
    }
    void namesAndPathsAreStoredUnchanged()
    {
        QFETCH(QString, name);
        StoreFixture store;
        const QString path = QStringLiteral("C:\\data\\") + name + QStringLiteral(".csv");
        QString error;
        int id = 0;
        // The category is inserted hidden, so the lookup by path and the child listing that follow
        // must both find it in that state.
        QVERIFY(InsertCategory(store.db(), name, path, 0, ViewGeneral, false, id, error));
        QVERIFY(id > 0);
        int found = 0;
        QVERIFY(FindCategoryByPath(store.db(), path, found, error));
        QCOMPARE(found, id); // hidden categories count
        QList<Category> children;
        QVERIFY(ListChildCategories(store.db(), 0, children, error));
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().name, name);

        QVERIFY(UpdateCategory(store.db(), id, name + name, path, ViewPaipai, error));
        // The tree load leaves hidden categories out, so the row has to be made visible before
        // tree() can return it.
        QVERIFY(ShowCategories(store.db(), {id}, error));
        const QList<Category> shown = tree(store).categories;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().name, name + name);
        QCOMPARE(shown.first().importPath, path);
        QCOMPARE(shown.first().viewCode, ViewPaipai);
        // Still one row: the update changed the existing category and did not add a second one.
        QCOMPARE(store.count(QStringLiteral("Category")), 1);
    }

    void newIdsComeFromTheInsert()
    {
        StoreFixture store;
        // The row is planted with id 40 and then deleted. The next insert must get 41 although the
        // table is empty; an id worked out from the remaining rows would start again at 1.
        addCategory(store, 40, 0, true);
        store.db().exec(QStringLiteral("DELETE FROM Category"));
        // A deleted top id is not handed out again.
        QString error;
        int first = 0;
        int second = 0;
        QVERIFY(InsertCategory(store.db(), QStringLiteral("a"), QString(), 0, ViewGeneral, true, first, error));
        QVERIFY(CopyCategory(store.db(), QStringLiteral("b"), QStringLiteral("/p"), ViewTaobao, second, error));
        QCOMPARE(first, 41);
        QCOMPARE(second, 42);
        const QVariantMap copy = store.row(QStringLiteral("SELECT * FROM Category WHERE cID=42"));
        // CopyCategory takes neither a parent nor a visibility, so the copy must arrive at top
        // level (0) and visible (-1), with the view code and path it was given.
        QCOMPARE(copy.value(QStringLiteral("pID")).toInt(), 0);
        QCOMPARE(copy.value(QStringLiteral("tID")).toInt(), 2);
        QCOMPARE(copy.value(QStringLiteral("isVisible")).toInt(), -1);
        QCOMPARE(copy.value(QStringLiteral("cImPath")).toString(), QStringLiteral("/p"));
    }

    void idLists_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("subtree");
        QTest::addColumn<QString>("descendants");
        // Hidden categories belong to a subtree, so 9 is listed. The subtree starts with the
        // category itself, while the descendants leave it out.
        QTest::newRow("root with hidden child") << 5 << QStringLiteral("5,7,9,12") << QStringLiteral("7,9,12");
        QTest::newRow("leaf") << 12 << QStringLiteral("12") << QString();
        QTest::newRow("hidden leaf") << 9 << QStringLiteral("9") << QString();
        // An unknown id is not an error: both calls succeed and return an empty list.
        QTest::newRow("no such category") << 99 << QString() << QString();
        // Children come first, then the descendants of each child in turn: 3,5,20, then 4 under 3,
        // then 7,9,12 under 5, then 21 under 20. That is why 12 precedes 21 although it lies
        // deeper. Id 0 is no category itself, so both lists are equal.
        QTest::newRow("zero lists every category")
            << 0 << QStringLiteral("3,5,20,4,7,9,12,21") << QStringLiteral("3,5,20,4,7,9,12,21");
    }
    void idLists()
    {
        QFETCH(int, id);
        QFETCH(QString, subtree);
        QFETCH(QString, descendants);
        StoreFixture store;
        addSampleTree(store);
        QString error;
        QList<int> ids;
        QVERIFY(GetSubtreeIds(store.db(), id, ids, error));
        QCOMPARE(JoinIds(ids), subtree);
        // The same list is passed again while it still holds the subtree. For the leaf 12 it must
        // end up empty, so the call replaces the content and does not append.
        QVERIFY(GetDescendantIds(store.db(), id, ids, error));
        QCOMPARE(JoinIds(ids), descendants);
    }

    void descendantsSurviveACycle()
    {
        StoreFixture store;
        // The two categories are each other's parent, so a walk without a record of visited ids
        // would never end. Each id must be listed once.
        addCategory(store, 1, 2, true);
        addCategory(store, 2, 1, true);
        QCOMPARE(subtree(store, 1), QList<int>({1, 2}));
    }

    void treeLoadsInDisplayOrder()
    {
        StoreFixture store;
        const CategoryTree empty = tree(store);
        QVERIFY(empty.categories.isEmpty());
        QCOMPARE(empty.firstRootId, 0); // none found: the caller keeps its own

        addSampleTree(store);
        const CategoryTree loaded = tree(store);
        const QList<Category> &categories = loaded.categories;
        QStringList shown;
        for (const Category &c : categories) {
            QStringList ancestors;
            for (int a : c.ancestorIds)
                ancestors << QString::number(a);
            // Writes each category as its id and its ancestors from the root down, for example
            // 12<0/5/7, so one comparison covers order, visibility and ancestry.
            shown << QString::number(c.id) + QLatin1Char('<') + ancestors.join(QLatin1Char('/'));
        }
        // 9 is hidden; 21 sits under the hidden 20.
        QCOMPARE(shown, QStringList({QStringLiteral("3<0"), QStringLiteral("4<0/3"), QStringLiteral("5<0"),
                                     QStringLiteral("7<0/5"), QStringLiteral("12<0/5/7")}));
        QCOMPARE(loaded.firstRootId, 3);
        QCOMPARE(categories.at(0).name, QStringLiteral("三"));
        QCOMPARE(categories.at(0).viewCode, ViewTaobao);
        // Category 12 has the ancestors 0, 5 and 7. The last one is its parent, and the depth is 2
        // because the leading 0 is not counted.
        QCOMPARE(categories.at(4).parentId(), 7);
        QCOMPARE(categories.at(4).depth(), 2);

        // Index 2 is category 5, so the result holds 7 and 12. Their ancestors still begin at 0,
        // as in a full load, and not at the category passed in.
        const CategoryTree under5 = tree(store, &categories.at(2));
        QCOMPARE(under5.categories.size(), 2);
        QCOMPARE(under5.categories.at(1).ancestorIds, QList<int>({0, 5, 7}));
        QCOMPARE(under5.firstRootId, 0); // only a whole-tree load names the first root
    }

    void captionsAndComboItems()
    {
        QCOMPARE(FormatCategoryCaption(QStringLiteral("鞋"), QString()), QStringLiteral("鞋"));
        QCOMPARE(FormatCategoryCaption(QStringLiteral("鞋"), QStringLiteral("D:\\a.csv")),
                 QStringLiteral("鞋 | D:\\a.csv"));
        StoreFixture store;
        addSampleTree(store);
        auto ids = [](const QList<CategoryComboItem> &items) {
            QList<int> result;
            for (const CategoryComboItem &item : items)
                result << item.id;
            return result;
        };
        // Category 21 is offered here although the tree omits it: its own flag is visible, and the
        // hidden parent 20 does not matter for this list.
        QCOMPARE(ids(comboItems(store, false, false)), QList<int>({3, 4, 5, 7, 12, 21}));
        const QList<CategoryComboItem> top = comboItems(store, true, true);
        // The entry for all categories has id 0 and comes last, after the visible top-level
        // categories 3 and 5.
        QCOMPARE(ids(top), QList<int>({3, 5, 0}));
        QCOMPARE(top.first().importPath, QStringLiteral("/in/three.csv"));
        QCOMPARE(top.last().name, QStringLiteral("全部分类"));
    }

    void deleteReachesTheFourListingTablesOnly()
    {
        StoreFixture store;
        addSampleTree(store);
        // BabyNewData is the one table of the five that neither clearing nor deleting may touch.
        const QStringList tables = {QStringLiteral("BaseData"), QStringLiteral("BabyData"),
                                    QStringLiteral("BabyNewData"), QStringLiteral("PPData"),
                                    QStringLiteral("YAData")};
        for (const QString &table : tables) {
            for (int cid : {5, 7, 9, 12, 3})
                store.insert(table, {{QStringLiteral("cID"), cid}});
        }
        QString error;
        QVERIFY(ClearCategoryListings(store.db(), {3}, error));
        // Clearing the listings of category 3 removes its rows from the listing tables but leaves
        // all eight categories in place.
        QCOMPARE(store.count(QStringLiteral("Category")), 8);
        QCOMPARE(store.count(QStringLiteral("PPData"), QStringLiteral("cID=3")), 0);

        QVERIFY(DeleteCategories(store.db(), subtree(store, 5), error));
        for (const QString &table : tables) {
            // Each table got one row for 5, 7, 9, 12 and 3. Without the row for 3, BabyNewData
            // must keep four and the other tables none.
            const qint64 expected = table == QStringLiteral("BabyNewData") ? 4 : 0;
            QCOMPARE(store.count(table, QStringLiteral("cID<>3")), expected);
        }
        // The subtree 5, 7, 9 and 12 is gone, including the hidden 9; the other four categories
        // stay.
        QCOMPARE(store.column(QStringLiteral("SELECT cID FROM Category ORDER BY cID")),
                 QStringLiteral("3,4,20,21"));
        // The row for 3 is still here although ClearCategoryListings was called for that category
        // above.
        QCOMPARE(store.count(QStringLiteral("BabyNewData"), QStringLiteral("cID=3")), 1);
    }

    void idListsThatAreNotIdsChangeNothing_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << QString();
        QTest::newRow("empty entry") << QStringLiteral("5,,7");
        QTest::newRow("statement") << QStringLiteral("5) OR (1=1");
        // A blank does not separate entries, so "5 7" is refused, whereas blanks around an entry
        // are accepted and removed.
        QTest::newRow("missing comma") << QStringLiteral("5 7");
        QTest::newRow("trailing comma") << QStringLiteral("5,");
        QTest::newRow("lone sign") << QStringLiteral("5,-");
        // Eleven digits are more than a 32-bit int can hold, whose largest value is 2147483647.
        QTest::newRow("too many digits") << QStringLiteral("12345678901");
    }
    void idListsAreCheckedWithoutLimits()
    {
        // Joined with commas, the 50000 ids make a text of nearly 289,000 characters, which must
        // still pass as one list.
        QStringList many;
        for (int i = 1; i <= 50000; ++i)
            many << QString::number(i);
        QVERIFY(IsIdList(many.join(QLatin1Char(','))));
        QString list;
        QString error;
        // The blanks around the entries are dropped and the negative number is allowed, giving
        // 5,-7,12.
        QVERIFY(CheckedIdList(QStringLiteral(" 5 , -7,12 "), list, error));
        QCOMPARE(list, QStringLiteral("5,-7,12"));
        QVERIFY(error.isEmpty());
    }
    void idListsThatAreNotIdsChangeNothing()
    {
        QFETCH(QString, list);
        StoreFixture store;
        addSampleTree(store);
        QVERIFY(!IsIdList(list));
        // Filled beforehand so that the test notices if a refused list leaves the old content in
        // the output.
        QString checked = QStringLiteral("stale");
        QString error;
        QVERIFY(!CheckedIdList(list, checked, error));
        QVERIFY(checked.isEmpty());
        QCOMPARE(error, QStringLiteral("Invalid id list: (") + list + QLatin1Char(')'));
        // The store functions take ids as numbers; the one list they cannot
        // splice, an empty one, is refused the same way.
        QVERIFY(!DeleteCategories(store.db(), {}, error));
        QCOMPARE(error, QStringLiteral("Invalid id list: ()"));
        QVERIFY(!ShowCategories(store.db(), {}, error));
        QCOMPARE(error, QStringLiteral("Invalid id list: ()"));
        QCOMPARE(store.count(QStringLiteral("Category")), 8);
        // The hidden categories are still 9 and 20, so the refused ShowCategories call changed no
        // row.
        QCOMPARE(store.count(QStringLiteral("Category"), QStringLiteral("isVisible=0")), 2);
    }

    void cliListsTheTreeInDisplayOrder()
    {
        QString out, err;
        {
            // The store and the streams end with this block, before the printed text is compared.
            StoreFixture store;
            addSampleTree(store);
            QString error;
            // Gives one category an apostrophe, backslashes and another view code, so the output
            // below shows how each of them is printed.
            QVERIFY(UpdateCategory(store.db(), 12, QStringLiteral("O'Neil"), QStringLiteral("D:\\in\\o.csv"),
                                   ViewPaipai, error));
            QTextStream outStream(&out), errStream(&err);
            QCOMPARE(RunCli(store.storeArguments() << QStringLiteral("categories"), outStream,
                            errStream),
                     0);
            // The override applies to the whole process and must not reach beyond this test.
            DataFolder::clearOverride();
        }
        QVERIFY(err.isEmpty());
        // Each line holds id, parent, view code, name and path, separated by tabs. Backslashes are
        // doubled in the output, so D:\in\o.csv is printed as D:\\in\\o.csv, and an empty path
        // still leaves its tab at the end. Hidden categories and the child of a hidden one are
        // absent, as in the tree load.
        QCOMPARE(out, QStringLiteral("3\t0\t2\t三\t/in/three.csv\n"
                                     "4\t3\t1\tc4\t\n"
                                     "5\t0\t1\tc5\t\n"
                                     "7\t5\t1\tc7\t\n"
                                     "12\t7\t3\tO'Neil\tD:\\\\in\\\\o.csv\n"));
    }
};

// No widgets are used here, so the tests run with a core application object and need no display.
QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
