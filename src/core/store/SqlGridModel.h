#pragma once

#include <QHash>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

#include "core/store/ListingEdits.h"
#include "core/store/Listings.h"

#include <functional>
#include <memory>

class CheckWriteQueue;
class Database;
struct GridSortJob;

// One grid's rows: a read-only SQL query model over one table that fetches
// lazily (a window of rows at a time, more as the view scrolls), sorts and
// filters in SQL, and posts a changed cell at once to its table, by key.
//
// The statement is "SELECT <columns> FROM <table> WHERE <where> [AND <quick
// filter>] ORDER BY [<sort column>,] <order>"; the where clause takes bound
// values, and the quick filter text is always bound too.
//
// Text columns are read cut to their first kShownTextLength characters, so a
// huge cell costs nothing to show; the edit role (and fieldValue) of a cell
// that may have been cut reads the whole value from the table, so editors and
// commands never see, nor write back, a cut text.
//
// Sorting by a header never sorts whole rows: the keys of the rows, in the
// sorted order, go into a table of their own, and the rows are read by key
// in its order as the view scrolls (sorting a million wide rows would take
// seconds and memory; the keys alone sort in a fraction). On a database file
// a header sort of a big view runs in the background, on a connection of its
// own that writes the keys into a scratch file: the view keeps showing (and
// scrolling) the old order until the keys are ready, and a newer sort,
// refresh or open drops an older one's result. A refresh of a sorted view
// sorts at once, in a temporary table of the connection. On a database
// server the statement itself is ordered.
//
// Like a dataset cursor, the model keeps a current row (cursorRow) that the
// commands read and the grid follows.
class SqlGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    static constexpr int kShownTextLength = 10000;

    SqlGridModel(const Database &db, QObject *parent = nullptr);
    ~SqlGridModel() override;

    // The table, the columns in the order the grid shows them (the table's
    // other columns follow them), and the key that identifies a row.
    void setTable(const QString &table, const QStringList &shownColumns, const QString &keyColumn);
    QString table() const { return m_table; }
    QString keyColumn() const { return m_keyColumn; }
    QStringList shownColumns() const { return m_shownColumns; }
    // Every column of the query, in query order.
    QStringList columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // letter case ignored; -1 when absent

    // The boolean column shown as a check box (may be empty).
    void setCheckColumn(const QString &column) { m_checkColumn = column; }
    QString checkColumn() const { return m_checkColumn; }
    // Columns whose cells the user may edit (the check column always may).
    void setEditableColumns(const QStringList &columns);
    bool isEditableColumn(int column) const { return m_editable.contains(column); }

    // Rows may be dragged out of a view: the drag carries this mime type,
    // with the keys of the dragged rows one per line (empty: no dragging).
    void setRowDragMimeType(const QString &mimeType) { m_rowDragMimeType = mimeType; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // Every function below that reaches the store clears errorText on entry
    // and returns false with the engine's message when it fails.

    // Sets the statement and runs it.
    bool open(const QString &where, const QVariantList &params, const QString &order, QString &errorText);
    // Runs the current statement again (opens it when it never ran); true
    // without a statement.
    bool refresh(QString &errorText);
    bool isOpenQuery() const { return m_opened; }
    // True once open() gave the model a statement (close() keeps it).
    bool hasStatement() const { return m_hasStatement; }
    // Empties the model and forgets the statement (the connection may close).
    void close();

    // Rows whose title-like columns contain text (ASCII letters folded); an
    // empty text shows every row. Takes effect with the next open/refresh.
    void setQuickFilter(const QStringList &columns, const QString &text);
    QString quickFilterText() const { return m_filterText; }

    // The statement's pieces, for views that query the same rows otherwise
    // (a grouped view): "FROM <table> WHERE ..." with its values, and the
    // ORDER BY list.
    QString fromWhereClause() const;
    QVariantList whereValues() const;
    QString orderClause() const;
    QString quotedColumnList() const;
    // The same list with text columns cut to kShownTextLength characters.
    QString shownColumnList() const;
    // Whether a shown value of a column may be a cut text (a text of the cut
    // length or longer in a text column).
    bool mayBeCut(int column, const QVariant &shown) const;
    // The whole value of a cell, by the row's key; invalid when no row has
    // the key.
    bool readWholeCell(const QVariant &key, int column, QVariant &value, QString &errorText) const;

    // The number of rows of the statement, counted by the store (0 while
    // closed).
    bool countRows(qint64 &count, QString &errorText) const;
    // The values of one column over every row of the statement, in its order;
    // nothing is fetched into the model (none while closed).
    bool columnValues(const QString &column, QVariantList &values, QString &errorText) const;

    // Moves the cursor to the first row whose column equals value; fetches
    // rows as needed, but only when such a row exists. row receives the row
    // or -1 (the cursor then stays where it is).
    bool locate(const QString &column, const QVariant &value, int &row, QString &errorText);
    int cursorRow() const { return m_cursorRow; }
    void setCursorRow(int row);
    // The value of a column in a row (the cursor row when row < 0); invalid
    // when there is no such row. False with errorText when the column is
    // absent.
    bool fieldValue(const QString &column, QVariant &value, QString &errorText, int row = -1) const;
    // Fetches every remaining row (used before walking all rows).
    void fetchAll();

    // Writes edited cells (not the check column) instead of a plain update of
    // the table: the listing grids carry an edit on to the listing's other
    // rows and make it undoable. It gets the model's table, each row's key,
    // the column and the value, and answers like the store functions.
    using CellWriter = std::function<bool(const QList<ListingFieldEdit> &edits, QString &errorText)>;
    void setCellWriter(CellWriter writer) { m_cellWriter = std::move(writer); }

    // Writes one cell to the table at once and re-reads the row.
    bool postCell(int row, int column, const QVariant &value, QString &errorText);
    // Writes several cells (row, column, value) in one write of the cell
    // writer (one change), then re-reads their rows.
    struct CellValue
    {
        int row;
        int column;
        QVariant value;
    };
    bool postCells(const QList<CellValue> &cells, QString &errorText);
    // The same by key, for views that show these rows otherwise: record
    // receives the row as re-read (columns in query order; empty when the
    // row went away).
    bool writeCell(const QVariant &key, int column, const QVariant &value, QSqlRecord &record,
                   QString &errorText) const;

    // Header sorting: column -1 restores the statement's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Views of more rows than this sort in the background (where the store
    // can); 0 sends every header sort there.
    void setBackgroundSortRows(qint64 rows) { m_backgroundSortRows = rows; }
    // A background sort shows this many rows of the new order first (a
    // top-N pass takes a fraction of ordering every row) and then the rest;
    // until then the view ends after them. 0 sorts every row at once.
    void setFirstSortedRows(int rows) { m_firstSortedRows = rows; }
    // True while a header sort runs in the background, also while only its
    // first rows are shown.
    bool isSorting() const { return m_sortJob != nullptr; }

    // Ticks shown ahead of the store while their write waits in the queue
    // (checking a million rows takes the store seconds): the check column
    // reads as the command left it, for every row of the statement (also
    // rows fetched later) or for some rows. While the queue is busy (or such
    // ticks are shown) a click on a check box is queued behind it too. Every
    // new run of the statement (open, refresh, sort) first waits for the
    // queue, then reads the store's own ticks instead.
    void setCheckWriteQueue(CheckWriteQueue *queue) { m_checkWrites = queue; }
    CheckWriteQueue *checkWriteQueue() const { return m_checkWrites; }
    void showPendingChecks(SelectionMode mode);
    void showPendingChecks(const QList<int> &rows, SelectionMode mode);
    bool hasPendingChecks() const { return m_checksPending; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The columns show even before the first statement ran.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    static QString quoteName(const QString &name);

signals:
    void cursorRowChanged(int row);
    // A background sort started (true) or ended (false), whether its rows
    // came in or it was dropped.
    void sortingChanged(bool busy);
    // A cell edit from a view could not be written; message is the engine's.
    void editFailed(const QString &message);

protected:
    void queryChange() override;

private:
    // Throw StoreError; the public functions catch it.
    void runSelect();
    QSqlRecord writeCellOrThrow(const QVariant &key, int column, const QVariant &value) const;
    QString whereText() const;
    // Whether the quick filter should read the table from end to end: a
    // view that holds nearly every row of its table is read faster so
    // than row by row through its index. Throws StoreError.
    bool filterShouldScanTable() const;
    // The placeholder of a value written into a column of the table.
    QString valuePlaceholder(const QString &column) const;
    // The statement that reads the rows in the header's sort order from a
    // freshly filled temporary key table; throws StoreError.
    QString sortedSelect();
    // The same from key tables of a finished background sort: the key file
    // is attached to the connection for as long as the rows are read.
    QString attachedSortSelect(const QString &schema) const;
    // Runs a prepared statement and makes it the model's rows; throws StoreError.
    void showRows(QSqlQuery &q);
    // announce: say sortingChanged(true) (not when the whole order follows
    // first rows: the view is still busy with the same sort).
    void startBackgroundSort(int limit, bool announce = true);
    void finishBackgroundSort(const std::shared_ptr<GridSortJob> &job);
    // Drops a running background sort's result (it ends on its own).
    void dropBackgroundSort();
    // Detaches (and removes) the key file the rows were read from.
    void releaseAttachedKeys();
    // The whole value of a cell whose shown text may be cut; invalid when it
    // cannot be read.
    QVariant wholeValue(int row, int column, const QVariant &shown) const;

    const Database &m_db;
    QString m_table;
    QString m_keyColumn;
    QString m_checkColumn;
    QStringList m_shownColumns;
    QStringList m_columns;
    QSet<int> m_editable;
    QSet<QString> m_unbound;
    QSet<QString> m_textColumns;
    QStringList m_editableNames;
    QString m_where;
    QVariantList m_params;
    QString m_order;
    QStringList m_filterColumns;
    QString m_filterText;
    // The rows of the view without the quick filter, once counted; -1 before.
    mutable qint64 m_unfilteredRows = -1;
    // The quick filter reads the whole table rather than the view's index.
    bool m_filterScansTable = false;
    QString m_rowDragMimeType;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_opened = false;
    bool m_hasStatement = false;
    int m_cursorRow = -1;
    // Re-reads a row by its key into m_posted and tells the views.
    void rereadRow(int row, const QVariant &key);
    // Waits for the queued check writes and forgets the ticks shown ahead.
    void settlePendingChecks();
    void emitCheckColumnChanged(int firstRow, int lastRow);

    // The rule of a check command over every row, as it stands after all
    // those queued (none: the stored value, which a double invert gives).
    enum class PendingRule { None, Check, Uncheck, Invert };
    CheckWriteQueue *m_checkWrites = nullptr;
    bool m_checksPending = false;
    PendingRule m_pendingRule = PendingRule::None;
    QHash<int, bool> m_pendingRows; // row -> checked, over the rule

    CellWriter m_cellWriter;
    // Temporary key tables of the header sort: two, used in turn, so that
    // the one the shown rows are read from is never emptied under them.
    QString m_orderTables[2];
    int m_orderTableInUse = 0;
    // Rows re-read after an edit, shown instead of the query's cached copy.
    QHash<int, QSqlRecord> m_posted;
    qint64 m_backgroundSortRows = 100000;
    int m_firstSortedRows = 1000;
    bool m_showsFirstSortedRows = false;
    std::shared_ptr<GridSortJob> m_sortJob;
    // The attached key file the shown rows are read from (schema, file).
    QString m_attachedSchema;
    QString m_attachedFile;
};
