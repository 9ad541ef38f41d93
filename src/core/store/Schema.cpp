#include "core/store/Schema.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"
#include "core/util/StartupErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

namespace {

// Column names are the seller tools' own column titles, in their order.
const ColumnDef kCategoryColumns[] = {
    {u"cID", ColumnType::AutoIncrement, 0},
    {u"cName", ColumnType::Text, 0},
    {u"cImPath", ColumnType::Text, 0},
    {u"pID", ColumnType::Integer, 0},
    {u"tID", ColumnType::Integer, 0},
    {u"isVisible", ColumnType::Bit, 0},
};
const ColumnDef kDataTypeColumns[] = {
    {u"tID", ColumnType::Integer, 0},
    {u"tName", ColumnType::Text, 50},
    {u"tTableName", ColumnType::Text, 50},
};
const ColumnDef kBaseDataColumns[] = {
    {u"商品名称", ColumnType::Text, 0},
    {u"商品数量", ColumnType::Integer, 0},
    {u"商品价格", ColumnType::Decimal, 0},
    {u"图片1", ColumnType::Text, 0},
    {u"图片2", ColumnType::Text, 0},
    {u"图片3", ColumnType::Text, 0},
    {u"图片4", ColumnType::Text, 0},
    {u"图片5", ColumnType::Text, 0},
    {u"商品描述", ColumnType::Text, 0},
    {u"新旧程度", ColumnType::Text, 10},
    {u"出售方式", ColumnType::Text, 10},
    {u"加价幅度", ColumnType::Decimal, 0},
    {u"省", ColumnType::Text, 20},
    {u"市", ColumnType::Text, 20},
    {u"有效期", ColumnType::Integer, 0},
    {u"运费承担", ColumnType::Text, 10},
    {u"平邮", ColumnType::Decimal, 0},
    {u"EMS", ColumnType::Decimal, 0},
    {u"快递", ColumnType::Decimal, 0},
    {u"付款方式", ColumnType::Integer, 0},
    {u"发票", ColumnType::Integer, 0},
    {u"保修", ColumnType::Integer, 0},
    {u"自动重发", ColumnType::Integer, 0},
    {u"橱窗", ColumnType::Integer, 0},
    {u"上架选项", ColumnType::Text, 10},
    {u"上架时间", ColumnType::Text, 40},
    {u"商家编码", ColumnType::Text, 0},
    {u"bID", ColumnType::AutoIncrement, 0},
    {u"cID", ColumnType::Integer, 0},
    {u"选择", ColumnType::Bit, 0},
    {u"TmpID", ColumnType::Integer, 0},
};
const ColumnDef kBabyDataColumns[] = {
    {u"宝贝名称", ColumnType::Text, 150},
    {u"宝贝类目", ColumnType::Integer, 0},
    {u"店铺类目", ColumnType::Text, 50},
    {u"新旧程度", ColumnType::Integer, 0},
    {u"省", ColumnType::Text, 20},
    {u"城市", ColumnType::Text, 20},
    {u"出售方式", ColumnType::Text, 10},
    {u"宝贝价格", ColumnType::Decimal, 0},
    {u"加价幅度", ColumnType::Decimal, 0},
    {u"宝贝数量", ColumnType::Integer, 0},
    {u"有效期", ColumnType::Integer, 0},
    {u"运费承担", ColumnType::Integer, 0},
    {u"平邮", ColumnType::Decimal, 0},
    {u"EMS", ColumnType::Decimal, 0},
    {u"快递", ColumnType::Decimal, 0},
    {u"付款方式", ColumnType::Integer, 0},
    {u"支付宝", ColumnType::Integer, 0},
    {u"发票", ColumnType::Integer, 0},
    {u"保修", ColumnType::Integer, 0},
    {u"闪电发货", ColumnType::Integer, 0},
    {u"自动重发", ColumnType::Integer, 0},
    {u"放入仓库", ColumnType::Integer, 0},
    {u"橱窗推荐", ColumnType::Integer, 0},
    {u"开始时间", ColumnType::Text, 40},
    {u"心情故事", ColumnType::Text, 10},
    {u"宝贝描述", ColumnType::Memo, 0},
    {u"宝贝图片", ColumnType::Text, 0},
    {u"宝贝属性", ColumnType::Memo, 0},
    {u"团购价", ColumnType::Integer, 0},
    {u"最小团购件数", ColumnType::Integer, 0},
    {u"邮费模版ID", ColumnType::Integer, 0},
    {u"会员打折", ColumnType::Integer, 0},
    {u"修改时间", ColumnType::Text, 40},
    {u"上传状态", ColumnType::Text, 100},
    {u"图片状态", ColumnType::Text, 20},
    {u"返点比例", ColumnType::Integer, 0},
    {u"新图片", ColumnType::Memo, 0},
    {u"视频", ColumnType::Text, 0},
    {u"销售属性组合", ColumnType::Text, 0},
    {u"用户输入ID串", ColumnType::Text, 0},
    {u"用户输入名值对", ColumnType::Text, 0},
    {u"商家编码", ColumnType::Text, 0},
    {u"销售属性别名", ColumnType::Text, 0},
    {u"代充类型", ColumnType::Integer, 0},
    {u"宝贝编号", ColumnType::Text, 0},
    {u"数字ID", ColumnType::Text, 0},
    {u"宝贝链接", ColumnType::Text, 0},
    {u"本地ID", ColumnType::Integer, 0},
    {u"宝贝分类", ColumnType::Integer, 0},
    {u"账户名称", ColumnType::Text, 0},
    {u"宝贝状态", ColumnType::Integer, 0},
    {u"新品", ColumnType::Integer, 0},
    {u"食品专项", ColumnType::Memo, 0},
    {u"尺码库", ColumnType::Text, 0},
    {u"采购地", ColumnType::Integer, 0},
    {u"库存类型", ColumnType::Integer, 0},
    {u"国家地区", ColumnType::Text, 0},
    {u"库存计数", ColumnType::Integer, 0},
    {u"物流体积", ColumnType::Text, 0},
    {u"物流重量", ColumnType::Integer, 0},
    {u"退换货承诺", ColumnType::Integer, 0},
    {u"定制工具", ColumnType::Text, 0},
    {u"无线详情", ColumnType::Memo, 0},
    {u"商品条形码", ColumnType::Text, 0},
    {u"sku条形码", ColumnType::Text, 0},
    {u"七天退货", ColumnType::Integer, 0},
    {u"宝贝卖点", ColumnType::Memo, 0},
    {u"属性值备注", ColumnType::Memo, 0},
    {u"自定义属性值", ColumnType::Memo, 0},
    {u"商品资质", ColumnType::Memo, 0},
    {u"增加商品资质", ColumnType::Memo, 0},
    {u"关联线下服务", ColumnType::Text, 0},
    {u"ID", ColumnType::AutoIncrement, 0},
    {u"bID", ColumnType::Integer, 0},
    {u"cID", ColumnType::Integer, 0},
    {u"选择", ColumnType::Bit, 0},
    {u"图片1", ColumnType::Text, 0},
    {u"图片2", ColumnType::Text, 0},
    {u"图片3", ColumnType::Text, 0},
    {u"图片4", ColumnType::Text, 0},
    {u"图片5", ColumnType::Text, 0},
};
const ColumnDef kBabyNewDataColumns[] = {
    {u"宝贝名称", ColumnType::Text, 150},
    {u"宝贝类目", ColumnType::Integer, 0},
    {u"店铺类目", ColumnType::Text, 50},
    {u"新旧程度", ColumnType::Integer, 0},
    {u"省", ColumnType::Text, 20},
    {u"城市", ColumnType::Text, 20},
    {u"出售方式", ColumnType::Integer, 0},
    {u"宝贝价格", ColumnType::Decimal, 0},
    {u"加价幅度", ColumnType::Decimal, 0},
    {u"宝贝数量", ColumnType::Integer, 0},
    {u"有效期", ColumnType::Integer, 0},
    {u"运费承担", ColumnType::Integer, 0},
    {u"平邮", ColumnType::Decimal, 0},
    {u"EMS", ColumnType::Decimal, 0},
    {u"快递", ColumnType::Decimal, 0},
    {u"发票", ColumnType::Integer, 0},
    {u"保修", ColumnType::Integer, 0},
    {u"放入仓库", ColumnType::Integer, 0},
    {u"橱窗推荐", ColumnType::Integer, 0},
    {u"开始时间", ColumnType::Text, 40},
    {u"宝贝描述", ColumnType::Memo, 0},
    {u"宝贝属性", ColumnType::Memo, 0},
    {u"邮费模版ID", ColumnType::Integer, 0},
    {u"会员打折", ColumnType::Integer, 0},
    {u"修改时间", ColumnType::Text, 40},
    {u"上传状态", ColumnType::Text, 100},
    {u"图片状态", ColumnType::Text, 20},
    {u"返点比例", ColumnType::Integer, 0},
    {u"新图片", ColumnType::Memo, 0},
    {u"视频", ColumnType::Text, 0},
    {u"销售属性组合", ColumnType::Text, 0},
    {u"用户输入ID串", ColumnType::Text, 0},
    {u"用户输入名值对", ColumnType::Text, 0},
    {u"商家编码", ColumnType::Text, 0},
    {u"销售属性别名", ColumnType::Text, 0},
    {u"代充类型", ColumnType::Integer, 0},
    {u"数字ID", ColumnType::Text, 0},
    {u"本地ID", ColumnType::Integer, 0},
    {u"宝贝分类", ColumnType::Integer, 0},
    {u"账户名称", ColumnType::Text, 0},
    {u"宝贝状态", ColumnType::Integer, 0},
    {u"闪电发货", ColumnType::Integer, 0},
    {u"新品", ColumnType::Integer, 0},
    {u"食品专项", ColumnType::Memo, 0},
    {u"尺码库", ColumnType::Text, 0},
    {u"采购地", ColumnType::Integer, 0},
    {u"库存类型", ColumnType::Integer, 0},
    {u"国家地区", ColumnType::Text, 0},
    {u"库存计数", ColumnType::Integer, 0},
    {u"物流体积", ColumnType::Text, 0},
    {u"物流重量", ColumnType::Integer, 0},
    {u"退换货承诺", ColumnType::Integer, 0},
    {u"定制工具", ColumnType::Text, 0},
    {u"无线详情", ColumnType::Memo, 0},
    {u"商品条形码", ColumnType::Text, 0},
    {u"sku条形码", ColumnType::Text, 0},
    {u"七天退货", ColumnType::Integer, 0},
    {u"宝贝卖点", ColumnType::Memo, 0},
    {u"属性值备注", ColumnType::Memo, 0},
    {u"自定义属性值", ColumnType::Memo, 0},
    {u"商品资质", ColumnType::Memo, 0},
    {u"增加商品资质", ColumnType::Memo, 0},
    {u"关联线下服务", ColumnType::Text, 0},
    {u"ID", ColumnType::AutoIncrement, 0},
    {u"bID", ColumnType::Integer, 0},
    {u"cID", ColumnType::Integer, 0},
    {u"选择", ColumnType::Bit, 0},
    {u"图片1", ColumnType::Text, 0},
    {u"图片2", ColumnType::Text, 0},
    {u"图片3", ColumnType::Text, 0},
    {u"图片4", ColumnType::Text, 0},
    {u"图片5", ColumnType::Text, 0},
};
const ColumnDef kPPDataColumns[] = {
    {u"id", ColumnType::Integer, 0},
    {u"商品名称", ColumnType::Text, 0},
    {u"出售方式", ColumnType::Text, 10},
    {u"商品类目", ColumnType::Text, 10},
    {u"店铺类目", ColumnType::Text, 10},
    {u"商品数量", ColumnType::Integer, 0},
    {u"商品重量", ColumnType::Text, 10},
    {u"有效期", ColumnType::Text, 10},
    {u"定时上架", ColumnType::Text, 40},
    {u"新旧程度", ColumnType::Text, 10},
    {u"价格", ColumnType::Decimal, 0},
    {u"加价幅度", ColumnType::Decimal, 0},
    {u"省", ColumnType::Text, 10},
    {u"市", ColumnType::Text, 10},
    {u"运费承担", ColumnType::Text, 10},
    {u"平邮", ColumnType::Text, 10},
    {u"快递", ColumnType::Text, 10},
    {u"EMS", ColumnType::Text, 10},
    {u"市场价格", ColumnType::Text, 10},
    {u"购买限制", ColumnType::Text, 10},
    {u"付款方式", ColumnType::Text, 10},
    {u"有发票", ColumnType::Text, 10},
    {u"有保修", ColumnType::Text, 10},
    {u"支持财付通", ColumnType::Text, 10},
    {u"自动重发", ColumnType::Text, 10},
    {u"错误原因", ColumnType::Text, 10},
    {u"图片", ColumnType::Text, 0},
    {u"图片2", ColumnType::Text, 0},
    {u"图片3", ColumnType::Text, 0},
    {u"图片4", ColumnType::Text, 0},
    {u"图片5", ColumnType::Text, 0},
    {u"商品详情", ColumnType::Text, 0},
    {u"上架选项", ColumnType::Text, 10},
    {u"皮肤风格", ColumnType::Text, 10},
    {u"属性", ColumnType::Text, 0},
    {u"诚保", ColumnType::Text, 10},
    {u"假一陪三", ColumnType::Text, 10},
    {u"橱窗", ColumnType::Text, 10},
    {u"库存属性", ColumnType::Text, 0},
    {u"产品ID", ColumnType::Text, 10},
    {u"商家编码", ColumnType::Text, 0},
    {u"尺码对照表", ColumnType::Text, 10},
    {u"版本", ColumnType::Text, 100},
    {u"货到付款运费模板", ColumnType::Text, 10},
    {u"快速发货", ColumnType::Text, 10},
    {u"7天免邮包退", ColumnType::Text, 10},
    {u"pID", ColumnType::AutoIncrement, 0},
    {u"bID", ColumnType::Integer, 0},
    {u"cID", ColumnType::Integer, 0},
    {u"选择", ColumnType::Bit, 0},
};
const ColumnDef kYADataColumns[] = {
    {u"id", ColumnType::Integer, 0},
    {u"商品名称", ColumnType::Text, 0},
    {u"出售方式", ColumnType::Text, 10},
    {u"商品类目", ColumnType::Text, 10},
    {u"店铺类目", ColumnType::Text, 10},
    {u"商品数量", ColumnType::Text, 10},
    {u"商品重量", ColumnType::Text, 10},
    {u"有效期", ColumnType::Text, 10},
    {u"定时上架", ColumnType::Text, 10},
    {u"新旧程度", ColumnType::Text, 10},
    {u"价格", ColumnType::Text, 10},
    {u"加价幅度", ColumnType::Text, 10},
    {u"省", ColumnType::Text, 10},
    {u"市", ColumnType::Text, 10},
    {u"运费承担", ColumnType::Text, 10},
    {u"平邮", ColumnType::Text, 10},
    {u"快递", ColumnType::Text, 10},
    {u"EMS", ColumnType::Text, 10},
    {u"市场价格", ColumnType::Text, 10},
    {u"购买限制", ColumnType::Text, 10},
    {u"付款方式", ColumnType::Text, 10},
    {u"有发票", ColumnType::Text, 10},
    {u"有保修", ColumnType::Text, 10},
    {u"支持财付通", ColumnType::Text, 10},
    {u"自动重发", ColumnType::Text, 10},
    {u"错误原因", ColumnType::Text, 10},
    {u"图片", ColumnType::Text, 0},
    {u"图片2", ColumnType::Text, 0},
    {u"图片3", ColumnType::Text, 0},
    {u"图片4", ColumnType::Text, 0},
    {u"图片5", ColumnType::Text, 0},
    {u"商品详情", ColumnType::Text, 0},
    {u"上架选项", ColumnType::Text, 10},
    {u"皮肤风格", ColumnType::Text, 10},
    {u"属性", ColumnType::Text, 10},
    {u"诚保", ColumnType::Text, 10},
    {u"假一陪三", ColumnType::Text, 10},
    {u"橱窗", ColumnType::Text, 10},
    {u"库存属性", ColumnType::Text, 0},
    {u"产品ID", ColumnType::Text, 10},
    {u"商家编码", ColumnType::Text, 0},
    {u"版本", ColumnType::Text, 100},
    {u"pID", ColumnType::AutoIncrement, 0},
    {u"bID", ColumnType::Integer, 0},
    {u"cID", ColumnType::Integer, 0},
    {u"选择", ColumnType::Bit, 0},
};
const ColumnDef kImFileColumns[] = {
    {u"id", ColumnType::AutoIncrement, 0},
    {u"文件路径", ColumnType::Text, 0},
    {u"导入图片", ColumnType::Bit, 0},
    {u"图片路径", ColumnType::Text, 0},
    {u"分类", ColumnType::Text, 0},
    {u"上层分类", ColumnType::Text, 0},
    {u"cID", ColumnType::Integer, 0},
};
const ColumnDef kExFileColumns[] = {
    {u"id", ColumnType::AutoIncrement, 0},
    {u"文件路径", ColumnType::Text, 0},
    {u"导出图片", ColumnType::Bit, 0},
    {u"图片路径", ColumnType::Text, 0},
    {u"分类", ColumnType::Text, 0},
    {u"上层分类", ColumnType::Text, 0},
    {u"cID", ColumnType::Integer, 0},
};

template <int N>
TableDef tableOf(const char16_t *name, const ColumnDef (&columns)[N])
{
    return TableDef{name, columns, N};
}

const QString kCreateTablesFailed = QStringLiteral("创建数据表格失败，错误信息：");

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString sqliteColumn(const ColumnDef &c)
{
    const QString name = quoted(c.columnName());
    switch (c.type) {
    case ColumnType::AutoIncrement:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        return name + QStringLiteral(" INTEGER");
    case ColumnType::Decimal:
        return name + QStringLiteral(" NUMERIC");
    case ColumnType::Text:
    case ColumnType::Memo:
        return name + QStringLiteral(" TEXT COLLATE NOCASE");
    case ColumnType::Bit:
        // A NULL stored into a bit column takes the default instead.
        return name + QStringLiteral(" INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0");
    }
    return name;
}

const char16_t *const kDataTypeSeeds[] = {
    u"Insert Into DataType(tID,tName,tTableName) Values(0,'自定义CSV文件','BaseData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(1,'淘宝助理CSV文件','BabyData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(2,'拍拍助理CSV文件','PPData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(3,'有啊助理CSV文件','YAData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(4,'ShopEx数据文件','SEData')",
    u"Insert Into DataType(tID,tName,tTableName) Values(5,'EcShop数据文件','ESData')",
};

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

} // namespace

QStringList TableDef::columnNames() const
{
    QStringList names;
    names.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i)
        names << columns[i].columnName();
    return names;
}

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (int i = 0; i < columnCount; ++i) {
        if (columns[i].columnName().compare(columnName, Qt::CaseInsensitive) == 0)
            return &columns[i];
    }
    return nullptr;
}

QStringList TableDef::createStatements() const
{
    const QString table = tableName();
    QStringList definitions;
    QString primaryKey;
    QStringList normalWhen; // conditions under which a stored row needs mending
    QStringList normalSet;  // the mending assignments
    for (int i = 0; i < columnCount; ++i) {
        const ColumnDef &c = columns[i];
        definitions << sqliteColumn(c);
        const QString name = quoted(c.columnName());
        if (c.isNumeric()) {
            // Text left in a numeric column after affinity conversion is not a number.
            normalWhen << QStringLiteral("typeof(NEW.%1)='text'").arg(name);
            normalSet << QStringLiteral("%1=iif(typeof(%1)='text',NULL,%1)").arg(name);
        } else if (c.type == ColumnType::Bit) {
            normalWhen << QStringLiteral("NEW.%1 NOT IN (0,-1)").arg(name);
            normalSet << QStringLiteral("%1=iif(%1=0,0,-1)").arg(name);
        }
    }
    // A key that is not a counter (DataType.viewCode) is the table's first column.
    bool hasCounter = false;
    for (int i = 0; i < columnCount; ++i)
        hasCounter = hasCounter || columns[i].type == ColumnType::AutoIncrement;
    if (!hasCounter)
        primaryKey = QStringLiteral(",PRIMARY KEY(%1)").arg(quoted(columns[0].columnName()));

    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1(%2%3)")
                      .arg(quoted(table), definitions.join(QStringLiteral(", ")), primaryKey);
    // Listing rows are read, counted and converted per category.
    if (column(QStringLiteral("cID")) && column(QStringLiteral("选择"))) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2(\"cID\")")
                          .arg(quoted(table + QStringLiteral("_cID")), quoted(table));
    }
    if (!normalWhen.isEmpty()) {
        const QString when = normalWhen.join(QStringLiteral(" OR "));
        const QString set = normalSet.join(QStringLiteral(", "));
        for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}) {
            statements << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN "
                                         "UPDATE %3 SET %5 WHERE rowid=NEW.rowid; END")
                              .arg(quoted(table + QStringLiteral("_mend_") + event.toLower()), event,
                                   quoted(table), when, set);
        }
    }
    return statements;
}

const QList<TableDef> &StoreTables()
{
    static const QList<TableDef> tables = {
        tableOf(u"Category", kCategoryColumns),
        tableOf(u"DataType", kDataTypeColumns),
        tableOf(u"BaseData", kBaseDataColumns),
        tableOf(u"BabyData", kBabyDataColumns),
        tableOf(u"BabyNewData", kBabyNewDataColumns),
        tableOf(u"PPData", kPPDataColumns),
        tableOf(u"YAData", kYADataColumns),
        tableOf(u"ImFile", kImFileColumns),
        tableOf(u"ExFile", kExFileColumns),
    };
    return tables;
}

const TableDef *FindTableDef(const QString &tableName)
{
    for (const TableDef &t : StoreTables()) {
        if (t.tableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

bool ListStoreTables(QStringList &names, QString &errorText)
{
    errorText.clear();
    names.clear();
    for (const TableDef &t : StoreTables())
        names << t.tableName();
    return true;
}

bool CheckTablesExist(const Database &dm, const QStringList &names, QList<bool> &exists,
                      QString &errorText)
{
    errorText.clear();
    exists.clear();
    QStringList present;
    try {
        QSqlQuery q = dm.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        while (q.next())
            present << q.value(0).toString();
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    for (const QString &name : names)
        exists << present.contains(name, Qt::CaseInsensitive);
    return true;
}

bool CreateMissingTables(const Database &dm, const QStringList &names, QString &errorText)
{
    errorText.clear();
    QList<bool> exists;
    QString checkError;
    if (!CheckTablesExist(dm, names, exists, checkError)) {
        errorText = FatalErrorText(kCreateTablesFailed, checkError);
        return false;
    }
    if (exists.size() != names.size()) {
        errorText = FatalErrorText(kCreateTablesFailed, QStringLiteral("获取表格的数量跟实际的数量不一致"));
        return false;
    }
    try {
        for (int i = 0; i < names.size(); ++i) {
            if (exists.at(i))
                continue;
            const TableDef *table = FindTableDef(names.at(i));
            if (!table)
                throw StoreError(QStringLiteral("Unknown table: ") + names.at(i));
            for (const QString &statement : table->createStatements())
                dm.exec(statement);
            if (table->tableName() == QStringLiteral("DataType")) {
                for (const char16_t *seed : kDataTypeSeeds)
                    dm.exec(QString::fromUtf16(seed));
            }
        }
    } catch (const StoreError &e) {
        errorText = FatalErrorText(kCreateTablesFailed, e.text());
        return false;
    }
    return true;
}

bool CreateDatabaseFile(const QString &path, QString &errorText)
{
    errorText.clear();
    QString detail;
    if (QFileInfo::exists(path)) {
        detail = QStringLiteral("Database already exists: ") + path;
    } else {
        const QString connection = QStringLiteral("create-") + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            if (!db.open()) {
                detail = engineMessage(db.lastError());
            } else {
                QSqlQuery q(db);
                // Writing the header makes the new file a database at once.
                if (!q.exec(QStringLiteral("PRAGMA application_id=1179797835")))
                    detail = engineMessage(q.lastError());
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        if (detail.isEmpty() && !QFileInfo::exists(path))
            detail = QStringLiteral("The database file was not created: ") + path;
    }
    if (detail.isEmpty())
        return true;
    errorText = FatalErrorText(QStringLiteral("创建数据库失败，错误信息："), detail);
    return false;
}

bool OpenDatabase(Database &dm, const QString &path, QString &errorText)
{
    errorText.clear();
    QString detail;
    if (dm.open(path, detail))
        return true;
    errorText = FatalErrorText(QStringLiteral("打开数据库失败，错误信息："), detail);
    return false;
}

namespace {

// The text of a data-link file: UTF-16 with its byte-order mark, else UTF-8.
bool readLinkFile(const QString &path, QString &text, QString &errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("Cannot read the data link file '%1': %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (const auto detected = QStringConverter::encodingForData(bytes))
        encoding = *detected;
    QStringDecoder decoder(encoding);
    text = decoder.decode(bytes);
    if (decoder.hasError()) {
        errorText = QStringLiteral("The data link file '%1' is not valid text.").arg(path);
        return false;
    }
    return true;
}

// Splits "key=value;key=value" into pairs; keys lower-cased and trimmed,
// values may be quoted with " or '.
QList<QPair<QString, QString>> connectionStringPairs(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && text.at(j) == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j);
            const int close = text.indexOf(quote, j + 1);
            const int end = close < 0 ? n : close;
            value = text.mid(j + 1, end - j - 1);
            const int semi = text.indexOf(QLatin1Char(';'), end);
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            const int end = semi < 0 ? n : semi;
            value = text.mid(j, end - j).trimmed();
            i = end + 1;
        }
        pairs.append({key, value});
    }
    return pairs;
}

QString pairValue(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (const auto &pair : pairs) {
        if (pair.first == key)
            return pair.second;
    }
    return QString();
}

} // namespace

QString DatabasePathOfConnectionString(const QString &connectionString, QString &errorText)
{
    errorText.clear();
    QString text = connectionString.trimmed();
    auto pairs = connectionStringPairs(text);
    const QString linkFile = pairValue(pairs, QStringLiteral("file name"));
    if (!linkFile.isEmpty()) {
        QString linkText;
        if (!readLinkFile(DataFolder::resolve(linkFile), linkText, errorText))
            return QString();
        text.clear();
        const QStringList lines = linkText.split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
                || trimmed.startsWith(QLatin1Char('[')))
                continue;
            text = trimmed;
        }
        pairs = connectionStringPairs(text);
    }
    const QString source = pairValue(pairs, QStringLiteral("data source"));
    if (source.isEmpty()) {
        errorText = QStringLiteral("The connection string names no Data Source.");
        return QString();
    }
    return DataFolder::resolve(source);
}

bool TestConnection(Database &dm, const QString &connectionString, QString &errorText)
{
    errorText.clear();
    dm.close();
    const QString path = DatabasePathOfConnectionString(connectionString, errorText);
    if (path.isEmpty())
        return false;
    return dm.open(path, errorText);
}

bool OpenStore(Database &dm, QString &errorText)
{
    errorText.clear();
    QString folderError;
    if (!DataFolder::ensureExists(folderError)) {
        errorText = FatalErrorText(QStringLiteral("创建数据库失败，错误信息："), folderError);
        return false;
    }
    const QString path = DataFolder::databasePath();
    if (!QFileInfo::exists(path) && !CreateDatabaseFile(path, errorText))
        return false;
    if (!OpenDatabase(dm, path, errorText))
        return false;
    QStringList names;
    if (!ListStoreTables(names, errorText))
        return false;
    return CreateMissingTables(dm, names, errorText);
}
