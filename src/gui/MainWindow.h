#pragma once

#include <QMainWindow>
#include <QVariant>

#include <functional>
#include <memory>

class ListingGrid;
class ListingModels;
class Prompter;
class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTextBrowser;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class CategoryTreeItem;
class Database;
struct Category;

// The main window: menus, toolbars, the category tree, the listing grid with
// its three views and the description preview, the status bar and the
// notification-area icon. Creating it runs the start-up sequence; when a step
// fails it shows its box and startupFailed() tells the caller to end the
// program without showing the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Database &dm, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    Database &dm() const { return m_dm; }
    // The models of the three listing grids.
    ListingModels &listingModels() const { return *m_listingModels; }
    Prompter &prompter() const { return m_prompter; }

    // True when start-up failed: the window must not be shown, the program ends.
    bool startupFailed() const { return m_startupFailed; }
    // The text the store operations filled last.
    QString lastErrorText() const { return m_lastError; }

    // Category tree and its ready flag (the tree's selection handler does
    // nothing while it is clear). Other windows reload the tree through
    // ReloadCategoryTree and select with SelectCategoryNode.
    QTreeWidget *tvwCat = nullptr;
    bool &treeReady() { return m_treeReady; }
    CategoryTreeItem *selectedNode() const;

    // Selects the first node (tree order) whose category has that id, with
    // the ready flag cleared, so that nothing is opened.
    void SelectTreeNodeByID(int id);
    // Tree, first category selected, its listings opened; an error shows
    // "打开界面数据失败，原因：" and leaves whatever was loaded.
    void LoadMainData();

    // The grid views and the visible one.
    ListingGrid *grdBase = nullptr;
    ListingGrid *grdBaby = nullptr;
    ListingGrid *grdPP = nullptr;
    QStackedWidget *cxGrid = nullptr;
    ListingGrid *ActiveView() const;
    // The description preview and its box.
    QTextBrowser *WebBrowser = nullptr;
    QGroupBox *gbDescription = nullptr;
    // The quick filter above the grid.
    QLineEdit *edtQuickFilter = nullptr;
    void applyQuickFilter();

    // The key of the visible view's focused row, by the column the selected
    // node's view code names. Throws StoreError when the view lacks it.
    QVariant FocusedKey() const;

    // The status bar's three panels.
    QLabel *StatusPanel[3] = {nullptr, nullptr, nullptr};
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *IconPM = nullptr;
    QMenu *pmCat = nullptr;
    QMenu *pmGrid = nullptr;
    QToolBar *tbStandard = nullptr;
    QToolBar *tbOther = nullptr;
    QToolBar *tbBrowse = nullptr;
    QToolBar *tbSystem = nullptr;
    QToolBar *tbCatOper = nullptr;

    // Actions, named as in the action list.
    QAction *actSys, *actOper, *actRedact, *actView, *actTool, *actMenuHelp;
    QAction *actCatAdd, *ActCatEdit, *ActCatCopy, *ActCatDel, *ActCatChild, *ActCatClear;
    QAction *actExportDat, *actImportTB, *actImportPP, *actImportYA;
    QAction *actSelectAll, *actCheck, *actCanCheck, *actRevCheck, *actCanAllCheck, *actRefreshData;
    QAction *actBrowseBase, *actBrowseTB, *actBrowsePP, *actBrowseYA;
    QAction *ActSetDb, *actMini, *actExit, *ActSysExit, *ActHelp, *ActAbout;
    QAction *actImportES, *actCheckDelete, *ActOption, *ActDbBak, *ActDbRes, *actMode;
    QAction *actWinCut, *actWinCopy, *actWinPaste, *actWinDelete, *actWinSelAll;

    // Listing commands.
    void actSelectAllExecute();
    void SetCheckOfSelectedRows(int mode);
    void actCanAllCheckExecute();
    void actDeleteExecute();
    void actRefreshDataExecute();
    void SwitchBrowseKind(int dataKind, int viewCode, ListingGrid *level);
    // Category commands.
    void actCatAddExecute();
    void ActCatChildExecute();
    void ActCatEditExecute();
    void ActCatCopyExecute();
    void ActCatDelExecute();
    void ActCatClearExecute();
    // Notification area.
    void MinimizeToTray();
    void RestoreFromTray();
    // The import window for a data kind (with a dropped file or folder filled
    // in when given), the export window, the database settings dialog.
    void OpenImportWindow(int dataKind, const QString &caption, const QString &droppedPath = QString());
    void OpenExportWindow();
    void OpenSetDbWindow();
    // A file or folder dropped on the window: a .csv file or a folder opens
    // the import window on the page that takes it (Paipai when the file's
    // header is Paipai's, else Taobao). False when the path is neither.
    bool OpenDroppedPath(const QString &path);

    // How the other windows are opened; installed by the code that builds them.
    using WindowOpener = std::function<bool(MainWindow &)>; // true: closed with OK
    static void setExportWindowOpener(WindowOpener opener);
    static void setSetDbWindowOpener(WindowOpener opener);

    // Runs a modal dialog; tests replace it so that nothing waits on a window.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Runs a modal dialog through the runner; true when it closed with OK.
    bool runDialog(QDialog &dialog);

    // The preview's current description source (what it was told to show).
    QString previewSource() const { return m_previewSource; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate();
    QAction *actionOfKey(const QKeySequence &key) const;
    bool ReportStartupFailure(bool succeeded, const QString &errorText);
    void createActions();
    void createMenusAndToolbars();
    void createCentralArea();
    void createStatusBarAndTray();
    void tvwCatChange();
    void onFocusedRecordChanged(ListingGrid *grid);
    void showDescription(const QString &source);
    void showError(const QString &text);
    void openHelpPage(const QString &pagePath);
    // Runs a command body, showing any store error in a box.
    void guarded(const std::function<void()> &body);

    Database &m_dm;
    ListingModels *m_listingModels;
    Prompter &m_prompter;
    QString m_lastError;
    bool m_treeReady = false;
    bool m_startupFailed = false;
    bool m_shownOnce = false;
    QString m_previewSource;
    QTimer *m_filterTimer = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_rightSplitter = nullptr;
    DialogRunner m_dialogRunner;
};

// Shows the box of a failure to create the data module or the main window:
// a question naming the missing database driver when the message contains
// "Error creating object" (Yes opens its help page), else the restart advice.
void ReportCreationFailure(Prompter &prompter, const QString &message);

// The whole program: data module, main window, event loop. Returns the exit
// code.
int RunFerrymark(Prompter &prompter);

// Opens the export window over the main window, modally, and releases it.
// Always answers false (the main window refreshes nothing after it).
bool OpenExportDataWindow(MainWindow &main);
