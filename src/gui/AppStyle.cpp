#include "gui/AppStyle.h"

#include <QPainter>
#include <QPixmap>

QFont SongFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

namespace {

QPixmap roundedTile(int size, const QColor &fill, const QString &letter)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(fill.darker(140));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font;
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return pixmap;
}

QPixmap folderPixmap(int size, const QColor &body, bool open)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(body.darker(150));
    p.setBrush(body.darker(115));
    p.drawRoundedRect(QRectF(1.5, 2.5, size * 0.45, size * 0.3), 1.5, 1.5);
    p.setBrush(body);
    if (open) {
        QPolygonF front;
        front << QPointF(1.5, size * 0.35) << QPointF(size - 1.5, size * 0.35)
              << QPointF(size - 3.5, size - 2.5) << QPointF(3.5, size - 2.5);
        p.drawPolygon(front);
    } else {
        p.drawRoundedRect(QRectF(1.5, size * 0.3, size - 3, size * 0.62), 1.5, 1.5);
    }
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(roundedTile(size, QColor(0x1f, 0x6f, 0xb2), QStringLiteral("F")));
    return icon;
}

QIcon CategoryNodeIcon(bool topLevel)
{
    const QColor body = topLevel ? QColor(0xe8, 0xb0, 0x3a) : QColor(0x7a, 0xa7, 0xd8);
    QIcon icon;
    icon.addPixmap(folderPixmap(16, body, false), QIcon::Normal);
    icon.addPixmap(folderPixmap(16, body, true), QIcon::Selected);
    return icon;
}
