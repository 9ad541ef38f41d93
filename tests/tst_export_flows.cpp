#include "ExportFixture.h"
#include "ImportFixtures.h"

#include "cli/Cli.h"

#include "core/export/ExportFlows.h"
#include "core/export/ExportJobWalk.h"
#include "core/store/Listings.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"

#include <QtTest>

namespace {

// Answers from a script and remembers what it was asked.
class ScriptedQuestions final : public ExportQuestions
{
public:
    QList<int> answers;         // for the existing-file questions, in order
    QList<bool> continueAnswers; // for the failure questions, in order
    QStringList asked;          // files asked about
    QStringList failures;       // reasons shown

    ExistingFileChoice askSingleExistingFile(const QString &filePath) override { return next(filePath); }
    ExistingFileChoice askExistingFile(const QString &filePath) override { return next(filePath); }
    bool askContinueAfterFailure(const QString &reason) override
    {
        failures << reason;
        return continueAnswers.isEmpty() ? false : continueAnswers.takeFirst();
    }

private:
    ExistingFileChoice next(const QString &filePath)
    {
        asked << filePath;
        return answers.isEmpty() ? ChoiceCancel : ExistingFileChoice(answers.takeFirst());
    }
};

void addRows(const ExportFixture &f, int category, int count, const QString &title = QStringLiteral("连衣裙"))
{
    for (int i = 0; i < count; ++i) {
        f.insert(QStringLiteral("BaseData"),
                 {{QStringLiteral("商品名称"), title},
                  {QStringLiteral("商品价格"), QStringLiteral("12.50")},
                  {QStringLiteral("cID"), category}});
    }
}

struct JobRow
{
    QString file, pictureFolder, name, parent;
};

QList<JobRow> jobRows(const ExportFixture &f)
{
    QList<JobRow> rows;
    QSqlQuery q = f.db().exec(
        QStringLiteral("select 文件路径,图片路径,分类,上层分类 from ExFile order by id"));
    while (q.next())
        rows << JobRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString()};
    return rows;
}

Category record(int id, QList<int> ancestors)
{
    Category c;
    c.id = id;
    c.ancestorIds = ancestors;
    return c;
}

int runCli(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    QString outText, errText;
    QTextStream outStream(&outText), errStream(&errText);
    const int status = RunCli(args, outStream, errStream);
    if (out)
        *out = outText;
    if (err)
        *err = errText;
    return status;
}

} // namespace

class TestExportFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void safeCategoryFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << QStringLiteral("女装 T恤") << QStringLiteral("女装 T恤");
        QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a_b");
        QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral(".._");
        QTest::newRow("self") << QStringLiteral(".") << QStringLiteral("._");
        QTest::newRow("dots inside") << QStringLiteral("a..b") << QStringLiteral("a..b");
        QTest::newRow("escape") << QStringLiteral("../../etc") << QStringLiteral(".._.._etc");
        QTest::newRow("reserved")
            << QStringLiteral("a\\b:c*d?e\"f<g>h|i") << QStringLiteral("a_b_c_d_e_f_g_h_i");
        QTest::newRow("control") << QStringLiteral("x\ty\nz") << QStringLiteral("x_y_z");
    }
    void safeCategoryFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeCategoryFileName(name), safe);
    }

    void exportListCandidates()
    {
        // 1 is a root; 2 and 3 its children; 4 a child of 2; 9 an unrelated root.
        const Category c1 = record(1, {0}), c2 = record(2, {0, 1}), c3 = record(3, {0, 1}),
                        c4 = record(4, {0, 1, 2}), c9 = record(9, {0});
        QList<Category> list{c2, c9, c3};
        QCOMPARE(CheckExportListCandidate(c3, list), AlreadyListed);
        QCOMPARE(list.size(), 3);
        QCOMPARE(CheckExportListCandidate(c4, list), UnderListed); // under 2
        QCOMPARE(list.size(), 3);
        QCOMPARE(CheckExportListCandidate(c1, list), ReplacesListed); // parent replaces both children
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, 9);
        list << c1;
        QCOMPARE(CheckExportListCandidate(record(5, {0}), list), Unrelated);
        QCOMPARE(CheckExportListCandidate(c2, list), UnderListed);
    }

    // The walk's ranges, the prefix/suffix rule and the picture folder modes:
    // 女装 ⊃ 上衣 ⊃ T恤, and 女装 ⊃ 裤子 (no rows) ⊃ 短裤.
    void buildJobs_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("parents");
        QTest::newRow("all, folder named like the file")
            << 0 << 0
            << QStringList{QStringLiteral("女装.csv"), QStringLiteral("女装/上衣.csv"),
                           QStringLiteral("女装/上衣_子目录/T恤.csv"),
                           QStringLiteral("女装/裤子_子目录/短裤.csv")}
            << QStringList{QStringLiteral("女装"), QStringLiteral("女装/上衣"),
                           QStringLiteral("女装/上衣_子目录/T恤"),
                           QStringLiteral("女装/裤子_子目录/短裤")}
            << QStringList{QString(), QStringLiteral("女装"), QStringLiteral("上衣"),
                           QStringLiteral("裤子")};
        QTest::newRow("main only, images")
            << 1 << 1 << QStringList{QStringLiteral("女装.csv")}
            << QStringList{QStringLiteral("images")} << QStringList{QString()};
        QTest::newRow("sub only, given folder")
            << 2 << 2
            << QStringList{QStringLiteral("女装/上衣.csv"), QStringLiteral("女装/上衣_子目录/T恤.csv"),
                           QStringLiteral("女装/裤子_子目录/短裤.csv")}
            << QStringList{QStringLiteral("/given"), QStringLiteral("/given"), QStringLiteral("/given")}
            << QStringList{QStringLiteral("女装"), QStringLiteral("上衣"), QStringLiteral("裤子")};
    }
    void buildJobs()
    {
        QFETCH(int, range);
        QFETCH(int, mode);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, parents);
        ExportFixture f;
        QVERIFY(f.ok());
        const int women = f.category(QStringLiteral("女装"));
        const int tops = f.category(QStringLiteral("上衣"), women);
        const int tees = f.category(QStringLiteral("T恤"), tops);
        const int trousers = f.category(QStringLiteral("裤子"), women);
        const int shorts = f.category(QStringLiteral("短裤"), trousers);
        for (const int id : {women, tops, tees, shorts})
            addRows(f, id, 1);

        ExportJobQuery query;
        query.outputFolder = f.out();
        query.categories = {record(women, {0})};
        query.categories.first().name = QStringLiteral("女装");
        query.jobRange = JobRange(range);
        query.suffix = QStringLiteral("_子目录");
        query.pictureMode = PictureFolderMode(mode);
        query.givenFolder = QStringLiteral("/given");
        QString error;
        QVERIFY2(QueryExportJobs(f.db(), query, error), qPrintable(error));
        const QList<JobRow> rows = jobRows(f);
        QCOMPARE(rows.size(), files.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).file, f.out() + QLatin1Char('/') + files.at(i));
            const QString folder = folders.at(i).startsWith(QLatin1Char('/'))
                ? folders.at(i) : f.out() + QLatin1Char('/') + folders.at(i);
            QCOMPARE(rows.at(i).pictureFolder, folder);
            QCOMPARE(rows.at(i).parent, parents.at(i));
        }
        // A second query replaces the list.
        QVERIFY(QueryExportJobs(f.db(), query, error));
        QCOMPARE(jobRows(f).size(), files.size());
    }

    // A category name that is no file name still yields files inside the folder.
    void unsafeCategoryNames()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int bad = f.category(QStringLiteral(".."));
        const int child = f.category(QStringLiteral("a/../../b"), bad);
        addRows(f, bad, 1);
        addRows(f, child, 1);
        QString error;
        ExportWalkRequest walk;
        walk.prefix = QStringLiteral("p_");
        walk.suffix = QStringLiteral("_s");
        QVERIFY(BuildExportJobs(f.db(), walk, f.out(), QStringLiteral(".."), QString(), bad, 0, error));
        const QList<JobRow> rows = jobRows(f);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).file, f.out() + QStringLiteral("/.._.csv"));
        QCOMPARE(rows.at(0).pictureFolder, f.out() + QStringLiteral("/.._"));
        QCOMPARE(rows.at(1).file, f.out() + QStringLiteral("/.._/a_.._.._b.csv"));
        QCOMPARE(rows.at(1).name, QStringLiteral("a/../../b")); // the name itself is kept
    }

    // The existing-file answers over a three-job run whose files all exist.
    void existingFileAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("outcome"); // per file: O untouched, M merged, W rewritten
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("全部合并") << QList<int>{ChoiceMergeAll} << 1 << QStringLiteral("MMM") << false;
        QTest::newRow("忽略 asks again")
            << QList<int>{ChoiceIgnore, ChoiceMerge, ChoiceOverwrite} << 3 << QStringLiteral("OMW") << false;
        QTest::newRow("全部忽略") << QList<int>{ChoiceIgnoreAll} << 1 << QStringLiteral("OOO") << false;
        QTest::newRow("全部覆盖 after 合并")
            << QList<int>{ChoiceMerge, ChoiceOverwriteAll} << 2 << QStringLiteral("MWW") << false;
        QTest::newRow("取消") << QList<int>{ChoiceOverwrite, ChoiceCancel} << 2 << QStringLiteral("WOO") << true;
    }
    void existingFileAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(QString, outcome);
        QFETCH(bool, cancelled);
        ExportFixture f;
        QVERIFY(f.ok());
        ExportJobQuery query;
        query.outputFolder = f.out();
        query.pictures = false;
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
            Category c = record(f.category(name), {0});
            c.name = name;
            addRows(f, c.id, 1);
            query.categories << c;
            ExportFixture::writeFile(f.out() + QLatin1Char('/') + name + QStringLiteral(".csv"), "OLD");
        }
        QString error;
        QVERIFY(QueryExportJobs(f.db(), query, error));

        ScriptedQuestions script;
        script.answers = answers;
        RecordingProgress jobs, rows;
        const ExportResult result = ExportJobList(f.db(), FormatGeneral, false, script, jobs, rows);
        QCOMPARE(script.asked.size(), questions);
        QCOMPARE(result.outcome == ExportOutcome::Cancelled, cancelled);
        const QList<JobRow> list = jobRows(f);
        for (int i = 0; i < 3; ++i) {
            const QByteArray bytes = ExportFixture::readFile(list.at(i).file);
            const QChar expected = outcome.at(i);
            if (expected == QLatin1Char('O'))
                QCOMPARE(bytes, QByteArray("OLD"));
            else if (expected == QLatin1Char('M'))
                QVERIFY(bytes.startsWith("OLD") && bytes.size() > 3 && !bytes.contains("\xFF\xFE"));
            else
                QVERIFY(bytes.startsWith("\xFF\xFE"));
        }
        if (!cancelled)
            QCOMPARE(result.outcome, ExportOutcome::Succeeded);
    }

    // Three jobs of 3, 1 and 2 rows: the row bar restarts per job, the job bar
    // counts the jobs.
    void countersPerJob()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        ExportJobQuery query;
        query.outputFolder = f.out();
        int n = 3;
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
            Category c = record(f.category(name), {0});
            c.name = name;
            addRows(f, c.id, n);
            n = n == 3 ? 1 : 2;
            query.categories << c;
        }
        QString error;
        QVERIFY(QueryExportJobs(f.db(), query, error));
        ScriptedQuestions script;
        RecordingProgress jobs, rows;
        const ExportResult result = ExportJobList(f.db(), FormatTaobao4, false, script, jobs, rows);
        QCOMPARE(result.outcome, ExportOutcome::Succeeded);
        QCOMPARE(result.firstFile, f.out() + QStringLiteral("/甲.csv"));
        QCOMPARE(rows.maxima, QList<int>({3, 1, 2}));
        QCOMPARE(rows.positions, QList<int>({0, 1, 2, 3, 0, 1, 0, 1, 2}));
        QCOMPARE(rows.labels.at(3), QStringLiteral("当前/总数：1/1"));
        QCOMPARE(rows.labels.last(), QStringLiteral("当前/总数：2/2"));
        QCOMPARE(jobs.maxima, QList<int>({3}));
        QCOMPARE(jobs.positions, QList<int>({0, 1, 2, 3}));
        QCOMPARE(jobs.labels.at(1),
                 QStringLiteral("正在导出文件(当前/总数：2/3):\r\n") + f.out() + QStringLiteral("/乙.csv"));
    }

    // A failed job asks whether to go on; the run's result is the last job's.
    void failedJobAsksToContinue_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("continue") << true;
        QTest::newRow("stop") << false;
    }
    void failedJobAsksToContinue()
    {
        QFETCH(bool, goOn);
        ExportFixture f;
        QVERIFY(f.ok());
        ExportJobQuery query;
        query.outputFolder = f.out();
        QList<int> ids;
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            Category c = record(f.category(name), {0});
            c.name = name;
            addRows(f, c.id, 1);
            query.categories << c;
            ids << c.id;
        }
        QString error;
        QVERIFY(QueryExportJobs(f.db(), query, error));
        f.db().exec(QStringLiteral("delete from BaseData where cID=?"), {ids.first()});

        ScriptedQuestions script;
        script.continueAnswers = {goOn};
        RecordingProgress jobs, rows;
        const ExportResult result = ExportJobList(f.db(), FormatGeneral, false, script, jobs, rows);
        QCOMPARE(script.failures, QStringList{QStringLiteral("没有数据可以导出，请重新选择！")});
        QCOMPARE(result.outcome, goOn ? ExportOutcome::Succeeded : ExportOutcome::Failed);
        QCOMPARE(QFileInfo::exists(f.out() + QStringLiteral("/乙.csv")), goOn);
        QVERIFY(ExportFailedContinueQuestion(script.failures.first())
                    .startsWith(QStringLiteral("导出失败，原因：没有数据可以导出，请重新选择！\r\n\r\n是否继续导出？")));
    }

    void emptyJobListRefused()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        ScriptedQuestions script;
        RecordingProgress jobs, rows;
        const ExportResult result = ExportJobList(f.db(), FormatTaobao4, false, script, jobs, rows);
        QCOMPARE(result.outcome, ExportOutcome::Refused);
        QVERIFY(result.message.startsWith(QStringLiteral("当前没有CSV文件可导出")));
    }

    void singleRefusals()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        ScriptedQuestions script;
        RecordingProgress rows;
        SingleExportRequest request;
        request.categoryChosen = false;
        request.filePath = f.out() + QStringLiteral("/x.csv");
        ExportResult result = ExportSingleFile(f.db(), request, script, rows);
        QCOMPARE(result.outcome, ExportOutcome::Refused);
        QCOMPARE(result.message, QStringLiteral("请先选择导出哪个分类..."));
        request.categoryChosen = true;
        request.filePath = QStringLiteral("   ");
        result = ExportSingleFile(f.db(), request, script, rows);
        QCOMPARE(result.message, QStringLiteral("请先输入导出文件完整路径！"));
    }

    // The single page: ".csv" appended unless the name ends in exactly
    // ".csv"; Paipai always uses the folder named like the file.
    void singleFileNamesAndFolders()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("连衣裙")},
                                              {QStringLiteral("图片1"), QStringLiteral("p1")},
                                              {QStringLiteral("cID"), cat}});
        f.picture(QStringLiteral("p1.jpg"), "JPEG");
        ScriptedQuestions script;
        RecordingProgress rows;
        SingleExportRequest request;
        request.filePath = f.out() + QStringLiteral("/out.CSV");
        request.format = FormatPaipai;
        request.categoryId = cat;
        request.pictureFolder = PictureFolderImages; // overruled for Paipai
        const ExportResult result = ExportSingleFile(f.db(), request, script, rows);
        QCOMPARE(result.outcome, ExportOutcome::Succeeded);
        QCOMPARE(result.firstFile, f.out() + QStringLiteral("/out.CSV.csv"));
        QVERIFY(QFileInfo::exists(result.firstFile));
        QCOMPARE(ExportFixture::readFile(f.out() + QStringLiteral("/out.CSV/p1.jpg")), QByteArray("JPEG"));
        QVERIFY(!QFileInfo::exists(f.out() + QStringLiteral("/images")));

        request.format = FormatTaobao4; // 4.x honours "images"
        request.filePath = f.out() + QStringLiteral("/tb.csv");
        QCOMPARE(ExportSingleFile(f.db(), request, script, rows).outcome, ExportOutcome::Succeeded);
        QCOMPARE(ExportFixture::readFile(f.out() + QStringLiteral("/images/p1.tbi")), QByteArray("JPEG"));
        QVERIFY(script.asked.isEmpty());
    }

    // With pictures off no picture is copied, but the description files of
    // Paipai (and of the general format with the option) still reach the
    // folder the job would use with pictures on, so the names in the file
    // resolve: on the single page and in the job list.
    void descriptionFilesWithPicturesOff()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString desc = f.description(QStringLiteral("d1.htm"), QStringLiteral("<p>夏装</p>"));
        f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("连衣裙")},
                                              {QStringLiteral("图片1"), QStringLiteral("p1")},
                                              {QStringLiteral("商品描述"), desc},
                                              {QStringLiteral("cID"), cat}});
        f.picture(QStringLiteral("p1.jpg"), "JPEG");
        ScriptedQuestions script;
        RecordingProgress jobs, rows;
        SingleExportRequest request;
        request.filePath = f.out() + QStringLiteral("/single.csv");
        request.format = FormatPaipai;
        request.categoryId = cat;
        request.pictures = false;
        QCOMPARE(ExportSingleFile(f.db(), request, script, rows).outcome, ExportOutcome::Succeeded);
        QCOMPARE(QDir(f.out() + QStringLiteral("/single")).entryList(QDir::Files),
                 QStringList{QStringLiteral("d1.htm")});

        ExportJobQuery query;
        query.outputFolder = f.out() + QStringLiteral("/many");
        Category c = record(cat, {0});
        c.name = QStringLiteral("女装");
        query.categories << c;
        query.pictureMode = PictureFolderImages;
        query.pictures = false;
        QString error;
        QVERIFY(QueryExportJobs(f.db(), query, error));
        QCOMPARE(ExportJobList(f.db(), FormatGeneral, true, script, jobs, rows).outcome, ExportOutcome::Succeeded);
        QCOMPARE(QDir(f.out() + QStringLiteral("/many/images")).entryList(QDir::Files),
                 QStringList{QStringLiteral("d1.htm")});
        QVERIFY(ExportFixture::readText(f.out() + QStringLiteral("/many/女装.csv"))
                    .contains(QStringLiteral("\t\"d1.htm\"\t")));
    }

    // Descriptions of many rows, which a server store reads a few hundred
    // rows at a time: each row gets its own file's text or copy wherever the
    // reads split the rows; a file missing from the store gives an empty
    // text and no copy; a file named by its full path in the data folder,
    // and one named by several rows, are served too.
    void descriptionsOfManyRows_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("files"); // copied beside the file, else written into the cells
        QTest::newRow("Paipai") << int(FormatPaipai) << QStringLiteral("商品详情") << true;
        QTest::newRow("general, files") << int(FormatGeneral) << QStringLiteral("商品描述") << true;
        QTest::newRow("Taobao 4.x") << int(FormatTaobao4) << QStringLiteral("宝贝描述") << false;
    }
    void descriptionsOfManyRows()
    {
        QFETCH(int, format);
        QFETCH(QString, column);
        QFETCH(bool, files);
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString shared = QStringLiteral("<p>共用</p>");
        QVERIFY(f.db().connection().transaction());
        f.description(QStringLiteral("shared.htm"), shared);
        QStringList names, texts; // per row: the file name in the cell, its text ("" when missing)
        QMap<QString, QString> copies; // the files expected beside the CSV file, with their texts
        for (int row = 0; row < 520; ++row) { // the reads split the rows at 250 and 500
            QString name = QStringLiteral("d%1.htm").arg(row);
            QString text = QStringLiteral("<p>第%1行</p>").arg(row);
            QString cell = QStringLiteral("desc/") + name;
            if (row % 97 == 3 || row == 250) {
                text.clear(); // missing from the store
            } else if (row % 89 == 7 || row == 499) {
                name = QStringLiteral("shared.htm");
                cell = QStringLiteral("desc/shared.htm");
                text = shared;
            } else if (row % 101 == 11) {
                cell = f.description(name, text);
            } else {
                f.description(name, text);
            }
            f.insert(QStringLiteral("BaseData"), {{QStringLiteral("商品名称"), QStringLiteral("裙%1").arg(row)},
                                                  {QStringLiteral("商品描述"), cell},
                                                  {QStringLiteral("cID"), cat}});
            names << name;
            texts << text;
            if (!text.isEmpty())
                copies.insert(name, text);
        }
        QVERIFY(f.db().connection().commit());

        ScriptedQuestions script;
        RecordingProgress rows;
        SingleExportRequest request;
        request.filePath = f.out() + QStringLiteral("/many.csv");
        request.format = ExportFormat(format);
        request.categoryId = cat;
        request.pictures = false;
        request.pictureFolder = PictureFolderSameName;
        request.descriptionFiles = files;
        const ExportResult result = ExportSingleFile(f.db(), request, script, rows);
        QVERIFY2(result.outcome == ExportOutcome::Succeeded, qPrintable(result.message));

        QStringList lines = ExportFixture::readText(request.filePath).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        const int index = int(lines.takeFirst().split(QLatin1Char('\t')).indexOf(column));
        QVERIFY(index >= 0);
        QStringList cells;
        for (const QString &line : std::as_const(lines))
            cells << line.split(QLatin1Char('\t')).value(index);
        QStringList expected;
        for (const QString &cell : files ? names : texts)
            expected << QLatin1Char('"') + cell + QLatin1Char('"');
        QCOMPARE(cells, expected);

        const QDir folder(f.out() + QStringLiteral("/many"));
        if (!files) {
            QVERIFY(folder.isEmpty());
            return;
        }
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), QStringList(copies.keys()));
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QCOMPARE(ExportFixture::readFile(folder.filePath(it.key())), QStringEncoder("GB18030").encode(it.value()));
    }

    // An existing file: cancel leaves it, overwrite only empties it once there
    // are rows to write, merge appends.
    void singleExistingFile()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        addRows(f, cat, 1);
        const QString file = f.out() + QStringLiteral("/e.csv");
        ExportFixture::writeFile(file, "OLD");
        ScriptedQuestions script;
        RecordingProgress rows;
        SingleExportRequest request;
        request.filePath = file;
        request.format = FormatGeneral;
        request.categoryId = cat;
        request.pictures = false;

        script.answers = {ChoiceCancel};
        QCOMPARE(ExportSingleFile(f.db(), request, script, rows).outcome, ExportOutcome::Cancelled);
        QCOMPARE(ExportFixture::readFile(file), QByteArray("OLD"));

        request.rowRange = CheckedRows; // no row is checked
        script.answers = {ChoiceOverwrite};
        ExportResult result = ExportSingleFile(f.db(), request, script, rows);
        QCOMPARE(result.outcome, ExportOutcome::Failed);
        QCOMPARE(result.message, QStringLiteral("没有数据可以导出，请重新选择！"));
        QCOMPARE(ExportFixture::readFile(file), QByteArray("OLD"));

        request.rowRange = AllRows;
        script.answers = {ChoiceMerge};
        QCOMPARE(ExportSingleFile(f.db(), request, script, rows).outcome, ExportOutcome::Succeeded);
        QVERIFY(ExportFixture::readFile(file).startsWith(QByteArray("OLD\"\0", 5)));

        script.answers = {ChoiceOverwrite};
        QCOMPARE(ExportSingleFile(f.db(), request, script, rows).outcome, ExportOutcome::Succeeded);
        QVERIFY(ExportFixture::readFile(file).startsWith("\xFF\xFE"));
        QCOMPARE(script.asked, QStringList(4, file));
    }

    void cliUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no format") << QStringList{QStringLiteral("export"), QStringLiteral("x.csv")};
        QTest::newRow("bad format")
            << QStringList{QStringLiteral("export"), QStringLiteral("x.csv"), QStringLiteral("--format"),
                           QStringLiteral("excel")};
        QTest::newRow("no file") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                                QStringLiteral("tb4")};
        QTest::newRow("bad answer")
            << QStringList{QStringLiteral("export"), QStringLiteral("x.csv"), QStringLiteral("--format"),
                           QStringLiteral("tb4"), QStringLiteral("--if-exists"), QStringLiteral("ignore")};
        QTest::newRow("dir without category")
            << QStringList{QStringLiteral("export-dir"), QStringLiteral("out"), QStringLiteral("--format"),
                           QStringLiteral("tb5")};
        QTest::newRow("given folder missing")
            << QStringList{QStringLiteral("export-dir"), QStringLiteral("out"), QStringLiteral("--format"),
                           QStringLiteral("tb5"), QStringLiteral("--category"), QStringLiteral("1"),
                           QStringLiteral("--picture-mode"), QStringLiteral("given")};
    }
    void cliUsage()
    {
        QFETCH(QStringList, args);
        QString err;
        QCOMPARE(runCli(args, nullptr, &err), 2);
        QVERIFY(err.contains(QStringLiteral("--help")));
    }

    // An existing file is never overwritten unless asked.
    void cliExistingFiles()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int women = f.category(QStringLiteral("女装"));
        const int tops = f.category(QStringLiteral("上衣"), women);
        addRows(f, women, 1);
        addRows(f, tops, 2);
        const QString data = DataFolder::path();
        const QString file = f.out() + QStringLiteral("/one.csv");
        ExportFixture::writeFile(file, "OLD");
        const QStringList single{QStringLiteral("--data-dir"), data, QStringLiteral("export"), file,
                                 QStringLiteral("--format"), QStringLiteral("general"),
                                 QStringLiteral("--category"), QString::number(women)};
        QString out, err;
        QCOMPARE(runCli(single, &out, &err), 1);
        QVERIFY(err.contains(file));
        QCOMPARE(ExportFixture::readFile(file), QByteArray("OLD"));
        QCOMPARE(runCli(single + QStringList{QStringLiteral("--if-exists"), QStringLiteral("overwrite")},
                        &out, &err), 0);
        QCOMPARE(out.trimmed(), file);
        QVERIFY(ExportFixture::readFile(file).startsWith("\xFF\xFE"));

        const QStringList dir{QStringLiteral("--data-dir"), data, QStringLiteral("export-dir"),
                              f.out() + QStringLiteral("/tree"), QStringLiteral("--format"),
                              QStringLiteral("paipai"), QStringLiteral("--category"),
                              QString::number(tops), QStringLiteral("--category"),
                              QString::number(women)};
        QCOMPARE(runCli(dir, &out, &err), 0);
        QCOMPARE(out, QStringLiteral("2 written, 0 skipped, 0 failed\n"));
        QVERIFY(QFileInfo::exists(f.out() + QStringLiteral("/tree/女装/上衣.csv")));
        QCOMPARE(runCli(dir, &out, &err), 1); // the files exist now
        QCOMPARE(runCli(dir + QStringList{QStringLiteral("--if-exists"), QStringLiteral("ignore")}, &out, &err), 0);
        QCOMPARE(out, QStringLiteral("0 written, 2 skipped, 0 failed\n"));
        QCOMPARE(runCli({QStringLiteral("--data-dir"), data, QStringLiteral("export"), file,
                         QStringLiteral("--format"), QStringLiteral("tb4"), QStringLiteral("--category"),
                         QStringLiteral("999"), QStringLiteral("--if-exists"), QStringLiteral("overwrite")},
                        &out, &err), 1);
        QCOMPARE(err.trimmed(), QStringLiteral("导出失败，原因：没有数据可以导出，请重新选择！"));
        DataFolder::setOverride(data); // RunCli set it to the same folder
    }
    // Import a 4.x file, export it as 5.x, Paipai and general, import the 5.x
    // and Paipai files into another store: same titles, prices, pictures and
    // descriptions.
    void cliRoundTrip()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString source = root + QStringLiteral("/in/src.csv");
        const QStringList header = fixture::taobao4Header();
        const QString lines = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n")
            + fixture::row(header, {{QStringLiteral("宝贝名称"), QStringLiteral("\"连衣裙\"")},
                                    {QStringLiteral("宝贝价格"), QStringLiteral("12.50")},
                                    {QStringLiteral("宝贝描述"), QStringLiteral("\"<p class=\"\"x\"\">夏装</p>\"")},
                                    {QStringLiteral("新图片"), QStringLiteral("\"p1:0:0:|;p2:0:1:|;\"")}})
            + QStringLiteral("\r\n")
            + fixture::row(header, {{QStringLiteral("宝贝名称"), QStringLiteral("\"T恤\"")},
                                    {QStringLiteral("宝贝价格"), QStringLiteral("39")},
                                    {QStringLiteral("新图片"), QStringLiteral("\"p3:0:0:|;\"")}})
            + QStringLiteral("\r\n");
        fixture::writeCsv(source, lines);
        for (const char *name : {"p1", "p2", "p3"})
            fixture::writeBytes(root + QStringLiteral("/in/src/") + QLatin1String(name) + QStringLiteral(".tbi"),
                                QByteArray("picture ") + name);

        const QString a = root + QStringLiteral("/a"), b = root + QStringLiteral("/b");
        QString out, err;
        QCOMPARE(runCli({QStringLiteral("--data-dir"), a, QStringLiteral("import"), source,
                         QStringLiteral("--kind"), QStringLiteral("taobao")}, &out, &err), 0);
        const QStringList formats{QStringLiteral("tb5"), QStringLiteral("paipai"), QStringLiteral("general")};
        for (const QString &format : formats) {
            QVERIFY2(runCli({QStringLiteral("--data-dir"), a, QStringLiteral("export"),
                             root + QStringLiteral("/out/") + format + QStringLiteral(".csv"),
                             QStringLiteral("--format"), format, QStringLiteral("--category"),
                             QStringLiteral("1")}, &out, &err) == 0, qPrintable(err));
        }
        QVERIFY(ExportFixture::readText(root + QStringLiteral("/out/general.csv")).contains(QStringLiteral("\"T恤\"")));
        QCOMPARE(runCli({QStringLiteral("--data-dir"), b, QStringLiteral("import"),
                         root + QStringLiteral("/out/tb5.csv"), QStringLiteral("--kind"),
                         QStringLiteral("taobao")}, &out, &err), 0);
        QCOMPARE(runCli({QStringLiteral("--data-dir"), b, QStringLiteral("import"),
                         root + QStringLiteral("/out/paipai.csv"), QStringLiteral("--kind"),
                         QStringLiteral("paipai")}, &out, &err), 0);

        // The general rows of a category, one line per listing.
        const auto listings = [](const QString &data, int category) {
            QStringList result;
            DataFolder::setOverride(data);
            Database db;
            StoreFailure failure;
            if (!OpenStore(db, failure))
                return QStringList{failure.text()};
            QSqlQuery q = db.exec(QStringLiteral(
                "select 商品名称,商品价格,图片1,图片2,图片3,图片4,图片5,商品描述 from BaseData "
                "where cID=? order by bID"), {category});
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 7; ++i)
                    cells << q.value(i).toString();
                QString error;
                QString description;
                ReadDescriptionForCsv(q.value(7).toString(), description, error);
                cells << (error.isEmpty() ? description : error);
                result << cells.join(QLatin1Char('|'));
            }
            return result;
        };
        const QStringList original = listings(a, 1);
        QCOMPARE(original, QStringList({QStringLiteral("连衣裙|12.5|p1|p2||||<p class=\"\"x\"\">夏装</p>"),
                                        QStringLiteral("T恤|39|p3|||||")}));
        QCOMPARE(listings(b, 1), original); // through 5.x
        QCOMPARE(listings(b, 2), original); // through Paipai
        for (const char *name : {"p1", "p2", "p3"})
            QCOMPARE(ExportFixture::readFile(b + QStringLiteral("/images/") + QLatin1String(name) + QStringLiteral(".jpg")),
                     QByteArray("picture ") + name);
        DataFolder::clearOverride();
    }
};

QTEST_GUILESS_MAIN(TestExportFlows)
#include "tst_export_flows.moc"
