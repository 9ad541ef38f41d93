/*
 * Answers the program's questions with modal boxes and the file dialogs of Qt. Each call blocks
 * until the user is done and maps the result to the Prompter's own types, so callers need no
 * widget classes. The object keeps no state; the parent window is looked up afresh for every box.
 */
#include "gui/DialogPrompter.h"

#include "gui/HelpPages.h"
#include "gui/HelpWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Null when no window of the program is active; the box then has no parent.
QWidget *boxParent()
{
    return QApplication::activeWindow();
}

} // namespace

void DialogPrompter::message(Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, boxParent());
    box.exec();
}

Prompter::Answer DialogPrompter::question(Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, boxParent());
    // Escape or closing the box counts as No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Prompter::Answer DialogPrompter::questionYesNoCancel(Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    boxParent());
    // Escape means Cancel here, so dismissing the box is not taken for a No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

// The name is empty when the user cancels, as in the other two file dialogs.
QString DialogPrompter::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(boxParent(), caption, folder, filter);
}

QString DialogPrompter::saveFileName(const QString &caption, const QString &path, const QString &filter)
{
    // The dialog returns an existing file's name without asking, so any question about overwriting
    // is up to the caller.
    return QFileDialog::getSaveFileName(boxParent(), caption, path, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString DialogPrompter::folderName(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(boxParent(), caption, folder);
}

void DialogPrompter::openUrl(const QString &url)
{
    // The program's own help pages open in its help window.
    const QUrl address(url);
    if (address.isLocalFile() && IsHelpPageFile(address.toLocalFile())) {
        HelpWindow window(boxParent());
        // showPage() gets the bare file name, without its folder or any fragment of the address.
        window.showPage(QFileInfo(address.toLocalFile()).fileName());
        window.exec();
        return;
    }
    QDesktopServices::openUrl(address);
}
