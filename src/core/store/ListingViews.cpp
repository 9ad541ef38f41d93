/*
 * Defines what the three listing grids show and opens, refreshes and filters them. The column
 * lists and kGrids feed the ListingModels constructor, which sets up one SqlGridModel per entry
 * and sends cell edits through ApplyListingEdits. open picks a category's rows and refresh reruns
 * the statements; both then move each grid to a row and stop at the first failure, leaving earlier
 * grids already changed. The entries of kGrids must keep their order, since general(), taobao()
 * and paipai() address the models by index.
 */
#include "core/store/ListingViews.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/ListingEdits.h"
#include "core/store/IdList.h"
#include "core/store/SqlGridModel.h"

namespace {

// Names are cut at the commas and not trimmed, so a space after a comma would become part of a
// column name.
QStringList splitNames(const char16_t *names)
{
    return QString::fromUtf16(names).split(QLatin1Char(','));
}

struct GridSpec
{
    ViewCode viewCode;
    const char16_t *table;
    const char16_t *key;
    // The column open() searches for its locate value, kept apart from the model's key and from
    // refresh()'s column. For Paipai, open() looks in ID but refresh() in PID, so the two calls
    // need different values for the same row.
    const char16_t *openKey;
    const char16_t *refreshKey;
    const char16_t *order;
};

const GridSpec kGrids[] = {
    {ViewGeneral, u"BaseData", u"bID", u"bID", u"bID", u"[bID]"},
    {ViewTaobao, u"BabyData", u"ID", u"ID", u"ID", u"[ID]"},
    {ViewPaipai, u"PPData", u"pID", u"ID", u"PID", u"[ID]"},
};

// Relies on the selector numbers equalling the view codes (TaobaoGrid and ViewTaobao are both 2)
// and on no view code being 0, which selects every grid. Renumber both enums together.
bool selected(ListingGridSelector selector, ViewCode viewCode)
{
    return selector == AllListingGrids || int(selector) == int(viewCode);
}

} // namespace

QStringList ListingViewColumns(ViewCode viewCode)
{
    switch (viewCode) {
    case ViewGeneral:
        return splitNames(u"选择,商品名称,商品数量,商品价格,图片1,图片2,图片3,图片4,图片5,商品描述,新旧程度,出售方式,"
                          u"加价幅度,省,市,有效期,运费承担,平邮,EMS,快递,付款方式,发票,保修,自动重发,橱窗,上架选项,"
                          u"上架时间,商家编码,bID,cID");
    case ViewTaobao:
        // Position matters beyond display: EditableListingColumns makes everything from 闪电发货 to
        // the end editable, so a column appended here becomes editable too.
        return splitNames(u"选择,宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
                          u"运费承担,平邮,EMS,快递,付款方式,支付宝,发票,保修,自动重发,放入仓库,橱窗推荐,发布时间,心情故事,"
                          u"宝贝描述,宝贝图片,宝贝属性,团购价,最小团购件数,邮费模版ID,会员打折,修改时间,上传状态,图片状态,"
                          u"返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名值对,商家编码,销售属性别名,代充类型,"
                          u"宝贝编号,数字ID,宝贝链接,ID,闪电发货,开始时间,本地ID,宝贝分类,账户名称,宝贝状态,新品,食品专项,"
                          u"尺码库,采购地,库存类型,国家地区,库存计数,物流体积,物流重量,退换货承诺,定制工具,无线详情,"
                          u"商品条形码,sku条形码,七天退货,宝贝卖点,属性值备注,自定义属性值,商品资质,增加商品资质,关联线下服务");
    case ViewPaipai:
        return splitNames(u"选择,id,商品名称,出售方式,商品类目,店铺类目,商品数量,商品重量,有效期,定时上架,新旧程度,价格,"
                          u"加价幅度,省,市,运费承担,平邮,快递,EMS,购买限制,付款方式,有发票,有保修,支持财付通,自动重发,"
                          u"错误原因,图片,图片2,图片3,图片4,图片5,商品详情,上架选项,皮肤风格,属性,诚保,假一陪三,橱窗,"
                          u"库存属性,产品ID,商家编码,尺码对照表,版本,pID,bID,cID");
    default:
        return {};
    }
}

QStringList EditableListingColumns(ViewCode viewCode)
{
    switch (viewCode) {
    case ViewGeneral:
        return splitNames(u"商品名称,商品数量,商品价格,图片1,图片2,图片3,图片4,图片5,新旧程度,出售方式,运费承担,上架选项,"
                          u"商家编码");
    case ViewTaobao: {
        const QStringList columns = ListingViewColumns(ViewTaobao);
        // The tail starts at 闪电发货, which must therefore stay in the view's list. ID stands just
        // before it and remains read-only, while 本地ID comes after it and can be edited. The
        // columns named here all stand before it, so none appears twice.
        return splitNames(u"宝贝名称,店铺类目,新旧程度,出售方式,宝贝价格,宝贝数量,运费承担,放入仓库,新图片,商家编码")
            + columns.mid(columns.indexOf(QStringLiteral("闪电发货")));
    }
    case ViewPaipai:
        return splitNames(u"商品名称,出售方式,店铺类目,商品数量,新旧程度,价格,运费承担,图片,图片2,图片3,图片4,图片5,"
                          u"上架选项,商家编码");
    default:
        return {};
    }
}

// The same meaning has a different code in each view: 二手 is the text itself in the general view,
// the number 1 in Taobao and the string "2" in Paipai. An unknown view or column falls through to
// the empty list.
QList<CodedValue> CodedColumnValues(ViewCode viewCode, const QString &column)
{
    const QString condition = QStringLiteral("新旧程度");
    const QString saleType = QStringLiteral("出售方式");
    const QString freight = QStringLiteral("运费承担");
    // Taobao keeps this state in 放入仓库, so asking its view for 上架选项 gives no values.
    const QString listing = viewCode == ViewTaobao ? QStringLiteral("放入仓库") : QStringLiteral("上架选项");
    // The general format stores the meaning itself, so code and meaning are the same text.
    auto texts = [](std::initializer_list<const char16_t *> meanings) {
        QList<CodedValue> values;
        for (const char16_t *m : meanings)
            values.append({QString::fromUtf16(m), QString::fromUtf16(m)});
        return values;
    };
    // Codes keep the type they are written with: Taobao mixes numbers with the letters of 出售方式,
    // while Paipai's are all strings.
    auto coded = [](std::initializer_list<std::pair<QVariant, const char16_t *>> pairs) {
        QList<CodedValue> values;
        for (const auto &p : pairs)
            values.append({p.first, QString::fromUtf16(p.second)});
        return values;
    };
    const QVariant fixedPrice = QStringLiteral("b");
    const QVariant auction = QStringLiteral("a");
    switch (viewCode) {
    case ViewGeneral:
        if (column == condition)
            return texts({u"全新", u"二手", u"闲置"});
        if (column == saleType)
            return texts({u"一口价", u"拍卖"});
        if (column == freight)
            return texts({u"卖家", u"买家", u"模板"});
        if (column == listing)
            return texts({u"立即", u"仓库", u"定时"});
        break;
    case ViewTaobao:
        if (column == condition)
            return coded({{0, u"全新"}, {1, u"二手"}, {2, u"闲置"}});
        if (column == saleType)
            return coded({{fixedPrice, u"一口价"}, {auction, u"拍卖"}});
        // The numbers run opposite to Paipai's: 卖家 is 2 here and "1" there. There is also no 模板
        // entry.
        if (column == freight)
            return coded({{2, u"卖家"}, {1, u"买家"}});
        if (column == listing)
            return coded({{0, u"立即"}, {-2, u"仓库"}, {-1010, u"定时"}});
        break;
    case ViewPaipai:
        // Paipai has no code for 闲置, so a general value of that kind has no counterpart in this
        // list.
        if (column == condition)
            return coded({{QStringLiteral("1"), u"全新"}, {QStringLiteral("2"), u"二手"}});
        if (column == saleType)
            return coded({{fixedPrice, u"一口价"}, {auction, u"拍卖"}});
        if (column == freight)
            return coded({{QStringLiteral("1"), u"卖家"}, {QStringLiteral("2"), u"买家"}, {QStringLiteral("3"), u"模板"}});
        if (column == listing)
            return coded({{QStringLiteral("1"), u"立即"}, {QStringLiteral("2"), u"仓库"}, {QStringLiteral("3"), u"定时"}});
        break;
    }
    return {};
}

// Every code other than Taobao's, unknown ones included, gets 商品名称.
QString ListingTitleColumn(ViewCode viewCode)
{
    return viewCode == ViewTaobao ? QStringLiteral("宝贝名称") : QStringLiteral("商品名称");
}

// Both m_db and the cell writers refer to the caller's Database without owning it, so it must
// outlive this object.
ListingModels::ListingModels(const Database &db, QObject *parent)
    : QObject(parent), m_db(db)
{
    // The count must match both kGrids and the m_models array; a further grid means changing all
    // three.
    for (int i = 0; i < 3; ++i) {
        const GridSpec &grid = kGrids[i];
        m_models[i] = std::make_unique<SqlGridModel>(db);
        SqlGridModel &model = *m_models[i];
        model.setTable(QString::fromUtf16(grid.table), ListingViewColumns(grid.viewCode),
                       QString::fromUtf16(grid.key));
        model.setCheckColumn(QStringLiteral("选择"));
        model.setEditableColumns(EditableListingColumns(grid.viewCode));
        // An edit reaches the listing's rows in the other tables.
        model.setCellWriter([&db](const QList<ListingFieldEdit> &edits, QString &errorText) {
            return ApplyListingEdits(db, edits, errorText);
        });
    }
}

// Defined here because the header only declares SqlGridModel, and unique_ptr needs the full type
// to delete it.
ListingModels::~ListingModels() = default;

bool ListingModels::open(int categoryId, const QVariant &locateValue, ListingGridSelector selector,
                         QString &errorText)
{
    errorText.clear();
    // The single category is the default, and also the fallback when the subtree is empty or its
    // id list is refused.
    QString where = QStringLiteral("[cID] = ?");
    QVariantList params{categoryId};
    if (m_includeSubcategories) {
        QList<int> subtree;
        QString list;
        if (!GetSubtreeIds(m_db, categoryId, subtree, errorText))
            return false;
        // The list is made of the store's own ids; a category without a row
        // shows nothing, as with the single id.
        if (!subtree.isEmpty() && CheckedIdList(subtree, list, errorText)) {
            where = QStringLiteral("[cID] in (") + list + QLatin1Char(')');
            // The id list is written into the text and leaves no placeholder, so the bound
            // category id has to go.
            params.clear();
        }
        // A refused id list only means falling back to the single category, so its message must
        // not remain beside a successful result.
        errorText.clear();
    }
    for (int i = 0; i < 3; ++i) {
        const GridSpec &grid = kGrids[i];
        if (!selected(selector, grid.viewCode))
            continue;
        SqlGridModel &model = *m_models[i];
        // Receives the position from locate and is not read afterwards; only the returned bool
        // decides whether the call goes on.
        int row = -1;
        // The order counts: locate runs only after open has succeeded, so it searches the new
        // category's rows.
        if (!model.open(where, params, QString::fromUtf16(grid.order), errorText)
            || !model.locate(QString::fromUtf16(grid.openKey), locateValue, row, errorText))
            return false;
    }
    return true;
}

// Takes no category: each model repeats its own statement, so a changed sub-category setting does
// not show here.
bool ListingModels::refresh(const QVariant &locateValue, ListingGridSelector selector, QString &errorText)
{
    errorText.clear();
    for (int i = 0; i < 3; ++i) {
        const GridSpec &grid = kGrids[i];
        if (!selected(selector, grid.viewCode))
            continue;
        SqlGridModel &model = *m_models[i];
        int row = -1;
        if (!model.refresh(errorText) || !model.locate(QString::fromUtf16(grid.refreshKey), locateValue, row, errorText))
            return false;
    }
    return true;
}

// Ignores any grid selection. The title column differs by view, while 商家编码 has the same name in
// all three.
void ListingModels::setQuickFilter(const QString &text)
{
    for (int i = 0; i < 3; ++i)
        m_models[i]->setQuickFilter({ListingTitleColumn(kGrids[i].viewCode), QStringLiteral("商家编码")}, text);
}
