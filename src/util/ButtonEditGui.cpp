/*
 * Sets up the browse action inside the text box and passes its trigger on as buttonClicked.
 */
#include "util/ButtonEdit.h"

#include <QAction>
#include <QEvent>
#include <QStyle>

TButtonEdit::TButtonEdit(QWidget *parent)
    : QLineEdit(parent),
      m_button(addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition))
{
    m_button->setToolTip(QStringLiteral("浏览..."));
    connect(m_button, &QAction::triggered, this, &TButtonEdit::buttonClicked);
}

void TButtonEdit::changeEvent(QEvent *event)
{
    // An action is not a child widget, so it does not inherit the box's state.
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}
