/*
 * Checks how a shared settings record is loaded from and saved to an ini file in the data folder.
 * Before each test, init picks a new folder path and resets the record. A test then either sets
 * fields, saves and looks at the file's raw bytes, or writes bytes, loads them and looks at the
 * fields. Loading and saving go by group: SettingsAll loads the import, export and connection
 * values but saves nothing, so tests save each group by itself.
 */
#include "core/settings/AppSettings.h"
#include "core/util/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The encoding is asked for by name because QStringConverter::Encoding has no value for GB18030;
// whether the name is known depends on the Qt build.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // One temporary root serves the whole run and is deleted with the test object; the cases live
    // in subfolders of it.
    QTemporaryDir m_dir;
    QString m_home;
    int m_case = 0;

    QString iniPath() const { return m_home + QStringLiteral("/settings/settings_fm.ini"); }

    // Replaces the whole file. It is closed when this returns, so the bytes are on disk before a
    // test calls LoadSettings.
    void writeIni(const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/settings")));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The key names of the file's lines in file order, with the section
    // headers in brackets.
    QStringList iniLayout() const
    {
        QStringList layout;
        const QString text = QString::fromUtf8(iniBytes());
        // Splits at CRLF only, so a file with bare line feeds would come back as one line. Blank
        // lines are dropped, and a header without "=" is kept whole.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            layout << line.section(QLatin1Char('='), 0, 0);
        return layout;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so each row gets its own
    // folder too.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The folder is only named here, not created, which lets tests check whether loading or
        // saving creates it.
        m_home = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        DataFolder::setOverride(m_home);
        appSettings() = AppSettings();
    }
    void cleanupTestCase() { DataFolder::clearOverride(); }

    // Asking for the path leaves the disk alone; only the call with true creates the settings
    // folder.
    void pathIsInTheDataFolder()
    {
        QCOMPARE(SettingsFilePath(), iniPath());
        QVERIFY(!QDir(m_home + QStringLiteral("/settings")).exists());
        QCOMPARE(SettingsFilePath(true), iniPath());
        QVERIFY(QDir(m_home + QStringLiteral("/settings")).exists());
    }

    void missingFileGivesDefaultsAndCreatesNothing()
    {
        // The fields are first moved off their defaults, so the checks below pass only if loading
        // really resets them.
        appSettings().ConnSelect = 0;
        appSettings().ExImageDir = 7;
        appSettings().ImFileName = QStringLiteral("x.csv");
        appSettings().ExDir_ImageDirSame = false;
        QVERIFY(LoadSettings(SettingsAll));
        QCOMPARE(appSettings().ConnSelect, 1);
        QCOMPARE(appSettings().ConnString,
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Data.mdb;Persist Security Info=False"));
        QCOMPARE(appSettings().ExImageDir, 1);
        QCOMPARE(appSettings().ImFileName, QString());
        QCOMPARE(appSettings().ExDir_ImageDirSame, true);
        QVERIFY(!QDir(m_home).exists());
    }

    // A settings file that is there but cannot be read fails both ways: the
    // window says so instead of starting from defaults, and no write replaces
    // what the file holds.
    void unreadableFileFailsLoadAndSave()
    {
        // A folder of that name exists but cannot be opened as a file, which sets this case apart
        // from a missing file, where loading succeeds with defaults.
        QVERIFY(QDir().mkpath(SettingsFilePath(true))); // a folder where the file belongs
        QString error;
        QVERIFY(!LoadSettings(SettingsImport, error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(SettingsFilePath(false))), qPrintable(error));
        QVERIFY(!SaveSettings(SettingsImport, error));
        QVERIFY(QFileInfo(SettingsFilePath(false)).isDir());
    }

    void firstWritesCreateFolderFileAndSections()
    {
        QVERIFY(LoadSettings(SettingsImport));
        QVERIFY(SaveSettings(SettingsImport));
        // The order matters: a new section is written with its keys in exactly this sequence, one
        // header and 18 keys.
        const QStringList importKeys = {
            QStringLiteral("[IMPORT]"), QStringLiteral("ImportPageIndex"), QStringLiteral("ImportDirPageIndex"),
            QStringLiteral("ImRepCat"), QStringLiteral("ImCatSel"), QStringLiteral("ImFileName"),
            QStringLiteral("ImImageCheck"), QStringLiteral("ImImageDir"), QStringLiteral("ImDirName"),
            QStringLiteral("ImDir_SubPreDef"), QStringLiteral("ImDir_SubSufDef"), QStringLiteral("ImDir_ImageDir"),
            QStringLiteral("ImDir_CatSel"), QStringLiteral("ImDir_Range"), QStringLiteral("ImDir_CatRep"),
            QStringLiteral("ImDir_ImageDirSame"), QStringLiteral("ImDir_ImageDirFix"),
            QStringLiteral("ImDir_ImageDirGiven"), QStringLiteral("ImDir_ImageCheck")};
        QCOMPARE(iniLayout(), importKeys);
        QVERIFY(iniBytes().startsWith("[IMPORT]\r\nImportPageIndex=0\r\nImportDirPageIndex=0\r\nImRepCat=0\r\n"
                                      "ImCatSel=0\r\nImFileName=\r\nImImageCheck=1\r\n"));

        // The export group's header takes the spelling of its first key.
        QVERIFY(SaveSettings(SettingsExport));
        QVERIFY(SaveSettings(SettingsConnection));
        const QStringList layout = iniLayout();
        // 19 import lines, then 21 for export (header and 20 keys), then 4 for the connection
        // (header and 3 keys). Export therefore fills indexes 19 to 39, and [ConnSet] stands at
        // 40.
        QCOMPARE(layout.size(), 19 + 21 + 4);
        QCOMPARE(layout.mid(19, 3), QStringList({QStringLiteral("[ExPORT]"), QStringLiteral("ExportPageIndex"),
                                                 QStringLiteral("ExportDirPageIndex")}));
        QCOMPARE(layout.at(39), QStringLiteral("ExDir_ImageCheck"));
        QCOMPARE(layout.mid(40), QStringList({QStringLiteral("[ConnSet]"), QStringLiteral("ConnString"),
                                              QStringLiteral("ConnFile"), QStringLiteral("ConnSelect")}));

        // Saving again changes values in place and adds nothing.
        appSettings().ExFormat = 2;
        QVERIFY(SaveSettings(SettingsExport));
        QCOMPARE(iniLayout(), layout);
        QVERIFY(iniBytes().contains("\r\nExFormat=2\r\n"));
    }

    void groupsAreSeparate()
    {
        appSettings().ImDirName = QStringLiteral("/in");
        appSettings().ExDirName = QStringLiteral("/out");
        appSettings().ConnFile = QStringLiteral("a.udl");
        QVERIFY(SaveSettings(SettingsExport));
        QVERIFY(!iniBytes().contains("ImDirName"));
        QVERIFY(SaveSettings(SettingsAll)); // reading-only group: nothing written
        // A value that matches none of the three groups is accepted by both calls, and ConnFile
        // still does not reach the file.
        QVERIFY(SaveSettings(SettingsGroup(9)));
        QVERIFY(LoadSettings(SettingsGroup(9)));
        QVERIFY(!iniBytes().contains("ConnFile"));

        // After the reset, "/out" can only come from the file, while "/kept" must survive because
        // loading the export group leaves import fields alone.
        appSettings() = AppSettings();
        appSettings().ImDirName = QStringLiteral("/kept");
        QVERIFY(LoadSettings(SettingsExport));
        QCOMPARE(appSettings().ExDirName, QStringLiteral("/out"));
        QCOMPARE(appSettings().ImDirName, QStringLiteral("/kept"));
    }

    // A file holding one value; after reading it the record is written back
    // and the file's line for that key is compared.
    void valuesReadAndWrittenBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expectedLine");
        QTest::newRow("hex") << QByteArray("[EXPORT]\r\nExFormat=0x10\r\n") << QByteArray("ExFormat=16");
        QTest::newRow("hex upper case") << QByteArray("[EXPORT]\r\nExRange=0X1f\r\n") << QByteArray("ExRange=31");
        // All 32 bits set, held in a signed int, gives -1, and it is written back in decimal.
        QTest::newRow("hex all bits") << QByteArray("[EXPORT]\r\nExRange=0xFFFFFFFF\r\n") << QByteArray("ExRange=-1");
        // With no digits after the prefix the value falls back to the field's default, which is 1
        // here, not 0.
        QTest::newRow("bare 0x") << QByteArray("[EXPORT]\r\nExImageDir=0x\r\n") << QByteArray("ExImageDir=1");
        QTest::newRow("not a number") << QByteArray("[EXPORT]\r\nExFormat=abc\r\n") << QByteArray("ExFormat=0");
        QTest::newRow("not a number, default 1") << QByteArray("[EXPORT]\r\nExDir_Type=1x\r\n")
                                                 << QByteArray("ExDir_Type=1");
        // This is 2 to the power of 32, one more than 32 bits can hold. Wrapping round would give
        // 0; the default 1 is expected instead.
        QTest::newRow("too big") << QByteArray("[EXPORT]\r\nExDir_Type=4294967296\r\n")
                                 << QByteArray("ExDir_Type=1");
        QTest::newRow("negative and spaces") << QByteArray("[EXPORT]\r\nExRange =  -3 \r\n") << QByteArray("ExRange=-3");
        QTest::newRow("empty integer") << QByteArray("[ConnSet]\r\nConnSelect=\r\n") << QByteArray("ConnSelect=1");
        QTest::newRow("boolean 5") << QByteArray("[EXPORT]\r\nExImageCheck=5\r\n") << QByteArray("ExImageCheck=1");
        QTest::newRow("boolean 0") << QByteArray("[EXPORT]\r\nExImageCheck=0\r\n") << QByteArray("ExImageCheck=0");
        QTest::newRow("boolean hex") << QByteArray("[EXPORT]\r\nExDir_ImageDirFix=0x2\r\n")
                                     << QByteArray("ExDir_ImageDirFix=1");
        QTest::newRow("boolean not a number") << QByteArray("[EXPORT]\r\nExDescDefine=no\r\n")
                                              << QByteArray("ExDescDefine=1");
        // 5 becomes 1, although the default of ImCatSel is 0, so this is not a fallback to the
        // default. The next row expects the same for -1.
        QTest::newRow("category choice 5") << QByteArray("[IMPORT]\r\nImCatSel=5\r\n") << QByteArray("ImCatSel=1");
        QTest::newRow("folder category choice -1") << QByteArray("[IMPORT]\r\nImDir_CatSel=-1\r\n")
                                                   << QByteArray("ImDir_CatSel=1");
        // Sections and keys match in either case, and the save writes the key in its own spelling.
        QTest::newRow("lower-case section and key") << QByteArray("[import]\r\nimportpageindex=1\r\n")
                                                    << QByteArray("ImportPageIndex=1");
        QTest::newRow("mixed-case section") << QByteArray("[ImPORT]\r\nImRepCat=1\r\n") << QByteArray("ImRepCat=1");
        QTest::newRow("bare line feeds") << QByteArray("[EXPORT]\nExFormat=3\n") << QByteArray("ExFormat=3");
        // The two headers differ only in case and so name the same section; the value 2 from the
        // first one wins.
        QTest::newRow("first section of a name counts")
            << QByteArray("[EXPORT]\r\nExFormat=2\r\n[export]\r\nExFormat=3\r\n") << QByteArray("ExFormat=2");
        QTest::newRow("key in another section ignored") << QByteArray("[Other]\r\nExFormat=3\r\n")
                                                        << QByteArray("ExFormat=0");
        // Only the first "=" divides key from value. Outer spaces go, while the brackets and the
        // inner "=" stay part of the text.
        QTest::newRow("text trimmed") << QByteArray("[EXPORT]\r\nExDir_SubPreDef=  [a = b]  \r\n")
                                      << QByteArray("ExDir_SubPreDef=[a = b]");
    }
    void valuesReadAndWrittenBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expectedLine);
        writeIni(file);
        QVERIFY(LoadSettings(SettingsAll));
        // Three separate saves are needed because SaveSettings(SettingsAll) writes nothing.
        QVERIFY(SaveSettings(SettingsConnection));
        QVERIFY(SaveSettings(SettingsExport));
        QVERIFY(SaveSettings(SettingsImport));
        const QByteArray bytes = iniBytes();
        const QByteArray lineBreak = file.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        // Splitting gives one piece more than there are line feeds, so size() - 1 is their number.
        // In a CRLF file the last check thus proves that each line feed still has its carriage
        // return.
        const QList<QByteArray> lines = bytes.split('\n');
        bool found = false;
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            found = found || line == expectedLine;
        }
        QVERIFY2(found, bytes.constData());
        // The file keeps its own line breaks.
        QCOMPARE(bytes.count(lineBreak), lines.size() - 1);
    }

    void unknownLinesKeptAsTheyAre()
    {
        // The lines mix GB18030 text with bytes that are not valid text, so they survive only if a
        // save copies unknown lines as bytes and does not decode and encode them again.
        const QByteArray other = "; written by hand\r\n[Other]\r\nfoo = bar\r\n" + gb18030(u("名称=宝贝")) + "\r\n"
                                 "raw=\xff\xfe\x80\r\n";
        writeIni("[IMPORT]\r\nImFileName=/old.csv\r\nCustom=1\r\n\r\n" + other);
        QVERIFY(LoadSettings(SettingsImport));
        QCOMPARE(appSettings().ImFileName, QStringLiteral("/old.csv"));
        appSettings().ImFileName = QStringLiteral("/new.csv");
        QVERIFY(SaveSettings(SettingsImport));

        const QByteArray bytes = iniBytes();
        QVERIFY(bytes.endsWith(QByteArray("\r\n\r\n" + other)));
        // ImFileName changes where it stands. The missing keys go after Custom=1, the section's
        // last filled line, and before the blank line that parts it from the next section.
        QVERIFY(bytes.startsWith("[IMPORT]\r\nImFileName=/new.csv\r\nCustom=1\r\nImportPageIndex=0\r\n"));
        QCOMPARE(bytes.count("ImFileName"), 1);
        // One header, 18 known keys, Custom, and the 5 lines of the other text, its comment line
        // included; the blank line is not counted.
        QCOMPARE(iniLayout().size(), 1 + 18 + 1 + 5);
    }

    void textRoundTripsThroughGb18030()
    {
        const QString name = u("/数据/宝贝😀 ä.csv");
        appSettings().ImFileName = name;
        appSettings().ExDir_SubPreDef = u("前缀");
        QVERIFY(SaveSettings(SettingsImport));
        QVERIFY(SaveSettings(SettingsExport));
        const QByteArray bytes = iniBytes();
        QVERIFY(bytes.contains(QByteArray("ImFileName=" + gb18030(name) + "\r\n")));
        QVERIFY(bytes.contains("\xb1\xa6"));             // 宝 as in code page 936
        // U+1F600 lies 62976 past U+10000, and 62976 = 4*12600 + 9*1260 + 123*10 + 6. The bytes
        // are therefore 0x90+4, 0x30+9, 0x81+123 and 0x30+6.
        QVERIFY(bytes.contains("\x94\x39\xfc\x36"));     // the emoji, four bytes
        QVERIFY(!bytes.contains(name.toUtf8()));

        // Clearing the record makes sure the values compared below come from the file.
        appSettings() = AppSettings();
        QVERIFY(LoadSettings(SettingsAll));
        QCOMPARE(appSettings().ImFileName, name);
        QCOMPARE(appSettings().ExDir_SubPreDef, u("前缀"));
    }

    void longTextIsCut_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString exact = QString(2047, QLatin1Char('a'));
        QTest::newRow("2047 kept") << exact << exact;
        QTest::newRow("3000 cut") << QString(3000, QLatin1Char('b')) << QString(2047, QLatin1Char('b'));
        // The limit counts UTF-16 units, not bytes: this character takes two bytes in the file,
        // yet 2047 of them are kept.
        QTest::newRow("chinese cut") << QString(2100, QChar(0x5B9D)) << QString(2047, QChar(0x5B9D));
        // A cut never leaves half of a character behind.
        QTest::newRow("surrogate pair at the cut") << QString(2046, QLatin1Char('c')) + u("😀😀")
                                                   << QString(2046, QLatin1Char('c'));
    }
    // The text goes straight into the file, so it is the loading side that has to shorten it.
    void longTextIsCut()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        writeIni("[IMPORT]\r\nImDirName=" + gb18030(stored) + "\r\n");
        QVERIFY(LoadSettings(SettingsImport));
        QCOMPARE(appSettings().ImDirName, expected);
    }

    void lineBreaksInValuesStayInTheirLine()
    {
        // Written as it is, this value would add a line "ImCatSel=1" of its own. The breaks are
        // removed and the parts joined, so ImCatSel keeps its 0 and the file its 19 lines.
        appSettings().ImDir_SubSufDef = QStringLiteral("a\r\nImCatSel=1\nb");
        QVERIFY(SaveSettings(SettingsImport));
        QVERIFY(iniBytes().contains("\r\nImDir_SubSufDef=aImCatSel=1b\r\n"));
        QVERIFY(iniBytes().contains("\r\nImCatSel=0\r\n"));
        QCOMPARE(iniLayout().size(), 19);
    }

    void unwritableFileFailsAndKeepsRecord()
    {
        // A file where the settings folder should be.
        QVERIFY(QDir().mkpath(m_home));
        // A plain file named "settings" keeps the folder from being created, so the save has
        // nowhere to write.
        QFile blocker(m_home + QStringLiteral("/settings"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        appSettings().ExFormat = 3;
        QString error;
        QVERIFY(!SaveSettings(SettingsExport, error));
        QCOMPARE(error, QStringLiteral("Unable to write to ")
                            + QDir::toNativeSeparators(m_home + QStringLiteral("/settings/settings_fm.ini")));
        // A failed save must leave the record as it was, so that the user's choices are not lost.
        QCOMPARE(appSettings().ExFormat, 3);
        // Nothing can exist below a plain file, so this loads like a missing file and resets
        // ExFormat from 3 to 0. The variable still holds the save's message, so the last check
        // shows that a successful load clears it.
        QVERIFY(LoadSettings(SettingsExport, error)); // unreadable: defaults, still a success
        QCOMPARE(appSettings().ExFormat, 0);
        QVERIFY(error.isEmpty());
    }
};

// Runs the tests without a graphical session. The .moc include is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
