#pragma once

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class GridFooter;
class GroupByBox;
class GroupedGridModel;
class QHeaderView;
class QStackedWidget;
class QTableView;
class QTreeView;
class SqlGridModel;
class ThumbnailCache;
class Database;

// One view of the listing grid: the rows of a grid model in a table (or,
// grouped by a column dropped on the group-by box, in a tree of groups), the
// group-by box above and the footer below ("合计:" and the row count).
class ListingGrid : public QWidget
{
    Q_OBJECT
public:
    ListingGrid(const Database &db, SqlGridModel &model, int viewCode, QWidget *parent = nullptr);
    ~ListingGrid() override;

    int viewCode() const { return m_viewCode; }
    SqlGridModel &model() const { return m_model; }
    QTableView *tableView() const { return m_table; }
    QTreeView *groupedView() const { return m_tree; }
    GroupedGridModel *groupedModel() const { return m_grouped; }
    GroupByBox *groupByBox() const { return m_groupBox; }
    GridFooter *footer() const { return m_footer; }

    // Colour of the selected rows (an invalid colour keeps the style's).
    void setSelectionColor(const QColor &background, const QColor &text);
    // Selected rows may be dragged out of the table (onto the category tree):
    // the drag carries that mime type.
    void setRowsDraggable(const QString &mimeType);
    // Enter moves to the next cell, wrapping to the next row (Tab always does).
    void setEnterMovesToNextCell(bool on);
    // Picture columns show thumbnails of size x size pixels from the cache;
    // the rows grow to fit them when the view shows a picture column.
    void showPictureThumbnails(ThumbnailCache *cache, int size = 44);
    // Turns the thumbnails of showPictureThumbnails off (one-line rows,
    // picture names as text) and on again.
    void setThumbnailsShown(bool on);

    // Groups the rows by a column (-1: ungrouped). Errors of the store are
    // reported through errorOccurred.
    void groupByColumn(int column);
    int groupColumn() const;
    bool isGrouped() const { return groupColumn() >= 0; }

    // Selects every row of the view, including rows not fetched yet.
    void selectAllRows();
    bool isAllSelected() const { return m_allSelected; }
    int selectedRowCount() const;
    // The model rows selected in the ungrouped view (none while grouped).
    QList<int> selectedModelRows() const;
    // The values of a column in the selected rows, from the last selected row
    // to the first; afterwards the focused row is the first selected row.
    // A selected group stands for all its rows. False with the store's text
    // when reading fails or the view's table has no such column.
    bool collectSelectedValues(const QString &column, QStringList &values, QString &errorText);
    // When every row of the ungrouped view is selected: the view's rows as
    // its statement's "FROM ... WHERE ..." and bound values, so that a
    // command acts on them in one statement; the focused row is then the
    // first. False (and nothing changes) otherwise.
    bool selectedRowsStatement(QString &fromWhere, QVariantList &values);
    // The value of a column in the focused row (invalid without one). False
    // when the view's table has no such column.
    bool focusedValue(const QString &column, QVariant &value, QString &errorText) const;
    bool hasFocusedRow() const;

    // Ctrl+C: the selected rows' shown columns, in the order shown, as
    // tab-separated text with a header line of the column names.
    QString selectionText();
    void copySelection();
    // Ctrl+V: a tab-separated block written into the editable cells from the
    // current cell on, as one change. A first line of column names of this
    // view places each field in the column it names, from the current row on.
    // Cells that cannot be edited (or lie past the last row) are skipped and
    // counted in the status message.
    void pasteText(const QString &text);
    void pasteClipboard();
    // An entry of the rows' context menu.
    void addRowAction(QAction *action);

    // The footer's texts: "合计:" and the number of rows the store counts.
    QString footerCountText() const { return m_countText; }
    void updateFooter();

signals:
    // The focused row changed (also when the rows were read again).
    void focusedRecordChanged();
    // A store error inside the grid (an edit, a sort, grouping).
    void errorOccurred(const QString &message);
    // A short note for the status bar (what a paste did).
    void statusMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "TABLE: Field 'NAME' not found", the text of a column the view lacks.
    QString missingColumnText(const QString &column) const;
    void followCursor(int row);
    void onCurrentRowChanged(int row);
    void onFlatReset();
    void onGroupedAboutToReload();
    void reloadGroups();
    void spanGroupRows(int first, int last);
    void applyColumnWidths();
    void applyColumnLayout();
    QHeaderView *activeHeader() const;

    const Database &m_db;
    SqlGridModel &m_model;
    int m_viewCode;
    QStackedWidget *m_stack;
    QTableView *m_table;
    QTreeView *m_tree;
    GroupedGridModel *m_grouped;
    GroupByBox *m_groupBox;
    GridFooter *m_footer;
    QString m_countText;
    bool m_syncing = false;
    bool m_allSelected = false;
    bool m_selectingAll = false;
    bool m_applyingLayout = false;
    QVector<int> m_widths; // per column; kept across reloads
    // Remembered across a reload of the groups.
    QVariantList m_expandedGroups;
    QVariant m_groupedFocusKey;
};
