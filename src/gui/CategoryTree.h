#pragma once

#include "core/store/Category.h"

#include <QTreeWidgetItem>

class QComboBox;
class QTreeWidget;
class Database;

// A node of the category tree; it owns its category record.
class CategoryTreeItem : public QTreeWidgetItem
{
public:
    explicit CategoryTreeItem(const Category &record);
    Category record;
};

// The category of a tree item (nullptr for none or a foreign item).
Category *CategoryOf(QTreeWidgetItem *item);

// Stores a category (empty import path, view code 1, visible) and appends its
// node as last child of parent (top level without one); the parent is
// expanded, the selection stays. Returns the new id. Throws StoreError.
int AddCategoryNode(const Database &dm, const QString &name, QTreeWidget *tree, QTreeWidgetItem *parent);
// On the selected node: new name stored (view code 1, import path kept) and
// the caption rebuilt. Nothing without a selected node. Throws StoreError.
void RenameCategoryNode(const Database &dm, int categoryID, const QString &name, QTreeWidget *tree);
// Empties the tree and loads every visible category, fully expanded. The
// ready flag is clear meanwhile (also when loading fails). Throws StoreError.
void ReloadCategoryTree(const Database &dm, QTreeWidget *tree, bool &ready);
// The emptying form, after a failed reconnection.
void ReloadCategoryTree(QTreeWidget *tree, bool &ready);
// Removes every node (and record), optionally bracketed in an update pause.
void ClearCategoryTree(QTreeWidget *tree, bool bracket);
// Removes every descendant node of node, last child first; the node stays.
void DeleteCategoryNodes(QTreeWidgetItem *node);
// Selects the node of that category; false when there is none.
bool SelectCategoryNode(int categoryID, QTreeWidget *tree);
// Appends the combo items of the categories (see CategoryComboItems); each
// item carries its CategoryComboItem as item data. Throws StoreError.
void FillCategoryCombo(const Database &dm, QComboBox *combo, bool addAll, bool topLevelOnly);
// The node picture of a category: top-level and deeper ones differ.
void SetCategoryNodeIcon(QTreeWidgetItem *node, bool topLevel);
