#pragma once

#include "core/util/ProgressSink.h"

#include <QElapsedTimer>

class QFont;
class QLabel;
class QProgressBar;
class QWidget;

// Looks shared by the progress and question windows: the 宋体 14-pixel font
// (with CJK fallbacks) and segmented green bars.
QFont TransferWindowFont();
QProgressBar *MakeSegmentedBar(QWidget *parent);

// Feeds a bar and its label from a transfer routine. Widget updates are
// throttled so that a loop over 100,000 rows does not spend its time painting;
// the last position of each job (position == maximum) always shows.
class BarProgressSink : public ProgressSink
{
public:
    BarProgressSink(QProgressBar *bar, QLabel *label);

    void setLabelText(const QString &text) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void processEvents() override;

    // Shows whatever is pending now.
    void flush();

private:
    bool due();

    QProgressBar *m_bar;
    QLabel *m_label;
    QString m_text;
    int m_maximum = 0;
    int m_position = 0;
    bool m_pending = false;
    QElapsedTimer m_sinceUpdate;
    QElapsedTimer m_sinceEvents;
};
