#include "core/store/Listings.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"

#include <QSqlQuery>
#include <QVariantList>

#include <iterator>

namespace {

// Taobao Assistant 4.x columns in file order, then the store's picture columns.
const QString kTaobao4Columns = QStringLiteral(
    "select 宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,EMS,快递,付款方式,支付宝,发票,保修,闪电发货,自动重发,放入仓库,橱窗推荐,开始时间,心情故事,宝贝描述,宝贝图片,宝贝属性,团购价,最小团购件数,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名值对,商家编码,销售属性别名,代充类型,宝贝编号,数字ID,宝贝链接,图片1,图片2,图片3,图片4,图片5");
// Taobao Assistant 5.x columns in file order, then the store's picture columns.
const QString kTaobao5Columns = QStringLiteral(
    "select 宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名值对,商家编码,销售属性别名,代充类型,数字ID,本地ID,宝贝分类,账户名称,宝贝状态,闪电发货,新品,食品专项,尺码库,采购地,库存类型,国家地区,库存计数,物流体积,物流重量,退换货承诺,定制工具,无线详情,商品条形码,sku条形码,七天退货,宝贝卖点,属性值备注,自定义属性值,商品资质,增加商品资质,关联线下服务,图片1,图片2,图片3,图片4,图片5");
// Paipai Assistant columns in file order.
const QString kPaipaiColumns = QStringLiteral(
    "SELECT id, 商品名称, 出售方式, 商品类目, 店铺类目, 商品数量, 商品重量, 有效期, 定时上架, 新旧程度, 价格, 加价幅度, 省, 市, 运费承担, 平邮, 快递, EMS,市场价格,购买限制, 付款方式, 有发票, 有保修, 支持财付通, 自动重发, 错误原因, 图片, 图片2, 图片3, 图片4, 图片5, 商品详情, 上架选项, 皮肤风格, 属性, 诚保, 假一陪三, 橱窗, 库存属性, 产品ID, 商家编码, 尺码对照表, 版本,货到付款运费模板,快速发货,[7天免邮包退]");
// General-format columns in file order.
const QString kGeneralColumns = QStringLiteral(
    "SELECT 商品名称,商品数量,商品价格,图片1,图片2,图片3,图片4,图片5,商品描述,新旧程度,出售方式,加价幅度,省,市,有效期,运费承担,平邮,EMS,快递,付款方式,发票,保修,自动重发,橱窗,上架选项,上架时间,商家编码");

// Runs one statement per listing table, stopping at the first that fails.
bool runPerListingTable(const Database &db, const QString &head, const QString &tail,
                        QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        for (const QString &table : ListingTables())
            db.exec(head + table + tail);
    });
}

// "选择=<value> WHERE <condition> AND" of a selection mode, to be followed
// by the rows' own condition. Checking and unchecking skip the rows that
// already hold the value; inverting writes 0 and -1 themselves, so that the
// bit column's mending has nothing to do.
QString selectionAssignment(SelectionMode mode)
{
    switch (mode) {
    case SelectCheck:
        return QStringLiteral("选择=-1 WHERE 选择<>-1 AND");
    case SelectInvert:
        return QStringLiteral("选择=CASE WHEN 选择<>0 THEN 0 ELSE -1 END WHERE");
    case SelectUncheck:
        break;
    }
    return QStringLiteral("选择=0 WHERE 选择<>0 AND");
}

QString exportWhereClause(int categoryId, RowRange range)
{
    QString where = QStringLiteral("  where 1= 1");
    if (categoryId != 0)
        where += QStringLiteral(" and cID= ") + QString::number(categoryId);
    else // all categories: the visible ones; a hidden one is an unfinished import
        where += QStringLiteral(" and cID in (select cID from Category where isVisible<>0)");
    if (range == CheckedRows)
        where += QStringLiteral(" and 选择= -1");
    return where;
}

} // namespace

const QStringList &ListingTables()
{
    static const QStringList tables = {QStringLiteral("BaseData"), QStringLiteral("BabyData"),
                                       QStringLiteral("PPData"), QStringLiteral("YAData")};
    return tables;
}

namespace {

struct KindNames
{
    const char16_t *table;
    const char16_t *key;
    const char16_t *name;
};

// Table, key column and title column per data kind 0..4; the last entry
// answers for any other kind.
const KindNames kKindNames[] = {
    {u"BaseData", u"bID", u"商品名称"},
    {u"BabyData", u"ID", u"宝贝名称"},
    {u"BabyNewData", u"bID", u"宝贝名称"},
    {u"PPData", u"pID", u"商品名称"},
    {u"YaData", u"ID", u"宝贝名称"},
    {u"YaData", u"bID", u"商品名称"},
};

const KindNames &namesOfKind(DataKind kind)
{
    const int last = int(std::size(kKindNames)) - 1;
    return kKindNames[kind >= 0 && kind < last ? kind : last];
}

} // namespace

ViewCode ViewCodeOfStored(int stored)
{
    // The enum has a fixed underlying type, so an unknown code survives the
    // round trip to the tree and back unchanged.
    return static_cast<ViewCode>(stored);
}

ExportFormat ExportFormatOfStored(int stored, ExportFormat fallback)
{
    return stored >= FormatTaobao4 && stored <= FormatGeneral ? static_cast<ExportFormat>(stored) : fallback;
}

QString TableNameOfKind(DataKind kind)
{
    return QString::fromUtf16(namesOfKind(kind).table);
}

QString KeyColumnOfKind(DataKind kind)
{
    return QString::fromUtf16(namesOfKind(kind).key);
}

QString NameColumnOfKind(DataKind kind)
{
    return QString::fromUtf16(namesOfKind(kind).name);
}

DataKind KindOfViewCode(ViewCode viewCode)
{
    switch (viewCode) {
    case ViewGeneral:
        return KindGeneral;
    case ViewTaobao:
        return KindTaobao4;
    case ViewPaipai:
        return KindPaipai;
    default:
        return KindYoua;
    }
}

DataKind KindOfExportFormat(ExportFormat format)
{
    switch (format) {
    case FormatTaobao4:
        return KindTaobao4;
    case FormatTaobao5:
        return KindTaobao5;
    case FormatPaipai:
        return KindPaipai;
    default:
        return KindGeneral;
    }
}

QString ColumnListOfKind(DataKind kind, bool forExport)
{
    switch (kind) {
    case KindTaobao4:
    case KindTaobao5: {
        QString list = kind == KindTaobao4 ? kTaobao4Columns : kTaobao5Columns;
        if (forExport) {
            // The store's own picture columns are not part of the file.
            list.truncate(list.indexOf(QStringLiteral(",图片1")));
            if (kind == KindTaobao4)
                list.remove(QStringLiteral("闪电发货,"));
        }
        return list;
    }
    case KindPaipai:
        return kPaipaiColumns;
    default:
        return kGeneralColumns;
    }
}

bool HasListings(const Database &db, DataKind kind, int categoryId, bool &hasRows, QString &errorText)
{
    hasRows = false;
    const QString table = TableNameOfKind(kind == KindTaobao5 ? KindTaobao4 : kind);
    return RunStoreCall(errorText, [&] {
        hasRows = db.scalar(QStringLiteral("Select Count(0) from ") + table + QStringLiteral(" where cID=")
                            + QString::number(categoryId))
                      .toLongLong()
            > 0;
    });
}

bool ClearSelection(const Database &db, int categoryId, QString &errorText)
{
    // Rows already unchecked are left alone: rewriting them costs a full write
    // of every page the category's rows sit on.
    return runPerListingTable(db, QStringLiteral("Update "),
                              QStringLiteral(" Set 选择=0 where cID=") + QString::number(categoryId)
                                  + QStringLiteral(" and 选择<>0"),
                              errorText);
}

bool SetSelection(const Database &db, const QList<int> &listingIds, SelectionMode mode, QString &errorText)
{
    QString list;
    if (!CheckedIdList(listingIds, list, errorText))
        return false;
    const QString set = QStringLiteral(" Set ") + selectionAssignment(mode) + QStringLiteral(" bID in (");
    return runPerListingTable(db, QStringLiteral("Update "), set + list + QLatin1Char(')'), errorText);
}

bool SetSelectionOfRows(const Database &db, const QString &fromWhere, const QVariantList &values,
                        SelectionMode mode, bool &rowsFound, QString &errorText)
{
    rowsFound = false;
    // Each table's rows are matched to the view's by listing id, row by row:
    // a table without rows of the view costs nothing (an IN list would first
    // gather every id of the view for each table).
    const QString viewRow = QStringLiteral(" AND bID = listing_row.bID)");
    return RunStoreCall(errorText, [&] {
        rowsFound = db.scalar(QStringLiteral("SELECT 1") + fromWhere + QStringLiteral(" LIMIT 1"), values).isValid();
        if (!rowsFound)
            return;
        if (db.scalar(QStringLiteral("SELECT 1") + fromWhere + QStringLiteral(" AND bID IS NULL LIMIT 1"), values)
                .isValid())
            throw StoreError(QStringLiteral("Invalid id list: a row without a listing id"));
        const QString set = QStringLiteral(" AS listing_row SET ") + selectionAssignment(mode)
            + QStringLiteral(" EXISTS (SELECT 1") + fromWhere + viewRow;
        for (const QString &table : ListingTables())
            db.exec(QStringLiteral("UPDATE ") + table + set, values);
    });
}

bool DeleteListings(const Database &db, const QList<int> &listingIds, QString &errorText)
{
    QString list;
    if (!CheckedIdList(listingIds, list, errorText))
        return false;
    return runPerListingTable(db, QStringLiteral("Delete From "),
                              QStringLiteral(" Where bID in (") + list + QLatin1Char(')'), errorText);
}

bool CountExportRows(const Database &db, DataKind kind, int categoryId, RowRange range, int &count,
                     QString &errorText)
{
    count = 0;
    return RunStoreCall(errorText, [&] {
        count = db.scalar(QStringLiteral("select count(*) from ")
                          + TableNameOfKind(kind == KindTaobao5 ? KindTaobao4 : kind)
                          + exportWhereClause(categoryId, range))
                    .toInt();
    });
}

QString ExportRowsStatement(DataKind kind, int categoryId, RowRange range, const QString &columns,
                            const QString &source)
{
    // By category, then in the order rows were added: what SQLite's category
    // index gives by itself, and PostgreSQL only when asked.
    return (columns.isEmpty() ? ColumnListOfKind(kind, true) : columns) + QStringLiteral(" from ")
        + (source.isEmpty() ? TableNameOfKind(kind) : source) + exportWhereClause(categoryId, range)
        + QStringLiteral(" order by cID, ") + KeyColumnOfKind(kind);
}
