#pragma once

#include <QString>

// Where a long import or export reports how far it got: a label text, a bar's
// maximum and position, and a chance for the caller to keep its windows alive.
// The windows adapt it to their progress bars, the CLI draws a line on stderr,
// tests record the calls. Every function may be called many times per second,
// so implementations keep them cheap.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;

    virtual void setLabelText(const QString &text) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    // Called after each unit of work (a record, a file): the GUI processes
    // pending events here. Does nothing by default.
    virtual void processEvents() {}
    // True once the user asked to stop (取消, Esc, Ctrl+C). The transfer
    // checks it after each unit of work and ends there: an export leaves the
    // old file as it was, an import keeps nothing of the run. May be called
    // from a worker thread, so implementations read an atomic flag.
    virtual bool isCancelled() const { return false; }
};

// A sink that shows nothing, for callers without a display.
class NullProgressSink final : public ProgressSink
{
public:
    void setLabelText(const QString &) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
};
