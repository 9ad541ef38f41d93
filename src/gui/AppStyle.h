#pragma once

#include <QFont>
#include <QIcon>

// Fonts and pictures the windows share.

// 宋体 at a pixel size, with the CJK fonts of the desktop as fallbacks.
QFont SongFont(int pixelSize = 0);
// The program's icon (window, notification area).
QIcon AppIcon();
// Tree node pictures: top-level and deeper categories differ; each has a
// second picture for the selected node.
QIcon CategoryNodeIcon(bool topLevel);
