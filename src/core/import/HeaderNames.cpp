#include "core/import/HeaderNames.h"

#include <QHash>

namespace {

enum AliasKinds : unsigned {
    Taobao4 = 1,
    Taobao5 = 2,
    Paipai = 4,
};

struct HeaderAlias
{
    const char16_t *name;   // as producers write it
    const char16_t *column; // the store column
    unsigned kinds;
};

// Every variant of a column name met in files that other programs write.
const HeaderAlias kAliases[] = {
    // the assistant's own 4.x files, and a .NET shop system's Taobao 4.x export
    {u"发布时间", u"开始时间", Taobao4 | Taobao5},
    // every assistant layout, and every shop system's Taobao export
    {u"用户输入名-值对", u"用户输入名值对", Taobao4 | Taobao5},
    // .NET and Java shop systems' and crawlers' Taobao 5.x exports
    {u"用户名称", u"账户名称", Taobao5},
    // .NET and Java shop systems' and crawlers' Taobao 5.x exports
    {u"sku 条形码", u"sku条形码", Taobao5},
    // .NET and Java shop systems' and crawlers' Taobao 5.x exports
    {u"7天退货", u"七天退货", Taobao5},
    // a .NET shop system's Taobao 5.x export that puts the description third
    {u"邮费模板", u"邮费模版ID", Taobao5},
    // a Java crawler's comma-separated Taobao 5.x export
    {u"邮费模板ID", u"邮费模版ID", Taobao5},
    // a Java crawler's comma-separated Taobao 5.x export
    {u"橱柜推荐", u"橱窗推荐", Taobao5},
    // a .NET shop system's Taobao 5.x export with explained names
    {u"宝贝卖点(摘要)", u"宝贝卖点", Taobao5},
    // a .NET shop system's Taobao 5.x export with explained names
    {u"无线详情(手机详情描述)", u"无线详情", Taobao5},
    // .NET shop systems' Paipai exports with quoted names
    {u"市场价", u"市场价格", Paipai},
};

// Line 2 of a Taobao 5.x header: the English name of each store column.
const HeaderAlias kEnglishNames[] = {
    {u"title", u"宝贝名称", Taobao5},
    {u"cid", u"宝贝类目", Taobao5},
    {u"seller_cids", u"店铺类目", Taobao5},
    {u"stuff_status", u"新旧程度", Taobao5},
    {u"location_state", u"省", Taobao5},
    {u"location_city", u"城市", Taobao5},
    {u"item_type", u"出售方式", Taobao5},
    {u"price", u"宝贝价格", Taobao5},
    {u"auction_increment", u"加价幅度", Taobao5},
    {u"num", u"宝贝数量", Taobao5},
    {u"valid_thru", u"有效期", Taobao5},
    {u"freight_payer", u"运费承担", Taobao5},
    {u"post_fee", u"平邮", Taobao5},
    {u"ems_fee", u"EMS", Taobao5},
    {u"express_fee", u"快递", Taobao5},
    {u"has_invoice", u"发票", Taobao5},
    {u"has_warranty", u"保修", Taobao5},
    {u"approve_status", u"放入仓库", Taobao5},
    {u"has_showcase", u"橱窗推荐", Taobao5},
    {u"list_time", u"开始时间", Taobao5},
    {u"description", u"宝贝描述", Taobao5},
    {u"cateProps", u"宝贝属性", Taobao5},
    {u"postage_id", u"邮费模版ID", Taobao5},
    {u"has_discount", u"会员打折", Taobao5},
    {u"modified", u"修改时间", Taobao5},
    {u"upload_fail_msg", u"上传状态", Taobao5},
    {u"picture_status", u"图片状态", Taobao5},
    {u"auction_point", u"返点比例", Taobao5},
    {u"picture", u"新图片", Taobao5},
    {u"video", u"视频", Taobao5},
    {u"skuProps", u"销售属性组合", Taobao5},
    {u"inputPids", u"用户输入ID串", Taobao5},
    {u"inputValues", u"用户输入名值对", Taobao5},
    {u"outer_id", u"商家编码", Taobao5},
    {u"propAlias", u"销售属性别名", Taobao5},
    {u"auto_fill", u"代充类型", Taobao5},
    {u"num_id", u"数字ID", Taobao5},
    {u"local_cid", u"本地ID", Taobao5},
    {u"navigation_type", u"宝贝分类", Taobao5},
    {u"user_name", u"账户名称", Taobao5},
    {u"syncStatus", u"宝贝状态", Taobao5},
    {u"is_lighting_consigment", u"闪电发货", Taobao5},
    {u"is_xinpin", u"新品", Taobao5},
    {u"foodparame", u"食品专项", Taobao5},
    // a .NET shop system's Taobao 5.x export
    {u"foodparam", u"食品专项", Taobao5},
    {u"features", u"尺码库", Taobao5},
    {u"buyareatype", u"采购地", Taobao5},
    {u"global_stock_type", u"库存类型", Taobao5},
    {u"global_stock_country", u"国家地区", Taobao5},
    {u"sub_stock_type", u"库存计数", Taobao5},
    {u"item_size", u"物流体积", Taobao5},
    {u"item_weight", u"物流重量", Taobao5},
    {u"sell_promise", u"退换货承诺", Taobao5},
    {u"custom_design_flag", u"定制工具", Taobao5},
    {u"wireless_desc", u"无线详情", Taobao5},
    {u"barcode", u"商品条形码", Taobao5},
    {u"sku_barcode", u"sku条形码", Taobao5},
    {u"newprepay", u"七天退货", Taobao5},
    {u"subtitle", u"宝贝卖点", Taobao5},
    {u"cpv_memo", u"属性值备注", Taobao5},
    {u"input_custom_cpv", u"自定义属性值", Taobao5},
    {u"qualification", u"商品资质", Taobao5},
    {u"add_qualification", u"增加商品资质", Taobao5},
    {u"o2o_bind_service", u"关联线下服务", Taobao5},
};

unsigned aliasKindOf(DataKind kind)
{
    switch (kind) {
    case KindTaobao4:
        return Taobao4;
    case KindTaobao5:
        return Taobao5;
    case KindPaipai:
        return Paipai;
    default:
        return 0;
    }
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000) || c == QChar(0xA0) || c == QChar(0xFEFF);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString CleanHeaderName(const QString &name)
{
    QString clean = trimBlanks(name);
    if (clean.size() >= 2 && clean.front() == QLatin1Char('"') && clean.back() == QLatin1Char('"'))
        clean = trimBlanks(clean.mid(1, clean.size() - 2));
    return clean;
}

QString StoreColumnOfHeaderName(DataKind kind, const QString &name, const QStringList &columns)
{
    const bool taobao = kind == KindTaobao4 || kind == KindTaobao5;
    if (columns.contains(name))
        return name;
    const unsigned mask = aliasKindOf(kind);
    for (const HeaderAlias &alias : kAliases) {
        if ((alias.kinds & mask) && name == QStringView(alias.name)) {
            const QString column = QString::fromUtf16(alias.column);
            return columns.contains(column) ? column : QString();
        }
    }
    if (taobao && name.contains(QLatin1Char('-'))) {
        QString bare = name;
        bare.remove(QLatin1Char('-'));
        return StoreColumnOfHeaderName(kind, bare, columns);
    }
    return QString();
}

QString StoreColumnOfEnglishName(const QString &name)
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const HeaderAlias &entry : kEnglishNames)
            map.insert(QString::fromUtf16(entry.name), QString::fromUtf16(entry.column));
        return map;
    }();
    return table.value(name);
}
