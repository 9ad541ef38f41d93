#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QToolButton;

// Small controls the option windows share.

// A text box with a "..." button at its right end: the button opens a file or
// folder dialog whose answer the caller puts into the box.
class PathEdit : public QWidget
{
    Q_OBJECT
public:
    explicit PathEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};

// A captioned group of radio buttons, one per item, answering by item index
// (-1 when none is chosen).
class RadioGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroupBox(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const;
    // Chooses the item; false (and nothing changed) when there is no such item.
    bool setItemIndex(int index);
    QRadioButton *item(int index) const;
    int count() const;

private:
    QButtonGroup *m_group;
};
