/*
 * Supplies the font and bar of the transfer windows and a sink that limits how often they are
 * redrawn. The sink's setters store the new value and mark it pending; flush puts the stored
 * values into the widgets once enough time has passed or the end is reached. processEvents shows
 * what is still pending and lets the application handle events, on a timer of its own.
 */
#include "gui/ProgressWidgets.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>

namespace {
constexpr qint64 kRepaintMs = 40;
constexpr qint64 kEventsMs = 40;
} // namespace

QFont TransferWindowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(14);
    return font;
}

QProgressBar *MakeSegmentedBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setMinimum(0);
    bar->setMaximum(0 + 1);
    bar->setValue(0);
    // LED-style segments, a gradient that begins in green.
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #7a7a7a; background: #f4f4f4; padding: 1px; }"
        "QProgressBar::chunk { margin: 1px; width: 9px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #b8f5a0, stop:0.5 #2fbf1f, stop:1 #1b8f10); }"));
    return bar;
}

// Both timers start here, because elapsed() has no meaning on a timer that was never started.
BarProgressSink::BarProgressSink(QProgressBar *bar, QLabel *label)
    : m_bar(bar), m_label(label)
{
    m_sinceUpdate.start();
    m_sinceEvents.start();
}

void BarProgressSink::setLabelText(const QString &text)
{
    m_text = text;
    m_pending = true;
    if (due())
        flush();
}

void BarProgressSink::setMaximum(int maximum)
{
    m_maximum = maximum;
    m_pending = true;
    if (due())
        flush();
}

void BarProgressSink::setPosition(int position)
{
    m_position = position;
    m_pending = true;
    if (due())
        flush();
}

// Event handlers run inside this call, in the middle of the caller's work.
void BarProgressSink::processEvents()
{
    if (m_sinceEvents.elapsed() < kEventsMs)
        return;
    m_sinceEvents.restart();
    if (m_pending)
        flush();
    QCoreApplication::processEvents();
}

// The end is shown without delay: position 100 of 100 is drawn even 5 ms after the last update.
bool BarProgressSink::due()
{
    return m_position >= m_maximum || m_sinceUpdate.elapsed() >= kRepaintMs;
}

void BarProgressSink::flush()
{
    m_pending = false;
    m_sinceUpdate.restart();
    if (m_bar) {
        // A bar with maximum 0 would spin as "busy": keep it still and empty.
        m_bar->setMaximum(qMax(1, m_maximum));
        // Keeps the value in range: position 120 of 100 shows as 100.
        m_bar->setValue(qBound(0, m_position, qMax(1, m_maximum)));
    }
    if (m_label)
        m_label->setText(m_text);
}
