#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class Database;

// The record each node of the category tree carries.
struct Category
{
    int id = 0;
    QString name;
    QString importPath; // empty for categories made by hand
    int viewCode = 1;   // 1 general, 2 Taobao, 3 Paipai
    // Ids on the path from the root to the parent: 0 first, the parent last.
    // Filled by LoadCategoryTree only.
    QList<int> ancestorIds;

    // The parent's id (0 at top level); valid for records of LoadCategoryTree.
    int parentId() const { return ancestorIds.isEmpty() ? 0 : ancestorIds.last(); }
    // 0 for a top-level category, 1 for its children, ...
    int depth() const { return ancestorIds.isEmpty() ? 0 : int(ancestorIds.size()) - 1; }
};

// The object each item of a category combo box carries; id 0 stands for
// all categories ("全部分类").
struct CategoryComboItem
{
    int id = 0;
    QString name;
    QString importPath;
};
Q_DECLARE_METATYPE(CategoryComboItem)

// The id of the first visible top-level category LoadCategoryTree read
// (smallest id); 0 until a load finds one, and kept when a load finds none.
extern int FirstRootCategoryID;

// The caption of a category: "name | path", or the name alone without path.
QString FormatCategoryCaption(const QString &name, const QString &importPath);

// Every operation below lets the engine's error reach the caller as
// StoreError. Names and paths are bound as parameters; id lists must be
// comma-separated integers (see IdList.h).

// Inserts a category row and returns its new id.
int InsertCategory(const Database &dm, const QString &name, const QString &importPath, int parentID,
                   int viewCode, bool visible);
// Rewrites name, import path and view code of a category.
void UpdateCategory(const Database &dm, int categoryID, const QString &name, const QString &importPath,
                    int viewCode);
// Makes the listed categories visible.
void ShowCategories(const Database &dm, const QString &cidList);
// A new visible top-level category with that name, path and view code.
int CopyCategory(const Database &dm, const QString &name, const QString &importPath, int viewCode);
// Deletes the listings of the listed categories from BaseData, BabyData,
// PPData and YAData (in that order). BabyNewData is not touched.
void ClearCategoryListings(const Database &dm, const QString &cidList);
// ClearCategoryListings, then the category rows themselves.
void DeleteCategories(const Database &dm, const QString &cidList);
// The id of a category (hidden ones too) whose import path equals path, or -1.
int FindCategoryByPath(const Database &dm, const QString &path);
// All descendants of a category, hidden ones too: first its children, then
// the descendants of the first child, then those of the second, ... Siblings
// in id order. Empty text when it has none.
QString GetDescendantIDs(const Database &dm, int categoryID);
// The category's own id (when such a row exists) followed by its descendants:
// 5,7,9,12 for 5 with children 7 and 9 where 7 has the child 12. For 0 it
// lists every category.
QString GetSubtreeIDs(const Database &dm, int categoryID);
// Appends a record (cID and cName only) per child of the parent, hidden ones
// too, in id order.
void ListChildCategories(const Database &dm, QList<Category> &list, int parentID);

// The visible categories under parent (the whole tree without one), in the
// order the tree shows them: a category, then its whole sub-tree; siblings in
// id order. A category under a hidden one is not reached. Each record has
// cID, cName, cImPath, tID and AncestorIDs (continuing the parent's).
// Loading the whole tree sets FirstRootCategoryID when there is a top-level
// category.
QList<Category> LoadCategoryTree(const Database &dm, const Category *parent = nullptr);

// The items of a category combo box: every visible category (top-level ones
// only when topLevelOnly) in id order, then with addAll the item "全部分类"
// (cID 0, empty path). The item text is FormatCategoryCaption.
QList<CategoryComboItem> CategoryComboItems(const Database &dm, bool addAll, bool topLevelOnly);
