#pragma once

#include <QDialog>

class QTextBrowser;

// The help pages in a window of the program: a browser over the local HTML
// pages of the help folder, with back, forward and the contents page. Links
// to other pages of the folder open here; web addresses in the desktop's
// browser. Shown modeless from the help menu, or modal when a box sends the
// user to a page before the program ends.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows a page file of the help folder ("Ferrymark_Help.html"). A page
    // that is not there is named in the window with the folder looked in;
    // false then.
    bool showPage(const QString &pageFile);
    // Shows the contents page.
    void showContents();

    QTextBrowser *browser() const { return m_browser; }

private:
    void updateTitle();

    QTextBrowser *m_browser;
};
