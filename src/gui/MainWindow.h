#pragma once

#include <QMainWindow>
#include <QVariant>

#include "core/store/Listings.h"
#include "core/util/DataKind.h"

#include <functional>
#include <memory>

class CategoryTreeWidget;
class CheckWriteQueue;
class Database;
class HelpWindow;
class ListingGrid;
class ListingModels;
class Prompter;
class QAction;
class QDialog;
class QLayout;
class QLineEdit;
class QSettings;
class SearchResultsWindow;
class StoreChangeRefresher;
class QUndoStack;
class ListingSnapshot;
struct ListingFieldEdit;

// The main window: menus, toolbars, the category tree, the listing grid with
// its three views and the description preview, the status bar and the
// notification-area icon. Creating it opens the store; when that fails it
// shows its box and startupFailed() tells the caller to end the program
// without showing the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    friend class TestMainWindow;
    friend class BrowserBench;
    friend bool StartScreenshotTour(MainWindow &window);

public:
    explicit MainWindow(Database &db, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    // True when start-up failed: the window must not be shown, the program ends.
    bool startupFailed() const { return m_startupFailed; }

    // Runs a modal dialog; tests replace it so that nothing waits on a window.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Runs a modal dialog through the runner; true when it closed with OK.
    bool runDialog(QDialog &dialog);

    // The import window for a data kind (1 Taobao, 3 Paipai, 4 Youa), with a
    // dropped file or folder filled in when given.
    void openImportDialog(DataKind dataKind, const QString &droppedPath = QString());
    // The export window, with the selected category preselected.
    void openExportDialog();
    // A file or folder dropped on the window: a .csv file or a folder opens
    // the import window on the page that takes it (Paipai when the file's
    // header is Paipai's, else Taobao). False when the path is neither.
    bool openDroppedPath(const QString &path);

    // The window's layout: geometry, toolbars, splitter positions and the
    // column widths of the three views (by column name).
    void saveLayout(QSettings &settings) const;
    void restoreLayout(const QSettings &settings);

    CategoryTreeWidget *categoryTree() const;
    // The models of the three listing grids.
    ListingModels &listingModels() const { return *m_listingModels; }
    // Undo and redo of the changes made in the window (Ctrl+Z, Ctrl+Y), for
    // as long as the program runs. Emptied when the store is reloaded or a
    // change that cannot be taken back (deleting or clearing a category)
    // removes listings.
    QUndoStack &undoStack() const { return *m_undoStack; }

    // Makes a change to the listings with those ids so that it can be undone:
    // their whole rows are taken before and after the change, which returns
    // false with errorText when it fails (nothing is pushed then). Success
    // refreshes the grids; failure shows the text when it has one.
    bool runUndoableListingChange(const QString &text, const QList<int> &listingIds,
                                  const std::function<bool(QString &errorText)> &change);
    // Pushes a change already made, as the two snapshots of its listings.
    void pushListingChange(const QString &text, ListingSnapshot before, ListingSnapshot after);

    // Cell edits of the grids (one cell, or a pasted block): written through
    // to the listings' other rows as one undo step.
    bool writeListingEdits(const QList<ListingFieldEdit> &edits, QString &errorText);
    // The bulk change of the ticked or selected listings ("批量修改…").
    void openBulkEditDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Ui;

    // Building the window.
    void createActions();
    void connectActions();
    void createMenusAndToolbars();
    void createCentralArea();
    void createStatusBarAndTray();
    // Opening the store and the first category; false when start-up failed.
    bool openStore();
    // Tree, first category selected, its listings opened; an error shows
    // "打开界面数据失败，原因：" and leaves whatever was loaded.
    void loadMainData();

    // Listing commands.
    void selectAllRows();
    void setCheckOfSelectedRows(SelectionMode mode);
    void uncheckAllRows();
    void deleteSelectedRows();
    void refreshListings();
    // Shows the listings of a category as a data kind (converting the
    // general rows the first time).
    void switchView(DataKind dataKind, ViewCode viewCode, ListingGrid *grid);
    void applyQuickFilter();
    // Category commands that touch the listing grids too.
    void deleteCategory();
    void clearCategoryListings();
    // Notification area.
    void minimizeToTray();
    void restoreFromTray();
    // The database connection settings, reconnecting the running program.
    void openConnectionDialog();
    // Takes away what the last import added, after asking.
    void undoLastImport();
    // Saves the data folder into a folder the user chooses.
    void backUpStore();
    // Replaces the data folder by a backup the user chooses, saving it first.
    void restoreStore();
    // Rewrites the store's file without the space of deleted rows, with a
    // busy window, off the GUI thread, and shows the sizes before and after.
    void compactStore();
    // Shows a help page ("/help/Ferrymark_Help.asp") in the help window.
    void openHelpPage(const QString &pagePath);

    // Organising and finding listings (MainWindowOrganise.cpp).
    void createOrganiseActions();
    // The quick filter with its "所有分类" and "包含子分类" buttons.
    QLayout *createQuickFilterRow(QLineEdit *filter, QWidget *parent);
    void connectOrganiseActions();
    void saveOrganiseLayout(QSettings &settings) const;
    void restoreOrganiseLayout(const QSettings &settings);
    // The category's grids show its sub-categories' listings too (or not).
    void setIncludeSubcategories(bool on);
    // After a question naming their count: the listings ticked in the
    // visible view's table among the rows it shows.
    void deleteCheckedRows();
    // Asks for a category, then moves (or copies) the selected rows there.
    void chooseCategoryForSelectedRows(bool copy);
    // Moves or copies the selected rows to a category, as one undo step.
    void sendSelectedRowsTo(int categoryId, bool copy);
    // The quick filter's text searched in every category, in a results window.
    void searchAllCategories();
    // The window of listings that share a 商家编码 or a title.
    void findDuplicates();
    // Selects the category and focuses the listing's row.
    void goToListing(int categoryId, int listingId);

    // Check commands over big views written off the GUI thread
    // (MainWindowChecks.cpp): the queue, its busy window, and every command
    // but the check commands waiting for it first.
    void setUpCheckWrites();
    // Queues the check command when the view is big or earlier checks are
    // still being written, showing its result at once; false when the
    // command is to be written at once instead.
    bool queueCheckOfSelectedRows(ListingGrid &view, SelectionMode mode);
    // The same for unchecking every row of the selected category.
    bool queueUncheckOfCategory(int categoryId);
    // The queue has written everything: the grids read the store again.
    void showStoredChecks();
    void waitForCheckWrites();

    void openCategoryListings(int categoryId);
    // The preview follows the focused row of the visible view (grid: the
    // view that reported a change; others are ignored) and clears without one.
    void showFocusedDescription(ListingGrid *grid);
    // Saves the preview's edited description of the listing it shows.
    void saveShownDescription(const QString &html);
    // Saves a listing's description (listing id, its description cell) as
    // one undo step; false after showing the failure.
    bool saveDescription(int listingId, const QString &cell, const QString &html);
    ListingGrid *activeGrid() const;
    // The key of the visible view's focused row, by the column the selected
    // category's view code names; false when the view lacks that column.
    bool focusedKey(QVariant &key, QString &errorText) const;
    // Re-reads the three grids, keeping the focused row.
    bool refreshGrids(QString &errorText);
    void refreshGridsOrReport();
    // The general keys (bID) of the selected rows; refused whole when a row
    // has none.
    bool selectedListingIds(QList<int> &ids, QString &errorText);
    // The same while a category is selected, for a command that changes
    // them; false when there is nothing to change (a refusal's text shown).
    bool selectedListingIdsToChange(QList<int> &ids);
    QAction *actionOfKey(const QKeySequence &key) const;
    void showError(const QString &text);
    // Runs a store operation that reports failure by its text; a failure
    // shows that text, a success refreshes the grids.
    void runListingOperation(const std::function<bool(QString &errorText)> &operation);

    Database &m_db;
    Prompter &m_prompter;
    // Made before the grid models: when the store is about to close, the
    // queued ticks go in before the models let go of their rows.
    CheckWriteQueue *m_checkWrites;
    ListingModels *m_listingModels;
    QUndoStack *m_undoStack;
    std::unique_ptr<Ui> m_ui;
    DialogRunner m_dialogRunner;
    bool m_startupFailed = false;
    bool m_shownOnce = false;
    // The first top-level category of the last load that found one.
    int m_firstRootId = 0;

    // Category commands.
    QAction *m_addCategoryAction = nullptr;
    QAction *m_renameCategoryAction = nullptr;
    QAction *m_addChildCategoryAction = nullptr;
    QAction *m_copyCategoryAction = nullptr;
    QAction *m_deleteCategoryAction = nullptr;
    QAction *m_clearCategoryAction = nullptr;
    // Import and export.
    QAction *m_importTaobaoAction = nullptr;
    QAction *m_importPaipaiAction = nullptr;
    QAction *m_importYouaAction = nullptr;
    QAction *m_exportAction = nullptr;
    // Listing commands.
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_checkAction = nullptr;
    QAction *m_uncheckAction = nullptr;
    QAction *m_invertCheckAction = nullptr;
    QAction *m_uncheckAllAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QAction *m_bulkEditAction = nullptr;
    // Organising and finding.
    QAction *m_deleteRowsAction = nullptr;
    QAction *m_deleteCheckedAction = nullptr;
    QAction *m_moveToCategoryAction = nullptr;
    QAction *m_copyToCategoryAction = nullptr;
    QAction *m_includeSubcategoriesAction = nullptr;
    QAction *m_searchAllCategoriesAction = nullptr;
    QAction *m_findDuplicatesAction = nullptr;
    SearchResultsWindow *m_searchWindow = nullptr;
    SearchResultsWindow *m_duplicatesWindow = nullptr;
    // Views.
    QAction *m_browseGeneralAction = nullptr;
    QAction *m_browseTaobaoAction = nullptr;
    QAction *m_browsePaipaiAction = nullptr;
    QAction *m_showThumbnailsAction = nullptr;
    // System and help.
    QAction *m_databaseSettingsAction = nullptr;
    QAction *m_minimizeAction = nullptr;
    QAction *m_exitAction = nullptr;        // the toolbar's
    QAction *m_exitProgramAction = nullptr; // the system menu's
    QAction *m_helpAction = nullptr;
    QAction *m_aboutAction = nullptr;
    HelpWindow *m_helpWindow = nullptr;
    // Follows the changes other programs make to a shared store.
    StoreChangeRefresher *m_changeRefresher = nullptr;
};
