// Fills a data folder with big categories to export, as imports of assistant
// files leave them: Taobao 4.x rows whose 宝贝描述 names a description file of
// about 4 KB (HTML with Chinese text, quotes, line breaks, tabs) in the
// description store, two pictures per row in 新图片 (and in the picture
// store), and the general rows built from them.
//
//   bench_export_data [--pictures N] DATA_DIR ROWS [ROWS ...]
//
// The picture store gets the two pictures of the first N rows (default
// 2,000), 20 KB each. Prints one line per category: its id, TAB, its number
// of rows.

#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const QString &text)
{
    QTextStream(stderr) << "bench_export_data: " << text << '\n';
    std::exit(1);
}

QByteArray descriptionBytes(int row)
{
    QString html = QStringLiteral("<div class=\"desc\" id=\"d%1\">\r\n").arg(row);
    int paragraph = 0;
    while (html.size() < 2900) { // about 4 KB once encoded
        html += QStringLiteral("<p style=\"color:#333\">\t第%1段：纯棉面料，舒适透气，"
                               "适合春夏季节穿着。尺码齐全，支持七天无理由退换。"
                               "Cotton, size S-XL, \"hot\" item %2.</p>\r\n")
                    .arg(++paragraph)
                    .arg(row);
    }
    html += QStringLiteral("</div>");
    QByteArray bytes = QStringEncoder("GB18030").encode(html);
    return bytes + "\r\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int pictureRows = 2000;
    const int option = args.indexOf(QStringLiteral("--pictures"));
    if (option >= 0 && option + 1 < args.size()) {
        pictureRows = args.at(option + 1).toInt();
        args.remove(option, 2);
    }
    if (args.size() < 3)
        fail(QStringLiteral("usage: bench_export_data [--pictures N] DATA_DIR ROWS [ROWS ...]"));
    DataFolder::setOverride(args.at(1));
    Database db;
    StoreFailure failure;
    if (!OpenStore(db, failure))
        fail(failure.text());
    QString error;
    const QString descStore = DataFolder::descriptionStorePath();
    const QString pictureStore = DataFolder::pictureStorePath();
    QDir().mkpath(descStore);
    QDir().mkpath(pictureStore);

    QTextStream out(stdout);
    int serial = 0;
    for (int a = 2; a < args.size(); ++a) {
        const int rows = args.at(a).toInt();
        int category = 0;
        if (!InsertCategory(db, QStringLiteral("bench%1").arg(rows), QString(), 0, ViewGeneral, true, category, error))
            fail(error);
        QSqlDatabase connection = db.connection();
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral(
            "insert into BabyData(宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,"
            "加价幅度,宝贝数量,有效期,运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,"
            "宝贝描述,宝贝属性,邮费模版ID,会员打折,新图片,销售属性组合,用户输入名值对,商家编码,"
            "图片1,图片2,cID,选择) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < rows; ++i) {
            ++serial;
            const QString desc = descStore + QStringLiteral("/{B%1}.htm").arg(serial, 8, 10, QLatin1Char('0'));
            writeFile(desc, descriptionBytes(serial));
            const QString p1 = QStringLiteral("pic%1a").arg(serial);
            const QString p2 = QStringLiteral("pic%1b").arg(serial);
            const QVariantList values{
                QStringLiteral("2024新款夏季纯棉T恤 男女同款 宽松短袖 \"爆款\" 编号%1").arg(serial),
                50000436, QStringLiteral(",1234567,7654321,"), 0, QStringLiteral("浙江"),
                QStringLiteral("杭州"), QStringLiteral("b"), 39.9 + (serial % 100), 0, 100 + serial % 50,
                7, 2, 10, 20, 12, 0, 0, 0, 0, QStringLiteral("2024-05-01 10:00:00"), desc,
                QStringLiteral("20000:3275069;20509:28314;1627207:28341;"), 0, 0,
                QString(p1 + QStringLiteral(":0:0:|;") + p2 + QStringLiteral(":0:1:|;")),
                QStringLiteral("39.9:100::1627207:28341;20509:28314;"),
                QStringLiteral("颜色,尺码"), QStringLiteral("SKU-%1").arg(serial), p1, p2, category, 0};
            for (const QVariant &value : values)
                insert.addBindValue(value);
            if (!insert.exec())
                fail(QStringLiteral("insert failed"));
        }
        connection.commit();
        if (!ConvertToGeneral(db, KindTaobao4, {category}, error))
            fail(error);
        out << category << '\t' << rows << '\n';
    }
    // Picture files for runs with pictures on.
    for (int i = 1; i <= qMin(serial, pictureRows); ++i) {
        writeFile(pictureStore + QStringLiteral("/pic%1a.jpg").arg(i), QByteArray(20000, 'j'));
        writeFile(pictureStore + QStringLiteral("/pic%1b.jpg").arg(i), QByteArray(20000, 'j'));
    }
    return 0;
}
