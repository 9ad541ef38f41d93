#pragma once

#include <QString>

// Every message box, question, file or folder dialog and every "open this page
// in the browser" goes through one Prompter. The windows use the Qt
// implementation (shell/DialogPrompter.h); tests use a scripted fake that
// records each text and answers from a plan, so no test waits on a window.
//
// Plain C++ and QString only, so the core may take one too.
class Prompter
{
public:
    enum class Icon { Information, Question, Warning, Error };
    enum class Answer { Yes, No, Ok, Cancel };

    virtual ~Prompter() = default;

    // A box with one OK button.
    virtual void message(Icon icon, const QString &caption, const QString &text) = 0;
    // A box with Yes and No buttons; Yes or No (closing the box answers No).
    virtual Answer question(Icon icon, const QString &caption, const QString &text) = 0;
    // A box with Yes, No and Cancel buttons; closing the box answers Cancel.
    virtual Answer questionYesNoCancel(Icon icon, const QString &caption, const QString &text) = 0;

    // File and folder dialogs; an empty result means the user cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &path, const QString &filter) = 0;
    virtual QString folderName(const QString &caption, const QString &folder) = 0;

    // Hands an address (web page or local file URL) to the desktop's browser.
    virtual void openUrl(const QString &url) = 0;

    // Shorthands for the three kinds of box the program shows.
    void information(const QString &caption, const QString &text) { message(Icon::Information, caption, text); }
    void error(const QString &caption, const QString &text) { message(Icon::Error, caption, text); }
    bool askYesNo(Icon icon, const QString &caption, const QString &text)
    {
        return question(icon, caption, text) == Answer::Yes;
    }
};
