#pragma once

#include "core/util/ProgressSink.h"

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>

class Database;

// Runs an import or export off the GUI thread, so that the windows keep
// painting and 取消 is heard while it works. The work gets a connection of
// its own to the store's file or server database (connections belong to one
// thread); the GUI thread runs a local event loop until the work has ended.
// When no second connection can be had (a server that wants the password
// typed into the database dialog), the work runs on the calling thread with
// the store's own connection. The scratch state of the window's connection
// (its job lists) is not seen by the worker's: the work gets the jobs.
void RunTransferOffGuiThread(const Database &db, const std::function<void(const Database &)> &work);

// Runs call on the GUI thread and waits for it: prompts asked by a transfer
// running on a worker thread. A call from the GUI thread runs at once.
void CallOnGuiThread(const std::function<void()> &call);

// The progress sink a worker thread reports to: it keeps the latest label,
// maximum and position and hands them to the window's sink on the GUI thread
// (one queued delivery at a time, so a fast loop never floods the event
// queue). isCancelled() asks the window's sink, whose flag is atomic.
class ProgressRelay final : public ProgressSink
{
public:
    // target lives on the GUI thread, as does the relay.
    explicit ProgressRelay(ProgressSink &target);
    ~ProgressRelay() override;

    void setLabelText(const QString &text) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    bool isCancelled() const override;
    // On the GUI thread (a transfer that could not move off it) the window
    // processes its events; on a worker thread there is nothing to do.
    void processEvents() override;

    // Hands what is pending to the target (GUI thread).
    void deliver();

private:
    void post();

    ProgressSink &m_target;
    QObject m_context; // queued deliveries die with the relay
    std::mutex m_mutex;
    bool m_posted = false;
    bool m_labelSet = false;
    bool m_maximumSet = false;
    bool m_positionSet = false;
    QString m_label;
    int m_maximum = 0;
    int m_position = 0;
};
