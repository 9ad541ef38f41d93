/*
 * Runs the command line through RunCli inside the test process and checks its exit status, its two
 * output streams and the files it leaves behind. Most cases build a store in a temporary folder,
 * import small generated CSV files into it and then run the command under test against the result.
 * In a PostgreSQL run the same commands are pointed at a scratch database that lives for one case.
 * The progress sinks are tested directly on a string stream, and the last case starts the built
 * executable to show that it creates a readable store.
 */
#include "ImportFixtures.h"
#include "TestServer.h"
#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/util/DataFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A Taobao Assistant 4.x file with one row per title.
QString taobao4File(const QStringList &titles)
{
    using namespace fixture;
    // The header line comes first, so an empty title list still gives a valid file without rows.
    // Titles go between quotes unescaped, so callers should pass titles without quotes, tabs or
    // line breaks.
    QString text = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const QString &title : titles)
        text += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QLatin1Char('"') + title + QLatin1Char('"')},
                                      {QStringLiteral("宝贝价格"), QStringLiteral("9.90")}})
            + QStringLiteral("\r\n");
    return text;
}

// The CSV files under folder, relative to it, sorted.
QStringList csvFilesUnder(const QString &folder)
{
    // Paths are made relative so that they can be compared with fixed names whatever the temporary
    // folder is called. The sort is needed because QDirIterator promises no order.
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.csv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Qt Test calls the private slots: init and cleanup surround each data row, and a slot ending in
// _data supplies the rows for the slot of the same name. Helpers must stay outside the slots
// section or they would run as tests.
class TestCli : public QObject
{
    Q_OBJECT

private:
    // In the postgresql run: the store of the case, a fresh server database
    // every command of the case is aimed at.
    std::unique_ptr<TestServer::ScratchDatabase> m_server;

    // Options that run puts ahead of the command's own arguments. Without a server the list is
    // empty and --data-dir alone decides where the store is.
    QStringList storeArguments() const
    {
        return m_server ? QStringList{QStringLiteral("--database"), m_server->url()} : QStringList();
    }

    // Runs one command as a fresh process would. The texts replace what out and err held, so one
    // pair of strings can serve several calls, and either may be null when the caller doesn't need
    // it.
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status = RunCli(storeArguments() + args, outStream, errStream);
        // The overrides outlive RunCli in this process. Without clearing them, the folder or
        // database of one command could leak into the next one, which a real command line would
        // not see.
        DataFolder::clearOverride();
        StoreConnection::clearOverride();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }

    void init()
    {
        // An empty URL means that the scratch database could not be made. Failing here keeps the
        // test function from running against no store at all.
        if (TestServer::wanted()) {
            m_server = std::make_unique<TestServer::ScratchDatabase>();
            QVERIFY2(!m_server->url().isEmpty(), qPrintable(m_server->error()));
        }
    }
    // Drops the case's database before the next init makes another, also when the case failed, so
    // rows share no data.
    void cleanup() { m_server.reset(); }

    void usage_data()
    {
        // Status 2 stands for a command line that can't be understood, 0 for success. Status 1, a
        // command that was understood but failed, is covered by the cases that have a store.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no command") << QStringList() << 2;
        QTest::newRow("unknown command") << QStringList({QStringLiteral("frobnicate")}) << 2;
        QTest::newRow("unknown option") << QStringList({QStringLiteral("--bogus"), QStringLiteral("init")}) << 2;
        QTest::newRow("init with argument") << QStringList({QStringLiteral("init"), QStringLiteral("x")}) << 2;
        QTest::newRow("help") << QStringList({QStringLiteral("--help")}) << 0;
        // The factor lacks its percent sign: *110 is refused, while the export case below uses
        // *110% and succeeds.
        QTest::newRow("bulk-edit malformed price")
            << QStringList({QStringLiteral("bulk-edit"), QStringLiteral("--category"), QStringLiteral("1"),
                            QStringLiteral("--price"), QStringLiteral("*110")})
            << 2;
        // A category alone names the rows but no change, which counts as a usage error rather than
        // as an edit of nothing.
        QTest::newRow("bulk-edit nothing to change")
            << QStringList({QStringLiteral("bulk-edit"), QStringLiteral("--category"), QStringLiteral("1")}) << 2;
        QTest::newRow("bulk-edit without category")
            << QStringList({QStringLiteral("bulk-edit"), QStringLiteral("--quantity"), QStringLiteral("1")}) << 2;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QString out, err;
        QCOMPARE(run(args, &out, &err), status);
        // Help was asked for, so it belongs on stdout and must mention a command. For the errors
        // it's enough that stderr says something; the wording is left open.
        if (status == 0)
            QVERIFY(out.contains(QStringLiteral("init")));
        else
            QVERIFY(!err.isEmpty());
    }

    void initCreatesStoreAndFailsOnGarbage()
    {
        if (m_server)
            QSKIP("About the data folder's DB2.MDB file; a server store has none.");
        QTemporaryDir dir;
        // The folder does not exist yet, so init has to create it along with the store.
        const QString home = dir.path() + QStringLiteral("/empty");
        QString out, err;
        QCOMPARE(run({QStringLiteral("--data-dir"), home, QStringLiteral("init")}, &out, &err), 0);
        QVERIFY(QFile::exists(home + QStringLiteral("/DB2.MDB")));
        // The second init finds an existing store and must still succeed. It also covers the
        // --data-dir=VALUE spelling beside the two-argument one.
        QCOMPARE(run({QStringLiteral("--data-dir=") + home, QStringLiteral("init")}), 0);

        const QString bad = dir.path() + QStringLiteral("/bad");
        QDir().mkpath(bad);
        QFile garbage(bad + QStringLiteral("/DB2.MDB"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 2048 bytes of the letter g are no database, so opening must fail. The file is closed
        // before the command runs so that the bytes have reached the disk.
        garbage.write(QByteArray(2048, 'g'));
        garbage.close();
        QCOMPARE(run({QStringLiteral("--data-dir"), bad, QStringLiteral("init")}, &out, &err), 1);
        QVERIFY(err.startsWith(QStringLiteral("打开数据库失败，错误信息：")));
        // Heading, then the engine's words on the next line; a terminal gets
        // no message-box advice about Yes and No buttons.
        const QString detail = err.section(QStringLiteral("\r\n"), 1).trimmed();
        // The heading alone is not enough: the text after the first line break must hold the
        // reason, even once blanks are trimmed.
        QVERIFY2(!detail.isEmpty(), qPrintable(err));
        QVERIFY(!err.contains(QStringLiteral("选择“否”")));
    }

    // A bulk price change reaches the Paipai export: the sample's 12.5 and
    // 9.9 raised by 10% and rounded up to end in .9.
    void bulkEditReachesExport()
    {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/data");
        QFile sample(QStringLiteral(FERRYMARK_TEST_DATA "/export/expected_tb4.txt"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QString file = dir.path() + QStringLiteral("/sample.csv");
        // Joins two files into one: trimming the sample and adding one line break leaves no blank
        // line between the rows, and section from 1 on drops the second file's header. The result
        // is one header with two listings.
        fixture::writeCsv(file, QString::fromUtf8(sample.readAll()).trimmed() + QStringLiteral("\r\n")
                                    + taobao4File({QStringLiteral("second")}).section(QStringLiteral("\r\n"), 1));
        const QStringList common = {QStringLiteral("--data-dir"), data};
        QString out, err;
        QCOMPARE(run(common + QStringList{QStringLiteral("import"), file, QStringLiteral("--kind"), QStringLiteral("taobao")},
                     &out, &err),
                 0);
        // The id is taken from the import's own message, so the test doesn't depend on how the
        // store numbers its categories. No match gives an empty string, caught on the next line.
        const QString category = QRegularExpression(QStringLiteral("分类 (\\d+)")).match(out).captured(1);
        QVERIFY2(!category.isEmpty(), qPrintable(out));

        // By hand: 12.5 x 1.1 = 13.75, up to 13.9; 9.9 x 1.1 = 10.89, up to 10.9.
        QCOMPARE(run(common + QStringList{QStringLiteral("bulk-edit"), QStringLiteral("--category"), category,
                                          QStringLiteral("--price"), QStringLiteral("*110%,round=.9")},
                     &out, &err),
                 0);
        QVERIFY2(out.contains(QStringLiteral(" 2 ")), qPrintable(out));
        // A category that isn't there is a failure, status 1, since the command line itself is
        // well formed.
        QCOMPARE(run(common + QStringList{QStringLiteral("bulk-edit"), QStringLiteral("--category"), QStringLiteral("999"),
                                          QStringLiteral("--quantity"), QStringLiteral("1")},
                     &out, &err),
                 1);

        const QString exported = dir.path() + QStringLiteral("/out.csv");
        QCOMPARE(run(common + QStringList{QStringLiteral("export"), exported, QStringLiteral("--format"),
                                          QStringLiteral("paipai"), QStringLiteral("--category"), category,
                                          QStringLiteral("--no-pictures")},
                     &out, &err),
                 0);
        // The first two bytes, where a UTF-16 file has its byte order mark, are cut off. The rest
        // is read as 16-bit units in the machine's own byte order, hence half the byte count.
        const QByteArray bytes = fixture::readBytes(exported).mid(2);
        const QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                                     bytes.size() / 2)
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line and the two listings.
        QCOMPARE(lines.size(), 3);
        // The column is looked up by its heading, so a changed column order doesn't break the
        // test. A missing heading gives -1, refused below before it is used as an index.
        const int price = int(lines.at(0).split(QLatin1Char('\t')).indexOf(QStringLiteral("价格")));
        QVERIFY(price >= 0);
        QStringList prices;
        for (const QString &line : lines.mid(1))
            prices << line.split(QLatin1Char('\t')).value(price);
        // Sorting makes the check independent of the order in which the rows were exported.
        prices.sort();
        QCOMPARE(prices, QStringList({QStringLiteral("10.9"), QStringLiteral("13.9")}));
    }

    // --range is read by import-dir and export-dir alike: all levels, the
    // first level only, or the levels below it only.
    void jobRangeOption_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");       // on stdout, or on stderr for a usage error
        QTest::addColumn<QStringList>("written"); // export-dir: the files in its folder

        // The success replies below begin in the middle of a sentence because the text before the
        // comma is not compared; jobRangeOption looks at the end of the output.
        const QString import = QStringLiteral("import-dir");
        const QString badImport = QStringLiteral("ferrymark-cli: import-dir: --range takes all, main or sub\n");
        // The counts follow from the fixture: A.csv with 1 row lies in the folder itself, C.csv
        // with 2 rows one level down. So all gives 2 files and 3 records, main 1 and 1, sub 1 and
        // 2.
        QTest::newRow("import-dir all") << import << QStringLiteral("all") << 0
                                        << QStringLiteral("，2 个文件，3 条记录，复制图片 0 张，未找到图片 0 张\n") << QStringList();
        QTest::newRow("import-dir main") << import << QStringLiteral("main") << 0
                                         << QStringLiteral("，1 个文件，1 条记录，复制图片 0 张，未找到图片 0 张\n") << QStringList();
        QTest::newRow("import-dir sub") << import << QStringLiteral("sub") << 0
                                        << QStringLiteral("，1 个文件，2 条记录，复制图片 0 张，未找到图片 0 张\n") << QStringList();
        QTest::newRow("import-dir unknown") << import << QStringLiteral("sub-folders") << 2 << badImport
                                            << QStringList();
        // The values are matched in lower case exactly; ALL is as wrong as an unknown word.
        QTest::newRow("import-dir upper case") << import << QStringLiteral("ALL") << 2 << badImport
                                               << QStringList();

        const QString exportDir = QStringLiteral("export-dir");
        const QString badExport = QStringLiteral("ferrymark-cli: export-dir: --range takes all, main or sub\n");
        // The three names must be listed in sorted order, as csvFilesUnder returns them. The
        // folder B_sub shows up as B because the import is given the suffix _sub to take off.
        const QString solo = QStringLiteral("solo.csv");
        const QString first = QStringLiteral("src/A.csv");
        const QString second = QStringLiteral("src/B/C.csv");
        QTest::newRow("export-dir all") << exportDir << QStringLiteral("all") << 0
                                        << QStringLiteral("3 written, 0 skipped, 0 failed\n")
                                        << QStringList({solo, first, second});
        // On the first level there is just the listing file solo.csv; the other two belong to src
        // and what lies below it, which is what sub writes.
        QTest::newRow("export-dir main") << exportDir << QStringLiteral("main") << 0
                                         << QStringLiteral("1 written, 0 skipped, 0 failed\n")
                                         << QStringList({solo});
        QTest::newRow("export-dir sub") << exportDir << QStringLiteral("sub") << 0
                                        << QStringLiteral("2 written, 0 skipped, 0 failed\n")
                                        << QStringList({first, second});
        QTest::newRow("export-dir unknown") << exportDir << QStringLiteral("both") << 2 << badExport
                                            << QStringList();
        // An empty value is refused like a wrong word and doesn't fall back to a default range.
        QTest::newRow("export-dir empty") << exportDir << QString() << 2 << badExport << QStringList();
    }
    void jobRangeOption()
    {
        QFETCH(QString, command);
        QFETCH(QString, range);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QStringList, written);

        // solo.csv holds 1 row; src/A.csv 1 row, src/B_sub/C.csv 2 rows.
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/data");
        const QString solo = dir.path() + QStringLiteral("/solo.csv");
        const QString source = dir.path() + QStringLiteral("/src");
        fixture::writeCsv(solo, taobao4File({QStringLiteral("s")}));
        fixture::writeCsv(source + QStringLiteral("/A.csv"), taobao4File({QStringLiteral("a")}));
        fixture::writeCsv(source + QStringLiteral("/B_sub/C.csv"),
                          taobao4File({QStringLiteral("c1"), QStringLiteral("c2")}));
        const QStringList common = {QStringLiteral("--data-dir"), data};
        const QStringList importFolder = {QStringLiteral("import-dir"), source, QStringLiteral("--kind"),
                                          QStringLiteral("taobao"), QStringLiteral("--suffix"),
                                          QStringLiteral("_sub")};
        const QString output = dir.path() + QStringLiteral("/out");

        QStringList args;
        // For import-dir the import is itself the command under test. For export-dir the store is
        // filled first, by an import of solo.csv and a full folder import, and neither of these
        // gets the --range option.
        if (command == QLatin1String("import-dir")) {
            args = common + importFolder;
        } else {
            QCOMPARE(run(common + QStringList({QStringLiteral("import"), solo, QStringLiteral("--kind"),
                                               QStringLiteral("taobao")})),
                     0);
            QCOMPARE(run(common + importFolder), 0);
            // Category 0 makes the export start above solo and src, so both can appear in the
            // output folder.
            args = common
                + QStringList({command, output, QStringLiteral("--format"), QStringLiteral("tb4"),
                               QStringLiteral("--category"), QStringLiteral("0")});
        }
        args << QStringLiteral("--range") << range;
        QString out, err;
        QCOMPARE(run(args, &out, &err), status);
        if (status == 0) {
            // The end of the output is compared on success and the start of stderr on a usage
            // error, since text may precede the counts and may follow the error line.
            QVERIFY2(out.endsWith(reply), qPrintable(out + err));
            if (command == QLatin1String("export-dir"))
                QCOMPARE(csvFilesUnder(output), written);
        } else {
            QVERIFY2(err.startsWith(reply), qPrintable(err));
            QVERIFY(out.isEmpty());
            // The range must be checked before any work starts: a refused export leaves no output
            // folder behind.
            QVERIFY(!QFileInfo::exists(output));
        }
    }

    // The progress drawn on a terminal: a row counter redrawn in place and
    // ended with its last label, finished jobs as lines of their own.
    // Steps: "rows:TEXT" and "job:TEXT" set a label, "finish" ends the
    // counter's line; both sinks are destroyed at the end.
    void terminalProgress_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("jobsRestartRows");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("drawn");

        // The terminal sequence that clears from the cursor to the end of the line. Drawn after a
        // label, it removes what a longer earlier label left there.
        const QString erase = QStringLiteral("\x1b[K");
        const QString first = QStringLiteral("当前/总数：1/1000");
        const QString job = QStringLiteral("正在导入文件(当前/总数：1/2):/in/A.csv");
        // A carriage return goes back to the start of the line, so the next drawing covers this
        // one. The job line below adds a line feed and therefore stays on the screen.
        const QString counter = QStringLiteral("\r") + first + erase;
        const QString jobLine = QStringLiteral("\r") + job + erase + QLatin1Char('\n');
        const QString rows = QStringLiteral("rows:") + first;
        const QString jobStep = QStringLiteral("job:") + job;

        // When output goes to a file or pipe nothing may be drawn, not even line ends.
        QTest::newRow("not a terminal") << false << true << QStringList({rows, jobStep, QStringLiteral("finish")})
                                        << QString();
        // Finishing without a label must not leave an empty line.
        QTest::newRow("nothing reported") << true << true << QStringList({QStringLiteral("finish")}) << QString();
        // The label is drawn when set and again when the counter is ended, hence twice, followed
        // by one line feed.
        QTest::newRow("counter ended on destruction") << true << false << QStringList({rows})
                                                      << counter + counter + QLatin1Char('\n');
        // The same text as the row above: after finishLine the destructor has nothing left to end.
        QTest::newRow("counter ended once") << true << false << QStringList({rows, QStringLiteral("finish")})
                                            << counter + counter + QLatin1Char('\n');
        // With the restart in place the job line overwrites the counter, and destruction doesn't
        // bring the old count back.
        QTest::newRow("job line replaces the counter") << true << true << QStringList({rows, jobStep})
                                                       << counter + jobLine;
        // A label set after the job line is drawn straight away and once more at the end, so
        // 2/1000 appears twice.
        QTest::newRow("next counter starts at once")
            << true << true << QStringList({rows, jobStep, QStringLiteral("rows:当前/总数：2/1000")})
            << counter + jobLine + QStringLiteral("\r当前/总数：2/1000") + erase
                + QStringLiteral("\r当前/总数：2/1000") + erase + QLatin1Char('\n');
        // Without the restart the counter is still open after the job line, so it's drawn again
        // beneath it and then ended.
        QTest::newRow("counter kept under job lines") << true << false << QStringList({rows, jobStep})
                                                      << counter + jobLine + counter + QLatin1Char('\n');
        // The line break becomes one space. A real one would split the label over two lines, and a
        // carriage return can't go back up to redraw the first.
        QTest::newRow("line break in a label")
            << true << false << QStringList({QStringLiteral("job:正在导出文件(当前/总数：1/1):\r\n/out/A.csv")})
            << QStringLiteral("\r正在导出文件(当前/总数：1/1): /out/A.csv") + erase + QLatin1Char('\n');
    }
    void terminalProgress()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, jobsRestartRows);
        QFETCH(QStringList, steps);
        QFETCH(QString, drawn);

        QString text;
        {
            // The inner block matters: the sinks write their last text in their destructors, so
            // they must be gone before the comparison. The stream is declared first and thus
            // outlives both.
            QTextStream err(&text);
            cli::TerminalProgress rows(err, terminal);
            cli::TerminalProgress jobs(err, terminal, cli::TerminalProgress::JobLines);
            if (jobsRestartRows)
                jobs.restartAfterEachJob(rows);
            // The numbers 5 and 4 are the lengths of the prefixes. Any step without one of them
            // counts as finish.
            for (const QString &step : steps) {
                if (step.startsWith(QLatin1String("rows:")))
                    rows.setLabelText(step.mid(5));
                else if (step.startsWith(QLatin1String("job:")))
                    jobs.setLabelText(step.mid(4));
                else
                    rows.finishLine();
            }
        }
        QCOMPARE(text, drawn);
    }

    // listings and duplicates read the store the imports filled: a search
    // reaches every category, a category may take its sub-categories along.
    void listingsAndDuplicates()
    {
        QTemporaryDir dir;
        const QStringList data = {QStringLiteral("--data-dir"), dir.path() + QStringLiteral("/data")};
        const QString solo = dir.path() + QStringLiteral("/solo.csv");
        const QString source = dir.path() + QStringLiteral("/src");
        fixture::writeCsv(solo, taobao4File({QStringLiteral("Scarf")}));
        fixture::writeCsv(source + QStringLiteral("/A.csv"), taobao4File({QStringLiteral("a")}));
        fixture::writeCsv(source + QStringLiteral("/B/C.csv"), taobao4File({QStringLiteral("c1"), QStringLiteral("c2")}));
        // Importing the same file twice puts the title Scarf in the store twice, which the
        // duplicates command needs further down.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(run(data + QStringList{QStringLiteral("import"), solo, QStringLiteral("--kind"), QStringLiteral("taobao")}), 0);
        QCOMPARE(run(data + QStringList{QStringLiteral("import-dir"), source, QStringLiteral("--kind"), QStringLiteral("taobao")}), 0);
        QString out, err;
        QCOMPARE(run(data + QStringList{QStringLiteral("categories")}, &out), 0);
        QHash<QString, QStringList> category; // name: id, parent id
        // Lines are tab-separated, with id and parent id first and the name in the fourth field. A
        // name met twice keeps the later line, which is harmless for C, the name looked up here.
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            category.insert(line.section(QLatin1Char('\t'), 3, 3), line.split(QLatin1Char('\t')).mid(0, 2));
        const QString c = category.value(QStringLiteral("C")).value(0);
        QVERIFY2(!c.isEmpty(), qPrintable(out));

        // The title found in a sub-category, letter case ignored: id, category, title, price, quantity, code.
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--search"), QStringLiteral("C2")}, &out, &err), 0);
        QVERIFY2(out.endsWith(QLatin1Char('\n')) && out.count(QLatin1Char('\n')) == 1, qPrintable(out + err));
        // The final line break is taken off first, or it would stick to the code field. Empty
        // fields are kept by split, so six fields are expected even if some hold nothing.
        const QStringList fields = out.chopped(1).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields.at(1), c);
        QCOMPARE(fields.at(2), QStringLiteral("c2"));
        QCOMPARE(fields.at(3), QStringLiteral("9.9"));

        // A category alone, or with the categories below it.
        const QString top = category.value(QStringLiteral("C")).value(1);
        // The parent of C is asked for alone first. Its own count is measured, not assumed; the
        // rows c1 and c2 from C are then the two that --with-subcategories must add.
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--category"), top}, &out), 0);
        const int own = int(out.count(QLatin1Char('\n')));
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--category"), top,
                                        QStringLiteral("--with-subcategories")}, &out), 0);
        QCOMPARE(int(out.count(QLatin1Char('\n'))), own + 2);
        // No listing was checked after the import, so the filter must give empty output and still
        // succeed.
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--checked")}, &out), 0);
        QCOMPARE(out, QString());

        // The two imports of solo.csv share a title: one group of two lines.
        QCOMPARE(run(data + QStringList{QStringLiteral("duplicates"), QStringLiteral("--by"), QStringLiteral("title")}, &out), 0);
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines) {
            // The line starts with the number of its group; both lines carrying 1 shows that they
            // were put together.
            QVERIFY(line.startsWith(QStringLiteral("1\t")));
            QCOMPARE(line.section(QLatin1Char('\t'), 3, 3), QStringLiteral("Scarf"));
        }

        // Wrong options are usage errors; a missing category is a failure.
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--category"), QStringLiteral("x")}), 2);
        // An unknown field to compare by is status 2, while the next command is well formed and
        // fails on its data with status 1, naming the missing id.
        QCOMPARE(run(data + QStringList{QStringLiteral("duplicates"), QStringLiteral("--by"), QStringLiteral("size")}), 2);
        QCOMPARE(run(data + QStringList{QStringLiteral("listings"), QStringLiteral("--category"), QStringLiteral("999")}, &out, &err), 1);
        QVERIFY(err.contains(QStringLiteral("999")));
    }

    void executableRuns()
    {
        // The path of the built program comes from the environment, so a run by hand skips the
        // case instead of failing.
        const QString exe = qEnvironmentVariable("FERRYMARK_CLI");
        if (exe.isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        QTemporaryDir dir;
        QProcess process;
        process.start(exe, storeArguments() + QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
        // Returns false after 30 seconds and also when the program could not be started, so the
        // exit code below is read from a finished process.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // The store is opened through the library, not by another command, to see what the program
        // really left. Being declared after dir, db is destroyed before the folder is removed.
        Database db;
        QString error;
        if (m_server) {
            PostgreSqlTarget target;
            QVERIFY2(ParsePostgreSqlUrl(m_server->url(), target, error), qPrintable(error));
            QVERIFY2(db.openPostgreSql(target, QString(), error), qPrintable(error));
        } else {
            QVERIFY2(db.open(dir.path() + QStringLiteral("/DB2.MDB"), error), qPrintable(error));
        }
        // A new store is not empty: init fills DataType with six rows, which also proves that the
        // tables were created.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DataType")).toInt(), 6);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
