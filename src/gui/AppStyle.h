#pragma once

#include <QFont>
#include <QIcon>
#include <QStyle>

// Fonts and pictures the windows share.

// 宋体 at a pixel size, with the CJK fonts of the desktop as fallbacks.
QFont SongFont(int pixelSize = 0);
// The program's icon (window, notification area), drawn from the same SVG
// file as the icons installed for the desktop.
QIcon AppIcon();
// Tree node pictures: top-level and deeper categories differ; each has a
// second picture for the selected node. Drawn from SVG at every size.
QIcon CategoryNodeIcon(bool topLevel);
// An icon of the desktop's icon theme (freedesktop names such as
// "document-open"), else the style's own picture.
QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback, const QStyle *style);
