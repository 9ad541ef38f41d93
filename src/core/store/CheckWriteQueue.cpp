/*
 * Check-column writes are queued on the GUI thread and run one at a time by a worker thread on its
 * own connection. Each public queue method packs its arguments into a CheckWrite, and queue()
 * appends it under the mutex and starts a worker if none is running. The worker leaves one result
 * per write and posts deliver(), which counts results on the GUI thread and emits the signals. If
 * the worker cannot connect, deliver() runs the remaining writes on the store's own connection
 * instead.
 */
#include "core/store/CheckWriteQueue.h"

#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/StoreTransaction.h"

#include <QThread>

#include <deque>
#include <mutex>

// One queued write of the check column.
struct CheckWrite
{
    // The kind decides which fields below count: fromWhere, values and mode for RowsOfStatement,
    // listingIds and mode for Listings, categoryId for CategoryUncheck, and the last four for
    // OneRow.
    enum Kind { RowsOfStatement, Listings, CategoryUncheck, OneRow };
    Kind kind = RowsOfStatement;
    SelectionMode mode = SelectCheck;
    QString fromWhere;
    QVariantList values;
    QList<int> listingIds;
    int categoryId = 0;
    QString table;
    QString keyColumn;
    QVariant key;
    bool checked = false;
};

// What the GUI thread and the worker share, under the mutex.
struct CheckWriteState
{
    std::mutex mutex;
    std::deque<CheckWrite> pending; // the front one is being written
    QStringList results;            // per ended write: empty or the engine's message
    // Set by queue() before the thread exists and cleared by the worker under the same lock in
    // which it decides to end.
    bool workerRunning = false;
    // Once set it stays set, so later writes run inside queue() itself.
    bool noSecondConnection = false;
};

namespace {

// The selection functions report failure by returning false while exec throws; turning both into
// StoreError lets runWrite roll back in one place.
void writeOnce(const Database &db, const CheckWrite &write)
{
    QString failure;
    bool ok = true;
    switch (write.kind) {
    case CheckWrite::RowsOfStatement: {
        bool rowsFound = false;
        ok = SetSelectionOfRows(db, write.fromWhere, write.values, write.mode, rowsFound, failure);
        break;
    }
    case CheckWrite::Listings:
        ok = SetSelection(db, write.listingIds, write.mode, failure);
        break;
    case CheckWrite::CategoryUncheck:
        ok = ClearSelection(db, write.categoryId, failure);
        break;
    case CheckWrite::OneRow:
        // Identifiers cannot be bound, so they are quoted; the key is bound. A checked row holds
        // -1, an unchecked one 0.
        db.exec(QStringLiteral("UPDATE ") + SqlDialect::quoteIdentifier(write.table) + QStringLiteral(" SET 选择=")
                    + (write.checked ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(" WHERE ")
                    + SqlDialect::quoteIdentifier(write.keyColumn) + QStringLiteral(" = ?"),
                {write.key});
        break;
    }
    if (!ok)
        throw StoreError(failure);
}

// One write in one transaction: a failure leaves every table as it was.
bool runWrite(const Database &db, const CheckWrite &write, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        if (db.engine() != DatabaseEngine::SQLite) {
            StoreTransaction transaction(db);
            writeOnce(db, write);
            transaction.commit();
            return;
        }
        // The write lock first: a transaction that has read cannot write
        // once another connection committed after its read began.
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            writeOnce(db, write);
            db.exec(QStringLiteral("COMMIT"));
        } catch (const StoreError &) {
            try {
                db.exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
                // Rolled back by the engine already.
            }
            throw;
        }
    });
}

} // namespace

CheckWriteQueue::CheckWriteQueue(const Database &db, QObject *parent)
    : QObject(parent), m_db(db), m_state(std::make_shared<CheckWriteState>())
{
    // Closing or switching the store, compacting it: the queued ticks go in
    // first, and the worker lets go of the file.
    connect(&db, &Database::aboutToClose, this, &CheckWriteQueue::waitUntilWritten);
}

CheckWriteQueue::~CheckWriteQueue()
{
    for (QThread *worker : std::as_const(m_workers)) {
        worker->wait();
        delete worker;
    }
}

void CheckWriteQueue::queueRowsOfStatement(const QString &fromWhere, const QVariantList &values, SelectionMode mode)
{
    CheckWrite write;
    write.kind = CheckWrite::RowsOfStatement;
    write.fromWhere = fromWhere;
    write.values = values;
    write.mode = mode;
    queue(write);
}

void CheckWriteQueue::queueListings(const QList<int> &listingIds, SelectionMode mode)
{
    CheckWrite write;
    write.kind = CheckWrite::Listings;
    write.listingIds = listingIds;
    write.mode = mode;
    queue(write);
}

void CheckWriteQueue::queueCategoryUncheck(int categoryId)
{
    CheckWrite write;
    write.kind = CheckWrite::CategoryUncheck;
    write.categoryId = categoryId;
    queue(write);
}

void CheckWriteQueue::queueRow(const QString &table, const QString &keyColumn, const QVariant &key, bool checked)
{
    CheckWrite write;
    write.kind = CheckWrite::OneRow;
    write.table = table;
    write.keyColumn = keyColumn;
    write.key = key;
    write.checked = checked;
    queue(write);
}

void CheckWriteQueue::queue(const CheckWrite &write)
{
    // Counted before the write can run, so isBusy() is already true when a result comes back.
    ++m_queued;
    bool start = false;
    bool here = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->pending.push_back(write);
        here = m_state->noSecondConnection;
        if (!here && !m_state->workerRunning) {
            m_state->workerRunning = true;
            start = true;
        }
    }
    if (here)
        deliver();
    else if (start)
        startWorker();
}

void CheckWriteQueue::startWorker()
{
    // The thread gets its own share of the state and copies of the path and URL, so it never reads
    // m_db.
    const std::shared_ptr<CheckWriteState> state = m_state;
    const QString path = m_db.databasePath();
    const QString serverUrl = m_db.serverUrl();
    QThread *worker = QThread::create([this, state, path, serverUrl] {
        // Being local to the thread function, the connection is gone by the time wait() returns.
        Database workerDb;
        if (!OpenSecondConnection(path, serverUrl, workerDb)) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->noSecondConnection = true;
            state->workerRunning = false;
            return;
        }
        for (;;) {
            CheckWrite write;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                // The empty test and the flag change share one lock: a write queued at this moment
                // is either seen here or finds workerRunning false and starts a new worker.
                if (state->pending.empty()) {
                    state->workerRunning = false;
                    return;
                }
                // Copied so that the lock is free during the write and the GUI thread can go on
                // queuing.
                write = state->pending.front();
            }
            QString errorText;
            runWrite(workerDb, write, errorText);
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->pending.pop_front();
                state->results << errorText;
            }
            // The queue outlives its workers (its destructor waits for them).
            QMetaObject::invokeMethod(this, &CheckWriteQueue::deliver, Qt::QueuedConnection);
        }
    });
    m_workers << worker;
    connect(worker, &QThread::finished, this, [this, worker] {
        // The thread stays listed until this runs on the GUI thread, so waitUntilWritten() can
        // still wait for its connection to close. The deliver() below is also what picks up the
        // writes of a worker that failed to connect, as that one posts none.
        if (m_workers.removeOne(worker))
            worker->deleteLater();
        deliver();
    });
    worker->start();
}

void CheckWriteQueue::deliver()
{
    // Stops a nested call from running writes while an outer one is still at it.
    if (m_delivering)
        return;
    m_delivering = true;
    QStringList results;
    QList<CheckWrite> here;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        results = m_state->results;
        m_state->results.clear();
        // The worker could not connect: what it left runs on the store's own
        // connection, in order.
        if (m_state->noSecondConnection && !m_state->workerRunning) {
            here = QList<CheckWrite>(m_state->pending.begin(), m_state->pending.end());
            m_state->pending.clear();
        }
    }
    for (const CheckWrite &write : std::as_const(here)) {
        QString errorText;
        runWrite(m_db, write, errorText);
        results << errorText;
    }
    // Counted before any signal goes out, so a slot asking isBusy() gets the right answer. With
    // three writes queued and two results in, 2 < 3 keeps it busy and written() waits for the
    // third.
    m_delivered += quint64(results.size());
    m_delivering = false;
    for (const QString &errorText : std::as_const(results)) {
        if (!errorText.isEmpty())
            emit writeFailed(errorText);
    }
    // One call may collect several results, leaving later posted calls none; the first test keeps
    // those from emitting written() again.
    if (!results.isEmpty() && !isBusy())
        emit written();
}

void CheckWriteQueue::waitUntilWritten()
{
    // Even with every result handed out, a listed worker may still hold the file open, so an idle
    // queue with workers goes on to the wait below.
    if (!isBusy() && m_workers.isEmpty())
        return;
    if (m_waitHandler && isBusy())
        m_waitHandler(*this);
    blockUntilWritten();
}

void CheckWriteQueue::blockUntilWritten()
{
    for (QThread *worker : std::as_const(m_workers))
        worker->wait();
    // Posted deliver() calls cannot run while this thread blocks, so the results are collected
    // directly.
    deliver();
}
