#pragma once

#include "core/export/ExistingFileChoice.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// Asks what to do with a target file that already exists. Seven answers,
// one button each (overwriteButton, overwriteAllButton, mergeButton,
// mergeAllButton, ignoreButton, ignoreAllButton, cancelButton); closing the
// window by its close box counts as "取消".
class ExistingFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExistingFileDialog(QWidget *parent = nullptr);

    // The question text for the file at path.
    static QString QuestionText(const QString &filePath);
    // Makes a window, asks about filePath, returns the choice.
    static ExistingFileChoice Ask(const QString &filePath, QWidget *parent = nullptr);

    // Shows the question about filePath.
    void setFilePath(const QString &filePath);
    // The question as shown.
    QString shownText() const;

    ExistingFileChoice choice() const { return m_choice; }

protected:
    void reject() override;

private:
    void choose(ExistingFileChoice choice);

    QLabel *m_icon;
    QPlainTextEdit *m_question;
    ExistingFileChoice m_choice = ChoiceCancel;
};
