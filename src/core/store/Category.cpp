/*
 * Reads and edits the category tree, which is stored as Category rows that point to their parent
 * through pID, with 0 as the parent of the top level. Tree questions are answered by reading the
 * rows once, grouping them by parent and walking the groups in memory. isVisible holds -1 for
 * shown and 0 for hidden: the tree and the combo list take shown categories only, while the
 * descendant and child lists take hidden ones too. Store work runs inside RunStoreCall, which
 * turns a failure into a false result and errorText.
 */
#include "core/store/Category.h"

#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"
#include "core/store/StoreCompaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

// Children of every category (hidden ones too), in id order.
QHash<int, QList<int>> childrenByParent(const Database &db)
{
    QHash<int, QList<int>> children;
    // Rows with a NULL pID are left out because toInt would read them as 0 and place them at the
    // top level.
    QSqlQuery q = db.exec(QStringLiteral("Select cID, pID from Category where pID is not null order by cID"));
    while (q.next())
        children[q.value(1).toInt()].append(q.value(0).toInt());
    return children;
}

// Appends the children of id, then the descendants of each child in turn.
void appendDescendants(const QHash<int, QList<int>> &children, int id, QSet<int> &seen,
                       QList<int> &result)
{
    // All direct children are listed before any grandchild, and then each child's branch is
    // finished in turn. If 1 has children 2 and 3, 2 has 4, 4 has 6 and 3 has 5, the result for 1
    // is 2, 3, 4, 6, 5. The caller puts the starting id in seen, so a loop cannot list it again.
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
    // Each category is followed at once by its own subtree, the order in which a tree is drawn.
    // path holds the ids from the top down to parentID: in a whole-tree load a top-level category
    // gets {0}, and a child of category 2 there gets {0, 2}.
    QList<int> path = ancestors;
    path.append(parentID);
    for (const Category &row : byParent.value(parentID)) {
        // The same guard against loops as in appendDescendants; without it, rows that point at
        // each other would recurse without end.
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        Category c = row;
        c.ancestorIds = path;
        result.append(c);
        appendSubtree(byParent, c.id, path, seen, result);
    }
}

QList<int> descendantsOf(const Database &db, int categoryId)
{
    const QHash<int, QList<int>> children = childrenByParent(db);
    QSet<int> seen{categoryId};
    QList<int> result;
    appendDescendants(children, categoryId, seen, result);
    return result;
}

} // namespace

QString FormatCategoryCaption(const QString &name, const QString &importPath)
{
    if (importPath.isEmpty())
        return name;
    return name + QStringLiteral(" | ") + importPath;
}

bool InsertCategory(const Database &db, const QString &name, const QString &importPath, int parentId,
                    ViewCode viewCode, bool visible, int &newId, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // The last argument names the key column whose new value comes back as newId. When the
        // insert fails newId keeps its old value.
        newId = int(db.insertRow(
            QStringLiteral("Insert into Category(cName,cImPath,pID,tID,isVisible) values(?,?,?,?,?)"),
            {name, importPath, parentId, int(viewCode), visible ? -1 : 0}, QStringLiteral("cID")));
    });
}

bool UpdateCategory(const Database &db, int categoryId, const QString &name, const QString &importPath,
                    ViewCode viewCode, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // The parent and the visibility stay as they are. An id without a row updates nothing and
        // still counts as success.
        db.exec(QStringLiteral("Update Category Set cName=?,cImPath=?,tID=? Where cID=?"),
                {name, importPath, int(viewCode), categoryId});
    });
}

bool HiddenCategoryIds(const Database &db, const QList<int> &categoryIds, QList<int> &hiddenIds,
                       QString &errorText)
{
    hiddenIds.clear();
    QString list;
    if (!CheckedIdList(categoryIds, list, errorText))
        return false;
    return RunStoreCall(errorText, [&] {
        QList<int> hidden;
        QSqlQuery q = db.exec(QStringLiteral("Select cID From Category Where isVisible=0 And cID in (") + list
                              + QLatin1Char(')'));
        while (q.next())
            hidden << q.value(0).toInt();
        // The query may return rows in any order, so the answer is built by walking the caller's
        // list: for {5, 3, 5} with both hidden it is {5, 3}.
        for (const int id : categoryIds) {
            if (hidden.contains(id) && !hiddenIds.contains(id))
                hiddenIds << id;
        }
    });
}

bool ShowCategories(const Database &db, const QList<int> &categoryIds, QString &errorText)
{
    QString list;
    if (!CheckedIdList(categoryIds, list, errorText))
        return false;
    return RunStoreCall(errorText, [&] {
        // Only the ids given are shown. A category under a parent that is still hidden stays out
        // of LoadCategoryTree's result until that parent is shown too.
        db.exec(QStringLiteral("Update Category Set isVisible = -1 Where cID in (") + list + QLatin1Char(')'));
    });
}

bool CopyCategory(const Database &db, const QString &name, const QString &importPath, ViewCode viewCode,
                  int &newId, QString &errorText)
{
    // The new category is a shown one at the top level. Only the Category row is made here; no
    // listings or child categories are copied.
    return InsertCategory(db, name, importPath, 0, viewCode, true, newId, errorText);
}

bool ClearCategoryListings(const Database &db, const QList<int> &categoryIds, QString &errorText)
{
    QString list;
    if (!CheckedIdList(categoryIds, list, errorText))
        return false;
    if (!RunStoreCall(errorText, [&] {
            // A listing has rows in several tables, so the delete runs over each table in
            // ListingTables(). The categories themselves stay.
            for (const QString &table : ListingTables())
                db.exec(QStringLiteral("Delete From ") + table + QStringLiteral(" Where cID in (") + list
                        + QLatin1Char(')'));
        }))
        return false;
    // The file gives the rows' space back; a store that cannot is still right.
    QString compactionError;
    ReleaseFreePages(db, compactionError);
    return true;
}

bool DeleteCategories(const Database &db, const QList<int> &categoryIds, QString &errorText)
{
    // The listings go first, so a failure there leaves the categories in place and no listing
    // loses its category. Child categories are not followed: to remove a whole branch, pass the
    // ids from GetSubtreeIds, or the children remain with a parent that no longer exists.
    if (!ClearCategoryListings(db, categoryIds, errorText))
        return false;
    const QString list = JoinIds(categoryIds); // checked by ClearCategoryListings
    return RunStoreCall(errorText, [&] {
        db.exec(QStringLiteral("Delete From Category Where cID in (") + list + QLatin1Char(')'));
    });
}

bool FindCategoryName(const Database &db, int categoryId, QString &name, bool &found, QString &errorText)
{
    name.clear();
    found = false;
    return RunStoreCall(errorText, [&] {
        // found tells a missing category from one whose name is empty, since name is empty in both
        // cases.
        const QVariant value = db.scalar(QStringLiteral("Select cName from Category where cID=?"), {categoryId});
        name = value.toString();
        found = value.isValid();
    });
}

bool FindCategoryByPath(const Database &db, const QString &path, int &categoryId, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // Looks at every level of the tree and at hidden categories as well. With no match
        // categoryId is -1 and the call still succeeds, so callers must test both results.
        const QVariant id = db.scalar(QStringLiteral("Select cID from Category where cImPath = ?"), {path});
        categoryId = id.isValid() ? id.toInt() : -1;
    });
}

bool FindChildCategoryByPath(const Database &db, int parentId, const QString &path, int &categoryId,
                             QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // Several children of one parent can share a path; the order by puts the lowest id first.
        const QVariant id = db.scalar(
            QStringLiteral("Select cID from Category where pID=? and cImPath=? order by cID"), {parentId, path});
        categoryId = id.isValid() ? id.toInt() : -1;
    });
}

bool ParentCategoryId(const Database &db, int categoryId, int &parentId, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // Gives 0 for a top-level category and -1 for an id that has no row.
        const QVariant parent = db.scalar(QStringLiteral("Select pID from Category where cID=?"), {categoryId});
        parentId = parent.isValid() ? parent.toInt() : -1;
    });
}

bool GetDescendantIds(const Database &db, int categoryId, QList<int> &ids, QString &errorText)
{
    ids.clear();
    return RunStoreCall(errorText, [&] { ids = descendantsOf(db, categoryId); });
}

bool GetSubtreeIds(const Database &db, int categoryId, QList<int> &ids, QString &errorText)
{
    ids.clear();
    return RunStoreCall(errorText, [&] {
        // An id without a row is not listed itself, but categories that name it as their parent
        // still are. The category comes before its descendants.
        const bool exists =
            db.scalar(QStringLiteral("Select cID from Category where cID=?"), {categoryId}).isValid();
        if (exists)
            ids << categoryId;
        ids << descendantsOf(db, categoryId);
    });
}

bool ListChildCategories(const Database &db, int parentId, QList<Category> &list, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        // One level only, hidden children included; just the id and name of each entry are filled.
        QSqlQuery q =
            db.exec(QStringLiteral("Select cID,cName from Category where pID=? order by cID"), {parentId});
        while (q.next()) {
            Category c;
            c.id = q.value(0).toInt();
            c.name = q.value(1).toString();
            list.append(c);
        }
    });
}

bool LoadCategoryTree(const Database &db, CategoryTree &tree, QString &errorText, const Category *parent)
{
    tree = CategoryTree();
    return RunStoreCall(errorText, [&] {
        QSqlQuery q = db.exec(QStringLiteral(
            "select cID,cName,cImPath,tID,pID from Category where isVisible=-1 order by cID"));
        QHash<int, QList<Category>> byParent;
        while (q.next()) {
            Category c;
            c.id = q.value(0).toInt();
            c.name = q.value(1).toString();
            c.importPath = q.value(2).toString();
            c.viewCode = ViewCodeOfStored(q.value(3).toInt());
            // A row with a NULL parent would otherwise read as a child of 0 and turn up at the top
            // level.
            if (!q.value(4).isNull())
                byParent[q.value(4).toInt()].append(c);
        }
        // With a parent only the categories below it are loaded, not the parent itself, and its
        // ancestorIds start their paths. As hidden rows are not read, a shown category below a
        // hidden one is never reached, so hiding a category hides its whole branch.
        const int top = parent ? parent->id : 0;
        QSet<int> seen{top};
        appendSubtree(byParent, top, parent ? parent->ancestorIds : QList<int>(), seen, tree.categories);
        // Set only for a whole-tree load; the first entry is then the top-level category with the
        // lowest id.
        if (!parent && !tree.categories.isEmpty())
            tree.firstRootId = tree.categories.first().id;
    });
}

bool CategoryComboItems(const Database &db, bool addAll, bool topLevelOnly, QList<CategoryComboItem> &items,
                        QString &errorText)
{
    items.clear();
    return RunStoreCall(errorText, [&] {
        // Without topLevelOnly this is a flat list in id order. It tests each row's own flag
        // alone, so unlike LoadCategoryTree it includes shown categories that sit below a hidden
        // one.
        QSqlQuery q = db.exec(topLevelOnly ? QStringLiteral("select cID,cName,cImPath from Category "
                                                            "Where pID =0 and isVisible=-1 order by cID")
                                           : QStringLiteral("select cID,cName,cImPath from Category "
                                                            "Where isVisible=-1 order by cID"));
        while (q.next())
            items.append(CategoryComboItem{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        // The entry for all categories comes last and carries id 0, so callers must not take it
        // for a stored category.
        if (addAll)
            items.append(CategoryComboItem{0, QCoreApplication::translate("Category", "全部分类"), QString()});
    });
}
