/*
 * Holds the store's schema as constant arrays and answers questions about it by table or column
 * name. Each array lists one table's columns; tableOf() joins it with the table's name and its
 * length, and StoreTables() gathers the results into one list that the table lookups walk.
 * createStatements() hands a definition to SqlDialect, which turns it into SQL for an engine, so
 * no SQL is written here. A TableDef only points at its name and its array, and both last until
 * the program ends, so callers may keep the pointers they get.
 */
#include "core/store/TableDefs.h"

#include "core/store/SqlDialect.h"

#include <QStringList>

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
// The one table without an AutoIncrement column: tID is a plain Integer, so an insert has to bring
// its own number. Each of the other eight has exactly one AutoIncrement column, such as cID in
// Category.
const ColumnDef kDataTypeColumns[] = {
    {u"tID", ColumnType::Integer, 0},
    {u"tName", ColumnType::Text, 50},
    {u"tTableName", ColumnType::Text, 50},
};
// bID is AutoIncrement here but a plain Integer in BabyData, BabyNewData, PPData and YAData, just
// as cID is AutoIncrement in Category alone. Code that writes rows must treat the same name
// differently by table: numbered by the engine here, given a value there. TmpID exists in no other
// table.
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
// Types and names do not carry over from BaseData: 新旧程度 and 运费承担 are Text there and Integer here,
// and 市 there is 城市 here. A value moved between the two has to be matched and converted column by
// column. 图片1 to 图片5 stand at the very end, after ID, bID, cID and 选择, while BaseData has them
// near the front.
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
// Close to kBabyDataColumns but not interchangeable with it by position. Nine of its columns are
// absent (付款方式, 支付宝, 自动重发, 心情故事, 宝贝图片, 团购价, 最小团购件数, 宝贝编号, 宝贝链接), 闪电发货 comes after 宝贝状态 instead of
// after 保修, and 出售方式 is Integer instead of Text. So 发票 has index 17 there and 15 here: address
// columns by name.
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
// id and pID are two different columns: id is a plain Integer that the insert supplies, pID is the
// AutoIncrement one. In Category, pID is a plain Integer instead. The first picture column is 图片
// without a digit, so column() returns nullptr for 图片1 here and in YAData.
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
// Follows kPPDataColumns without 尺码对照表, 货到付款运费模板, 快速发货 and 7天免邮包退. 商品数量, 价格 and 加价幅度 are Text
// here, so isNumeric() is false for them and code that decides by it treats these amounts as text.
// 定时上架 and 属性 have length 10, against 40 and 0 there.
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
// Has the same shape as kExFileColumns except for the third column's name, 导入图片 here and 导出图片
// there. Code that serves both tables has to choose that name by table.
const ColumnDef kImFileColumns[] = {
    {u"id", ColumnType::AutoIncrement, 0},
    {u"文件路径", ColumnType::Text, 0},
    {u"导入图片", ColumnType::Bit, 0},
    {u"图片路径", ColumnType::Text, 0},
    {u"分类", ColumnType::Text, 0},
    {u"上层分类", ColumnType::Text, 0},
    {u"cID", ColumnType::Integer, 0},
};
// As in ImFile, id is the AutoIncrement column, whereas PPData and YAData use that name for a
// plain Integer.
const ColumnDef kExFileColumns[] = {
    {u"id", ColumnType::AutoIncrement, 0},
    {u"文件路径", ColumnType::Text, 0},
    {u"导出图片", ColumnType::Bit, 0},
    {u"图片路径", ColumnType::Text, 0},
    {u"分类", ColumnType::Text, 0},
    {u"上层分类", ColumnType::Text, 0},
    {u"cID", ColumnType::Integer, 0},
};

// N is deduced from the array, so the count follows when a column is added or removed:
// kDataTypeColumns gives 3, kBabyDataColumns 81. The parameter accepts a real array only; a plain
// pointer, whose length is unknown, does not compile.
template <int N>
TableDef tableOf(const char16_t *name, const ColumnDef (&columns)[N])
{
    // Stores the array's address and copies nothing, so an array passed here must outlive the
    // TableDef. The namespace-scope arrays above do.
    return TableDef{name, columns, N};
}

} // namespace

// Builds a new list at each call, in array order, so entry i names columns[i]. For DataType the
// result is tID, tName, tTableName.
QStringList TableDef::columnNames() const
{
    QStringList names;
    names.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i)
        names << columns[i].columnName();
    return names;
}

// Searches from the front and returns an address inside the constant array, so the caller must not
// delete it. Subtracting columns from the result gives the column's index: in DataType, "TNAME"
// finds tName at index 1.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (int i = 0; i < columnCount; ++i) {
        // Whole names are compared, so 图片 does not match 图片2. Names within one table must differ
        // by more than letter case, or the later one could never be found.
        if (columns[i].columnName().compare(columnName, Qt::CaseInsensitive) == 0)
            return &columns[i];
    }
    // An empty name ends here too, as no column has one. Callers have to test the result before
    // using it.
    return nullptr;
}

// Returns the SQL texts without running them, so it needs no connection; the caller executes them.
QStringList TableDef::createStatements(DatabaseEngine engine) const
{
    return SqlDialect::createTableStatements(engine, *this);
}

// A new table needs its column array and an entry in this list; FindTableDef() and
// StoreTableNames() then pick it up by themselves. The place of the entry matters, because it sets
// the table's turn wherever the list is walked.
const QList<TableDef> &StoreTables()
{
    // Built on the first call, and C++ makes other threads wait until that is done. The list is
    // never changed afterwards, so the addresses of its elements stay valid, which FindTableDef()
    // relies on.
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

// Compares whole table names, so "babydata" finds BabyData and never BabyNewData. An empty or
// unknown name gives nullptr.
const TableDef *FindTableDef(const QString &tableName)
{
    // The loop variable has to be a reference: its address is returned, and a copy would be gone
    // when the loop ends.
    for (const TableDef &t : StoreTables()) {
        if (t.tableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Derived from StoreTables() at each call rather than kept as a second list, so names and
// definitions cannot disagree. The caller owns the returned list and may change it without
// touching the schema.
QStringList StoreTableNames()
{
    QStringList names;
    for (const TableDef &t : StoreTables())
        names << t.tableName();
    return names;
}
