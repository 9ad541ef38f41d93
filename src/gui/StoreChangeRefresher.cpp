/*
 * Gathers the store's change announcements and answers them with one refresh of the category tree
 * and, if needed, the grids. takeChange() collects ids and starts a delay; refresh() runs when it
 * ends, or waits another round while a modal window is open. listen() forgets what was gathered
 * before.
 */
#include "gui/StoreChangeRefresher.h"

#include "core/store/Database.h"
#include "gui/CategoryTreeWidget.h"

#include <QApplication>

StoreChangeRefresher::StoreChangeRefresher(const Database &db, CategoryTreeWidget *tree,
                                           std::function<void()> refreshGrids,
                                           std::function<void(int categoryId)> openCategory, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_tree(tree)
    , m_refreshGrids(std::move(refreshGrids))
    , m_openCategory(std::move(openCategory))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(250);
    connect(&m_delay, &QTimer::timeout, this, &StoreChangeRefresher::refresh);
    connect(&m_listener, &StoreChangeListener::categoriesChanged, this, &StoreChangeRefresher::takeChange);
}

void StoreChangeRefresher::listen()
{
    m_changed.clear();
    m_treeChanged = false;
    m_listener.listen(m_db);
}

void StoreChangeRefresher::takeChange(const QList<int> &categoryIds)
{
    // Kept apart from the ids because an announcement may name none; refresh() then reads the
    // grids again whatever is selected.
    m_treeChanged = true;
    for (const int id : categoryIds)
        m_changed.insert(id);
    // A running delay is not restarted, so a steady stream of changes cannot put the refresh off
    // for ever.
    if (!m_delay.isActive())
        m_delay.start();
}

void StoreChangeRefresher::refresh()
{
    // A modal window (an import, a question) works on the same store: the
    // window catches up once it has closed.
    if (QApplication::activeModalWidget()) {
        m_delay.start();
        return;
    }
    if (!m_treeChanged || !m_db.isOpen())
        return;
    // Taken out before the reload, so changes announced from here on count for the next refresh.
    const QSet<int> changed = std::exchange(m_changed, {});
    m_treeChanged = false;
    const int selected = m_tree->selectedCategoryId();
    QString errorText;
    int firstRootId = 0;
    if (!m_tree->reload(errorText, &firstRootId))
        return; // the window's own next command reports what is wrong
    if (selected == 0)
        return;
    m_tree->selectCategoryQuietly(selected);
    if (m_tree->selectedCategoryId() != selected) {
        // Another program deleted the category in view.
        if (firstRootId > 0)
            m_openCategory(firstRootId);
        return;
    }
    if (changed.isEmpty() || changed.contains(selected))
        m_refreshGrids();
}
