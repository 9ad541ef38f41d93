/*
 * Checks the text helpers against fixed results and the GB18030 helpers against Qt's own
 * converter. Tests come in pairs: a slot ending in _data fills a table, and the slot of the same
 * name without the suffix runs once for each row and fetches the columns by name. The replacement,
 * regex and search rows spell out the expected text or position. The encoding tests compute theirs
 * at run time with QStringEncoder or QStringDecoder, so they check agreement with the converter,
 * not particular bytes. Rows share no state, so one can be added or moved alone.
 */
#include "core/util/DescriptionStore.h"
#include "core/util/Gb18030.h"
#include "core/util/TextUtils.h"

#include <QtTest>

namespace {
// The literals are read as UTF-8, so this source has to stay saved as UTF-8. Reading stops at the
// first zero byte, and half a surrogate pair cannot be written this way; rows that need one add a
// QChar.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// QtTest runs the private slots as tests, so a plain helper belongs outside that section. The type
// given to addColumn has to be the same as in the matching QFETCH, or the fetch aborts the test.
class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void replaceAll_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty find keeps source") << u("abc") << QString() << u("x") << false << u("abc");
        QTest::newRow("empty replacement deletes") << u("用户输入名-值对") << u("-") << QString() << false
                                                   << u("用户输入名值对");
        // The first hit covers characters 0 and 1 and the search goes on at 2, where a single "a"
        // is left: "b" + "a". Overlapping hits are not counted.
        QTest::newRow("no rescan") << u("aaa") << u("aa") << u("b") << false << u("ba");
        // The inserted text is not searched again. If it were, each "--" would offer new hits and
        // the replacement would never end.
        QTest::newRow("replacement holds find") << u("a-b-c") << u("-") << u("--") << false << u("a--b--c");
        QTest::newRow("ascii case folded") << u("ABC") << u("b") << u("x") << false << u("AxC");
        QTest::newRow("case kept when sensitive") << u("ABC") << u("b") << u("x") << true << u("ABC");
        // Only ASCII letters are folded. Qt's own case-insensitive comparison would also fold the
        // full-width and accented letters in this row and the next, and so replace too much.
        QTest::newRow("full-width letters not folded") << u("ＡＢａ") << u("ａ") << u("x") << false << u("ＡＢx");
        QTest::newRow("non-ascii letters not folded") << u("ÄäÉé") << u("ä") << u("x") << false << u("ÄxÉé");
        QTest::newRow("chinese header words") << u("宝贝名称\t发布时间\t发布时间") << u("发布时间") << u("开始时间")
                                              << false << u("宝贝名称\t开始时间\t开始时间");
        // Three hits of one character become six characters, so the result outgrows the source.
        QTest::newRow("longer replacement many hits") << u("\t\t\t") << u("\t") << u("\r\n") << false
                                                      << u("\r\n\r\n\r\n");
        QTest::newRow("occurrence at both ends") << u("xAx") << u("X") << u("yy") << false << u("yyAyy");
        // Half a character is never an occurrence: a find that starts with the
        // second half of a surrogate pair is not found inside the pair.
        const QString emoji = u("😀");
        // The source is three code units: high half, low half, and the same low half again. The
        // find text equals units 1 and 2, but unit 1 completes the pair, so just unit 2 becomes
        // "!".
        QTest::newRow("not inside a surrogate pair") << emoji + emoji.at(1) << QString(emoji.at(1)) << u("!")
                                                    << false << emoji + u("!");
    }
    void replaceAll()
    {
        QFETCH(QString, source);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceAll(source, find, replacement, caseSensitive), expected);
    }

    // In a template "$" and a number insert that group, $0 the whole match, and a backslash makes
    // the next character literal. That is why "$1\\0$2" has the backslash: "$10" would be read as
    // group 10, not as group 1 followed by a zero.
    void regexTemplates_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("expected");
        // Picture type rewriting, 5.x to 4.x then back: each pair in order.
        QTest::newRow("type 1 to 0") << u("a:1:0:|;b:2:1:|;c:1:2:|;") << u("([^;:]*?:)1(:\\d:)")
                                     << u("$1\\0$2") << u("a:0:0:|;b:2:1:|;c:0:2:|;");
        QTest::newRow("type 2 to 1") << u("a:0:0:|;b:2:1:|;") << u("([^;:]*?:)2(:\\d:)") << u("$1\\1$2")
                                     << u("a:0:0:|;b:1:1:|;");
        // The second entry stays: its 1 stands in the last field and is followed by ":|", while
        // the pattern wants a colon, a digit and a colon after it.
        QTest::newRow("chinese names") << u("图片甲:1:0:|;图片乙:0:1:|;") << u("([^;:]*?:)1(:\\d:)")
                                       << u("$1\\2$2") << u("图片甲:2:0:|;图片乙:0:1:|;");
        QTest::newRow("no match unchanged") << u("a:5:0:|;") << u("([^;:]*?:)1(:\\d:)") << u("$1\\0$2")
                                            << u("a:5:0:|;");
        QTest::newRow("whole match and literals") << u("ab12") << u("\\d") << u("<$0\\$>") << u("ab<1$><2$>");
        // Both digits belong to the number, so this is group 15, which gives nothing, and not
        // group 1 followed by "5", which would give "a[b5]c".
        QTest::newRow("multi-digit group beyond 14 is empty") << u("abc") << u("(b)") << u("[$15]")
                                                              << u("a[]c");
        QTest::newRow("group 10 read as one number") << u("abc") << u("(a)(b)(c)") << u("$10") << u("");
        // The C++ literal is a dollar, an x and one backslash. A backslash with nothing after it
        // is kept as it is, like the dollar before a letter.
        QTest::newRow("dollar without digit kept") << u("abc") << u("b") << u("$x\\") << u("a$x\\c");
        // The pattern matches the empty text at 0, 1 and 2. After an empty match the search has to
        // step on by one character, copying it, or it would stay at the same place for ever.
        QTest::newRow("empty matches advance") << u("ab") << u("x*") << u("-") << u("-a-b-");
        // By default a PCRE dollar also matches just before a final line break. Here it may not,
        // so the subject comes back unchanged.
        QTest::newRow("dollar is end of subject only") << u("a\n") << u("a$") << u("X") << u("a\n");
        // Whatever is done to the end anchor has to leave a dollar inside brackets alone, where it
        // is an ordinary character.
        QTest::newRow("dollar inside class is literal") << u("a$b") << u("[$]") << u("_") << u("a_b");
    }
    void regexTemplates()
    {
        QFETCH(QString, subject);
        QFETCH(QString, pattern);
        QFETCH(QString, tmpl);
        QFETCH(QString, expected);
        QCOMPARE(RegexReplaceAll(subject, pattern, tmpl), expected);
    }

    void collect_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("tmpl");
        // The options are flags combined with "|", which gives an int; the test casts it back to
        // CollectOptions before the call.
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("expected");
        const QString names = u("pic01:0:0:|;图二:0:1:|;");
        const QString all = u("([^;:]*?):\\d:\\d:");
        const int join = JoinWithLineBreaks;
        // The group takes neither ";" nor ":", so the "|;" left over after the first match cannot
        // become part of the second name.
        QTest::newRow("picture names joined") << names << all << u("$1") << join << u("pic01\r\n图二");
        QTest::newRow("empty subject") << QString() << all << u("$1") << join << QString();
        QTest::newRow("no match") << u("nothing here") << all << u("$1") << join << QString();
        QTest::newRow("main pictures only") << u("a:0:0:|;b:1:1:|;c:0:2:|;") << u("([^;:]*?):0:\\d:") << u("$1")
                                            << join << u("a\r\nc");
        QTest::newRow("not joined") << names << all << u("$1") << 0 << u("pic01图二");
        // The line break stands between results, so a single one gets none although joining is
        // asked for.
        QTest::newRow("first only") << names << all << u("$1") << int(FirstMatchOnly | JoinWithLineBreaks)
                                    << u("pic01");
        QTest::newRow("second only") << u("a:0:0:|;b:0:1:|;c:0:2:|;") << all << u("$1")
                                     << int(SecondMatchOnly | JoinWithLineBreaks) << u("b");
        // With one match the second-only option has nothing to pick and the
        // remaining options decide.
        QTest::newRow("second only, one match") << u("a:0:0:|;") << all << u("$1") << int(SecondMatchOnly) << u("a");
        QTest::newRow("last only") << u("a:0:0:|;b:0:1:|;c:0:2:|;") << all << u("$1")
                                   << int(LastMatchOnly | JoinWithLineBreaks) << u("c");
        // The group captures "x\r\ny\rz\n". CR and LF are removed one by one, so a lone CR or LF
        // goes as well as the pair.
        QTest::newRow("line breaks removed") << u("x\r\ny\rz\n;") << u("([^;]+);") << u("$1") << int(RemoveLineBreaks)
                                             << u("xyz");
        // Each result already ends in a line break and joining adds another: "a\r\n\r\nb\r\n\r\n".
        // One break is taken off the end, not all of them, which leaves the template's own.
        QTest::newRow("template line break trimmed once") << u("ab") << u("(.)") << u("$1\r\n") << join
                                                          << u("a\r\n\r\nb\r\n");
        QTest::newRow("lazy group and literal colon") << u("n1:0:0:n2:1:3:") << u("([^;:]*?)\\:\\d:\\d:")
                                                      << u("[$1]") << join << u("[n1]\r\n[n2]");
        // A pattern that does not compile gives an empty result, the same as no match, so a caller
        // cannot tell the two apart by the text.
        QTest::newRow("bad pattern") << names << u("([") << u("$1") << join << QString();
    }
    void collect()
    {
        QFETCH(QString, subject);
        QFETCH(QString, pattern);
        QFETCH(QString, tmpl);
        QFETCH(int, options);
        QFETCH(QString, expected);
        QCOMPARE(CollectRegexMatches(subject, pattern, tmpl, CollectOptions(options)), expected);
    }

    void matchesIgnoreCase_data()
    {
        // A drive letter and colon, then parts that each start with a backslash, then .htm or
        // .html. "C:\\Shop\\desc\\{ABC}.HTM" splits into \Shop, \desc and \{ABC} before the
        // ending.
        const QString fullPath = u("^[A-Za-z]\\:(\\\\[^\\\\/\\?:*\"<>|]+?)*\\.htm(l)?$");
        // The same ending without a drive, and the name may hold no backslash, so "desc\\a.htm"
        // fails.
        const QString bareName = u("^([^\\\\/\\?:*\"<>|]+?)*\\.htm(l)?$");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        QTest::newRow("full path") << u("C:\\Shop\\desc\\{ABC}.HTM") << fullPath << true;
        QTest::newRow("full path html") << u("d:\\a\\b.html") << fullPath << true;
        QTest::newRow("bare name is not a full path") << u("desc.htm") << fullPath << false;
        QTest::newRow("bare name") << u("宝贝描述.HTML") << bareName << true;
        QTest::newRow("bare name with folder") << u("desc\\a.htm") << bareName << false;
        QTest::newRow("end anchor before line break") << u("a.htm\n") << bareName << false;
        // A pattern without anchors may match anywhere in the subject, here at the second to
        // fourth letter after "x.".
        QTest::newRow("start anchor") << u("x.htmz") << u("htm") << true;
        QTest::newRow("anchored start fails") << u("x.htm") << u("^htm") << false;
    }
    void matchesIgnoreCase()
    {
        QFETCH(QString, subject);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        QCOMPARE(MatchesRegexIgnoreCase(subject, pattern), expected);
    }

    // Positions count from 1 in UTF-16 units, and 0 means not found. A limit is the last position
    // an occurrence may cover, and a limit of 0 means none.
    void findText_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        // start 0 marks the plain search without a start position.
        QTest::newRow("version") << u("VERSION") << u("version 1.00") << 0 << 0 << 1;
        QTest::newRow("empty haystack") << u("x") << QString() << 0 << 0 << 0;
        // An empty needle is not found, where QString::indexOf would report a hit at the start.
        QTest::newRow("empty needle") << QString() << u("abc") << 0 << 0 << 0;
        QTest::newRow("later position") << u("b") << u("aaB") << 0 << 0 << 3;
        QTest::newRow("full-width not folded") << u("ａ") << u("Ａａ") << 0 << 0 << 2;
        QTest::newRow("from 1") << u("\r\n") << u("a\r\nb\r\n") << 1 << 0 << 2;
        // The characters are a, CR, LF, b, CR, LF. A search from 3 starts on the first LF, past
        // the CR at 2, so the next hit is at 5.
        QTest::newRow("from later") << u("\r\n") << u("a\r\nb\r\n") << 3 << 0 << 5;
        QTest::newRow("from on the hit") << u("Ab") << u("xaBab") << 2 << 0 << 2;
        QTest::newRow("from past all hits") << u("ab") << u("abxab") << 5 << 0 << 0;
        // "lo" covers positions 4 and 5, so it fits a limit of 5; the next two rows set the limit
        // to 4 and lose it.
        QTest::newRow("limit inside") << u("lo") << u("hello") << 1 << 5 << 4;
        QTest::newRow("limit cuts occurrence") << u("lo") << u("hello") << 1 << 4 << 0;
        QTest::newRow("limit cuts occurrence from 2") << u("LO") << u("hello") << 2 << 4 << 0;
        QTest::newRow("limit beyond end") << u("lo") << u("hello") << 2 << 99 << 4;
        QTest::newRow("chinese") << u("关联线下服务") << u("宝贝名称\t关联线下服务\t") << 3 << 0 << 6;
    }
    void findText()
    {
        QFETCH(QString, needle);
        QFETCH(QString, haystack);
        QFETCH(int, start);
        QFETCH(int, limit);
        QFETCH(int, expected);
        // Rows with start 0 are run through both functions, so they also keep the two in step.
        if (start == 0) {
            QCOMPARE(FindTextIgnoreCase(needle, haystack), qsizetype(expected));
            // From position 1 without a limit is the same search.
            QCOMPARE(FindTextIgnoreCaseFrom(needle, haystack, 1), qsizetype(expected));
        } else {
            QCOMPARE(FindTextIgnoreCaseFrom(needle, haystack, start, limit), qsizetype(expected));
        }
    }

    // The quick GB18030 writer gives the converter's own bytes, character
    // for character, whatever the text holds.
    void gb18030_data()
    {
        QTest::addColumn<QString>("text");
        QString everyCharacter;
        // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
        // loop would not end. Surrogates are left out, as they are no characters alone; rows below
        // cover them.
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                everyCharacter += QChar(char16_t(c));
        }
        QTest::newRow("every character of the basic plane") << everyCharacter;
        QTest::newRow("mixed") << u("<p>纯棉面料 Cotton €5 ·・〜</p>\r\n");
        // The literal is split before "b" because a hex escape takes as many hex digits as follow,
        // and b is one.
        QTest::newRow("outside the basic plane") << u("a\xF0\x9F\x98\x80" "b\xF0\xA0\x80\x80\xF4\x8F\xBF\xBF\xF0\x90\x80\x80");
        QTest::newRow("lone high surrogate inside") << (u("a") + QChar(0xD83D) + u("b"));
        QTest::newRow("lone low surrogate inside") << (u("a") + QChar(0xDE00) + u("b"));
        QTest::newRow("high surrogate at the end") << (u("ab") + QChar(0xD83D));
        QTest::newRow("empty") << QString();
    }
    void gb18030()
    {
        QFETCH(QString, text);
        // Stateless makes the converter treat the text as complete. Without it a high surrogate at
        // the end could be held back for a next call and be missing from the expected bytes.
        QStringEncoder converter("GB18030", QStringConverter::Flag::Stateless);
        const QByteArray expected = converter.encode(text);
        QCOMPARE(EncodeGb18030(text), expected);
    }

    // A description cell as its file holds it: pairs of double quotes made
    // one, a line break added, and a broken last character written as the
    // converter's replacement rather than dropped.
    void descriptionCellBytes_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u("<p>纯棉</p>") << u("<p>纯棉</p>\r\n");
        QTest::newRow("pairs of quotes") << u("<p class=\"\"a\"\">x</p>") << u("<p class=\"a\">x</p>\r\n");
        QTest::newRow("first half at the end") << (u("ab") + QChar(0xD83D)) << (u("ab") + QChar(0xD83D) + u("\r\n"));
        // Pairs are taken left to right: three quotes leave two, four leave two.
        QTest::newRow("runs of quotes") << u("a\"\"\"b\"\"\"\"c\"") << u("a\"\"b\"\"c\"\r\n");
        QTest::newRow("pair at the end") << u("x\"\"") << u("x\"\r\n");
        QTest::newRow("pair and a first half at the end") << (u("\"\"") + QChar(0xD83D)) << (u("\"") + QChar(0xD83D) + u("\r\n"));
        // Even an empty cell gives a file with its line break.
        QTest::newRow("empty") << QString() << u("\r\n");
    }
    void descriptionCellBytes()
    {
        QFETCH(QString, cell);
        QFETCH(QString, file);
        QStringEncoder converter("GB18030", QStringConverter::Flag::Stateless);
        // The row states the file as text, so the expected bytes include the converter's
        // replacement for a lone surrogate.
        const QByteArray expected = converter.encode(file);
        QCOMPARE(DescriptionCellBytes(cell), expected);
    }

    // Reading GB18030 back gives the converter's own characters, also for
    // bytes that are none (the converter decides those).
    void gb18030Decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray twoByte;
        // 126 lead bytes with 190 trail bytes give 23,940 pairs, whether a character is assigned
        // to them or not. 0x7F is no trail byte and has its own row below.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail != 0x7F)
                    twoByte.append(char(lead)).append(char(trail));
            }
        }
        QTest::newRow("every two-byte character") << twoByte;
        // 4 × 10 × 126 × 10 gives 50,400 sequences. The range runs on past the one for U+FFFF, so
        // unassigned sequences are compared too.
        QByteArray fourByte;
        for (int b1 = 0x81; b1 <= 0x84; ++b1)
            for (int b2 = 0x30; b2 <= 0x39; ++b2)
                for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                    for (int b4 = 0x30; b4 <= 0x39; ++b4)
                        fourByte.append(char(b1)).append(char(b2)).append(char(b3)).append(char(b4));
        QTest::newRow("every four-byte sequence of the basic plane") << fourByte;
        QTest::newRow("text") << EncodeGb18030(u("<p>纯棉面料 Cotton €5 😀 \xF4\x8F\xBF\xBF</p>\r\n"));
        // U+10FFFF is E3 32 9A 35, so this is the first sequence after the last code point.
        QTest::newRow("past U+10FFFF") << QByteArray("a\xE3\x32\x9A\x36" "b");
        QTest::newRow("0x80") << QByteArray("a\x80" "b");
        QTest::newRow("0xFF") << QByteArray("a\xFF" "b");
        QTest::newRow("bad trail byte") << QByteArray("a\x81\x7F" "b");
        QTest::newRow("lead byte at the end") << QByteArray("ab\x81");
        QTest::newRow("four-byte cut off") << QByteArray("ab\x81\x30\x81");
        QTest::newRow("four-byte with a bad third byte") << QByteArray("a\x81\x30\x20\x30");
        QTest::newRow("empty") << QByteArray();
    }
    void gb18030Decoding()
    {
        QFETCH(QByteArray, bytes);
        // This converter has no Stateless flag, unlike the encoders above. For a sequence cut off
        // at the end, the expected text is therefore whatever a single decode call returns.
        QStringDecoder converter("GB18030");
        const QString expected = QStringLiteral("kept") + QString(converter.decode(bytes));
        // The text already in the string shows that decoding appends to it and does not overwrite
        // it.
        QString decoded = QStringLiteral("kept");
        AppendDecodedGb18030(decoded, bytes);
        QCOMPARE(decoded, expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_text_utils.moc"
