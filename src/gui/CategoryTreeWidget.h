#pragma once

#include "core/store/Category.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

class Database;
class Prompter;
class QDialog;

// A node of the category tree; it owns its category record.
class CategoryTreeItem : public QTreeWidgetItem
{
public:
    explicit CategoryTreeItem(const Category &record);
    // Shows the record: its name, with the import path as tooltip.
    void showRecord();
    Category record;
};

// The category of a tree item (nullptr for none or a foreign item).
Category *CategoryOf(QTreeWidgetItem *item);

// The category tree of the main window: every visible category, fully
// expanded, one node per category. It keeps a "ready" flag that is clear
// while the tree is being rebuilt or a node is selected quietly; only a
// selection made while it is set announces categorySelected.
//
// It also runs the category commands (add, add child, rename, copy, delete,
// clear listings): their name dialog goes through the dialog runner, their
// questions and failure boxes through the prompter, captioned with the title
// of the window the tree sits in.
class CategoryTreeWidget : public QTreeWidget
{
    Q_OBJECT
    friend class TestMainWindow;

public:
    CategoryTreeWidget(const Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // Runs a modal dialog; true when it closed with OK. Without a runner the
    // dialog is simply executed.
    using DialogRunner = std::function<bool(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

    // Empties the tree and loads every visible category, fully expanded; the
    // ready flag is clear meanwhile (also when loading fails). firstRootId
    // receives the first top-level category (unchanged when there is none).
    bool reload(QString &errorText, int *firstRootId = nullptr);
    // Empties the tree (after the connection to the store was lost).
    void clearCategories();
    bool isReady() const { return m_ready; }

    CategoryTreeItem *selectedItem() const;
    // The id of the selected category, 0 without one.
    int selectedCategoryId() const;
    // Selects the node of that category, which announces it when the tree is
    // ready; false when there is none.
    bool selectCategory(int id);
    // Selects the first node of that category with the ready flag cleared,
    // so that nothing is announced.
    void selectCategoryQuietly(int id);

    // Fills any tree widget with the nodes of every visible category, fully
    // expanded (the tree is emptied first; it stays empty when loading fails).
    static bool loadCategories(const Database &db, QTreeWidget *tree, QString &errorText,
                               int *firstRootId = nullptr);

    // The category commands. Each shows its own failure box.
    // A sibling of the selected node (a top-level category without one).
    void addCategory();
    // A child of the selected node, at most three levels deep.
    void addChildCategory();
    // New name for the selected category; its import path is kept.
    void renameCategory();
    // An empty top-level copy of the selected category.
    void copyCategory();
    // After a question: the selected category, its sub-tree and all their
    // listings. beforeDeleting runs first (the caller keeps what it needs of
    // the selection); when it fails the deletion stops with its text. False when
    // nothing was tried (no selection, or the question answered No).
    bool deleteCategory(const std::function<bool(QString &errorText)> &beforeDeleting = {});
    // After a question: the listings of the selected category (not of its
    // sub-categories). True when they were deleted.
    bool clearCategoryListings();

    // The mime type of listing rows dragged from a grid; the drop asks the
    // grid which rows are selected.
    static QString listingRowsMimeType();

signals:
    // A category was selected while the tree is ready.
    void categorySelected(int categoryId);
    // Listing rows were dropped on a category: Qt::MoveAction to move them
    // there, Qt::CopyAction (Ctrl held) to copy them. Emitted once the drag
    // has ended.
    void listingsDropped(int categoryId, Qt::DropAction action);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void announceSelection();
    // The node listing rows are dropped on (nullptr: none, or not rows).
    CategoryTreeItem *dropTarget(const QDropEvent *event) const;
    QString caption() const;
    bool runDialog(QDialog &dialog);
    // Adds a stored category under parent (top level without one).
    void addCategoryUnder(QTreeWidgetItem *parent, const QString &dialogTitle, const QString &failureText);
    // Runs a command body; when it fails, a box shows failureText in front
    // of the store's text.
    bool runCommand(const QString &failureText, const std::function<bool(QString &errorText)> &body);

    const Database &m_db;
    Prompter &m_prompter;
    DialogRunner m_dialogRunner;
    bool m_ready = false;
};
