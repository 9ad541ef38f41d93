#pragma once

#include "gui/ProgressWidgets.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// Progress of a single-file transfer: one bar and the row counter under it.
// Shown without being modal; the caller closes it when the transfer ends.
class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    QProgressBar *cxProgressBar;
    QLabel *LblStat;

    // The sink the transfer routine reports its rows to.
    BarProgressSink &rowSink() { return m_rowSink; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BarProgressSink m_rowSink;
};
