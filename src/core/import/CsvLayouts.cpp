/*
 * Turns the header of an assistant's CSV file into the plan by which its rows are read.
 * ReadCsvHeader finds the line break, the header lines and the separator, and refuses a header
 * that yields no title column; BuildReaderLayout then pairs each header position with a store
 * column and each store column with a conversion rule. Both match names through
 * storeColumnsOfHeader, so the title accepted by the first is also found by the second. The caller
 * removes the first bodyStart characters before it parses rows. Nothing is kept between calls.
 */
#include "core/import/CsvLayouts.h"

#include "core/import/HeaderNames.h"
#include "core/store/Listings.h"
#include "core/store/TableDefs.h"

namespace {

// The title columns are compared with matched store columns, not with the raw header text, so a
// title recognised by its English name passes too.
const QString kTitleTaobao = QStringLiteral("宝贝名称");
const QString kTitlePaipai = QStringLiteral("商品名称");
// Columns the reader leaves empty whatever the file holds.
const QString kTaobao5Unread = QStringLiteral("关联线下服务");
const QString kPaipaiUnread = QStringLiteral("7天免邮包退");

// The position is -1 when the name is absent, and the layout passes that on as "no such column".
int indexOfName(const QStringList &columns, const QString &name)
{
    return int(columns.indexOf(name));
}

// Returns one name for each name given, in the same order, because a name's position is what ties
// it to the fields of a row.
QStringList cleanNames(const QStringList &names)
{
    QStringList clean;
    clean.reserve(names.size());
    for (const QString &name : names)
        clean << CleanHeaderName(name);
    return clean;
}

// Cleaning comes after splitting, so that quotes around a comma-separated name are resolved first.
// Any separator but the comma is handled as TAB.
QStringList splitNames(QStringView line, QChar separator)
{
    if (separator == QLatin1Char(','))
        return cleanNames(SplitCommaLine(line));
    return cleanNames(SplitHeaderNames(line.toString()));
}

// The store column each header position stands for (empty for none): for a
// 5.x header the English name first, then the Chinese one. A column named
// twice is filled from its first position only.
QStringList storeColumnsOfHeader(DataKind kind, const QStringList &names, const QStringList &englishNames,
                                 const QStringList &columns)
{
    // The two name lines may differ in length; the longer one sets the number of positions.
    const qsizetype count = qMax(names.size(), englishNames.size());
    QStringList result;
    result.reserve(count);
    const QString unread = kind == KindTaobao5 ? kTaobao5Unread : kind == KindPaipai ? kPaipaiUnread : QString();
    for (qsizetype i = 0; i < count; ++i) {
        QString column;
        if (i < englishNames.size()) {
            column = StoreColumnOfEnglishName(englishNames[i]);
            // An English name whose column this kind does not import is dropped here, which gives
            // the Chinese name at the same position its chance below.
            if (!columns.contains(column))
                column.clear();
        }
        if (column.isEmpty() && i < names.size())
            column = StoreColumnOfHeaderName(kind, names[i], columns);
        // A refused or repeated column becomes an empty entry instead of being left out; otherwise
        // all later fields would shift into the wrong columns.
        if (column == unread || result.contains(column))
            column.clear();
        result << column;
    }
    return result;
}

QStringList importColumnsOf(DataKind kind)
{
    return ColumnNamesOfSelectList(ColumnListOfKind(kind, false));
}

} // namespace

// The earliest break in the text decides: "a\nb\r\n" gives LF, "a\r\nb\n" gives CRLF, and text
// without a break gives an empty string. The import hands the result to the body reader as the row
// terminator for the whole file.
QString DetectLineTerminator(QStringView text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    const qsizetype crlf = text.indexOf(u"\r\n");
    const QString CR = QStringLiteral("\r");
    const QString LF = QStringLiteral("\n");
    if (crlf >= 0) {
        if (cr < crlf) // a lone CR comes first
            return (lf < 0 || cr < lf) ? CR : LF;
        // Here the first CR belongs to the first CRLF, so only a lone LF can still come before it.
        return (lf >= 0 && lf < crlf) ? LF : QStringLiteral("\r\n");
    }
    if (lf < 0 && cr < 0)
        return QString();
    if (cr < 0)
        return LF;
    if (lf < 0)
        return CR;
    return cr < lf ? CR : LF;
}

// Accepts CR, LF or CRLF whatever terminator was detected, so the second and third header lines
// may end differently from the first. Returns the break's position and sets its length, or returns
// -1 with length 0.
qsizetype FindLineBreak(QStringView text, qsizetype from, int &breakLength)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            breakLength = 1;
            return i;
        }
        if (c == QLatin1Char('\r')) {
            breakLength = (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            return i;
        }
    }
    breakLength = 0;
    return -1;
}

// The header must end with a line break inside block. When it does not, the names stay empty, no
// title is found and the status becomes a refusal. expectedKind only chooses between Taobao and
// Paipai rules; whether a Taobao file is 4.x or 5.x is read from its first line.
CsvHeaderInfo ReadCsvHeader(QStringView block, DataKind expectedKind)
{
    CsvHeaderInfo info;
    const bool taobao = expectedKind == KindTaobao4 || expectedKind == KindTaobao5;
    info.fileKind = taobao ? KindTaobao4 : expectedKind;
    info.terminator = DetectLineTerminator(block);

    QStringView firstLine;
    QStringView nameLine;
    QStringView englishLine;
    const qsizetype p = info.terminator.isEmpty() ? -1 : block.indexOf(info.terminator);
    if (p >= 0) {
        firstLine = nameLine = block.left(p);
        info.bodyStart = p + info.terminator.size();
        if (taobao && firstLine.contains(u"version")) {
            // 5.x: a version line, the English names, then the Chinese names.
            info.fileKind = KindTaobao5;
            int breakLength = 0;
            const qsizetype end2 = FindLineBreak(block, info.bodyStart, breakLength);
            // Taken before the next search overwrites breakLength. For a 12-character version line
            // and two 9-character name lines, all ending in CRLF, bodyStart is 14, end2 23, start3
            // 25, end3 34, and the body starts at 36.
            const qsizetype start3 = end2 + breakLength;
            const qsizetype end3 = end2 < 0 ? -1 : FindLineBreak(block, start3, breakLength);
            if (end3 < 0) {
                // An incomplete 5.x header must not fall back to the version line as its names;
                // with no names it is refused below.
                nameLine = QStringView();
            } else {
                englishLine = block.mid(info.bodyStart, end2 - info.bodyStart);
                nameLine = block.mid(start3, end3 - start3);
                info.bodyStart = end3 + breakLength;
            }
        }
    }
    // A first line without TABs but with commas comes from a spreadsheet
    // program; a 5.x version line with neither leaves it to the name line.
    const QStringView decider = (firstLine.contains(QLatin1Char('\t')) || firstLine.contains(QLatin1Char(',')))
        ? firstLine
        : nameLine;
    // A TAB outweighs commas, so a TAB-separated header with a comma inside a name keeps the TAB.
    if (!decider.contains(QLatin1Char('\t')) && decider.contains(QLatin1Char(',')))
        info.separator = QLatin1Char(',');

    info.names = splitNames(nameLine, info.separator);
    if (!englishLine.isEmpty())
        info.englishNames = splitNames(englishLine, info.separator);
    info.headerLine = info.names.join(QLatin1Char('\t'));

    const QString title = taobao ? kTitleTaobao : kTitlePaipai;
    const QStringList columns = importColumnsOf(info.fileKind);
    if (!storeColumnsOfHeader(info.fileKind, info.names, info.englishNames, columns).contains(title))
        info.status = taobao ? CsvHeaderInfo::NotTaobao : CsvHeaderInfo::NotPaipai;
    return info;
}

// Empty names between TABs are kept to hold their positions: "a\t\tb" gives "a", "" and "b". A TAB
// at the very end adds no name, and line breaks separate names just as TABs do.
QStringList SplitHeaderNames(const QString &headerLine)
{
    QStringList names;
    qsizetype start = 0;
    const qsizetype n = headerLine.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && headerLine[end] != QLatin1Char('\t') && headerLine[end] != QLatin1Char('\r')
               && headerLine[end] != QLatin1Char('\n'))
            ++end;
        names << headerLine.mid(start, end - start);
        // CRLF is stepped over as one break; otherwise its LF would yield an extra empty name.
        if (end + 1 < n && headerLine[end] == QLatin1Char('\r') && headerLine[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return names;
}

// Commas inside quotes belong to the field, and a doubled quote there stands for one quote:
// a,"b,""c""", gives the two fields a and b,"c". A quote still open at the end takes the rest of
// the line.
QStringList SplitCommaLine(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it to store it. An empty line yields no fields at all.
    if (!field.isEmpty() || !fields.isEmpty())
        fields << field;
    // A trailing empty name (a line ending in a comma) names nothing.
    if (!fields.isEmpty() && fields.back().isEmpty())
        fields.removeLast();
    return fields;
}

// Reads "select [a], b" as "a" and "b". The list is cut at every comma, so it may hold only plain
// or bracketed names, not expressions with commas or aliases.
QStringList ColumnNamesOfSelectList(const QString &selectList)
{
    QString list = selectList.trimmed();
    if (list.startsWith(QStringLiteral("select "), Qt::CaseInsensitive))
        list = list.mid(7);
    QStringList names;
    for (QString name : list.split(QLatin1Char(','))) {
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// The column list must be final before any index is taken: optional columns are removed and the
// two extra ones appended first, since fieldColumns, rules and the special column numbers all
// index into layout.columns. The database target prepares its insert with that same list, so row
// values must follow its order.
ReaderLayout BuildReaderLayout(const CsvHeaderInfo &header)
{
    const DataKind fileKind = header.fileKind;
    ReaderLayout layout;
    layout.fileKind = fileKind;
    layout.separator = header.separator;
    layout.table = TableNameOfKind(fileKind);
    QStringList columns = importColumnsOf(fileKind);
    const QStringList targets = storeColumnsOfHeader(fileKind, header.names, header.englishNames, columns);
    // A header without these optional columns leaves them out of the row set.
    const QString optional[] = {QStringLiteral("视频"), QStringLiteral("闪电发货"), QStringLiteral("市场价格")};
    for (const QString &name : optional) {
        // The third name is optional for Paipai only; other kinds keep that column even when the
        // header lacks it.
        if (name == optional[2] && fileKind != KindPaipai)
            continue;
        if (!targets.contains(name))
            columns.removeAll(name);
    }
    columns << QStringLiteral("cID") << QStringLiteral("选择");
    layout.columns = columns;

    layout.headerCount = int(targets.size());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const int column = targets[i].isEmpty() ? -1 : indexOfName(columns, targets[i]);
        layout.fieldColumns << column;
        if (column >= 0)
            continue;
        // Reports the Chinese name if there is one, else the English one. The second position of a
        // repeated column has no target either, so its name is listed too.
        const QString name = i < header.names.size() && !header.names[i].isEmpty()
            ? header.names[i]
            : (i < header.englishNames.size() ? header.englishNames[i] : QString());
        // The columns left empty on purpose are known, not unknown.
        if (!name.isEmpty() && name != kTaobao5Unread && name != kPaipaiUnread
            && !(i < header.englishNames.size() && header.englishNames[i] == QLatin1String("o2o_bind_service")))
            layout.unknownNames << name;
    }

    const TableDef *table = FindTableDef(layout.table);
    const bool taobao = fileKind == KindTaobao4 || fileKind == KindTaobao5;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i];
        layout.matched << layout.fieldColumns.contains(i);
        const ColumnDef *def = table ? table->column(name) : nullptr;
        const ColumnType type = def ? def->type : ColumnType::Text;
        // The declared type is tested before the name, so the special text rules apply only to
        // columns that are not numbers or flags. A column without a definition counts as text.
        ReaderRule rule = ReaderRule::Text;
        if (type == ColumnType::Integer || type == ColumnType::AutoIncrement)
            rule = ReaderRule::Integer;
        else if (type == ColumnType::Decimal)
            rule = ReaderRule::Decimal;
        else if (type == ColumnType::Bit)
            rule = ReaderRule::Flag;
        else if (taobao && name == QStringLiteral("店铺类目"))
            rule = ReaderRule::ShopCategories;
        else if (taobao && name == QStringLiteral("宝贝属性"))
            rule = ReaderRule::Properties;
        else if (taobao && name == QStringLiteral("宝贝描述"))
            rule = ReaderRule::Description;
        else if (fileKind == KindPaipai && name == QStringLiteral("商品详情"))
            rule = ReaderRule::PaipaiDescription;
        layout.rules << rule;
    }

    layout.titleColumn = indexOfName(columns, NameColumnOfKind(fileKind));
    layout.cidColumn = indexOfName(columns, QStringLiteral("cID"));
    layout.selectColumn = indexOfName(columns, QStringLiteral("选择"));
    // For both families pictureColumns gets five entries in picture order, with -1 for a column
    // the row set lacks. Paipai's first picture column carries no number.
    if (taobao) {
        layout.pictureListColumn = indexOfName(columns, QStringLiteral("新图片"));
        for (int k = 1; k <= 5; ++k)
            layout.pictureColumns << indexOfName(columns, QStringLiteral("图片") + QString::number(k));
    } else if (fileKind == KindPaipai) {
        layout.pictureColumns << indexOfName(columns, QStringLiteral("图片"));
        for (int k = 2; k <= 5; ++k)
            layout.pictureColumns << indexOfName(columns, QStringLiteral("图片") + QString::number(k));
    }
    return layout;
}

// Serves a bare TAB-separated name line: there are no English names, and the title is not checked.
ReaderLayout BuildReaderLayout(DataKind fileKind, const QString &headerLine)
{
    CsvHeaderInfo header;
    header.fileKind = fileKind;
    header.names = cleanNames(SplitHeaderNames(headerLine));
    header.headerLine = headerLine;
    return BuildReaderLayout(header);
}
