/*
 * Checks how the interface language is chosen and whether the English catalogue is complete. The
 * first tests go from the locale rule alone, through installing translators in this process, to
 * running the command-line program with a prepared environment. The last two read the .ts
 * catalogue with a small XML reader: one lets lupdate compare a copy with the sources, the other
 * compares the embedded catalogue with the file entry by entry. The tests that need an outside
 * program take its path from an environment variable and are skipped without it.
 */
#include "core/util/Translations.h"

#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message of a .ts file. The context is repeated in each entry because a text is looked up by
// context and source together.
struct CatalogEntry
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "obsolete", "vanished" or empty when done
};

// The text of the current element, with lupdate's <byte value="xd"/> for CR.
QString readCatalogText(QXmlStreamReader &xml)
{
    QString text;
    // Counts the child elements open inside the current one. For a source holding "a", a byte
    // element and "b", it goes to 1 and back to 0, and the next end tag is the element's own.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one text in several pieces, for instance around a byte
            // element, so they are added up.
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // The value is an "x" and hex digits: "xd" loses its first character and "d" is read
            // as 13, the CR. XML parsers turn a plain CR into LF, hence the special element.
            if (xml.name() == QLatin1String("byte"))
                text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUShort(nullptr, 16));
        } else if (token == QXmlStreamReader::EndElement) {
            // The end tag of the element itself has now been consumed, so the caller goes on with
            // what follows it.
            if (depth == 0)
                break;
            --depth;
        }
    }
    return text;
}

// Reads in one pass and relies on the order in the file: a context's name, then for each message
// its source before its translation. A file that cannot be opened gives an empty list, so callers
// have to check the size.
QList<CatalogEntry> readCatalog(const QString &path)
{
    QList<CatalogEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // The entry is added as soon as its source is read. A message without a translation
            // element therefore stays in the list with an empty translation.
            entries.append({context, readCatalogText(xml), QString(), QString()});
        } else if (xml.name() == QLatin1String("translation") && !entries.isEmpty()) {
            // The attribute has to be read first: readCatalogText moves the reader past the start
            // tag that carries it.
            entries.last().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.last().translation = readCatalogText(xml);
        }
    }
    return entries;
}

// Returns the markers sorted and with repeats, so "%2: %1" equals "%1 (%2)", but a text using %1
// twice differs from one using it once. Just one digit is taken, so "%10" counts as "%1".
QStringList placeholders(const QString &text)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// The build has to define FERRYMARK_SOURCE_ROOT as a quoted string, as it is joined to the path
// literal at compile time.
const QString kCatalog = QStringLiteral(FERRYMARK_SOURCE_ROOT "/translations/ferrymark_en.ts");

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    // The value columns stand in order of precedence: LANGUAGE, LC_ALL, LC_MESSAGES, LANG. The
    // first one that is not empty decides, and an empty string stands for a variable that is not
    // set.
    void languageFromLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("english");
        QTest::newRow("nothing set") << "" << "" << "" << "" << false;
        QTest::newRow("C") << "" << "" << "" << "C" << false;
        QTest::newRow("POSIX") << "" << "POSIX" << "" << "" << false;
        QTest::newRow("C.UTF-8") << "" << "" << "" << "C.UTF-8" << false;
        QTest::newRow("English LANG") << "" << "" << "" << "en_US.UTF-8" << true;
        QTest::newRow("bare en") << "" << "" << "en" << "" << true;
        QTest::newRow("Chinese LANG") << "" << "" << "" << "zh_CN.UTF-8" << false;
        // Just two languages are told apart, so a German locale gets the same answer as a Chinese
        // one.
        QTest::newRow("other language") << "" << "" << "" << "de_DE.UTF-8" << false;
        QTest::newRow("LC_ALL before LANG") << "" << "en_GB.UTF-8" << "" << "zh_CN.UTF-8" << true;
        // "C" in a stronger variable ends the search. The English LANG behind it is not consulted.
        QTest::newRow("LC_ALL C before English LANG") << "" << "C.UTF-8" << "" << "en_US.UTF-8" << false;
        QTest::newRow("LC_MESSAGES before LANG") << "" << "" << "zh_CN.UTF-8" << "en_US.UTF-8" << false;
        // LANGUAGE is a list separated by colons, and its first entry counts: "en_US:zh_CN" is
        // English although Chinese is listed too.
        QTest::newRow("LANGUAGE first") << "en_US:zh_CN" << "zh_CN.UTF-8" << "" << "" << true;
        QTest::newRow("LANGUAGE Chinese first") << "zh_CN:en" << "en_US.UTF-8" << "" << "" << false;
    }

    void languageFromLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(bool, english);
        QCOMPARE(LanguageFromLocaleValues(language, lcAll, lcMessages, lang) == InterfaceLanguage::English,
                 english);
    }

    // Start-up installs the program's English for an English locale and
    // Qt's own Chinese (its standard buttons) for any other.
    void installTranslations_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English program text") << "en_US.UTF-8" << true << QByteArray("ImportFlows")
                                              << QStringLiteral("导入成功！") << QStringLiteral("Import finished.");
        // A text without an entry in an installed translator comes back as its source, so Qt's own
        // English needs no catalogue. The Chinese program texts work the same way.
        QTest::newRow("English keeps Qt's English") << "en_US.UTF-8" << true << QByteArray("QPlatformTheme")
                                                    << QStringLiteral("&Yes") << QStringLiteral("&Yes");
        QTest::newRow("Chinese program text") << "C.UTF-8" << false << QByteArray("ImportFlows")
                                              << QStringLiteral("导入成功！") << QStringLiteral("导入成功！");
        QTest::newRow("Chinese Yes") << "C.UTF-8" << false << QByteArray("QPlatformTheme") << QStringLiteral("&Yes")
                                     << QStringLiteral("是(&Y)");
        QTest::newRow("Chinese No") << "C" << false << QByteArray("QPlatformTheme") << QStringLiteral("&No")
                                    << QStringLiteral("否(&N)");
        QTest::newRow("Chinese Cancel") << "zh_CN.UTF-8" << false << QByteArray("QPlatformTheme")
                                        << QStringLiteral("Cancel") << QStringLiteral("取消");
    }

    void installTranslations()
    {
        QFETCH(QString, lang);
        QFETCH(bool, english);
        QFETCH(QByteArray, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // Skips just the rows that need Qt's own Chinese file; the program's texts are checked on
        // any machine.
        if (!english && context == "QPlatformTheme"
            && !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
            QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n)");
        // These three outrank LANG, so a value inherited from the user's session would override
        // the row.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            qunsetenv(name);
        qputenv("LANG", lang.toUtf8());
        QCoreApplication &app = *QCoreApplication::instance();
        QCOMPARE(InstallTranslations(app) == InterfaceLanguage::English, english);
        const QString translated = QCoreApplication::translate(context.constData(), source.toUtf8().constData());
        // Deleting a translator also removes it from the application, so the next row starts
        // clean. This finds them as direct children of the application. The comparison comes
        // afterwards because a failing QCOMPARE leaves the function at once.
        qDeleteAll(app.findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
        QCOMPARE(translated, expected);
    }

    // The failing import of a missing file, in the language the locale asks for.
    void cliSpeaksTheLocaleLanguage_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        const QString english = QStringLiteral("The file to import does not exist");
        const QString chinese = QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！");
        QTest::newRow("en_US") << "" << "en_US.UTF-8" << english;
        QTest::newRow("C.UTF-8") << "" << "C.UTF-8" << chinese;
        QTest::newRow("zh_CN") << "" << "zh_CN.UTF-8" << chinese;
        QTest::newRow("LC_ALL en over zh LANG") << "en_GB.UTF-8" << "zh_CN.UTF-8" << english;
    }

    void cliSpeaksTheLocaleLanguage()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        const QString exe = qEnvironmentVariable("FERRYMARK_CLI");
        if (exe.isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        // The run gets an empty data folder of its own, and missing.csv is never created in it, so
        // the import has to fail.
        QTemporaryDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Starts from the system environment, so that the program still finds its libraries, but
        // drops the locale variables. Those of the row are then the ones that count.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QLatin1String(name));
        if (!lcAll.isEmpty())
            environment.insert(QStringLiteral("LC_ALL"), lcAll);
        environment.insert(QStringLiteral("LANG"), lang);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(exe, {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("import"),
                            dir.filePath(QStringLiteral("missing.csv")), QStringLiteral("--kind"),
                            QStringLiteral("taobao")});
        // Also fails if the program could not be started, before the exit code is looked at.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The message may stand among other output, so it is searched for, and the whole output is
        // shown on failure.
        QVERIFY2(err.contains(expected), qPrintable(err));
    }

    // Every text the code passes through translation is in the catalogue and
    // translated: lupdate over the sources adds no unfinished entry.
    void catalogueCoversEveryText()
    {
        const QString lupdate = qEnvironmentVariable("FERRYMARK_LUPDATE");
        if (lupdate.isEmpty())
            QSKIP("FERRYMARK_LUPDATE not set (run through ctest)");
        QTemporaryDir dir;
        // lupdate rewrites the catalogue it is given, so it works on a copy and the source tree
        // stays unchanged.
        const QString copy = dir.filePath(QStringLiteral("check.ts"));
        QVERIFY(QFile::copy(kCatalog, copy));
        QProcess process;
        // With -no-obsolete, entries whose text is gone from the sources are dropped from the
        // copy. They would otherwise carry a type and be reported as untranslated below.
        process.start(lupdate, {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                                QStringLiteral("-source-language"), QStringLiteral("zh_CN"),
                                QStringLiteral("-target-language"), QStringLiteral("en"),
                                QStringLiteral(FERRYMARK_SOURCE_ROOT "/src"), QStringLiteral("-ts"), copy});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        const QList<CatalogEntry> entries = readCatalog(copy);
        // An unreadable catalogue gives an empty list, and the loop below would then pass with
        // nothing checked.
        QVERIFY(entries.size() > 200);
        QStringList untranslated;
        for (const CatalogEntry &entry : entries) {
            // A text new to the catalogue comes in as unfinished. An empty translation counts as
            // missing even when it is not marked.
            if (!entry.type.isEmpty() || entry.translation.isEmpty())
                untranslated << entry.context + QStringLiteral(": ") + entry.source;
        }
        // The texts are collected first, so one failure names them all.
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    // The embedded catalogue gives each entry's English, with the same
    // placeholders as the Chinese, so .arg() fills in every value.
    void embeddedCatalogueTranslates()
    {
        // The translator is asked directly and not installed, so neither the locale nor the
        // application affects the result.
        QTranslator translator;
        QVERIFY(translator.load(EnglishCatalogPath()));
        const QList<CatalogEntry> entries = readCatalog(kCatalog);
        QVERIFY(entries.size() > 200);
        for (const CatalogEntry &entry : entries) {
            const QString context = entry.context;
            // A difference here means that the embedded catalogue was built from another state of
            // the .ts file.
            QCOMPARE(translator.translate(context.toUtf8().constData(), entry.source.toUtf8().constData()),
                     entry.translation);
            // A marker lost in the English would leave .arg() without a place for its value, and
            // an extra one would stay visible in the text.
            QCOMPARE(placeholders(entry.translation), placeholders(entry.source));
        }
        // Lines of multi-line texts keep their CR LF breaks.
        QVERIFY(translator.translate("ImportFlows", "导入失败，原因：%1\r\n\r\n\r\n请重试该功能，如果仍然出现该问题，"
                                                    "请联系我们协助解决！")
                    .startsWith(QStringLiteral("Import failed. Reason: %1\r\n\r\n\r\n")));
    }
};

// Provides the QCoreApplication that the installation test uses through
// QCoreApplication::instance().
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
