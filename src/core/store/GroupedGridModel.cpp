/*
 * Builds a two-level tree over the query of a flat grid model. Setting the group column runs one
 * GROUP BY query that yields the top-level items with their counts, and each group's rows are read
 * in batches when a view asks for more. The filter, sort, column list and cell writes all come
 * from m_rows, so both models show the same data. An index's internal id carries its group number,
 * which is how parent(), data() and setData() find the row without pointers.
 */
#include "core/store/GroupedGridModel.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlGridModel.h"

#include <QSqlQuery>

namespace {
const int kFetchBatch = 256;
// A row of group 0 has id 1 and a row of group 2 has id 3; the shift by one keeps id 0 free for
// group items.
const quintptr kGroupItem = 0; // internal id of a group item; rows carry group + 1
} // namespace

// Both references are kept, so db and rows must outlive this model. It stays empty until
// setGroupColumn() is called.
GroupedGridModel::GroupedGridModel(const Database &db, SqlGridModel &rows, QObject *parent)
    : QAbstractItemModel(parent), m_db(db), m_rows(rows)
{
}

bool GroupedGridModel::setGroupColumn(int column, QString &errorText)
{
    m_groupColumn = column;
    return reload(errorText);
}

bool GroupedGridModel::reload(QString &errorText)
{
    errorText.clear();
    // The model is emptied in a reset of its own, before the query runs. A failing query therefore
    // leaves views with an empty model, and loadGroups() can announce the new groups as plain
    // inserts.
    beginResetModel();
    m_groups.clear();
    endResetModel();
    // No grouping, a column out of range or a grid without an open query counts as success with no
    // groups.
    if (m_groupColumn < 0 || m_groupColumn >= m_rows.columns().size() || !m_rows.isOpenQuery())
        return true;
    return RunStoreCall(errorText, [this] { loadGroups(); });
}

// Groups are sorted ascending unless the grid itself is sorted descending by the group column; a
// sort on another column affects only the rows inside each group.
void GroupedGridModel::loadGroups()
{
    const QString column = SqlGridModel::quoteName(m_rows.columns().at(m_groupColumn));
    // Empty values first, as SQLite has them and a server is told to.
    QString direction = QStringLiteral(" ASC NULLS FIRST");
    if (m_rows.sortColumn() == m_groupColumn && m_rows.sortOrder() == Qt::DescendingOrder)
        direction = QStringLiteral(" DESC NULLS LAST");
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + column + QStringLiteral(", count(*)")
                                   + m_rows.fromWhereClause() + QStringLiteral(" GROUP BY ") + column
                                   + QStringLiteral(" ORDER BY ") + column + direction,
                               m_rows.whereValues());
    QVector<Group> groups;
    while (q.next()) {
        Group group;
        group.value = q.value(0);
        group.count = q.value(1).toLongLong();
        groups << group;
    }
    // beginInsertRows() needs a last row no smaller than the first, so an empty result must not
    // reach it.
    if (groups.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(groups.size()) - 1);
    m_groups = std::move(groups);
    endInsertRows();
}

// Adds to the WHERE condition that fromWhereClause() ends with. The group value is bound after
// whereValues(), as this text follows the filter in the statement.
QString GroupedGridModel::groupCondition() const
{
    // Equal or both empty.
    return QStringLiteral(" AND ") + SqlGridModel::quoteName(m_rows.columns().at(m_groupColumn))
        + SqlDialect::sameValueOrBothNull(m_db.engine());
}

bool GroupedGridModel::isGroupItem(const QModelIndex &item) const
{
    return item.isValid() && item.internalId() == kGroupItem;
}

qint64 GroupedGridModel::groupRowCount(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).count : 0;
}

QVariant GroupedGridModel::groupValue(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).value : QVariant();
}

QVariant GroupedGridModel::rowValue(const QModelIndex &item, const QString &column) const
{
    if (!item.isValid() || isGroupItem(item))
        return QVariant();
    const int c = m_rows.columnIndex(column);
    // Undoes the shift of the internal id: id 3 is group 2.
    const Group &group = m_groups.at(int(item.internalId() - 1));
    if (c < 0 || item.row() >= group.rows.size())
        return QVariant();
    return wholeValue(group.rows.at(item.row()), c);
}

// Costs a read from the store only when the held text may be cut; the key in the same record finds
// the row. A failed read gives an invalid value, not the cut text.
QVariant GroupedGridModel::wholeValue(const QSqlRecord &row, int column) const
{
    const QVariant shown = row.value(column);
    if (!m_rows.mayBeCut(column, shown))
        return shown;
    QVariant value;
    QString errorText;
    if (!m_rows.readWholeCell(row.value(m_rows.columnIndex(m_rows.keyColumn())), column, value, errorText))
        return QVariant();
    // A row that went away keeps what was shown.
    return value.isValid() ? value : shown;
}

void GroupedGridModel::cutForShowing(QSqlRecord &row) const
{
    for (int c = 0; c < row.count(); ++c) {
        if (m_rows.mayBeCut(c, row.value(c)))
            row.setValue(c, row.value(c).toString().left(SqlGridModel::kShownTextLength));
    }
}

// Asks the store rather than the held rows, so rows not fetched yet are included, in the same
// order as the group's children. A group out of range gives an empty list and true.
bool GroupedGridModel::groupColumnValues(int group, const QString &column, QVariantList &values,
                                         QString &errorText) const
{
    values.clear();
    errorText.clear();
    if (group < 0 || group >= m_groups.size())
        return true;
    QString sql = QStringLiteral("SELECT ") + SqlGridModel::quoteName(column) + m_rows.fromWhereClause()
        + groupCondition();
    const QString order = m_rows.orderClause();
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return RunStoreCall(errorText, [&] {
        QSqlQuery q = m_db.exec(sql, m_rows.whereValues() << m_groups.at(group).value);
        while (q.next())
            values << q.value(0);
    });
}

// Searches only rows already fetched, group by group, and never queries the store. A null value
// matches nothing. Row 5 of group 2 comes back as an index with row 5, column 0 and id 3.
QModelIndex GroupedGridModel::findLoadedRow(const QString &column, const QVariant &value) const
{
    const int c = m_rows.columnIndex(column);
    if (c < 0 || value.isNull())
        return QModelIndex();
    for (int g = 0; g < m_groups.size(); ++g) {
        const QVector<QSqlRecord> &rows = m_groups.at(g).rows;
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.at(r).value(c) == value)
                return createIndex(r, 0, quintptr(g + 1));
        }
    }
    return QModelIndex();
}

QModelIndex GroupedGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kGroupItem) : QModelIndex();
    // Only fetched rows have an index, in line with rowCount(); the rest appear once fetchMore()
    // has inserted them.
    if (!isGroupItem(parent) || row >= m_groups.at(parent.row()).rows.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupedGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || isGroupItem(child))
        return QModelIndex();
    // The parent index is always in column 0, the only column under which rowCount() reports
    // children.
    return createIndex(int(child.internalId() - 1), 0, kGroupItem);
}

int GroupedGridModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (isGroupItem(parent) && parent.column() == 0)
        return int(m_groups.at(parent.row()).rows.size());
    return 0;
}

int GroupedGridModel::columnCount(const QModelIndex &) const
{
    return int(m_rows.columns().size());
}

// Uses the store's count, not the fetched rows, so a group can be expanded before any of its rows
// are loaded.
bool GroupedGridModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_groups.isEmpty();
    return isGroupItem(parent) && parent.column() == 0 && m_groups.at(parent.row()).count > 0;
}

bool GroupedGridModel::canFetchMore(const QModelIndex &parent) const
{
    if (!isGroupItem(parent) || parent.column() != 0)
        return false;
    const Group &group = m_groups.at(parent.row());
    return group.rows.size() < group.count;
}

// Reads the next batch, with the number of rows held as the offset. A group of 600 rows takes
// three calls, at offsets 0, 256 and 512, the last giving 88 rows.
void GroupedGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Group &group = m_groups[parent.row()];
    QString sql = QStringLiteral("SELECT ") + m_rows.shownColumnList() + m_rows.fromWhereClause()
        + groupCondition();
    const QString order = m_rows.orderClause();
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    QVector<QSqlRecord> batch;
    QString errorText;
    if (!RunStoreCall(errorText, [&] {
            // Values are bound in the order of their placeholders: filter, group value, limit,
            // offset.
            QSqlQuery q = m_db.exec(sql, m_rows.whereValues() << group.value << kFetchBatch
                                             << qlonglong(group.rows.size()));
            while (q.next())
                batch << q.record();
        })) {
        emit editFailed(errorText);
        return;
    }
    // Lowering the count to what is held makes canFetchMore() false; otherwise views would keep
    // asking for rows that no longer exist.
    if (batch.isEmpty()) {
        group.count = group.rows.size(); // rows went away meanwhile
        return;
    }
    // The batch is complete before the insert is announced, because beginInsertRows() needs the
    // exact range and a failed read must leave the group as it was.
    const int first = int(group.rows.size());
    beginInsertRows(parent, first, first + int(batch.size()) - 1);
    group.rows += batch;
    endInsertRows();
}

QVariant GroupedGridModel::data(const QModelIndex &item, int role) const
{
    if (!item.isValid())
        return QVariant();
    if (isGroupItem(item)) {
        if (role != Qt::DisplayRole || item.column() != 0)
            return QVariant();
        const Group &group = m_groups.at(item.row());
        // The label reads like "Colour : red (12)"; a null value leaves the part between the colon
        // and the count blank.
        const QString value = group.value.isNull() ? QString() : group.value.toString();
        return QString(m_rows.columns().at(m_groupColumn) + QStringLiteral(" : ") + value + QStringLiteral(" (")
                       + QString::number(group.count) + QLatin1Char(')'));
    }
    const Group &group = m_groups.at(int(item.internalId() - 1));
    if (item.row() >= group.rows.size())
        return QVariant();
    const QVariant value = group.rows.at(item.row()).value(item.column());
    const bool isCheck = !m_rows.checkColumn().isEmpty() && item.column() == m_rows.columnIndex(m_rows.checkColumn());
    switch (role) {
    case Qt::CheckStateRole:
        if (!isCheck)
            return QVariant();
        return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
        // A check column shows only its box, so its number is not given as text.
        return isCheck ? QVariant() : value;
    case Qt::EditRole:
        // Editors get the whole text of a cut cell.
        return wholeValue(group.rows.at(item.row()), item.column());
    default:
        return QVariant();
    }
}

// Writes through the grid model first and touches the held row only after that succeeds. On
// failure editFailed is emitted and the old value stays. flags() decides which role a column
// accepts.
bool GroupedGridModel::setData(const QModelIndex &item, const QVariant &value, int role)
{
    if (!item.isValid() || isGroupItem(item))
        return false;
    const Qt::ItemFlags f = flags(item);
    QVariant stored = value;
    // A ticked box is stored as -1 and a cleared one as 0; data() takes any nonzero number as
    // ticked.
    if (role == Qt::CheckStateRole && (f & Qt::ItemIsUserCheckable))
        stored = value.toInt() == Qt::Checked ? -1 : 0;
    else if (role != Qt::EditRole || !(f & Qt::ItemIsEditable))
        return false;
    Group &group = m_groups[int(item.internalId() - 1)];
    const int keyColumn = m_rows.columnIndex(m_rows.keyColumn());
    QSqlRecord record;
    QString errorText;
    if (!m_rows.writeCell(group.rows.at(item.row()).value(keyColumn), item.column(), stored, record, errorText)) {
        emit editFailed(errorText);
        return false;
    }
    // The record handed back replaces the held row, cut to the same length as fetched rows. An
    // empty record leaves the held row unchanged.
    if (!record.isEmpty()) {
        cutForShowing(record);
        group.rows[item.row()] = record;
    }
    // The whole row is announced, since the replaced record may differ in other columns too. The
    // row keeps its place here even when the group or sort column was written.
    emit dataChanged(index(item.row(), 0, item.parent()), index(item.row(), columnCount() - 1, item.parent()));
    return true;
}

Qt::ItemFlags GroupedGridModel::flags(const QModelIndex &item) const
{
    if (!item.isValid())
        return Qt::NoItemFlags;
    if (isGroupItem(item))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Same rules as the grid model, which knows the check and editable columns.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The check column is tested first, so it is never editable as text, even if
    // isEditableColumn() would allow it.
    if (!m_rows.checkColumn().isEmpty() && item.column() == m_rows.columnIndex(m_rows.checkColumn()))
        f |= Qt::ItemIsUserCheckable;
    else if (m_rows.isEditableColumn(item.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Columns match the grid model's one to one, so sections need no mapping.
QVariant GroupedGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_rows.headerData(section, orientation, role);
}
