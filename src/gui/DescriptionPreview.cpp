/*
 * Shows one listing as a picture strip, a rendered description and an HTML source editor.
 * showListing() stores the listing, renders the cell through showCell() and marks the source as
 * not loaded; showSourceIfOpen() then reads it when the source tab is or becomes current. The
 * editor document's modified flag, together with m_hasListing, decides whether there is an edit to
 * save. Saving is only announced by saveRequested(); the receiver does the writing.
 */
#include "gui/DescriptionPreview.h"

#include "core/store/Database.h"
#include "core/store/DescriptionEdits.h"
#include "core/store/FileStores.h"
#include "core/util/DescriptionStore.h"
#include "gui/GridParts.h"
#include "gui/PictureCellDelegate.h"
#include "gui/ThumbnailCache.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The preview shows local description files only: nothing is fetched from
// the network and no script runs (QTextBrowser runs none).
class LocalTextBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Pictures and style sheets named by the HTML are requested here too. An address with another
    // scheme, such as http, gets an invalid QVariant, so it stays unloaded.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (!name.isLocalFile() && !name.isRelative())
            return QVariant();
        return QTextBrowser::loadResource(type, name);
    }
};

// Without a byte order mark encodingForData() finds nothing, and the bytes are taken as GB18030.
QString decodeDescription(const QByteArray &bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

constexpr int StripGap = 4;

} // namespace

DescriptionPreview::DescriptionPreview(QWidget *parent)
    : QGroupBox(tr("宝贝描述"), parent)
{
    setObjectName(QStringLiteral("descriptionPreview"));
    m_strip = new PictureStrip(this);
    m_strip->setObjectName(QStringLiteral("previewPictures"));
    m_strip->hide();

    m_browser = new LocalTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("descriptionBrowser"));
    // A clicked link neither replaces the shown description nor opens the desktop's browser.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    // A file dropped on the read-only preview goes to the window.
    m_browser->setAcceptDrops(false);

    auto *sourcePage = new QWidget(this);
    m_editor = new QPlainTextEdit(sourcePage);
    m_editor->setObjectName(QStringLiteral("descriptionSourceEdit"));
    m_editor->setAcceptDrops(false);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_saveButton = new QPushButton(tr("保存描述"), sourcePage);
    m_saveButton->setObjectName(QStringLiteral("saveDescriptionButton"));
    m_saveButton->setToolTip(tr("保存描述 (Ctrl+Enter)"));
    m_saveButton->setEnabled(false);
    auto *sourceLayout = new QVBoxLayout(sourcePage);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(2);
    sourceLayout->addWidget(m_editor, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    sourceLayout->addLayout(buttons);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("descriptionTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->addTab(m_browser, tr("预览"));
    m_tabs->addTab(sourcePage, tr("HTML源码"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_strip);
    layout->addWidget(m_tabs, 1);

    // The shortcuts do not depend on the button being enabled, so the check for an edit is
    // repeated here.
    auto save = [this] {
        if (hasUnsavedEdit())
            emit saveRequested(m_editor->toPlainText());
    };
    connect(m_saveButton, &QPushButton::clicked, this, save);
    // Return is the main key and Enter the one on the number pad. With WidgetShortcut they work
    // only while the editor itself has the focus.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, m_editor);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, save);
    }
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &DescriptionPreview::updateSaveButton);
    connect(m_tabs, &QTabWidget::currentChanged, this, &DescriptionPreview::showSourceIfOpen);
}

void DescriptionPreview::setDatabase(const Database *db)
{
    m_db = db;
}

// The store is made anew for each use, so a database opened, closed or replaced in between is
// respected.
std::unique_ptr<DescriptionFileStore> DescriptionPreview::descriptionStore() const
{
    return m_db && m_db->isOpen() ? DescriptionFileStore::of(*m_db) : DescriptionFileStore::inDataFolder();
}

void DescriptionPreview::showCell(const QString &descriptionCell)
{
    // A server store keeps its description files as rows: their bytes are
    // shown (pictures they name relatively have no folder to come from).
    const QString stored = descriptionCell.trimmed();
    if (m_db && m_db->isOpen() && m_db->engine() == DatabaseEngine::PostgreSQL
        && (stored.startsWith(QLatin1String("desc/")) || ClassifyDescPath(stored) == 1)) {
        QByteArray bytes;
        bool found = false;
        QString ignored;
        // A failed read or a missing row falls through to showDescription() below, without an
        // error message.
        if (descriptionStore()->read(stored, bytes, found, ignored) && found) {
            m_source = descriptionCell;
            m_browser->document()->setBaseUrl(QUrl());
            m_browser->setHtml(ShownText(decodeDescription(bytes.left(qsizetype(MaxShownCharacters) * 4))));
            return;
        }
    }
    showDescription(DescriptionSourceOf(descriptionCell));
}

void DescriptionPreview::setThumbnailCache(ThumbnailCache *cache)
{
    m_strip->setCache(cache);
}

void DescriptionPreview::showListing(const QStringList &pictureNames, const QString &descriptionCell, int listingId)
{
    // The same listing again (the grid was read again): an edit in progress stays.
    const bool keepEdit = m_hasListing && listingId == m_listingId && descriptionCell == m_cell
        && m_editor->document()->isModified();
    m_hasListing = true;
    m_cell = descriptionCell;
    m_listingId = listingId;
    m_pictureNames = pictureNames;
    m_strip->setNames(pictureNames);
    // The rendered view is refreshed even when the edit is kept; only the editor is left alone.
    showCell(descriptionCell);
    if (keepEdit)
        return;
    // With the source tab closed nothing is read now; the next switch to it calls
    // showSourceIfOpen().
    m_sourceLoaded = false;
    m_editor->setReadOnly(false);
    showSourceIfOpen();
}

void DescriptionPreview::clearListing()
{
    m_hasListing = false;
    m_cell.clear();
    m_listingId = 0;
    m_pictureNames.clear();
    m_strip->setNames({});
    showDescription(QString());
    // Marked as loaded so that opening the source tab does not try to read a listing that is not
    // there.
    m_sourceLoaded = true;
    m_editor->clear();
    m_editor->setReadOnly(true);
    m_editor->document()->setModified(false);
    updateSaveButton();
}

bool DescriptionPreview::hasUnsavedEdit() const
{
    return m_hasListing && m_editor->document()->isModified();
}

QString DescriptionPreview::editedSource() const
{
    return m_editor->toPlainText();
}

// Replaces the editor's text and drops its modified flag, so a caller must deal with an unsaved
// edit first. Without a listing it empties the editor and succeeds.
bool DescriptionPreview::loadSource(QString &errorText)
{
    errorText.clear();
    QString text;
    const bool ok = !m_hasListing || LoadDescriptionText(*descriptionStore(), m_cell, text, errorText);
    m_editor->setPlainText(text);
    m_editor->document()->setModified(false);
    // Set after a failure too, so switching tabs does not repeat the same error until a listing is
    // shown anew.
    m_sourceLoaded = true;
    updateSaveButton();
    return ok;
}

void DescriptionPreview::showSourceIfOpen()
{
    // Index 1 is the source page, by the order of the addTab() calls in the constructor.
    if (m_sourceLoaded || m_tabs->currentIndex() != 1)
        return;
    QString errorText;
    if (!loadSource(errorText))
        emit errorOccurred(errorText);
}

// modificationChanged reports only the document's flag. Code that changes m_hasListing or reloads
// the text calls this directly, as the flag may not change then.
void DescriptionPreview::updateSaveButton()
{
    m_saveButton->setEnabled(m_hasListing && m_editor->document()->isModified());
}

void DescriptionPreview::showDescription(const QString &source)
{
    m_source = source;
    const QString path = source.trimmed();
    const QFileInfo info(path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path);
    // Only an absolute path of an existing file is read. A relative path, or a file that cannot be
    // opened, is shown as text.
    if (!path.isEmpty() && info.isAbsolute() && info.isFile()) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            // The closing slash matters: against "/data/desc/" the name "a.jpg" becomes
            // "/data/desc/a.jpg", without the slash it would become "/data/a.jpg".
            m_browser->document()->setBaseUrl(QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/')));
            // Four bytes a character at most: enough for what is shown.
            m_browser->setHtml(ShownText(decodeDescription(file.read(qint64(MaxShownCharacters) * 4))));
            return;
        }
    }
    // Not a file: the text itself (a description kept in the cell).
    m_browser->document()->setBaseUrl(QUrl());
    const QString shown = ShownText(source);
    if (Qt::mightBeRichText(shown))
        m_browser->setHtml(shown);
    else
        m_browser->setPlainText(shown);
}

// ---- PictureStrip

PictureStrip::PictureStrip(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PictureStrip::setCache(ThumbnailCache *cache)
{
    // The old cache must not go on repainting the strip after it is replaced.
    if (m_cache)
        disconnect(m_cache, nullptr, this, nullptr);
    m_cache = cache;
    if (m_cache)
        connect(m_cache, &ThumbnailCache::thumbnailsReady, this, qOverload<>(&QWidget::update));
    // Setting the same names again works out the visibility, which depends on the cache as well as
    // the names.
    setNames(m_names);
}

void PictureStrip::setNames(const QStringList &names)
{
    m_names = names;
    setVisible(m_cache && !m_names.isEmpty());
    update();
}

QSize PictureStrip::sizeHint() const
{
    // Room for about three squares: 288 wide and 96 + 2 * 4 = 104 high. The fixed vertical policy
    // keeps that height.
    return QSize(ThumbnailSize * 3, ThumbnailSize + 2 * StripGap);
}

// Squares start every 100 pixels: index 0 at x = 4, index 1 at 104, index 2 at 204. Painting and
// tool tips share this, so they agree on where a picture is.
QRect PictureStrip::squareOf(int index) const
{
    return QRect(StripGap + index * (ThumbnailSize + StripGap), StripGap, ThumbnailSize, ThumbnailSize);
}

void PictureStrip::paintEvent(QPaintEvent *)
{
    if (!m_cache)
        return;
    QPainter painter(this);
    for (int i = 0; i < m_names.size(); ++i) {
        const QRect square = squareOf(i);
        // Pictures past the right edge are not drawn. At a width of 288 the third, at 204, is cut
        // off and the fourth, at 304, ends the loop.
        if (square.left() > width())
            break;
        PictureCellDelegate::paintPicture(&painter, square, *m_cache, m_names.at(i), palette());
    }
}

bool PictureStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
        for (int i = 0; i < m_names.size(); ++i) {
            if (squareOf(i).contains(pos)) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_names.at(i), this);
                return true;
            }
        }
        // Between the squares a tip left from a picture is taken down.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
