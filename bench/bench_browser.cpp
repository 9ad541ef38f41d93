// Times the main window on a big category: start-up until the window is
// shown with the category's rows, selecting the category again, the footer
// count, select-all + check, the quick filter and grouping, and reports the
// memory the process holds (the grid models fetch lazily, so it must not grow
// with the size of the category).
//
//   QT_QPA_PLATFORM=offscreen bench_browser [ROWS] [--long-title CHARS] [--store DIR] [--shot FILE]
//                                            [--no-scroll]
//
// ROWS defaults to 100000; --long-title gives the first listing a title of
// CHARS characters (a huge cell the grid must not read whole to show it).
// --store DIR keeps the data folder in DIR: filled when it holds no store
// yet, used as it is otherwise (the checks of a run stay in it). --shot FILE
// saves a picture of the window at the end. --no-scroll leaves out the
// closing page-down walk with thumbnails (which rewrites the picture columns).

#include "core/store/Category.h"
#include "core/store/CheckWriteQueue.h"
#include "core/store/Database.h"
#include "core/store/GroupedGridModel.h"
#include "core/store/Schema.h"
#include "core/store/SqlGridModel.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/ListingGrid.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"
#include "gui/ThumbnailCache.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QFile>
#include <QHeaderView>
#include <QSqlError>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <sys/resource.h>
#include <cstdio>
#include <functional>

namespace {

QTextStream out(stdout);

// Answers every question No and records nothing: the benchmark shows no box.
class SilentPrompter : public Prompter
{
public:
    int boxes = 0;
    void message(Icon, const QString &, const QString &text) override
    {
        ++boxes;
        out << QStringLiteral("box: ") << text.left(200) << '\n';
    }
    Answer question(Icon, const QString &, const QString &) override { return Answer::No; }
    Answer questionYesNoCancel(Icon, const QString &, const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    void openUrl(const QString &) override {}
};

QString memory();

// Processor seconds the process spent, user and system: what the step
// costs whatever else the machine runs meanwhile.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double timed(const QString &label, const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorSeconds();
    step();
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    out << QStringLiteral("%1  %2 s  (cpu %3 s)   %4\n")
               .arg(label, -44)
               .arg(seconds, 8, 'f', 3)
               .arg(processorSeconds() - processorBefore, 0, 'f', 3)
               .arg(memory());
    out.flush();
    return seconds;
}

// Resident and peak memory of the process, in MB.
QString memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    QString rss, peak;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = QString::fromLatin1(line.mid(6).trimmed());
        else if (line.startsWith("VmHWM:"))
            peak = QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("resident %1, peak %2").arg(rss, peak);
}

void fill(int rows, int longTitle)
{
    Database db;
    StoreFailure failure;
    if (!OpenStore(db, failure)) {
        out << failure.text() << '\n';
        std::exit(1);
    }
    db.exec(QStringLiteral("INSERT INTO Category(cID,cName,cImPath,pID,tID,isVisible) VALUES(1,'大类目','/in/big.csv',0,1,-1)"));
    db.exec(QStringLiteral("INSERT INTO Category(cID,cName,cImPath,pID,tID,isVisible) VALUES(2,'小类目','',0,1,-1)"));
    const QString provinces[] = {QStringLiteral("浙江"), QStringLiteral("上海"), QStringLiteral("广东"),
                                 QStringLiteral("江苏"), QStringLiteral("北京")};
    db.exec(QStringLiteral("BEGIN"));
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO BaseData(商品名称,商品数量,商品价格,图片1,商品描述,新旧程度,出售方式,省,市,有效期,运费承担,"
        "平邮,EMS,快递,商家编码,cID,选择) VALUES(?,?,?,?,?,'全新','一口价',?,'杭州',14,'卖家承担',10,20,15,?,?,0)"));
    for (int i = 0; i < rows + 50; ++i) {
        insert.addBindValue(QStringLiteral("2024新款 纯棉 休闲 男士 短袖 T恤 款号 %1").arg(i));
        insert.addBindValue(i % 100);
        insert.addBindValue(19.9 + i % 50);
        insert.addBindValue(QStringLiteral("p%1.jpg").arg(i));
        insert.addBindValue(QStringLiteral("desc/{%1}.htm").arg(i));
        insert.addBindValue(provinces[i % 5]);
        insert.addBindValue(QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.addBindValue(i < rows ? 1 : 2);
        if (!insert.exec()) {
            out << insert.lastError().text() << '\n';
            std::exit(1);
        }
    }
    db.exec(QStringLiteral("COMMIT"));
    if (longTitle > 0)
        db.exec(QStringLiteral("UPDATE BaseData SET 商品名称=? WHERE rowid=1"), {QString(longTitle, QChar(0x6807))});
}

// Page-down through the big category with thumbnails in its picture
// columns: every row names two of a few hundred pictures of the store (JPEG
// and PNG, reused across rows) and one missing picture. A frame is one page
// scroll and the synchronous repaint of the viewport (thumbnails that are
// ready, placeholders for the rest); between pages the window handles its
// events for 20 ms, as between a seller's key presses, so that loaded
// thumbnails arrive and their repaints run (timed as frames too). The same
// walk over rows without picture names, first, is the baseline: the grid's
// own cost on this machine under its present load.
void scrollWithThumbnails(MainWindow &window, const Database &db, int pages)
{
    // A seller's screen: the grid shows about ten rows of thumbnails.
    window.resize(1400, 900);
    QApplication::processEvents();
    ListingGrid *grid = window.findChild<ListingGrid *>(QStringLiteral("generalGrid"));
    ThumbnailCache *cache = window.findChild<ThumbnailCache *>();
    QTableView *table = grid->tableView();

    auto report = [](const QString &label, QList<double> frames) {
        if (frames.isEmpty())
            return;
        std::sort(frames.begin(), frames.end());
        out << QStringLiteral("  %1: %2 frames, median %3 ms, p95 %4 ms, max %5 ms\n")
                   .arg(label)
                   .arg(frames.size())
                   .arg(frames.at(frames.size() / 2), 0, 'f', 1)
                   .arg(frames.at(qMin(frames.size() - 1, frames.size() * 95 / 100)), 0, 'f', 1)
                   .arg(frames.last(), 0, 'f', 1);
    };
    auto walk = [&](const QString &label) {
        QString errorText;
        grid->model().refresh(errorText);
        table->clearSelection();
        table->scrollToTop();
        table->scrollTo(grid->model().index(0, grid->model().columnIndex(QStringLiteral("图片1"))));
        QApplication::processEvents();
        QList<double> pageFrames;
        QList<double> repaintFrames;
        QElapsedTimer timer;
        for (int page = 0; page < pages; ++page) {
            timer.start();
            QScrollBar *bar = table->verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
            table->viewport()->repaint();
            pageFrames << double(timer.nsecsElapsed()) / 1e6;
            QElapsedTimer gap;
            gap.start();
            bool repainted = false;
            while (gap.elapsed() < 20) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (!repainted && cache->pendingCount() == 0) {
                    repainted = true;
                    timer.start();
                    table->viewport()->repaint();
                    repaintFrames << double(timer.nsecsElapsed()) / 1e6;
                }
            }
        }
        timer.start();
        cache->waitUntilIdle(10000);
        const double settle = double(timer.nsecsElapsed()) / 1e6;
        out << QStringLiteral("%1: page-down %2 pages, %3 rows a page, row height %4 px\n")
                   .arg(label)
                   .arg(pages)
                   .arg(table->viewport()->height() / qMax(1, table->rowHeight(0)))
                   .arg(table->rowHeight(0));
        report(QStringLiteral("page scroll + repaint"), pageFrames);
        report(QStringLiteral("repaint once the page's thumbnails are in"), repaintFrames);
        out << QStringLiteral("  thumbnails of the last page ready %1 ms later; memory: %2\n")
                   .arg(settle, 0, 'f', 1)
                   .arg(memory());
        out.flush();
    };

    db.exec(QStringLiteral("UPDATE BaseData SET 图片1=NULL, 图片2=NULL, 图片3=NULL"));
    walk(QStringLiteral("baseline, no picture names"));

    const int pictures = 300;
    const QString store = DataFolder::pictureStorePath();
    QDir().mkpath(store);
    timed(QStringLiteral("thumbnails: write %1 pictures, name them in every row").arg(pictures), [&] {
        for (int i = 0; i < pictures; ++i) {
            QImage image(640, 640, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 640, 640);
            gradient.setColorAt(0, QColor::fromHsv(i % 360, 160, 230));
            gradient.setColorAt(1, QColor::fromHsv((i * 7) % 360, 200, 120));
            painter.fillRect(image.rect(), gradient);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            painter.end();
            image.save(store + QStringLiteral("/pic%1.jpg").arg(i), i % 5 == 0 ? "PNG" : "JPG", 85);
        }
        db.exec(QStringLiteral("UPDATE BaseData SET 图片1='pic'||(bID%300), 图片2='pic'||((bID*7)%300), "
                               "图片3='missing'||bID"));
    });
    walk(QStringLiteral("thumbnails"));
}

} // namespace

// Runs the timed steps on the main window; a friend of it, so that it
// reaches the grid, the filter box and the actions.
class BrowserBench
{
public:
    static void run(const QString &shotPath, bool scroll);
};

void BrowserBench::run(const QString &shotPath, bool scroll)
{
    SilentPrompter prompter;
    Database db;
    std::unique_ptr<MainWindow> window;
    timed(QStringLiteral("start-up until shown, big category open"), [&] {
        window = std::make_unique<MainWindow>(db, prompter);
        window->show();
    });
    ListingGrid *grid = window->m_ui->generalGrid;
    out << QStringLiteral("  rows fetched by the grid: %1, footer: %2\n")
               .arg(grid->model().rowCount())
               .arg(grid->footerCountText());
    out << QStringLiteral("memory after start-up: ") << memory() << '\n';

    timed(QStringLiteral("select the small category"), [&] { window->categoryTree()->selectCategory(2); });
    timed(QStringLiteral("select the big category again"), [&] { window->categoryTree()->selectCategory(1); });
    timed(QStringLiteral("footer count (COUNT by the store)"), [&] { grid->updateFooter(); });
    timed(QStringLiteral("scroll to the last row"), [&] {
        grid->tableView()->scrollToBottom();
    });
    timed(QStringLiteral("quick filter \"款号 9999\""), [&] {
        window->m_ui->quickFilterEdit->setText(QStringLiteral("款号 9999"));
        window->applyQuickFilter();
    });
    out << QStringLiteral("  filtered footer: %1\n").arg(grid->footerCountText());
    timed(QStringLiteral("clear the quick filter"), [&] {
        window->m_ui->quickFilterEdit->clear();
        window->applyQuickFilter();
    });
    timed(QStringLiteral("group by 省"), [&] {
        grid->groupByColumn(grid->model().columnIndex(QStringLiteral("省")));
    });
    timed(QStringLiteral("ungroup"), [&] { grid->groupByColumn(-1); });
    {
        // A big view's checks show at once and go to the store in the
        // background: the first line lasts until the grid shows them, the
        // second until the store has them and the grid has read them back;
        // a 10 ms timer meanwhile shows how long the window could not answer.
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        QElapsedTimer whole;
        whole.start();
        const double processorBefore = processorSeconds();
        sinceTick.start();
        ticks.start();
        timed(QStringLiteral("select all + check every row, until shown"), [&] {
            window->m_selectAllAction->trigger();
            window->m_checkAction->trigger();
        });
        const int checkColumn = grid->model().columnIndex(QStringLiteral("选择"));
        const int lastRow = grid->model().rowCount() - 1;
        const auto tick = [&](int row) {
            return grid->model().index(row, checkColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked
                ? QStringLiteral("checked")
                : QStringLiteral("unchecked");
        };
        out << QStringLiteral("  shown: first row %1, last fetched row (%2) %3\n").arg(tick(0)).arg(lastRow).arg(tick(lastRow));
        while (window->m_checkWrites->isBusy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        ticks.stop();
        longestGap = qMax(longestGap, sinceTick.restart());
        out << QStringLiteral("%1  %2 s  (cpu %3 s)   %4\n")
                   .arg(QStringLiteral("select all + check every row, until stored"), -44)
                   .arg(double(whole.nsecsElapsed()) / 1e9, 8, 'f', 3)
                   .arg(processorSeconds() - processorBefore, 0, 'f', 3)
                   .arg(memory());
        out << QStringLiteral("  longest gap between 10 ms ticks %1 ms\n").arg(longestGap);
    }
    out << QStringLiteral("  checked: %1\n")
               .arg(db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE 选择<>0")).toLongLong());
    // What a click on the header does: the sort indicator changes once. A
    // big view sorts in the background: the step lasts until the sorted rows
    // are shown, while a 10 ms timer shows how long the window's event loop
    // was kept from answering (the longest gap between its ticks).
    // A big sort shows the first rows of the new order before the rest: the
    // first reset after the click is when the seller sees the sorted page.
    int resets = 0;
    QElapsedTimer sinceClick;
    qint64 firstRowsMs = -1;
    QObject::connect(&grid->model(), &QAbstractItemModel::modelReset, [&] {
        if (resets++ == 0)
            firstRowsMs = sinceClick.elapsed();
    });
    for (const auto &[column, order] : {std::pair{QStringLiteral("商品价格"), Qt::DescendingOrder},
                                        std::pair{QStringLiteral("商品数量"), Qt::AscendingOrder},
                                        std::pair{QStringLiteral("商品名称"), Qt::DescendingOrder}}) {
        resets = 0;
        firstRowsMs = -1;
        qint64 clickMs = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        timed(QStringLiteral("sort by %1 (header click until shown)").arg(column), [&] {
            QElapsedTimer click;
            click.start();
            sinceClick.start();
            sinceTick.start();
            ticks.start();
            grid->tableView()->horizontalHeader()->setSortIndicator(grid->model().columnIndex(column), order);
            clickMs = click.elapsed();
            longestGap = qMax(longestGap, sinceTick.restart());
            while (grid->model().isSorting())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ticks.stop();
        });
        out << QStringLiteral("  the click returned after %1 ms; first sorted rows shown after %5 ms; longest gap "
                              "between 10 ms ticks %2 ms; rows read again: %3 time(s); first %4\n")
                   .arg(clickMs)
                   .arg(longestGap)
                   .arg(resets)
                   .arg(grid->model().index(0, grid->model().columnIndex(column)).data().toString().left(30))
                   .arg(firstRowsMs);
    }
    if (!shotPath.isEmpty()) {
        // The window as the last step left it: sorted, every row checked.
        grid->tableView()->scrollToTop();
        QApplication::processEvents();
        window->grab().save(shotPath);
    }
    if (scroll)
        scrollWithThumbnails(*window, db, 200);
    out << QStringLiteral("memory at the end: ") << memory() << '\n';
    out << QStringLiteral("boxes shown: %1\n").arg(prompter.boxes);
    window.reset();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int longTitle = 0;
    const int option = args.indexOf(QStringLiteral("--long-title"));
    if (option >= 0 && option + 1 < args.size()) {
        longTitle = args.at(option + 1).toInt();
        args.remove(option, 2);
    }
    QString shotPath;
    const int shotOption = args.indexOf(QStringLiteral("--shot"));
    if (shotOption >= 0 && shotOption + 1 < args.size()) {
        shotPath = args.at(shotOption + 1);
        args.remove(shotOption, 2);
    }
    const bool scroll = !args.removeOne(QStringLiteral("--no-scroll"));
    QString storeDir;
    const int storeOption = args.indexOf(QStringLiteral("--store"));
    if (storeOption >= 0 && storeOption + 1 < args.size()) {
        storeDir = args.at(storeOption + 1);
        args.remove(storeOption, 2);
    }
    const int rows = !args.isEmpty() ? args.first().toInt() : 100000;
    QTemporaryDir dir;
    DataFolder::setOverride(storeDir.isEmpty() ? dir.path() : storeDir);
    out << QStringLiteral("%1 listings in one category (plus 50 in another)\n").arg(rows);
    if (storeDir.isEmpty() || !QFile::exists(storeDir + QStringLiteral("/DB2.MDB")))
        timed(QStringLiteral("fill the store (not the window)"), [&] { fill(rows, longTitle); });
    if (longTitle > 0)
        out << QStringLiteral("the first listing's title: %1 characters\n").arg(longTitle);
    out << QStringLiteral("memory before the window: ") << memory() << '\n';

    BrowserBench::run(shotPath, scroll);
    return 0;
}
