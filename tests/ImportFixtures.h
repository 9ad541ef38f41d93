/*
 * Column names tie these helpers together. A header list fixes the column order, row() places
 * values by name in that order, and taobao5HeaderLines() pairs Chinese with English names by
 * position. The caller joins header and rows into one text, which writeCsv() encodes and writes to
 * disk. The fields are separated by tabs, although the name lists below are written with commas.
 */
#pragma once

// Builders of small assistant CSV files for the import tests: the header
// lines of each layout written out in full, rows from name/value pairs, and
// UTF-16LE files with or without the byte-order mark.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace fixture {

// Names are not trimmed, so a space after a comma would become part of the next name.
inline QStringList splitNames(const char *names)
{
    return QString::fromUtf8(names).split(QLatin1Char(','));
}

inline QStringList taobao4Header()
{
    return splitNames("宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
                      "运费承担,平邮,EMS,快递,付款方式,支付宝,发票,保修,闪电发货,自动重发,放入仓库,橱窗推荐,"
                      "开始时间,心情故事,宝贝描述,宝贝图片,宝贝属性,团购价,最小团购件数,邮费模版ID,会员打折,"
                      "修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名值对,"
                      "商家编码,销售属性别名,代充类型,宝贝编号,数字ID,宝贝链接");
}

// Must stay in step with taobao5English(): both have 63 names, and a column added to one needs its
// partner at the same index in the other.
inline QStringList taobao5Header()
{
    return splitNames("宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
                      "运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,"
                      "会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,"
                      "用户输入名值对,商家编码,销售属性别名,代充类型,数字ID,本地ID,宝贝分类,账户名称,宝贝状态,"
                      "闪电发货,新品,食品专项,尺码库,采购地,库存类型,国家地区,库存计数,物流体积,物流重量,"
                      "退换货承诺,定制工具,无线详情,商品条形码,sku条形码,七天退货,宝贝卖点,属性值备注,"
                      "自定义属性值,商品资质,增加商品资质,关联线下服务");
}

// Matched by index, for example 7 for both "price" and "宝贝价格".
inline QStringList taobao5English()
{
    return splitNames("title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,"
                      "auction_increment,num,valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,"
                      "has_warranty,approve_status,has_showcase,list_time,description,cateProps,postage_id,"
                      "has_discount,modified,upload_fail_msg,picture_status,auction_point,picture,video,skuProps,"
                      "inputPids,inputValues,outer_id,propAlias,auto_fill,num_id,local_cid,navigation_type,"
                      "user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,features,buyareatype,"
                      "global_stock_type,global_stock_country,sub_stock_type,item_size,item_weight,sell_promise,"
                      "custom_design_flag,wireless_desc,barcode,sku_barcode,newprepay,subtitle,cpv_memo,"
                      "input_custom_cpv,qualification,add_qualification,o2o_bind_service");
}

// The order differs from the Taobao layouts, with 快递 before EMS here, so tests should address
// columns by name rather than by a shared index.
inline QStringList paipaiHeader()
{
    return splitNames("id,商品名称,出售方式,商品类目,店铺类目,商品数量,商品重量,有效期,定时上架,新旧程度,价格,加价幅度,"
                      "省,市,运费承担,平邮,快递,EMS,市场价格,购买限制,付款方式,有发票,有保修,支持财付通,自动重发,"
                      "错误原因,图片,图片2,图片3,图片4,图片5,商品详情,上架选项,皮肤风格,属性,诚保,假一陪三,橱窗,"
                      "库存属性,产品ID,商家编码,尺码对照表,版本,货到付款运费模板,快速发货,7天免邮包退");
}

// The three 5.x header lines as the writer makes them: line 2 ends with a lone
// LF and holds the English name of each Chinese name (empty for a name the
// layout does not have).
inline QString taobao5HeaderLines(const QStringList &chinese = taobao5Header(),
                                  const QString &line2End = QStringLiteral("\n"))
{
    QStringList english;
    for (const QString &name : chinese) {
        const qsizetype at = taobao5Header().indexOf(name);
        // An unknown name still takes an empty field, so the later English names stay above their
        // Chinese columns.
        english << (at < 0 ? QString() : taobao5English()[at]);
    }
    return QStringLiteral("version 1.00\tFerrymark\t2.07.1\r\n") + english.join(QLatin1Char('\t'))
        + line2End + chinese.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

// One line of fields in header order; columns not in values stay empty.
inline QString row(const QStringList &header, const QHash<QString, QString> &values)
{
    QStringList fields;
    fields.reserve(header.size());
    // A key in values that is not in the header is dropped without notice, so a misspelt column
    // name shows up only as an empty field. Values are not escaped, and the caller adds the line
    // end.
    for (const QString &name : header)
        fields << values.value(name);
    return fields.join(QLatin1Char('\t'));
}

inline QByteArray utf16le(const QString &text, bool byteOrderMark = true)
{
    QByteArray bytes;
    if (byteOrderMark)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        // The low byte goes first whatever the byte order of the machine: "A" (0x0041) becomes 41
        // 00. A character outside the basic plane is two QChars and so takes four bytes.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Creates missing folders and replaces an existing file. A file that cannot be opened or a short
// write fails the running test.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

inline void writeCsv(const QString &path, const QString &text)
{
    writeBytes(path, utf16le(text));
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker lets a test tell an unreadable file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace fixture
