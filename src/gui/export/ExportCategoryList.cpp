/*
 * Lets the user pick categories from a tree into a flat list for export. Tree entries and list
 * entries are separate items: adding copies the category record into a new list item, and
 * categories() and categoryIds() read those copies back from top to bottom.
 * addSelectedCategories() asks CheckExportListCandidate about each selected category, with a
 * working copy of the list that is kept in step with the visible one.
 */
#include "gui/export/ExportCategoryList.h"

#include "core/export/ExportJobWalk.h"
#include "gui/CategoryTreeWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An entry of the chosen list: it keeps the category record of the tree
// node it was added from.
class ChosenCategoryItem : public QTreeWidgetItem
{
public:
    // UserType + 7 lies above the range Qt keeps for its own item types. The record is held by
    // value, so the entry does not need its tree node any more.
    ChosenCategoryItem(const QString &text, const QIcon &icon, const Category &category)
        : QTreeWidgetItem(UserType + 7), record(category)
    {
        setText(0, text);
        setIcon(0, icon);
    }
    Category record;
};

// The cast is unchecked: an item put in the chosen list has to be a ChosenCategoryItem, as
// addSelectedCategories() makes them. A plain QTreeWidgetItem there would be read past its end.
const Category &RecordOf(QTreeWidgetItem *item)
{
    return static_cast<ChosenCategoryItem *>(item)->record;
}

} // namespace

ExportCategoryList::ExportCategoryList(QWidget *parent)
    : QWidget(parent),
      m_tree(new QTreeWidget(this)),
      m_chosen(new QTreeWidget(this)),
      m_addButton(new QPushButton(this)),
      m_removeButton(new QPushButton(this))
{
    m_tree->setObjectName(QStringLiteral("categoryTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click adds the node, so it must not also fold or unfold it.
    m_tree->setExpandsOnDoubleClick(false);

    m_chosen->setObjectName(QStringLiteral("chosenCategoryList"));
    m_chosen->setHeaderLabels({tr("需要导出的分类")});
    m_chosen->setRootIsDecorated(false);
    m_chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_addButton->setObjectName(QStringLiteral("addCategoryButton"));
    m_addButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_addButton->setToolTip(tr("添加到导出分类"));
    m_removeButton->setObjectName(QStringLiteral("removeCategoryButton"));
    m_removeButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_removeButton->setToolTip(tr("从导出分类中删除"));
    for (QPushButton *button : {m_addButton, m_removeButton})
        button->setAutoDefault(false);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(m_addButton);
    arrows->addWidget(m_removeButton);
    arrows->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(arrows);
    layout->addWidget(m_chosen, 1);

    connect(m_addButton, &QPushButton::clicked, this, &ExportCategoryList::addSelectedCategories);
    connect(m_removeButton, &QPushButton::clicked, this, &ExportCategoryList::removeSelectedCategories);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ExportCategoryList::addSelectedCategories);
    connect(m_chosen, &QTreeWidget::itemDoubleClicked, this, &ExportCategoryList::removeSelectedCategories);
}

bool ExportCategoryList::reloadTree(const Database &db, QString &errorText)
{
    return CategoryTreeWidget::loadCategories(db, m_tree, errorText);
}

QList<Category> ExportCategoryList::categories() const
{
    QList<Category> list;
    for (int i = 0; i < m_chosen->topLevelItemCount(); ++i)
        list << RecordOf(m_chosen->topLevelItem(i));
    return list;
}

QList<int> ExportCategoryList::categoryIds() const
{
    QList<int> ids;
    for (int i = 0; i < m_chosen->topLevelItemCount(); ++i)
        ids << RecordOf(m_chosen->topLevelItem(i)).id;
    return ids;
}

void ExportCategoryList::setButtonsEnabled(bool enabled)
{
    m_addButton->setEnabled(enabled);
    m_removeButton->setEnabled(enabled);
}

void ExportCategoryList::addSelectedCategories()
{
    // Each accepted category joins this copy, so the next selected node is also checked against
    // those added before it in the same pass.
    QList<Category> list = categories();
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const Category *category = CategoryOf(*it);
        if (!category)
            continue;
        // 2 means the candidate takes the place of listed categories, which the check removes from
        // list; 3 means it is simply appended. Other results change nothing here. With 5 and 6
        // listed under 2, adding 2 drops both of their items and then appends 2.
        const int result = CheckExportListCandidate(*category, list);
        if (result == 2) {
            // Listed categories under this one left the list: drop their items.
            for (int i = m_chosen->topLevelItemCount() - 1; i >= 0; --i) {
                const int id = RecordOf(m_chosen->topLevelItem(i)).id;
                const bool kept = std::any_of(list.cbegin(), list.cend(),
                                              [id](const Category &c) { return c.id == id; });
                if (!kept)
                    delete m_chosen->takeTopLevelItem(i);
            }
        }
        if (result == 2 || result == 3) {
            list << *category;
            m_chosen->addTopLevelItem(new ChosenCategoryItem((*it)->text(0), (*it)->icon(0), *category));
        }
    }
}

void ExportCategoryList::removeSelectedCategories()
{
    // Runs from the end, since taking item i moves the later ones up: with 1 and 2 selected,
    // counting upwards would remove 1 and then skip the old 2. takeTopLevelItem() gives up
    // ownership, hence the delete.
    for (int i = m_chosen->topLevelItemCount() - 1; i >= 0; --i) {
        if (m_chosen->topLevelItem(i)->isSelected())
            delete m_chosen->takeTopLevelItem(i);
    }
}
