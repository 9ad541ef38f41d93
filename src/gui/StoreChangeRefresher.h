#pragma once

#include "core/store/StoreNotices.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class CategoryTreeWidget;
class Database;

// Keeps the main window current while other programs change a shared
// store: when one of them announces changed categories, the category tree
// is loaded again (new categories appear, the selection stays), and the
// grids are read again, keeping the seller's row, when the selected
// category is among the changed ones. Announcements that come in quick
// succession (an import of many files) are taken together; while a modal
// window is open the refresh waits for it to close.
class StoreChangeRefresher : public QObject
{
    Q_OBJECT
public:
    // refreshGrids re-reads the grids keeping the focused row;
    // openCategory selects a category and opens its grids (the selection
    // was deleted by another program).
    StoreChangeRefresher(const Database &db, CategoryTreeWidget *tree, std::function<void()> refreshGrids,
                         std::function<void(int categoryId)> openCategory, QObject *parent = nullptr);

    // Listens on the store db is open on now (after every load of the store).
    void listen();
    bool isListening() const { return m_listener.isListening(); }

private:
    void takeChange(const QList<int> &categoryIds);
    void refresh();

    const Database &m_db;
    CategoryTreeWidget *m_tree;
    std::function<void()> m_refreshGrids;
    std::function<void(int)> m_openCategory;
    StoreChangeListener m_listener;
    QTimer m_delay;
    QSet<int> m_changed;
    bool m_treeChanged = false;
};
