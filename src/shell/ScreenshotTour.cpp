/*
 * Saves pictures of the main window in several views, then quits the application. The tour runs
 * only when the environment variable names a folder; otherwise the function returns false and
 * schedules nothing.
 */
#include "shell/ScreenshotTour.h"

#include "shell/ListingGrid.h"
#include "shell/Main.h"
#include "store/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

void snap(TMainFrm &window, const QString &folder, const QString &name)
{
    // Handles pending layout and paint events first, so the grab shows the state just set.
    QApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + name);
}

} // namespace

bool StartScreenshotTour(TMainFrm &window)
{
    const QString folder = qEnvironmentVariable("FERRYMARK_SCREENSHOTS");
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    // The window is the timer's context object, so the tour is dropped if the window is destroyed
    // within the 800 ms.
    QTimer::singleShot(800, &window, [&window, folder] {
        window.grdBase->tableView()->selectRow(1);
        snap(window, folder, QStringLiteral("main-general.png"));
        window.actBrowseTB->trigger();
        snap(window, folder, QStringLiteral("main-taobao.png"));
        window.actBrowsePP->trigger();
        snap(window, folder, QStringLiteral("main-paipai.png"));
        window.actBrowseBase->trigger();
        const int column = window.grdBase->model().columnIndex(QStringLiteral("省"));
        window.grdBase->groupByColumn(column);
        if (QTreeView *tree = window.grdBase->groupedView()) {
            tree->expand(tree->model()->index(0, 0));
            // Row 0 under the first group, so a listing is current rather than the group heading.
            tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
        }
        snap(window, folder, QStringLiteral("main-grouped.png"));
        window.grdBase->groupByColumn(-1);
        QCoreApplication::quit();
    });
    return true;
}
