#include "core/store/Category.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

int FirstRootCategoryID = 0;

namespace {

// Children of every category (hidden ones too), in id order.
QHash<int, QList<int>> childrenByParent(const Database &dm)
{
    QHash<int, QList<int>> children;
    QSqlQuery q = dm.exec(QStringLiteral("Select cID, pID from Category where pID is not null order by cID"));
    while (q.next())
        children[q.value(1).toInt()].append(q.value(0).toInt());
    return children;
}

// Appends the children of id, then the descendants of each child in turn.
void appendDescendants(const QHash<int, QList<int>> &children, int id, QSet<int> &seen,
                       QList<int> &result)
{
    QList<int> kept;
    for (int child : children.value(id)) {
        // A corrupt row that points back into its own ancestry is listed once.
        if (seen.contains(child))
            continue;
        seen.insert(child);
        kept.append(child);
        result.append(child);
    }
    for (int child : kept)
        appendDescendants(children, child, seen, result);
}

void appendSubtree(const QHash<int, QList<Category>> &byParent, int parentID,
                   const QList<int> &ancestors, QSet<int> &seen, QList<Category> &result)
{
    QList<int> path = ancestors;
    path.append(parentID);
    for (const Category &row : byParent.value(parentID)) {
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        Category c = row;
        c.ancestorIds = path;
        result.append(c);
        appendSubtree(byParent, c.id, path, seen, result);
    }
}

} // namespace

QString FormatCategoryCaption(const QString &name, const QString &importPath)
{
    if (importPath.isEmpty())
        return name;
    return name + QStringLiteral(" | ") + importPath;
}

int InsertCategory(const Database &dm, const QString &name, const QString &importPath, int parentID,
                   int viewCode, bool visible)
{
    QSqlQuery q = dm.exec(
        QStringLiteral("Insert into Category(cName,cImPath,pID,tID,isVisible) values(?,?,?,?,?)"),
        {name, importPath, parentID, viewCode, visible ? -1 : 0});
    return q.lastInsertId().toInt();
}

void UpdateCategory(const Database &dm, int categoryID, const QString &name, const QString &importPath,
                    int viewCode)
{
    dm.exec(QStringLiteral("Update Category Set cName=?,cImPath=?,tID=? Where cID=?"),
               {name, importPath, viewCode, categoryID});
}

void ShowCategories(const Database &dm, const QString &cidList)
{
    dm.exec(QStringLiteral("Update Category Set isVisible = -1 Where cID in (")
               + CheckedIdList(cidList) + QLatin1Char(')'));
}

int CopyCategory(const Database &dm, const QString &name, const QString &importPath, int viewCode)
{
    return InsertCategory(dm, name, importPath, 0, viewCode, true);
}

void ClearCategoryListings(const Database &dm, const QString &cidList)
{
    const QString list = CheckedIdList(cidList);
    for (const QString &table : ListingTables())
        dm.exec(QStringLiteral("Delete From ") + table + QStringLiteral(" Where cID in (") + list
                   + QLatin1Char(')'));
}

void DeleteCategories(const Database &dm, const QString &cidList)
{
    ClearCategoryListings(dm, cidList);
    dm.exec(QStringLiteral("Delete From Category Where cID in (") + CheckedIdList(cidList)
               + QLatin1Char(')'));
}

int FindCategoryByPath(const Database &dm, const QString &path)
{
    const QVariant id = dm.scalar(QStringLiteral("Select cID from Category where cImPath = ?"), {path});
    return id.isValid() ? id.toInt() : -1;
}

QString GetDescendantIDs(const Database &dm, int categoryID)
{
    const QHash<int, QList<int>> children = childrenByParent(dm);
    QSet<int> seen{categoryID};
    QList<int> result;
    appendDescendants(children, categoryID, seen, result);
    return JoinIds(result);
}

QString GetSubtreeIDs(const Database &dm, int categoryID)
{
    const bool exists = dm.scalar(QStringLiteral("Select cID from Category where cID=?"), {categoryID}).isValid();
    const QString descendants = GetDescendantIDs(dm, categoryID);
    if (!exists)
        return descendants;
    if (descendants.isEmpty())
        return QString::number(categoryID);
    return QString::number(categoryID) + QLatin1Char(',') + descendants;
}

void ListChildCategories(const Database &dm, QList<Category> &list, int parentID)
{
    QSqlQuery q = dm.exec(QStringLiteral("Select cID,cName from Category where pID=? order by cID"),
                             {parentID});
    while (q.next()) {
        Category c;
        c.id = q.value(0).toInt();
        c.name = q.value(1).toString();
        list.append(c);
    }
}

QList<Category> LoadCategoryTree(const Database &dm, const Category *parent)
{
    QSqlQuery q = dm.exec(QStringLiteral(
        "select cID,cName,cImPath,tID,pID from Category where isVisible=-1 order by cID"));
    QHash<int, QList<Category>> byParent;
    while (q.next()) {
        Category c;
        c.id = q.value(0).toInt();
        c.name = q.value(1).toString();
        c.importPath = q.value(2).toString();
        c.viewCode = q.value(3).toInt();
        if (!q.value(4).isNull())
            byParent[q.value(4).toInt()].append(c);
    }
    const int top = parent ? parent->id : 0;
    QList<Category> result;
    QSet<int> seen{top};
    appendSubtree(byParent, top, parent ? parent->ancestorIds : QList<int>(), seen, result);
    if (!parent && !result.isEmpty())
        FirstRootCategoryID = result.first().id;
    return result;
}

QList<CategoryComboItem> CategoryComboItems(const Database &dm, bool addAll, bool topLevelOnly)
{
    QSqlQuery q = dm.exec(topLevelOnly ? QStringLiteral("select cID,cName,cImPath from Category "
                                                           "Where pID =0 and isVisible=-1 order by cID")
                                          : QStringLiteral("select cID,cName,cImPath from Category "
                                                           "Where isVisible=-1 order by cID"));
    QList<CategoryComboItem> items;
    while (q.next())
        items.append(CategoryComboItem{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    if (addAll)
        items.append(CategoryComboItem{0, QStringLiteral("全部分类"), QString()});
    return items;
}
