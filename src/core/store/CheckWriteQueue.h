#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/store/Listings.h"

#include <functional>
#include <memory>

class Database;
class QThread;
struct CheckWrite;
struct CheckWriteState;

// Writes of the check column 选择 that run off the GUI thread, one after the
// other in the order they were queued, each in one transaction, on a
// connection of their own to the store (opened when the first write starts,
// closed once the queue has run dry). Checking every row of a view of a
// million listings rewrites a million rows: the grids show the new ticks at
// once (SqlGridModel's pending checks) while the store catches up here.
//
// Anything that reads or writes listings on the store's own connection
// calls waitUntilWritten() first, so that it neither reads ticks the store
// does not hold yet nor writes under the queue. When no second connection
// can be had (a server that wants a typed password), the writes run on the
// store's own connection, on the GUI thread, when they are queued.
class CheckWriteQueue : public QObject
{
    Q_OBJECT
public:
    explicit CheckWriteQueue(const Database &db, QObject *parent = nullptr);
    // Waits for the writes still running.
    ~CheckWriteQueue() override;

    // Views of more rows than this have their check commands written here;
    // smaller ones are written at once, as before (while the queue is busy
    // every check command queues behind it, whatever its size).
    void setBackgroundRows(qint64 rows) { m_backgroundRows = rows; }
    qint64 backgroundRows() const { return m_backgroundRows; }

    // SetSelectionOfRows over the rows of a view's statement.
    void queueRowsOfStatement(const QString &fromWhere, const QVariantList &values, SelectionMode mode);
    // SetSelection over listing ids.
    void queueListings(const QList<int> &listingIds, SelectionMode mode);
    // ClearSelection of a category.
    void queueCategoryUncheck(int categoryId);
    // One row's check box in one table (a click): checked or not.
    void queueRow(const QString &table, const QString &keyColumn, const QVariant &key, bool checked);

    // True from the first queued write until the last one's result was
    // handed out (written() has been emitted).
    bool isBusy() const { return m_delivered < m_queued; }

    // Returns once every queued write has ended and written() was emitted.
    // With a wait handler set (the window's busy window) that handler does
    // the waiting; it must return only when isBusy() is false.
    void waitUntilWritten();
    using WaitHandler = std::function<void(CheckWriteQueue &queue)>;
    void setWaitHandler(WaitHandler handler) { m_waitHandler = std::move(handler); }
    // Blocks the calling (GUI) thread until the writes have ended, then hands
    // out their results: what a wait handler does between repaints.
    void blockUntilWritten();

signals:
    // A queued write failed (and was rolled back): the engine's message.
    void writeFailed(const QString &errorText);
    // Every queued write has ended: the store holds what the grids showed
    // ahead of it (unless writeFailed said otherwise).
    void written();

private:
    void queue(const CheckWrite &write);
    void startWorker();
    // Hands out the results the worker left (GUI thread); runs the writes
    // the worker could not, on the store's own connection.
    void deliver();

    const Database &m_db;
    std::shared_ptr<CheckWriteState> m_state;
    qint64 m_backgroundRows = 100000;
    quint64 m_queued = 0;
    quint64 m_delivered = 0;
    bool m_delivering = false;
    QList<QThread *> m_workers; // at most one runs; an ending one may still close its connection
    WaitHandler m_waitHandler;
};
