/*
 * Two small composite form widgets: a line edit with a "..." button, and a group box of radio
 * buttons addressed by index. PathEdit opens no dialog itself; it passes the click on as
 * buttonClicked, and its owner sets the text.
 */
#include "gui/FormControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

PathEdit::PathEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setText(QStringLiteral("..."));
    // A click on the button leaves the focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the whole widget goes to the line edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &PathEdit::buttonClicked);
}

QString PathEdit::text() const
{
    return m_edit->text();
}

void PathEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

RadioGroupBox::RadioGroupBox(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // The position in items is the button's id, which the index methods rely on.
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
}

int RadioGroupBox::itemIndex() const
{
    // -1 while no button is checked, as after construction.
    return m_group->checkedId();
}

bool RadioGroupBox::setItemIndex(int index)
{
    QAbstractButton *button = m_group->button(index);
    // An index outside the items, -1 included, leaves the choice unchanged.
    if (!button)
        return false;
    button->setChecked(true);
    return true;
}

QRadioButton *RadioGroupBox::item(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int RadioGroupBox::count() const
{
    return int(m_group->buttons().size());
}
