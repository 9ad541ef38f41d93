#pragma once

#include "gui/CategoryTreeWidget.h"

class QComboBox;
class QTreeWidget;
class Database;

// Category helpers of the import and export windows, which show the
// categories in a plain QTreeWidget and in combo boxes.

// Empties the tree and loads every visible category, fully expanded. The
// ready flag is clear meanwhile (also when loading fails). A
// CategoryTreeWidget reloads itself and keeps its own flag. Throws
// StoreError.
void ReloadCategoryTree(const Database &dm, QTreeWidget *tree, bool &ready);
// Selects the node of that category; false when there is none.
bool SelectCategoryNode(int categoryID, QTreeWidget *tree);
// Appends the combo items of the categories (see CategoryComboItems); each
// item carries its CategoryComboItem as item data. Throws StoreError.
void FillCategoryCombo(const Database &dm, QComboBox *combo, bool addAll, bool topLevelOnly);
