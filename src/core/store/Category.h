#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "core/store/Listings.h"

class Database;

// The record each node of the category tree carries.
struct Category
{
    int id = 0;
    QString name;
    QString importPath; // empty for categories made by hand
    ViewCode viewCode = ViewGeneral;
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

// The caption of a category: "name | path", or the name alone without path.
QString FormatCategoryCaption(const QString &name, const QString &importPath);

// Every operation below clears errorText on entry and returns false with the
// engine's message when a statement fails. Names and paths are bound as
// parameters; id lists are spliced through CheckedIdList (see IdList.h), and
// an empty id list is refused.

// Inserts a category row; newId receives its id.
bool InsertCategory(const Database &db, const QString &name, const QString &importPath, int parentId,
                    ViewCode viewCode, bool visible, int &newId, QString &errorText);
// Rewrites name, import path and view code of a category.
bool UpdateCategory(const Database &db, int categoryId, const QString &name, const QString &importPath,
                    ViewCode viewCode, QString &errorText);
// The listed categories that are hidden, in list order.
bool HiddenCategoryIds(const Database &db, const QList<int> &categoryIds, QList<int> &hiddenIds,
                       QString &errorText);
// Makes the listed categories visible.
bool ShowCategories(const Database &db, const QList<int> &categoryIds, QString &errorText);
// A new visible top-level category with that name, path and view code.
bool CopyCategory(const Database &db, const QString &name, const QString &importPath, ViewCode viewCode,
                  int &newId, QString &errorText);
// Deletes the listings of the listed categories from BaseData, BabyData,
// PPData and YAData (in that order). BabyNewData is not touched.
bool ClearCategoryListings(const Database &db, const QList<int> &categoryIds, QString &errorText);
// ClearCategoryListings, then the category rows themselves.
bool DeleteCategories(const Database &db, const QList<int> &categoryIds, QString &errorText);
// The name of a category (hidden ones too); found tells whether it exists.
bool FindCategoryName(const Database &db, int categoryId, QString &name, bool &found, QString &errorText);
// The id of a category (hidden ones too) whose import path equals path, or -1.
bool FindCategoryByPath(const Database &db, const QString &path, int &categoryId, QString &errorText);
// The id of a child of parentId (hidden ones too) whose import path equals
// path, the smallest when several match, or -1.
bool FindChildCategoryByPath(const Database &db, int parentId, const QString &path, int &categoryId,
                             QString &errorText);
// The parent of a category (0 at top level); -1 when there is no such
// category.
bool ParentCategoryId(const Database &db, int categoryId, int &parentId, QString &errorText);
// All descendants of a category, hidden ones too: first its children, then
// the descendants of the first child, then those of the second, ... Siblings
// in id order. Empty when it has none.
bool GetDescendantIds(const Database &db, int categoryId, QList<int> &ids, QString &errorText);
// The category's own id (when such a row exists) followed by its descendants:
// 5,7,9,12 for 5 with children 7 and 9 where 7 has the child 12. For 0 it
// lists every category.
bool GetSubtreeIds(const Database &db, int categoryId, QList<int> &ids, QString &errorText);
// Appends a record (id and name only) per child of the parent, hidden ones
// too, in id order.
bool ListChildCategories(const Database &db, int parentId, QList<Category> &list, QString &errorText);

// The visible categories in the order the tree shows them, and the first
// visible top-level category (smallest id) of a whole-tree load; 0 when the
// load found none, so a caller that keeps its own value keeps it then.
struct CategoryTree
{
    QList<Category> categories;
    int firstRootId = 0;
};

// The visible categories under parent (the whole tree without one), in the
// order the tree shows them: a category, then its whole sub-tree; siblings in
// id order. A category under a hidden one is not reached. Each record has
// id, name, import path, view code and ancestor ids (continuing the
// parent's). Only a whole-tree load sets firstRootId.
bool LoadCategoryTree(const Database &db, CategoryTree &tree, QString &errorText,
                      const Category *parent = nullptr);

// The items of a category combo box: every visible category (top-level ones
// only when topLevelOnly) in id order, then with addAll the item "全部分类"
// (id 0, empty path). The item text is FormatCategoryCaption.
bool CategoryComboItems(const Database &db, bool addAll, bool topLevelOnly, QList<CategoryComboItem> &items,
                        QString &errorText);
