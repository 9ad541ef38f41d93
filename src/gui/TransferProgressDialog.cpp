/*
 * Shows how far a transfer has come, with a row bar alone or a job bar above it, and lets the user
 * ask for a stop. The transfer reports through the sinks, which share one atomic flag with the
 * window. The button and Escape both lead to requestCancel(), which sets that flag; the transfer
 * sees it through isCancelled() and has to end by itself, as a request does not close the window.
 */
#include "gui/TransferProgressDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// A bar sink that reports the window's cancel request.
class TransferProgressDialog::CancellableSink final : public BarProgressSink
{
public:
    CancellableSink(QProgressBar *bar, QLabel *label, const std::atomic<bool> &cancelled)
        : BarProgressSink(bar, label), m_cancelled(cancelled)
    {
    }
    bool isCancelled() const override { return m_cancelled.load(); }

private:
    // Refers to the dialog's own flag, so a sink must not be used after the dialog is gone.
    const std::atomic<bool> &m_cancelled;
};

TransferProgressDialog::TransferProgressDialog(Bars bars, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_rowBar(MakeSegmentedBar(this)),
      m_rowLabel(new QLabel(this)),
      m_cancelButton(new QPushButton(tr("取消"), this))
{
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Otherwise Enter pressed in the dialog could trigger the cancel button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &TransferProgressDialog::requestCancel);
    setFont(TransferWindowFont());
    setModal(false);
    m_rowBar->setObjectName(QStringLiteral("rowBar"));
    m_rowLabel->setObjectName(QStringLiteral("rowLabel"));
    if (bars == JobAndRowBars) {
        setObjectName(QStringLiteral("jobProgressDialog"));
        m_jobLabel = new QLabel(this);
        m_jobLabel->setObjectName(QStringLiteral("jobLabel"));
        m_jobBar = MakeSegmentedBar(this);
        m_jobBar->setObjectName(QStringLiteral("jobBar"));
        m_jobSink = std::make_unique<CancellableSink>(m_jobBar, m_jobLabel, m_cancelled);
        buildJobAndRowBarsLayout();
    } else {
        setObjectName(QStringLiteral("rowProgressDialog"));
        buildRowBarLayout();
    }
    m_rowSink = std::make_unique<CancellableSink>(m_rowBar, m_rowLabel, m_cancelled);
}

void TransferProgressDialog::requestCancel()
{
    // exchange() returns the previous value, so only the first request passes and the signal is
    // emitted once.
    if (m_cancelled.exchange(true))
        return;
    emit cancelRequested();
    m_cancelButton->setEnabled(false);
    m_cancelButton->setText(tr("正在取消…"));
}

// Defined here, where CancellableSink is a complete type, as deleting the sinks requires.
TransferProgressDialog::~TransferProgressDialog() = default;

BarProgressSink &TransferProgressDialog::jobSink()
{
    // Valid only for a dialog made with JobAndRowBars; with the row bar alone there is no job sink
    // to return.
    Q_ASSERT(m_jobSink);
    return *m_jobSink;
}

void TransferProgressDialog::buildRowBarLayout()
{
    // A tall bar with the counter under it.
    m_rowBar->setFixedHeight(62);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_rowBar);
    auto *under = new QHBoxLayout;
    under->setContentsMargins(8, 0, 8, 0);
    under->addWidget(m_rowLabel, 1);
    under->addWidget(m_cancelButton);
    layout->addLayout(under);
    layout->addStretch();
    setFixedSize(695, 98);
}

void TransferProgressDialog::buildJobAndRowBarsLayout()
{
    // Two bands, each a label over a thin bar: the jobs above, the rows of
    // the current job below.
    m_jobLabel->setWordWrap(true);
    // Keeps names that contain < or & from being read as markup.
    m_jobLabel->setTextFormat(Qt::PlainText);
    m_rowLabel->setTextFormat(Qt::PlainText);

    auto *upper = new QWidget(this);
    upper->setFixedHeight(100);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(8, 4, 8, 4);
    upperLayout->addWidget(m_jobLabel, 1);
    upperLayout->addWidget(m_jobBar);
    m_jobBar->setFixedHeight(30);

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(8, 4, 8, 4);
    lowerLayout->addWidget(m_rowLabel, 1);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_rowBar, 1);
    barRow->addWidget(m_cancelButton);
    lowerLayout->addLayout(barRow);
    m_rowBar->setFixedHeight(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    // The upper band is fixed at 100, which leaves 79 of the height to the lower one.
    setFixedSize(695, 179);
}

void TransferProgressDialog::closeEvent(QCloseEvent *event)
{
    // Spontaneous events come from the window system, such as Alt+F4, and are refused so the
    // window stays during the transfer. A close() from the program passes.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TransferProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject and hide the window on Escape; here the key only asks for a cancel.
    if (event->key() == Qt::Key_Escape) {
        requestCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
