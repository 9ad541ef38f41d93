#pragma once

#include <QGroupBox>
#include <QStringList>

#include <memory>

class Database;
class DescriptionFileStore;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class PictureStrip;
class ThumbnailCache;

// The "宝贝描述" box under the listing grid: the focused listing's pictures
// (thumbnails from the picture store) above its description, shown rendered
// or as HTML source that can be edited and saved. A description is either
// the path of a local HTML file (read as UTF-8/UTF-16 when it says so, else
// GB18030; its pictures are looked up beside it) or the text kept in the
// cell itself. Nothing is fetched from the network and no script runs.
class DescriptionPreview : public QGroupBox
{
    Q_OBJECT
public:
    explicit DescriptionPreview(QWidget *parent = nullptr);

    // The store whose description files are shown and edited; without one
    // (or while it is closed) the data folder's.
    void setDatabase(const Database *db);
    // Where the pictures' thumbnails come from; without one no pictures show.
    void setThumbnailCache(ThumbnailCache *cache);

    // Shows a listing: its pictures, and the description its description
    // cell holds (a stored path or the text). listingId is its general key
    // (0 when it has none); saving an edit names it.
    void showListing(const QStringList &pictureNames, const QString &descriptionCell, int listingId);
    // Shows nothing (no focused listing).
    void clearListing();
    bool hasListing() const { return m_hasListing; }
    // The source tab holds an edit of the shown listing not saved yet.
    bool hasUnsavedEdit() const;
    QString editedSource() const;
    int listingId() const { return m_listingId; }
    QString descriptionCell() const { return m_cell; }
    QStringList pictureNames() const { return m_pictureNames; }

    // Shows a description: the file it names, else the text itself (rich
    // text when it looks like it); the first MaxShownCharacters characters
    // of either.
    void showDescription(const QString &source);
    // What it was told to show last.
    QString source() const { return m_source; }
    // The browser the description is shown in.
    QTextBrowser *browser() const { return m_browser; }
    // The tabs: the rendered view and the HTML source.
    QTabWidget *tabs() const { return m_tabs; }
    QPlainTextEdit *sourceEditor() const { return m_editor; }
    QPushButton *saveButton() const { return m_saveButton; }
    PictureStrip *pictureStrip() const { return m_strip; }

    // The HTML source of the shown listing, read from its file when the source
    // tab is open (reading is put off until then). False with errorText when
    // the file cannot be read.
    bool loadSource(QString &errorText);

signals:
    // The source tab's "保存描述" (or Ctrl+Enter in the editor): the edited
    // HTML of the shown listing.
    void saveRequested(const QString &html);
    // Reading the description file for the source tab failed.
    void errorOccurred(const QString &message);

private:
    void showSourceIfOpen();
    void updateSaveButton();
    // Shows what a description cell names (see showListing).
    void showCell(const QString &descriptionCell);
    std::unique_ptr<DescriptionFileStore> descriptionStore() const;

    const Database *m_db = nullptr;
    QTabWidget *m_tabs;
    QTextBrowser *m_browser;
    QPlainTextEdit *m_editor;
    QPushButton *m_saveButton;
    PictureStrip *m_strip;
    QString m_source;
    QString m_cell;
    QStringList m_pictureNames;
    int m_listingId = 0;
    bool m_hasListing = false;
    bool m_sourceLoaded = false;
};

// A row of larger thumbnails: the pictures of the previewed listing, their
// names as tool tips. Hidden when there are none.
class PictureStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ThumbnailSize = 96;

    explicit PictureStrip(QWidget *parent = nullptr);
    void setCache(ThumbnailCache *cache);
    void setNames(const QStringList &names);
    QStringList names() const { return m_names; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect squareOf(int index) const;

    ThumbnailCache *m_cache = nullptr;
    QStringList m_names;
};
