/*
 * Reads and changes the rows of the Category table and turns them into hierarchies through pID,
 * where 0 stands for the top level. Two walks exist: the id walk follows hidden rows too, while
 * LoadCategoryTree reads visible rows only and gives each one its chain of ancestors. Both read
 * the table once, group the rows by parent and recurse in memory. Id lists that arrive as text
 * pass through CheckedIdList before they are joined into SQL.
 */
#include "store/Category.h"

#include "store/DataModule.h"
#include "store/IdList.h"
#include "store/Listings.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

// Changes only when LoadCategoryTree runs without a parent and finds a row; otherwise it keeps its
// earlier value.
int FirstRootCategoryID = 0;

namespace {

// Children of every category (hidden ones too), in id order.
QHash<int, QList<int>> childrenByParent(const TDm &dm)
{
    QHash<int, QList<int>> children;
    QSqlQuery q = dm.AdqExec(QStringLiteral("Select cID, pID from Category where pID is not null order by cID"));
    while (q.next())
        children[q.value(1).toInt()].append(q.value(0).toInt());
    return children;
}

// Appends the children of id, then the descendants of each child in turn.
void appendDescendants(const QHash<int, QList<int>> &children, int id, QSet<int> &seen,
                       QList<int> &result)
{
    // Holds back the recursion until the whole level is listed: if 1 has children 2 and 3, and 2
    // has child 4, the result is 2,3,4.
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

// Appends rows depth first, so a parent comes before its children. With top 0, category 1 below it
// and 2 below 1, the AncestorIDs are {0} for 1 and {0,1} for 2.
void appendSubtree(const QHash<int, QList<TCategory>> &byParent, int parentID,
                   const QList<int> &ancestors, QSet<int> &seen, QList<TCategory> &result)
{
    QList<int> path = ancestors;
    path.append(parentID);
    for (const TCategory &row : byParent.value(parentID)) {
        if (seen.contains(row.cID))
            continue;
        // Marked before the recursion, so a loop in the pID values ends instead of recursing
        // forever.
        seen.insert(row.cID);
        TCategory c = row;
        c.AncestorIDs = path;
        result.append(c);
        appendSubtree(byParent, c.cID, path, seen, result);
    }
}

} // namespace

// Name "Books" with path "a/b" gives "Books | a/b".
QString FormatCategoryCaption(const QString &name, const QString &importPath)
{
    if (importPath.isEmpty())
        return name;
    return name + QStringLiteral(" | ") + importPath;
}

// Visible is stored as -1, the value the tree and combo queries compare with, so storing 1 would
// hide the row from them.
int InsertCategory(const TDm &dm, const QString &name, const QString &importPath, int parentID,
                   int viewCode, bool visible)
{
    QSqlQuery q = dm.AdqExec(
        QStringLiteral("Insert into Category(cName,cImPath,pID,tID,isVisible) values(?,?,?,?,?)"),
        {name, importPath, parentID, viewCode, visible ? -1 : 0});
    return q.lastInsertId().toInt();
}

// Leaves pID and isVisible as they are, so the category keeps its place and visibility.
void UpdateCategory(const TDm &dm, int categoryID, const QString &name, const QString &importPath,
                    int viewCode)
{
    dm.AdqExec(QStringLiteral("Update Category Set cName=?,cImPath=?,tID=? Where cID=?"),
               {name, importPath, viewCode, categoryID});
}

// A malformed or empty list makes CheckedIdList throw before the update runs.
void ShowCategories(const TDm &dm, const QString &cidList)
{
    dm.AdqExec(QStringLiteral("Update Category Set isVisible = -1 Where cID in (")
               + CheckedIdList(cidList) + QLatin1Char(')'));
}

// The copy becomes a visible top-level category; no children or listings are copied with it.
int CopyCategory(const TDm &dm, const QString &name, const QString &importPath, int viewCode)
{
    return InsertCategory(dm, name, importPath, 0, viewCode, true);
}

void ClearCategoryListings(const TDm &dm, const QString &cidList)
{
    // Checked once before the loop, so a bad list throws before the first table is touched.
    const QString list = CheckedIdList(cidList);
    for (const QString &table : ListingTables())
        dm.AdqExec(QStringLiteral("Delete From ") + table + QStringLiteral(" Where cID in (") + list
                   + QLatin1Char(')'));
}

// Listings go first, while their category rows still exist. Only the ids given are deleted; to
// take the descendants as well, the caller must list them, as GetSubtreeIDs does.
void DeleteCategories(const TDm &dm, const QString &cidList)
{
    ClearCategoryListings(dm, cidList);
    dm.AdqExec(QStringLiteral("Delete From Category Where cID in (") + CheckedIdList(cidList)
               + QLatin1Char(')'));
}

// Returns -1 when no category has this path.
int FindCategoryByPath(const TDm &dm, const QString &path)
{
    const QVariant id = dm.scalar(QStringLiteral("Select cID from Category where cImPath = ?"), {path});
    return id.isValid() ? id.toInt() : -1;
}

QString GetDescendantIDs(const TDm &dm, int categoryID)
{
    const QHash<int, QList<int>> children = childrenByParent(dm);
    // The starting id counts as seen, so a loop back to it cannot list it as its own descendant. A
    // category without children gives an empty string, which CheckedIdList would refuse.
    QSet<int> seen{categoryID};
    QList<int> result;
    appendDescendants(children, categoryID, seen, result);
    return JoinIds(result);
}

// Category 5 with children 7 and 9 gives "5,7,9", and without children "5". If the row of 5 is
// gone, rows still pointing to it are returned without it.
QString GetSubtreeIDs(const TDm &dm, int categoryID)
{
    const bool exists = dm.scalar(QStringLiteral("Select cID from Category where cID=?"), {categoryID}).isValid();
    const QString descendants = GetDescendantIDs(dm, categoryID);
    if (!exists)
        return descendants;
    if (descendants.isEmpty())
        return QString::number(categoryID);
    return QString::number(categoryID) + QLatin1Char(',') + descendants;
}

// Appends direct children, hidden ones included, to whatever the list already holds, and fills
// only cID and cName.
void ListChildCategories(const TDm &dm, QList<TCategory> &list, int parentID)
{
    QSqlQuery q = dm.AdqExec(QStringLiteral("Select cID,cName from Category where pID=? order by cID"),
                             {parentID});
    while (q.next()) {
        TCategory c;
        c.cID = q.value(0).toInt();
        c.cName = q.value(1).toString();
        list.append(c);
    }
}

QList<TCategory> LoadCategoryTree(const TDm &dm, const TCategory *parent)
{
    QSqlQuery q = dm.AdqExec(QStringLiteral(
        "select cID,cName,cImPath,tID,pID from Category where isVisible=-1 order by cID"));
    QHash<int, QList<TCategory>> byParent;
    while (q.next()) {
        TCategory c;
        c.cID = q.value(0).toInt();
        c.cName = q.value(1).toString();
        c.cImPath = q.value(2).toString();
        c.tID = q.value(3).toInt();
        // A row without a parent value belongs to no branch and is left out. A visible row below a
        // hidden one is grouped here but not reached by the walk.
        if (!q.value(4).isNull())
            byParent[q.value(4).toInt()].append(c);
    }
    const int top = parent ? parent->cID : 0;
    QList<TCategory> result;
    QSet<int> seen{top};
    // The given parent is not in the result, but its own ancestors start the chains of its
    // descendants.
    appendSubtree(byParent, top, parent ? parent->AncestorIDs : QList<int>(), seen, result);
    if (!parent && !result.isEmpty())
        FirstRootCategoryID = result.first().cID;
    return result;
}

QList<TObjCat> CategoryComboItems(const TDm &dm, bool addAll, bool topLevelOnly)
{
    QSqlQuery q = dm.AdqExec(topLevelOnly ? QStringLiteral("select cID,cName,cImPath from Category "
                                                           "Where pID =0 and isVisible=-1 order by cID")
                                          : QStringLiteral("select cID,cName,cImPath from Category "
                                                           "Where isVisible=-1 order by cID"));
    QList<TObjCat> items;
    while (q.next())
        items.append(TObjCat{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    // The entry for all categories comes last and has id 0, the same number that marks the top
    // level in pID.
    if (addAll)
        items.append(TObjCat{0, QStringLiteral("全部分类"), QString()});
    return items;
}
