#pragma once

#include <QDialog>

class Database;
class QDialogButtonBox;
class QTreeWidget;

// Chooses a category from the tree of visible categories: where "移动到分类…"
// and "复制到分类…" send the selected listings.
class CategoryPickerDialog : public QDialog
{
    Q_OBJECT
public:
    CategoryPickerDialog(const Database &db, const QString &title, QWidget *parent = nullptr);

    // Fills the tree from the store; false with the store's text.
    bool loadCategories(QString &errorText);
    // Highlights a category (false when the tree has none of that id).
    bool setChosenCategory(int categoryId);
    // The highlighted category, 0 without one.
    int chosenCategoryId() const;

private:
    void updateOkButton();

    const Database &m_db;
    QTreeWidget *m_tree;
    QDialogButtonBox *m_buttons;
};
