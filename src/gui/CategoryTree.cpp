/*
 * Loads categories into a tree widget, finds a category's node in it and lists categories in a
 * combo box. A CategoryTreeWidget does its own reload; other trees are filled by its static loader
 * while the caller's flag is down.
 */
#include "gui/CategoryTree.h"

#include "core/store/Category.h"
#include "core/store/Database.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void ReloadCategoryTree(const Database &dm, QTreeWidget *tree, bool &ready)
{
    if (auto *categories = qobject_cast<CategoryTreeWidget *>(tree)) {
        categories->reload();
        return;
    }
    ready = false;
    struct Restore
    {
        bool &flag;
        // Runs on every way out of the function, so the caller's flag is set again even when the
        // load throws.
        ~Restore() { flag = true; }
    } restore{ready};
    CategoryTreeWidget::loadCategories(dm, tree);
}

bool SelectCategoryNode(int categoryID, QTreeWidget *tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const Category *record = CategoryOf(*it);
        if (record && record->id == categoryID) {
            tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void FillCategoryCombo(const Database &dm, QComboBox *combo, bool addAll, bool topLevelOnly)
{
    const QList<CategoryComboItem> items = CategoryComboItems(dm, addAll, topLevelOnly);
    const bool was = combo->updatesEnabled();
    combo->setUpdatesEnabled(false);
    for (const CategoryComboItem &item : items) {
        // Both tests count: a category with another id that bears this name still gets its
        // formatted caption.
        const QString text = item.id == 0 && item.name == QStringLiteral("全部分类")
            ? item.name
            : FormatCategoryCaption(item.name, item.importPath);
        combo->addItem(text, QVariant::fromValue(item));
    }
    combo->setUpdatesEnabled(was);
}
