#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;

// The category name dialog of the add, add-child and rename commands. The
// import path of the category is shown read-only.
class CategoryNameDialog : public QDialog
{
    Q_OBJECT
    friend class TestMainWindow;

public:
    explicit CategoryNameDialog(Prompter &prompter, QWidget *parent = nullptr);

    // Fills the boxes with a category's name and import path (renaming).
    void setCategory(const QString &name, const QString &importPath);
    // The name with leading and trailing blanks removed.
    QString categoryName() const;

public slots:
    // "&Q确定": refuses a blank name (the dialog stays open), else closes with OK.
    void acceptName();

private:
    QLineEdit *m_nameEdit;
    QLineEdit *m_importPathEdit;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    Prompter &m_prompter;
};
