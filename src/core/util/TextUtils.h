#pragma once

#include <QFlags>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

// Small text operations shared by the reader, the writer and the store.
// Positions are 1-based; 0 means "not found". Letter case is folded for the
// ASCII letters A-Z only: a Chinese or full-width character is never folded.

// Every occurrence of find in source replaced by replacement, scanning from
// the left; replaced text is never searched again ("aaa", "aa" -> "b" gives
// "ba"). An empty find returns source unchanged. A find that would start in
// the middle of a surrogate pair is not an occurrence.
QString ReplaceAll(const QString &source, const QString &find, const QString &replacement,
                       bool caseSensitive = false);

// Where needle first stands in haystack at or after from, ASCII letters of
// either case alike; -1 when nowhere. The units are UTF-16 or UTF-8 alike:
// neither starts a character inside another one, so a unit match is a
// character match. needle must not be empty.
template <typename Unit>
qsizetype IndexOfFoldingAscii(const Unit *haystack, qsizetype haystackSize, const Unit *needle, qsizetype needleSize,
                              qsizetype from = 0)
{
    const auto fold = [](Unit c) { return (c >= Unit('A') && c <= Unit('Z')) ? Unit(c + ('a' - 'A')) : c; };
    const Unit first = fold(needle[0]);
    for (qsizetype i = from < 0 ? 0 : from; i + needleSize <= haystackSize; ++i) {
        if (fold(haystack[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < needleSize && fold(haystack[i + k]) == fold(needle[k]))
            ++k;
        if (k == needleSize)
            return i;
    }
    return -1;
}

// A regular expression in the program's dialect: "$" anchors at the very end
// of the subject only (never before a final line break) and "." also matches
// line breaks. Matching is case-sensitive. Compiled patterns are cached per
// thread, so calling this per row costs a hash lookup.
QRegularExpression DialectRegex(const QString &pattern);

// The template with its group references filled from match: "$" and a group
// number (0 to 14, all digits that follow are read) inserts that group's text,
// nothing when the group is absent or did not take part; a backslash makes the
// next template character literal, so "$1\0$2" is group 1, the digit 0, group 2.
// A "$" not followed by a digit, and a backslash at the very end, stay as they are.
QString ExpandRegexTemplate(const QRegularExpressionMatch &match, const QString &tmpl);

// Every non-overlapping match of pattern in subject, scanning from the left,
// replaced by the expanded template. A match of no characters moves the
// search on by one character.
QString RegexReplaceAll(const QString &subject, const QString &pattern, const QString &tmpl);

enum CollectOption {
    JoinWithLineBreaks = 0x1, // matches joined with CR LF, no CR LF at the end
    RemoveLineBreaks = 0x2,   // CR and LF removed from each expanded template
    FirstMatchOnly = 0x4,     // only the first match
    SecondMatchOnly = 0x8,    // the second match when there is one
    LastMatchOnly = 0x10,     // the last match
};
Q_DECLARE_FLAGS(CollectOptions, CollectOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(CollectOptions)

// One expanded template per match of pattern in subject, put together as the
// options say (tested in the order listed above: with SecondMatchOnly and a
// single match the result is that one match). An empty subject, or a pattern
// that does not compile, gives an empty text.
QString CollectRegexMatches(const QString &subject, const QString &pattern,
                            const QString &tmpl = QStringLiteral("$1"),
                            CollectOptions options = JoinWithLineBreaks);

// Whether pattern matches anywhere in subject once both are lower-cased
// (ASCII letters only). Anchors in the pattern still apply. Lower-casing the
// pattern also lower-cases its escapes ("\D" becomes "\d"), so patterns given
// here use lower-case escapes.
bool MatchesRegexIgnoreCase(const QString &subject, const QString &pattern);

// Position of the first occurrence of needle in haystack, ASCII letters
// without case; 0 when absent or when needle is empty.
qsizetype FindTextIgnoreCase(const QString &needle, const QString &haystack);

// Like FindTextIgnoreCase, searching from position start; when limit is not 0
// only the first limit characters of haystack are searched, so an occurrence
// that crosses the limit is not found. A start below 1 counts as 1.
qsizetype FindTextIgnoreCaseFrom(const QString &needle, const QString &haystack, qsizetype start, qsizetype limit = 0);

// Overload for callers that hold a view into a larger buffer.
qsizetype FindTextIgnoreCaseFrom(QStringView needle, QStringView haystack, qsizetype start, qsizetype limit = 0);

// ASCII letters A-Z lower-cased, every other character unchanged.
QString AsciiLower(const QString &text);

// "正在导入数据..." or "正在导出数据...".
QString BuildProgressCaption(bool import);

// The fields of the assistants' CSV rows.

// The field text without one leading and one trailing double quote.
QStringView UnquoteField(QStringView field);
inline QString UnquoteField(const QString &field)
{
    return UnquoteField(QStringView(field)).toString();
}

// 1-based position of the TAB that ends the field text starts with: the first
// TAB preceded by an even number of double quotes; 0 when there is none yet.
qsizetype FindFieldEndTab(QStringView text);

// 1-based position of the first occurrence of separator (occurrences taken
// left to right, not overlapping) preceded by an even number of double
// quotes; 0 when none.
qsizetype FindSeparatorOutsideQuotes(QStringView text, QStringView separator);
