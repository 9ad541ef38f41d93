/*
 * Lays out a small fixed-size window with a bar above a text line, hands both to the sink that
 * updates them, and keeps the user from dismissing it.
 */
#include "gui/ProgressDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// Members are initialised in the order they are declared, so the bar and label exist before the
// sink receives them.
ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      cxProgressBar(MakeSegmentedBar(this)),
      LblStat(new QLabel(this)),
      m_rowSink(cxProgressBar, LblStat)
{
    setObjectName(QStringLiteral("ProgressFrm"));
    setFont(TransferWindowFont());
    setModal(false);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setFixedHeight(62);
    LblStat->setObjectName(QStringLiteral("LblStat"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(cxProgressBar);
    layout->addWidget(LblStat);
    layout->addStretch();
    LblStat->setContentsMargins(8, 0, 8, 0);
    setFixedSize(695, 98);
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    // Only the caller closes it, when the transfer ends.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject(), which hides the window without passing through
    // closeEvent.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
