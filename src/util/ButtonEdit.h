#pragma once

#include <QLineEdit>

class QAction;

// A text box with a browse button at its right end, for file and folder
// paths: the user may type the path or press the button to pick it.
class TButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget *parent = nullptr);

    // The browse button (disabled together with the box).
    QAction *button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    QAction *m_button;
};
