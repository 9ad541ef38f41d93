// Times the store's set-based operations on a big catalogue: the conversions
// between the layout tables, selection and deletion, next to a plain copy of
// the same rows by one INSERT ... SELECT in the same run, so that the ratio
// holds on a noisy machine.
//
//   bench_conversion [ROWS] [CATEGORIES]     (defaults 100000 and 20)

#include "core/store/BulkEdit.h"
#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/ListingEdits.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

QTextStream out(stdout);

// The process's peak resident memory so far, from /proc (Linux), in MB.
QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The whole file is read at once and split, since files under /proc report a size of zero and
    // can't be walked by size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   204800 kB" loses its six-character tag, is trimmed and cut at
        // the first space; 204800 kB divided by 1024 prints as 200.0.
        if (line.startsWith("VmHWM:"))
            return QString::number(line.mid(6).trimmed().split(' ').first().toDouble() / 1024, 'f', 1);
    }
    return QStringLiteral("?");
}

// Runs the step once, on the calling thread, and prints one line for it. The row count serves just
// as the divisor of the rate, so the caller must pass the number the step really handles. The
// memory figure is a high-water mark of the process: it never falls, and a step that prints the
// same value as the one before stayed below an earlier peak.
double timed(const QString &label, qint64 rows, const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    out << QStringLiteral("%1  %2 s  %3 rows/s  peak %4 MB\n")
               .arg(label, -46)
               .arg(seconds, 8, 'f', 3)
               .arg(rows / (seconds > 0 ? seconds : 1e-9), 10, 'f', 0)
               .arg(peakMemory());
    // Flushed per step, so that finished lines can be read while a long step still runs.
    out.flush();
    return seconds;
}

// Ends the run at the first failed store call, because later steps work on the rows of earlier
// ones. The text arrives by reference: when a caller passes the variable that the call in the
// first argument fills, the message written by that call is what gets printed.
void check(bool ok, const QString &error)
{
    if (!ok) {
        out << QStringLiteral("FAILED: ") << error.left(300) << '\n';
        out.flush();
        std::exit(1);
    }
}

// The table name is joined into the statement, as SQL can't bind an identifier; callers pass
// literal names.
qint64 count(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int categories = args.size() > 2 ? args.at(2).toInt() : 20;

    QTemporaryDir dir;
    // The override has to precede OpenStore, so that the store is created in the temporary folder.
    // Since dir is declared before db, it is destroyed after it, and the folder goes last.
    DataFolder::setOverride(dir.path());
    Database db;
    StoreFailure failure;
    check(OpenStore(db, failure), failure.text());
    QString error;

    QList<int> ids;
    // Consecutive ids: the rows below spread over them by arithmetic.
    for (int i = 0; i < categories; ++i) {
        int id = 0;
        check(InsertCategory(db, QStringLiteral("分类%1").arg(i), QString(), 0, ViewGeneral, true, id, error), error);
        ids << id;
    }
    const QList<int> &all = ids;

    // Taobao 4.x rows as an import leaves them: the description column holds the
    // path of the description file, 新图片 names two pictures.
    timed(QStringLiteral("generate BabyData"), rows, [&] {
        // One recursive statement counts i from 1 to the row total and derives every column from
        // it. Row i=3 gets price 3*0.5+9.9 = 11.4 and quantity 3. The last column deals rows out
        // in turn: with 20 categories and first id 1, i=20 lands in category 1 and i=21 in
        // category 2. The bound values follow the order of the question marks: row total, first
        // id, number of categories.
        db.exec(QStringLiteral(
                       "insert into BabyData(宝贝名称,宝贝类目,新旧程度,出售方式,宝贝价格,宝贝数量,运费承担,"
                       "邮费模版ID,平邮,放入仓库,宝贝描述,新图片,图片1,图片2,cID) "
                       "with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                       "select '宝贝 '||i,50010000+i%500,i%3,iif(i%2,'b','a'),i*0.5+9.9,i%50,1+i%2,i%4,"
                       "'8.00',iif(i%3=0,0,-2),'D:/Ferrymark/desc/{'||upper(hex(randomblob(16)))||'}.htm',"
                       "'a'||i||':0:0:|;b'||i||':1:1:|;','a'||i,'b'||i,"
                       "?+i%? from n"),
                   {rows, ids.first(), categories});
    });

    timed(QStringLiteral("baseline: plain copy into BaseData"), rows, [&] {
        db.exec(QStringLiteral("insert into BaseData(商品名称,商品描述,cID,TmpID) "
                                  "select 宝贝名称,宝贝描述,cID,ID from BabyData"));
    });
    // Empties the table again, so that the first conversion doesn't start on top of the baseline's
    // copies.
    db.exec(QStringLiteral("delete from BaseData"));

    timed(QStringLiteral("ConvertToGeneral 4.x, all categories"), rows,
          [&] { check(ConvertToGeneral(db, KindTaobao4, all, error), error); });
    // The file's size once the journal is written back into it.
    const auto storeSize = [&](const QString &when) {
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Decimal megabytes here, unlike the 1024-based memory figure. The scaled value divides by
        // the requested row total, not by what is stored at the time: 250 MB at 50,000 rows reads
        // as 500 MB per 100,000.
        const double megabytes = double(QFileInfo(db.databasePath()).size()) / 1e6;
        out << QStringLiteral("store file %1: %2 MB, %3 MB per 100,000 listings\n")
                   .arg(when)
                   .arg(megabytes, 0, 'f', 1)
                   .arg(megabytes * 100000 / rows, 0, 'f', 1);
        out.flush();
    };
    storeSize(QStringLiteral("with 4.x and general rows"));
    // The same call as before, but now BaseData already holds the general rows of the first pass.
    timed(QStringLiteral("ConvertToGeneral 4.x again (rebuild)"), rows,
          [&] { check(ConvertToGeneral(db, KindTaobao4, all, error), error); });
    // One call per category instead of one for all, so the cost of a call counts once per
    // category. The Paipai rows made here are the source of the next step, which therefore can't
    // move ahead of it.
    timed(QStringLiteral("ConvertFromGeneral Paipai, per category"), rows, [&] {
        for (int id : ids)
            check(ConvertFromGeneral(db, KindPaipai, id, error), error);
    });
    timed(QStringLiteral("ConvertToGeneral Paipai, all categories"), rows,
          [&] { check(ConvertToGeneral(db, KindPaipai, all, error), error); });
    timed(QStringLiteral("ConvertTaobao4To5, per category"), rows, [&] {
        for (int id : ids)
            check(ConvertTaobao4To5(db, id, error), error);
    });
    timed(QStringLiteral("ConvertTaobao5To4, all categories"), rows,
          [&] { check(ConvertTaobao5To4(db, all, error), error); });

    storeSize(QStringLiteral("with rows in every table"));
    // Bulk changes and single-cell edits reach BaseData, BabyData and PPData.
    BulkChange change;
    check(ParsePriceChange(QStringLiteral("*110%,round=.9"), change.price, error), error);
    change.titlePrefix = QStringLiteral("【包邮】");
    BulkEditTarget everything;
    everything.categoryIds = all;
    timed(QStringLiteral("PreviewBulkEdit, first 20 listings"), 20, [&] {
        QList<BulkPreviewRow> preview;
        check(PreviewBulkEdit(db, everything, change, 20, preview, error), error);
    });
    // The count is an argument, evaluated before the timer starts, so its query isn't part of the
    // measured time.
    timed(QStringLiteral("ApplyBulkEdit price and title, all"), count(db, QStringLiteral("BaseData")), [&] {
        int changed = 0;
        check(ApplyBulkEdit(db, everything, change, changed, error), error);
    });
    // Each edit is a list of one in its own call, so the overhead of a call is measured 1000
    // times.
    timed(QStringLiteral("ApplyListingEdits, 1000 Taobao titles one by one"), 1000, [&] {
        for (int key = 1; key <= 1000; ++key)
            check(ApplyListingEdits(db, {{QStringLiteral("BabyData"), key, QStringLiteral("宝贝名称"),
                                          QStringLiteral("新标题%1").arg(key)}},
                                    error),
                  error);
    });

    QList<int> tenth;
    // Gives 1, 11, 21 and so on; 100000 rows make 10000 ids, ending at 99991.
    for (int i = 1; i <= rows; i += 10)
        tenth << i;
    const QList<int> &some = tenth;
    timed(QStringLiteral("SetSelection invert, every 10th listing"), tenth.size(),
          [&] { check(SetSelection(db, some, SelectInvert, error), error); });
    timed(QStringLiteral("ClearSelection, per category"), count(db, QStringLiteral("BaseData")), [&] {
        for (int id : ids)
            check(ClearSelection(db, id, error), error);
    });
    // Takes the same ids as the selection step, and must come before the categories are deleted.
    timed(QStringLiteral("DeleteListings, every 10th listing"), tenth.size(),
          [&] { check(DeleteListings(db, some, error), error); });
    // Collecting the ids below root 0 happens inside the step and counts towards its time.
    timed(QStringLiteral("DeleteCategories, all"), count(db, QStringLiteral("BabyData")),
          [&] {
              QList<int> every;
              check(GetSubtreeIds(db, 0, every, error), error);
              check(DeleteCategories(db, every, error), error);
          });

    storeSize(QStringLiteral("after deleting every category"));
    out << QStringLiteral("rows left: BaseData %1, BabyData %2, PPData %3\n")
               .arg(count(db, QStringLiteral("BaseData")))
               .arg(count(db, QStringLiteral("BabyData")))
               .arg(count(db, QStringLiteral("PPData")));
    return 0;
}
