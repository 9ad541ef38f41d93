#include "core/store/Conversion.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreTransaction.h"
#include "core/store/TableDefs.h"
#include "core/util/TextUtils.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <limits>
#include <utility>

namespace {

// One column of an INSERT ... SELECT: the target column and the expression
// that computes it from the source row. Text comparisons follow the source
// column's NOCASE collation; a NULL source fails every comparison and so takes
// the iif's last branch.
struct ColumnMap
{
    const char16_t *target;
    const char16_t *expression;
};

template <int N>
QString insertSelect(const Database &db, const char16_t *target, const ColumnMap (&columns)[N],
                     const char16_t *source, const QString &where)
{
    const TableDef *targetTable = FindTableDef(QString::fromUtf16(target));
    QStringList targets, expressions;
    for (const ColumnMap &c : columns) {
        targets << QString::fromUtf16(c.target);
        const ColumnDef *column = targetTable ? targetTable->column(targets.last()) : nullptr;
        expressions << (column && column->isNumeric()
                            ? SqlDialect::numberFrom(db.engine(), QString::fromUtf16(c.expression))
                            : QString::fromUtf16(c.expression));
    }
    return QStringLiteral("insert into ") + QString::fromUtf16(target) + QLatin1Char('(')
        + targets.join(QLatin1Char(',')) + QStringLiteral(") select ") + expressions.join(QLatin1Char(','))
        + QStringLiteral(" from ") + QString::fromUtf16(source) + QStringLiteral(" where ") + where;
}

// General rows from Taobao 4.x rows.
const ColumnMap kBabyToBase[] = {
    {u"商品名称", u"宝贝名称"},
    {u"商品数量", u"宝贝数量"},
    {u"商品价格", u"宝贝价格"},
    {u"图片1", u"图片1"},
    {u"图片2", u"图片2"},
    {u"图片3", u"图片3"},
    {u"图片4", u"图片4"},
    {u"图片5", u"图片5"},
    {u"商品描述", u"宝贝描述"},
    {u"新旧程度", u"iif(新旧程度=0,'全新',iif(新旧程度=1,'二手','闲置'))"},
    {u"出售方式", u"iif(出售方式='b','一口价','拍卖')"},
    {u"加价幅度", u"加价幅度"},
    {u"省", u"省"},
    {u"市", u"城市"},
    {u"有效期", u"有效期"},
    {u"运费承担", u"iif(运费承担=2,'卖家',iif(邮费模版ID=0,'买家','模板'))"},
    {u"平邮", u"平邮"},
    {u"EMS", u"EMS"},
    {u"快递", u"快递"},
    {u"付款方式", u"付款方式"},
    {u"发票", u"发票"},
    {u"保修", u"保修"},
    {u"自动重发", u"自动重发"},
    {u"橱窗", u"橱窗推荐"},
    {u"上架选项", u"iif(放入仓库=0,'立即',iif(放入仓库=-2,'仓库','定时'))"},
    {u"上架时间", u"开始时间"},
    {u"商家编码", u"商家编码"},
    {u"cID", u"cID"},
    {u"选择", u"选择"},
    {u"TmpID", u"ID"},
};

// General rows from Paipai rows.
const ColumnMap kPPToBase[] = {
    {u"商品名称", u"商品名称"},
    {u"商品数量", u"商品数量"},
    {u"商品价格", u"价格"},
    {u"图片1", u"图片"},
    {u"图片2", u"图片2"},
    {u"图片3", u"图片3"},
    {u"图片4", u"图片4"},
    {u"图片5", u"图片5"},
    {u"商品描述", u"商品详情"},
    {u"新旧程度", u"iif(新旧程度='1','全新','二手')"},
    {u"出售方式", u"iif(出售方式='b','一口价','拍卖')"},
    {u"加价幅度", u"加价幅度"},
    {u"省", u"省"},
    {u"市", u"市"},
    {u"有效期", u"有效期"},
    {u"运费承担", u"iif(运费承担='1','卖家',iif(运费承担='2','买家','模板'))"},
    {u"平邮", u"平邮"},
    {u"EMS", u"EMS"},
    {u"快递", u"快递"},
    {u"付款方式", u"付款方式"},
    {u"发票", u"有发票"},
    {u"保修", u"有保修"},
    {u"自动重发", u"自动重发"},
    {u"橱窗", u"橱窗"},
    {u"上架选项", u"iif(上架选项='1','立即',iif(上架选项='2','仓库','定时'))"},
    {u"上架时间", u"定时上架"},
    {u"商家编码", u"商家编码"},
    {u"cID", u"cID"},
    {u"选择", u"选择"},
    {u"TmpID", u"pID"},
};

// Taobao 4.x rows from general rows. The picture list names each picture with
// type 0 and the position of its column; the picture columns themselves are
// kept too, so that a later rebuild of the general rows keeps the pictures.
const ColumnMap kBaseToBaby[] = {
    {u"宝贝名称", u"商品名称"},
    {u"宝贝数量", u"商品数量"},
    {u"宝贝价格", u"商品价格"},
    {u"新图片", u"iif(图片1<>'',图片1||':0:0:|;','')||iif(图片2<>'',图片2||':0:1:|;','')"
                u"||iif(图片3<>'',图片3||':0:2:|;','')||iif(图片4<>'',图片4||':0:3:|;','')"
                u"||iif(图片5<>'',图片5||':0:4:|;','')"},
    {u"宝贝描述", u"商品描述"},
    {u"新旧程度", u"iif(新旧程度='全新',0,iif(新旧程度='二手',1,2))"},
    {u"出售方式", u"iif(出售方式='一口价','b','a')"},
    {u"加价幅度", u"加价幅度"},
    {u"省", u"省"},
    {u"城市", u"市"},
    {u"有效期", u"有效期"},
    {u"运费承担", u"iif(运费承担='卖家',2,1)"},
    {u"平邮", u"平邮"},
    {u"EMS", u"EMS"},
    {u"快递", u"快递"},
    {u"付款方式", u"付款方式"},
    {u"发票", u"发票"},
    {u"保修", u"保修"},
    {u"自动重发", u"自动重发"},
    {u"橱窗推荐", u"橱窗"},
    {u"放入仓库", u"iif(上架选项='立即',0,iif(上架选项='仓库',-2,-1010))"},
    {u"开始时间", u"上架时间"},
    {u"商家编码", u"商家编码"},
    {u"邮费模版ID", u"iif(运费承担='模板',1,0)"},
    {u"图片1", u"图片1"},
    {u"图片2", u"图片2"},
    {u"图片3", u"图片3"},
    {u"图片4", u"图片4"},
    {u"图片5", u"图片5"},
    {u"bID", u"bID"},
    {u"cID", u"cID"},
    {u"选择", u"选择"},
};

// Paipai rows from general rows; id -1 marks a row not read from a file.
const ColumnMap kBaseToPP[] = {
    {u"id", u"-1"},
    {u"商品名称", u"商品名称"},
    {u"商品数量", u"商品数量"},
    {u"价格", u"商品价格"},
    {u"图片", u"图片1"},
    {u"图片2", u"图片2"},
    {u"图片3", u"图片3"},
    {u"图片4", u"图片4"},
    {u"图片5", u"图片5"},
    {u"商品详情", u"商品描述"},
    {u"新旧程度", u"iif(新旧程度='全新','1','2')"},
    {u"出售方式", u"iif(出售方式='一口价','b','a')"},
    {u"加价幅度", u"加价幅度"},
    {u"省", u"省"},
    {u"市", u"市"},
    {u"有效期", u"有效期"},
    {u"运费承担", u"iif(运费承担='卖家','1',iif(运费承担='买家','2','3'))"},
    {u"平邮", u"平邮"},
    {u"EMS", u"EMS"},
    {u"快递", u"快递"},
    {u"付款方式", u"付款方式"},
    {u"有发票", u"发票"},
    {u"有保修", u"保修"},
    {u"自动重发", u"自动重发"},
    {u"橱窗", u"橱窗"},
    {u"上架选项", u"iif(上架选项='立即','1',iif(上架选项='仓库','2','3'))"},
    {u"定时上架", u"上架时间"},
    {u"商家编码", u"商家编码"},
    {u"bID", u"bID"},
    {u"cID", u"cID"},
    {u"选择", u"选择"},
};

// Every column of the 5.x staging table but its key, in table order: copied
// between the two Taobao tables under the same name, except the four coded
// ones, whose expressions the two directions give.
const char16_t *const kTaobao5Columns[] = {
    u"宝贝名称", u"宝贝类目", u"店铺类目", u"新旧程度", u"省", u"城市", u"出售方式", u"宝贝价格",
    u"加价幅度", u"宝贝数量", u"有效期", u"运费承担", u"平邮", u"EMS", u"快递", u"发票", u"保修",
    u"放入仓库", u"橱窗推荐", u"开始时间", u"宝贝描述", u"宝贝属性", u"邮费模版ID", u"会员打折",
    u"修改时间", u"上传状态", u"图片状态", u"返点比例", u"新图片", u"视频", u"销售属性组合",
    u"用户输入ID串", u"用户输入名值对", u"商家编码", u"销售属性别名", u"代充类型", u"数字ID",
    u"本地ID", u"宝贝分类", u"账户名称", u"宝贝状态", u"闪电发货", u"新品", u"食品专项", u"尺码库",
    u"采购地", u"库存类型", u"国家地区", u"库存计数", u"物流体积", u"物流重量", u"退换货承诺",
    u"定制工具", u"无线详情", u"商品条形码", u"sku条形码", u"七天退货", u"宝贝卖点", u"属性值备注",
    u"自定义属性值", u"商品资质", u"增加商品资质", u"关联线下服务", u"图片1", u"图片2", u"图片3",
    u"图片4", u"图片5", u"bID", u"cID", u"选择",
};

struct CodedColumns
{
    const char16_t *condition; // 新旧程度
    const char16_t *saleType;  // 出售方式
    const char16_t *freight;   // 运费承担
    const char16_t *warehouse; // 放入仓库
    // The two picture type digits 新图片 rewrites, in the order rewritten:
    // the first pair, then the second.
    char firstFrom, firstTo, thenFrom, thenTo;
    // The SQLite function that does the same (registered on each connection).
    const char16_t *pictureFunction;
};

const CodedColumns k5To4Codes = {
    u"iif(新旧程度=1,0,iif(新旧程度=2,2,1))",
    u"iif(出售方式=1,'b','a')",
    u"iif(运费承担=1,2,1)",
    u"iif(放入仓库=2,-2,0)",
    '1', '0', '2', '1',
    u"ferrymark_picture_types_to4",
};

const CodedColumns k4To5Codes = {
    u"iif(新旧程度=0,1,iif(新旧程度=2,2,3))",
    u"iif(出售方式='b',1,2)",
    u"iif(运费承担=1,2,1)",
    u"iif(放入仓库=0,1,iif(放入仓库=-2,2,1))",
    '1', '2', '0', '1',
    u"ferrymark_picture_types_to5",
};

// 新图片 with its picture types rewritten by the server, as PictureTypesTo4
// and PictureTypesTo5 do: the same two ordered replacements of every
// leftmost non-overlapping match. A match is fixed by where it starts (a
// name cannot hold ":"), so the server's regular expressions find the same
// ones, and a greedy name part ("*" in place of "*?", no question mark for
// the driver to take for a placeholder) ends at the same ":"; a position
// digit is an ASCII digit there as here. NULL stays NULL.
QString serverPictureRewrite(DatabaseEngine engine, const CodedColumns &codes)
{
    const auto replace = [engine](const QString &text, char from, char to) -> QString {
        return SqlDialect::replaceEveryMatch(engine, text,
                                             QStringLiteral("([^;:]*:)") + QLatin1Char(from) + QStringLiteral("(:[0-9]:)"),
                                             QStringLiteral("\\1") + QLatin1Char(to) + QStringLiteral("\\2"));
    };
    return replace(replace(QStringLiteral("CAST(新图片 AS text)"), codes.firstFrom, codes.firstTo), codes.thenFrom,
                   codes.thenTo);
}

// A column of the other Taobao table made from a row of this one.
QString codedExpression(DatabaseEngine engine, const CodedColumns &codes, const QString &name)
{
    if (name == QStringLiteral("新旧程度"))
        return QString::fromUtf16(codes.condition);
    if (name == QStringLiteral("出售方式"))
        return QString::fromUtf16(codes.saleType);
    if (name == QStringLiteral("运费承担"))
        return QString::fromUtf16(codes.freight);
    if (name == QStringLiteral("放入仓库"))
        return QString::fromUtf16(codes.warehouse);
    if (name == QStringLiteral("新图片") && engine == DatabaseEngine::PostgreSQL)
        return serverPictureRewrite(engine, codes);
    if (name == QStringLiteral("新图片"))
        return QString::fromUtf16(codes.pictureFunction) + QStringLiteral("(新图片)");
    return name;
}

// The INSERT ... SELECT between the two Taobao tables, rewriting the picture
// types of 新图片 on the way (on SQLite with the program's own function).
QString taobaoInsert(DatabaseEngine engine, const QString &target, const QString &source, const CodedColumns &codes,
                     const QString &where)
{
    QStringList targets, expressions;
    for (const char16_t *column : kTaobao5Columns) {
        const QString name = QString::fromUtf16(column);
        targets << name;
        expressions << codedExpression(engine, codes, name);
    }
    return QStringLiteral("insert into ") + target + QLatin1Char('(') + targets.join(QLatin1Char(','))
        + QStringLiteral(") select ") + expressions.join(QLatin1Char(',')) + QStringLiteral(" from ")
        + source + QStringLiteral(" where ") + where;
}

qint64 largestKey(const Database &db, const QString &table, const QString &key)
{
    return db.scalar(QStringLiteral("select coalesce(max(") + key + QStringLiteral("),0) from ") + table)
        .toLongLong();
}

} // namespace

QList<ConversionColumn> ConversionColumns(const QString &sourceTable, const QString &targetTable)
{
    auto listOf = [](const auto &map) {
        QList<ConversionColumn> columns;
        for (const ColumnMap &c : map)
            columns.append({QString::fromUtf16(c.target), QString::fromUtf16(c.expression)});
        return columns;
    };
    auto is = [](const QString &name, const char *table) {
        return name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
    };
    if (is(targetTable, "BaseData")) {
        if (is(sourceTable, "BabyData"))
            return listOf(kBabyToBase);
        if (is(sourceTable, "PPData"))
            return listOf(kPPToBase);
    } else if (is(sourceTable, "BaseData")) {
        if (is(targetTable, "BabyData"))
            return listOf(kBaseToBaby);
        if (is(targetTable, "PPData"))
            return listOf(kBaseToPP);
    }
    return {};
}

QString PictureTypesTo4(const QString &pictures)
{
    // A type digit that changes stands between two colons.
    if (!pictures.contains(QLatin1String(":1:")) && !pictures.contains(QLatin1String(":2:")))
        return pictures;
    // Type 1 becomes 0 before type 2 becomes 1, so no entry is rewritten twice.
    const QString once = RegexReplaceAll(pictures, QStringLiteral("([^;:]*?:)1(:\\d:)"), QStringLiteral("$1\\0$2"));
    return RegexReplaceAll(once, QStringLiteral("([^;:]*?:)2(:\\d:)"), QStringLiteral("$1\\1$2"));
}

QString PictureTypesTo5(const QString &pictures)
{
    if (!pictures.contains(QLatin1String(":1:")) && !pictures.contains(QLatin1String(":0:")))
        return pictures;
    // Type 1 becomes 2 before type 0 becomes 1.
    const QString once = RegexReplaceAll(pictures, QStringLiteral("([^;:]*?:)1(:\\d:)"), QStringLiteral("$1\\2$2"));
    return RegexReplaceAll(once, QStringLiteral("([^;:]*?:)0(:\\d:)"), QStringLiteral("$1\\1$2"));
}

bool ConvertToGeneral(const Database &db, DataKind kind, const QList<int> &categoryIds, QString &errorText)
{
    errorText.clear();
    if (kind != KindTaobao4 && kind != KindPaipai)
        return true;
    QString list;
    if (!CheckedIdList(categoryIds, list, errorText))
        return false;
    try {
        const QString in = QStringLiteral("cID in (") + list + QLatin1Char(')');
        const bool taobao = kind == KindTaobao4;
        const QString table = taobao ? QStringLiteral("BabyData") : QStringLiteral("PPData");
        const QString key = taobao ? QStringLiteral("ID") : QStringLiteral("pID");
        // Only the general rows that stand for rows of this table are rebuilt;
        // rows built from another layout stay in the general view.
        db.exec(QStringLiteral("delete from BaseData where ") + in
                   + QStringLiteral(" and bID in (select bID from ") + table + QStringLiteral(" where ") + in
                   + QStringLiteral(" and bID is not null)"));
        const qint64 lastBefore = largestKey(db, QStringLiteral("BaseData"), QStringLiteral("bID"));
        db.exec(taobao ? insertSelect(db, u"BaseData", kBabyToBase, u"BabyData", in)
                          : insertSelect(db, u"BaseData", kPPToBase, u"PPData", in));
        // A server plans the pairing below from statistics: without any for
        // the rows just added it pairs them row by row. Only the columns of
        // the pairing: the statistics of the wide text columns would cost
        // more than the pairing itself.
        const QString baseStatistics = SqlDialect::analyzeColumnsStatement(
            db.engine(), QStringLiteral("BaseData"), QStringLiteral("bID,TmpID,cID"));
        if (!baseStatistics.isEmpty()) {
            db.exec(baseStatistics);
            db.exec(SqlDialect::analyzeColumnsStatement(db.engine(), table, key + QStringLiteral(",cID,bID")));
        }
        // TmpID values of both layouts overlap, and older general rows keep
        // theirs: pair only with the rows just built, in the same category.
        db.exec(QStringLiteral("update ") + table
                       + QStringLiteral(" as b set bID=a.bID from BaseData as a where a.bID>? and a.TmpID=b.")
                       + key + QStringLiteral(" and a.cID=b.cID and b.") + in,
                   {lastBefore});
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    return true;
}

bool ConvertFromGeneral(const Database &db, DataKind kind, int categoryId, QString &errorText)
{
    errorText.clear();
    const QString in = QStringLiteral("cID in (") + QString::number(categoryId) + QLatin1Char(')');
    try {
        if (kind == KindTaobao4 || kind == KindTaobao5)
            db.exec(insertSelect(db, u"BabyData", kBaseToBaby, u"BaseData", in));
        else if (kind == KindPaipai)
            db.exec(insertSelect(db, u"PPData", kBaseToPP, u"BaseData", in));
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    return true;
}

bool ConvertTaobao5To4(const Database &db, const QList<int> &categoryIds, QString &errorText)
{
    QString list;
    if (!CheckedIdList(categoryIds, list, errorText))
        return false;
    // A failure here is reported by the statement that failed.
    QString sqlText;
    try {
        // One transaction (or the caller's): a failure leaves the staging
        // rows and BabyData as they were, never half rewritten.
        StoreTransaction transaction(db);
        const QString in = QStringLiteral("cID in (") + list + QLatin1Char(')');
        // The rows get their 4.x picture types in the move itself, so
        // BabyData receives each row once, as it stays. In staging order: the staging table is the run's own and has no
        // index that would hand its rows out in that order by itself.
        sqlText = taobaoInsert(db.engine(), QStringLiteral("BabyData"), QStringLiteral("BabyNewData"), k5To4Codes,
                               in + QStringLiteral(" order by ID"));
        db.exec(sqlText);
        sqlText = QStringLiteral("delete from BabyNewData");
        db.exec(sqlText);
        sqlText = QStringLiteral("commit");
        transaction.commit();
    } catch (const StoreError &) {
        errorText = sqlText;
        return false;
    }
    return true;
}

bool ConvertTaobao4To5(const Database &db, int categoryId, QString &errorText)
{
    errorText.clear();
    try {
        StoreTransaction transaction(db);
        db.exec(taobaoInsert(db.engine(), QStringLiteral("BabyNewData"), QStringLiteral("BabyData"), k4To5Codes,
                             QStringLiteral("cID in (") + QString::number(categoryId) + QLatin1Char(')')));
        transaction.commit();
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    return true;
}

bool ClearTaobao5Staging(const Database &db, QString &errorText)
{
    errorText.clear();
    try {
        db.exec(QStringLiteral("delete from BabyNewData"));
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    return true;
}

bool CategoriesWithTaobaoRows(const Database &db, QList<int> &categoryIds, QString &errorText)
{
    categoryIds.clear();
    return RunStoreCall(errorText, [&] {
        QSqlQuery query = db.exec(QStringLiteral("select distinct cID from BabyData order by cID"));
        while (query.next())
            categoryIds << query.value(0).toInt();
    });
}

QString Taobao5ColumnFromTaobao4(DatabaseEngine engine, const QString &column)
{
    return codedExpression(engine, k4To5Codes, column);
}
