/*
 * Shows the category tree and returns the id of the highlighted category. The tree starts empty,
 * so loadCategories has to run before setChosenCategory can find anything. Each change of the
 * current item updates the OK button, which is enabled only while chosenCategoryId is not 0.
 */
#include "gui/CategoryPickerDialog.h"

#include "core/store/Category.h"
#include "gui/CategoryTreeWidget.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

CategoryPickerDialog::CategoryPickerDialog(const Database &db, const QString &title, QWidget *parent)
    : QDialog(parent), m_db(db), m_tree(new QTreeWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("categoryPickerDialog"));
    setWindowTitle(title);
    m_tree->setObjectName(QStringLiteral("categoryPickerTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_buttons);
    resize(320, 420);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CategoryPickerDialog::updateOkButton);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    updateOkButton();
}

bool CategoryPickerDialog::loadCategories(QString &errorText)
{
    const bool ok = CategoryTreeWidget::loadCategories(m_db, m_tree, errorText);
    // Sets the button again after loading, whether it worked or not, so it fits what the tree now
    // holds.
    updateOkButton();
    return ok;
}

bool CategoryPickerDialog::setChosenCategory(int categoryId)
{
    // The iterator visits children too, also under collapsed nodes. Setting the current item emits
    // currentItemChanged, which updates the OK button. Without a match the highlight stays where
    // it was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const Category *record = CategoryOf(*it);
        if (record && record->id == categoryId) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

int CategoryPickerDialog::chosenCategoryId() const
{
    const Category *record = CategoryOf(m_tree->currentItem());
    return record ? record->id : 0;
}

void CategoryPickerDialog::updateOkButton()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(chosenCategoryId() != 0);
}
