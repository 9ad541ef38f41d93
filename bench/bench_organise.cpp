// Times organising and finding listings on a big catalogue: searching every
// category, finding duplicates (without and with an index on the searched
// column), the ticked rows of categories, and moving and copying listings
// with their linked Taobao and Paipai rows. A plain full scan of the general
// table (count of a LIKE over it) runs in the same run as the yardstick.
//
//   bench_organise [ROWS] [CATEGORIES]     (defaults 100000 and 50)
//
// With --delete-category it times instead deleting one category of ROWS
// listings (default 100000; each a general, a Taobao and a Paipai row) from a
// fresh store, three rounds of three stores: one made without auto-vacuum
// (the file keeps its size), one with incremental auto-vacuum whose delete
// gives the space back at once, and the same inside a transaction the caller
// began (where the pages go back one step of the pragma at a time). Prints
// each delete, the file's size before and after, the size per 100,000
// listings and the medians.
//
//   bench_organise --delete-category [ROWS]

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/ListingMoves.h"
#include "core/store/ListingSearch.h"
#include "core/store/Schema.h"
#include "core/store/StoreCompaction.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

QTextStream out(stdout);

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::number(line.mid(6).trimmed().split(' ').first().toDouble() / 1024, 'f', 1);
    }
    return QStringLiteral("?");
}

void timed(const QString &label, const std::function<QString()> &step)
{
    QElapsedTimer timer;
    timer.start();
    const QString result = step();
    out << QStringLiteral("%1  %2 ms  %3  peak %4 MB\n")
               .arg(label, -48)
               .arg(double(timer.nsecsElapsed()) / 1e6, 9, 'f', 1)
               .arg(result, -24)
               .arg(peakMemory());
    out.flush();
}

void check(bool ok, const QString &error)
{
    if (!ok) {
        out << QStringLiteral("FAILED: ") << error.left(300) << '\n';
        out.flush();
        std::exit(1);
    }
}

// General rows with a Taobao and a Paipai row each, spread over the
// categories; one 商家编码 in ten and one title in twenty is shared with
// another listing; one in eight ticked.
void fillListings(const Database &db, int rows, const QList<int> &ids, const QString &description)
{
    db.exec(QStringLiteral("BEGIN"));
    const QVariant last = db.scalar(QStringLiteral("select coalesce(max(bID),0) from BaseData"));
    db.exec(QStringLiteral("insert into BaseData(商品名称,商品价格,商品数量,商家编码,商品描述,选择,cID) "
                           "with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                           "select '宝贝 '||(case when i%20=0 then i-1 else i end),i*0.5+9.9,i%50,"
                           "'SKU-'||(case when i%10=0 then i-1 else i end),?,"
                           "case when i%8=0 then -1 else 0 end,?+i%? from n"),
            {rows, description, ids.first(), ids.size()});
    db.exec(QStringLiteral("insert into BabyData(宝贝名称,宝贝价格,宝贝描述,商家编码,bID,cID,选择) "
                           "select 商品名称,商品价格,商品描述,商家编码,bID,cID,选择 from BaseData where bID>?"),
            {last});
    db.exec(QStringLiteral("insert into PPData(商品名称,价格,商品详情,商家编码,bID,cID,选择) "
                           "select 商品名称,商品价格,商品描述,商家编码,bID,cID,选择 from BaseData where bID>?"),
            {last});
    db.exec(QStringLiteral("COMMIT"));
}

// The database file's size in MB with its journal written back.
double storeMegabytes(const Database &db)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return double(QFileInfo(db.databasePath()).size()) / (1024.0 * 1024.0);
}

// Processor milliseconds of the process so far (user + system): on a shared
// machine the wall clock moves with the others' load, this much less.
double processorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Deleting a category of rows listings, with and without giving the space back.
int benchDeleteCategory(int rows)
{
    enum Store { WithoutAutoVacuum, Incremental, IncrementalInTransaction };
    const QStringList names = {QStringLiteral("store without auto-vacuum"),
                               QStringLiteral("incremental auto-vacuum"),
                               QStringLiteral("incremental, inside the caller's transaction")};
    QList<double> times[3];
    QList<double> cpuTimes[3];
    QList<double> sizes[3];
    for (int round = 0; round < 3; ++round) {
        for (const Store store : {WithoutAutoVacuum, Incremental, IncrementalInTransaction}) {
            QTemporaryDir dir;
            DataFolder::setOverride(dir.path());
            if (store == WithoutAutoVacuum) {
                // As stores made before incremental auto-vacuum were.
                const QString connection = QStringLiteral("old-store");
                {
                    QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                    old.setDatabaseName(DataFolder::databasePath());
                    check(old.open(), QStringLiteral("cannot make ") + DataFolder::databasePath());
                    QSqlQuery q(old);
                    q.exec(QStringLiteral("PRAGMA auto_vacuum=NONE"));
                    q.exec(QStringLiteral("PRAGMA application_id=1179797835"));
                    q.finish();
                    old.close();
                }
                QSqlDatabase::removeDatabase(connection);
            }
            double before = 0;
            double after = 0;
            double ms = 0;
            double cpuMs = 0;
            {
                Database db;
                StoreFailure failure;
                check(OpenStore(db, failure), failure.text());
                QString error;
                int big = 0;
                int small = 0;
                check(InsertCategory(db, QStringLiteral("大分类"), QString(), 0, ViewGeneral, true, big, error), error);
                check(InsertCategory(db, QStringLiteral("小分类"), QString(), 0, ViewGeneral, true, small, error),
                      error);
                QString description;
                check(SaveDescriptionFile(QStringLiteral("<p>描述</p>").repeated(200), description, error), error);
                fillListings(db, rows, {big}, description);
                fillListings(db, 100, {small}, description);
                before = storeMegabytes(db);
                QElapsedTimer timer;
                timer.start();
                const double cpuStart = processorMilliseconds();
                if (store == IncrementalInTransaction)
                    db.exec(QStringLiteral("BEGIN"));
                check(DeleteCategories(db, {big}, error), error);
                if (store == IncrementalInTransaction)
                    db.exec(QStringLiteral("COMMIT"));
                ms = double(timer.nsecsElapsed()) / 1e6;
                cpuMs = processorMilliseconds() - cpuStart;
                after = storeMegabytes(db);
            }
            times[store] << ms;
            cpuTimes[store] << cpuMs;
            sizes[store] << before;
            out << QStringLiteral("round %1  %2  DeleteCategories %3 ms (processor %4 ms)  file %5 MB -> %6 MB  "
                                  "(%7 MB per 100,000 listings)  peak %8 MB\n")
                       .arg(round + 1)
                       .arg(names.at(store), -46)
                       .arg(ms, 8, 'f', 0)
                       .arg(cpuMs, 6, 'f', 0)
                       .arg(before, 0, 'f', 1)
                       .arg(after, 0, 'f', 1)
                       .arg(before * 100000.0 / (rows + 100), 0, 'f', 1)
                       .arg(peakMemory());
            out.flush();
        }
    }
    for (int store = 0; store < 3; ++store)
        out << QStringLiteral("median  %1  %2 ms (processor %3 ms)  %4 MB per 100,000 listings\n")
                   .arg(names.at(store), -46)
                   .arg(median(times[store]), 8, 'f', 0)
                   .arg(median(cpuTimes[store]), 6, 'f', 0)
                   .arg(median(sizes[store]) * 100000.0 / (rows + 100), 0, 'f', 1);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--delete-category"))
        return benchDeleteCategory(args.size() > 2 ? args.at(2).toInt() : 100000);
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int categories = args.size() > 2 ? args.at(2).toInt() : 50;

    QTemporaryDir dir;
    DataFolder::setOverride(dir.path());
    Database db;
    StoreFailure failure;
    check(OpenStore(db, failure), failure.text());
    QString error;
    QList<int> ids;
    for (int i = 0; i < categories; ++i) {
        int id = 0;
        check(InsertCategory(db, QStringLiteral("分类%1").arg(i), QString(), 0, ViewGeneral, true, id, error), error);
        ids << id;
    }
    QString description;
    check(SaveDescriptionFile(QStringLiteral("<p>描述</p>").repeated(200), description, error), error);
    timed(QStringLiteral("generate listings"), [&] {
        fillListings(db, rows, ids, description);
        return QStringLiteral("%1 listings").arg(rows);
    });

    timed(QStringLiteral("yardstick: count(*) of a LIKE over BaseData"), [&]() -> QString {
        return db.scalar(QStringLiteral("select count(*) from BaseData where 商品名称 like '%9999%'")).toString()
            + QStringLiteral(" rows");
    });
    auto search = [&](const QString &text) {
        ListingFilter filter;
        filter.text = text;
        QList<ListingHit> hits;
        check(FindListings(db, filter, hits, error), error);
        return QStringLiteral("%1 hits").arg(hits.size());
    };
    timed(QStringLiteral("FindListings all categories, text"), [&] { return search(QStringLiteral("9999")); });
    timed(QStringLiteral("FindListings all categories, every listing"), [&] { return search(QString()); });
    auto duplicates = [&](DuplicateKey key) {
        QList<DuplicateGroup> groups;
        check(FindDuplicateGroups(db, key, groups, error), error);
        return QStringLiteral("%1 groups").arg(groups.size());
    };
    timed(QStringLiteral("FindDuplicateGroups 商家编码"), [&] { return duplicates(DuplicateKey::Code); });
    timed(QStringLiteral("FindDuplicateGroups title"), [&] { return duplicates(DuplicateKey::Title); });
    timed(QStringLiteral("  (create indexes on 商家编码 and title)"), [&] {
        db.exec(QStringLiteral("create index bench_code on BaseData(\"商家编码\")"));
        db.exec(QStringLiteral("create index bench_title on BaseData(\"商品名称\")"));
        return QString();
    });
    timed(QStringLiteral("FindDuplicateGroups 商家编码, indexed"), [&] { return duplicates(DuplicateKey::Code); });
    timed(QStringLiteral("FindDuplicateGroups title, indexed"), [&] { return duplicates(DuplicateKey::Title); });
    db.exec(QStringLiteral("drop index bench_code"));
    db.exec(QStringLiteral("drop index bench_title"));

    QList<int> checked;
    timed(QStringLiteral("CheckedListingIds, every category"), [&] {
        check(CheckedListingIds(db, KindTaobao4, ids, checked, error), error);
        return QStringLiteral("%1 ticked").arg(checked.size());
    });
    QList<int> some; // 1000 listings spread over the store
    for (int i = 1; i <= rows && some.size() < 1000; i += qMax(1, rows / 1000))
        some << i;
    timed(QStringLiteral("MoveListings, 1000 listings"), [&] {
        check(MoveListings(db, some, ids.last(), error), error);
        return QStringLiteral("%1 listings").arg(some.size());
    });
    timed(QStringLiteral("MoveListings, every ticked listing"), [&] {
        check(MoveListings(db, checked, ids.first(), error), error);
        return QStringLiteral("%1 listings").arg(checked.size());
    });
    QList<int> copies;
    timed(QStringLiteral("CopyListings, 1000 listings with description files"), [&] {
        check(CopyListings(db, some, ids.first(), copies, error), error);
        return QStringLiteral("%1 copies").arg(copies.size());
    });
    timed(QStringLiteral("yardstick: 1000 description files by QFile::copy"), [&] {
        const QString source = ResolveDescriptionPath(description);
        for (int i = 0; i < 1000; ++i)
            QFile::copy(source, MakeUniqueDescPath(QStringLiteral("bench%1.htm").arg(i)));
        return QString();
    });
    db.exec(QStringLiteral("update BaseData set 商品描述='<p>text</p>'"));
    db.exec(QStringLiteral("update BabyData set 宝贝描述='<p>text</p>'"));
    db.exec(QStringLiteral("update PPData set 商品详情='<p>text</p>'"));
    QList<int> textCopies;
    timed(QStringLiteral("CopyListings, 1000 listings, descriptions as text"), [&] {
        check(CopyListings(db, some, ids.first(), textCopies, error), error);
        return QStringLiteral("%1 copies").arg(textCopies.size());
    });
    timed(QStringLiteral("RemoveListings, the 1000 copies"), [&] {
        check(RemoveListings(db, copies, error), error);
        return QString();
    });
    return 0;
}
