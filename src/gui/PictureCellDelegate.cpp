/*
 * Paints the cells of picture columns as a row of square thumbnails and leaves other columns to
 * the base delegate. paint splits the cell's text into names, works out how many squares fit and
 * has paintPicture draw each one from the thumbnail cache. sizeHint makes rows high enough for
 * them. Painting and height need the cache and the shown flag as well as the column set, while the
 * editor depends on the column set alone.
 */
#include "gui/PictureCellDelegate.h"

#include "core/util/PictureCells.h"
#include "gui/ThumbnailCache.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

// The cache is not owned. It is held in a QPointer, which turns null when the cache is deleted;
// picture cells then fall back to plain text.
PictureCellDelegate::PictureCellDelegate(ThumbnailCache *cache, QObject *parent)
    : CheckBoxDelegate(parent), m_cache(cache)
{
}

void PictureCellDelegate::paintPicture(QPainter *painter, const QRect &square, ThumbnailCache &cache,
                                       const QString &name, const QPalette &palette)
{
    // Read at the screen's pixels, so that a high-density screen shows it sharp.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap;
    // A 44-pixel square on a screen of ratio 2 asks the cache for 88 pixels.
    const ThumbnailCache::State state = cache.thumbnail(name, qRound(square.width() * ratio), pixmap);
    if (state == ThumbnailCache::State::Ready) {
        const QSize logical = (QSizeF(pixmap.size()) / ratio).toSize();
        // Shrinks to fit but never enlarges: a logical 88x44 becomes 44x22 in a 44-pixel square,
        // while 20x10 would scale to 44x22 and is bounded back to 20x10.
        const QSize shown = logical.scaled(square.size(), Qt::KeepAspectRatio).boundedTo(logical);
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, square), pixmap);
        return;
    }
    painter->save();
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one pixel smaller to stay inside the square.
    const QRect frame = square.adjusted(0, 0, -1, -1);
    if (state == ThumbnailCache::State::Loading) {
        painter->fillRect(frame, palette.color(QPalette::Midlight));
    } else {
        // Missing: a light box, a grey frame and a cross.
        painter->fillRect(frame, palette.color(QPalette::Base));
        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        painter->drawRect(frame);
        painter->setPen(QPen(QColor(200, 60, 60), 1.5));
        painter->setRenderHint(QPainter::Antialiasing);
        // The cross keeps a quarter of the frame free on each side: 10 pixels for a frame 43 wide.
        const QRect inner = frame.adjusted(frame.width() / 4, frame.height() / 4, -frame.width() / 4,
                                           -frame.height() / 4);
        painter->drawLine(inner.topLeft(), inner.bottomRight());
        painter->drawLine(inner.topRight(), inner.bottomLeft());
    }
    painter->restore();
}

void PictureCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_cache || !m_shown || !m_columns.contains(index.column())) {
        CheckBoxDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString cell = item.text;
    // With the text taken out, the style draws just the rest of the cell, such as its background
    // and selection, and the pictures go on top.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QStringList names = PictureNamesOfCell(cell);
    if (names.isEmpty())
        return;
    const QRect area = option.rect.adjusted(2, 0, -2, 0);
    const int side = qMin(m_size, area.height() - 2);
    // In a row too low for squares of 8 pixels, the cell stays without pictures or text.
    if (side < 8)
        return;
    const int gap = 3;
    const int top = area.top() + (area.height() - side) / 2;
    // Keep room for "+N" when not every picture fits.
    const int fitting = qMax(1, (area.width() + gap) / (side + gap));
    int shown = names.size() <= fitting ? int(names.size()) : qMax(1, fitting - 1);
    painter->save();
    painter->setClipRect(option.rect);
    int x = area.left();
    for (int i = 0; i < shown; ++i, x += side + gap)
        paintPicture(painter, QRect(x, top, side, side), *m_cache, names.at(i), option.palette);
    // x now lies one gap past the last picture. QRect's right edge is inclusive, hence the + 1;
    // the width can drop to zero or below when the pictures fill the cell.
    const QRect rest(x, area.top(), area.right() - x + 1, area.height());
    painter->setPen(item.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                               : QPalette::Text));
    if (shown < names.size()) {
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+%1").arg(names.size() - shown));
    } else if (names.size() == 1 && rest.width() > 24) {
        const QString text = option.fontMetrics.elidedText(names.first(), Qt::ElideRight, rest.width());
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QSize PictureCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize hint = CheckBoxDelegate::sizeHint(option, index);
    // Only ever raises the height: with a size of 44 the row gets at least 48 pixels.
    if (m_cache && m_shown && m_columns.contains(index.column()))
        hint.setHeight(qMax(hint.height(), m_size + RowMargin));
    return hint;
}

QWidget *PictureCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The shown flag is not asked here, so names are edited in the same way when thumbnails are
    // off.
    if (!m_columns.contains(index.column()))
        return CheckBoxDelegate::createEditor(parent, option, index);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("pictureNamesEdit"));
    edit->setFrame(false);
    return edit;
}
