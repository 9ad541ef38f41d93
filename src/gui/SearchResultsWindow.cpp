/*
 * Shows listings from all categories in a tree, in one of two modes fixed at construction: a flat
 * list for a text search, or groups under bold heads for duplicates. Both queries empty the tree,
 * load the category paths, ask the store and build the rows with itemOf(), which needs those paths
 * loaded first. Each listing row carries its ids as item data, and activate() turns them into a
 * signal; going to the listing is left to the receiver. A failed query returns false with
 * errorText, or emits errorOccurred when the key box started it.
 */
#include "gui/SearchResultsWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both ids are stored in column 0, under roles from Qt::UserRole up, which Qt leaves to
// applications.
enum ItemRole { ListingIdRole = Qt::UserRole, CategoryIdRole };
enum ResultColumn { CategoryColumn, TitleColumn, PriceColumn, QuantityColumn, CodeColumn };

// A null variant that has a number type would convert to "0"; the test leaves the cell empty
// instead.
QString numberText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

SearchResultsWindow::SearchResultsWindow(const Database &db, Mode mode, QWidget *parent)
    : QDialog(parent), m_db(db), m_mode(mode), m_tree(new QTreeWidget(this)), m_summary(new QLabel(this))
{
    setObjectName(mode == SearchMode ? QStringLiteral("searchResultsWindow") : QStringLiteral("duplicatesWindow"));
    setWindowTitle(mode == SearchMode ? tr("查找结果") : tr("查找重复"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    // The key box exists in this mode only. In search mode m_keyBox stays null, which
    // setDuplicateKey() and duplicateKey() test for.
    if (mode == DuplicatesMode) {
        auto *row = new QHBoxLayout;
        m_keyBox = new QComboBox(this);
        m_keyBox->setObjectName(QStringLiteral("duplicateKeyBox"));
        m_keyBox->addItem(tr("商家编码相同"), int(DuplicateKey::Code));
        m_keyBox->addItem(tr("宝贝名称相同"), int(DuplicateKey::Title));
        row->addWidget(new QLabel(tr("查找:"), this));
        row->addWidget(m_keyBox);
        row->addStretch(1);
        layout->addLayout(row);
        // Connected after the items are added: the first addItem() already changes the current
        // index and would start a query from the constructor. The first findDuplicates() is
        // therefore the caller's to make.
        connect(m_keyBox, &QComboBox::currentIndexChanged, this, [this] {
            QString errorText;
            if (!findDuplicates(errorText))
                emit errorOccurred(errorText);
        });
    }
    m_tree->setObjectName(QStringLiteral("resultsTree"));
    m_tree->setHeaderLabels({tr("分类"), tr("宝贝名称"), tr("价格"), tr("数量"), tr("商家编码")});
    m_tree->setRootIsDecorated(mode == DuplicatesMode);
    // Lets the view measure one row instead of each, which matters for long results.
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->resizeSection(CategoryColumn, 200);
    m_tree->header()->resizeSection(TitleColumn, 340);
    m_tree->header()->resizeSection(PriceColumn, 70);
    m_tree->header()->resizeSection(QuantityColumn, 60);
    m_summary->setObjectName(QStringLiteral("resultsSummary"));
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_summary);
    resize(860, 480);
    connect(m_tree, &QTreeWidget::itemActivated, this, &SearchResultsWindow::activate);
}

// Chooses the key without running a query, as the box's signal is blocked; call findDuplicates()
// afterwards to show the result. Does nothing in search mode.
void SearchResultsWindow::setDuplicateKey(DuplicateKey key)
{
    if (m_keyBox) {
        const QSignalBlocker quiet(m_keyBox);
        m_keyBox->setCurrentIndex(m_keyBox->findData(int(key)));
    }
}

DuplicateKey SearchResultsWindow::duplicateKey() const
{
    return m_keyBox ? DuplicateKey(m_keyBox->currentData().toInt()) : DuplicateKey::Code;
}

QString SearchResultsWindow::summaryText() const
{
    return m_summary->text();
}

// A group head never gets this role, and the empty variant read from it converts to 0, the mark
// for "no listing".
int SearchResultsWindow::listingIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ListingIdRole).toInt() : 0;
}

int SearchResultsWindow::categoryIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, CategoryIdRole).toInt() : 0;
}

// The new item has no owner until the caller adds it to the tree or to a group head. A category
// without a known path gives an empty first cell.
QTreeWidgetItem *SearchResultsWindow::itemOf(const ListingHit &hit) const
{
    auto *item = new QTreeWidgetItem(QStringList{m_categoryPaths.value(hit.categoryId), hit.title,
                                                 numberText(hit.price), numberText(hit.quantity), hit.code});
    item->setData(0, ListingIdRole, hit.listingId);
    item->setData(0, CategoryIdRole, hit.categoryId);
    item->setToolTip(TitleColumn, hit.title);
    item->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(QuantityColumn, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

bool SearchResultsWindow::search(const QString &text, QString &errorText)
{
    // Emptied before the query, so a failure does not leave old rows under the new title.
    m_tree->clear();
    m_summary->clear();
    setWindowTitle(tr("查找结果：%1").arg(text));
    ListingFilter filter;
    filter.text = text;
    QList<ListingHit> hits;
    // The paths are read again for each search, so renamed or moved categories show correctly. If
    // that fails, the listings are not queried.
    if (!CategoryPathTexts(m_db, m_categoryPaths, errorText) || !FindListings(m_db, filter, hits, errorText))
        return false;
    QList<QTreeWidgetItem *> items;
    items.reserve(hits.size());
    for (const ListingHit &hit : std::as_const(hits))
        items << itemOf(hit);
    m_tree->addTopLevelItems(items);
    m_summary->setText(tr("在所有分类中找到 %1 条宝贝，双击转到该宝贝。").arg(hits.size()));
    return true;
}

bool SearchResultsWindow::findDuplicates(QString &errorText)
{
    m_tree->clear();
    m_summary->clear();
    QList<DuplicateGroup> groups;
    if (!CategoryPathTexts(m_db, m_categoryPaths, errorText)
        || !FindDuplicateGroups(m_db, duplicateKey(), groups, errorText))
        return false;
    // Adds up the group sizes for the summary: groups of 2 and 3 listings are reported as 2 groups
    // with 5 listings.
    qsizetype listings = 0;
    QList<QTreeWidgetItem *> items;
    items.reserve(groups.size());
    for (const DuplicateGroup &group : std::as_const(groups)) {
        auto *head = new QTreeWidgetItem(QStringList{tr("%1（%2 条）").arg(group.value).arg(group.listings.size())});
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        for (const ListingHit &hit : group.listings)
            head->addChild(itemOf(hit));
        listings += group.listings.size();
        items << head;
    }
    m_tree->addTopLevelItems(items);
    // Spanning is a setting of the view, so it takes effect only once the heads are in the tree.
    for (QTreeWidgetItem *head : std::as_const(items))
        head->setFirstColumnSpanned(true);
    m_tree->expandAll();
    m_summary->setText(tr("%1 组重复，共 %2 条宝贝，双击转到该宝贝。").arg(groups.size()).arg(listings));
    return true;
}

void SearchResultsWindow::activate(QTreeWidgetItem *item)
{
    // Group heads have listing id 0 and emit nothing.
    if (const int listing = listingIdOf(item))
        emit listingActivated(categoryIdOf(item), listing);
}
