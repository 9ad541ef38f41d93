#pragma once

#include <QDialog>

#include "core/store/ListingSearch.h"

class Database;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// Listings found across the store, with the category each is filed under:
// the listings whose title or 商家编码 contains a text (the quick filter over
// all categories), or the groups of listings that share a 商家编码 or a
// title ("查找重复"). Double-clicking a listing asks to go to it.
class SearchResultsWindow : public QDialog
{
    Q_OBJECT
public:
    enum Mode { SearchMode, DuplicatesMode };

    SearchResultsWindow(const Database &db, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Shows the listings of every visible category that contain the text.
    bool search(const QString &text, QString &errorText);
    // Shows the groups of listings sharing the value the box names.
    bool findDuplicates(QString &errorText);
    void setDuplicateKey(DuplicateKey key);
    DuplicateKey duplicateKey() const;

    QTreeWidget *resultsTree() const { return m_tree; }
    QString summaryText() const;
    // The listing an item stands for (0 for a group or no item).
    static int listingIdOf(const QTreeWidgetItem *item);
    static int categoryIdOf(const QTreeWidgetItem *item);

signals:
    // A listing was double-clicked (or Enter pressed on it).
    void listingActivated(int categoryId, int listingId);
    // The store refused a search.
    void errorOccurred(const QString &message);

private:
    QTreeWidgetItem *itemOf(const ListingHit &hit) const;
    void activate(QTreeWidgetItem *item);

    const Database &m_db;
    Mode m_mode;
    QComboBox *m_keyBox = nullptr;
    QTreeWidget *m_tree;
    QLabel *m_summary;
    QHash<int, QString> m_categoryPaths;
};
