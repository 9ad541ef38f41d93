#pragma once

#include "core/export/ExistingFileChoice.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Asks what to do with a target file that already exists. Seven answers;
// closing the window by its close box counts as "取消".
class ExistingFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExistingFileDialog(QWidget *parent = nullptr);

    // The question text for the file at path.
    static QString QuestionText(const QString &filePath);
    // Makes a window, asks about filePath, returns the choice.
    static int Ask(const QString &filePath, QWidget *parent = nullptr);

    int choice() const { return m_choice; }

    QLabel *cxImage1;
    QPlainTextEdit *cxMemo1;
    QPushButton *cxButton1;
    QPushButton *cxButton2;
    QPushButton *cxButton3;
    QPushButton *cxButton4;
    QPushButton *cxButton5;
    QPushButton *cxButton6;
    QPushButton *cxButton7;

protected:
    void reject() override;

private:
    void choose(int choice);

    int m_choice = ChoiceCancel;
};
