#include "gui/AppStyle.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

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

// The sizes an icon is drawn at: the small sizes of menus, trees and
// toolbars, and each of them twice for screens scaled by 2.
const int kIconSizes[] = {16, 20, 22, 24, 32, 40, 44, 48, 64, 96, 128, 256};

// Pictures of an SVG file of the program's resources (":/icons/…") at every
// size of kIconSizes, so that no size is scaled from a smaller bitmap.
void addSvgPixmaps(QIcon &icon, const QString &resource, QIcon::Mode mode, int largest)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return;
    for (int size : kIconSizes) {
        if (size > largest)
            break;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    addSvgPixmaps(icon, QStringLiteral(":/icons/io.github.ferrymark.Ferrymark.svg"), QIcon::Normal, 256);
    return icon;
}

QIcon CategoryNodeIcon(bool topLevel)
{
    const QString name = topLevel ? QStringLiteral(":/icons/folder-top") : QStringLiteral(":/icons/folder-sub");
    QIcon icon;
    addSvgPixmaps(icon, name + QStringLiteral(".svg"), QIcon::Normal, 64);
    addSvgPixmaps(icon, name + QStringLiteral("-open.svg"), QIcon::Selected, 64);
    return icon;
}

QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback, const QStyle *style)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return style->standardIcon(fallback);
}
