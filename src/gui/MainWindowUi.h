#pragma once

#include "gui/MainWindow.h"

class CategoryTreeWidget;
class DescriptionPreview;
class ListingGrid;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class ThumbnailCache;

// The widgets of the main window, built by MainWindow's create functions.
struct MainWindow::Ui
{
    // Left: the category toolbar above the tree.
    QToolBar *categoryToolBar = nullptr;
    CategoryTreeWidget *categoryTree = nullptr;
    // Right: the quick filter, the three grid views and the preview.
    QLineEdit *quickFilterEdit = nullptr;
    QTimer *quickFilterTimer = nullptr;
    QStackedWidget *gridStack = nullptr;
    ListingGrid *generalGrid = nullptr;
    ListingGrid *taobaoGrid = nullptr;
    ListingGrid *paipaiGrid = nullptr;
    DescriptionPreview *preview = nullptr;
    // Thumbnails of the picture store for the grids and the preview.
    ThumbnailCache *thumbnails = nullptr;
    QSplitter *mainSplitter = nullptr;
    QSplitter *rightSplitter = nullptr;
    // Toolbars above the central area.
    QToolBar *importToolBar = nullptr;
    QToolBar *listingToolBar = nullptr;
    QToolBar *browseToolBar = nullptr;
    QToolBar *systemToolBar = nullptr;
    // Context menus of the tree and the grids.
    QMenu *categoryMenu = nullptr;
    QMenu *gridMenu = nullptr;
    // The status bar's three panels.
    QLabel *statusPanels[3] = {nullptr, nullptr, nullptr};
    // The notification-area icon and its menu.
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
};
