/*
 * Builds the category tree from the store, runs the category commands on the selected node and
 * takes listing rows dropped on a node. Each node holds its own record, which selection and
 * commands read instead of asking the store again. Commands go through runCommand, whose body
 * calls the store before it changes what the tree shows, so the tree is patched rather than
 * reloaded. Selection changes leave through announceSelection, which m_ready silences during a
 * rebuild. Drops leave as a signal once the drag is over.
 */
#include "gui/CategoryTreeWidget.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/StoreNotices.h"
#include "core/util/Prompter.h"
#include "gui/AppStyle.h"
#include "gui/CategoryNameDialog.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidgetItemIterator>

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
    // The state found at construction. Putting that back, rather than true, lets a pause inside
    // another one end without resuming repaints early.
    bool m_was;
};

// Clears a flag for the lifetime of the guard and sets it again afterwards,
// also when an exception leaves the scope.
class ClearedFlag
{
public:
    explicit ClearedFlag(bool &flag) : m_flag(flag) { m_flag = false; }
    // Sets true whatever the flag was before: m_ready starts out false, and the first reload or
    // clear is what makes the tree ready. Guards on one flag must not be nested, as the inner one
    // would set it too soon.
    ~ClearedFlag() { m_flag = true; }

private:
    bool &m_flag;
};

void setNodeIcon(QTreeWidgetItem *node, bool topLevel)
{
    node->setIcon(0, CategoryNodeIcon(topLevel));
}

// Removes every descendant node of node, last child first; the node stays.
void deleteDescendants(QTreeWidgetItem *node)
{
    // Deleting a child takes it out of its parent, so counting down keeps the remaining indexes
    // valid.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = node->child(i);
        deleteDescendants(child);
        delete child;
    }
}

} // namespace

CategoryTreeItem::CategoryTreeItem(const Category &category)
    : record(category)
{
    showRecord();
}

void CategoryTreeItem::showRecord()
{
    // The node shows the plain name; where the category was imported from
    // shows on hovering.
    setText(0, record.name);
    setToolTip(0, record.importPath.isEmpty() ? QString() : QDir::toNativeSeparators(record.importPath));
}

Category *CategoryOf(QTreeWidgetItem *item)
{
    // The cast also yields null for a null item, so callers may pass a missing parent straight in.
    // The returned pointer leads into the node and is valid only as long as the node lives.
    auto *node = dynamic_cast<CategoryTreeItem *>(item);
    return node ? &node->record : nullptr;
}

CategoryTreeWidget::CategoryTreeWidget(const Database &db, Prompter &prompter, QWidget *parent)
    : QTreeWidget(parent), m_db(db), m_prompter(prompter)
{
    setObjectName(QStringLiteral("categoryTree"));
    setHeaderHidden(true);
    setIndentation(27);
    setFont(SongFont(14));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, &CategoryTreeWidget::announceSelection);
    // Listing rows dragged from a grid are dropped on a node.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
}

// ---- loading and selection

bool CategoryTreeWidget::loadCategories(const Database &db, QTreeWidget *tree, QString &errorText,
                                        int *firstRootId)
{
    UpdatePause pause(tree);
    // Deleting a node releases its record and its descendants'.
    tree->clear();
    CategoryTree records;
    if (!LoadCategoryTree(db, records, errorText))
        return false;
    if (firstRootId && records.firstRootId != 0)
        *firstRootId = records.firstRootId;
    QHash<int, CategoryTreeItem *> nodes;
    for (const Category &record : records.categories) {
        auto *node = new CategoryTreeItem(record);
        // The parent is looked up among the nodes made so far, so it has to come before its
        // children in the list. With 3 (top level) followed by 7 (parent 3), 7 goes under 3; if 3
        // were absent, the lookup would give null and 7 would become a top-level node with the
        // top-level icon.
        CategoryTreeItem *parent = record.parentId() != 0 ? nodes.value(record.parentId()) : nullptr;
        if (parent) {
            parent->addChild(node);
            setNodeIcon(node, false);
        } else {
            tree->addTopLevelItem(node);
            setNodeIcon(node, true);
        }
        nodes.insert(record.id, node);
    }
    // Comes last because it expands the nodes that exist at the time of the call.
    tree->expandAll();
    return true;
}

bool CategoryTreeWidget::reload(QString &errorText, int *firstRootId)
{
    // Holds until the load has returned, so a change of the current item on the way is not
    // announced.
    ClearedFlag notReady(m_ready);
    return loadCategories(m_db, this, errorText, firstRootId);
}

void CategoryTreeWidget::clearCategories()
{
    // The emptied tree ends up ready as well; announceSelection therefore tests for an empty tree
    // separately.
    ClearedFlag notReady(m_ready);
    UpdatePause pause(this);
    clear();
}

CategoryTreeItem *CategoryTreeWidget::selectedItem() const
{
    return dynamic_cast<CategoryTreeItem *>(currentItem());
}

int CategoryTreeWidget::selectedCategoryId() const
{
    const CategoryTreeItem *node = selectedItem();
    return node ? node->record.id : 0;
}

bool CategoryTreeWidget::selectCategory(int id)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const Category *record = CategoryOf(*it);
        if (record && record->id == id) {
            setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void CategoryTreeWidget::selectCategoryQuietly(int id)
{
    ClearedFlag notReady(m_ready);
    selectCategory(id);
}

void CategoryTreeWidget::announceSelection()
{
    if (!m_ready || topLevelItemCount() == 0)
        return;
    // Losing the selection emits nothing: listeners hear of a newly selected category, not of
    // having none.
    if (const CategoryTreeItem *node = selectedItem())
        emit categorySelected(node->record.id);
}

// ---- category commands

QString CategoryTreeWidget::caption() const
{
    return window()->windowTitle();
}

bool CategoryTreeWidget::runDialog(QDialog &dialog)
{
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The body returns true on success and otherwise fills errorText. It runs before this call
// returns, which is why the commands can let their lambdas capture locals by reference.
bool CategoryTreeWidget::runCommand(const QString &failureText, const std::function<bool(QString &)> &body)
{
    QString errorText;
    if (body(errorText)) {
        // The other programs on a shared store load their trees again.
        AnnounceChangedCategories(m_db, {});
        return true;
    }
    // With an empty failureText, as the delete and clear commands pass, the box shows the body's
    // text alone.
    m_prompter.information(caption(), failureText + errorText);
    return false;
}

void CategoryTreeWidget::addCategoryUnder(QTreeWidgetItem *parent, const QString &dialogTitle,
                                          const QString &failureText)
{
    CategoryNameDialog dialog(m_prompter, this);
    dialog.setWindowTitle(dialogTitle);
    // Cancelling ends here, before the store or the tree has been touched.
    if (!runDialog(dialog))
        return;
    const QString name = dialog.categoryName();
    runCommand(failureText, [&](QString &errorText) {
        UpdatePause pause(this);
        Category record;
        record.name = name;
        record.viewCode = ViewGeneral;
        const Category *parentRecord = CategoryOf(parent);
        // The store comes first: when the insert fails, no node has been made, so the tree shows
        // no category that was not stored.
        if (!InsertCategory(m_db, name, QString(), parentRecord ? parentRecord->id : 0, ViewGeneral, true,
                            record.id, errorText))
            return false;
        if (parentRecord) {
            // The list runs from the root down: the parent's ancestors, then the parent. Under
            // category 5 with the list {0}, a new child gets {0, 5}; if that child has id 8, its
            // own child gets {0, 5, 8}.
            record.ancestorIds = parentRecord->ancestorIds;
            record.ancestorIds << parentRecord->id;
        } else {
            record.ancestorIds = {0};
        }
        auto *node = new CategoryTreeItem(record);
        node->setText(0, name);
        if (parent) {
            parent->addChild(node);
            setNodeIcon(node, false);
            // Without this, the first child of a collapsed node would be added out of sight.
            parent->setExpanded(true);
        } else {
            addTopLevelItem(node);
            setNodeIcon(node, true);
        }
        return true;
    });
}

void CategoryTreeWidget::addCategory()
{
    QTreeWidgetItem *node = currentItem();
    // The new category goes under the selected node's parent. That is null for a top-level node or
    // no selection, and either case gives a top-level category.
    addCategoryUnder(node ? node->parent() : nullptr, tr("添加数据分类"),
                     tr("添加数据分类失败，原因："));
}

void CategoryTreeWidget::addChildCategory()
{
    QTreeWidgetItem *node = currentItem();
    if (!node)
        return;
    // A node with a grandparent is on the third level already. In A > B > C, B has a parent but no
    // grandparent and may take a child; C has both and is refused.
    if (node->parent() && node->parent()->parent()) {
        m_prompter.information(caption(), tr("很抱歉，只能添加两层子分类！"));
        return;
    }
    addCategoryUnder(node, tr("添加子分类"), tr("添加子分类失败，原因："));
}

// Works on the selected node's own record: the confirmed name goes to the store with the import
// path the record already holds, then the node is redrawn from the record.
void CategoryTreeWidget::renameCategory()
{
    CategoryTreeItem *node = selectedItem();
    if (!node)
        return;
    CategoryNameDialog dialog(m_prompter, this);
    dialog.setWindowTitle(tr("修改数据分类"));
    dialog.setCategory(node->record.name, node->record.importPath);
    if (!runDialog(dialog))
        return;
    const QString name = dialog.categoryName();
    runCommand(tr("修改数据分类失败，原因："), [&](QString &errorText) {
        node->record.name = name;
        if (!UpdateCategory(m_db, node->record.id, name, node->record.importPath, ViewGeneral, errorText))
            return false;
        node->showRecord();
        return true;
    });
}

void CategoryTreeWidget::copyCategory()
{
    const CategoryTreeItem *node = selectedItem();
    if (!node)
        return;
    runCommand(tr("复制数据分类失败，原因："), [&](QString &errorText) {
        Category record;
        record.name = node->record.name;
        record.importPath = node->record.importPath;
        record.viewCode = node->record.viewCode;
        // The copy starts at the top level however deep the original sits, so its only ancestor is
        // 0. Child nodes are not copied.
        record.ancestorIds = {0};
        if (!CopyCategory(m_db, record.name, record.importPath, record.viewCode, record.id, errorText))
            return false;
        auto *copy = new CategoryTreeItem(record);
        setNodeIcon(copy, true);
        addTopLevelItem(copy);
        return true;
    });
}

// The order matters: the question, then beforeDeleting while the node and its stored data still
// exist, then the store, and the nodes last. A failure at any step leaves the nodes in place.
bool CategoryTreeWidget::deleteCategory(const std::function<bool(QString &errorText)> &beforeDeleting)
{
    CategoryTreeItem *node = selectedItem();
    if (!node)
        return false;
    if (m_prompter.question(Prompter::Icon::Question, tr("提示"), tr("是否删除选中的数据分类？"))
        != Prompter::Answer::Yes)
        return false;
    setUpdatesEnabled(false);
    runCommand(QString(), [&](QString &errorText) {
        if (beforeDeleting && !beforeDeleting(errorText))
            return false;
        // The ids come from the store, not from the nodes, and are deleted in one call.
        QList<int> subtree;
        if (!GetSubtreeIds(m_db, node->record.id, subtree, errorText)
            || !DeleteCategories(m_db, subtree, errorText))
            return false;
        deleteDescendants(node);
        // The tree moves the selection to a neighbour, which is announced.
        delete node;
        return true;
    });
    setUpdatesEnabled(true);
    // True says the deletion was confirmed, not that it succeeded; a failure has been shown by
    // runCommand.
    return true;
}

bool CategoryTreeWidget::clearCategoryListings()
{
    const CategoryTreeItem *node = selectedItem();
    if (!node)
        return false;
    if (m_prompter.question(Prompter::Icon::Question, tr("提示"),
                            tr("是否清中选中的分类的所有数据？"))
        != Prompter::Answer::Yes)
        return false;
    // Passes the one id without its subtree, and the nodes stay as they are. Unlike
    // deleteCategory, this returns whether the command succeeded.
    return runCommand(QString(), [&](QString &errorText) {
        return ClearCategoryListings(m_db, {node->record.id}, errorText);
    });
}

// ---- listing rows dropped on a node

QString CategoryTreeWidget::listingRowsMimeType()
{
    // The drag source has to offer this same format. Only its presence is checked here; the data
    // under it is not read.
    return QStringLiteral("application/x-ferrymark-listing-rows");
}

CategoryTreeItem *CategoryTreeWidget::dropTarget(const QDropEvent *event) const
{
    if (!event->mimeData()->hasFormat(listingRowsMimeType()))
        return nullptr;
    // The event's position is relative to the viewport, which is what itemAt expects. Empty space
    // gives no item and so no target.
    return dynamic_cast<CategoryTreeItem *>(itemAt(event->position().toPoint()));
}

void CategoryTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts on the format alone, without looking for a node: a widget that ignores the enter
    // event gets no move events, and those decide node by node.
    if (event->mimeData()->hasFormat(listingRowsMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CategoryTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    CategoryTreeItem *node = dropTarget(event);
    if (!node) {
        event->ignore();
        return;
    }
    // Ctrl copies, a plain drag moves.
    event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    // The answer is given for this node's rectangle only, so another node is judged afresh.
    event->accept(visualItemRect(node));
}

void CategoryTreeWidget::dropEvent(QDropEvent *event)
{
    CategoryTreeItem *node = dropTarget(event);
    if (!node) {
        event->ignore();
        return;
    }
    // Ctrl is read again here, since it may have been pressed or released after the last move
    // event.
    const Qt::DropAction action = event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
    event->setDropAction(action);
    event->accept();
    // The move runs after the drag has ended: its questions and the grid's
    // reload must not happen inside the grid's drag.
    const int id = node->record.id;
    // Captures the id rather than the node, which a reload could delete before the timer fires.
    // With this as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this, id, action] { emit listingsDropped(id, action); });
}
