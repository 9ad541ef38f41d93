#include "gui/TransferProgressDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TransferProgressDialog::TransferProgressDialog(Bars bars, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_rowBar(MakeSegmentedBar(this)),
      m_rowLabel(new QLabel(this))
{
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
        m_jobSink = std::make_unique<BarProgressSink>(m_jobBar, m_jobLabel);
        buildJobAndRowBarsLayout();
    } else {
        setObjectName(QStringLiteral("rowProgressDialog"));
        buildRowBarLayout();
    }
    m_rowSink = std::make_unique<BarProgressSink>(m_rowBar, m_rowLabel);
}

TransferProgressDialog::~TransferProgressDialog() = default;

BarProgressSink &TransferProgressDialog::jobSink()
{
    Q_ASSERT(m_jobSink);
    return *m_jobSink;
}

void TransferProgressDialog::buildRowBarLayout()
{
    // A tall bar with the counter under it.
    m_rowBar->setFixedHeight(62);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(m_rowBar);
    layout->addWidget(m_rowLabel);
    layout->addStretch();
    m_rowLabel->setContentsMargins(8, 0, 8, 0);
    setFixedSize(695, 98);
}

void TransferProgressDialog::buildJobAndRowBarsLayout()
{
    // Two bands, each a label over a thin bar: the jobs above, the rows of
    // the current job below.
    m_jobLabel->setWordWrap(true);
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
    lowerLayout->addWidget(m_rowBar);
    m_rowBar->setFixedHeight(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    setFixedSize(695, 179);
}

void TransferProgressDialog::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TransferProgressDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
