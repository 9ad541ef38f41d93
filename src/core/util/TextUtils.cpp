/*
 * Searches, replaces and splits text for the program, with plain strings, regular expressions and
 * quoted CSV fields. The plain searches share findFrom, which works with 0-based indexes and -1,
 * while the public finders add 1 so that 0 means absent. The regular expression functions get
 * their pattern from DialectRegex, fill templates through ExpandRegexTemplate, and step from match
 * to match with nextSearchOffset. The compiled patterns, kept per thread, are the only state that
 * outlives a call.
 */
#include "core/util/TextUtils.h"

#include <QCoreApplication>
#include <QHash>

namespace {

inline char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Index of the first occurrence of needle in haystack at or after from,
// ASCII letters compared without case when caseSensitive is false; -1 when
// there is none. needle must not be empty.
qsizetype findFrom(QStringView needle, QStringView haystack, qsizetype from, bool caseSensitive)
{
    const qsizetype m = needle.size();
    // Negative when the needle is longer than the haystack, so the check below returns -1 for any
    // from.
    const qsizetype last = haystack.size() - m;
    if (from < 0)
        from = 0;
    if (from > last)
        return -1;

    // A needle without ASCII letters, such as a Chinese word or a line break, reads the same in
    // either case, so Qt's exact search can do the work.
    bool needsFolding = false;
    if (!caseSensitive) {
        for (const QChar c : needle) {
            if (isAsciiLetter(c.unicode())) {
                needsFolding = true;
                break;
            }
        }
    }
    if (!needsFolding)
        return haystack.indexOf(needle, from, Qt::CaseSensitive);

    return IndexOfFoldingAscii(haystack.utf16(), haystack.size(), needle.utf16(), m, from);
}

// Where the search for the next match goes on after match: at its end, or
// one character further when it matched nothing (a surrogate pair counts as
// one character). Beyond the subject's end when there is nothing left.
qsizetype nextSearchOffset(const QRegularExpressionMatch &match, const QString &subject)
{
    qsizetype end = match.capturedEnd(0);
    if (match.capturedLength(0) > 0)
        return end;
    // An empty match must still move the search on, or the callers would loop forever; stepping
    // over both halves of a pair keeps the offset off the middle of a character.
    if (end < subject.size() && subject.at(end).isHighSurrogate() && end + 1 < subject.size()
        && subject.at(end + 1).isLowSurrogate())
        return end + 2;
    // At the end of the subject this gives size + 1, which the callers take as the sign to stop.
    return end + 1;
}

// "$" outside bracket classes anchors at the very end of the subject.
QString translateDialect(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    bool inClass = false;
    qsizetype classStart = -1; // index of the first member of the open class
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        // An escape is copied together with the character after it, so "\$" stays a literal dollar
        // and "\[" opens no class.
        if (c == QLatin1Char('\\')) {
            out += c;
            if (i + 1 < n)
                out += pattern.at(++i);
            continue;
        }
        if (inClass) {
            // A "]" standing first in a class is a member, not the end: in "[]$]" the class closes
            // at the last bracket and the "$" inside stays as it is.
            if (c == QLatin1Char(']') && i != classStart)
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            classStart = i + 1;
            if (classStart < n && pattern.at(classStart) == QLatin1Char('^'))
                ++classStart;
            out += c;
            continue;
        }
        // PCRE lets a plain "$" match before a final line break too; "\z" matches at the very end
        // only, so "a$" becomes "a\z".
        if (c == QLatin1Char('$'))
            out += QLatin1String("\\z");
        else
            out += c;
    }
    return out;
}

} // namespace

QString ReplaceAll(const QString &source, const QString &find, const QString &replacement,
                       bool caseSensitive)
{
    if (find.isEmpty())
        return source;

    const qsizetype findLength = find.size();
    const bool findStartsWithLowSurrogate = find.at(0).isLowSurrogate();
    qsizetype copied = 0;
    qsizetype at = findFrom(find, source, 0, caseSensitive);
    if (at < 0)
        return source;

    QString out;
    const qsizetype sourceLength = source.size();
    // Room for the most occurrences that fit, so out need not grow: 6 characters, a find of 2 and
    // a replacement of 5 reserve 6 + 5 * 3 + 5 = 26.
    if (replacement.size() <= findLength)
        out.reserve(sourceLength);
    else
        out.reserve(sourceLength + replacement.size() * (sourceLength / findLength) + replacement.size());

    const QStringView src(source);
    while (at >= 0) {
        // Never inside a character: the second half of a surrogate pair is
        // not a place where an occurrence can start.
        if (findStartsWithLowSurrogate && at > 0 && source.at(at - 1).isHighSurrogate()) {
            // copied stays where it was, so the text passed over goes out with the next piece.
            at = findFrom(find, source, at + 1, caseSensitive);
            continue;
        }
        out.append(src.mid(copied, at - copied));
        out.append(replacement);
        // Searching on from the end of the occurrence, in source and not in out, keeps a
        // replacement that contains find from being replaced again.
        copied = at + findLength;
        at = findFrom(find, source, copied, caseSensitive);
    }
    out.append(src.mid(copied));
    return out;
}

QRegularExpression DialectRegex(const QString &pattern)
{
    // One cache per thread needs no lock. Patterns that fail to compile are stored as well, so
    // callers check isValid() on what they get.
    thread_local QHash<QString, QRegularExpression> cache;
    const auto found = cache.constFind(pattern);
    if (found != cache.constEnd())
        return found.value();
    // Emptied as a whole at 64 entries, which bounds the memory when patterns are built from data.
    if (cache.size() >= 64)
        cache.clear();
    QRegularExpression re(translateDialect(pattern), QRegularExpression::DotMatchesEverythingOption);
    cache.insert(pattern, re);
    return re;
}

QString ExpandRegexTemplate(const QRegularExpressionMatch &match, const QString &tmpl)
{
    QString out;
    out.reserve(tmpl.size() + match.capturedLength(0));
    const qsizetype n = tmpl.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = tmpl.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            out += tmpl.at(++i);
            continue;
        }
        if (c == QLatin1Char('$') && i + 1 < n && isAsciiDigit(tmpl.at(i + 1))) {
            int group = 0;
            while (i + 1 < n && isAsciiDigit(tmpl.at(i + 1))) {
                // Once past 14 the number stops growing, so a long run of digits cannot overflow
                // it, yet the digits are still consumed: "$15" inserts nothing, while "$01" is
                // group 1.
                if (group <= 14)
                    group = group * 10 + (tmpl.at(i + 1).unicode() - u'0');
                ++i;
            }
            if (group <= 14)
                out += match.capturedView(group);
            continue;
        }
        out += c;
    }
    return out;
}

QString RegexReplaceAll(const QString &subject, const QString &pattern, const QString &tmpl)
{
    const QRegularExpression re = DialectRegex(pattern);
    if (!re.isValid())
        return subject;
    QRegularExpressionMatch match = re.match(subject);
    if (!match.hasMatch())
        return subject;

    QString out;
    out.reserve(subject.size() + tmpl.size());
    const QStringView src(subject);
    qsizetype copied = 0;
    for (;;) {
        // After an empty match the character that was stepped over lies between copied and the
        // next match and is written here: "x*" with "-" turns "ab" into "-a-b-".
        out.append(src.mid(copied, match.capturedStart(0) - copied));
        out.append(ExpandRegexTemplate(match, tmpl));
        copied = match.capturedEnd(0);
        const qsizetype next = nextSearchOffset(match, subject);
        if (next > subject.size())
            break;
        // Matches the whole subject from an offset rather than a cut copy, so "^" and lookbehinds
        // still see the text before it.
        match = re.match(subject, next);
        if (!match.hasMatch())
            break;
    }
    out.append(src.mid(copied));
    return out;
}

QString CollectRegexMatches(const QString &subject, const QString &pattern, const QString &tmpl,
                            CollectOptions options)
{
    QString result;
    if (subject.isEmpty())
        return result;
    const QRegularExpression re = DialectRegex(pattern);
    if (!re.isValid())
        return result;

    const QString lineBreak = QStringLiteral("\r\n");
    int count = 0;
    QRegularExpressionMatch match = re.match(subject);
    while (match.hasMatch()) {
        ++count;
        QString s = ExpandRegexTemplate(match, tmpl);
        if (options & RemoveLineBreaks) {
            s = ReplaceAll(s, lineBreak, QString(), false);
            s = ReplaceAll(s, QStringLiteral("\r"), QString(), false);
            s = ReplaceAll(s, QStringLiteral("\n"), QString(), false);
        }
        if (options & FirstMatchOnly) {
            result = s;
            break;
        }
        // The first match falls through to the code below and stays as the result if no second one
        // follows; a second one replaces it.
        if ((options & SecondMatchOnly) && count == 2) {
            result = s;
            break;
        }
        if (options & LastMatchOnly)
            result = s;
        else if (options & JoinWithLineBreaks)
            result += s + lineBreak;
        else
            result += s;

        const qsizetype next = nextSearchOffset(match, subject);
        if (next > subject.size())
            break;
        match = re.match(subject, next);
    }
    // Each joined match brought its own CR LF, so "a" and "b" stand as "a", CR LF, "b", CR LF
    // until the last break is cut here.
    if ((options & JoinWithLineBreaks) && result.endsWith(lineBreak))
        result.chop(2);
    return result;
}

QString AsciiLower(const QString &text)
{
    QString out = text;
    // The non-const data() detaches out from text, so the caller's string keeps its letters.
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = foldAscii(p[i]);
    return out;
}

bool MatchesRegexIgnoreCase(const QString &subject, const QString &pattern)
{
    const QRegularExpression re = DialectRegex(AsciiLower(pattern));
    return re.isValid() && re.match(AsciiLower(subject)).hasMatch();
}

qsizetype FindTextIgnoreCase(const QString &needle, const QString &haystack)
{
    if (needle.isEmpty())
        return 0;
    return (findFrom(needle, haystack, 0, false) + 1);
}

qsizetype FindTextIgnoreCaseFrom(QStringView needle, QStringView haystack, qsizetype start, qsizetype limit)
{
    if (needle.isEmpty())
        return 0;
    // The limit counts from the start of haystack, not from start: "BC" in "abcabc" from 3 is
    // found at 5, but with limit 5 only "abcab" is searched and the result is 0.
    if (limit > 0 && limit < haystack.size())
        haystack = haystack.left(limit);
    if (start < 1)
        start = 1;
    return (findFrom(needle, haystack, start - 1, false) + 1);
}

qsizetype FindTextIgnoreCaseFrom(const QString &needle, const QString &haystack, qsizetype start, qsizetype limit)
{
    return FindTextIgnoreCaseFrom(QStringView(needle), QStringView(haystack), start, limit);
}

QString BuildProgressCaption(bool import)
{
    return import ? QCoreApplication::translate("TextUtils", "正在导入数据...")
                  : QCoreApplication::translate("TextUtils", "正在导出数据...");
}

QStringView UnquoteField(QStringView field)
{
    if (!field.isEmpty() && field.front() == QLatin1Char('"'))
        field = field.mid(1);
    // Tested again for emptiness, since a field of one lone quote is already empty here. Quotes
    // inside the field stay, doubled ones too.
    if (!field.isEmpty() && field.back() == QLatin1Char('"'))
        field.chop(1);
    return field;
}

qsizetype FindFieldEndTab(QStringView text)
{
    bool inQuotes = false;
    const QChar *data = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
        // In a field "a TAB b" with its quotes, only a TAB after the closing quote ends it.
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (c == u'\t' && !inQuotes)
            return i + 1;
    }
    return 0;
}

qsizetype FindSeparatorOutsideQuotes(QStringView text, QStringView separator)
{
    if (separator.isEmpty())
        return 0;
    bool inQuotes = false;
    const qsizetype n = text.size();
    const qsizetype m = separator.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + m <= n && text.mid(i, m) == separator) {
            if (!inQuotes)
                return i + 1;
            // A separator may itself hold quotes; skipping it whole must still count them, or the
            // state would be wrong for the rest of the text.
            for (qsizetype k = 0; k < m; ++k) {
                if (separator[k] == QLatin1Char('"'))
                    inQuotes = !inQuotes;
            }
            i += m;
            continue;
        }
        if (text[i] == QLatin1Char('"'))
            inQuotes = !inQuotes;
        ++i;
    }
    return 0;
}
