/*
 * Drives the CSV import from its input checks to the finished general rows, through the library
 * calls, the in-process command line and the built program. A case writes CSV and picture files
 * into its own folder, runs an import, then reads the result back with SQL. One store serves the
 * whole run, so init() has to empty its tables and move to a new folder before each case. A folder
 * import takes two calls in a fixed order: QueryImportFolder() fills the ImFile table with jobs
 * and hidden categories, then ImportJobList() works through that table and shows the categories.
 */
#include "ImportFixtures.h"
#include "StoreFixture.h"

#include "cli/Cli.h"
#include "core/import/FolderScan.h"
#include "core/import/ImportFlows.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace fixture;

namespace {

// Keeps what an import reports, so that a test can look at it afterwards. Maximum and position
// hold the last value received, while the labels pile up in call order, so labels.last() is the
// text for the file handled last.
class RecordingProgress : public ProgressSink
{
public:
    // -1 stands for "not reported yet", which keeps it apart from a reported 0.
    int maximum = -1;
    int position = -1;
    QStringList labels;
    void setLabelText(const QString &text) override { labels << text; }
    void setMaximum(int value) override { maximum = value; }
    void setPosition(int value) override { position = value; }
};

QString taobao4File(const QStringList &titles, const QString &price = QStringLiteral("12.50"))
{
    QString text = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const QString &title : titles)
        text += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QLatin1Char('"') + title + QLatin1Char('"')},
                                      {QStringLiteral("宝贝价格"), price},
                                      {QStringLiteral("宝贝数量"), QStringLiteral("3")},
                                      {QStringLiteral("新图片"), QStringLiteral("\"p:0:0:|;\"")}})
            + QStringLiteral("\r\n");
    return text;
}

// The 5.x counterpart of taobao4File(). Its header takes several lines, which taobao5HeaderLines()
// supplies complete with line ends, so the rows follow directly. The rows name picture q and leave
// the quantity out.
QString taobao5File(const QStringList &titles)
{
    QString text = taobao5HeaderLines();
    for (const QString &title : titles)
        text += row(taobao5Header(), {{QStringLiteral("宝贝名称"), QLatin1Char('"') + title + QLatin1Char('"')},
                                      {QStringLiteral("宝贝价格"), QStringLiteral("8")},
                                      {QStringLiteral("新图片"), QStringLiteral("\"q:1:0:|;\"")}})
            + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a slot from the one with
// the same name plus _data. The helpers therefore stand in plain private sections, where they are
// not taken for tests.
class TestImportFlows : public QObject
{
    Q_OBJECT

private:
    // Gives a path inside the folder of the current case. The text is also compared with paths
    // stored in the database, so it is joined with a plain slash and not cleaned up further.
    QString path(const QString &relative) { return m_root + QLatin1Char('/') + relative; }

    // A copy of one Category row as it was when read. It does not follow later changes, so a test
    // reads it again after an import.
    struct Category
    {
        int id = 0;
        QString name;
        QString path;
        int parent = 0;
        bool visible = false;
        int view = 0;
    };
    // The selected columns stand in the order of the struct's fields, because the row is assigned
    // as one braced list; change both together. An unknown id gives the default values, so an id
    // of 0 in the result means that the row does not exist. queryTwiceGivesNewCategories() uses
    // this to show that a category is gone.
    Category category(int id)
    {
        QSqlQuery q = db().exec(QStringLiteral("Select cID,cName,cImPath,pID,isVisible,tID from Category where cID=?"), {id});
        Category c;
        if (q.next())
            c = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                 q.value(4).toInt() != 0, q.value(5).toInt()};
        return c;
    }
    // Finds a category by its parent and name, which lets a test walk the tree one level at a
    // time. A result of 0 means that there is no such child, as folderScan() expects for the
    // folder "other".
    int childNamed(int parent, const QString &name)
    {
        return db().scalar(QStringLiteral("Select cID from Category where pID=? and cName=?"), {parent, name}).toInt();
    }
    // Flattens a result to one string per row with the cells joined by a bar, so a whole table can
    // be compared in one step: 裙, 12.5 and 3 become "裙|12.5|3". An empty cell still leaves its
    // bar, as in "甲|7.25|". The rows come in the order the SQL gives, so a query for more than one
    // row needs an "order by".
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList values;
        QSqlQuery q = db().exec(sql, params);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            values << cells.join(QLatin1Char('|'));
        }
        return values;
    }
    // A table name cannot be bound as a parameter, so it is appended to the SQL. Pass only fixed
    // names here.
    int count(const QString &table)
    {
        return db().scalar(QStringLiteral("Select count(*) from ") + table).toInt();
    }
    // Runs a command inside the test process and returns its exit status. The store's arguments go
    // before the command on each call, so each run names the store it works on. The texts start
    // empty every time and replace what out and err held, so the same two strings can serve
    // several runs. Callers set the data folder override again before they read the store
    // directly, so that what follows does not depend on what the command left set.
    int runCli(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status = RunCli(m_store->storeArguments() + args, outStream, errStream);
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

    // A folder tree for the scan: the chosen folder with A.csv (and its
    // picture folder A), sub-folders B_子目录 (C.csv, D.csv, and E_子目录 with
    // F.csv), A_子目录 (G.csv), other (H.csv, skipped by the suffix) and a
    // text file.
    QString makeTree()
    {
        const QString top = path(QStringLiteral("货源"));
        writeCsv(top + QStringLiteral("/A.csv"), taobao4File({QStringLiteral("a")}));
        QDir().mkpath(top + QStringLiteral("/A"));
        writeCsv(top + QStringLiteral("/B_子目录/C.csv"), taobao4File({QStringLiteral("c")}));
        // The upper-case extension is deliberate: a folder scan takes D.CSV as a job, while the
        // check for a single file refuses the same spelling.
        writeCsv(top + QStringLiteral("/B_子目录/D.CSV"), taobao4File({QStringLiteral("d")}));
        writeCsv(top + QStringLiteral("/B_子目录/E_子目录/F.csv"), taobao4File({QStringLiteral("f")}));
        writeCsv(top + QStringLiteral("/A_子目录/G.csv"), taobao4File({QStringLiteral("g")}));
        writeCsv(top + QStringLiteral("/other/H.csv"), taobao4File({QStringLiteral("h")}));
        writeBytes(top + QStringLiteral("/notes.txt"), "x");
        // A link back up the tree is not walked.
        QFile::link(top, top + QStringLiteral("/B_子目录/loop_子目录"));
        return top;
    }

private slots:
    // When this slot skips or fails, Qt Test runs none of the cases, so they can use m_store
    // without testing it for null.
    void initTestCase()
    {
        FERRYMARK_SKIP_WITHOUT_TEST_SERVER();
        // One store for every case; init() empties it.
        m_store = std::make_unique<StoreFixture>(StoreFixture::KeepDataFolder);
        QVERIFY(m_store->ok());
    }
    // Runs before each case and before each data row. Only table rows are deleted, not files, so a
    // new folder number is what keeps the files of one case away from the next. Tests read
    // category ids back from the database instead of expecting them to start again at 1.
    void init()
    {
        m_root = m_store->root() + QStringLiteral("/case") + QString::number(++m_case);
        // A failed check leaves its test function at once, possibly before the override was put
        // back after a command, so it is set again for every case.
        DataFolder::setOverride(m_store->path());
        for (const char *table : {"Category", "BaseData", "BabyData", "BabyNewData", "PPData", "ImFile"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    // The store goes first, while the override still names its folder. Resetting an empty pointer
    // does nothing, so this also works when initTestCase() stopped before it made the store.
    void cleanupTestCase()
    {
        m_store.reset();
        DataFolder::clearOverride();
    }

    // An empty expected text means that the request is accepted, and then the input to focus is
    // None. Each refused row has one thing wrong with it, so the message and the input it points
    // to can come from only one check.
    void singleFileInputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("newCategory");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QString>("pictureFolder");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("input");
        QTest::newRow("fine") << QStringLiteral("a.csv") << true << true << QStringLiteral("pics") << QString()
                              << int(ImportInput::None);
        QTest::newRow("no category chosen") << QStringLiteral("a.csv") << false << true << QStringLiteral("pics")
                                            << QStringLiteral("请先选择已有的分类...") << int(ImportInput::ExistingCategory);
        QTest::newRow("missing file") << QStringLiteral("none.csv") << true << false << QString()
                                      << QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！")
                                      << int(ImportInput::File);
        // b.CSV does exist, so this row reaches the check of the extension and is not refused as a
        // missing file.
        QTest::newRow("upper-case extension") << QStringLiteral("b.CSV") << true << false << QString()
                                              << QStringLiteral("当前导入不是CSV文件，无法导入，请选择CSV数据文件再导入！")
                                              << int(ImportInput::File);
        QTest::newRow("missing picture folder") << QStringLiteral("a.csv") << true << true << QStringLiteral("nopics")
                                                << QStringLiteral("当前导入图片目录不存在，请先选择正确的图片目录再导入数据！")
                                                << int(ImportInput::PictureFolder);
        QTest::newRow("pictures off ignore the folder") << QStringLiteral("a.csv") << true << false
                                                        << QStringLiteral("nopics") << QString() << int(ImportInput::None);
    }
    void singleFileInputs()
    {
        QFETCH(QString, file);
        QFETCH(bool, newCategory);
        QFETCH(bool, pictures);
        QFETCH(QString, pictureFolder);
        QFETCH(QString, expected);
        QFETCH(int, input);
        // Both files hold a header and no rows. The "fine" row passes all the same, so these
        // checks do not ask for data in the file.
        writeCsv(path(QStringLiteral("a.csv")), taobao4File({}));
        writeCsv(path(QStringLiteral("b.CSV")), taobao4File({}));
        QDir().mkpath(path(QStringLiteral("pics")));
        SingleFileImport request;
        // Two blanks before the path and one after it have to be trimmed by the check. Untrimmed,
        // the path would name no existing file and even the "fine" row would be refused.
        request.filePath = QStringLiteral("  ") + path(file) + QStringLiteral(" ");
        request.newCategory = newCategory;
        request.importPictures = pictures;
        request.pictureFolder = path(pictureFolder);
        ImportInput focus = ImportInput::None;
        QCOMPARE(CheckSingleFileInputs(request, &focus), expected);
        QCOMPARE(int(focus), input);
    }

    // The CSV file itself is not created, so the proposal can depend only on its path and on the
    // folders present. Without a folder named after the file the answer is "images" beside it,
    // which need not exist either. As soon as 店铺 exists it comes first.
    void proposedPictureFolder()
    {
        const QString file = path(QStringLiteral("data/店铺.csv"));
        QCOMPARE(ProposedPictureFolder(file), path(QStringLiteral("data/images")));
        QDir().mkpath(path(QStringLiteral("data/店铺")));
        QCOMPARE(ProposedPictureFolder(file), path(QStringLiteral("data/店铺")));
    }

    void singleFileIntoNewCategory()
    {
        const QString file = path(QStringLiteral("店铺.csv"));
        writeCsv(file, taobao4File({QStringLiteral("裙"), QStringLiteral("裤")}));
        // The picture has to be written before ProposedPictureFolder() is called below. That call
        // picks the folder named after the file only if it exists, and would otherwise give
        // "images".
        writeBytes(path(QStringLiteral("店铺/p.tbi")), "P");
        SingleFileImport request;
        // Neither newCategory nor importPictures is set, so this case also fixes their defaults: a
        // new category is made and the pictures are copied.
        request.filePath = file;
        request.pictureFolder = ProposedPictureFolder(file);
        DataKind kind = KindTaobao4;
        int target = 0;
        int rows = 0;
        QString error;
        RecordingProgress progress;
        QVERIFY2(ImportSingleFile(db(), request, kind, target, progress, error, &rows), qPrintable(error));
        QCOMPARE(rows, 2);
        Category c = category(target);
        QCOMPARE(c.name, QStringLiteral("店铺"));
        QCOMPARE(c.path, file);
        QCOMPARE(c.parent, 0);
        // The post-import steps ran with the rows: shown, general rows built.
        QVERIFY(c.visible);
        // Shows what the way from file to general row does to the values: the price 12.50 is read
        // as a number and comes back as 12.5, and from the picture cell only the name p remains,
        // without an extension. The picture itself is read from the store further down as p.jpg,
        // with the bytes of p.tbi unchanged.
        QCOMPARE(column(QStringLiteral("Select 商品名称,商品价格,商品数量,图片1,cID from BaseData order by bID")),
                 QStringList({QStringLiteral("裙|12.5|3|p|%1").arg(target), QStringLiteral("裤|12.5|3|p|%1").arg(target)}));
        // The Taobao rows are linked to the general rows built from them.
        QCOMPARE(db().scalar(QStringLiteral("Select count(*) from BabyData b join BaseData g on g.bID=b.bID "
                                            "where g.商品名称=b.宝贝名称")).toInt(), 2);
        QCOMPARE(storedPicture(QStringLiteral("p.jpg")), QByteArray("P"));
    }

    void singleFileIntoExistingCategory_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("name");
        QTest::newRow("keep name") << false << QStringLiteral("旧名");
        QTest::newRow("rename after file") << true << QStringLiteral("新货");
    }
    // Importing into a category that exists overwrites its path and its view in both rows of the
    // data; only the name depends on renameCategory. With it on, the name becomes the file's name
    // without the extension, so 新货.csv gives 新货.
    void singleFileIntoExistingCategory()
    {
        QFETCH(bool, rename);
        QFETCH(QString, name);
        int id = 0;
        QString error;
        // The path "x" and the Taobao view are chosen to differ from what the import sets, so the
        // checks at the end cannot pass on values left as they were.
        QVERIFY(InsertCategory(db(), QStringLiteral("旧名"), QStringLiteral("x"), 0, ViewTaobao, true, id, error));
        const QString file = path(QStringLiteral("新货.csv"));
        writeCsv(file, taobao4File({QStringLiteral("t")}));
        SingleFileImport request;
        request.filePath = file;
        request.importPictures = false;
        request.newCategory = false;
        request.existingCategoryId = id;
        request.existingCategoryName = QStringLiteral("旧名");
        request.renameCategory = rename;
        DataKind kind = KindTaobao4;
        int target = 0;
        NullProgressSink progress;
        QVERIFY2(ImportSingleFile(db(), request, kind, target, progress, error), qPrintable(error));
        QCOMPARE(target, id);
        const Category c = category(id);
        QCOMPARE(c.name, name);
        QCOMPARE(c.path, file);
        QCOMPARE(c.view, int(ViewGeneral));
        QCOMPARE(count(QStringLiteral("BabyData")), 1);
    }

    void youaIsRefused()
    {
        const QString file = path(QStringLiteral("y.csv"));
        // A well-formed 4.x file, so that nothing but the kind can be the reason for the refusal.
        writeCsv(file, taobao4File({QStringLiteral("t")}));
        SingleFileImport request;
        request.filePath = file;
        request.importPictures = false;
        DataKind kind = KindYoua;
        int target = 0;
        QString error;
        NullProgressSink progress;
        QVERIFY(!ImportSingleFile(db(), request, kind, target, progress, error));
        QCOMPARE(error, QStringLiteral("暂不支持导入有啊助理格式的文件！"));
        // Counts are not negative, so a sum of 0 proves both tables empty with one comparison.
        QCOMPARE(count(QStringLiteral("BaseData")) + count(QStringLiteral("BabyData")), 0);
    }

    void folderScan_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QStringList>("jobs"); // file|category|parent name
        // Written in the order in which the jobs must be stored: the files of a folder before its
        // sub-folders, and A_子目录 before B_子目录. The parent is the folder's name without the suffix,
        // so A_子目录/G.csv has the parent A. The main range is the first entry alone, and the sub
        // range is the four after it.
        const QStringList all = {QStringLiteral("A.csv|A|货源"), QStringLiteral("A_子目录/G.csv|G|A"),
                                 QStringLiteral("B_子目录/C.csv|C|B"), QStringLiteral("B_子目录/D.CSV|D|B"),
                                 QStringLiteral("B_子目录/E_子目录/F.csv|F|E")};
        QTest::newRow("all") << int(JobRangeAll) << all;
        QTest::newRow("main only") << int(JobRangeMain) << QStringList({all[0]});
        QTest::newRow("sub only") << int(JobRangeSub) << all.mid(1);
    }
    void folderScan()
    {
        QFETCH(int, range);
        QFETCH(QStringList, jobs);
        const QString top = makeTree();
        ImportFolderQuery query;
        // The slash at the end here and the blanks around the suffix below are what a user may
        // well type. Both must be dropped: the root is still to be named 货源, and "_子目录" must still
        // match the folder names.
        query.folder = top + QLatin1Char('/');
        query.suffix = QStringLiteral(" _子目录 ");
        query.jobRange = JobRange(range);
        query.pictureMode = PictureFolderImages;
        int target = 0;
        QString error;
        QVERIFY2(QueryImportFolder(db(), query, target, error), qPrintable(error));
        const Category root = category(target);
        QCOMPARE(root.name, QStringLiteral("货源"));
        // A scan only prepares the categories. They stay hidden until ImportJobList() has put rows
        // into them.
        QVERIFY(!root.visible);

        QStringList found;
        QSqlQuery q = db().exec(QStringLiteral("Select 文件路径,分类,上层分类,cID,图片路径,导入图片 from ImFile order by id"));
        while (q.next()) {
            const QString file = q.value(0).toString();
            // Cuts off the top folder and the slash after it, so the stored path of G.csv becomes
            // "A_子目录/G.csv" and can be compared with the expected list.
            found << file.mid(top.size() + 1) + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                    + q.value(2).toString();
            // FolderPart() has to keep the slash at the end, as "images" is appended directly. The
            // folder is stored without regard to whether it exists; makeTree() creates none of
            // that name.
            QCOMPARE(q.value(4).toString(), FolderPart(file) + QStringLiteral("images"));
            QCOMPARE(q.value(5).toInt(), -1);
            // The job's category is the file's own, named after it.
            QCOMPARE(category(q.value(3).toInt()).name, q.value(1).toString());
        }
        QCOMPARE(found, jobs);
        if (range == JobRangeAll) {
            // A.csv and the folder A_子目录 meet in one category A.
            const int a = childNamed(target, QStringLiteral("A"));
            // Two sources claim category A, and the path of the file is the one kept.
            QCOMPARE(category(a).path, top + QStringLiteral("/A.csv"));
            QVERIFY(childNamed(a, QStringLiteral("G")) > 0);
            const int b = childNamed(target, QStringLiteral("B"));
            // The path stored for a folder's category has the suffix cut off as well: B_子目录 is
            // kept as ".../B", which is not a folder on disk. Do not use this path to find the
            // folder again.
            QCOMPARE(category(b).path, top + QStringLiteral("/B"));
            QVERIFY(childNamed(childNamed(b, QStringLiteral("E")), QStringLiteral("F")) > 0);
            QCOMPARE(childNamed(target, QStringLiteral("other")), 0);
        }
    }

    void pictureFolderModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected"); // relative to the case folder
        QTest::newRow("named like the file") << int(PictureFolderSameName) << QStringLiteral("货源/A");
        QTest::newRow("images") << int(PictureFolderImages) << QStringLiteral("货源/images");
        QTest::newRow("given") << int(PictureFolderGiven) << QStringLiteral("pics");
    }
    // None of the three picture folders exists when the scan runs. The path still goes into the
    // job as the mode derives it, and the last check makes sure that the scan did not create the
    // folder to match.
    void pictureFolderModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        const QString top = path(QStringLiteral("货源"));
        writeCsv(top + QStringLiteral("/A.csv"), taobao4File({QStringLiteral("a")}));
        ImportFolderQuery query;
        query.folder = top;
        query.pictureMode = PictureFolderMode(mode);
        query.givenPictureFolder = path(QStringLiteral("pics"));
        int target = 0;
        QString error;
        QVERIFY2(QueryImportFolder(db(), query, target, error), qPrintable(error));
        QCOMPARE(column(QStringLiteral("Select 图片路径 from ImFile")), QStringList({path(expected)}));
        // The scan makes nothing in the seller's tree.
        QCOMPARE(QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({QStringLiteral("A.csv")}));
    }

    // Querying a folder twice with new root categories: the second query's
    // jobs go to categories of its own root, and the first query's hidden
    // categories are gone (a job list belongs to one run).
    void queryTwiceGivesNewCategories()
    {
        const QString top = makeTree();
        ImportFolderQuery query;
        query.folder = top;
        query.suffix = QStringLiteral("_子目录");
        int first = 0;
        int second = 0;
        QString error;
        QVERIFY2(QueryImportFolder(db(), query, first, error), qPrintable(error));
        QVERIFY2(QueryImportFolder(db(), query, second, error), qPrintable(error));
        QVERIFY(second != first);
        // Five and not ten: the second query replaces the list of the first instead of adding to
        // it.
        QCOMPARE(count(QStringLiteral("ImFile")), 5);
        DataKind kind = KindTaobao4;
        NullProgressSink jobs, rows;
        // No root is passed in. The import learns its categories from the stored jobs, so it works
        // for whichever query came last.
        QVERIFY2(ImportJobList(db(), kind, jobs, rows, error), qPrintable(error));
        QCOMPARE(category(first).id, 0);
        // No category may stay hidden. This covers the folders between the root and a file's own
        // category too, such as B and E above F.
        QCOMPARE(db().scalar(QStringLiteral("Select count(*) from Category where isVisible=0")).toInt(), 0);
        // Every imported row belongs to a visible category of the second root.
        QList<int> subtree;
        QVERIFY(GetSubtreeIds(db(), second, subtree, error));
        QSqlQuery q = db().exec(QStringLiteral("Select cID from BabyData"));
        int rowsSeen = 0;
        while (q.next()) {
            ++rowsSeen;
            QVERIFY(subtree.contains(q.value(0).toInt()));
            QVERIFY(category(q.value(0).toInt()).visible);
        }
        // Without this count the loop above would also pass on an empty table. The tree gives five
        // files with one row each.
        QCOMPARE(rowsSeen, 5);
        QCOMPARE(count(QStringLiteral("BaseData")), 5);
    }

    // A root that exists is asked for but no id is given. The refusal must come before anything is
    // written, which the empty Category table shows.
    void existingRootWithoutChoiceIsRefused()
    {
        ImportFolderQuery query;
        query.folder = makeTree();
        query.newCategory = false;
        int target = 0;
        QString error;
        QVERIFY(!QueryImportFolder(db(), query, target, error));
        QCOMPARE(error, QStringLiteral("请先选择已有的分类..."));
        QCOMPARE(count(QStringLiteral("Category")), 0);
    }

    // A Taobao job mixing 5.x and 4.x files: each file is read by its own
    // first line; the 5.x file's staging rows move into the 4.x table with it.
    void mixedTaobaoJob()
    {
        // The names put the 5.x file first, so the job has to switch from one format to the other
        // on the way.
        const QString top = path(QStringLiteral("混合"));
        writeCsv(top + QStringLiteral("/a5.csv"), taobao5File({QStringLiteral("五一"), QStringLiteral("五二")}));
        writeCsv(top + QStringLiteral("/b4.csv"), taobao4File({QStringLiteral("四一")}));
        ImportFolderQuery query;
        query.folder = top;
        query.importPictures = false;
        int target = 0;
        QString error;
        QVERIFY2(QueryImportFolder(db(), query, target, error), qPrintable(error));
        // The answer comes in notEmpty, while the return value only tells whether the question
        // could be asked. Both need checking, since a successful call can still report an empty
        // list.
        bool notEmpty = false;
        QVERIFY(CheckImportJobsNotEmpty(db(), notEmpty, error));
        QVERIFY(notEmpty);
        DataKind kind = KindTaobao4;
        RecordingProgress jobs;
        NullProgressSink rows;
        int posted = 0;
        QVERIFY2(ImportJobList(db(), kind, jobs, rows, error, &posted), qPrintable(error));
        // Rows and files are counted apart: posted is 2 rows from a5.csv plus 1 from b4.csv, while
        // the progress for the jobs runs to 2, one step per file.
        QCOMPARE(posted, 3);
        QCOMPARE(jobs.maximum, 2);
        QCOMPARE(jobs.position, 2);
        QCOMPARE(jobs.labels.last(), QStringLiteral("正在导入文件(当前/总数：2/2):") + top + QStringLiteral("/b4.csv"));
        // The kind is passed as a variable and must come back as 4.x, even though a 5.x file was
        // read on the way.
        QCOMPARE(kind, KindTaobao4);
        QCOMPARE(count(QStringLiteral("BabyNewData")), 0);
        QCOMPARE(count(QStringLiteral("BabyData")), 3);
        // The expected order is that of the code points: 五 (U+4E94) comes before 四 (U+56DB),
        // although the numbers they stand for run the other way.
        QCOMPARE(column(QStringLiteral("Select 商品名称 from BaseData order by 商品名称")),
                 QStringList({QStringLiteral("五一"), QStringLiteral("五二"), QStringLiteral("四一")}));
    }

    void failingJobStopsTheList()
    {
        const QString top = path(QStringLiteral("坏"));
        writeCsv(top + QStringLiteral("/1.csv"), taobao4File({QStringLiteral("好")}));
        // The appended line is 60 tabs, which makes 61 empty cells. It follows the header and the
        // rows x and y, so it is the fourth line of the file but its third row. The error is
        // expected at 3, which means that the header is not counted. As x and y are read before
        // the failure, this also tests that rows already taken from the file are withdrawn.
        writeCsv(top + QStringLiteral("/2.csv"), taobao4File({QStringLiteral("x"), QStringLiteral("y")})
                                                     + QString(60, QLatin1Char('\t')) + QStringLiteral("\r\n"));
        writeCsv(top + QStringLiteral("/3.csv"), taobao4File({QStringLiteral("后")}));
        ImportFolderQuery query;
        query.folder = top;
        query.importPictures = false;
        int target = 0;
        QString error;
        QVERIFY2(QueryImportFolder(db(), query, target, error), qPrintable(error));
        DataKind kind = KindTaobao4;
        NullProgressSink jobs, rows;
        QVERIFY(!ImportJobList(db(), kind, jobs, rows, error));
        QCOMPARE(error, QStringLiteral("当前CSV文件【") + top + QStringLiteral("/2.csv】\r\n出错行号：3\r\n错误信息：在对应所需名称或序数的集合中，未找到项目。"));
        // The file before the failure stays whole; nothing of the failing file does.
        QCOMPARE(column(QStringLiteral("Select 宝贝名称 from BabyData order by ID")),
                 QStringList({QStringLiteral("好")}));
        // The general rows are built for the finished file even though the list as a whole failed.
        // 后 is absent as well, so the job after the failing one was not started.
        QCOMPARE(column(QStringLiteral("Select 商品名称 from BaseData order by bID")),
                 QStringList({QStringLiteral("好")}));
        // Its category and the root above it are shown.
        QCOMPARE(db().scalar(QStringLiteral("Select count(*) from Category where isVisible<>0")).toInt(), 2);
        QVERIFY(category(db().scalar(QStringLiteral("Select cID from BabyData")).toInt()).visible);
        QVERIFY(category(target).visible);
        QVERIFY(ImportFailedMessage(error).startsWith(QStringLiteral("导入失败，原因：当前CSV文件【")));
        QVERIFY(ImportFailedMessage(error).endsWith(QStringLiteral("\r\n\r\n\r\n请重试该功能，如果仍然出现该问题，请联系我们协助解决！")));
    }

    // A job list left from an earlier query (no target category): only the
    // jobs' categories are shown and rebuilt; general rows of other
    // categories stay.
    void postImportWithoutTarget()
    {
        int other = 0;
        QString error;
        QVERIFY(InsertCategory(db(), QStringLiteral("别的"), QString(), 0, ViewGeneral, true, other, error));
        // This row has no Taobao or Paipai row behind it. A rebuild of all general rows could not
        // bring it back, so it survives only if the rebuild keeps to the categories of the jobs.
        db().exec(QStringLiteral("Insert into BaseData(商品名称,cID) values('留着',?)"), {other});
        const QString top = path(QStringLiteral("旧"));
        writeCsv(top + QStringLiteral("/sub_/a.csv"), taobao4File({QStringLiteral("新")}));
        ImportFolderQuery query;
        query.folder = top;
        // The only file lies in a sub-folder, so its category has a folder's category above it and
        // then the root. That gives three levels to check for visibility.
        query.jobRange = JobRangeSub;
        query.importPictures = false;
        int target = 0;
        QVERIFY2(QueryImportFolder(db(), query, target, error), qPrintable(error));
        DataKind kind = KindTaobao4;
        NullProgressSink jobs, rows;
        QVERIFY2(ImportJobList(db(), kind, jobs, rows, error), qPrintable(error));
        QCOMPARE(column(QStringLiteral("Select 商品名称 from BaseData order by bID")),
                 QStringList({QStringLiteral("留着"), QStringLiteral("新")}));
        const int jobCategory = db().scalar(QStringLiteral("Select cID from ImFile")).toInt();
        QVERIFY(category(jobCategory).visible);
        // The folders above it are shown too, so it can be reached in the tree.
        QVERIFY(category(category(jobCategory).parent).visible);
        QVERIFY(category(target).visible);
    }

    // Walks through the command line as a user would: a first import into a new category, a
    // listing, then a second import into the same category with a new name and pictures.
    void cliImport()
    {
        const QString file = path(QStringLiteral("命令.csv"));
        writeCsv(file, taobao4File({QStringLiteral("甲"), QStringLiteral("乙")}, QStringLiteral("7.25")));
        QString out, err;
        QCOMPARE(runCli({QStringLiteral("import"), file, QStringLiteral("--kind"), QStringLiteral("taobao")}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        // No picture folder beside the file: imported without pictures, with a notice.
        QVERIFY2(err.contains(path(QStringLiteral("images"))), qPrintable(err));
        // One line feed means exactly one line on stderr, so the notice stands alone.
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY(out.startsWith(QStringLiteral("导入成功！\n")));
        // The file does name picture p, yet the picture column has to be empty: a row imported
        // without pictures must not refer to one that the store does not have.
        QCOMPARE(column(QStringLiteral("Select 商品名称,商品价格,图片1 from BaseData order by bID")),
                 QStringList({QStringLiteral("甲|7.25|"), QStringLiteral("乙|7.25|")}));
        const int id = db().scalar(QStringLiteral("Select cID from Category where cName='命令'")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(runCli({QStringLiteral("categories")}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        QVERIFY2(out.contains(QString::number(id) + QStringLiteral("\t0\t1\t命令\t") + file), qPrintable(out));

        // Into the same category again, renamed after another file, with pictures.
        const QString second = path(QStringLiteral("再来.csv"));
        writeCsv(second, taobao4File({QStringLiteral("丙")}));
        // This folder is neither named after 再来.csv nor called "images", so the picture can be
        // found only through the --pictures option.
        writeBytes(path(QStringLiteral("图/p.tbi")), "P");
        QCOMPARE(runCli({QStringLiteral("import"), second, QStringLiteral("--kind"), QStringLiteral("taobao"),
                         QStringLiteral("--into"), QString::number(id), QStringLiteral("--rename"),
                         QStringLiteral("--pictures"), path(QStringLiteral("图"))}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        QCOMPARE(category(id).name, QStringLiteral("再来"));
        // Two rows from the first file plus one from the second: importing into a category adds to
        // it and does not replace what is there.
        QCOMPARE(count(QStringLiteral("BaseData")), 3);
        QCOMPARE(storedPicture(QStringLiteral("p.jpg")), QByteArray("P"));
    }

    // Qt Test calls this before init(), when m_root still belongs to the case before. No real path
    // can be built here, so the letters F and D stand for the file and the folder, and the test
    // puts the paths in. Status 2 is for a command line that is wrong in itself, and status 1 for
    // one that is understood but cannot be carried out.
    void cliImportFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errStart");
        const QString kind = QStringLiteral("--kind");
        QTest::newRow("no kind") << QStringList({QStringLiteral("import"), QStringLiteral("F")}) << 2 << QString();
        QTest::newRow("bad kind") << QStringList({QStringLiteral("import"), QStringLiteral("F"), kind, QStringLiteral("youa")})
                                  << 2 << QString();
        QTest::newRow("rename without into") << QStringList({QStringLiteral("import"), QStringLiteral("F"), kind,
                                                             QStringLiteral("taobao"), QStringLiteral("--rename")})
                                             << 2 << QString();
        QTest::newRow("pictures both ways") << QStringList({QStringLiteral("import"), QStringLiteral("F"), kind,
                                                            QStringLiteral("taobao"), QStringLiteral("--no-pictures"),
                                                            QStringLiteral("--pictures"), QStringLiteral("P")})
                                            << 2 << QString();
        QTest::newRow("missing file") << QStringList({QStringLiteral("import"), QStringLiteral("none.csv"), kind,
                                                      QStringLiteral("taobao")})
                                      << 1 << QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！");
        // --no-pictures keeps the notice about a missing picture folder off stderr, as the text
        // checked has to stand at its very beginning.
        QTest::newRow("paipai kind for a taobao file")
            << QStringList({QStringLiteral("import"), QStringLiteral("F"), kind, QStringLiteral("paipai"),
                            QStringLiteral("--no-pictures")})
            << 1 << QStringLiteral("导入失败，原因：当前CSV文件【F】\n不是拍拍助理格式，无法导入。");
        // init() has emptied the Category table, so no category can have this number.
        QTest::newRow("no such category") << QStringList({QStringLiteral("import"), QStringLiteral("F"), kind,
                                                          QStringLiteral("taobao"), QStringLiteral("--into"),
                                                          QStringLiteral("999")})
                                          << 1 << QStringLiteral("没有编号为 999 的分类。");
        QTest::newRow("dir without kind") << QStringList({QStringLiteral("import-dir"), QStringLiteral("D")}) << 2 << QString();
        QTest::newRow("given mode without dir")
            << QStringList({QStringLiteral("import-dir"), QStringLiteral("D"), kind, QStringLiteral("taobao"),
                            QStringLiteral("--picture-mode"), QStringLiteral("given")})
            << 2 << QString();
        QTest::newRow("empty folder") << QStringList({QStringLiteral("import-dir"), QStringLiteral("D"), kind,
                                                      QStringLiteral("taobao")})
                                      << 1 << QStringLiteral("当前没有CSV文件可导入");
    }
    void cliImportFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, errStart);
        const QString file = path(QStringLiteral("F.csv"));
        writeCsv(file, taobao4File({QStringLiteral("t")}));
        QDir().mkpath(path(QStringLiteral("D")));
        for (QString &arg : args) {
            // Only an argument that is exactly the letter is replaced; options and other names
            // that contain it stay as they are.
            if (arg == QLatin1String("F"))
                arg = file;
            else if (arg == QLatin1String("D"))
                arg = path(QStringLiteral("D"));
        }
        QString out, err;
        QCOMPARE(runCli(args, &out, &err), status);
        DataFolder::setOverride(m_store->path());
        QVERIFY(!err.isEmpty());
        // The letter is replaced together with its brackets, so nothing else in the message can be
        // hit. Rows without an expected text pass here with whatever was written, and the check
        // before this one only asks that something was.
        QVERIFY2(err.startsWith(QString(errStart).replace(QStringLiteral("【F】"), QStringLiteral("【") + file + QStringLiteral("】"))),
                 qPrintable(err));
        QCOMPARE(count(QStringLiteral("BaseData")), 0);
    }

    void cliImportDir()
    {
        const QString top = makeTree();
        writeBytes(top + QStringLiteral("/A/p.tbi"), "P");
        QString out, err;
        // No picture mode is given, yet the picture in folder A beside A.csv is found, so the
        // default looks for a folder named after each file. The other four files have no such
        // folder, and this must not make the run fail.
        QCOMPARE(runCli({QStringLiteral("import-dir"), top, QStringLiteral("--kind"), QStringLiteral("taobao"),
                         QStringLiteral("--suffix"), QStringLiteral("_子目录")}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        QVERIFY2(out.contains(QStringLiteral("5 个文件，5 条记录")), qPrintable(out));
        // The import makes a single root and all else lies below it, so the condition on pID finds
        // exactly one row.
        const int root = db().scalar(QStringLiteral("Select cID from Category where pID=0")).toInt();
        QVERIFY(category(root).visible);
        QCOMPARE(category(root).name, QStringLiteral("货源"));
        QCOMPARE(column(QStringLiteral("Select 商品名称 from BaseData order by 商品名称")),
                 QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("f"),
                              QStringLiteral("g")}));
        QCOMPARE(storedPicture(QStringLiteral("p.jpg")), QByteArray("P"));
        QCOMPARE(runCli({QStringLiteral("categories")}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        // The listing has to print one line for each category in the table, with no heading and no
        // line left out.
        QCOMPARE(out.count(QLatin1Char('\n')), count(QStringLiteral("Category")));
    }

    // The CLI names the columns it ignored and the files behind outward
    // links on stderr, counts rows and pictures in its summary line, and
    // leaves the seller's tree as it was.
    void cliNoticesAndCounts()
    {
        QStringList header = taobao4Header();
        // One unknown column goes into the middle and one to the end. The one in the middle moves
        // all columns after it by one place, so title and pictures arrive correctly only if cells
        // are matched by the header's names and not by position.
        header.insert(5, QStringLiteral("新列"));
        header << QStringLiteral("备注");
        const QString top = path(QStringLiteral("店"));
        writeCsv(top + QStringLiteral("/a.csv"),
                 header.join(QLatin1Char('\t')) + QStringLiteral("\r\n")
                     + row(header, {{QStringLiteral("宝贝名称"), QStringLiteral("甲")},
                                    {QStringLiteral("新图片"), QStringLiteral("\"p:0:0:|;q:0:1:|;l:0:2:|;\"")}}));
        writeBytes(top + QStringLiteral("/a/p.tbi"), "P");
        // The target of the link has to exist. If it did not, l would look like a missing picture
        // and the rule about links would not be tested.
        writeBytes(path(QStringLiteral("别处/secret")), "S");
        QVERIFY(QFile::link(path(QStringLiteral("别处/secret")), top + QStringLiteral("/a/l.tbi")));
        QString out, err;
        QCOMPARE(runCli({QStringLiteral("import"), top + QStringLiteral("/a.csv"), QStringLiteral("--kind"),
                         QStringLiteral("taobao")}, &out, &err), 0);
        QVERIFY2(err.contains(QStringLiteral("提示：以下列未能识别，已忽略：新列、备注\n")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("未复制：") + top + QStringLiteral("/a/l.tbi\n")), qPrintable(err));
        QVERIFY2(out.contains(QStringLiteral("，1 个文件，1 条记录，复制图片 1 张，未找到图片 1 张\n")), qPrintable(out));

        const QStringList before = QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        writeCsv(top + QStringLiteral("/sub/b.csv"), taobao4File({QStringLiteral("乙")}));
        QCOMPARE(runCli({QStringLiteral("import-dir"), top + QStringLiteral("/sub"), QStringLiteral("--kind"),
                         QStringLiteral("taobao"), QStringLiteral("--no-pictures")}, &out, &err), 0);
        QCOMPARE(QDir(top + QStringLiteral("/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("b.csv")}));
        // entryList() sorts by name, so "sub" comes after "a" and "a.csv" and can simply be
        // appended to the earlier list.
        QCOMPARE(QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before + QStringList({QStringLiteral("sub")}));
        DataFolder::setOverride(m_store->path());
    }

    // Files other programs write reach the general rows with the same
    // titles, prices and 商家编码 (through the whole import, 5.x staging
    // included).
    void producerFilesReachGeneralRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QStringList paipai = paipaiHeader();
        // One column has a different name and the next line drops another one completely. The
        // importer must know the second name and must manage without the missing column.
        paipai.replace(paipai.indexOf(QStringLiteral("市场价格")), QStringLiteral("市场价"));
        paipai.removeAll(QStringLiteral("7天免邮包退"));
        QStringList quoted;
        for (const QString &name : paipai)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        QString text = quoted.join(QLatin1Char('\t'));
        text += QStringLiteral("\r\n") + row(paipai, {{QStringLiteral("商品名称"), QStringLiteral("\"毛衣\"")},
                                                      {QStringLiteral("价格"), QStringLiteral("59.9")},
                                                      {QStringLiteral("商家编码"), QStringLiteral("SKU-1")}});
        QTest::newRow("paipai, quoted names") << QStringLiteral("paipai") << utf16le(text);
        QStringList h5 = taobao5Header();
        h5.replace(h5.indexOf(QStringLiteral("账户名称")), QStringLiteral("用户名称"));
        // The 5.x layout with commas: a version line, the English names, the Chinese names, then
        // the data. row() joins its cells with tabs, which are swapped for commas in that row
        // only. This works because none of the values contains a tab or a comma.
        const QString comma = QStringLiteral("version 1.00,,\n") + taobao5English().join(QLatin1Char(','))
            + QStringLiteral("\n") + h5.join(QLatin1Char(',')) + QStringLiteral("\n")
            + row(h5, {{QStringLiteral("宝贝名称"), QStringLiteral("\"毛衣\"")},
                       {QStringLiteral("宝贝价格"), QStringLiteral("59.9")},
                       {QStringLiteral("商家编码"), QStringLiteral("SKU-1")}}).replace(QLatin1Char('\t'), QLatin1Char(','));
        QTest::newRow("5.x, utf-8 commas") << QStringLiteral("taobao") << comma.toUtf8();
    }
    void producerFilesReachGeneralRows()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("products.csv"));
        writeBytes(file, bytes);
        QString out, err;
        QCOMPARE(runCli({QStringLiteral("import"), file, QStringLiteral("--kind"), kind, QStringLiteral("--no-pictures")},
                        &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        QCOMPARE(column(QStringLiteral("Select 商品名称, 商品价格, 商家编码 from BaseData")),
                 QStringList({QStringLiteral("毛衣|59.9|SKU-1")}));
        // The renamed columns have to be recognised. Ignoring them would give the same general
        // row, and only the notice would tell the difference.
        QVERIFY2(!err.contains(QStringLiteral("未能识别")), qPrintable(err));
    }

    // Every file the program exports imports again: the 5.x header's line 2
    // ends with a lone LF, the Paipai descriptions are files beside the CSV.
    void exportedFilesImportAgain_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("5.x") << QStringLiteral("tb5") << QStringLiteral("taobao") << QStringLiteral("BabyData");
        QTest::newRow("4.x") << QStringLiteral("tb4") << QStringLiteral("taobao") << QStringLiteral("BabyData");
        QTest::newRow("paipai") << QStringLiteral("paipai") << QStringLiteral("paipai") << QStringLiteral("PPData");
    }
    void exportedFilesImportAgain()
    {
        QFETCH(QString, format);
        QFETCH(QString, kind);
        QFETCH(QString, table);
        const QString file = path(QStringLiteral("源.csv"));
        // The doubled quotes are how a CSV field writes the title 甲 "引号". The import takes them as
        // single quotes, so the export must double them again for the title to survive the second
        // import.
        writeCsv(file, taobao4File({QStringLiteral("甲 \"\"引号\"\""), QStringLiteral("乙")}, QStringLiteral("7.25")));
        writeBytes(path(QStringLiteral("源/p.tbi")), "P");
        QString out, err;
        QCOMPARE(runCli({QStringLiteral("import"), file, QStringLiteral("--kind"), QStringLiteral("taobao")}, &out, &err), 0);
        // Only one category exists at this point, so the query needs no condition. Further down
        // the highest id is the newest category.
        const int first = db().scalar(QStringLiteral("Select cID from Category")).toInt();
        const QString exported = path(QStringLiteral("出/") + format + QStringLiteral(".csv"));
        QDir().mkpath(path(QStringLiteral("出")));
        QCOMPARE(runCli({QStringLiteral("export"), exported, QStringLiteral("--format"), format, QStringLiteral("--category"),
                         QString::number(first)}, &out, &err), 0);
        // No picture option is given, so the pictures must lie where the import looks by default,
        // next to the exported file.
        QCOMPARE(runCli({QStringLiteral("import"), exported, QStringLiteral("--kind"), kind}, &out, &err), 0);
        DataFolder::setOverride(m_store->path());
        const int second = db().scalar(QStringLiteral("Select max(cID) from Category")).toInt();
        QVERIFY(second != first);
        const QString rows = QStringLiteral("Select 商品名称,商品价格,图片1 from BaseData where cID=? order by bID");
        QCOMPARE(column(rows, {second}), column(rows, {first}));
        // Two empty lists would also be equal, so the number of rows is checked on its own.
        QCOMPARE(column(rows, {second}).size(), 2);
        // Looks at the table of the imported kind as well, since a Paipai file has to arrive in
        // PPData although the goods first came from a Taobao file.
        QCOMPARE(db().scalar(QStringLiteral("Select count(*) from ") + table + QStringLiteral(" where cID=?"), {second}).toInt(), 2);
        // The descriptions made it back too.
        const QString descriptions = QStringLiteral("Select 商品描述 from BaseData where cID=? order by bID");
        for (const QString &stored : column(descriptions, {second}))
            QVERIFY2(DescriptionFileStore::of(db())->contains(stored), qPrintable(stored));
    }

    // The built program: exit statuses and the texts on its streams.
    void cliExecutable()
    {
        // The program is looked for relative to the test's own binary, so the current directory
        // does not matter. If it has not been built, this case is skipped instead of failing.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/ferrymark-cli");
        if (!QFileInfo(program).isExecutable())
            QSKIP("ferrymark-cli is not built");
        const QString file = path(QStringLiteral("程序.csv"));
        writeCsv(file, taobao4File({QStringLiteral("丁")}));
        QProcess process;
        // The override set in init() holds only inside this process. The child learns about the
        // store solely from its arguments, and the test then reads the child's rows through its
        // own connection.
        process.start(program, m_store->storeArguments() + QStringList{QStringLiteral("import"), file,
                                QStringLiteral("--kind"), QStringLiteral("paipai"), QStringLiteral("--no-pictures")});
        // Waits at most 30 seconds. This must come before exitCode(), which means nothing until
        // the process has ended, and it also returns false if the program could not be started.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).startsWith(QStringLiteral("导入失败，原因：当前CSV文件【")));
        process.start(program, m_store->storeArguments() + QStringList{QStringLiteral("import"), file,
                                QStringLiteral("--kind"), QStringLiteral("taobao"), QStringLiteral("--no-pictures")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(QStringLiteral("导入成功！\n")));
        // A single row shows that the first run, which failed on the wrong kind, left nothing
        // behind.
        QCOMPARE(column(QStringLiteral("Select 商品名称 from BaseData")), QStringList({QStringLiteral("丁")}));
        // No store is named in this call. The missing --kind alone has to end the program with
        // status 2.
        process.start(program, {QStringLiteral("import"), file});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
    }

private:
    // A picture of the store in use: a file of images/, or a row on a server.
    QByteArray storedPicture(const QString &name)
    {
        // A picture that cannot be read gives a marker text instead of empty bytes, so a failed
        // comparison shows that it is missing and is not mistaken for an empty file.
        QByteArray bytes;
        if (!PictureStore::of(db())->readBytes(name, bytes))
            return QByteArrayLiteral("<missing>");
        return bytes;
    }
    const Database &db() const { return m_store->db(); }

    std::unique_ptr<StoreFixture> m_store;
    QString m_root;
    // Raised before it is used, so the first folder is case1. Data rows count one by one, which
    // means that even two rows of the same test do not share a folder.
    int m_case = 0;
};

// Starts the tests with a QCoreApplication, so no display is needed and applicationDirPath()
// works. The include after it is required because a class with Q_OBJECT is defined in a source
// file, where its generated code has to be compiled in.
QTEST_GUILESS_MAIN(TestImportFlows)
#include "tst_import_flows.moc"
