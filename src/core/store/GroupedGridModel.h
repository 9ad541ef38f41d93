#pragma once

#include <QAbstractItemModel>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

class Database;
class SqlGridModel;

// The rows of a grid model grouped by one column: one top-level item per
// distinct value (counted by the store), the rows of a group as its children,
// fetched lazily when the group is expanded. Follows the grid model: same
// table, filter and sort; reloads when the grid model is reset. The check
// column and the editable columns post changes at once, like the grid model.
// Text cells are read cut like the grid model's; the edit role and rowValue
// give them whole.
class GroupedGridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    GroupedGridModel(const Database &db, SqlGridModel &rows, QObject *parent = nullptr);

    // -1 ungroups (the model is then empty). Reloads; false with errorText
    // when that fails (the model is then empty).
    bool setGroupColumn(int column, QString &errorText);
    int groupColumn() const { return m_groupColumn; }
    // Re-reads the groups (children are fetched again on demand). False with
    // errorText when the store fails (the model is then empty).
    bool reload(QString &errorText);

    bool isGroupItem(const QModelIndex &item) const;
    int groupCount() const { return int(m_groups.size()); }
    qint64 groupRowCount(int group) const;
    QVariant groupValue(int group) const;
    // The value of a column in a row item (invalid for a group item).
    QVariant rowValue(const QModelIndex &item, const QString &column) const;
    // The values of a column over every row of a group, by the store.
    bool groupColumnValues(int group, const QString &column, QVariantList &values, QString &errorText) const;
    // The item of the first loaded row whose column equals value.
    QModelIndex findLoadedRow(const QString &column, const QVariant &value) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &item, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &item) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void editFailed(const QString &message);

private:
    struct Group
    {
        QVariant value;
        qint64 count = 0;
        QVector<QSqlRecord> rows;
    };
    QString groupCondition() const;
    // Rows are held with text cells cut as the grid model shows them; these
    // give a cell whole (read by key) and cut a re-read row.
    QVariant wholeValue(const QSqlRecord &row, int column) const;
    void cutForShowing(QSqlRecord &row) const;
    // Reads the groups; throws StoreError.
    void loadGroups();

    const Database &m_db;
    SqlGridModel &m_rows;
    int m_groupColumn = -1;
    QVector<Group> m_groups;
};
