#pragma once

#include "gui/GridParts.h"

#include <QPointer>
#include <QSet>

class ThumbnailCache;

// The listing grid's delegate when picture columns show thumbnails: cells of
// the picture columns show small pictures of the names they hold (from the
// thumbnail cache; a grey box while one is read, a crossed frame when the
// store has none), the name beside a single picture when there is room, and
// "+N" for pictures that do not fit. Every other column is painted as the
// check-box delegate paints it. Editing a picture cell is a plain line edit
// of its names.
class PictureCellDelegate : public CheckBoxDelegate
{
    Q_OBJECT
public:
    PictureCellDelegate(ThumbnailCache *cache, QObject *parent = nullptr);

    void setPictureColumns(const QSet<int> &columns) { m_columns = columns; }
    bool isPictureColumn(int column) const { return m_columns.contains(column); }
    bool hasPictureColumns() const { return !m_columns.isEmpty(); }
    // Off: picture cells show their text like any other cell.
    void setThumbnailsShown(bool on) { m_shown = on; }
    bool thumbnailsShown() const { return m_shown; }
    // The side of a thumbnail, in pixels; rows are this plus a margin high.
    void setThumbnailSize(int size) { m_size = size; }
    int thumbnailSize() const { return m_size; }
    static constexpr int RowMargin = 4;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    // Draws one picture into a square: the thumbnail centred, a placeholder
    // while it loads or when it is missing. Shared with the preview.
    static void paintPicture(QPainter *painter, const QRect &square, ThumbnailCache &cache, const QString &name,
                             const QPalette &palette);

private:
    QPointer<ThumbnailCache> m_cache;
    QSet<int> m_columns;
    int m_size = 44;
    bool m_shown = true;
};
