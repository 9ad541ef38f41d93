/*
 * Shows categories in tree and combo widgets and carries edits made there to the store. Each
 * category node holds its own TCategory record, which CategoryOf hands out for reading or changing
 * in place. Adding and renaming write one row and adjust one node, while a reload discards the
 * nodes and builds them again from LoadCategoryTree. Repainting is paused during larger changes.
 */
#include "store/CategoryTreeGui.h"

#include "shell/ShellLook.h"
#include "store/DataModule.h"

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
    // Remembers the earlier state rather than assuming it was on, so an inner pause ends with
    // updates still off and the outer one turns them back on.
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

TCategoryNode::TCategoryNode(const TCategory &category)
    : record(category)
{
    setText(0, FormatCategoryCaption(record.cName, record.cImPath));
}

// Gives null for a null item or one that is not a category node. The pointer is valid only while
// the node lives.
TCategory *CategoryOf(QTreeWidgetItem *item)
{
    auto *node = dynamic_cast<TCategoryNode *>(item);
    return node ? &node->record : nullptr;
}

void SetCategoryNodeIcon(QTreeWidgetItem *node, bool topLevel)
{
    node->setIcon(0, CategoryNodeIcon(topLevel));
}

int AddCategoryNode(const TDm &dm, const QString &name, QTreeWidget *tree, QTreeWidgetItem *parent)
{
    UpdatePause pause(tree);
    TCategory record;
    record.cName = name;
    record.tID = 1;
    const TCategory *parentRecord = CategoryOf(parent);
    // The row is inserted first because its new id goes into the record. Without a category parent
    // it is stored under 0.
    record.cID = InsertCategory(dm, name, QString(), parentRecord ? parentRecord->cID : 0, 1, true);
    if (parentRecord) {
        // A parent with id 3 and ancestors {0} gives the new node {0,3}, the same chain a reload
        // would build.
        record.AncestorIDs = parentRecord->AncestorIDs;
        record.AncestorIDs << parentRecord->cID;
    }
    else {
        record.AncestorIDs = {0};
    }
    auto *node = new TCategoryNode(record);
    node->setText(0, name);
    if (parent) {
        parent->addChild(node);
        SetCategoryNodeIcon(node, false);
        parent->setExpanded(true);
    } else {
        tree->addTopLevelItem(node);
        SetCategoryNodeIcon(node, true);
    }
    return record.cID;
}

// The node changed is the tree's current item, while the row is chosen by categoryID, so the
// caller must pass the id of the current category. Nothing happens when the current item is no
// category.
void RenameCategoryNode(const TDm &dm, int categoryID, const QString &name, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    TCategory *record = CategoryOf(node);
    if (!record)
        return;
    record->cName = name;
    UpdateCategory(dm, categoryID, name, record->cImPath, 1);
    node->setText(0, FormatCategoryCaption(record->cName, record->cImPath));
}

// Pass false for bracket when the caller already holds an UpdatePause.
void ClearCategoryTree(QTreeWidget *tree, bool bracket)
{
    std::unique_ptr<UpdatePause> pause;
    if (bracket)
        pause = std::make_unique<UpdatePause>(tree);
    // Deleting a node releases its record and its descendants'.
    tree->clear();
}

void ReloadCategoryTree(const TDm &dm, QTreeWidget *tree, bool &ready)
{
    ready = false;
    // Sets the flag on every way out, also when loading throws. Declared before the pause, it is
    // destroyed after it, so updates are restored before ready turns true.
    struct Restore
    {
        bool &flag;
        ~Restore() { flag = true; }
    } restore{ready};
    UpdatePause pause(tree);
    ClearCategoryTree(tree, false);
    const QList<TCategory> records = LoadCategoryTree(dm);
    QHash<int, TCategoryNode *> nodes;
    for (const TCategory &record : records) {
        auto *node = new TCategoryNode(record);
        // Parents come before their children in the records, so a parent's node is already in the
        // hash. A record whose parent is not found there becomes a top-level node.
        TCategoryNode *parent = record.parentID() != 0 ? nodes.value(record.parentID()) : nullptr;
        if (parent) {
            parent->addChild(node);
            SetCategoryNodeIcon(node, false);
        } else {
            tree->addTopLevelItem(node);
            SetCategoryNodeIcon(node, true);
        }
        nodes.insert(record.cID, node);
    }
    tree->expandAll();
}

// Without a store the tree is only emptied, and still counts as ready.
void ReloadCategoryTree(QTreeWidget *tree, bool &ready)
{
    ready = false;
    ClearCategoryTree(tree, true);
    ready = true;
}

// Deletes everything below the node but not the node itself.
void DeleteCategoryNodes(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Deleting a child takes it out of its parent, so counting down keeps the remaining indexes
    // valid.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = node->child(i);
        DeleteCategoryNodes(child);
        delete child;
    }
}

// When the id is not found, the current item stays as it was.
bool SelectCategoryNode(int categoryID, QTreeWidget *tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TCategory *record = CategoryOf(*it);
        if (record && record->cID == categoryID) {
            tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// Adds to the items already in the combo, so a caller refilling it must clear it first. Each entry
// carries its TObjCat as item data.
void FillCategoryCombo(const TDm &dm, QComboBox *combo, bool addAll, bool topLevelOnly)
{
    const QList<TObjCat> items = CategoryComboItems(dm, addAll, topLevelOnly);
    const bool was = combo->updatesEnabled();
    combo->setUpdatesEnabled(false);
    for (const TObjCat &item : items) {
        const QString text = item.cID == 0 && item.cName == QStringLiteral("全部分类")
            ? item.cName
            : FormatCategoryCaption(item.cName, item.cImPath);
        combo->addItem(text, QVariant::fromValue(item));
    }
    combo->setUpdatesEnabled(was);
}
