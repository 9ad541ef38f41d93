/*
 * Shows local help pages in a text browser with a tool bar and a close button. showPage loads a
 * file of the help folder or puts a message in its place; showContents does the same for one fixed
 * page. The browser's signals keep the rest in step: its history enables the back and forward
 * buttons, and a new source updates the window title.
 */
#include "gui/HelpWindow.h"

#include "gui/AppStyle.h"
#include "gui/HelpPages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kContentsPage = QStringLiteral("Ferrymark_Help.html");
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowIcon(AppIcon());
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto *bar = new QToolBar(this);
    QAction *back = bar->addAction(ThemeIcon(QStringLiteral("go-previous"), QStyle::SP_ArrowBack, style()),
                                   tr("后退"), m_browser, &QTextBrowser::backward);
    QAction *forward = bar->addAction(ThemeIcon(QStringLiteral("go-next"), QStyle::SP_ArrowForward, style()),
                                      tr("前进"), m_browser, &QTextBrowser::forward);
    bar->addAction(ThemeIcon(QStringLiteral("go-home"), QStyle::SP_DirHomeIcon, style()), tr("目录"), this,
                   &HelpWindow::showContents);
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // There is no history yet; the availability signals switch the buttons from here on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

    // Close has the reject role, so its click arrives as rejected.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    resize(760, 600);
    // No page is loaded yet, so the title is the plain caption.
    updateTitle();
}

bool HelpWindow::showPage(const QString &pageFile)
{
    const QString folder = HelpFolder();
    const QString file = folder + QLatin1Char('/') + pageFile;
    if (QFileInfo(file).isFile()) {
        // Set before the source, so that files the page refers to can be found while it loads. The
        // title follows through sourceChanged.
        m_browser->setSearchPaths({folder});
        m_browser->setSource(QUrl::fromLocalFile(file));
        return true;
    }
    m_browser->clear();
    // Both values are escaped because they go into HTML. They are filled in by one arg call, so a
    // %2 inside the file name is not replaced by the folder.
    m_browser->setHtml(tr("<h2>找不到帮助页面</h2><p>帮助页面 %1 不在帮助文件夹 %2 里。</p>"
                          "<p>帮助页面随程序安装在 share/ferrymark/help 文件夹；请重新安装 Ferrymark。</p>")
                           .arg(pageFile.toHtmlEscaped(), QDir::toNativeSeparators(folder).toHtmlEscaped()));
    // setHtml loads no source, so sourceChanged does not come and the title is updated here.
    updateTitle();
    return false;
}

void HelpWindow::showContents()
{
    showPage(kContentsPage);
}

void HelpWindow::updateTitle()
{
    const QString page = m_browser->documentTitle();
    const QString caption = MainCaption() + QStringLiteral(" - ") + tr("帮助");
    setWindowTitle(page.isEmpty() ? caption : page + QStringLiteral(" - ") + caption);
}
