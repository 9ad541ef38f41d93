/*
 * Checks the helpers for CSV text, paths, pictures and description files, partly on plain strings
 * and partly on real files in a temporary folder. Before each test, and before each data row,
 * init() makes a fresh root folder and points DataFolder into it, so files left by one case cannot
 * change the next. The file tests write their inputs with writeFile(), call the helper, then
 * compare its return value and the resulting bytes through readFile(). Text helpers run from
 * tables of rows, where positions count from 1 and 0 means nothing was found.
 */
#include "core/import/ImportedFiles.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates missing parent folders and replaces any earlier content, so a test can place a file at
// any depth. A failed open ends just this helper: QVERIFY2 returns from the function it stands in,
// so the test is marked as failed but its body carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    // The bytes may still be buffered here. The QFile closes as it goes out of scope, so they are
    // written out before the caller uses the path.
    file.write(bytes);
}

// Returns the marker text for a file that cannot be opened, so that a comparison with an empty
// file's content fails instead of passing by accident.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot with the suffix _data fills the rows for the slot of the same name, and that slot then runs
// once per row, reading its columns with QFETCH by name and exact type.
class TestFileUtils : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this ahead of each test function and each data row. The counter gives every
    // call its own folder, such as case1 and then case2, inside the one temporary directory.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        QDir().mkpath(m_root);
        // Must come before any description test, since those ask DataFolder for their paths. The
        // data folder itself is not created here, just named.
        DataFolder::setOverride(m_root + QStringLiteral("/data"));
    }
    // Runs once after the last test. The override needs no clearing between tests because init()
    // replaces it each time.
    void cleanupTestCase() { DataFolder::clearOverride(); }

    // At most one quote goes from each end, and each end is treated on its own, so an unmatched
    // quote is removed too.
    void unquoteField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted") << QStringLiteral("\"abc\"") << QStringLiteral("abc");
        QTest::newRow("bare") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("leading only") << QStringLiteral("\"abc") << QStringLiteral("abc");
        QTest::newRow("trailing only") << QStringLiteral("abc\"") << QStringLiteral("abc");
        // Doubled quotes inside stay doubled: "a""b" with its outer quotes becomes a""b. Turning
        // pairs into single quotes is a separate step, seen in saveAndReadDescription().
        QTest::newRow("inner doubled stay") << QStringLiteral("\"a\"\"b\"") << QStringLiteral("a\"\"b");
        // One character is both the first and the last, so it must not be removed twice.
        QTest::newRow("one quote") << QStringLiteral("\"") << QString();
        QTest::newRow("two quotes") << QStringLiteral("\"\"") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void unquoteField()
    {
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(UnquoteField(field), expected);
    }

    // The expected number is the 1-based position of the first tab outside quotes. In ab, tab, c
    // the tab has index 2, which gives 3.
    void findFieldEndTab_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QStringLiteral("ab\tc") << 3;
        QTest::newRow("tab in quotes") << QStringLiteral("\"a\tb\"\tc") << 6;
        QTest::newRow("no tab") << QStringLiteral("abc") << 0;
        // A quote that is never closed hides all later tabs, so the result is the same 0 as for
        // text without a tab.
        QTest::newRow("open quote runs out") << QStringLiteral("\"a\tb\tc") << 0;
        // The doubled quote closes and reopens the quoted part, so the tab at index 4 is still
        // inside. The quote at index 6 closes it, and the tab at index 7 gives 8.
        QTest::newRow("doubled quotes inside") << QStringLiteral("\"a\"\"\tb\"\tc") << 8;
        // An empty first field gives 1, which keeps it distinct from 0 for no tab.
        QTest::newRow("empty field") << QStringLiteral("\tx") << 1;
    }
    void findFieldEndTab()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(FindFieldEndTab(text)), expected);
    }

    // Same counting and quoting rules as for the tab search, but the separator is a parameter and
    // may be longer than one character. The position returned is that of its first character.
    void findSeparatorOutsideQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("expected");
        QTest::newRow("crlf after quoted break")
            << QStringLiteral("\"x\r\ny\"\r\nz") << QStringLiteral("\r\n") << 7;
        QTest::newRow("plain lf") << QStringLiteral("ab\ncd") << QStringLiteral("\n") << 3;
        // A quote in the middle of a field also opens a quoted part. The break at index 3 lies
        // between the two quotes and is passed over, so the one at index 6 gives 7.
        QTest::newRow("cr only") << QStringLiteral("a\"b\rc\"\rd") << QStringLiteral("\r") << 7;
        QTest::newRow("none") << QStringLiteral("abc") << QStringLiteral("\r\n") << 0;
        QTest::newRow("only inside quotes") << QStringLiteral("\"a\r\nb") << QStringLiteral("\r\n") << 0;
        // The separator has to match as a whole: the line feed at index 1 does not count, and the
        // pair starting at index 3 gives 4.
        QTest::newRow("lone lf is not crlf") << QStringLiteral("a\nb\r\nc") << QStringLiteral("\r\n") << 4;
        QTest::newRow("at start") << QStringLiteral("\r\nx") << QStringLiteral("\r\n") << 1;
    }
    void findSeparatorOutsideQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, expected);
        QCOMPARE(int(FindSeparatorOutsideQuotes(text, separator)), expected);
    }

    // The expected value is 1 for a full path, 2 for a bare file name and 0 for text that is to be
    // taken as neither. Both .htm and .html count for full paths, in either case of letters.
    void classifyDescPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("drive path") << QStringLiteral("C:\\Desc\\Item.HTML") << 1;
        QTest::newRow("drive path htm") << QStringLiteral("d:\\a b\\商品.htm") << 1;
        QTest::newRow("drive root name") << QStringLiteral("c:\\x.htm") << 1;
        QTest::newRow("posix path") << QStringLiteral("/srv/desc/item.html") << 1;
        QTest::newRow("bare name") << QStringLiteral("item.htm") << 2;
        QTest::newRow("bare upper") << QStringLiteral("商品详情.HTM") << 2;
        // A relative path with a folder in it is neither full nor bare, so it falls to 0 with
        // either kind of slash.
        QTest::newRow("relative with folder") << QStringLiteral("desc\\item.htm") << 0;
        QTest::newRow("relative posix folder") << QStringLiteral("desc/item.htm") << 0;
        QTest::newRow("html text") << QStringLiteral("<p>好</p>") << 0;
        // Ending in .htm is not enough; this text with markup in it still counts as a description,
        // not as a name.
        QTest::newRow("text ending htm") << QStringLiteral("see <a>x.htm") << 0;
        QTest::newRow("other ext") << QStringLiteral("item.txt") << 0;
        // After C++ unescaping the text holds two backslashes in a row, which rules it out as a
        // path although the drive and the extension fit.
        QTest::newRow("doubled backslash") << QStringLiteral("c:\\\\x.htm") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("long plain text") << QString(20000, QLatin1Char('a')) << 0;
    }
    void classifyDescPath()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(ClassifyDescPath(text), expected);
    }

    // A name passes when it can stand as a single path component. Separators, a colon and an empty
    // name are refused, while spaces and non-Latin letters are fine.
    void safeFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("T1abc_d") << true;
        QTest::newRow("chinese ext") << QStringLiteral("图片 1.jpg") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("colon") << QStringLiteral("c:x") << false;
        QTest::newRow("dots") << QStringLiteral("..") << false;
        // Two dots in a row are refused anywhere in the name, even where they would not lead to a
        // parent folder.
        QTest::newRow("dots inside") << QStringLiteral("a..b") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void safeFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeFileName(name), safe);
    }

    void pathHelpers()
    {
        QCOMPARE(BuildProgressCaption(true), QStringLiteral("正在导入数据..."));
        QCOMPARE(BuildProgressCaption(false), QStringLiteral("正在导出数据..."));
        // Just the last extension is cut, so a dot within the shop's name survives.
        QCOMPARE(StripFileExt(QStringLiteral("店铺.2.csv")), QStringLiteral("店铺.2"));
        QCOMPARE(StripFileExt(QStringLiteral("noext")), QStringLiteral("noext"));
        QVERIFY(HasFileExt(QStringLiteral("/a/B.CSV"), QStringLiteral(".csv")));
        // The extension must belong to the file name: a folder called a.csv does not count, and
        // neither does a longer extension such as .csvx. Letter case is ignored.
        QVERIFY(!HasFileExt(QStringLiteral("/a.csv/B"), QStringLiteral(".csv")));
        QVERIFY(!HasFileExt(QStringLiteral("b.csvx"), QStringLiteral(".csv")));
        QCOMPARE(FileNamePart(QStringLiteral("C:\\x\\y.htm")), QStringLiteral("y.htm"));
        QCOMPARE(FileNamePart(QStringLiteral("/x/y.htm")), QStringLiteral("y.htm"));
        QCOMPARE(JoinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
        QCOMPARE(JoinPath(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
        // The prefix or suffix comes first and the text second in these four helpers. The
        // comparison respects case, and the Remove functions return the text unchanged when there
        // is no match.
        QVERIFY(StartsWithText(QStringLiteral("前"), QStringLiteral("前缀A")));
        QVERIFY(!StartsWithText(QStringLiteral("a"), QStringLiteral("Abc")));
        QVERIFY(EndsWithText(QStringLiteral("_子目录"), QStringLiteral("A_子目录")));
        QCOMPARE(RemovePrefix(QStringLiteral("pre_"), QStringLiteral("pre_A")), QStringLiteral("A"));
        QCOMPARE(RemovePrefix(QStringLiteral("pre_"), QStringLiteral("A")), QStringLiteral("A"));
        QCOMPARE(RemoveSuffix(QStringLiteral("_子目录"), QStringLiteral("A_子目录")), QStringLiteral("A"));
        QCOMPARE(RemoveSuffix(QStringLiteral("_x"), QStringLiteral("A")), QStringLiteral("A"));

        // The trailing slash on the base must not end up doubled in the result. Unlike
        // PictureFolderFor(), this helper does create the folder.
        const QString sub = EnsureSubfolder(m_root + QLatin1Char('/'), QStringLiteral("images"));
        QCOMPARE(sub, m_root + QStringLiteral("/images"));
        QVERIFY(QFileInfo(sub).isDir());
    }

    // Mode 0 takes a folder named after the CSV, mode 1 a fixed one called images, and mode 2 the
    // folder handed in. The numbers are cast to PictureFolderMode, so they depend on the order of
    // that enum.
    void pictureFolderFor_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("forExport");
        QTest::addColumn<QString>("expected"); // relative to the csv folder; "GIVEN" for the given folder
        QTest::newRow("import same name") << 0 << false << QStringLiteral("店铺");
        QTest::newRow("export same name") << 0 << true << QStringLiteral("店铺");
        QTest::newRow("images") << 1 << false << QStringLiteral("images");
        QTest::newRow("given") << 2 << false << QStringLiteral("GIVEN");
    }
    void pictureFolderFor()
    {
        QFETCH(int, mode);
        QFETCH(bool, forExport);
        QFETCH(QString, expected);
        const QString given = m_root + QStringLiteral("/given");
        // Import passes the CSV file name, export the category name.
        const QString name = forExport ? QStringLiteral("店铺") : QStringLiteral("店铺.csv");
        // For mode 0 the import name 店铺.csv loses its extension while the export name is used as
        // it is, so both directions arrive at the same folder.
        const QString folder = PictureFolderFor(PictureFolderMode(mode), m_root, given, forExport, name);
        QCOMPARE(folder, expected == QLatin1String("GIVEN") ? given : m_root + QLatin1Char('/') + expected);
        // Nothing is created in the seller's folders.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The return value is the destination on success and an empty string on failure. Missing
    // parent folders of the destination are created on the way.
    void copyFileReplacing()
    {
        const QString source = m_root + QStringLiteral("/a.bin");
        const QString destination = m_root + QStringLiteral("/new/sub/b.bin");
        writeFile(source, "one");
        QCOMPARE(CopyFileReplacing(source, destination), destination);
        QCOMPARE(readFile(destination), QByteArray("one"));
        writeFile(source, "two");
        QCOMPARE(CopyFileReplacing(source, destination), destination);
        QCOMPARE(readFile(destination), QByteArray("two"));
        // Copying a file onto itself must succeed and keep the content; emptying the destination
        // before reading the source would lose it.
        QCOMPARE(CopyFileReplacing(destination, destination), destination);
        QCOMPARE(readFile(destination), QByteArray("two"));
        // A missing source must be noticed before the destination is touched, so the earlier
        // content is still there afterwards.
        QCOMPARE(CopyFileReplacing(m_root + QStringLiteral("/missing"), destination), QString());
        QCOMPARE(readFile(destination), QByteArray("two"));
    }

    // An existing destination ends up with exactly the source's bytes, be it
    // longer, shorter, equally long, read-only, or the source empty.
    void copyFileReplacingExisting_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("longer before") << QByteArray(70000, 'x') << QByteArray("short") << false;
        QTest::newRow("shorter before") << QByteArray("ab") << QByteArray(70000, 'y') << false;
        // The two differ in their last byte alone, so a copy that was skipped because the sizes
        // match would be caught here.
        QTest::newRow("same length") << QByteArray("abcd") << QByteArray("abce") << false;
        QTest::newRow("same bytes") << QByteArray(20000, 'z') << QByteArray(20000, 'z') << false;
        QTest::newRow("read-only") << QByteArray("old") << QByteArray("new") << true;
        QTest::newRow("empty source") << QByteArray("old") << QByteArray() << false;
    }
    void copyFileReplacingExisting()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, source);
        QFETCH(bool, readOnly);
        const QString from = m_root + QStringLiteral("/src.bin");
        const QString to = m_root + QStringLiteral("/dst/dst.bin");
        writeFile(from, source);
        writeFile(to, before);
        // The permission is taken away after writeFile() has filled the destination, since that
        // helper needs to open it for writing.
        if (readOnly)
            QFile::setPermissions(to, QFileDevice::ReadOwner);
        QCOMPARE(CopyFileReplacing(from, to), to);
        QCOMPARE(readFile(to), source);
        QCOMPARE(readFile(from), source);
    }

    // Names in the list are separated by CR LF and carry no extension. Towards the store, name.tbi
    // is copied as name.jpg with its bytes unchanged, and entries that cannot be copied are
    // skipped without ending the run.
    void copyPictureListToStore()
    {
        const QString folder = m_root + QStringLiteral("/pics");
        const QString store = m_root + QStringLiteral("/store");
        writeFile(folder + QStringLiteral("/p1.tbi"), "P1");
        writeFile(folder + QStringLiteral("/p2.tbi"), "P2");
        // This file exists so that ../outside has a real target. Its entry is thus refused because
        // of the name, not because the source is missing.
        writeFile(m_root + QStringLiteral("/outside.tbi"), "OUT");
        const QString names = QStringLiteral("p1\r\n../outside\r\nmissing\r\np2\r\nmissing2");
        // The result is the path of the last picture copied, not of the last name listed: missing2
        // comes after p2, yet p2.jpg is returned.
        QCOMPARE(CopyPictureList(names, folder, store, PicturesToStore), store + QStringLiteral("/p2.jpg"));
        QCOMPARE(readFile(store + QStringLiteral("/p1.jpg")), QByteArray("P1"));
        QCOMPARE(readFile(store + QStringLiteral("/p2.jpg")), QByteArray("P2"));
        QCOMPARE(QDir(store).entryList(QDir::Files).size(), 2);
        QVERIFY(!QFile::exists(m_root + QStringLiteral("/outside.jpg")));
        QCOMPARE(CopyPictureList(QString(), folder, store, PicturesToStore), QString());
    }

    // In the other direction the files become .tbi. For a, both a .jpg and a .gif exist and the
    // .jpg wins; b has just a .gif, which is used instead; c has neither and is skipped.
    void copyPictureListFromStore()
    {
        const QString store = m_root + QStringLiteral("/store");
        const QString out = m_root + QStringLiteral("/out");
        writeFile(store + QStringLiteral("/a.jpg"), "AJ");
        writeFile(store + QStringLiteral("/a.gif"), "AG");
        writeFile(store + QStringLiteral("/b.gif"), "BG");
        QCOMPARE(CopyPictureList(QStringLiteral("a\r\nb\r\nc"), store, out, PicturesFromStore),
                 out + QStringLiteral("/b.tbi"));
        QCOMPARE(readFile(out + QStringLiteral("/a.tbi")), QByteArray("AJ"));
        QCOMPARE(readFile(out + QStringLiteral("/b.tbi")), QByteArray("BG"));
        QVERIFY(!QFile::exists(out + QStringLiteral("/c.tbi")));
    }

    // An import's quick check of the files it copies gives what the full
    // check gives: inside the CSV's folder, behind links, outside, missing.
    void importSourceCheckerAgreesWithTheFullCheck()
    {
        const QString shop = m_root + QStringLiteral("/shop");
        const QString elsewhere = m_root + QStringLiteral("/elsewhere");
        writeFile(shop + QStringLiteral("/pics/a.tbi"), "A");
        writeFile(elsewhere + QStringLiteral("/secret.tbi"), "S");
        writeFile(elsewhere + QStringLiteral("/folder/b.tbi"), "B");
        // QFile::link() takes the target first and the new link's path second. The links cover a
        // file outside the shop, a file inside it, and a whole folder outside it.
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/secret.tbi"), shop + QStringLiteral("/pics/link.tbi")));
        QVERIFY(QFile::link(shop + QStringLiteral("/pics/a.tbi"), shop + QStringLiteral("/pics/inside.tbi")));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/folder"), shop + QStringLiteral("/linked")));
        QVERIFY(QDir().mkpath(shop + QStringLiteral("/pics/dir.tbi")));
        // The shop folder alone is allowed, so a link leading into elsewhere counts as leaving.
        const QStringList allowed = {ResolvedFolder(shop)};
        const struct
        {
            const char *path;
            ImportSourceCheck expected;
        } cases[] = {
            {"shop/pics/a.tbi", ImportSourceCheck::Regular},
            {"shop/pics/inside.tbi", ImportSourceCheck::Regular},
            {"shop/pics/../pics/a.tbi", ImportSourceCheck::Regular},
            {"shop/pics/link.tbi", ImportSourceCheck::LinkedOutside},
            {"shop/linked/b.tbi", ImportSourceCheck::LinkedOutside},
            {"elsewhere/folder/b.tbi", ImportSourceCheck::Regular},
            {"shop/pics/missing.tbi", ImportSourceCheck::Missing},
            {"shop/pics/dir.tbi", ImportSourceCheck::Missing},
        };
        // One checker serves all cases, so what it remembers about a folder from one path must not
        // spoil the answer for the next. Ordinary files and links in shop/pics test this, as they
        // share a folder but differ in result. The file b.tbi is Regular by its direct path, even
        // outside the allowed folder, and LinkedOutside when reached through shop/linked. A
        // directory counts as Missing despite its file-like name.
        ImportSourceChecker checker(allowed);
        for (const auto &c : cases) {
            const QString path = m_root + QLatin1Char('/') + QLatin1String(c.path);
            QVERIFY2(CheckImportSource(path, allowed) == c.expected, c.path);
            // Twice: the second time the folder is known.
            QVERIFY2(checker.check(path) == c.expected, c.path);
            QVERIFY2(checker.check(path) == c.expected, c.path);
        }
    }

    // The helper picks a free path but does not create the file, which is why the test writes the
    // files itself to make names taken.
    void makeUniqueDescPath()
    {
        const QString store = DataFolder::descriptionStorePath();
        QCOMPARE(MakeUniqueDescPath(QStringLiteral("a.htm")), store + QStringLiteral("/a.htm"));
        writeFile(store + QStringLiteral("/a.htm"), "x");
        writeFile(store + QStringLiteral("/a0.htm"), "x");
        // Digits pile up on the previous candidate: a is taken, then a0, so the next try is a01
        // and not a1. They go before the extension, or at the end of a name that has none.
        QCOMPARE(MakeUniqueDescPath(QStringLiteral("a.htm")), store + QStringLiteral("/a01.htm"));
        writeFile(store + QStringLiteral("/noext"), "x");
        QCOMPARE(MakeUniqueDescPath(QStringLiteral("noext")), store + QStringLiteral("/noext0"));
    }

    // Follows a description from CSV text to its stored file and back, then covers empty, damaged
    // and missing input. The input has both doubled and single quotes: saving turns each pair into
    // one and leaves the single ones alone.
    void saveAndReadDescription()
    {
        QString error;
        const QString text = QStringLiteral("<p class=\"\"a\"\">宝贝😀</p>\r\n<b>\"x\"</b>");
        QString path;
        QVERIFY2(SaveDescriptionFile(text, path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        // Stored relative to the data folder, so that the folder may move.
        QVERIFY2(path.startsWith(QStringLiteral("desc/")), qPrintable(path));
        QCOMPARE(QFileInfo(ResolveDescriptionPath(path)).absolutePath(), DataFolder::descriptionStorePath());
        // The file name is a GUID in braces with uppercase hex digits, so saving does not depend
        // on the text for a name.
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}\\.htm$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
        const QByteArray bytes = readFile(ResolveDescriptionPath(path));
        // GB18030: 宝 is B1 A6, the emoji survives as four bytes.
        QVERIFY(bytes.contains(QByteArray("\xB1\xA6")));
        QVERIFY(bytes.contains(QByteArray("\x94\x39\xFC\x36")));
        // The text passed in ends with a tag, so this closing line break was added by the save.
        QVERIFY(bytes.endsWith("\r\n"));
        QStringDecoder decoder("GB18030");
        QCOMPARE(QString(decoder.decode(bytes)),
                 QStringLiteral("<p class=\"a\">宝贝😀</p>\r\n<b>\"x\"</b>\r\n"));

        // Back for a CSV cell: line breaks gone, every quote doubled.
        QString cell;
        QVERIFY(ReadDescriptionForCsv(path, cell, error));
        QCOMPARE(cell, QStringLiteral("<p class=\"\"a\"\">宝贝😀</p><b>\"\"x\"\"</b>"));
        QVERIFY(error.isEmpty());

        // An empty description still gets a file of its own, holding just the added line break.
        QString empty;
        QVERIFY(SaveDescriptionFile(QString(), empty, error));
        QVERIFY(error.isEmpty());
        QVERIFY(empty != path);
        QCOMPARE(readFile(ResolveDescriptionPath(empty)), QByteArray("\r\n"));

        // A lone surrogate (a damaged file) does not stop the description.
        QString broken;
        QVERIFY2(SaveDescriptionFile(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("宝"), broken, error),
                 qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(readFile(ResolveDescriptionPath(broken)).startsWith("a"));
        // What stands in for the surrogate is left open; the text before and after it has to
        // survive.
        QVERIFY(readFile(ResolveDescriptionPath(broken)).endsWith("\xB1\xA6\r\n"));

        // A missing file or an empty path counts as an empty description, not as an error. The old
        // value is put in first to show that the cell is really cleared.
        cell = QStringLiteral("stale");
        QVERIFY(ReadDescriptionForCsv(m_root + QStringLiteral("/none.htm"), cell, error));
        QCOMPARE(cell, QString());
        QVERIFY(error.isEmpty());
        cell = QStringLiteral("stale");
        QVERIFY(ReadDescriptionForCsv(QString(), cell, error));
        QCOMPARE(cell, QString());
        QVERIFY(error.isEmpty());
    }

    void saveDescriptionFailureIsReported()
    {
        // The description store cannot be made: a file stands where it should be.
        writeFile(DataFolder::path() + QStringLiteral("/desc"), "not a folder");
        QString error;
        // On failure the path has to be emptied, so that a caller cannot keep a value left from an
        // earlier save.
        QString path = QStringLiteral("stale");
        QVERIFY(!SaveDescriptionFile(QStringLiteral("x"), path, error));
        QCOMPARE(path, QString());
        QVERIFY(!error.isEmpty());
    }

private:
    // Owns the folder that holds all case folders and deletes it with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Root of the current case without a trailing slash, so the tests append paths that begin with
    // one.
    QString m_root;
    int m_case = 0;
};

// Provides main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_file_utils.moc"
