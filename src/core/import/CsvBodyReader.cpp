/*
 * Cuts the body of a CSV file, handed over in blocks, into fields, converts them by the layout's
 * rules and posts finished rows to the target. consume finds separators and line ends outside
 * quotes and calls field and endLine; beginLine opens a record and posts the row before it. A row
 * is therefore posted only when the next record starts, or by finish for the last one. The caller
 * feeds blocks into one buffer, makes a last consume call with atEnd set, then calls finish.
 * Refused content and a cancel leave as CsvReadError.
 */
#include "core/import/CsvBodyReader.h"

#include "core/util/DataKind.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/ProgressSink.h"
#include "core/util/TextUtils.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The engine's text for a field index beyond the row set's columns.
const char *const kNoSuchColumn = QT_TRANSLATE_NOOP("CsvBodyReader", "在对应所需名称或序数的集合中，未找到项目。");

// A text value that is never NULL, so an empty field stores an empty text.
QVariant textValue(QStringView text)
{
    if (text.isEmpty())
        return QVariant(QStringLiteral(""));
    return QVariant(text.toString());
}

// Spaces around a number cell are not part of the number.
qsizetype leadingSpaces(QStringView text)
{
    qsizetype count = 0;
    while (count < text.size() && text[count] == QLatin1Char(' '))
        ++count;
    return count;
}

qsizetype trailingSpaces(QStringView text)
{
    qsizetype count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == QLatin1Char(' '))
        ++count;
    return count;
}

} // namespace

// Gives the number times 10000, so "12.34" becomes 123400. The text is checked by hand first,
// which keeps out words such as "inf" that from_chars would take; on false, tenThousandths is left
// as it was.
bool ParseCsvNumber(QStringView text, qint64 &tenThousandths)
{
    const qsizetype begin = leadingSpaces(text);
    // Trailing spaces are counted in what follows the leading ones, so a cell of spaces alone
    // gives length 0 and not a negative one.
    const qsizetype length = text.size() - begin - trailingSpaces(text.mid(begin));
    if (length == 0 || length > 64)
        return false;
    // Only plain decimal notation: sign, digits, one point, an exponent.
    char ascii[64];
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    const auto at = [&](qsizetype k) { return text[begin + k].unicode(); };
    if (at(0) == u'+' || at(0) == u'-')
        ++i;
    while (i < length && at(i) >= u'0' && at(i) <= u'9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < length && at(i) == u'.') {
        ++i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9') {
            ++i;
            ++mantissaDigits;
        }
    }
    // "5." and ".5" pass; a lone sign or point does not.
    if (mantissaDigits == 0)
        return false;
    if (i < length && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        if (i < length && (at(i) == u'+' || at(i) == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9')
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != length)
        return false;
    // Each character is known to be ASCII by now, so the narrowing loses nothing, and the length
    // check above keeps it inside the array.
    for (qsizetype k = 0; k < length; ++k)
        ascii[k] = char(at(k));
    const char *first = ascii;
    // from_chars takes a minus sign but no plus sign.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, ascii + length, value);
    if (result.ec != std::errc() || result.ptr != ascii + length || !std::isfinite(value))
        return false;
    // The range of a currency amount.
    if (std::fabs(value) > 922337203685477.0)
        return false;
    // At the limit above the product is 9223372036854770000, just below the largest qint64,
    // 9223372036854775807, so the rounding cannot overflow.
    tenThousandths = qint64(std::llround(value * 10000.0));
    return true;
}

// Gives a 64-bit integer for plain digits and a double once there is a point or an exponent: "12"
// is an integer, "12.0" and "1e3" are doubles. An empty or unreadable cell gives a null value, not
// 0.
QVariant CsvNumberValue(QStringView text)
{
    const qsizetype begin = leadingSpaces(text);
    const qsizetype length = text.size() - begin - trailingSpaces(text.mid(begin));
    if (length == 0)
        return QVariant();
    // Only plain decimal notation: sign, digits, one point, an exponent.
    const auto at = [&](qsizetype k) { return text[begin + k].unicode(); };
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    bool whole = true;
    if (at(0) == u'+' || at(0) == u'-')
        ++i;
    while (i < length && at(i) >= u'0' && at(i) <= u'9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < length && at(i) == u'.') {
        whole = false;
        ++i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9') {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return QVariant();
    if (i < length && (at(i) == u'e' || at(i) == u'E')) {
        whole = false;
        ++i;
        if (i < length && (at(i) == u'+' || at(i) == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < length && at(i) >= u'0' && at(i) <= u'9')
            ++i;
        if (i == expStart)
            return QVariant();
    }
    if (i != length)
        return QVariant();
    QByteArray ascii = text.mid(begin, length).toLatin1();
    const char *first = ascii.constData();
    const char *last = first + ascii.size();
    if (*first == '+')
        ++first;
    if (whole) {
        qint64 value = 0;
        const auto result = std::from_chars(first, last, value);
        if (result.ec == std::errc() && result.ptr == last)
            return QVariant(value);
        // Beyond 64 bits: kept as a double.
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return QVariant();
    return QVariant(value);
}

CsvBodyReader::CsvBodyReader(const ReaderLayout &layout, const QString &terminator, int categoryId,
                             bool importPictures, CsvRowTarget &target, ProgressSink &progress)
    : m_layout(layout), m_target(target), m_progress(progress), m_terminator(terminator),
      m_categoryId(categoryId), m_importPictures(importPictures),
      m_commaSeparated(layout.separator == QLatin1Char(','))
{
    // One place for each column of the row set, which may be more than the fields in the file's
    // header.
    m_row.resize(layout.columns.size());
}

void CsvBodyReader::consume(QString &buffer, bool atEnd)
{
    const QChar *data = buffer.constData();
    const qsizetype n = buffer.size();
    const bool noTerminator = m_terminator.isEmpty();
    const char16_t t0 = noTerminator ? 0 : m_terminator[0].unicode();
    const bool twoChars = m_terminator.size() == 2;
    const char16_t separator = m_layout.separator.unicode();
    // Goes on where the last block stopped, so no quote is counted twice. The caller may append to
    // the buffer between calls but must not change what is left in it.
    qsizetype i = m_scan;
    while (i < n) {
        const char16_t c = data[i].unicode();
        // Most text passes here with one comparison: quotes, line breaks and TAB lie at or below
        // the quote character, but a comma lies above it and needs the second test.
        if (c > u'"' && c != separator) {
            ++i;
            continue;
        }
        if (c == u'"') {
            // A doubled quote inside a quoted field flips this twice and so leaves it unchanged.
            m_inQuotes = !m_inQuotes;
            ++i;
            continue;
        }
        if (m_inQuotes) {
            ++i;
            continue;
        }
        if (c == separator) {
            field(data + m_fieldStart, i - m_fieldStart);
            m_fieldStart = ++i;
            continue;
        }
        if (c == t0 && !noTerminator) {
            if (twoChars) {
                // The scan stops on the CR itself, so the next call looks at it again with its
                // successor in reach. At the end of the file a lone CR is part of the field.
                if (i + 1 >= n) {
                    if (atEnd) {
                        ++i;
                        continue;
                    }
                    break; // the LF may come with the next block
                }
                if (data[i + 1] != QLatin1Char('\n')) {
                    ++i;
                    continue;
                }
            }
            endLine(data, i);
            i += m_terminator.size();
            m_fieldStart = i;
            continue;
        }
        ++i;
    }
    m_scan = i;
    if (atEnd) {
        // A quote left open ends its field at the end of the file; a lone
        // quote after the last line break is no record.
        const bool strayQuote = m_inQuotes && !m_lineStarted
            && QStringView(data + m_fieldStart, n - m_fieldStart).trimmed() == u"\"";
        // Takes the last line when the file does not end with a terminator; with an empty
        // terminator the whole body arrives here as one line.
        if (!strayQuote && (m_lineStarted || m_fieldStart < n)) {
            const bool unterminated = m_inQuotes;
            endLine(data, n);
            if (unterminated)
                m_notices << QCoreApplication::translate("CsvBodyReader", "第%1条记录的引号没有结束，已读到文件末尾。")
                                 .arg(m_records);
        }
        buffer.clear();
        m_scan = m_fieldStart = 0;
        m_inQuotes = false;
        return;
    }
    // Must come before the remove below, which moves the text that data points to.
    checkOpenCell(data + m_fieldStart, n - m_fieldStart);
    // Keep only the unfinished field: the fields before it are in the row.
    if (m_fieldStart > 0) {
        buffer.remove(0, m_fieldStart);
        m_scan -= m_fieldStart;
        m_fieldStart = 0;
    }
}

qsizetype Utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Each half of a surrogate pair counts 2, which makes the 4 bytes of the whole character.
        size += u < 0x80 ? 1 : (u < 0x800 || QChar::isSurrogate(u)) ? 2 : 3;
    }
    return size;
}

// A cell of up to a third of the limit in characters cannot be too large;
// only longer ones are counted.
qsizetype CsvBodyReader::cellSize(const QChar *data, qsizetype length)
{
    if (length * 3 <= CsvMaxCellBytes)
        return length;
    // The open cell may have been counted with a CR at the end of a block that then proved to be
    // part of the line break. The field is now one character shorter than the count, so it is
    // counted anew.
    if (m_openCounted > length)
        m_openCounted = m_openBytes = 0;
    return m_openBytes + Utf8Size(QStringView(data + m_openCounted, length - m_openCounted));
}

// Measures a cell that is still growing, so an oversized one is refused before its end is read.
// Only the characters added since the last call are counted; m_openCounted is relative to the
// start of the field and stays right when the buffer is cut.
void CsvBodyReader::checkOpenCell(const QChar *data, qsizetype length)
{
    if (length * 3 <= CsvMaxCellBytes)
        return;
    if (m_openCounted > length)
        m_openCounted = m_openBytes = 0;
    m_openBytes += Utf8Size(QStringView(data + m_openCounted, length - m_openCounted));
    m_openCounted = length;
    if (m_openBytes > CsvMaxCellBytes)
        refuseCell();
}

void CsvBodyReader::refuseCell()
{
    // Opens the record first, so that the record count already takes in the one being refused.
    if (!m_lineStarted)
        beginLine();
    throw CsvReadError(QCoreApplication::translate("CsvBodyReader", "单元格内容超过32MB，无法导入。"));
}

// Runs at the first field of a line, not at the line break, because only then is it clear whether
// the line continues a short record or starts a new one. All columns start as null, so those the
// record does not reach stay null.
void CsvBodyReader::beginLine()
{
    m_lineStarted = true;
    if (m_records > 0 && !m_recordComplete)
        return; // a short record goes on with this line's fields
    ++m_records;
    if (m_rowPending)
        postPendingRow();
    // Set after the previous row is posted: during that postRow, m_rowRecord still names the row
    // being posted while m_records is one ahead.
    m_rowRecord = m_records;
    m_row.fill(QVariant());
    m_rowPending = true;
    m_recordComplete = false;
    m_fieldIndex = 0;
    m_recordBytes = 0;
}

void CsvBodyReader::field(const QChar *data, qsizetype length)
{
    if (!m_lineStarted)
        beginLine();
    const qsizetype size = cellSize(data, length);
    m_openCounted = m_openBytes = 0;
    if (size > CsvMaxCellBytes)
        refuseCell();
    // With 3 header fields and 5 columns, fields 0 to 2 are stored, 3 and 4 are passed over, and
    // field 5 is an error except in a 5.x file.
    const int index = m_fieldIndex;
    if (index < m_layout.headerCount) {
        const int column = m_layout.fieldColumns[index];
        if (column >= 0) {
            m_recordBytes += size;
            if (m_recordBytes > CsvMaxRecordBytes)
                throw CsvReadError(
                    QCoreApplication::translate("CsvBodyReader", "这条记录的内容超过48MB，无法导入。"));
            m_row[column] = convert(column, QStringView(data, length));
        }
    } else if (index >= m_row.size() && m_layout.fileKind != KindTaobao5) {
        // 5.x rows may run on past their header (later assistant versions add
        // columns); any other row with more fields than there are columns is an error.
        throw CsvReadError(QCoreApplication::translate("CsvBodyReader", kNoSuchColumn));
    }
    ++m_fieldIndex;
}

// Closes the last field and decides whether the record is complete. With 5 header fields in a TAB
// file that is not 5.x, the line "a TAB b TAB" leaves 2 fields, and the next line goes on with the
// third. A line with 4 fields and a final TAB gets an empty fifth and is complete.
void CsvBodyReader::endLine(const QChar *data, qsizetype end)
{
    const bool hadFields = m_lineStarted;
    // A spreadsheet-saved file's empty line is no record.
    if (!hadFields && m_commaSeparated && end == m_fieldStart)
        return;
    if (!m_lineStarted)
        beginLine();
    if (end > m_fieldStart)
        field(data + m_fieldStart, end - m_fieldStart);
    else if (hadFields
             && (m_commaSeparated || m_layout.fileKind == KindTaobao5
                 || m_fieldIndex == m_layout.headerCount - 1))
        // A 5.x line (or a spreadsheet line) ending in a separator ends with
        // an empty field; so does a line whose TAB leaves its record one
        // field short: its last column is empty, not continued on the next line.
        field(data + end, 0);
    m_recordComplete = m_commaSeparated || m_fieldIndex >= m_layout.headerCount;
    m_lineStarted = false;

    const int position = m_records;
    m_progress.setPosition(position);
    // The total is not known while reading, so the maximum moves ahead by 1000 each time the count
    // reaches it.
    if (position == m_progressMaximum) {
        m_progressMaximum += 1000;
        m_progress.setMaximum(m_progressMaximum);
    }
    m_progress.setLabelText(QCoreApplication::translate("CsvBodyReader", "当前/总数：%1/%2")
                                .arg(QString::number(position), QString::number(m_progressMaximum)));
    // Runs before the cancel check, so a cancel it delivers takes effect at this line.
    m_progress.processEvents();
    // 取消 or Ctrl+C: the import stops here and is rolled back whole.
    if (m_progress.isCancelled())
        throw CsvReadError(QCoreApplication::translate("ImportFlows", "导入已取消。"));
}

// Posts the last row, which no later record pushes out; to be called once, after the consume call
// with atEnd set.
void CsvBodyReader::finish()
{
    if (!m_rowPending)
        return;
    const int title = m_layout.titleColumn;
    // An empty line at the end of a TAB file opens a record without fields. Its title is null,
    // whereas an empty Text cell that was read is an empty text.
    if (title >= 0 && m_row[title].isNull()) {
        m_rowPending = false; // nothing was read into it
        return;
    }
    postPendingRow();
}

void CsvBodyReader::postPendingRow()
{
    // Cleared first, so a row whose posting throws is not posted a second time.
    m_rowPending = false;
    if (m_importPictures)
        applyPictures();
    // Replaces whatever category the file gave, while the select column below gets its 0 only when
    // the file left it null.
    if (m_layout.cidColumn >= 0)
        m_row[m_layout.cidColumn] = m_categoryId;
    if (m_layout.selectColumn >= 0 && m_row[m_layout.selectColumn].isNull())
        m_row[m_layout.selectColumn] = 0;
    m_target.postRow(m_row);
    ++m_posted;
}

// Works on the whole row, since the picture list and the columns filled from it may stand anywhere
// in the record.
void CsvBodyReader::applyPictures()
{
    if (m_layout.fileKind == KindPaipai) {
        for (const int column : m_layout.pictureColumns) {
            if (column < 0)
                continue;
            const QString name = m_row[column].toString();
            if (name.isEmpty())
                continue;
            // The target gets the name with its extension; the column keeps it without.
            m_target.copyPaipaiPicture(name);
            m_row[column] = StripFileExt(name);
        }
        return;
    }
    if (m_layout.pictureListColumn < 0)
        return;
    const QString list = m_row[m_layout.pictureListColumn].toString();
    if (list.isEmpty())
        return;
    const QString names = CollectRegexMatches(list, QStringLiteral("([^;:]*?):\\d:\\d:"));
    if (!names.isEmpty())
        m_target.copyTaobaoPictures(names);
    // The first digit after a name is its type, and main pictures have type 1 in a 5.x file and 0
    // otherwise. In a 5.x file "a:1:0:|;b:1:1:|;c:2:0:|;" has all three copied, but only a and b
    // go to the first two picture columns.
    const QString mainPattern = m_layout.fileKind == KindTaobao5 ? QStringLiteral("([^;:]*?):1:\\d:")
                                                                 : QStringLiteral("([^;:]*?):0:\\d:");
    const QString mainNames = CollectRegexMatches(list, mainPattern);
    if (mainNames.isEmpty())
        return;
    const QStringList main = mainNames.split(kCrLf);
    for (int k = 0; k < main.size() && k < m_layout.pictureColumns.size(); ++k) {
        if (m_layout.pictureColumns[k] >= 0)
            m_row[m_layout.pictureColumns[k]] = main[k];
    }
}

QVariant CsvBodyReader::convert(int column, QStringView raw)
{
    const ReaderRule rule = m_layout.rules[column];
    const QStringView value = UnquoteField(raw);
    // In a spreadsheet-saved file a doubled quote inside a quoted field
    // stands for one; description texts keep theirs, the description file
    // makes them one.
    QString unescaped;
    // text may come to view unescaped, which is why that string is declared outside the block
    // below.
    QStringView text = value;
    if (m_commaSeparated && raw.startsWith(QLatin1Char('"')) && value.contains(u"\"\"")) {
        unescaped = value.toString();
        unescaped.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        text = unescaped;
    }
    switch (rule) {
    case ReaderRule::Integer:
    case ReaderRule::Decimal:
        return CsvNumberValue(value);
    case ReaderRule::Flag: {
        qint64 amount = 0;
        if (!ParseCsvNumber(value, amount))
            return QVariant();
        // Any amount that is not 0 after rounding to four decimals is stored as -1: "0.5" gives
        // -1, "0.00001" gives 0, and an unreadable cell gives null.
        return QVariant(amount != 0 ? -1 : 0);
    }
    case ReaderRule::Text:
        return textValue(text);
    case ReaderRule::ShopCategories: {
        if (text.isEmpty())
            return textValue(text);
        QString result;
        result.reserve(text.size() + 2);
        // Each entry ends up with a comma on both sides: "12,34" becomes ",12,34,". An empty cell
        // stays empty.
        if (text.front() != QLatin1Char(','))
            result += QLatin1Char(',');
        result += text;
        if (text.back() != QLatin1Char(','))
            result += QLatin1Char(',');
        return result;
    }
    case ReaderRule::Properties:
        if (text.isEmpty() || text.back() == QLatin1Char(';'))
            return textValue(text);
        return QString(text.toString() + QLatin1Char(';'));
    case ReaderRule::Description:
        return m_target.storeDescription(value.toString());
    case ReaderRule::PaipaiDescription: {
        const int referenceClass = ClassifyDescPath(text);
        // Class 0 means the cell is the description itself; any other class means it names a file,
        // which the target copies, and the path it returns is stored.
        if (referenceClass == 0)
            return m_target.storeDescription(value.toString());
        const QString path = m_target.copyDescriptionFile(text.toString(), referenceClass);
        return textValue(path);
    }
    }
    return QVariant();
}
