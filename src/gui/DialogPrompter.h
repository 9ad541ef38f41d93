#pragma once

#include "core/util/Prompter.h"

class QWidget;

// The Prompter of the running program: QMessageBox, QFileDialog and the
// desktop's URL handler. Boxes are parented to the active window.
class DialogPrompter : public Prompter
{
public:
    void message(Icon icon, const QString &caption, const QString &text) override;
    Answer question(Icon icon, const QString &caption, const QString &text) override;
    Answer questionYesNoCancel(Icon icon, const QString &caption, const QString &text) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    void openUrl(const QString &url) override;
};
