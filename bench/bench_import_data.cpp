// Writes big, realistic assistant CSV files for the import benchmark, and the
// same rows in the shapes the benchmark's floor uses.
//
//   bench_import_data OUT_DIR KIND ROWS [--pictures]
//
// KIND is tb4, tb5 or paipai. Writes into OUT_DIR:
//   KIND-ROWS.csv        the assistant file (UTF-16LE with byte-order mark,
//                        quoted text, a description of about 4 KB of HTML with
//                        Chinese text, doubled quotes and line breaks per row,
//                        five pictures per Taobao row, two per Paipai row)
//   KIND-ROWS.tsv        the same rows as UTF-8 TSV with a header line, the
//                        descriptions on one line (for sqlite3 .import)
//   KIND-ROWS.desc       the descriptions, each padded to 4096 bytes (for
//                        split -b 4096: one file per row)
//   KIND-ROWS/           with --pictures: the picture files the rows name
//                        (NAME.tbi for Taobao, NAME.jpg for Paipai), 2 KB each
//
// The header lines are the assistants' own (5.x: version line, English
// names ended by a lone LF, Chinese names).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Generates repeatable test data: each value depends only on the kind, the column name and the row
// number, so equal arguments give equal files. The header list drives the row loop, which asks
// cell() for a value per column, appends it as it stands to the CSV line and appends a stripped
// copy to the TSV line. The description is then built a second time for the fixed-size record
// file, and the picture files, when asked for, repeat the names that cell() put in the row.
// Failures end the process through fail(), so callers carry on without testing a result.
void fail(const QString &text)
{
    // The temporary stream flushes when it is destroyed at the end of this statement, so the
    // message is out before the exit.
    QTextStream(stderr) << "bench_import_data: " << text << '\n';
    std::exit(1);
}

// Splitting keeps empty parts, so a name's position in the list is its column position. No column
// name may itself contain a comma.
QStringList names(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(','));
}

// The order here is the column order in the file. cell() finds columns by exact name, so a renamed
// entry silently falls through to the empty value there.
const char *const kTaobao4 =
    "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,EMS,快递,"
    "付款方式,支付宝,发票,保修,闪电发货,自动重发,放入仓库,橱窗推荐,开始时间,心情故事,宝贝描述,宝贝图片,宝贝属性,团购价,"
    "最小团购件数,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,"
    "用户输入名-值对,商家编码,销售属性别名,代充类型,宝贝编号,数字ID,宝贝链接";
const char *const kTaobao5 =
    "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,EMS,快递,"
    "发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,"
    "新图片,视频,销售属性组合,用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,数字ID,本地ID,宝贝分类,"
    "账户名称,宝贝状态,闪电发货,新品,食品专项,尺码库,采购地,库存类型,国家地区,库存计数,物流体积,物流重量,退换货承诺,"
    "定制工具,无线详情,商品条形码,sku条形码,七天退货,宝贝卖点,属性值备注,自定义属性值,商品资质,增加商品资质,关联线下服务";
// Runs parallel to kTaobao5: entry n names the same column in both, for example the fifteenth is
// express_fee here and 快递 there. Both hold 63 names and nothing checks that they agree, so add,
// remove or move entries in both together.
const char *const kTaobao5English =
    "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,auction_increment,num,"
    "valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,has_warranty,approve_status,has_showcase,"
    "list_time,description,cateProps,postage_id,has_discount,modified,upload_fail_msg,picture_status,auction_point,"
    "picture,video,skuProps,inputPids,inputValues,outer_id,propAlias,auto_fill,num_id,local_cid,navigation_type,"
    "user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,features,buyareatype,global_stock_type,"
    "global_stock_country,sub_stock_type,item_size,item_weight,sell_promise,custom_design_flag,wireless_desc,barcode,"
    "sku_barcode,newprepay,subtitle,cpv_memo,input_custom_cpv,qualification,add_qualification,o2o_bind_service";
const char *const kPaipai =
    "id,商品名称,出售方式,商品类目,店铺类目,商品数量,商品重量,有效期,定时上架,新旧程度,价格,加价幅度,省,市,运费承担,平邮,"
    "快递,EMS,市场价格,购买限制,付款方式,有发票,有保修,支持财付通,自动重发,错误原因,图片,图片2,图片3,图片4,图片5,"
    "商品详情,上架选项,皮肤风格,属性,诚保,假一陪三,橱窗,库存属性,产品ID,商家编码,尺码对照表,版本,货到付款运费模板,"
    "快速发货,7天免邮包退";

// About 4 KB of description once stored (GB18030): HTML with Chinese text,
// line breaks, and double quotes (doubled in the file).
QString description(int row)
{
    QString html = QStringLiteral("<div class=\"desc\" id=\"d%1\">\r\n").arg(row);
    int paragraph = 0;
    // The size counts UTF-16 units, not bytes; a Chinese character is one unit here but two bytes
    // in GB18030. The test comes before the append, so the text ends up to one paragraph beyond
    // the limit: row 1 stops after 30 paragraphs, at 2995 units with the closing tag.
    while (html.size() < 2900) {
        html += QStringLiteral("<p style=\"color:#333\">第%1段：纯棉面料，舒适透气，适合春夏季节穿着。"
                               "尺码齐全，支持七天无理由退换。Cotton, size S-XL, \"hot\" item %2.</p>\r\n")
                    .arg(++paragraph)
                    .arg(row);
    }
    return html + QStringLiteral("</div>");
}

// Adds the outer quotes only. Quotes inside the text must already be doubled, or the CSV field
// would end early.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString doubledQuotes(QString text)
{
    return text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
}

// The inner quotes are already doubled in the literal, so this goes straight to quoted(); passing
// it through doubledQuotes() as well would give four of each.
QString title(int row)
{
    return QStringLiteral("2013新款韩版修身连衣裙 \"\"热卖\"\" 第%1款").arg(row);
}

// The value of a named column in a row of the kind; empty for columns left empty.
QString cell(const QString &kind, const QString &column, int row)
{
    const bool taobao = kind != QStringLiteral("paipai");
    if (column == QStringLiteral("宝贝名称") || column == QStringLiteral("商品名称"))
        return quoted(title(row));
    if (column == QStringLiteral("宝贝描述") || column == QStringLiteral("商品详情"))
        return quoted(doubledQuotes(description(row)));
    // Runs from 10.50 to 999.50 and then repeats: row 989 gives 999.50 and row 990 gives 10.50
    // again.
    if (column == QStringLiteral("宝贝价格") || column == QStringLiteral("价格"))
        return QStringLiteral("%1.50").arg(10 + row % 990);
    if (column == QStringLiteral("宝贝数量") || column == QStringLiteral("商品数量"))
        return QString::number(1 + row % 200);
    if (column == QStringLiteral("宝贝类目"))
        return QStringLiteral("50010850");
    if (column == QStringLiteral("店铺类目"))
        return quoted(QStringLiteral("%1,%2").arg(1000 + row % 7).arg(2000 + row % 11));
    if (column == QStringLiteral("宝贝属性"))
        return quoted(QStringLiteral("20000:%1;1627207:28341").arg(row % 50));
    if (column == QStringLiteral("省"))
        return quoted(QStringLiteral("浙江"));
    if (column == QStringLiteral("城市") || column == QStringLiteral("市"))
        return quoted(QStringLiteral("杭州"));
    // Five entries of name, type, position and an empty tail. For tb5, row 1 starts with
    // r1p0:1:0:|; and ends with r1p4:2:4:|; because the last two entries take the next higher
    // type. The names carry no extension; main() writes the matching files as r1p0.tbi and so on,
    // so change both together.
    if (column == QStringLiteral("新图片")) {
        const int type = kind == QStringLiteral("tb5") ? 1 : 0;
        QString list;
        for (int k = 0; k < 5; ++k)
            list += QStringLiteral("r%1p%2:%3:%4:|;").arg(row).arg(k).arg(k < 3 ? type : type + 1).arg(k);
        return quoted(list);
    }
    if (column == QStringLiteral("图片"))
        return quoted(QStringLiteral("r%1a.jpg").arg(row));
    if (column == QStringLiteral("图片2"))
        return quoted(QStringLiteral("r%1b.jpg").arg(row));
    if (column == QStringLiteral("id"))
        return QString::number(row);
    if (column == QStringLiteral("商家编码"))
        return quoted(QStringLiteral("SKU-%1").arg(row));
    if (column == QStringLiteral("开始时间") || column == QStringLiteral("修改时间"))
        return quoted(QStringLiteral("2013-05-01 10:00:00"));
    // Paipai has columns with these same names, but there they fall through to the empty value.
    if (taobao && (column == QStringLiteral("运费承担") || column == QStringLiteral("有效期")))
        return QStringLiteral("7");
    if (column == QStringLiteral("平邮") || column == QStringLiteral("快递") || column == QStringLiteral("EMS"))
        return QStringLiteral("10");
    // An empty column is still two quote characters in the CSV. The TSV copy loses them and holds
    // nothing between its tabs.
    return quoted(QString());
}

// Owns one output file, emptied on opening. Buffered bytes are written out and the file is closed
// when the object is destroyed, so its scope decides when the file is complete.
class Output
{
public:
    explicit Output(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write ") + path);
    }
    // A short write counts as a failure too, since the returned count must equal the full size.
    void write(const QByteArray &bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write ") + m_file.fileName());
    }

private:
    QFile m_file;
};

// Copies the units in the machine's own byte order, which agrees with the FF FE mark only on a
// little-endian machine. Adds no mark itself, so it can be called once per line. The result is a
// deep copy and outlives the text.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out before the count is checked, so the option may stand anywhere among the arguments.
    const bool pictures = args.removeAll(QStringLiteral("--pictures")) > 0;
    if (args.size() != 3)
        fail(QStringLiteral("usage: bench_import_data OUT_DIR tb4|tb5|paipai ROWS [--pictures]"));
    const QString out = args[0];
    const QString kind = args[1];
    const int rows = args[2].toInt();
    // toInt() gives 0 for text that is not a number, so that is refused here along with zero and
    // negative counts.
    if (rows <= 0 || (kind != QLatin1String("tb4") && kind != QLatin1String("tb5") && kind != QLatin1String("paipai")))
        fail(QStringLiteral("bad kind or row count"));
    QDir().mkpath(out);
    // Serves both as the stem of the file names and as the picture folder, for example
    // OUT_DIR/tb5-1000.
    const QString base = out + QLatin1Char('/') + kind + QLatin1Char('-') + QString::number(rows);

    const QStringList header = names(kind == QLatin1String("tb4") ? kTaobao4
                                     : kind == QLatin1String("tb5") ? kTaobao5
                                                                     : kPaipai);
    Output csv(base + QStringLiteral(".csv"));
    Output tsv(base + QStringLiteral(".tsv"));
    Output desc(base + QStringLiteral(".desc"));
    // Must be the first write, as the mark belongs at the very start of the file.
    csv.write(QByteArray("\xFF\xFE", 2));
    if (kind == QLatin1String("tb5"))
        csv.write(utf16(QStringLiteral("version 1.00\tFerrymark\t2.07.1\r\n")
                        + names(kTaobao5English).join(QLatin1Char('\t')) + QLatin1Char('\n')));
    csv.write(utf16(header.join(QLatin1Char('\t')) + QStringLiteral("\r\n")));
    // Works on a copy because replaceInStrings() edits in place, and cell() must still be asked
    // for the original names. Here 用户输入名-值对 becomes 用户输入名值对.
    QStringList plainHeader = header;
    plainHeader.replaceInStrings(QStringLiteral("-"), QString());
    tsv.write(plainHeader.join(QLatin1Char('\t')).toUtf8() + '\n');

    QStringEncoder gb18030("GB18030");
    const QString pictureFolder = base;
    if (pictures)
        QDir().mkpath(pictureFolder);
    const QByteArray pictureBytes(2048, 'p');
    QString line;
    QString plain;
    for (int row = 1; row <= rows; ++row) {
        line.clear();
        plain.clear();
        for (int i = 0; i < header.size(); ++i) {
            const QString value = cell(kind, header[i], row);
            if (i > 0) {
                line += QLatin1Char('\t');
                plain += QLatin1Char('\t');
            }
            line += value;
            QString flat = value;
            // Drops the outer quotes and the doubled inner ones alike, so a title's ""热卖"" becomes
            // plain 热卖. Line breaks become spaces because a line break ends a TSV row; the
            // generated values contain no tabs, so the columns stay aligned.
            flat.remove(QLatin1Char('"'));
            flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            plain += flat;
        }
        line += QStringLiteral("\r\n");
        csv.write(utf16(line));
        tsv.write(plain.toUtf8() + '\n');
        // Builds the same text as the row's description cell, but without the quote doubling, as
        // these records are raw HTML rather than CSV fields.
        QByteArray text = gb18030.encode(description(row));
        // Makes the record exactly 4096 bytes, which keeps record n at offset (n - 1) * 4096.
        // resize() fills a shorter text with spaces and cuts a longer one.
        text.resize(4096, ' ');
        desc.write(text);
        if (pictures) {
            const bool taobao = kind != QLatin1String("paipai");
            const QStringList files = taobao ? QStringList({QStringLiteral("r%1p0.tbi"), QStringLiteral("r%1p1.tbi"),
                                                            QStringLiteral("r%1p2.tbi"), QStringLiteral("r%1p3.tbi"),
                                                            QStringLiteral("r%1p4.tbi")})
                                             : QStringList({QStringLiteral("r%1a.jpg"), QStringLiteral("r%1b.jpg")});
            for (const QString &name : files) {
                // Created inside the loop so that each picture is closed before the next one
                // opens, keeping the number of open files constant however many rows there are.
                Output picture(pictureFolder + QLatin1Char('/') + name.arg(row));
                picture.write(pictureBytes);
            }
        }
    }
    // Standard output carries just this path. The three big files are closed only as main()
    // returns, so a caller should wait for the process to end before reading them.
    QTextStream(stdout) << base << QStringLiteral(".csv\n");
    return 0;
}
