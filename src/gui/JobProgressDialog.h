#pragma once

#include "gui/ProgressWidgets.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// Progress of a job list: the upper bar counts the jobs, the lower bar the
// rows of the current job.
class JobProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JobProgressDialog(QWidget *parent = nullptr);

    QLabel *LblStat1;
    QProgressBar *cxProgressBar1;
    QProgressBar *cxProgressBar2;
    QLabel *LblStat2;

    BarProgressSink &jobSink() { return m_jobSink; }
    BarProgressSink &rowSink() { return m_rowSink; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BarProgressSink m_jobSink;
    BarProgressSink m_rowSink;
};
