/*
 * Exports small, known tables to tab-separated files and checks the bytes, cells, copied files,
 * progress calls and error texts that result. Most tests follow one path: a fixture makes a
 * category, a row builder fills the table for the layout, jobFor() describes the job,
 * WriteExportFile() runs it, and the file is read back raw or through cellsOf(). The layout
 * travels as an int from 0 to 3 that selects table, row and DataKind together. Rows, pictures and
 * descriptions must be in place before the export runs. Two groups of tests need no fixture:
 * decimals, and the line writer on a fake device.
 */
#include "ExportFixture.h"

#include "core/export/CsvWriter.h"
#include "core/store/Listings.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <sys/file.h>

namespace {

// Holds what is awkward inside a quoted, tab-separated cell: double quotes, a CR LF, a tab and
// non-ASCII text. Written into a cell unchanged, the tab would look like a column break and the CR
// LF like a row break.
const QString kDescription = QStringLiteral("<p class=\"x\">夏装</p>\r\n<b>\t新款</b>");

// A device that takes only part of what it is given, or nothing at all.
class ShortDevice final : public QIODevice
{
public:
    // The device opens itself because QIODevice::write() refuses to write to a device that is not
    // open, and writeData() would then never be reached.
    explicit ShortDevice(qint64 answer) : m_answer(answer) { open(QIODevice::WriteOnly); }
    int calls = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        ++calls;
        // The answer acts as a cap: -1 reports an error, 3 accepts at most three bytes, and a cap
        // above the line length accepts the whole line.
        return m_answer < 0 ? -1 : qMin(len, m_answer);
    }

private:
    qint64 m_answer;
};

// Serves both Taobao layouts, kinds 1 and 2. The picture cell names p1 and p2 without a suffix, so
// a test that wants them copied has to create matching files in the picture store.
QVariantMap taobaoRow(int category, const QString &description)
{
    return {
        {QStringLiteral("宝贝名称"), QStringLiteral("连衣裙")},
        {QStringLiteral("宝贝类目"), 50010850},
        {QStringLiteral("店铺类目"), QStringLiteral(",1,2,")},
        {QStringLiteral("新旧程度"), 0},
        {QStringLiteral("出售方式"), QStringLiteral("b")},
        {QStringLiteral("宝贝价格"), QStringLiteral("12.50")},
        {QStringLiteral("宝贝数量"), 3},
        {QStringLiteral("闪电发货"), 1},
        {QStringLiteral("宝贝描述"), description},
        {QStringLiteral("新图片"), QStringLiteral("p1:0:0:|;p2:0:1:|;")},
        {QStringLiteral("用户输入名值对"), QStringLiteral("a,b")},
        {QStringLiteral("宝贝属性"), QStringLiteral("1:2;")},
        {QStringLiteral("商品条形码"), QStringLiteral("690123")},
        {QStringLiteral("cID"), category},
    };
}

// The id 7 gives the row a known start, and the empty second picture shows how a picture cell
// without a name is written. Only p1 is named, so a Paipai export of this row has one picture to
// copy.
QVariantMap paipaiRow(int category, const QString &description)
{
    return {
        {QStringLiteral("id"), 7},
        {QStringLiteral("商品名称"), QStringLiteral("连衣裙")},
        {QStringLiteral("商品数量"), 3},
        {QStringLiteral("价格"), QStringLiteral("12.50")},
        {QStringLiteral("平邮"), QStringLiteral("10")},
        {QStringLiteral("图片"), QStringLiteral("p1")},
        {QStringLiteral("图片2"), QStringLiteral("")},
        {QStringLiteral("商品详情"), description},
        {QStringLiteral("版本"), QStringLiteral("whatever")},
        {QStringLiteral("cID"), category},
    };
}

// The last text value contains a double quote, so the row also exercises quoting inside a cell.
// When this row is converted to the Paipai table, the price 12.50 is exported as 12.5 and the
// condition 全新 as "1".
QVariantMap generalRow(int category, const QString &description)
{
    return {
        {QStringLiteral("商品名称"), QStringLiteral("连衣裙")},
        {QStringLiteral("商品数量"), 3},
        {QStringLiteral("商品价格"), QStringLiteral("12.50")},
        {QStringLiteral("图片1"), QStringLiteral("p1")},
        {QStringLiteral("商品描述"), description},
        {QStringLiteral("新旧程度"), QStringLiteral("全新")},
        {QStringLiteral("有效期"), 7},
        {QStringLiteral("平邮"), QStringLiteral("10.00")},
        {QStringLiteral("商家编码"), QStringLiteral("A\"1")},
        {QStringLiteral("cID"), category},
    };
}

// Kinds 1 and 2 share BabyData: a 5.x export also starts from the 4.x rows. This choice must agree
// with rowOfKind(), or a row would be inserted into a table with other columns.
QString tableOfKind(int kind)
{
    return kind == 0 ? QStringLiteral("BaseData")
                     : kind == 3 ? QStringLiteral("PPData") : QStringLiteral("BabyData");
}

QVariantMap rowOfKind(int kind, int category, const QString &description)
{
    return kind == 0 ? generalRow(category, description)
                     : kind == 3 ? paipaiRow(category, description)
                                 : taobaoRow(category, description);
}

// Sets only what the tests have in common; the row range, the existing-file choice and description
// files keep the defaults of ExportFileJob until a test changes them. The name may contain
// folders: "a/tb" gives a/tb.csv with its pictures in a/tb, both below the output folder. A
// category of 0 stands for all categories.
ExportFileJob jobFor(const ExportFixture &f, const QString &name, int kind, int category)
{
    ExportFileJob job;
    job.filePath = f.out() + QLatin1Char('/') + name + QStringLiteral(".csv");
    job.dataKind = DataKind(kind);
    job.sourcePictureFolder = DataFolder::pictureStorePath();
    job.destPictureFolder = f.out() + QLatin1Char('/') + name;
    job.pictures = true;
    job.categoryId = category;
    return job;
}

// The cells of line `line` (0-based) of an exported file, by column name.
QMap<QString, QString> cellsOf(const QString &text, int headerLine, int line)
{
    // The split does not look at quotes, so this works only for files whose cells hold no tab or
    // CR LF. Tests that use kDescription with it therefore export descriptions as files, which
    // leaves just a file name in the cell. Quotes stay part of the values, and both line numbers
    // must exist in the text.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList names = lines.at(headerLine).split(QLatin1Char('\t'));
    const QStringList cells = lines.at(line).split(QLatin1Char('\t'));
    QMap<QString, QString> map;
    // Stops at the shorter of the two lines, so a column without a cell is absent from the map and
    // value() returns an empty string for it. That still differs from an empty exported cell,
    // which reads as two quotes.
    for (int i = 0; i < names.size() && i < cells.size(); ++i)
        map.insert(names.at(i), cells.at(i));
    return map;
}

} // namespace

// Slots that need the database each construct their own ExportFixture instead of sharing a member,
// so no slot depends on objects another one set up.
class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    // The check belongs here because a skip raised in initTestCase() makes Qt Test skip the whole
    // class, even the tests that use no database.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    void decimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one trailing zero") << 12.50 << QStringLiteral("12.5");
        QTest::newRow("whole") << 3.0 << QStringLiteral("3");
        QTest::newRow("two places") << 0.05 << QStringLiteral("0.05");
        // Thirteen significant digits: the default precision of QString::number(), six digits,
        // would turn this into 1.23457e+11.
        QTest::newRow("large") << 123456789012.1 << QStringLiteral("123456789012.1");
        QTest::newRow("negative") << -0.5 << QStringLiteral("-0.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    }
    void decimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Starts empty because AppendDecimal() adds to the string it is given, so the comparison
        // sees just the appended digits.
        QString out;
        AppendDecimal(out, value);
        QCOMPARE(out, text);
    }

    void lineWriterChecks_data()
    {
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<QString>("error");
        // The cap of 1048576 bytes is far above the line length, so the device reports the full
        // length. An empty error column means flush() must return true.
        QTest::newRow("whole line") << qint64(1 << 20) << QString();
        QTest::newRow("write fails") << qint64(-1) << QStringLiteral("写入文件失败！");
        // The test line has twelve characters, so it is longer than three bytes in any encoding
        // and the device's answer of 3 is a partial write.
        QTest::newRow("short write") << qint64(3) << QStringLiteral("写入文件大小不符！");
    }
    void lineWriterChecks()
    {
        QFETCH(qint64, answer);
        QFETCH(QString, error);
        ShortDevice device(answer);
        CsvLineWriter writer(device);
        writer.line() += QStringLiteral("\"连衣裙\"\t12.5\r\n");
        // Taken after the line is filled and before flush(), which must empty the string yet keep
        // its storage. QString::clear() would free the storage and fail the last comparison.
        const qsizetype capacity = writer.line().capacity();
        QString errorText;
        QCOMPARE(writer.flush(errorText), error.isEmpty());
        QCOMPARE(errorText, error);
        // This also holds for the short write: the rest of the line is not sent again, as a second
        // call would make the count 2.
        QCOMPARE(device.calls, 1); // one write per line
        // The line is emptied after a failed write as well, so a failed line cannot be joined to
        // the next one.
        QVERIFY(writer.line().isEmpty());
        QCOMPARE(writer.line().capacity(), capacity); // the buffer is reused
    }

    // Every layout, byte for byte: byte-order mark, header lines, and a row
    // that goes through each cell rule of the layout.
    void formats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("general") << 0 << QStringLiteral("expected_general.txt");
        QTest::newRow("taobao 4") << 1 << QStringLiteral("expected_tb4.txt");
        QTest::newRow("taobao 5") << 2 << QStringLiteral("expected_tb5.txt");
        QTest::newRow("paipai") << 3 << QStringLiteral("expected_paipai.txt");
    }
    void formats()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString desc = f.description(QStringLiteral("d1.htm"), kDescription);
        f.insert(tableOfKind(kind), rowOfKind(kind, cat, desc));
        // One .jpg and one .gif, while the rows name both without a suffix: the export has to find
        // the suffix itself. The Taobao layouts store both under .tbi with their bytes unchanged.
        f.picture(QStringLiteral("p1.jpg"), "JPEG-1");
        f.picture(QStringLiteral("p2.gif"), "GIF-2");

        const ExportFileJob job = jobFor(f, QStringLiteral("out"), kind, cat);
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        QVERIFY(error.isEmpty());

        const QByteArray fixture =
            ExportFixture::readFile(QStringLiteral(FERRYMARK_TEST_DATA "/export/") + expected);
        // Without this check an empty read would reduce the expected bytes to the bare byte-order
        // mark, and the failure would look like a wrong export.
        QVERIFY(!fixture.isEmpty());
        // The fixtures are kept as UTF-8 text, so they are converted to UTF-16 here and given the
        // little-endian mark FF FE. The length 2 is explicit because these are raw bytes, not
        // text.
        const QByteArray want =
            QByteArray("\xFF\xFE", 2) + ExportFixture::utf16(QString::fromUtf8(fixture));
        const QByteArray got = ExportFixture::readFile(job.filePath);
        // Compared by hand so that a mismatch prints the decoded file, which is far easier to read
        // than a dump of UTF-16 bytes.
        if (got != want) {
            qWarning().noquote() << "got:" << ExportFixture::readText(job.filePath);
            QFAIL("file differs from the fixture");
        }

        // What travels with the file.
        const QString folder = job.destPictureFolder + QLatin1Char('/');
        if (kind == 1 || kind == 2) {
            QCOMPARE(ExportFixture::readFile(folder + QStringLiteral("p1.tbi")), QByteArray("JPEG-1"));
            QCOMPARE(ExportFixture::readFile(folder + QStringLiteral("p2.tbi")), QByteArray("GIF-2"));
        } else if (kind == 3) {
            QCOMPARE(ExportFixture::readFile(folder + QStringLiteral("p1.jpg")), QByteArray("JPEG-1"));
            QCOMPARE(ExportFixture::readFile(folder + QStringLiteral("d1.htm")),
                     f.storedDescription(desc));
            // Exactly the picture and the description file: p2.gif is in the store too, but the
            // Paipai row does not name it.
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        } else {
            QVERIFY(!QFileInfo::exists(folder)); // the general format copies nothing
        }
        // Kind 2 stages its rows in BabyNewData, and they must be gone once the job has finished.
        QCOMPARE(f.count(QStringLiteral("BabyNewData")), 0);
    }

    // The general format with descriptions as files and pictures off: the
    // folder receives the description file and no picture.
    void generalDescriptionFiles()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString desc = f.description(QStringLiteral("d1.htm"), kDescription);
        f.insert(QStringLiteral("BaseData"), generalRow(cat, desc));
        f.picture(QStringLiteral("p1.jpg"), "JPEG-1");
        ExportFileJob job = jobFor(f, QStringLiteral("g"), 0, cat);
        job.descriptionFiles = true;
        job.pictures = false;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const auto cells = cellsOf(ExportFixture::readText(job.filePath), 0, 1);
        QCOMPARE(cells.value(QStringLiteral("商品描述")), QStringLiteral("\"d1.htm\""));
        QCOMPARE(cells.value(QStringLiteral("图片1")), QStringLiteral("\"p1\""));
        // Comparing the whole listing proves both halves at once: the description file arrived and
        // p1.jpg, though present in the store, was not copied.
        QCOMPARE(QDir(job.destPictureFolder).entryList(QDir::Files), QStringList{QStringLiteral("d1.htm")});
    }

    // Paipai with pictures off: stored names without ".jpg", no picture
    // copied, but the description file still reaches the job's folder.
    void paipaiPicturesOff()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString desc = f.description(QStringLiteral("d1.htm"), kDescription);
        f.insert(QStringLiteral("PPData"), paipaiRow(cat, desc));
        f.picture(QStringLiteral("p1.jpg"), "JPEG-1");
        ExportFileJob job = jobFor(f, QStringLiteral("pp"), 3, cat);
        job.pictures = false;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const auto cells = cellsOf(ExportFixture::readText(job.filePath), 0, 1);
        // With pictures on, the same cell would carry the suffix .jpg; the choice changes the text
        // of the row as well as the copying.
        QCOMPARE(cells.value(QStringLiteral("图片")), QStringLiteral("\"p1\""));
        QCOMPARE(cells.value(QStringLiteral("图片2")), QStringLiteral("\"\""));
        QCOMPARE(cells.value(QStringLiteral("商品详情")), QStringLiteral("\"d1.htm\""));
        QCOMPARE(QDir(job.destPictureFolder).entryList(QDir::Files), QStringList{QStringLiteral("d1.htm")});
    }

    // Each row of an export gets its own description, however many rows
    // come before it: one the store holds, a seller's own file named by its
    // path, or none.
    void descriptionsPerRow()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        const QString own = f.root() + QStringLiteral("/own.htm");
        ExportFixture::writeFile(own, "own");
        QStringList expected;
        // The cases repeat every hundred rows: row 0 has the stored text t0, row 1 the seller's
        // own file, row 2 nothing, row 3 the stored text t3. Over 520 rows that makes 6 own files,
        // 6 empty cells and 508 stored descriptions, each stored text unique so that a shifted or
        // repeated one shows up.
        for (int i = 0; i < 520; ++i) {
            QString cell;
            if (i % 100 == 1) {
                cell = own;
                expected << QStringLiteral("\"own\"");
            } else if (i % 100 == 2) {
                expected << QStringLiteral("\"\"");
            } else {
                // The number in the text ties each description to its row, so a mismatch tells
                // which row received the wrong one.
                const QString text = QStringLiteral("t") + QString::number(i);
                cell = f.description(text + QStringLiteral(".htm"), text);
                expected << QLatin1Char('"') + text + QLatin1Char('"');
            }
            f.insert(QStringLiteral("BabyData"), taobaoRow(cat, cell));
        }
        const ExportFileJob job = jobFor(f, QStringLiteral("tb"), 1, cat);
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QString text = ExportFixture::readText(job.filePath);
        QStringList written;
        for (int line = 1; line <= expected.size(); ++line)
            written << cellsOf(text, 0, line).value(QStringLiteral("宝贝描述"));
        QCOMPARE(written, expected);
    }

    // Names from the store that would lead out of the folders are never
    // used; a missing description gives an empty cell.
    void unsafeNamesAndMissingDescription()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        // This path is never created, so the description cannot be read and the export must still
        // succeed with an empty cell.
        QVariantMap row = taobaoRow(cat, f.root() + QStringLiteral("/nowhere.htm"));
        // The second picture is an ordinary one: refusing the first name must not stop the copying
        // of those after it.
        row[QStringLiteral("新图片")] = QStringLiteral("../../evil:0:0:|;ok:0:1:|;");
        f.insert(QStringLiteral("BabyData"), row);
        QVariantMap pp = paipaiRow(cat, QStringLiteral("/tmp/../x/.."));
        pp[QStringLiteral("图片")] = QStringLiteral("../evil");
        f.insert(QStringLiteral("PPData"), pp);
        f.picture(QStringLiteral("ok.jpg"), "OK");
        // An evil.jpg does exist on disk, so the missing copies checked below are not explained by
        // there being no such file at all.
        ExportFixture::writeFile(f.root() + QStringLiteral("/data/evil.jpg"), "EVIL");

        RecordingProgress progress;
        QString error;
        // The extra folder level gives the upward names a target inside the output folder: from
        // a/tb, "../../evil" leads to evil.tbi directly below it, and from a/pp, "../evil" leads
        // to a/evil.jpg. The checks at the end look for those places.
        const ExportFileJob tb = jobFor(f, QStringLiteral("a/tb"), 1, cat);
        QVERIFY2(WriteExportFile(f.db(), tb, progress, error), qPrintable(error));
        const auto cells = cellsOf(ExportFixture::readText(tb.filePath), 0, 1);
        QCOMPARE(cells.value(QStringLiteral("宝贝描述")), QStringLiteral("\"\""));
        // The cell keeps the stored text as it is; the refusal concerns the copying, not what the
        // row says.
        QCOMPARE(cells.value(QStringLiteral("新图片")), QStringLiteral("\"../../evil:0:0:|;ok:0:1:|;\""));
        QCOMPARE(QDir(tb.destPictureFolder).entryList(QDir::Files), QStringList{QStringLiteral("ok.tbi")});

        const ExportFileJob pj = jobFor(f, QStringLiteral("a/pp"), 3, cat);
        QVERIFY2(WriteExportFile(f.db(), pj, progress, error), qPrintable(error));
        const auto ppCells = cellsOf(ExportFixture::readText(pj.filePath), 0, 1);
        QCOMPARE(ppCells.value(QStringLiteral("图片")), QStringLiteral("\"../evil.jpg\""));
        // A Paipai description cell holds the last part of the stored path, which is ".." here. It
        // is written as text but not used as a file name.
        QCOMPARE(ppCells.value(QStringLiteral("商品详情")), QStringLiteral("\"..\""));
        QVERIFY(!QFileInfo::exists(f.out() + QStringLiteral("/a/evil.jpg")));
        QVERIFY(!QFileInfo::exists(f.root() + QStringLiteral("/evil.tbi")));
        QVERIFY(!QFileInfo::exists(f.out() + QStringLiteral("/evil.tbi")));
    }

    // Merging appends row lines after the last byte: no mark, no header.
    void mergeAppendsRowsOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("merged");
        // The four rows cover each layout once and each choice once. A merge must keep the old
        // bytes and add to them; an overwrite of unchanged data must give the same file again.
        QTest::newRow("4.x merge") << 1 << int(ChoiceMerge) << true;
        QTest::newRow("5.x merge all") << 2 << int(ChoiceMergeAll) << true;
        QTest::newRow("paipai overwrite") << 3 << int(ChoiceOverwrite) << false;
        QTest::newRow("general overwrite all") << 0 << int(ChoiceOverwriteAll) << false;
    }
    void mergeAppendsRowsOnly()
    {
        QFETCH(int, kind);
        QFETCH(int, choice);
        QFETCH(bool, merged);
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        // The empty description keeps the exported row free of line breaks, which the search for
        // the last row further down relies on.
        f.insert(tableOfKind(kind), rowOfKind(kind, cat, QString()));
        ExportFileJob job = jobFor(f, QStringLiteral("m"), kind, cat);
        job.pictures = false;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QByteArray first = ExportFixture::readFile(job.filePath);

        job.fileExisted = true;
        job.existingChoice = ExistingFileChoice(choice);
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QByteArray second = ExportFixture::readFile(job.filePath);
        if (!merged) {
            QCOMPARE(second, first);
            return;
        }
        QVERIFY(second.startsWith(first));
        // Everything after the end of the first export. The byte count is halved because
        // fromUtf16() expects a number of 16-bit units.
        const QString appended = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(second.constData() + first.size()),
            (second.size() - first.size()) / 2);
        const QString text = ExportFixture::readText(job.filePath);
        // Starting at -3 skips the CR LF that ends the file and finds the one before the last row;
        // adding 2 steps over it. For "H\r\nR\r\n" the search starts at index 3, finds index 1,
        // and the result is "R\r\n".
        const QString rowLine = text.mid(text.lastIndexOf(QStringLiteral("\r\n"), -3) + 2);
        QCOMPARE(appended, rowLine);
        QVERIFY(appended.startsWith(QStringLiteral("\"连衣裙\"")) || appended.startsWith(QStringLiteral("7\t")));
    }

    // Checked rows only; with none checked the job fails before the file is
    // touched.
    void checkedRowsAndNoRows()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        QVariantMap a = generalRow(cat, QString());
        a[QStringLiteral("商品名称")] = QStringLiteral("甲");
        // The value -1 counts as checked and 0 does not. The second row leaves the column unset
        // and must stay out of the export.
        a[QStringLiteral("选择")] = -1;
        QVariantMap b = generalRow(cat, QString());
        b[QStringLiteral("商品名称")] = QStringLiteral("乙");
        f.insert(QStringLiteral("BaseData"), a);
        f.insert(QStringLiteral("BaseData"), b);

        ExportFileJob job = jobFor(f, QStringLiteral("c"), 0, cat);
        job.rowRange = CheckedRows;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        QStringList lines = ExportFixture::readText(job.filePath).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3); // header, one row, nothing after the last CR LF
        QVERIFY(lines.at(1).startsWith(QStringLiteral("\"甲\"")));

        f.db().exec(QStringLiteral("update BaseData set 选择=0"));
        const QByteArray before = ExportFixture::readFile(job.filePath);
        // The time stamp catches what the bytes cannot: a file rewritten with identical content.
        const QDateTime stamp = QFileInfo(job.filePath).lastModified();
        // Both choices are tried because they treat an existing file differently, and neither may
        // touch it when there are no rows.
        for (const ExistingFileChoice choice : {ChoiceOverwrite, ChoiceMerge}) {
            job.fileExisted = true;
            job.existingChoice = choice;
            QVERIFY(!WriteExportFile(f.db(), job, progress, error));
            QCOMPARE(error, QStringLiteral("没有数据可以导出，请重新选择！"));
            QCOMPARE(ExportFixture::readFile(job.filePath), before);
            QCOMPARE(QFileInfo(job.filePath).lastModified(), stamp);
        }
        // Nor is a file created.
        job.filePath = f.out() + QStringLiteral("/none.csv");
        // The job still says that the file existed and should be merged; just the path is new. The
        // lack of rows must stop it before anything is created.
        QVERIFY(!WriteExportFile(f.db(), job, progress, error));
        QVERIFY(!QFileInfo::exists(job.filePath));
    }

    // The bar counts the job's rows from 0, the label shows position/maximum.
    void progressCounts()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        for (int i = 0; i < 3; ++i)
            f.insert(QStringLiteral("BaseData"), generalRow(cat, QString()));
        ExportFileJob job = jobFor(f, QStringLiteral("p"), 0, cat);
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        // One entry means the maximum is set once, before counting, and not again for each row.
        QCOMPARE(progress.maxima, QList<int>({3}));
        QCOMPARE(progress.positions, QList<int>({0, 1, 2, 3}));
        QCOMPARE(progress.labels.last(), QStringLiteral("当前/总数：3/3"));
        // One event call per row, while there are four positions because the starting 0 is
        // reported too.
        QCOMPARE(progress.events, 3);
    }

    // A file another writer holds, and a folder that cannot be made, fail the
    // job with their texts and leave the file as it was.
    void openAndFolderFailures()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        f.insert(QStringLiteral("BabyData"), taobaoRow(cat, QString()));
        // Kind 2 is used because it fills the staging table, which gives the checks for leftover
        // rows something to catch.
        ExportFileJob job = jobFor(f, QStringLiteral("held"), 2, cat);
        ExportFixture::writeFile(job.filePath, "OLD");
        job.fileExisted = true;
        RecordingProgress progress;
        QString error;
        {
            // Another export of the same file holds its temporary file.
            QFile holder(ExportTemporaryPath(job.filePath));
            QVERIFY(holder.open(QIODevice::ReadWrite));
            // A flock() lock belongs to the open file, not to the process, so the export's own
            // open of the same path conflicts with it even within this one process. Closing the
            // holder at the end of the block releases the lock before the next case.
            QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
            QVERIFY(!WriteExportFile(f.db(), job, progress, error));
            // Only the start is compared, since the text after the line break may vary with the
            // system.
            QVERIFY2(error.startsWith(QStringLiteral("打开写入文件失败！\r\n")), qPrintable(error));
        }
        QCOMPARE(ExportFixture::readFile(job.filePath), QByteArray("OLD"));
        // A failed 5.x job leaves no staging rows behind.
        QCOMPARE(f.count(QStringLiteral("BabyNewData")), 0);

        job.filePath = job.filePath + QStringLiteral("/inside/x.csv"); // under a plain file
        QVERIFY(!WriteExportFile(f.db(), job, progress, error));
        QVERIFY2(error.startsWith(QStringLiteral("创建目录失败\r\n")), qPrintable(error));
        QCOMPARE(f.count(QStringLiteral("BabyNewData")), 0);
    }

    // All categories to 5.x: every category's 4.x rows, staged afresh.
    void taobao5AllCategories()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int a = f.category(QStringLiteral("甲"));
        const int b = f.category(QStringLiteral("乙"));
        f.insert(QStringLiteral("BabyData"), taobaoRow(a, QString()));
        f.insert(QStringLiteral("BabyData"), taobaoRow(b, QString()));
        // Category 0 selects the rows of both categories, and a single job writes them into one
        // file.
        ExportFileJob job = jobFor(f, QStringLiteral("all"), 2, 0);
        job.pictures = false;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        QCOMPARE(progress.maxima, QList<int>({2}));
        // With empty descriptions the quoted name appears once per row, so counting it counts the
        // rows.
        QCOMPARE(ExportFixture::readText(job.filePath).count(QStringLiteral("\"连衣裙\"")), 2);
        QCOMPARE(f.count(QStringLiteral("BabyNewData")), 0);
    }

    // A category with general rows only is converted once; later exports use
    // the rows kept in the target table.
    void convertsFromGeneralOnce()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        // Only the general table gets a row, so the Paipai export has to convert it first and
        // store the result in PPData.
        f.insert(QStringLiteral("BaseData"), generalRow(cat, QString()));
        ExportFileJob job = jobFor(f, QStringLiteral("conv"), 3, cat);
        job.pictures = false;
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        QCOMPARE(f.count(QStringLiteral("PPData")), 1);
        auto cells = cellsOf(ExportFixture::readText(job.filePath), 0, 1);
        QCOMPARE(cells.value(QStringLiteral("商品名称")), QStringLiteral("\"连衣裙\""));
        QCOMPARE(cells.value(QStringLiteral("价格")), QStringLiteral("12.5"));
        QCOMPARE(cells.value(QStringLiteral("新旧程度")), QStringLiteral("\"1\""));

        // Marks the kept row. A second conversion would show as another row in PPData or as the
        // old name in the file.
        f.db().exec(QStringLiteral("update PPData set 商品名称='改过'"));
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        QCOMPARE(f.count(QStringLiteral("PPData")), 1);
        cells = cellsOf(ExportFixture::readText(job.filePath), 0, 1);
        QCOMPARE(cells.value(QStringLiteral("商品名称")), QStringLiteral("\"改过\""));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
