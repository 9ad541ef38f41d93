#pragma once

#include <QDialog>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

// The category name dialog of the add, add-child and rename commands.
class CategoryNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CategoryNameDialog(Prompter &prompter, QWidget *parent = nullptr);

    // The name with leading and trailing blanks removed.
    QString categoryName() const;

    QLabel *cxLabel1;
    QLineEdit *edtName;
    QLabel *cxLabel2;
    QLineEdit *edtUrl;
    QPushButton *cxButton1;
    QPushButton *cxButton2;

public slots:
    // "&Q确定": refuses a blank name (the dialog stays open), else closes with OK.
    void cxButton1Click();
    // "&C取消": closes with Cancel.
    void cxButton2Click();

private:
    Prompter &m_prompter;
};
