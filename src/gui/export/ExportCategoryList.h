#pragma once

#include "core/store/Category.h"

#include <QList>
#include <QWidget>

class Database;
class QPushButton;
class QTreeWidget;

// The categories a job-list export takes: the category tree on the left,
// the chosen categories on the right, and the arrow buttons between them.
// Adding a category whose parent is listed does nothing; adding the parent
// of listed categories replaces them (CheckExportListCandidate). A double
// click adds a tree node or removes a listed one.
class ExportCategoryList : public QWidget
{
    Q_OBJECT
public:
    explicit ExportCategoryList(QWidget *parent = nullptr);

    // Fills the tree from the store; false with the store's text when
    // reading fails.
    bool reloadTree(const Database &db, QString &errorText);

    // The chosen categories, in list order.
    QList<Category> categories() const;
    QList<int> categoryIds() const;

    // Off while an export runs: the list cannot change then.
    void setButtonsEnabled(bool enabled);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *chosenList() const { return m_chosen; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }

public slots:
    // Adds the categories selected in the tree.
    void addSelectedCategories();
    // Removes the selected entries of the list.
    void removeSelectedCategories();

private:
    QTreeWidget *m_tree;
    QTreeWidget *m_chosen;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
};
