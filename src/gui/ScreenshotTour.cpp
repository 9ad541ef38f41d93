/*
 * Drives the main window through a fixed series of views and dialogs, saves a PNG of each into the
 * folder an environment variable names, then quits the application. StartScreenshotTour() only
 * arms a timer; the tour itself is one callback, and each step leaves the window as the next one
 * needs it. A modal window blocks the code that opens it, so such pictures are taken by a timer
 * armed beforehand or by a dialog runner that stands in for exec(). Controls are found by object
 * name, so renaming one breaks the tour without a compile error.
 */
#include "gui/ScreenshotTour.h"

#include "core/export/ExportFlows.h"
#include "core/store/SqlGridModel.h"
#include "gui/BulkEditDialog.h"
#include "gui/DialogPrompter.h"
#include "gui/FormControls.h"
#include "gui/ListingGrid.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"
#include "gui/SearchResultsWindow.h"
#include "gui/export/ExistingFileDialog.h"
#include "gui/export/ExportDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

void snap(QWidget &widget, const QString &folder, const QString &name)
{
    // Layout and show events still waiting are handled first; without this the grab could show the
    // state before the last change.
    QApplication::processEvents();
    widget.grab().save(folder + QLatin1Char('/') + name);
}

// The export window, opened by its command: the single page as it opens,
// then the multi page with the first category listed and its jobs queried.
void snapExportWindow(MainWindow &window, const QString &folder)
{
    // Armed before the dialog opens, because openExportDialog() does not return while the dialog
    // is up. The timer fires inside the dialog's own event loop, where the dialog is the active
    // modal widget.
    QTimer::singleShot(300, &window, [folder] {
        auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The window's controls, by their object names.
        auto *exportFile = dialog->findChild<PathEdit *>(QStringLiteral("exportFileEdit"));
        auto *outputFolder = dialog->findChild<PathEdit *>(QStringLiteral("outputFolderEdit"));
        auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("categoryTree"));
        exportFile->setText(QDir::homePath() + QStringLiteral("/导出/淘宝宝贝.csv"));
        snap(*dialog, folder, QStringLiteral("export-single.png"));
        dialog->findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(1);
        dialog->findChild<QTabWidget *>(QStringLiteral("optionTabs"))->setCurrentIndex(0);
        // A store without categories skips this step, and the page is pictured with no category
        // added.
        if (tree->topLevelItemCount() > 0) {
            tree->topLevelItem(0)->setSelected(true);
            dialog->findChild<QPushButton *>(QStringLiteral("addCategoryButton"))->click();
        }
        outputFolder->setText(QDir::homePath() + QStringLiteral("/导出"));
        dialog->buildJobList();
        snap(*dialog, folder, QStringLiteral("export-multi.png"));
        // The question a job list asks about a file that exists already.
        ExistingFileDialog question(dialog);
        question.setFilePath(outputFolder->text() + QStringLiteral("/sample_taobao.csv"));
        // show() returns at once, whereas exec() would hold this callback until somebody answered
        // the question.
        question.show();
        snap(question, folder, QStringLiteral("export-question.png"));
        question.close();
        // Ends the dialog's event loop, so that openExportDialog() returns and the tour can go on.
        dialog->reject();
    });
    window.openExportDialog();
}

// The question a single-category export asks about a file that exists
// already, in the box the program shows it in (Qt's own buttons).
void snapExistingFileQuestion(MainWindow &window, const QString &folder)
{
    // The same arrangement as for the export window: the question below blocks, and this timer
    // pictures and closes it from inside its event loop.
    QTimer::singleShot(300, &window, [folder] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            snap(*box, folder, QStringLiteral("export-file-exists.png"));
            box->close();
        }
    });
    DialogPrompter prompter;
    // The answer is not used; the call is made only to bring the box up.
    prompter.questionYesNoCancel(Prompter::Icon::Question, window.windowTitle(), SingleExistingFileQuestion());
}

// A coded cell being edited: the list of its meanings over the code.
void snapCodedCellEditor(MainWindow &window, ListingGrid &grid, const QString &folder)
{
    QTableView *view = grid.tableView();
    // Rows count from 0, so this is the second row. If the model gives no valid index there, the
    // step ends without a picture.
    const QModelIndex cell = grid.model().index(1, grid.model().columnIndex(QStringLiteral("新旧程度")));
    if (!cell.isValid())
        return;
    // Scrolling comes before editing, since the editor is placed over the cell where it stands on
    // screen.
    view->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    view->setCurrentIndex(cell);
    view->edit(cell);
    snap(window, folder, QStringLiteral("main-editing.png"));
    // Escape closes the editor without writing.
    if (auto *editor = view->findChild<QComboBox *>(QStringLiteral("codedValueEditor"))) {
        // sendEvent() delivers the key directly, so the editor has handled it before this function
        // returns and the next view is shown.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &escape);
    }
}

// The bulk change dialog over the selected rows, with a price rule and a
// title prefix typed in and their preview shown; nothing is applied.
void snapBulkEditDialog(MainWindow &window, QTableView *view, QAction *bulkEdit, const QString &folder)
{
    // Rows 0 to 5 make six listings. Only column 0 is named; the Rows flag widens the selection to
    // whole rows, and ClearAndSelect drops the row selected earlier.
    view->selectionModel()->select(QItemSelection(view->model()->index(0, 0), view->model()->index(5, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // While this runner is set, a bulk change dialog is filled in, shown and pictured without a
    // modal loop. A dialog of another type still runs through exec().
    window.setDialogRunner([folder](QDialog &dialog) {
        auto *bulk = qobject_cast<BulkEditDialog *>(&dialog);
        if (!bulk)
            return dialog.exec();
        bulk->findChild<QRadioButton *>(QStringLiteral("selectedRowsButton"))->setChecked(true);
        bulk->findChild<QLineEdit *>(QStringLiteral("priceEdit"))->setText(QStringLiteral("*110%,round=.9"));
        bulk->findChild<QLineEdit *>(QStringLiteral("titlePrefixEdit"))->setText(QStringLiteral("【包邮】"));
        // Computed right here, after the fields are set, so the preview in the picture matches
        // them.
        bulk->updatePreview();
        bulk->show();
        snap(*bulk, folder, QStringLiteral("bulk-edit.png"));
        bulk->hide();
        // The result of a cancelled dialog, so the command that opened it has nothing to apply.
        return int(QDialog::Rejected);
    });
    bulkEdit->trigger();
    // Puts back a runner that just executes the dialog; otherwise a later bulk change would be
    // rejected before the user saw it.
    window.setDialogRunner([](QDialog &dialog) { return dialog.exec(); });
}

} // namespace

bool StartScreenshotTour(MainWindow &window)
{
    const QString folder = qEnvironmentVariable("FERRYMARK_SCREENSHOTS");
    // A variable that is set but empty counts as not set.
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    // The delay lets the caller return and the event loop show the window first. With the window
    // as context object the callback is dropped if the window goes; folder is copied because this
    // function has returned by then.
    QTimer::singleShot(800, &window, [&window, folder] {
        window.m_ui->generalGrid->tableView()->selectRow(1);
        snap(window, folder, QStringLiteral("main-general.png"));
        window.m_browseTaobaoAction->trigger();
        snap(window, folder, QStringLiteral("main-taobao.png"));
        snapCodedCellEditor(window, *window.m_ui->taobaoGrid, folder);
        window.m_browsePaipaiAction->trigger();
        snap(window, folder, QStringLiteral("main-paipai.png"));
        window.m_browseGeneralAction->trigger();
        const int column = window.m_ui->generalGrid->model().columnIndex(QStringLiteral("省"));
        window.m_ui->generalGrid->groupByColumn(column);
        if (QTreeView *tree = window.m_ui->generalGrid->groupedView()) {
            tree->expand(tree->model()->index(0, 0));
            // The inner index is the first group, the outer one its first child, so the current
            // row is a listing inside the group expanded above.
            tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
        }
        snap(window, folder, QStringLiteral("main-grouped.png"));
        // Back to the flat table, whose rows the bulk change step selects.
        window.m_ui->generalGrid->groupByColumn(-1);
        snapBulkEditDialog(window, window.m_ui->generalGrid->tableView(), window.m_bulkEditAction, folder);
        window.m_findDuplicatesAction->trigger();
        if (window.m_duplicatesWindow) {
            // Top-level items are groups, so child(0) is the first listing of the first group.
            // Without duplicates the window is pictured empty.
            if (QTreeWidget *results = window.m_duplicatesWindow->resultsTree(); results->topLevelItemCount() > 0)
                results->setCurrentItem(results->topLevelItem(0)->child(0));
            snap(*window.m_duplicatesWindow, folder, QStringLiteral("duplicates.png"));
            window.m_duplicatesWindow->close();
        }
        snapExportWindow(window, folder);
        // Must follow the export window's end: both steps picture whichever modal widget is
        // active.
        snapExistingFileQuestion(window, folder);
        QCoreApplication::quit();
    });
    // True means that the tour is armed, not that any picture exists yet.
    return true;
}
