#include "core/import/CsvLayouts.h"

#include "core/store/Listings.h"
#include "core/store/TableDefs.h"

namespace {

const QString kTitleTaobao = QStringLiteral("宝贝名称");
const QString kTitlePaipai = QStringLiteral("商品名称");
const QString kTaobao5Cut = QStringLiteral("关联线下服务");
const QString kPaipaiCut = QStringLiteral("7天免邮包退");

// The header cut just before the first occurrence of name; unchanged when the
// header does not hold it.
QString cutBefore(const QString &header, const QString &name)
{
    const qsizetype at = header.indexOf(name);
    return at < 0 ? header : header.left(at);
}

int indexOfName(const QStringList &columns, const QString &name)
{
    return int(columns.indexOf(name));
}

} // namespace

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

CsvHeaderInfo ReadCsvHeader(QStringView block, DataKind expectedKind)
{
    CsvHeaderInfo info;
    const bool taobao = expectedKind == KindTaobao4 || expectedKind == KindTaobao5;
    info.fileKind = taobao ? KindTaobao4 : expectedKind;
    info.terminator = DetectLineTerminator(block);

    QString header;
    qsizetype p = info.terminator.isEmpty() ? -1 : block.indexOf(info.terminator);
    if (p >= 0) {
        header = block.left(p).toString();
        info.bodyStart = p + info.terminator.size();
        if (taobao && header.contains(QStringLiteral("version"))) {
            // 5.x: a version line, the English names, then the Chinese names.
            info.fileKind = KindTaobao5;
            int breakLength = 0;
            const qsizetype end2 = FindLineBreak(block, info.bodyStart, breakLength);
            const qsizetype start3 = end2 + breakLength;
            const qsizetype end3 = end2 < 0 ? -1 : FindLineBreak(block, start3, breakLength);
            if (end3 < 0) {
                header.clear();
            } else {
                header = block.mid(start3, end3 - start3).toString();
                info.bodyStart = end3 + breakLength;
            }
        }
    }

    if (taobao) {
        if (!header.contains(kTitleTaobao)) {
            info.status = CsvHeaderInfo::NotTaobao;
            return info;
        }
        if (info.fileKind == KindTaobao5)
            header = cutBefore(header, kTaobao5Cut);
        else
            header.replace(QStringLiteral("发布时间"), QStringLiteral("开始时间"));
        header.remove(QLatin1Char('-'));
    } else {
        if (!header.contains(kTitlePaipai)) {
            info.status = CsvHeaderInfo::NotPaipai;
            return info;
        }
        header = cutBefore(header, kPaipaiCut);
    }
    info.headerLine = header;
    return info;
}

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
        if (end + 1 < n && headerLine[end] == QLatin1Char('\r') && headerLine[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return names;
}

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

ReaderLayout BuildReaderLayout(DataKind fileKind, const QString &headerLine)
{
    ReaderLayout layout;
    layout.fileKind = fileKind;
    layout.table = TableNameOfKind(fileKind);
    QStringList columns = ColumnNamesOfSelectList(ColumnListOfKind(fileKind, false));
    // A header without these optional columns leaves them out of the row set.
    const QString optional[] = {QStringLiteral("视频"), QStringLiteral("闪电发货"), QStringLiteral("市场价格")};
    for (const QString &name : optional) {
        if (name == optional[2] && fileKind != KindPaipai)
            continue;
        if (!headerLine.contains(name))
            columns.removeAll(name);
    }
    columns << QStringLiteral("cID") << QStringLiteral("选择");
    layout.columns = columns;

    const QStringList header = SplitHeaderNames(headerLine);
    layout.headerCount = int(header.size());
    const TableDef *table = FindTableDef(layout.table);
    const bool taobao = fileKind == KindTaobao4 || fileKind == KindTaobao5;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i];
        layout.matched << (i < header.size() && header[i] == name);
        const ColumnDef *def = table ? table->column(name) : nullptr;
        const ColumnType type = def ? def->type : ColumnType::Text;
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

    if (fileKind == KindTaobao5)
        layout.cutColumn = indexOfName(columns, kTaobao5Cut);
    else if (fileKind == KindPaipai)
        layout.cutColumn = indexOfName(columns, kPaipaiCut);
    layout.titleColumn = indexOfName(columns, NameColumnOfKind(fileKind));
    layout.cidColumn = indexOfName(columns, QStringLiteral("cID"));
    layout.selectColumn = indexOfName(columns, QStringLiteral("选择"));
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
