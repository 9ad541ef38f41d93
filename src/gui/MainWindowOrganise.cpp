// The main window's commands that organise and find listings: deleting the
// ticked rows, moving and copying rows to another category (menu or drag onto
// the tree), showing a category's sub-categories too, searching every
// category and finding duplicates.

#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"

#include "core/store/ListingMoves.h"
#include "core/store/ListingSearch.h"
#include "core/store/ListingSnapshot.h"
#include "core/store/ListingViews.h"
#include "core/store/SqlGridModel.h"
#include "core/store/StoreNotices.h"
#include "core/util/Prompter.h"
#include "gui/CategoryPickerDialog.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/ListingGrid.h"
#include "gui/SearchResultsWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// Read and written under this one key by the save and restore functions below; a changed string
// leaves the stored choice unread, and the option comes back off.
const QString kIncludeSubcategoriesKey = QStringLiteral("MainWindow/includeSubcategories");

// The owner matters: setUpCheckWrites finds the window's actions through findChildren, so an
// action owned elsewhere would not get its wait for queued check writes. The object name is also
// what createQuickFilterRow builds its button names from.
QAction *makeOrganiseAction(QObject *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Makes the actions but connects none of them. It has to run before createQuickFilterRow and
// connectOrganiseActions, which use the pointers set here. setUpCheckWrites belongs between this
// and connectOrganiseActions: it needs the actions to exist, and slots run in the order they were
// connected, so its wait then comes before the command.
void MainWindow::createOrganiseActions()
{
    // Delete acts in the grids only: in the quick filter or a cell editor it
    // deletes characters.
    m_deleteRowsAction = makeOrganiseAction(this, "deleteRowsAction", tr("删除选中的宝贝"));
    m_deleteRowsAction->setShortcut(QKeySequence::Delete);
    // This context limits the key to the widgets the action is added to and their children;
    // connectOrganiseActions adds it to the grid stack for that purpose.
    m_deleteRowsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_deleteCheckedAction = makeOrganiseAction(this, "deleteCheckedAction", tr("删除勾选"));
    m_moveToCategoryAction = makeOrganiseAction(this, "moveToCategoryAction", tr("移动到分类…"));
    m_copyToCategoryAction = makeOrganiseAction(this, "copyToCategoryAction", tr("复制到分类…"));
    m_includeSubcategoriesAction = makeOrganiseAction(this, "includeSubcategoriesAction", tr("包含子分类"));
    m_includeSubcategoriesAction->setCheckable(true);
    m_includeSubcategoriesAction->setToolTip(tr("同时显示子分类中的宝贝"));
    m_searchAllCategoriesAction = makeOrganiseAction(this, "searchAllCategoriesAction", tr("所有分类"));
    m_searchAllCategoriesAction->setCheckable(true);
    m_searchAllCategoriesAction->setToolTip(tr("在所有分类中查找（回车）"));
    m_findDuplicatesAction = makeOrganiseAction(this, "findDuplicatesAction", tr("查找重复"));
}

// The returned layout has no parent yet, so the caller must install it. The filter takes the spare
// width through its stretch of 1, and the buttons keep their natural size.
QLayout *MainWindow::createQuickFilterRow(QLineEdit *filter, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(filter, 1);
    for (QAction *action : {m_searchAllCategoriesAction, m_includeSubcategoriesAction}) {
        auto *button = new QToolButton(parent);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        // The button takes its text, tooltip and check state from the action and triggers it when
        // clicked, so button and menu entry stay in step without connections of their own.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    return row;
}

// Ties the actions to their commands and puts them in the menus. It needs the widgets of m_ui, and
// the menus it looks up by name, to be built already.
void MainWindow::connectOrganiseActions()
{
    m_ui->gridStack->addAction(m_deleteRowsAction);
    connect(m_deleteRowsAction, &QAction::triggered, this, &MainWindow::deleteSelectedRows);
    connect(m_deleteCheckedAction, &QAction::triggered, this, &MainWindow::deleteCheckedRows);
    connect(m_moveToCategoryAction, &QAction::triggered, this, [this] { chooseCategoryForSelectedRows(false); });
    connect(m_copyToCategoryAction, &QAction::triggered, this, [this] { chooseCategoryForSelectedRows(true); });
    connect(m_includeSubcategoriesAction, &QAction::toggled, this, &MainWindow::setIncludeSubcategories);
    // Switching the mode on searches at once when the filter holds text; switching it off starts
    // nothing. With an empty filter the search waits for the Return key, connected next.
    connect(m_searchAllCategoriesAction, &QAction::toggled, this, [this](bool on) {
        if (on && !m_ui->quickFilterEdit->text().trimmed().isEmpty())
            searchAllCategories();
    });
    connect(m_ui->quickFilterEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_searchAllCategoriesAction->isChecked())
            searchAllCategories();
    });
    connect(m_findDuplicatesAction, &QAction::triggered, this, &MainWindow::findDuplicates);
    // A drop counts as a copy only when its action is CopyAction; any other drop action moves the
    // rows.
    connect(m_ui->categoryTree, &CategoryTreeWidget::listingsDropped, this,
            [this](int categoryId, Qt::DropAction action) { sendSelectedRowsTo(categoryId, action == Qt::CopyAction); });
    // The grids drag under the MIME type that the tree itself names, so both sides agree on one
    // format.
    for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid})
        grid->setRowsDraggable(CategoryTreeWidget::listingRowsMimeType());

    // The menus: the edit menu, the grid's context menu and the view menu.
    if (auto *edit = findChild<QMenu *>(QStringLiteral("editMenu"))) {
        edit->addSeparator();
        edit->addAction(m_deleteRowsAction);
        edit->addAction(m_deleteCheckedAction);
        edit->addAction(m_moveToCategoryAction);
        edit->addAction(m_copyToCategoryAction);
        edit->addSeparator();
        edit->addAction(m_findDuplicatesAction);
    }
    m_ui->gridMenu->addSeparator();
    for (QAction *action : {m_moveToCategoryAction, m_copyToCategoryAction, m_deleteRowsAction, m_deleteCheckedAction})
        m_ui->gridMenu->addAction(action);
    if (auto *view = findChild<QMenu *>(QStringLiteral("viewMenu"))) {
        view->addSeparator();
        view->addAction(m_includeSubcategoriesAction);
    }
}

void MainWindow::saveOrganiseLayout(QSettings &settings) const
{
    settings.setValue(kIncludeSubcategoriesKey, m_includeSubcategoriesAction->isChecked());
}

// setChecked emits toggled only when the state changes. A stored true on an unchecked action
// therefore runs setIncludeSubcategories, provided connectOrganiseActions has run before; a stored
// or default false emits nothing.
void MainWindow::restoreOrganiseLayout(const QSettings &settings)
{
    m_includeSubcategoriesAction->setChecked(settings.value(kIncludeSubcategoriesKey, false).toBool());
}

void MainWindow::setIncludeSubcategories(bool on)
{
    m_listingModels->setIncludeSubcategories(on);
    // An id of 0 means that no category is selected: the models keep the new setting, but there is
    // no view to reopen.
    if (const int id = m_ui->categoryTree->selectedCategoryId())
        openCategoryListings(id);
}

// Works on ticked rows, not on the selection. The ids are collected before the question is asked,
// so the number the user confirms is the length of the very list that is removed.
void MainWindow::deleteCheckedRows()
{
    const CategoryTreeItem *node = m_ui->categoryTree->selectedItem();
    ListingGrid *grid = activeGrid();
    if (!node || !grid)
        return;
    // The ticks the seller sees: those of the view's own table, over the
    // categories the view shows.
    QList<int> categories, ids;
    QString errorText;
    // The order counts: the first call fills the categories that the second one searches, and the
    // second is skipped when the first fails. Both report through the same errorText.
    if (!FilterCategoryIds(m_db, node->record.id, m_listingModels->includesSubcategories(), categories, errorText)
        || !CheckedListingIds(m_db, KindOfViewCode(ViewCode(grid->viewCode())), categories, ids, errorText)) {
        showError(errorText);
        return;
    }
    if (ids.isEmpty()) {
        m_prompter.information(windowTitle(), tr("没有勾选的宝贝。"));
        return;
    }
    if (!m_prompter.askYesNo(Prompter::Icon::Question, windowTitle(),
                             tr("您确定要删除勾选的 %1 条宝贝吗？").arg(ids.size())))
        return;
    // The function passed here refers to the local ids, so it must not be kept beyond this call.
    runUndoableListingChange(tr("删除 %1 条宝贝").arg(ids.size()), ids,
                             [&](QString &errorText) { return RemoveListings(m_db, ids, errorText); });
}

// Serves both menu commands, which differ only in the flag and the title. Nothing is changed until
// sendSelectedRowsTo runs, so a dismissed dialog leaves the listings as they were.
void MainWindow::chooseCategoryForSelectedRows(bool copy)
{
    if (!m_ui->categoryTree->selectedItem())
        return;
    QAction *command = copy ? m_copyToCategoryAction : m_moveToCategoryAction;
    QString title = command->text();
    // The title is the menu caption without its ellipsis: “移动到分类…” becomes “移动到分类”.
    title.remove(QChar(u'…'));
    CategoryPickerDialog dialog(m_db, title, this);
    QString errorText;
    if (!dialog.loadCategories(errorText)) {
        showError(errorText);
        return;
    }
    dialog.setChosenCategory(m_ui->categoryTree->selectedCategoryId());
    if (runDialog(dialog) && dialog.chosenCategoryId() != 0)
        sendSelectedRowsTo(dialog.chosenCategoryId(), copy);
}

// The common end of the category dialog and of a drop on the tree. A move goes through
// runUndoableListingChange, as the ids it touches are known beforehand. A copy creates rows whose
// ids are known only afterwards, so it builds its undo entry itself from newIds.
void MainWindow::sendSelectedRowsTo(int categoryId, bool copy)
{
    QList<int> ids;
    if (!selectedListingIdsToChange(ids))
        return;
    QString name;
    // The name is used only in the undo text. If no tree item has this id it stays empty, and the
    // listings are still sent.
    for (QTreeWidgetItemIterator it(m_ui->categoryTree); *it; ++it) {
        if (const Category *record = CategoryOf(*it); record && record->id == categoryId)
            name = record->name;
    }
    if (!copy) {
        runUndoableListingChange(tr("移动 %1 条宝贝到“%2”").arg(ids.size()).arg(name), ids,
                                 [&](QString &errorText) { return MoveListings(m_db, ids, categoryId, errorText); });
        AnnounceChangedCategories(m_db, {categoryId});
        return;
    }
    // Undoing a copy removes the new listings: before it they did not exist.
    QList<int> newIds;
    ListingSnapshot after;
    QString errorText;
    if (!CopyListings(m_db, ids, categoryId, newIds, errorText)) {
        showError(errorText);
        return;
    }
    // The copies are stored by now. If their snapshot cannot be taken, the error is shown and no
    // undo entry is pushed, but the category and the grids below are still brought up to date.
    if (ListingSnapshot::takeRows(m_db, newIds, after, errorText))
        pushListingChange(tr("复制 %1 条宝贝到“%2”").arg(newIds.size()).arg(name), ListingSnapshot::absentRows(newIds),
                          std::move(after));
    else
        showError(errorText);
    AnnounceChangedCategories(m_db, {categoryId});
    refreshGridsOrReport();
}

// Reached from the Return key and from switching the mode on. The window is made at the first
// search and reused after that, so its signals are connected just once.
void MainWindow::searchAllCategories()
{
    const QString text = m_ui->quickFilterEdit->text().trimmed();
    if (text.isEmpty())
        return;
    if (!m_searchWindow) {
        m_searchWindow = new SearchResultsWindow(m_db, SearchResultsWindow::SearchMode, this);
        connect(m_searchWindow, &SearchResultsWindow::listingActivated, this, &MainWindow::goToListing);
        connect(m_searchWindow, &SearchResultsWindow::errorOccurred, this, &MainWindow::showError);
    }
    QString errorText;
    // The search runs before the window is shown, so a failed first search reports its error
    // without opening an empty window.
    if (!m_searchWindow->search(text, errorText)) {
        showError(errorText);
        return;
    }
    m_searchWindow->show();
    m_searchWindow->raise();
}

// Uses a window of its own, apart from the search window, so duplicates and search results can
// stay open side by side.
void MainWindow::findDuplicates()
{
    if (!m_duplicatesWindow) {
        m_duplicatesWindow = new SearchResultsWindow(m_db, SearchResultsWindow::DuplicatesMode, this);
        connect(m_duplicatesWindow, &SearchResultsWindow::listingActivated, this, &MainWindow::goToListing);
        connect(m_duplicatesWindow, &SearchResultsWindow::errorOccurred, this, &MainWindow::showError);
    }
    QString errorText;
    if (!m_duplicatesWindow->findDuplicates(errorText)) {
        showError(errorText);
        return;
    }
    m_duplicatesWindow->show();
    m_duplicatesWindow->raise();
    m_duplicatesWindow->activateWindow();
}

// Follows a listing activated in either results window. The category comes first, because the grid
// and model used below are those of the view that is active once it is selected.
void MainWindow::goToListing(int categoryId, int listingId)
{
    CategoryTreeWidget *tree = m_ui->categoryTree;
    // A category that is already selected is not selected again; if the tree cannot select it, the
    // jump ends here.
    if (tree->selectedCategoryId() != categoryId && !tree->selectCategory(categoryId))
        return;
    ListingGrid *grid = activeGrid();
    if (!grid)
        return;
    int row = -1;
    QString errorText;
    if (!grid->model().locate(QStringLiteral("bID"), listingId, row, errorText)) {
        showError(errorText);
        return;
    }
    // The results window is in front at this point, so the main window is brought forward. Focus
    // then goes to the table, where the keyboard and the Delete shortcut act on the grid.
    raise();
    activateWindow();
    grid->tableView()->setFocus();
}
