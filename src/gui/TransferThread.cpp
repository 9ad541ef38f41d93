/*
 * Moves a transfer to a worker thread with its own connection while the caller's thread runs a
 * local event loop, and carries prompts and progress back. A prompt blocks the worker until it is
 * answered; progress does not, since the relay overwrites pending values under its mutex and
 * queues one delivery for them. After the run the caller calls deliver() once more for what is
 * still pending.
 */
#include "gui/TransferThread.h"

#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/PostgresCopy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

void RunTransferOffGuiThread(const Database &db, const std::function<void(const Database &)> &work)
{
    const QString path = db.databasePath();
    const QString serverUrl = db.serverUrl();
    bool opened = false;
    if (!path.isEmpty() || !serverUrl.isEmpty()) {
        QEventLoop loop;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            Database workerDb;
            if (!OpenSecondConnection(path, serverUrl, workerDb))
                return;
            // Set before the work starts, so work that began here is not run a second time on db.
            // The read after wait() needs no lock.
            opened = true;
            work(workerDb);
        }));
        // Queued, so a thread that ends before exec() is entered still leaves its quit waiting in
        // the event queue; a direct quit would be lost and the loop would not return.
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread->start();
        loop.exec();
        thread->wait();
    }
    // No second connection to be had: the work runs here, on the store's own,
    // which the window's models query between the work's statements.
    if (!opened) {
        const PostgresCopy::AnswersAwaited answersAwaited;
        work(db);
    }
}

void CallOnGuiThread(const std::function<void()> &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would deadlock, hence the direct call
    // there.
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

ProgressRelay::ProgressRelay(ProgressSink &target) : m_target(target)
{
}

ProgressRelay::~ProgressRelay() = default;

void ProgressRelay::setLabelText(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_label = text;
        m_labelSet = true;
    }
    post();
}

void ProgressRelay::setMaximum(int maximum)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_maximum = maximum;
        m_maximumSet = true;
    }
    post();
}

void ProgressRelay::setPosition(int position)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_position = position;
        m_positionSet = true;
    }
    post();
}

bool ProgressRelay::isCancelled() const
{
    return m_target.isCancelled();
}

void ProgressRelay::processEvents()
{
    if (QThread::currentThread() == m_context.thread())
        m_target.processEvents();
}

void ProgressRelay::post()
{
    if (QThread::currentThread() == m_context.thread()) {
        deliver();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_posted)
            return;
        m_posted = true;
    }
    QMetaObject::invokeMethod(&m_context, [this] { deliver(); }, Qt::QueuedConnection);
}

void ProgressRelay::deliver()
{
    bool labelSet, maximumSet, positionSet;
    QString label;
    int maximum, position;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the same lock as the copy: a value set from here on posts a new delivery,
        // so the last one is not lost.
        m_posted = false;
        labelSet = m_labelSet;
        maximumSet = m_maximumSet;
        positionSet = m_positionSet;
        label = m_label;
        maximum = m_maximum;
        position = m_position;
        m_labelSet = m_maximumSet = m_positionSet = false;
    }
    // Called outside the lock, so a worker setting values does not wait for the window. The
    // maximum goes first so that the position meets the new range.
    if (maximumSet)
        m_target.setMaximum(maximum);
    if (positionSet)
        m_target.setPosition(position);
    if (labelSet)
        m_target.setLabelText(label);
}
