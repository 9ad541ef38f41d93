/*
 * Shows one grid model in two stacked views, a flat table and a tree of groups, and keeps cursor,
 * column widths and sort order in step between them and the model. Methods that depend on the
 * layout ask isGrouped() and then read either the table or the tree. A reset of the flat model
 * drives a reload: expanded groups and the focused key are saved before it, then the footer is
 * recounted and the groups are rebuilt. The flags m_syncing, m_selectingAll and m_applyingLayout
 * stop handlers from answering changes the grid makes itself. m_allSelected stands for every row,
 * fetched or not, so bulk reads can go to the store.
 */
#include "gui/ListingGrid.h"

#include "core/store/CheckWriteQueue.h"
#include "core/store/Database.h"
#include "core/store/GroupedGridModel.h"
#include "core/store/SqlGridModel.h"
#include "core/util/PictureCells.h"
#include "gui/CellEditors.h"
#include "gui/GridClipboard.h"
#include "gui/GridParts.h"
#include "gui/PictureCellDelegate.h"
#include "gui/ThumbnailCache.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first matching name wins, so a named width beats the view-dependent one. In view 2, 商品名称
// after the flash delivery column still gets 400, while a column without a named width gets 90
// there and 100 in other views.
int columnWidth(const QString &name, int viewCode, bool afterFlashDelivery)
{
    if (name == QStringLiteral("选择") || name == QLatin1String("bID") || name == QLatin1String("cID")
        || name == QLatin1String("pID"))
        return 50;
    if (name == QLatin1String("id"))
        return 25;
    if (name == QStringLiteral("商品名称") || name == QStringLiteral("宝贝名称") || name == QStringLiteral("商品描述"))
        return 400;
    if (name == QStringLiteral("宝贝描述"))
        return 500;
    if (name == QStringLiteral("宝贝图片") || name == QStringLiteral("新图片") || name == QStringLiteral("图片")
        || name == QStringLiteral("商品详情"))
        return 300;
    if (name == QStringLiteral("宝贝属性"))
        return 200;
    if (viewCode == 2 && afterFlashDelivery)
        return 90;
    return 100;
}

// Starts from the view's own palette so its other colours stay. The inactive group is set too, so
// selected rows keep their colour when the focus moves to another widget.
void setSelectionPalette(QWidget *view, const QColor &background, const QColor &text)
{
    QPalette palette = view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, background);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    view->setPalette(palette);
}

} // namespace

ListingGrid::ListingGrid(const Database &db, SqlGridModel &model, int viewCode, QWidget *parent)
    : QWidget(parent), m_db(db), m_model(model), m_viewCode(viewCode)
{
    m_groupBox = new GroupByBox(this);
    m_stack = new QStackedWidget(this);

    auto *table = new ListingTableView(m_stack);
    m_table = table;
    // Replaced before anything is set or connected on horizontalHeader(), because the view drops
    // its former header together with that header's settings and connections.
    m_table->setHorizontalHeader(new GroupHeaderView(m_table));
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    m_table->setTabKeyNavigation(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setItemDelegate(new CheckBoxDelegate(m_table));
    // Cleared before sorting is enabled: setSortingEnabled(true) sorts at once by the section the
    // indicator points to, and -1 keeps the view from starting out sorted by a column.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_grouped = new GroupedGridModel(db, m_model, this);
    m_tree = new QTreeView(m_stack);
    m_tree->setModel(m_grouped);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(m_table->editTriggers());
    // Lets the tree measure one row and use that height for the rest. setThumbnailsShown therefore
    // has to force a new layout when the height changes.
    m_tree->setUniformRowHeights(true);
    m_tree->setItemDelegate(new CheckBoxDelegate(m_tree));
    m_tree->setHeader(new GroupHeaderView(m_tree));
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setSortIndicatorShown(true);

    // The first widget added becomes the current one, so the grid starts with the flat table.
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_tree);
    InstallCellEditors(m_table, m_model, ViewCode(viewCode));
    InstallCellEditors(m_tree, m_model, ViewCode(viewCode));
    // Just the table is watched, so the copy and paste handling of eventFilter does not apply to
    // the tree.
    m_table->installEventFilter(this);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_footer = new GridFooter(this);
    m_footer->setHeader(m_table->horizontalHeader());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_footer);

    // Fills m_widths before the resize handlers below are connected; they ignore columns beyond
    // the end of that list.
    applyColumnWidths();
    updateFooter();

    // This connection and the next mirror the cursor both ways between model and table. The
    // selection model connected here is the one setModel created: setting another model on the
    // table would replace it and leave these handlers attached to the old one.
    connect(&m_model, &SqlGridModel::cursorRowChanged, this, &ListingGrid::followCursor);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current.row()); });
    // A selection change the grid did not make itself ends the all-selected state. Moving the
    // current index with NoUpdate does not change the selection and so keeps it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingAll)
            m_allSelected = false;
    });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Rows fetched while everything is selected are selected too.
        if (!m_allSelected)
            return;
        // select() emits selectionChanged, which would clear m_allSelected without this flag. The
        // Rows flag widens the range from column 0 to whole rows.
        m_selectingAll = true;
        m_table->selectionModel()->select(QItemSelection(m_model.index(first, 0), m_model.index(last, 0)),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_selectingAll = false;
    });
    // The expansion and focus have to be read before the reset, while the indexes into the tree
    // still describe the old groups.
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ListingGrid::onGroupedAboutToReload);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ListingGrid::onFlatReset);
    connect(&m_model, &SqlGridModel::editFailed, this, &ListingGrid::errorOccurred);
    // A big view sorts in the background: the old order stays meanwhile,
    // under a header that shows it is busy.
    connect(&m_model, &SqlGridModel::sortingChanged, this, [this](bool busy) {
        if (busy)
            m_table->horizontalHeader()->setCursor(Qt::BusyCursor);
        else
            m_table->horizontalHeader()->unsetCursor();
    });
    connect(m_grouped, &GroupedGridModel::editFailed, this, &ListingGrid::errorOccurred);
    // Resets re-initialise the header sections; those sizes are not the user's.
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(&m_model),
                                      static_cast<QAbstractItemModel *>(m_grouped)}) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_applyingLayout = true; });
        // Connected after the models were set on the views, so the headers have already
        // re-initialised their sections when the remembered widths are put back.
        connect(model, &QAbstractItemModel::modelReset, this, &ListingGrid::applyColumnLayout);
    }
    // An invalid parent means the new rows are groups, which span the full width. Rows arriving
    // inside a group keep their separate columns.
    connect(m_grouped, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            spanGroupRows(first, last);
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (isGrouped())
            emit focusedRecordChanged();
    });
    // The tree's header passes its order on to the flat model. Column -1 means no order and is
    // ignored here; the menu entry that removes sorting calls the model itself.
    connect(m_tree->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (isGrouped() && column >= 0)
            m_model.sort(column, order);
    });
    for (QHeaderView *header : {m_table->horizontalHeader(), m_tree->header()}) {
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            // Skips sizes set by the grid and size 0, which a header reports when a section is
            // hidden. Storing that 0 would lose the width the column should have when shown again.
            if (m_applyingLayout || column >= m_widths.size() || size <= 0)
                return;
            m_widths[column] = size;
            // Setting the width in both views triggers this handler again for each header that
            // changes. Dragging column 3 to 180 in one view stores 180 once and gives the other
            // view the same width.
            m_applyingLayout = true;
            m_table->setColumnWidth(column, size);
            m_tree->setColumnWidth(column, size);
            m_applyingLayout = false;
        });
    }
    connect(m_groupBox, &GroupByBox::columnDropped, this, &ListingGrid::groupByColumn);
    connect(m_groupBox, &GroupByBox::ungroupRequested, this, [this] { groupByColumn(-1); });

    for (QHeaderView *header : {m_table->horizontalHeader(), m_tree->header()}) {
        connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &pos) {
            // Negative when the click lies beyond the last section; then there is no column to
            // group by.
            const int column = header->logicalIndexAt(pos);
            QMenu menu(this);
            if (column >= 0) {
                menu.addAction(tr("按该列分组"), this, [this, column] { groupByColumn(column); });
            }
            if (isGrouped())
                menu.addAction(tr("取消分组"), this, [this] { groupByColumn(-1); });
            menu.addAction(tr("取消排序"), this, [this] {
                // Both headers are cleared, so the view that is hidden now does not come back with
                // an old sort arrow.
                m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
                m_tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
                m_model.sort(-1);
            });
            // exec() returns once the menu is closed, so the menu and the captured header can live
            // in this scope.
            menu.exec(header->mapToGlobal(pos));
        });
    }
}

// The child widgets and the grouped model go with their Qt parents. The database and the flat
// model are held by reference and must outlive the grid.
ListingGrid::~ListingGrid() = default;

// Computes the default widths from the column names and replaces whatever m_widths held. The
// constructor is its one caller, so widths the user drags later survive reloads.
void ListingGrid::applyColumnWidths()
{
    const QStringList columns = m_model.columns();
    m_widths.clear();
    bool afterFlash = false;
    for (const QString &column : columns) {
        // Set before the width is taken, so the flash delivery column itself counts as being after
        // it. In view 2 the columns id, 宝贝名称, 闪电发货 and one without a named width get 25, 400, 90
        // and 90.
        if (column == QStringLiteral("闪电发货"))
            afterFlash = true;
        m_widths << columnWidth(column, m_viewCode, afterFlash);
    }
    applyColumnLayout();
}

void ListingGrid::applyColumnLayout()
{
    // A reload resets the header: give the columns back their widths and
    // hide the table's columns the view does not show.
    m_applyingLayout = true;
    const QStringList columns = m_model.columns();
    const QStringList shown = m_model.shownColumns();
    // c is both the position in columns() and the logical section in the two views, so m_widths
    // must keep the model's column order. A column without a remembered width is left alone.
    for (int c = 0; c < columns.size() && c < m_widths.size(); ++c) {
        const bool visible = shown.contains(columns.at(c));
        m_table->setColumnHidden(c, !visible);
        m_tree->setColumnHidden(c, !visible);
        // A hidden section remembers the size it is given and takes it when it is shown.
        m_table->setColumnWidth(c, m_widths.at(c));
        m_tree->setColumnWidth(c, m_widths.at(c));
    }
    m_applyingLayout = false;
}

void ListingGrid::setSelectionColor(const QColor &background, const QColor &text)
{
    if (!background.isValid())
        return;
    setSelectionPalette(m_table, background, text);
    setSelectionPalette(m_tree, background, text);
}

// Sets up the table alone; rows of the grouped tree are not made draggable. DragOnly keeps the
// table from accepting drops itself.
void ListingGrid::setRowsDraggable(const QString &mimeType)
{
    m_model.setRowDragMimeType(mimeType);
    m_table->setDragEnabled(true);
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setDefaultDropAction(Qt::MoveAction);
}

void ListingGrid::setEnterMovesToNextCell(bool on)
{
    // The cast holds because the constructor creates m_table as a ListingTableView; it must change
    // along with that line.
    static_cast<ListingTableView *>(m_table)->setEnterMovesToNextCell(on);
}

void ListingGrid::showPictureThumbnails(ThumbnailCache *cache, int size)
{
    // Collected once, as logical column numbers. The delegates keep this set until the method runs
    // again, so a later change of the shown columns does not reach them.
    QSet<int> pictureColumns;
    const QStringList columns = m_model.columns();
    const QStringList shown = m_model.shownColumns();
    for (int c = 0; c < columns.size(); ++c) {
        if (IsPictureColumn(columns.at(c)) && shown.contains(columns.at(c)))
            pictureColumns.insert(c);
    }
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)}) {
        auto *delegate = new PictureCellDelegate(cache, view);
        delegate->setPictureColumns(pictureColumns);
        delegate->setThumbnailSize(size);
        QAbstractItemDelegate *old = view->itemDelegate();
        view->setItemDelegate(delegate);
        // A view does not own its delegate, so the replaced one is removed here, and just when the
        // view is its parent.
        if (old && old->parent() == view)
            old->deleteLater();
        connect(cache, &ThumbnailCache::thumbnailsReady, view->viewport(), qOverload<>(&QWidget::update));
    }
    setThumbnailsShown(true);
}

// Does nothing until showPictureThumbnails has installed the picture delegates. The table's
// delegate decides the row height for the table.
void ListingGrid::setThumbnailsShown(bool on)
{
    auto *delegate = qobject_cast<PictureCellDelegate *>(m_table->itemDelegate());
    if (!delegate)
        return;
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)}) {
        if (auto *viewDelegate = qobject_cast<PictureCellDelegate *>(view->itemDelegate()))
            viewDelegate->setThumbnailsShown(on);
        view->viewport()->update();
    }
    // Text columns stay one line, centred in the taller rows.
    const int textHeight = m_table->fontMetrics().height() + 6;
    // With a font height of 16 the text row is 22 pixels. A thumbnail size of 44 then gives 44
    // plus the margin, but the rows stay at 22 when thumbnails are off or no picture column is
    // shown.
    m_table->verticalHeader()->setDefaultSectionSize(
        on && delegate->hasPictureColumns()
            ? qMax(textHeight, delegate->thumbnailSize() + PictureCellDelegate::RowMargin)
            : textHeight);
    // The tree has no default section size to set; laying it out again makes it measure its rows
    // anew.
    m_tree->doItemsLayout();
}

QHeaderView *ListingGrid::activeHeader() const
{
    return isGrouped() ? m_tree->header() : m_table->horizontalHeader();
}

int ListingGrid::groupColumn() const
{
    return m_grouped->groupColumn();
}

// Switches between table and tree. A column past the last one counts as -1, and a grouping that
// fails is reported and falls back to the ungrouped table. Every path ends in
// focusedRecordChanged, since the focused row is now read from another view.
void ListingGrid::groupByColumn(int column)
{
    // The groups read the store's ticks: those still being written go in first.
    if (CheckWriteQueue *checkWrites = m_model.checkWriteQueue())
        checkWrites->waitUntilWritten();
    if (column >= m_model.columns().size())
        column = -1;
    // These belong to the former grouping; values of another column must not expand groups of the
    // new one.
    m_expandedGroups.clear();
    m_groupedFocusKey = QVariant();
    QString errorText;
    if (!m_grouped->setGroupColumn(column, errorText)) {
        QString ungrouped;
        m_grouped->setGroupColumn(-1, ungrouped);
        // From here on the caption, the stack and the focus follow the ungrouped path.
        column = -1;
        emit errorOccurred(errorText);
    }
    m_groupBox->setGroupCaption(column >= 0 ? m_model.columns().at(column) : QString());
    m_stack->setCurrentWidget(column >= 0 ? static_cast<QWidget *>(m_tree) : m_table);
    // activeHeader() asks the grouped model for its column, so this has to come after
    // setGroupColumn.
    m_footer->setHeader(activeHeader());
    if (column >= 0) {
        spanGroupRows(0, m_grouped->rowCount() - 1);
        m_tree->header()->setSortIndicator(m_model.sortColumn(), m_model.sortOrder());
        // Focus without selecting: a selected group stands for all its rows.
        if (m_grouped->rowCount() > 0)
            m_tree->selectionModel()->setCurrentIndex(m_grouped->index(0, 0), QItemSelectionModel::NoUpdate);
    } else {
        // Edits made in the grouped view are in the store; show them here too.
        QVariant key;
        int row = -1;
        // The grid is ungrouped by now, so the key comes from the flat model's cursor row. It is
        // read before the refresh because row numbers may change; locate then finds the row again.
        // The chain stops at the first failure and reports that step's text.
        if (!focusedValue(m_model.keyColumn(), key, errorText) || !m_model.refresh(errorText)
            || !m_model.locate(m_model.keyColumn(), key, row, errorText))
            emit errorOccurred(errorText);
    }
    emit focusedRecordChanged();
}

// An empty range runs no step: without groups the callers pass 0 and -1.
void ListingGrid::spanGroupRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_tree->setFirstColumnSpanned(row, QModelIndex(), true);
}

// Runs before each reset of the flat model, in the ungrouped view too, where it just ends the
// all-selected state because the selection does not survive a reset.
void ListingGrid::onGroupedAboutToReload()
{
    m_allSelected = false;
    if (!isGrouped())
        return;
    m_expandedGroups.clear();
    // Groups are remembered by value, not by position: a group at row 3 may be at row 2 after the
    // reload.
    for (int g = 0; g < m_grouped->groupCount(); ++g) {
        if (m_tree->isExpanded(m_grouped->index(g, 0)))
            m_expandedGroups << m_grouped->groupValue(g);
    }
    m_groupedFocusKey = m_grouped->rowValue(m_tree->currentIndex(), m_model.keyColumn());
}

void ListingGrid::onFlatReset()
{
    updateFooter();
    if (isGrouped())
        reloadGroups();
}

// Rebuilds the tree and puts back what onGroupedAboutToReload saved. When the reload fails, the
// error is emitted and neither expansion nor focus is restored.
void ListingGrid::reloadGroups()
{
    QString errorText;
    if (!m_grouped->reload(errorText)) {
        emit errorOccurred(errorText);
        return;
    }
    // The tree forgets spans and expansion on a reset, so both are applied again.
    spanGroupRows(0, m_grouped->rowCount() - 1);
    for (int g = 0; g < m_grouped->groupCount(); ++g) {
        if (m_expandedGroups.contains(m_grouped->groupValue(g)))
            m_tree->expand(m_grouped->index(g, 0));
    }
    // A key that is no longer found, such as that of a deleted row, sends the focus to the first
    // group. NoUpdate moves the focus without selecting, because a selected group stands for all
    // its rows.
    const QModelIndex focus = m_grouped->findLoadedRow(m_model.keyColumn(), m_groupedFocusKey);
    if (focus.isValid())
        m_tree->selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    else if (m_grouped->rowCount() > 0)
        m_tree->selectionModel()->setCurrentIndex(m_grouped->index(0, 0), QItemSelectionModel::NoUpdate);
    emit focusedRecordChanged();
}

void ListingGrid::updateFooter()
{
    qint64 count = 0;
    QString errorText;
    // Asks the store, since the model's rowCount() covers just the rows fetched so far.
    if (!m_model.countRows(count, errorText))
        emit errorOccurred(errorText);
    m_countText = QString::number(count);
    const int checkColumn = m_model.columnIndex(m_model.checkColumn());
    const int titleColumn = m_model.columnIndex(m_viewCode == 2 ? QStringLiteral("宝贝名称") : QStringLiteral("商品名称"));
    m_footer->setText(checkColumn, tr("合计:"));
    m_footer->setText(titleColumn, m_countText);
}

// The model's cursor moved, so the table follows and selects that row alone. A negative row clears
// the selection and the current cell.
void ListingGrid::followCursor(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row < 0) {
        m_table->selectionModel()->clear();
    } else {
        // Keeps the current column, so moving the cursor to another row does not jump back to the
        // first column.
        int column = m_table->currentIndex().column();
        if (column < 0)
            column = 0;
        const QModelIndex item = m_model.index(row, column);
        m_table->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
        m_table->scrollTo(item);
    }
    m_syncing = false;
    if (!isGrouped())
        emit focusedRecordChanged();
}

// The table's current row moved, so the model's cursor follows. Without m_syncing the model's
// signal would come back through followCursor, whose ClearAndSelect would shrink an extended
// selection to one row.
void ListingGrid::onCurrentRowChanged(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_model.setCursorRow(row);
    m_syncing = false;
    if (!isGrouped())
        emit focusedRecordChanged();
}

void ListingGrid::selectAllRows()
{
    if (isGrouped()) {
        m_tree->selectAll();
        return;
    }
    // selectAll() emits selectionChanged for the fetched rows; the flag keeps that handler out of
    // the way until m_allSelected is set below.
    m_selectingAll = true;
    m_table->selectAll();
    m_selectingAll = false;
    // An empty view does not count as all selected, which matters to the methods that then move
    // the cursor to row 0.
    m_allSelected = m_model.rowCount() > 0;
}

int ListingGrid::selectedRowCount() const
{
    // A selected group counts as one here, however many rows it holds, while collectSelectedValues
    // returns a value for each of its rows.
    if (isGrouped())
        return int(m_tree->selectionModel()->selectedRows().size());
    if (m_allSelected) {
        // A count the store cannot give shows as no selection; the footer
        // reports the store's text.
        qint64 count = 0;
        QString errorText;
        return m_model.countRows(count, errorText) ? int(count) : 0;
    }
    return int(m_table->selectionModel()->selectedRows().size());
}

// Reads from one of three sources: the selected tree items, the store for a fully selected table,
// or the selected table rows. Each is walked backwards and then the focus moves to the first row.
// After a failed read, values may hold what was collected before it.
bool ListingGrid::collectSelectedValues(const QString &column, QStringList &values, QString &errorText)
{
    values.clear();
    errorText.clear();
    if (m_model.columnIndex(column) < 0) {
        errorText = missingColumnText(column);
        return false;
    }
    // A null becomes an empty string, so the list still has one entry for each row.
    auto text = [](const QVariant &value) { return value.isNull() ? QString() : value.toString(); };
    if (isGrouped()) {
        QModelIndexList rows = m_tree->selectionModel()->selectedRows();
        // Orders by group first, then by place inside it, with the group itself ahead of its rows.
        // Group 2 compares as (2, 0) and its first row as (2, 1).
        std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) {
            const int ga = a.parent().isValid() ? a.parent().row() : a.row();
            const int gb = b.parent().isValid() ? b.parent().row() : b.row();
            if (ga != gb)
                return ga < gb;
            return (a.parent().isValid() ? a.row() + 1 : 0) < (b.parent().isValid() ? b.row() + 1 : 0);
        });
        // When a group and some of its rows are both selected, the rows are skipped below so that
        // their values are not listed twice.
        QSet<int> wholeGroups;
        for (const QModelIndex &row : rows) {
            if (m_grouped->isGroupItem(row))
                wholeGroups.insert(row.row());
        }
        // With group 0 and the rows 0 and 2 of group 1 selected, the result is row 2, row 0, then
        // the rows of group 0 from last to first.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            if (m_grouped->isGroupItem(*it)) {
                QVariantList group;
                if (!m_grouped->groupColumnValues(it->row(), column, group, errorText))
                    return false;
                for (auto v = group.crbegin(); v != group.crend(); ++v)
                    values << text(*v);
            } else if (!wholeGroups.contains(it->parent().row())) {
                values << text(m_grouped->rowValue(*it, column));
            }
        }
        if (!rows.isEmpty())
            m_tree->selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
        return true;
    }
    if (m_allSelected) {
        QVariantList all;
        // Takes the values of the whole view from the model, as the selection model knows just the
        // fetched rows.
        if (!m_model.columnValues(column, all, errorText))
            return false;
        for (auto v = all.crbegin(); v != all.crend(); ++v)
            values << text(*v);
        // Without the flag followCursor would select row 0 alone and so end the all-selected
        // state. The column is raised to 0 because it is -1 when the table has no current cell.
        m_syncing = true;
        m_model.setCursorRow(0);
        m_table->selectionModel()->setCurrentIndex(m_model.index(0, qMax(0, m_table->currentIndex().column())),
                                                   QItemSelectionModel::NoUpdate);
        m_syncing = false;
        return true;
    }
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The selection model lists rows in no promised order, so they are sorted before the first and
    // last can be told.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        QVariant value;
        if (!m_model.fieldValue(column, value, errorText, it->row()))
            return false;
        values << text(value);
    }
    if (!rows.isEmpty()) {
        m_syncing = true;
        m_model.setCursorRow(rows.first().row());
        m_table->selectionModel()->setCurrentIndex(
            m_model.index(rows.first().row(), qMax(0, m_table->currentIndex().column())),
            QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
    return true;
}

// The rows come in the selection model's order, not sorted, and cover fetched rows even when
// everything is selected.
QList<int> ListingGrid::selectedModelRows() const
{
    QList<int> rows;
    if (isGrouped())
        return rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

bool ListingGrid::selectedRowsStatement(QString &fromWhere, QVariantList &values)
{
    // Emptied before the checks, so both outputs are empty when the result is false.
    fromWhere.clear();
    values.clear();
    if (isGrouped() || !m_allSelected || !m_model.isOpenQuery())
        return false;
    fromWhere = m_model.fromWhereClause();
    values = m_model.whereValues();
    m_syncing = true;
    m_model.setCursorRow(0);
    m_table->selectionModel()->setCurrentIndex(m_model.index(0, qMax(0, m_table->currentIndex().column())),
                                               QItemSelectionModel::NoUpdate);
    m_syncing = false;
    return true;
}

QString ListingGrid::missingColumnText(const QString &column) const
{
    return QStringLiteral("%1: Field '%2' not found").arg(m_model.table(), column);
}

bool ListingGrid::focusedValue(const QString &column, QVariant &value, QString &errorText) const
{
    value = QVariant();
    errorText.clear();
    if (m_model.columnIndex(column) < 0) {
        errorText = missingColumnText(column);
        return false;
    }
    if (isGrouped()) {
        value = m_grouped->rowValue(m_tree->currentIndex(), column);
        return true;
    }
    return m_model.fieldValue(column, value, errorText);
}

bool ListingGrid::hasFocusedRow() const
{
    // A focused group heading is not a record, so it does not count as a focused row.
    if (isGrouped()) {
        const QModelIndex current = m_tree->currentIndex();
        return current.isValid() && !m_grouped->isGroupItem(current);
    }
    return m_model.cursorRow() >= 0;
}

// ---- clipboard

bool ListingGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true consumes the key. Otherwise the table would go on to handle it too, and
        // its own copy puts just the current cell's text on the clipboard.
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteClipboard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ListingGrid::selectionText()
{
    // The text is built from model rows, so the remaining ones are loaded first. The rowsInserted
    // handler selects them as they arrive, and selectedRows() then includes them.
    if (m_allSelected)
        m_model.fetchAll();
    QList<int> rows;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows << index.row();
    // With nothing selected the current row is copied instead.
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex().row();
    if (rows.isEmpty())
        return QString();
    std::sort(rows.begin(), rows.end());
    const QHeaderView *header = m_table->horizontalHeader();
    QList<int> columns;
    QStringList names;
    // Walks the sections as displayed, so columns the user moved are copied in their present
    // order.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (m_table->isColumnHidden(column))
            continue;
        columns << column;
        names << m_model.headerData(column, Qt::Horizontal).toString();
    }
    QList<QStringList> lines{names};
    for (int row : std::as_const(rows)) {
        QStringList fields;
        fields.reserve(columns.size());
        for (int column : std::as_const(columns))
            fields << m_model.index(row, column).data(Qt::EditRole).toString();
        lines << fields;
    }
    return TabSeparatedText(lines);
}

void ListingGrid::copySelection()
{
    const QString text = selectionText();
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ListingGrid::pasteClipboard()
{
    pasteText(QApplication::clipboard()->text());
}

// Places the block, collects the cells that differ and posts them in one call. In the grouped view
// it does nothing.
void ListingGrid::pasteText(const QString &text)
{
    if (isGrouped())
        return;
    QList<QStringList> lines = ParseTabSeparated(text);
    if (lines.isEmpty())
        return;
    const QModelIndex current = m_table->currentIndex();
    const int startRow = current.isValid() ? current.row() : 0;
    QList<int> columns;
    const QStringList &first = lines.first();
    // Every field of the first line must name a column. A single unknown name makes the whole line
    // data, which is then placed by position.
    const bool named = std::all_of(first.cbegin(), first.cend(),
                                   [this](const QString &name) { return m_model.columnIndex(name) >= 0; });
    if (named) {
        for (const QString &name : first)
            columns << m_model.columnIndex(name);
        lines.removeFirst();
    } else {
        const QHeaderView *header = m_table->horizontalHeader();
        QList<int> shown;
        for (int visual = 0; visual < header->count(); ++visual) {
            if (!m_table->isColumnHidden(header->logicalIndex(visual)))
                shown << header->logicalIndex(visual);
        }
        // With shown columns 0, 2 and 5 and the current cell in column 2, start is 1 and three
        // fields map to 2, 5 and -1. A hidden current column gives start -1, so every field maps
        // to -1 and is skipped.
        const qsizetype start = current.isValid() ? shown.indexOf(current.column()) : 0;
        for (qsizetype i = 0; i < first.size(); ++i)
            columns << int(start >= 0 && start + i < shown.size() ? shown.at(start + i) : -1);
    }
    QList<SqlGridModel::CellValue> cells;
    int skipped = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const int row = startRow + r;
        // Rows load in portions, so more are fetched until the target row exists or the model has
        // no more.
        while (row >= m_model.rowCount() && m_model.canFetchMore())
            m_model.fetchMore();
        for (int i = 0; i < lines.at(r).size(); ++i) {
            // Columns are laid out by the first line; extra fields of a longer later line have no
            // column and are skipped.
            const int column = i < columns.size() ? columns.at(i) : -1;
            const QModelIndex cell = m_model.index(row, column);
            if (row >= m_model.rowCount() || column < 0 || !(m_model.flags(cell) & Qt::ItemIsEditable)) {
                ++skipped;
                continue;
            }
            const QString name = m_model.columns().at(column);
            const QVariant value = CodeOfText(CodedColumnValues(ViewCode(m_viewCode), name), lines.at(r).at(i));
            const QVariant old = cell.data(Qt::EditRole);
            // Compared as text after the conversion, so a null and an empty string count as equal.
            // Of ten fields with four unchanged and one read-only, the note reports five pasted
            // and one skipped.
            if (old.toString() == value.toString())
                continue; // nothing to change
            cells.append({row, column, value});
        }
    }
    QString errorText;
    // The cells go to the model together, not one by one. On failure the error is emitted and no
    // paste note follows.
    if (!cells.isEmpty() && !m_model.postCells(cells, errorText)) {
        emit errorOccurred(errorText);
        return;
    }
    QString note = tr("已粘贴 %1 个单元格").arg(cells.size());
    if (skipped > 0)
        note += tr("，跳过 %1 个不能修改的单元格").arg(skipped);
    emit statusMessage(note);
}

// The action shows up in the table's context menu, which lists the widget's own actions; the tree
// does not get it. addAction takes no ownership, so the action must be kept alive by its owner.
void ListingGrid::addRowAction(QAction *action)
{
    m_table->addAction(action);
}
