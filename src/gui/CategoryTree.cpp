#include "gui/CategoryTree.h"

#include "gui/AppStyle.h"
#include "core/store/Database.h"

#include <QComboBox>
#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Keeps the tree from repainting while it changes; resumes on scope exit.
class UpdatePause
{
public:
    explicit UpdatePause(QTreeWidget *tree)
        : m_tree(tree), m_was(tree->updatesEnabled())
    {
        m_tree->setUpdatesEnabled(false);
    }
    ~UpdatePause() { m_tree->setUpdatesEnabled(m_was); }

private:
    QTreeWidget *m_tree;
    bool m_was;
};

} // namespace

CategoryTreeItem::CategoryTreeItem(const Category &category)
    : record(category)
{
    setText(0, FormatCategoryCaption(record.name, record.importPath));
}

Category *CategoryOf(QTreeWidgetItem *item)
{
    auto *node = dynamic_cast<CategoryTreeItem *>(item);
    return node ? &node->record : nullptr;
}

void SetCategoryNodeIcon(QTreeWidgetItem *node, bool topLevel)
{
    node->setIcon(0, CategoryNodeIcon(topLevel));
}

int AddCategoryNode(const Database &dm, const QString &name, QTreeWidget *tree, QTreeWidgetItem *parent)
{
    UpdatePause pause(tree);
    Category record;
    record.name = name;
    record.viewCode = 1;
    const Category *parentRecord = CategoryOf(parent);
    record.id = InsertCategory(dm, name, QString(), parentRecord ? parentRecord->id : 0, 1, true);
    if (parentRecord) {
        record.ancestorIds = parentRecord->ancestorIds;
        record.ancestorIds << parentRecord->id;
    }
    else {
        record.ancestorIds = {0};
    }
    auto *node = new CategoryTreeItem(record);
    node->setText(0, name);
    if (parent) {
        parent->addChild(node);
        SetCategoryNodeIcon(node, false);
        parent->setExpanded(true);
    } else {
        tree->addTopLevelItem(node);
        SetCategoryNodeIcon(node, true);
    }
    return record.id;
}

void RenameCategoryNode(const Database &dm, int categoryID, const QString &name, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    Category *record = CategoryOf(node);
    if (!record)
        return;
    record->name = name;
    UpdateCategory(dm, categoryID, name, record->importPath, 1);
    node->setText(0, FormatCategoryCaption(record->name, record->importPath));
}

void ClearCategoryTree(QTreeWidget *tree, bool bracket)
{
    std::unique_ptr<UpdatePause> pause;
    if (bracket)
        pause = std::make_unique<UpdatePause>(tree);
    // Deleting a node releases its record and its descendants'.
    tree->clear();
}

void ReloadCategoryTree(const Database &dm, QTreeWidget *tree, bool &ready)
{
    ready = false;
    struct Restore
    {
        bool &flag;
        ~Restore() { flag = true; }
    } restore{ready};
    UpdatePause pause(tree);
    ClearCategoryTree(tree, false);
    const QList<Category> records = LoadCategoryTree(dm);
    QHash<int, CategoryTreeItem *> nodes;
    for (const Category &record : records) {
        auto *node = new CategoryTreeItem(record);
        CategoryTreeItem *parent = record.parentId() != 0 ? nodes.value(record.parentId()) : nullptr;
        if (parent) {
            parent->addChild(node);
            SetCategoryNodeIcon(node, false);
        } else {
            tree->addTopLevelItem(node);
            SetCategoryNodeIcon(node, true);
        }
        nodes.insert(record.id, node);
    }
    tree->expandAll();
}

void ReloadCategoryTree(QTreeWidget *tree, bool &ready)
{
    ready = false;
    ClearCategoryTree(tree, true);
    ready = true;
}

void DeleteCategoryNodes(QTreeWidgetItem *node)
{
    if (!node)
        return;
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = node->child(i);
        DeleteCategoryNodes(child);
        delete child;
    }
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
        const QString text = item.id == 0 && item.name == QStringLiteral("全部分类")
            ? item.name
            : FormatCategoryCaption(item.name, item.importPath);
        combo->addItem(text, QVariant::fromValue(item));
    }
    combo->setUpdatesEnabled(was);
}
