/*
 * A modeless progress window with two pairs of label and bar, each pair handed to its own sink.
 * The title bar has no close button, and both Escape and close requests from the window system are
 * dropped, so closing is left to the program.
 */
#include "gui/JobProgressDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// Members are built in class order, with the sinks last, so the bars and labels they are given
// already exist.
JobProgressDialog::JobProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      LblStat1(new QLabel(this)),
      cxProgressBar1(MakeSegmentedBar(this)),
      cxProgressBar2(MakeSegmentedBar(this)),
      LblStat2(new QLabel(this)),
      m_jobSink(cxProgressBar1, LblStat1),
      m_rowSink(cxProgressBar2, LblStat2)
{
    setObjectName(QStringLiteral("MulProgressFrm"));
    setFont(TransferWindowFont());
    setModal(false);
    LblStat1->setObjectName(QStringLiteral("LblStat1"));
    LblStat2->setObjectName(QStringLiteral("LblStat2"));
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar2->setObjectName(QStringLiteral("cxProgressBar2"));
    LblStat1->setWordWrap(true);
    // Plain text shows characters such as < and & as they are instead of reading them as markup.
    LblStat1->setTextFormat(Qt::PlainText);
    LblStat2->setTextFormat(Qt::PlainText);

    auto *upper = new QWidget(this);
    upper->setFixedHeight(100);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(8, 4, 8, 4);
    upperLayout->addWidget(LblStat1, 1);
    upperLayout->addWidget(cxProgressBar1);
    cxProgressBar1->setFixedHeight(30);

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(8, 4, 8, 4);
    lowerLayout->addWidget(LblStat2, 1);
    lowerLayout->addWidget(cxProgressBar2);
    cxProgressBar2->setFixedHeight(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    // Of the 179 pixels of height the upper part takes its fixed 100, which leaves 79 for the
    // lower one.
    setFixedSize(695, 179);
}

void JobProgressDialog::closeEvent(QCloseEvent *event)
{
    // A spontaneous event comes from the window system; a close() call by the program is not
    // spontaneous and goes through.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void JobProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape and so hide it.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
