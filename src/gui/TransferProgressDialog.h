#pragma once

#include "gui/ProgressWidgets.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of an import or export. A single file shows one bar
// with the row counter under it; a job list shows a second bar above it that
// counts the jobs, each with its label above the bar. Shown without being
// modal; only the caller closes it, when the transfer ends (its close box
// does not). 取消 (or Esc) asks the transfer to stop: both sinks report
// isCancelled() from then on.
class TransferProgressDialog : public QDialog
{
    Q_OBJECT
public:
    enum Bars { RowBar, JobAndRowBars };

    explicit TransferProgressDialog(Bars bars, QWidget *parent = nullptr);
    ~TransferProgressDialog() override;

    bool hasJobBar() const { return m_jobBar != nullptr; }
    // 取消 or Esc was pressed. Safe to read from a worker thread.
    bool isCancelled() const { return m_cancelled.load(); }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    // Asks the transfer to stop at its next row; the button shows it is done.
    void requestCancel();

signals:
    void cancelRequested();

public:

    // The sinks the transfer routine reports to: the rows of the current
    // file, and (with JobAndRowBars only) the jobs of the list.
    BarProgressSink &rowSink() { return *m_rowSink; }
    BarProgressSink &jobSink();

    QProgressBar *rowBar() const { return m_rowBar; }
    QLabel *rowLabel() const { return m_rowLabel; }
    QProgressBar *jobBar() const { return m_jobBar; }
    QLabel *jobLabel() const { return m_jobLabel; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class CancellableSink;

    void buildRowBarLayout();
    void buildJobAndRowBarsLayout();

    QProgressBar *m_rowBar;
    QLabel *m_rowLabel;
    QProgressBar *m_jobBar = nullptr;
    QLabel *m_jobLabel = nullptr;
    QPushButton *m_cancelButton;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<BarProgressSink> m_rowSink;
    std::unique_ptr<BarProgressSink> m_jobSink;
};
