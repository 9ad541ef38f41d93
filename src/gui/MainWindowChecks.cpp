// The main window's check commands over big views: written off the GUI
// thread by a queue, shown in the grid at once, and waited for by every
// other command before it reads or writes listings.

#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"

#include "core/store/CheckWriteQueue.h"
#include "core/store/ListingViews.h"
#include "core/store/SqlGridModel.h"
#include "core/store/StoreNotices.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/ListingGrid.h"

#include <QAction>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QUndoStack>

void MainWindow::setUpCheckWrites()
{
    for (SqlGridModel *model : {&m_listingModels->general(), &m_listingModels->taobao(), &m_listingModels->paipai()})
        model->setCheckWriteQueue(m_checkWrites);
    m_checkWrites->setWaitHandler([this](CheckWriteQueue &queue) {
        // A short wait shows nothing; a longer one the busy window. The
        // window takes no input meanwhile, but keeps painting.
        QProgressDialog busy(tr("正在保存勾选，请稍候…"), QString(), 0, 0, this);
        busy.setObjectName(QStringLiteral("checkWriteProgress"));
        busy.setWindowTitle(windowTitle());
        busy.setWindowModality(Qt::WindowModal);
        busy.setCancelButton(nullptr);
        busy.setMinimumDuration(300);
        busy.setValue(0); // starts the 300 ms (the dialog's own default is 4 s)
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(15);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!queue.isBusy())
                loop.quit();
        });
        poll.start();
        if (queue.isBusy())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    });
    connect(m_checkWrites, &CheckWriteQueue::written, this, &MainWindow::showStoredChecks);
    connect(m_checkWrites, &CheckWriteQueue::writeFailed, this, [this](const QString &errorText) {
        // Shown once the caller that delivered the result has returned.
        QTimer::singleShot(0, this, [this, errorText] { showError(errorText); });
    });

    // Every command of the window reads or writes listings, except these:
    // the check commands queue behind the writes, the others touch no row.
    // The wait is connected before the commands themselves, so it runs first.
    const QList<QAction *> exempt = {m_checkAction,      m_uncheckAction,  m_invertCheckAction,
                                     m_uncheckAllAction, m_selectAllAction, m_minimizeAction,
                                     m_helpAction,       m_aboutAction,    m_showThumbnailsAction};
    for (QAction *action : findChildren<QAction *>()) {
        if (exempt.contains(action))
            continue;
        if (action == m_undoAction || action == m_redoAction) {
            // The undo stack connected these when it made them: again, after the wait.
            disconnect(action, &QAction::triggered, m_undoStack, nullptr);
            connect(action, &QAction::triggered, this, &MainWindow::waitForCheckWrites);
            connect(action, &QAction::triggered, m_undoStack,
                    action == m_undoAction ? &QUndoStack::undo : &QUndoStack::redo);
            continue;
        }
        connect(action, &QAction::triggered, this, &MainWindow::waitForCheckWrites);
        if (action->isCheckable())
            connect(action, &QAction::toggled, this, &MainWindow::waitForCheckWrites);
    }
}

void MainWindow::waitForCheckWrites()
{
    m_checkWrites->waitUntilWritten();
}

bool MainWindow::queueCheckOfSelectedRows(ListingGrid &view, SelectionMode mode)
{
    SqlGridModel &model = view.model();
    if (model.columnIndex(QStringLiteral("bID")) < 0)
        return false;
    const bool behindOthers = m_checkWrites->isBusy() || model.hasPendingChecks();
    QString fromWhere;
    QVariantList values;
    if (view.selectedRowsStatement(fromWhere, values)) {
        if (!behindOthers) {
            qint64 rows = 0;
            QString errorText;
            if (!model.countRows(rows, errorText) || rows <= m_checkWrites->backgroundRows())
                return false;
        }
        m_checkWrites->queueRowsOfStatement(fromWhere, values, mode);
        model.showPendingChecks(mode);
        return true;
    }
    if (!behindOthers)
        return false;
    QList<int> ids;
    QString errorText;
    if (!selectedListingIds(ids, errorText)) {
        if (!errorText.isEmpty())
            showError(errorText);
        return true;
    }
    if (ids.isEmpty())
        return true;
    m_checkWrites->queueListings(ids, mode);
    // A grouped view shows the rows once they are written.
    model.showPendingChecks(view.selectedModelRows(), mode);
    return true;
}

bool MainWindow::queueUncheckOfCategory(int categoryId)
{
    // The grids show the category's rows, all of which read unchecked; with
    // its sub-categories' rows among them it is written at once.
    ListingGrid *view = activeGrid();
    if (!view || m_listingModels->includesSubcategories())
        return false;
    if (!m_checkWrites->isBusy()) {
        qint64 rows = 0;
        QString errorText;
        if (!view->model().countRows(rows, errorText) || rows <= m_checkWrites->backgroundRows())
            return false;
    }
    m_checkWrites->queueCategoryUncheck(categoryId);
    for (SqlGridModel *model : {&m_listingModels->general(), &m_listingModels->taobao(), &m_listingModels->paipai()}) {
        if (model->isOpenQuery())
            model->showPendingChecks(SelectUncheck);
    }
    return true;
}

void MainWindow::showStoredChecks()
{
    QVariant key;
    QString errorText;
    if (!focusedKey(key, errorText))
        key = QVariant(0);
    // The statements a grid still holds open read the store as it was when
    // they began, and a new statement of the connection would read it so
    // too: all of them let go before any is run again.
    for (SqlGridModel *model : {&m_listingModels->general(), &m_listingModels->taobao(), &m_listingModels->paipai()})
        model->close();
    AnnounceChangedCategories(m_db, {m_ui->categoryTree->selectedCategoryId()});
    if (!m_listingModels->refresh(key, AllListingGrids, errorText))
        showError(errorText);
}
