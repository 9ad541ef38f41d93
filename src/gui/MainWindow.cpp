/*
 * Builds the main window of a listing manager: a category tree on the left, three alternative
 * grids over the selected category's listings on the right, and a description preview below them.
 * Selecting a category opens its listings in the shared models, and a change of focused row feeds
 * the preview. Commands that change listings first let queued check writes finish where order
 * matters, then write to the store, push an undo command and read the grids again. The tree's
 * selected category, the grid on top of the stack and the undo stack are the state nearly all
 * commands share. Replacing or reloading the store goes through loadMainData, which drops undo
 * history and cached pictures belonging to the earlier contents.
 */
#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"

#include "core/settings/AppSettings.h"
#include "core/store/BulkEdit.h"
#include "core/store/Category.h"
#include "core/store/CheckWriteQueue.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/ImportRun.h"
#include "core/store/ListingEdits.h"
#include "core/store/ListingSnapshot.h"
#include "core/store/ListingViews.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/store/SqlGridModel.h"
#include "core/store/StoreBackup.h"
#include "core/store/StoreCompaction.h"
#include "core/store/StoreNotices.h"
#include "core/util/DescriptionStore.h"
#include "core/util/PictureCells.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"
#include "gui/AppStyle.h"
#include "gui/Application.h"
#include "gui/BulkEditDialog.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/ConnectionDialog.h"
#include "gui/DescriptionEditCommand.h"
#include "gui/DescriptionPreview.h"
#include "gui/HelpPages.h"
#include "gui/HelpWindow.h"
#include "gui/ListingChangeCommand.h"
#include "gui/ListingGrid.h"
#include "gui/StoreChangeRefresher.h"
#include "gui/ThumbnailCache.h"
#include "gui/TransferThread.h"
#include "gui/export/ExportDialog.h"
#include "gui/import/ImportDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The window owns the action and the object name makes it findable later. An empty key leaves the
// action without a shortcut, and an empty hint leaves Qt to derive the tool tip from the caption.
QAction *makeAction(QMainWindow *window, const char *name, const QString &caption, const QKeySequence &key = {},
                    const QString &hint = QString())
{
    auto *action = new QAction(caption, window);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // Keys act anywhere in the window, before the focused control sees them.
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window keeps its shortcut alive even when it sits in no menu or
    // toolbar, and puts it in actions(), the list actionOfKey searches. Without this line the Alt
    // keys would not be found by the event filter.
    window->addAction(action);
    return action;
}

// A disabled menu entry for a data kind the program does not browse or
// import from the menus (Youa).
QAction *disabledEntry(QObject *owner, const char *name, const QIcon &icon, const QString &caption)
{
    // A separate action with no connection: only this menu entry is greyed out, while the action
    // whose icon and caption it may borrow keeps its own enabled state.
    auto *entry = new QAction(icon, caption, owner);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setEnabled(false);
    return entry;
}

// The bar owns the button. A letter marked with & in the caption becomes an Alt shortcut as soon
// as setText runs, so a caller that wants the letter shown without the key has to clear the
// shortcut after this function returns.
QToolButton *addToolButton(QToolBar *bar, const QString &name, const QString &caption, const QIcon &icon = {},
                           const QString &hint = QString())
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

// A toolbar button that triggers an action, with its own caption.
QToolButton *addToolButton(QToolBar *bar, QAction *action, const QString &caption, bool enabled = true)
{
    // The button is named after its action: exportAction gives exportActionButton. Icon and tool
    // tip are copied once, at this moment, so the action must have its icon before the toolbars
    // are built, and a later change to the action does not show on the button.
    QToolButton *button = addToolButton(bar, action->objectName() + QStringLiteral("Button"), caption, action->icon(),
                                        action->toolTip());
    button->setEnabled(enabled);
    // Only the click is passed on. The button's enabled state is its own and does not follow the
    // action, but triggering a disabled action does nothing.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

// The order of the create calls matters. The central area puts actions in its toolbar and grids,
// so the actions come first. The menus attach to the tree and grids, so they follow the central
// area. The connections come after all of these, and the store is opened last, once there are
// widgets to show its data and a prompter to report a failure.
MainWindow::MainWindow(Database &db, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent),
      m_db(db),
      m_prompter(prompter),
      m_checkWrites(new CheckWriteQueue(db, this)),
      m_listingModels(new ListingModels(db, this)),
      m_undoStack(new QUndoStack(this)),
      m_ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("mainWindow"));
    // Dialogs run through this replaceable function. The default simply executes them modally, and
    // runDialog is its one caller here.
    m_dialogRunner = [](QDialog &dialog) { return dialog.exec(); };
    setWindowTitle(MainCaption());
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    setFont(SongFont(12));
    createActions();
    createCentralArea();
    createMenusAndToolbars();
    createStatusBarAndTray();
    setUpCheckWrites();
    connectActions();
    // The refresher gets two callbacks, one to read the grids again and one to select a category.
    // The first uses refreshGrids rather than refreshGridsOrReport, because the latter also
    // announces a change to other programs, and reading again is not a change.
    m_changeRefresher = new StoreChangeRefresher(
        m_db, m_ui->categoryTree,
        [this] {
            QString errorText;
            if (!refreshGrids(errorText))
                showError(errorText);
        },
        [this](int categoryId) { m_ui->categoryTree->selectCategory(categoryId); }, this);
    // The base height is the room for the content, and the bars are added on top. With hints of 22
    // for the menu bar, 26 for the toolbar and 22 for the status bar, the window asks for 662 + 22
    // + 26 + 22 = 732 pixels.
    resize(984, 662 + menuBar()->sizeHint().height() + m_ui->importToolBar->sizeHint().height()
                    + statusBar()->sizeHint().height());
    // There may be no primary screen, in which case the window stays where the system puts it. The
    // available area leaves out task bars, and the frame is what gets centred because move()
    // positions the frame and not the client area.
    if (const QScreen *screen = QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // A failed opening has already been reported and has set m_startupFailed. The window then
    // stays empty, since a constructor has no result to return and reading data would only add a
    // second message.
    if (openStore()) {
        loadMainData();
        m_ui->gridStack->setCurrentWidget(m_ui->generalGrid);
    }
    // The filter sits on the application, so eventFilter sees the events of all its widgets, those
    // of other windows included, and has to sort out its own.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Taken off before the members are destroyed, so that events sent while the child widgets go
    // away do not reach a half-destroyed window.
    qApp->removeEventFilter(this);
}

CategoryTreeWidget *MainWindow::categoryTree() const
{
    return m_ui->categoryTree;
}

QAction *MainWindow::actionOfKey(const QKeySequence &key) const
{
    // Only enabled actions count, so a disabled command leaves its key to whatever else uses it.
    // If two actions held the same key, the one added to the window first would win.
    for (QAction *action : actions()) {
        if (action->isEnabled() && action->shortcuts().contains(key))
            return action;
    }
    return nullptr;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An Alt key an action holds (Alt+E: rename the category) acts before a
    // menu title or a button with the same letter: the key is claimed before
    // shortcuts are matched, then runs the action.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    // The cast is sound because only the two key event types get past the test above it.
    auto *key = static_cast<QKeyEvent *>(event);
    // The modifiers must be Alt and nothing else: Alt+Shift+E or Ctrl+Alt+E goes its normal way.
    // Auto-repeat is ignored, so holding Alt+D down asks about one deletion and not a series of
    // them.
    if (key->modifiers() != Qt::AltModifier || key->isAutoRepeat())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Dialogs are windows of their own, so their Alt letters stay theirs. Key events also pass
    // through objects that are not widgets, and those are let through untouched.
    if (!widget || widget->window() != this)
        return false;
    QAction *action = actionOfKey(QKeySequence(key->keyCombination()));
    if (!action)
        return false;
    // Accepting the ShortcutOverride tells Qt that the key is wanted as an ordinary key press, so
    // no shortcut is matched and a KeyPress follows. The action is triggered on that second event
    // only; triggering on both would run the command twice.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        action->trigger();
    return true;
}

// ---- start-up

bool MainWindow::openStore()
{
    // The store: DB2.MDB made when missing, opened, missing tables added.
    // The box explains its Yes and No: Yes shows the help page.
    StoreFailure failure;
    // On failure the user is told here and the caller only gets false. The settings are loaded
    // only after the store has opened, and a failure there counts as a failed start in the same
    // way.
    if (!OpenStore(m_db, failure)) {
        m_startupFailed = true;
        if (m_prompter.question(Prompter::Icon::Question, windowTitle(),
                                FatalErrorText(failure.heading, failure.detail))
            == Prompter::Answer::Yes)
            m_prompter.openUrl(HelpPageUrl(QStringLiteral("/help/UnRegisterOLEDB.asp")));
        return false;
    }
    QString errorText;
    if (!LoadSettings(SettingsAll, errorText)) {
        m_startupFailed = true;
        m_prompter.error(windowTitle(),
                         tr("初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
                             + MakerContactLines());
        return false;
    }
    return true;
}

// Runs at start-up and again whenever the store's contents were replaced underneath the window:
// after a reconnection, an undone import, a restore or a compaction. It starts from the first root
// category, whatever was selected before.
void MainWindow::loadMainData()
{
    // What the stack holds may not match the reloaded store.
    m_undoStack->clear();
    // Cached pictures may come from the earlier store, and a picture of the same name can look
    // different in the new one.
    m_ui->thumbnails->clear();
    CategoryTreeWidget *tree = m_ui->categoryTree;
    QString errorText;
    bool loaded = tree->reload(errorText, &m_firstRootId);
    // A store without categories is not an error: nothing is selected, no listings are opened and
    // no message appears.
    if (loaded && tree->topLevelItemCount() > 0) {
        tree->selectCategoryQuietly(m_firstRootId);
        // The listings are opened directly here, so that a failure lands in the same errorText as
        // a failed reload and gives one message. An id of 0 means nothing is selected.
        if (const int id = tree->selectedCategoryId())
            loaded = m_listingModels->open(id, 0, AllListingGrids, errorText);
    }
    if (!loaded)
        m_prompter.information(windowTitle(), tr("打开界面数据失败，原因：%1").arg(errorText));
    // Called after a failed load as well, so the window still hears of store changes and can catch
    // up through a later refresh.
    m_changeRefresher->listen();
}

// ---- building the window

void MainWindow::createActions()
{
    // These six are the Alt keys that eventFilter claims; the keys given below use Ctrl, a lone
    // Space or the platform's help key. Giving another action an Alt key takes that letter away
    // from any menu title or button which shows it.
    m_addCategoryAction = makeAction(this, "addCategoryAction", tr("添加(&A)"),
                                     QKeySequence(QStringLiteral("Alt+A")), tr("添加分类"));
    m_renameCategoryAction = makeAction(this, "renameCategoryAction", tr("修改(&E)"),
                                        QKeySequence(QStringLiteral("Alt+E")), tr("修改分类"));
    m_copyCategoryAction = makeAction(this, "copyCategoryAction", tr("复制(&C)"),
                                      QKeySequence(QStringLiteral("Alt+C")), tr("复制分类"));
    m_deleteCategoryAction = makeAction(this, "deleteCategoryAction", tr("删除(&D)"),
                                        QKeySequence(QStringLiteral("Alt+D")), tr("删除分类"));
    m_addChildCategoryAction = makeAction(this, "addChildCategoryAction", tr("添加子分类(&Z)"),
                                          QKeySequence(QStringLiteral("Alt+Z")), tr("添加子分类"));
    m_clearCategoryAction = makeAction(this, "clearCategoryAction", tr("清空数据(&Q)"),
                                       QKeySequence(QStringLiteral("Alt+Q")), tr("清空数据"));

    m_exportAction = makeAction(this, "exportAction", tr("导出数据(&D)"),
                                QKeySequence(QStringLiteral("Ctrl+D")));
    m_importTaobaoAction = makeAction(this, "importTaobaoAction", tr("导入淘宝CSV文件(&B)"),
                                      QKeySequence(QStringLiteral("Ctrl+B")));
    m_importPaipaiAction = makeAction(this, "importPaipaiAction", tr("导入拍拍CSV文件(&P)"),
                                      QKeySequence(QStringLiteral("Ctrl+P")));
    // No key: Ctrl+S belongs to the database settings.
    m_importYouaAction = makeAction(this, "importYouaAction", tr("导入有啊CSV文件(&Y)"));
    // The stack makes these two itself so that it can enable and disable them and append the text
    // of the next command to the caption. They bypass makeAction for that reason, and need their
    // names, keys and addAction set by hand.
    m_undoAction = m_undoStack->createUndoAction(this, tr("撤销(&Z)"));
    m_undoAction->setObjectName(QStringLiteral("undoAction"));
    m_undoAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z"))});
    m_redoAction = m_undoStack->createRedoAction(this, tr("重做(&Y)"));
    m_redoAction->setObjectName(QStringLiteral("redoAction"));
    m_redoAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    addAction(m_undoAction);
    addAction(m_redoAction);
    // Ctrl+A selects the grid's rows (a text box being edited keeps its own Ctrl+A).
    m_selectAllAction = makeAction(this, "selectAllAction", tr("全选(&A)"),
                                   QKeySequence(QStringLiteral("Ctrl+A")));
    m_checkAction = makeAction(this, "checkAction", tr("勾选(&O)"), QKeySequence(QStringLiteral("Ctrl+O")));
    // Ctrl+U unchecks them, next to Ctrl+O and Ctrl+I.
    m_uncheckAction = makeAction(this, "uncheckAction", tr("取消勾选(&U)"),
                                 QKeySequence(QStringLiteral("Ctrl+U")));
    // A plain Space works as a shortcut because text boxes claim printable keys for themselves
    // before shortcuts are matched, so a space can still be typed in the quick filter.
    m_invertCheckAction = makeAction(this, "invertCheckAction", tr("反向勾选(&U)"),
                                     QKeySequence(Qt::Key_Space));
    m_uncheckAllAction = makeAction(this, "uncheckAllAction", tr("取消所有勾选(&I)"),
                                    QKeySequence(QStringLiteral("Ctrl+I")));
    m_refreshAction = makeAction(this, "refreshAction", tr("&R刷新数据"));
    m_bulkEditAction = makeAction(this, "bulkEditAction", tr("批量修改…"));
    m_browseGeneralAction = makeAction(this, "browseGeneralAction", tr("浏览通用数据格式(&U)"));
    m_browseTaobaoAction = makeAction(this, "browseTaobaoAction", tr("浏览淘宝数据(&L)"),
                                      QKeySequence(QStringLiteral("Ctrl+L")));
    m_browsePaipaiAction = makeAction(this, "browsePaipaiAction", tr("浏览拍拍数据(&R)"),
                                      QKeySequence(QStringLiteral("Ctrl+R")));
    m_showThumbnailsAction = makeAction(this, "showThumbnailsAction", tr("显示缩略图(&T)"));
    // Checked before connectActions links the toggled signal, so this first state sends nothing to
    // the grids. Later changes, whether from the menu or from restoreLayout, do.
    m_showThumbnailsAction->setCheckable(true);
    m_showThumbnailsAction->setChecked(true);
    m_databaseSettingsAction = makeAction(this, "databaseSettingsAction", tr("数据库配置(&S)"),
                                          QKeySequence(QStringLiteral("Ctrl+S")));
    m_minimizeAction = makeAction(this, "minimizeAction", tr("&M最小化"));
    m_exitAction = makeAction(this, "exitAction", tr("&X退出"));
    // No key: Ctrl+X is Cut, a seller pressing it in a cell must not end the program.
    m_exitProgramAction = makeAction(this, "exitProgramAction", tr("退出(&X)"));
    m_helpAction = makeAction(this, "helpAction", tr("使用帮助(&H)"), QKeySequence::HelpContents);
    m_aboutAction = makeAction(this, "aboutAction", tr("关于(&A)..."));
    createOrganiseActions();

    // Icons of the desktop's theme where it has them, sharp at any scale;
    // the style's own pictures otherwise.
    const QStyle *s = style();
    // The icons have to be in place before createMenusAndToolbars runs, because the toolbar
    // buttons copy them when they are made and choose between text only and text beside icon by
    // whether there is one.
    for (QAction *action : {m_importTaobaoAction, m_importPaipaiAction, m_importYouaAction})
        action->setIcon(ThemeIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton, s));
    m_exportAction->setIcon(ThemeIcon(QStringLiteral("document-save"), QStyle::SP_DialogSaveButton, s));
    m_exitProgramAction->setIcon(ThemeIcon(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton, s));
    m_databaseSettingsAction->setIcon(ThemeIcon(QStringLiteral("drive-harddisk"), QStyle::SP_DriveHDIcon, s));
    m_helpAction->setIcon(ThemeIcon(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton, s));
    m_addCategoryAction->setIcon(ThemeIcon(QStringLiteral("folder-new"), QStyle::SP_FileDialogNewFolder, s));
    m_addChildCategoryAction->setIcon(ThemeIcon(QStringLiteral("folder-new"), QStyle::SP_FileDialogNewFolder, s));
    m_renameCategoryAction->setIcon(
        ThemeIcon(QStringLiteral("document-properties"), QStyle::SP_FileDialogContentsView, s));
    m_copyCategoryAction->setIcon(ThemeIcon(QStringLiteral("edit-copy"), QStyle::SP_FileLinkIcon, s));
    m_deleteCategoryAction->setIcon(ThemeIcon(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon, s));
    m_clearCategoryAction->setIcon(ThemeIcon(QStringLiteral("edit-clear"), QStyle::SP_DialogResetButton, s));
}

void MainWindow::connectActions()
{
    // Adding, renaming and copying a category concern the tree alone and go straight to it.
    // Deleting and clearing also remove listings, so they pass through the window, which has to
    // empty the undo stack and read the grids again.
    CategoryTreeWidget *tree = m_ui->categoryTree;
    connect(m_addCategoryAction, &QAction::triggered, tree, &CategoryTreeWidget::addCategory);
    connect(m_renameCategoryAction, &QAction::triggered, tree, &CategoryTreeWidget::renameCategory);
    connect(m_copyCategoryAction, &QAction::triggered, tree, &CategoryTreeWidget::copyCategory);
    connect(m_addChildCategoryAction, &QAction::triggered, tree, &CategoryTreeWidget::addChildCategory);
    connect(m_deleteCategoryAction, &QAction::triggered, this, &MainWindow::deleteCategory);
    connect(m_clearCategoryAction, &QAction::triggered, this, &MainWindow::clearCategoryListings);

    connect(m_exportAction, &QAction::triggered, this, &MainWindow::openExportDialog);
    connect(m_importTaobaoAction, &QAction::triggered, this, [this] { openImportDialog(KindTaobao4); });
    connect(m_importPaipaiAction, &QAction::triggered, this, [this] { openImportDialog(KindPaipai); });
    connect(m_importYouaAction, &QAction::triggered, this, [this] { openImportDialog(KindYoua); });

    connect(m_selectAllAction, &QAction::triggered, this, &MainWindow::selectAllRows);
    connect(m_checkAction, &QAction::triggered, this, [this] { setCheckOfSelectedRows(SelectCheck); });
    connect(m_invertCheckAction, &QAction::triggered, this, [this] { setCheckOfSelectedRows(SelectInvert); });
    connect(m_uncheckAction, &QAction::triggered, this, [this] { setCheckOfSelectedRows(SelectUncheck); });
    connect(m_uncheckAllAction, &QAction::triggered, this, &MainWindow::uncheckAllRows);
    connect(m_refreshAction, &QAction::triggered, this, &MainWindow::refreshListings);
    connect(m_bulkEditAction, &QAction::triggered, this, &MainWindow::openBulkEditDialog);
    connect(m_browseGeneralAction, &QAction::triggered, this, [this] { switchView(KindGeneral, ViewGeneral, m_ui->generalGrid); });
    connect(m_browseTaobaoAction, &QAction::triggered, this, [this] { switchView(KindTaobao4, ViewTaobao, m_ui->taobaoGrid); });
    connect(m_browsePaipaiAction, &QAction::triggered, this, [this] { switchView(KindPaipai, ViewPaipai, m_ui->paipaiGrid); });
    // Connected to toggled and not to triggered: setChecked emits only toggled, and that is how
    // the state read by restoreLayout reaches the grids.
    connect(m_showThumbnailsAction, &QAction::toggled, this, [this](bool on) {
        for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid})
            grid->setThumbnailsShown(on);
    });

    connect(m_databaseSettingsAction, &QAction::triggered, this, &MainWindow::openConnectionDialog);
    connect(m_minimizeAction, &QAction::triggered, this, &MainWindow::minimizeToTray);
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_exitProgramAction, &QAction::triggered, this, &QWidget::close);
    connect(m_helpAction, &QAction::triggered, this,
            [this] { openHelpPage(QStringLiteral("/help/") + ProductTitle() + QStringLiteral("_Help.asp")); });
    connect(m_aboutAction, &QAction::triggered, this,
            [this] { openHelpPage(QStringLiteral("/help/") + ProductTitle() + QStringLiteral("_about.asp")); });
    connectOrganiseActions();
}

void MainWindow::createMenusAndToolbars()
{
    QMenuBar *bar = menuBar();
    // Names each menu as it is created, since captions are translated and cannot identify it.
    auto addMenu = [bar](const char *name, const QString &title) {
        QMenu *menu = bar->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    QMenu *system = addMenu("systemMenu", tr("系统(&S)"));
    system->addAction(m_databaseSettingsAction);
    system->addSeparator();
    // The store commands are made in place and kept in no member; the object name is the way to
    // find them. They are not added to the window, so actionOfKey does not see them.
    system->addAction(tr("撤销上次导入"), this, &MainWindow::undoLastImport)
        ->setObjectName(QStringLiteral("undoImportAction"));
    system->addAction(tr("备份数据库"), this, &MainWindow::backUpStore)->setObjectName(QStringLiteral("backUpAction"));
    system->addAction(tr("还原数据库"), this, &MainWindow::restoreStore)
        ->setObjectName(QStringLiteral("restoreAction"));
    system->addAction(tr("压缩数据库"), this, &MainWindow::compactStore)
        ->setObjectName(QStringLiteral("compactAction"));
    system->addSeparator();
    system->addAction(m_exitProgramAction);

    QMenu *operate = addMenu("operateMenu", tr("操作(&O)"));
    operate->addAction(m_importTaobaoAction);
    operate->addAction(m_importPaipaiAction);
    operate->addAction(disabledEntry(this, "importYouaEntry", m_importYouaAction->icon(), m_importYouaAction->text()));
    operate->addSeparator();
    operate->addAction(m_exportAction);

    QMenu *edit = addMenu("editMenu", tr("编辑(&E)"));
    edit->addAction(m_undoAction);
    edit->addAction(m_redoAction);
    edit->addSeparator();
    edit->addAction(m_selectAllAction);
    edit->addSeparator();
    edit->addAction(m_checkAction);
    edit->addAction(m_uncheckAction);
    edit->addAction(m_invertCheckAction);
    edit->addAction(m_uncheckAllAction);
    edit->addSeparator();
    edit->addAction(m_bulkEditAction);

    QMenu *view = addMenu("viewMenu", tr("视图(&V)"));
    view->addAction(m_browseTaobaoAction);
    view->addAction(m_browsePaipaiAction);
    view->addAction(disabledEntry(this, "browseYouaEntry", QIcon(), tr("浏览有啊数据(&Y)")));
    view->addAction(m_browseGeneralAction);
    view->addSeparator();
    view->addAction(m_showThumbnailsAction);

    QMenu *help = addMenu("helpMenu", tr("帮助(&H)"));
    help->addAction(m_helpAction);
    help->addSeparator();
    help->addAction(m_aboutAction);

    // The name doubles as the object name, which saveState and restoreState use to tell toolbars
    // apart. It must stay unique and unchanged, or a stored layout no longer matches its bar.
    auto makeBar = [this](const QString &name) {
        QToolBar *toolBar = addToolBar(name);
        toolBar->setObjectName(name);
        toolBar->setIconSize(QSize(16, 16));
        toolBar->setMovable(false);
        toolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; border: none; padding: 0px 4px 0px 0px; }"
                                              " QToolButton { padding: 1px 2px; } QLabel { padding: 0px 3px; }"));
        return toolBar;
    };
    QToolBar *imports = m_ui->importToolBar = makeBar(QStringLiteral("Standard"));
    imports->addWidget(new QLabel(tr("导入文件"), imports));
    addToolButton(imports, m_importTaobaoAction, tr("淘宝助理"));
    addToolButton(imports, m_importPaipaiAction, tr("拍拍助理"));
    addToolButton(imports, m_importYouaAction, tr("有啊助理"), false);

    QToolBar *listings = m_ui->listingToolBar = makeBar(QStringLiteral("Other"));
    // Alt+D belongs to the category delete and Alt+R to "拍拍(&R)": these
    // buttons show their letters but take no key.
    addToolButton(listings, m_exportAction, tr("&D导出数据"))->setShortcut(QKeySequence());
    addToolButton(listings, m_refreshAction, m_refreshAction->text())->setShortcut(QKeySequence());
    QToolButton *deleteButton = addToolButton(listings, QStringLiteral("deleteRowsButton"), tr("&D删除"));
    // Cleared last because the caption has just set Alt+D on the button, and that key is the
    // category deletion's.
    deleteButton->setShortcut(QKeySequence());
    connect(deleteButton, &QToolButton::clicked, this, &MainWindow::deleteSelectedRows);

    QToolBar *browse = m_ui->browseToolBar = makeBar(QStringLiteral("Browse"));
    browse->addWidget(new QLabel(tr("浏览数据"), browse));
    addToolButton(browse, m_browseTaobaoAction, tr("淘宝(&L)"));
    addToolButton(browse, m_browsePaipaiAction, tr("拍拍(&R)"));
    // Youa listings are not browsed: the button is shown disabled.
    addToolButton(browse, QStringLiteral("browseYouaButton"), tr("有啊(&Y)"))->setEnabled(false);
    addToolButton(browse, m_browseGeneralAction, tr("通用(&U)"));

    QToolBar *systemBar = m_ui->systemToolBar = makeBar(QStringLiteral("System"));
    addToolButton(systemBar, m_minimizeAction, m_minimizeAction->text());
    addToolButton(systemBar, m_exitAction, m_exitAction->text());

    CategoryTreeWidget *tree = m_ui->categoryTree;
    m_ui->categoryMenu = new QMenu(this);
    m_ui->categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    // The same action objects as in the toolbar above the tree, so enabling or disabling one shows
    // in both places.
    for (QAction *action : {m_addCategoryAction, m_renameCategoryAction, m_addChildCategoryAction,
                            m_copyCategoryAction, m_deleteCategoryAction, m_clearCategoryAction})
        m_ui->categoryMenu->addAction(action);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scrolling view reports the position in the coordinates of its viewport. Mapping it through
    // the tree itself would shift the menu by the frame and, where there is one, the header.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint &pos) { m_ui->categoryMenu->exec(tree->viewport()->mapToGlobal(pos)); });

    m_ui->gridMenu = new QMenu(this);
    m_ui->gridMenu->setObjectName(QStringLiteral("gridMenu"));
    m_ui->gridMenu->addAction(m_selectAllAction);
    m_ui->gridMenu->addSeparator();
    for (QAction *action : {m_checkAction, m_invertCheckAction, m_uncheckAction, m_uncheckAllAction})
        m_ui->gridMenu->addAction(action);
    for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
        // A grid has two views, plain and grouped, and whichever is visible must offer the menu.
        // The casts give the list a single element type.
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(grid->tableView()),
                                        static_cast<QAbstractItemView *>(grid->groupedView())}) {
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(view, &QWidget::customContextMenuRequested, this,
                    [this, view](const QPoint &pos) { m_ui->gridMenu->exec(view->viewport()->mapToGlobal(pos)); });
        }
    }
}

void MainWindow::createCentralArea()
{
    // Left: the category toolbar above the tree.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("categoryPane"));
    // This bar is a child of the left pane and not one of the main window's own toolbars, so
    // saveState does not cover it and it moves with the splitter.
    QToolBar *categoryBar = m_ui->categoryToolBar = new QToolBar(QStringLiteral("CatOper"), left);
    categoryBar->setObjectName(QStringLiteral("categoryToolBar"));
    categoryBar->setMovable(false);
    categoryBar->setFloatable(false);
    categoryBar->setIconSize(QSize(16, 16));
    categoryBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    categoryBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; } QToolButton { padding: 1px; }"));
    for (QAction *action : {m_addCategoryAction, m_renameCategoryAction, m_addChildCategoryAction,
                            m_copyCategoryAction, m_deleteCategoryAction, m_clearCategoryAction})
        categoryBar->addAction(action);
    CategoryTreeWidget *tree = m_ui->categoryTree = new CategoryTreeWidget(m_db, m_prompter, left);
    // The tree's dialogs go through runDialog as well, so they too wait for the queued check
    // writes and use the same replaceable runner.
    tree->setDialogRunner([this](QDialog &dialog) { return runDialog(dialog); });
    connect(tree, &CategoryTreeWidget::categorySelected, this, &MainWindow::openCategoryListings);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(categoryBar);
    leftLayout->addWidget(tree, 1);

    // Right: quick filter and the grid above the description preview.
    auto *gridArea = new QWidget(this);
    QLineEdit *filter = m_ui->quickFilterEdit = new QLineEdit(gridArea);
    filter->setObjectName(QStringLiteral("quickFilterEdit"));
    filter->setPlaceholderText(tr("快速查找：输入宝贝名称或商家编码"));
    filter->setClearButtonEnabled(true);
    // Starting a running timer begins its interval anew, so the filter runs once, after typing
    // pauses. Letters typed at 0, 100 and 200 ms give a single query at 450 ms instead of three.
    QTimer *filterTimer = m_ui->quickFilterTimer = new QTimer(this);
    filterTimer->setSingleShot(true);
    filterTimer->setInterval(250);
    connect(filter, &QLineEdit::textChanged, filterTimer, qOverload<>(&QTimer::start));
    connect(filterTimer, &QTimer::timeout, this, &MainWindow::applyQuickFilter);

    QStackedWidget *stack = m_ui->gridStack = new QStackedWidget(gridArea);
    stack->setObjectName(QStringLiteral("gridStack"));
    stack->setFont(SongFont(13));
    // The grids share the models held by m_listingModels, so opening a category fills all three
    // layouts at once and changing the view only swaps the visible page.
    m_ui->generalGrid = new ListingGrid(m_db, m_listingModels->general(), 1, stack);
    m_ui->generalGrid->setObjectName(QStringLiteral("generalGrid"));
    m_ui->generalGrid->setSelectionColor(QColor(0, 128, 0), Qt::white);
    m_ui->generalGrid->setEnterMovesToNextCell(true);
    m_ui->taobaoGrid = new ListingGrid(m_db, m_listingModels->taobao(), 2, stack);
    m_ui->taobaoGrid->setObjectName(QStringLiteral("taobaoGrid"));
    m_ui->paipaiGrid = new ListingGrid(m_db, m_listingModels->paipai(), 3, stack);
    m_ui->paipaiGrid->setObjectName(QStringLiteral("paipaiGrid"));
    m_ui->paipaiGrid->setSelectionColor(QColor(255, 128, 255), Qt::black);
    auto *youa = new QWidget(stack); // the Youa level: no columns, never shown
    youa->setObjectName(QStringLiteral("youaGrid"));
    // The pages are chosen by pointer, not by index. The last one is a plain widget, for which
    // activeGrid would return null.
    for (QWidget *level : {static_cast<QWidget *>(m_ui->generalGrid), static_cast<QWidget *>(m_ui->taobaoGrid),
                           static_cast<QWidget *>(m_ui->paipaiGrid), youa})
        stack->addWidget(level);
    // One cache serves the three grids and the preview, so a picture loaded for one can be reused
    // by the others and a single clear() refreshes them all.
    m_ui->thumbnails = new ThumbnailCache(this);
    m_ui->thumbnails->setDatabase(&m_db);
    for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
        grid->showPictureThumbnails(m_ui->thumbnails);
        // The grids behind the visible one can send this signal too when the models are refreshed.
        // The sender is passed along so that showFocusedDescription can ignore those.
        connect(grid, &ListingGrid::focusedRecordChanged, this, [this, grid] { showFocusedDescription(grid); });
        connect(grid, &ListingGrid::errorOccurred, this, &MainWindow::showError);
    }
    // Edits in the grids reach the listings' other rows and can be undone.
    for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
        // Cell edits do not go straight from the model to the store. They are handed to
        // writeListingEdits, which adds the undo step and the refresh of the other views; false
        // with an error text tells the model that the write failed.
        grid->model().setCellWriter([this](const QList<ListingFieldEdit> &edits, QString &errorText) {
            return writeListingEdits(edits, errorText);
        });
        connect(grid, &ListingGrid::statusMessage, this, [this](const QString &text) { statusBar()->showMessage(text, 8000); });
        grid->addRowAction(m_bulkEditAction);
    }
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->addLayout(createQuickFilterRow(filter, gridArea));
    gridLayout->addWidget(stack, 1);

    m_ui->preview = new DescriptionPreview(this);
    m_ui->preview->setDatabase(&m_db);
    m_ui->preview->setThumbnailCache(m_ui->thumbnails);
    connect(m_ui->preview, &DescriptionPreview::saveRequested, this, &MainWindow::saveShownDescription);
    connect(m_ui->preview, &DescriptionPreview::errorOccurred, this, &MainWindow::showError);

    QSplitter *right = m_ui->rightSplitter = new QSplitter(Qt::Vertical, this);
    right->addWidget(gridArea);
    right->addWidget(m_ui->preview);
    // Only the upper part has a stretch factor, so extra height goes to the grid and the preview
    // keeps its size until the user drags the divider.
    right->setStretchFactor(0, 1);
    right->setSizes({500, 161});

    QSplitter *main = m_ui->mainSplitter = new QSplitter(Qt::Horizontal, this);
    main->addWidget(left);
    main->addWidget(right);
    main->setStretchFactor(1, 1);
    // The two widths add up to the 984 pixels the constructor asks for: 220 + 764. The right side
    // alone stretches after that.
    main->setSizes({220, 764});
    setCentralWidget(main);
}

void MainWindow::createStatusBarAndTray()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // A width of 0 means no fixed width. The first two panels stay at 400 and 195 pixels with
    // stretch 0, and the third gets stretch 1 and fills the rest of the bar.
    const int widths[3] = {400, 195, 0};
    for (int i = 0; i < 3; ++i) {
        QLabel *panel = m_ui->statusPanels[i] = new QLabel(bar);
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
    }

    QMenu *menu = m_ui->trayMenu = new QMenu(this);
    menu->setObjectName(QStringLiteral("trayMenu"));
    menu->addAction(tr("显示主界面"), this, &MainWindow::restoreFromTray);
    // Ends the program at once, without the close handler.
    menu->addAction(tr("退出(&X)"), qApp, &QCoreApplication::quit);
    QSystemTrayIcon *tray = m_ui->trayIcon = new QSystemTrayIcon(AppIcon(), this);
    tray->setToolTip(windowTitle());
    tray->setContextMenu(menu);
    // A single or a double click brings the window back. The right click reports another reason
    // and is left to the context menu.
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            restoreFromTray();
    });
}

// ---- window events

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window is shown again each time it returns from the notification area. The flag keeps the
    // second panel at the date and time of the first showing.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->statusPanels[1]->setText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                                   + locale.toString(now.time(), QLocale::LongFormat));
}

// An unsaved description is offered for saving while the database is still open, because
// saveDescription writes to it. Neither answer cancels the closing.
void MainWindow::closeEvent(QCloseEvent *event)
{
    DescriptionPreview *preview = m_ui->preview;
    if (preview->hasUnsavedEdit()
        && m_prompter.question(Prompter::Icon::Question, windowTitle(), tr("宝贝描述已修改，是否保存？"))
            == Prompter::Answer::Yes)
        saveDescription(preview->listingId(), preview->descriptionCell(), preview->editedSource());
    m_db.close();
    event->accept();
    QMainWindow::closeEvent(event);
    // The main window: closing it ends the program (the notification-area
    // icon keeps the application from quitting on its own when hidden).
    QCoreApplication::quit();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The same conditions are tested again in dropEvent: exactly one item, a local file, and a
    // path for which an import kind can be found. Anything else is not accepted, so the cursor
    // shows that dropping has no effect.
    if (urls.size() == 1 && urls.first().isLocalFile() && DroppedImportKind(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    // The path is copied out because the event and its mime data no longer exist when the delayed
    // call runs.
    const QString path = urls.first().toLocalFile();
    if (!DroppedImportKind(path))
        return;
    event->acceptProposedAction();
    // The window opens after the drop has finished, so the file manager the
    // drag came from is not kept waiting on a modal window.
    QTimer::singleShot(0, this, [this, path] { openDroppedPath(path); });
}

// ---- notification area

void MainWindow::minimizeToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No notification area: a normal minimise keeps a way back.
        showMinimized();
        return;
    }
    // The icon appears before the window hides, so there is at no time a running program without
    // anything on screen to bring it back. The balloon also needs a visible icon.
    m_ui->trayIcon->show();
    hide();
    m_ui->trayIcon->showMessage(tr("提示！已经最小化到这里。"),
                                windowTitle() + QStringLiteral(" - ") + QStringLiteral(" Ferrymark"),
                                QSystemTrayIcon::Information, 10000);
}

void MainWindow::restoreFromTray()
{
    // Showing the window is not enough, as it may come up behind others; it is raised and given
    // the keyboard focus as well.
    showNormal();
    raise();
    activateWindow();
    // Showing an empty message replaces the balloon; the icon stays.
    if (m_ui->trayIcon->isVisible())
        m_ui->trayIcon->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
}

// ---- other windows

bool MainWindow::runDialog(QDialog &dialog)
{
    // Checks the user has just set may still be queued. Waiting here means that a dialog which
    // reads or changes the listings finds them in the store.
    waitForCheckWrites();
    return m_dialogRunner(dialog) == QDialog::Accepted;
}

void MainWindow::openImportDialog(DataKind dataKind, const QString &droppedPath)
{
    // After an import the tree shows the imported category with its listings.
    ImportDialog dialog(m_db, m_prompter, dataKind, ImportWindowCaption(dataKind), this);
    // The order counts: the tree is reloaded first so that the new category exists in it, and only
    // then can it be selected. The selection is what opens the imported listings, by way of
    // categorySelected.
    connect(&dialog, &ImportDialog::categoryImported, this, [this](int categoryId) {
        // Pictures the store lacked before may have come with the import.
        m_ui->thumbnails->clear();
        QString errorText;
        if (!m_ui->categoryTree->reload(errorText))
            showError(errorText);
        m_ui->categoryTree->selectCategory(categoryId);
    });
    dialog.setMainCaption(windowTitle());
    // The path is empty when the import was chosen from a menu or toolbar; the dialog then starts
    // without a file.
    if (!droppedPath.isEmpty())
        dialog.presetPath(droppedPath);
    runDialog(dialog);
}

bool MainWindow::openDroppedPath(const QString &path)
{
    // Works out the kind from the path again, so the function can be called with any path. False
    // means the path is nothing that can be imported and no dialog was shown.
    const std::optional<DataKind> kind = DroppedImportKind(path);
    if (!kind)
        return false;
    openImportDialog(*kind, path);
    return true;
}

void MainWindow::openExportDialog()
{
    ExportDialog dialog(m_db, m_prompter, windowTitle(), m_ui->categoryTree->selectedCategoryId(), this);
    runDialog(dialog);
}

void MainWindow::openConnectionDialog()
{
    ConnectionDialog dialog(m_db, m_prompter, true, windowTitle(), this);
    // A failed reconnection leaves nothing of the old database on show.
    if (runDialog(dialog))
        loadMainData();
}

void MainWindow::undoLastImport()
{
    if (!m_prompter.askYesNo(Prompter::Icon::Question, windowTitle(),
                             tr("撤销上次导入会删除它添加的分类、宝贝、描述文件和图片，是否继续？")))
        return;
    bool nothingToUndo = false;
    QString errorText;
    // There are three outcomes. False is a failure with its reason, true with nothingToUndo set
    // means no import was there to take back, and only plain true has changed the store and calls
    // for a reload.
    if (!UndoLastImport(m_db, nothingToUndo, errorText)) {
        m_prompter.error(windowTitle(), errorText);
        return;
    }
    if (nothingToUndo) {
        m_prompter.information(windowTitle(), NothingToUndoText());
        return;
    }
    loadMainData();
    m_prompter.information(windowTitle(), ImportUndoneText());
}

void MainWindow::backUpStore()
{
    const QString folder = m_prompter.folderName(tr("备份数据库：请选择一个空文件夹"), QString());
    // An empty name means the folder choice was cancelled, and the command ends without a message.
    if (folder.isEmpty())
        return;
    QString errorText;
    if (!BackUpDataFolder(m_db, folder, errorText)) {
        m_prompter.error(windowTitle(), errorText);
        return;
    }
    m_prompter.information(windowTitle(), tr("数据已备份到：") + QDir::toNativeSeparators(folder));
}

void MainWindow::restoreStore()
{
    const QString folder = m_prompter.folderName(tr("还原数据库：请选择备份所在的文件夹"), QString());
    if (folder.isEmpty())
        return;
    if (!m_prompter.askYesNo(Prompter::Icon::Question, windowTitle(),
                             tr("还原会用备份替换现在的全部数据（现在的数据会先备份），是否继续？")))
        return;
    QString savedTo;
    QString errorText;
    const bool ok = RestoreDataFolder(m_db, folder, savedTo, errorText);
    // What matters here is whether a database is open, not whether the restore worked: after a
    // failure the window still has to show what the store now holds. With no database open the
    // tree is emptied, so that no category is offered which cannot be read.
    if (m_db.isOpen())
        loadMainData();
    else
        m_ui->categoryTree->clearCategories();
    if (!ok) {
        m_prompter.error(windowTitle(), errorText);
        return;
    }
    m_prompter.information(windowTitle(), tr("数据已还原。还原前的数据已备份到：") + QDir::toNativeSeparators(savedTo));
}

void MainWindow::compactStore()
{
    CompactionReport report;
    QString errorText;
    bool ok = false;
    // The grids' open queries keep reading the file as it was, which holds
    // the rewritten one in the journal: they let go first, and the window
    // reads its data again afterwards.
    emit m_db.aboutToClose();
    {
        // The rewrite gives no progress to show: a busy bar that cannot be
        // cancelled (stopping halfway would gain nothing).
        QProgressDialog busy(tr("正在压缩数据库，请稍候…"), QString(), 0, 0, this);
        // A range from 0 to 0 makes the bar run without a percentage. It lives in its own block so
        // that it is gone before loadMainData and the closing message can open boxes of their own.
        busy.setObjectName(QStringLiteral("compactProgress"));
        busy.setWindowTitle(windowTitle());
        busy.setWindowModality(Qt::WindowModal);
        busy.setCancelButton(nullptr);
        // Shown at once; by default Qt holds a progress dialog back for some seconds.
        busy.setMinimumDuration(0);
        busy.show();
        // The work runs on another thread and must use the database handed to it, not m_db. The
        // results are written into locals by reference, which relies on the call returning only
        // once the work is done.
        RunTransferOffGuiThread(m_db, [&](const Database &db) { ok = CompactStore(db, report, errorText); });
    }
    // Reads the data again after a failure too, because the grids gave up their queries before the
    // rewrite began.
    loadMainData();
    if (!ok) {
        m_prompter.error(windowTitle(), errorText);
        return;
    }
    m_prompter.information(windowTitle(), CompactionSummaryText(report));
}

void MainWindow::openHelpPage(const QString &pagePath)
{
    // Created on the first request and kept, so later requests reuse the same window and only
    // change its page.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(this);
    // The folder part is dropped: a path such as /help/X.asp is turned into a help file by
    // HelpPageFile, and only that file's name goes to the window.
    m_helpWindow->showPage(QFileInfo(HelpPageFile(pagePath)).fileName());
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

// ---- window layout

namespace {

// The keys under which saveLayout writes and restoreLayout reads. Changing one makes layouts
// stored earlier fall back to the defaults.
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kStateKey = QStringLiteral("MainWindow/state");
const QString kMainSplitterKey = QStringLiteral("MainWindow/mainSplitter");
const QString kRightSplitterKey = QStringLiteral("MainWindow/rightSplitter");

// Column widths by column name: the columns of a view may change between
// versions, a name keeps its width.
QString columnWidthsKey(const ListingGrid *grid)
{
    return QStringLiteral("ColumnWidths/view%1").arg(grid->viewCode());
}

} // namespace

void MainWindow::saveLayout(QSettings &settings) const
{
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState());
    settings.setValue(kMainSplitterKey, m_ui->mainSplitter->saveState());
    settings.setValue(kRightSplitterKey, m_ui->rightSplitter->saveState());
    settings.setValue(QStringLiteral("MainWindow/thumbnails"), m_showThumbnailsAction->isChecked());
    saveOrganiseLayout(settings);
    for (const ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
        const QStringList columns = grid->model().columns();
        const QHeaderView *header = grid->tableView()->horizontalHeader();
        // Starts from the widths already stored, so columns that are hidden or absent this time
        // keep the width they had.
        QVariantMap widths = settings.value(columnWidthsKey(grid)).toMap();
        for (int c = 0; c < columns.size() && c < header->count(); ++c) {
            // Qt reports a hidden section as 0 wide. Storing that would overwrite the real width,
            // so hidden columns are left out.
            if (!header->isSectionHidden(c))
                widths.insert(columns.at(c), header->sectionSize(c));
        }
        settings.setValue(columnWidthsKey(grid), widths);
    }
}

void MainWindow::restoreLayout(const QSettings &settings)
{
    // On a first run the keys are missing and the byte arrays empty. The restore functions then
    // return false and leave the default layout in place.
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    restoreState(settings.value(kStateKey).toByteArray());
    m_ui->mainSplitter->restoreState(settings.value(kMainSplitterKey).toByteArray());
    m_ui->rightSplitter->restoreState(settings.value(kRightSplitterKey).toByteArray());
    m_showThumbnailsAction->setChecked(settings.value(QStringLiteral("MainWindow/thumbnails"), true).toBool());
    restoreOrganiseLayout(settings);
    for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
        const QVariantMap widths = settings.value(columnWidthsKey(grid)).toMap();
        const QStringList columns = grid->model().columns();
        for (int c = 0; c < columns.size(); ++c) {
            // A column without a stored width gives 0 and is left at the grid's own width.
            const int width = widths.value(columns.at(c)).toInt();
            // The grid keeps a width the user gives a column across reloads.
            if (width > 0)
                grid->tableView()->setColumnWidth(c, width);
        }
    }
}

void MainWindow::showError(const QString &text)
{
    m_prompter.information(windowTitle(), text);
}

// ---- listing browser

ListingGrid *MainWindow::activeGrid() const
{
    // Null when the page on top is not a ListingGrid, which is why callers test the result before
    // using it.
    return qobject_cast<ListingGrid *>(m_ui->gridStack->currentWidget());
}

// Finds the key of the focused row so that a refresh can be given it. True with an invalid key
// means there is no grid, true with 0 means no row value was found, and false means that reading
// failed and errorText tells why.
bool MainWindow::focusedKey(QVariant &key, QString &errorText) const
{
    key = QVariant();
    errorText.clear();
    const CategoryTreeItem *node = m_ui->categoryTree->selectedItem();
    // The key column depends on the view code stored with the selected category, and this has to
    // agree with the grid on top. switchView keeps the two in step.
    const ViewCode viewCode = node ? node->record.viewCode : ViewGeneral;
    ListingGrid *view = activeGrid();
    if (!view)
        return true;
    QVariant value;
    if (!view->focusedValue(KeyColumnOfKind(KindOfViewCode(viewCode)), value, errorText))
        return false;
    key = value.isValid() ? QVariant(value.toLongLong()) : QVariant(0);
    return true;
}

bool MainWindow::refreshGrids(QString &errorText)
{
    QVariant key;
    // The key is read first, while the focus is still in place; if it cannot be read, nothing is
    // refreshed.
    return focusedKey(key, errorText) && m_listingModels->refresh(key, AllListingGrids, errorText);
}

void MainWindow::refreshGridsOrReport()
{
    // Every command that changed rows ends here: other programs on a shared
    // store hear of it.
    AnnounceChangedCategories(m_db, {m_ui->categoryTree->selectedCategoryId()});
    QString errorText;
    if (!refreshGrids(errorText))
        showError(errorText);
}

// An empty list with true means that nothing is selected, or that there is no grid. False is kept
// for errors, so callers have to test both the result and the list.
bool MainWindow::selectedListingIds(QList<int> &ids, QString &errorText)
{
    ids.clear();
    ListingGrid *view = activeGrid();
    if (!view)
        return true;
    QStringList values;
    if (!view->collectSelectedValues(QStringLiteral("bID"), values, errorText))
        return false;
    if (values.isEmpty())
        return true;
    // Every selected row must carry its general key: the list is refused
    // whole when one does not.
    QString list;
    // Selected rows 12 and 15 become the text 12,15, which is checked and split into numbers
    // again. A row without a key would leave a gap, as in 12,,15, and toInt would turn that into
    // listing 0.
    if (!CheckedIdList(values.join(QLatin1Char(',')), list, errorText))
        return false;
    for (const QString &id : list.split(QLatin1Char(',')))
        ids << id.toInt();
    return true;
}

// The operation has three ways to end: true refreshes the grids, false with a text shows the text,
// and false with an empty text means there was nothing to do and passes silently.
void MainWindow::runListingOperation(const std::function<bool(QString &)> &operation)
{
    QString errorText;
    if (operation(errorText))
        refreshGridsOrReport();
    else if (!errorText.isEmpty())
        showError(errorText);
}

void MainWindow::openCategoryListings(int categoryId)
{
    QString errorText;
    if (!m_listingModels->open(categoryId, 0, AllListingGrids, errorText))
        showError(errorText);
    // Called directly, since a category without rows may bring no change of focus and the preview
    // would go on showing a listing of the category just left.
    showFocusedDescription(activeGrid());
}

void MainWindow::showFocusedDescription(ListingGrid *grid)
{
    // Only the visible grid drives the preview. A null grid is accepted, so callers can pass
    // activeGrid() unchecked.
    if (!grid || grid != activeGrid())
        return;
    DescriptionPreview *preview = m_ui->preview;
    const bool hasRow = grid->hasFocusedRow();
    QString cell;
    QStringList pictures;
    QVariant listingId;
    if (hasRow) {
        // Each layout names its description column differently, so the name follows the view code
        // of the grid and not that of the category.
        const QString column = grid->viewCode() == ViewGeneral ? QStringLiteral("商品描述")
            : grid->viewCode() == ViewTaobao                   ? QStringLiteral("宝贝描述")
                                                               : QStringLiteral("商品详情");
        // A view without a description column leaves the preview as it is.
        QVariant value;
        QString noSuchColumn;
        if (!grid->focusedValue(column, value, noSuchColumn))
            return;
        cell = value.isNull() ? QString() : value.toString();
        for (const QString &name : grid->model().shownColumns()) {
            QVariant pictureCell;
            // Collects the pictures of all shown picture columns, each name once and in order of
            // first appearance. A cell naming a and b followed by one naming b and c gives a, b,
            // c.
            if (IsPictureColumn(name) && grid->focusedValue(name, pictureCell, noSuchColumn)) {
                for (const QString &picture : PictureNamesOfCell(pictureCell.toString())) {
                    if (!pictures.contains(picture))
                        pictures << picture;
                }
            }
        }
        // If the view has no such column the id stays invalid and counts as 0 below.
        grid->focusedValue(QStringLiteral("bID"), listingId, noSuchColumn);
    }
    // Asks only when the preview is about to leave the edited text: no row any more, another
    // listing, or the same listing with a different description cell. A refresh that comes back to
    // the same row and cell raises no question.
    if (preview->hasUnsavedEdit()
        && (!hasRow || listingId.toInt() != preview->listingId() || cell != preview->descriptionCell())) {
        // Another listing (or none) is about to be shown: its edit is not lost unasked.
        if (m_prompter.question(Prompter::Icon::Question, windowTitle(), tr("宝贝描述已修改，是否保存？"))
            == Prompter::Answer::Yes) {
            // Saved once the grid has finished moving (saving reads the grids again).
            QTimer::singleShot(0, this, [this, id = preview->listingId(), shownCell = preview->descriptionCell(),
                                         html = preview->editedSource()] {
                if (saveDescription(id, shownCell, html)) {
                    refreshGridsOrReport();
                    showFocusedDescription(activeGrid());
                }
            });
        }
        // Clears the mark after either answer. On Yes the text has been copied into the delayed
        // call, and on No it is given up; with the mark still set, the next change of row would
        // ask about the same edit again.
        preview->sourceEditor()->document()->setModified(false);
    }
    if (hasRow)
        preview->showListing(pictures, cell, listingId.toInt());
    else
        preview->clearListing();
}

void MainWindow::saveShownDescription(const QString &html)
{
    DescriptionPreview *preview = m_ui->preview;
    if (!preview->hasListing())
        return;
    // If saving fails the function stops before the mark is cleared, so the text stays in the
    // editor as an unsaved edit and can be saved again.
    if (!saveDescription(preview->listingId(), preview->descriptionCell(), html))
        return;
    preview->sourceEditor()->document()->setModified(false);
    refreshGridsOrReport();
    showFocusedDescription(activeGrid());
}

bool MainWindow::saveDescription(int listingId, const QString &cell, const QString &html)
{
    waitForCheckWrites();
    // The command keeps this callback for later undo and redo. It reads the grids and the preview
    // again after a failure as well, so that the window shows what the store really holds.
    auto restored = [this](bool ok, const QString &errorText) {
        if (!ok)
            showError(errorText);
        refreshGridsOrReport();
        showFocusedDescription(activeGrid());
    };
    QString errorText;
    // apply makes the change first and gives back a command only if that worked; null leaves the
    // undo stack untouched.
    std::unique_ptr<DescriptionEditCommand> command =
        DescriptionEditCommand::apply(m_db, listingId, cell, html, restored, errorText);
    if (!command) {
        showError(errorText);
        return false;
    }
    // The stack takes ownership, hence release(). Pushing drops any commands that were waiting to
    // be redone, and Qt calls redo() at once, which the command has to allow for since the change
    // is already made.
    m_undoStack->push(command.release());
    return true;
}

void MainWindow::applyQuickFilter()
{
    // Stops a run that is still pending, so that a direct call is not followed by a second one.
    // With no category selected the text is only stored in the models.
    m_ui->quickFilterTimer->stop();
    m_listingModels->setQuickFilter(m_ui->quickFilterEdit->text().trimmed());
    if (m_ui->categoryTree->selectedItem())
        refreshGridsOrReport();
}

void MainWindow::selectAllRows()
{
    if (ListingGrid *view = activeGrid())
        view->selectAllRows();
}

void MainWindow::setCheckOfSelectedRows(SelectionMode mode)
{
    ListingGrid *grid = activeGrid();
    // The queue is tried first, and a true result means it has taken the rows over. What follows
    // is the direct way for selections it does not take.
    if (grid && m_ui->categoryTree->selectedItem() && queueCheckOfSelectedRows(*grid, mode))
        return;
    runListingOperation([&](QString &errorText) {
        // Every row of the view: one statement per table over the view's rows.
        QString fromWhere;
        QVariantList values;
        ListingGrid *view = activeGrid();
        // When the view has the general key column and can describe its selection as a statement,
        // the rows are changed in the database without fetching their ids. Otherwise the ids are
        // collected one by one below.
        if (view && view->model().columnIndex(QStringLiteral("bID")) >= 0
            && view->selectedRowsStatement(fromWhere, values)) {
            bool rowsFound = false;
            // A statement that met no rows gives false with an empty error text, so
            // runListingOperation neither refreshes nor reports.
            return m_ui->categoryTree->selectedItem()
                && SetSelectionOfRows(m_db, fromWhere, values, mode, rowsFound, errorText) && rowsFound;
        }
        QList<int> ids;
        if (!selectedListingIds(ids, errorText) || ids.isEmpty() || !m_ui->categoryTree->selectedItem())
            return false;
        return SetSelection(m_db, ids, mode, errorText);
    });
}

void MainWindow::uncheckAllRows()
{
    // An id of 0 means that no category is selected.
    const int id = m_ui->categoryTree->selectedCategoryId();
    if (id == 0 || queueUncheckOfCategory(id))
        return;
    // Checks queued earlier must be written before the clearing. If they came after it, they would
    // set again what the user has just unchecked.
    waitForCheckWrites();
    runListingOperation([&](QString &errorText) { return ClearSelection(m_db, id, errorText); });
}

void MainWindow::deleteSelectedRows()
{
    if (m_prompter.question(Prompter::Icon::Information, windowTitle(), tr("您确定要删除选中的数据吗？"))
        == Prompter::Answer::No)
        return;
    QList<int> ids;
    if (!selectedListingIdsToChange(ids))
        return;
    // The number in the text is what the undo entry will show: three selected listings give 删除 3
    // 条宝贝. The ids are captured by reference, which is fine as the change runs before this call
    // returns.
    runUndoableListingChange(tr("删除 %1 条宝贝").arg(ids.size()), ids,
                             [&](QString &errorText) { return DeleteListings(m_db, ids, errorText); });
}

// False covers three cases: an error, which has been shown, an empty selection, and no selected
// category. Callers simply stop on it.
bool MainWindow::selectedListingIdsToChange(QList<int> &ids)
{
    QString errorText;
    if (!selectedListingIds(ids, errorText)) {
        if (!errorText.isEmpty())
            showError(errorText);
        return false;
    }
    return !ids.isEmpty() && m_ui->categoryTree->selectedItem();
}

// Undo works on two pictures of the same listings, one taken before the change and one after. For
// a deletion the first holds the rows and the second lacks them, and going from one to the other
// gives undo and redo.
bool MainWindow::runUndoableListingChange(const QString &text, const QList<int> &listingIds,
                                          const std::function<bool(QString &)> &change)
{
    // Queued check writes have to land before the first snapshot, or undoing would bring back
    // check marks older than the ones the user saw.
    waitForCheckWrites();
    ListingSnapshot before, after;
    QString errorText;
    // The steps stop at the first failure: without a first snapshot the change is not made at all,
    // and without a second one no undo entry is pushed.
    const bool ok = ListingSnapshot::takeRows(m_db, listingIds, before, errorText) && change(errorText)
        && ListingSnapshot::takeRows(m_db, listingIds, after, errorText);
    if (!ok) {
        if (!errorText.isEmpty())
            showError(errorText);
        return false;
    }
    pushListingChange(text, std::move(before), std::move(after));
    refreshGridsOrReport();
    return true;
}

void MainWindow::pushListingChange(const QString &text, ListingSnapshot before, ListingSnapshot after)
{
    // The snapshots are moved along because they can hold whole rows of many listings. The
    // callback runs when the command later reports an undo or redo, and refreshes only on success.
    m_undoStack->push(new ListingChangeCommand(m_db, text, std::move(before), std::move(after),
                                               [this](bool ok, const QString &errorText) {
                                                   if (ok)
                                                       refreshGridsOrReport();
                                                   else
                                                       showError(errorText);
                                               }));
}

bool MainWindow::writeListingEdits(const QList<ListingFieldEdit> &edits, QString &errorText)
{
    waitForCheckWrites();
    errorText.clear();
    // Besides saving work, this guards edits.first() further down, which needs at least one edit.
    if (edits.isEmpty())
        return true;
    QList<int> ids;
    // Worked out once and used for both snapshots, so that they cover the same columns and can be
    // exchanged for one another.
    const QHash<QString, QStringList> columns = ColumnsReachedByEdits(edits);
    ListingSnapshot before, after;
    // The ids and the old values must be read before ApplyListingEdits overwrites them. If reading
    // fails, nothing is written.
    if (!ListingIdsOfEdits(m_db, edits, ids, errorText)
        || (!ids.isEmpty() && !ListingSnapshot::takeColumns(m_db, ids, columns, before, errorText))
        || !ApplyListingEdits(m_db, edits, errorText))
        return false;
    // A row that belongs to no listing is written but cannot be taken back.
    QString snapshotError;
    // By now the edits are in the store. Failing to take the second snapshot costs only the undo
    // entry, so its error goes into a separate variable and the edit still counts as successful.
    if (!ids.isEmpty() && ListingSnapshot::takeColumns(m_db, ids, columns, after, snapshotError)) {
        const QString text = edits.size() == 1 ? tr("修改“%1”").arg(edits.first().column)
                                                : tr("粘贴 %1 个单元格").arg(edits.size());
        pushListingChange(text, std::move(before), std::move(after));
    }
    // The other views show the listings' other rows: they are read again
    // once the edited view has its row back.
    const QString table = edits.first().table;
    // Delayed until control is back in the event loop, because this function is called from inside
    // the edited model. That model's table is skipped, and the table name is copied since the
    // edits do not outlive the call.
    QTimer::singleShot(0, this, [this, table] {
        for (ListingGrid *grid : {m_ui->generalGrid, m_ui->taobaoGrid, m_ui->paipaiGrid}) {
            QString refreshError;
            if (grid->model().table().compare(table, Qt::CaseInsensitive) != 0 && !grid->model().refresh(refreshError))
                showError(refreshError);
        }
    });
    return true;
}

void MainWindow::openBulkEditDialog()
{
    CategoryTreeItem *node = m_ui->categoryTree->selectedItem();
    ListingGrid *grid = activeGrid();
    if (!node || !grid)
        return;
    QList<int> selected;
    QString errorText;
    // Having nothing selected is allowed: the dialog then gets an empty list together with the
    // category and the table. Only a selection whose ids cannot be read stops the command.
    if (grid->selectedRowCount() > 0 && !selectedListingIds(selected, errorText)) {
        showError(errorText);
        return;
    }
    BulkEditDialog dialog(m_db, this);
    dialog.setListings(node->record.id, grid->model().table(), selected);
    if (!runDialog(dialog))
        return;
    BulkChange change;
    if (!dialog.change(change, errorText))
        return;
    // Target and change are read from the closed dialog, which still exists because it is a local
    // object.
    const BulkEditTarget target = dialog.target();
    const QHash<QString, QStringList> columns = ColumnsReachedByBulkChange(change);
    QList<int> ids;
    ListingSnapshot before, after;
    int changed = 0;
    // The ids are fixed before the edit, because the edit may alter the very values by which rows
    // were picked. Both snapshots then cover the same listings.
    if (!BulkEditListingIds(m_db, target, ids, errorText)
        || !ListingSnapshot::takeColumns(m_db, ids, columns, before, errorText)
        || !ApplyBulkEdit(m_db, target, change, changed, errorText)
        || !ListingSnapshot::takeColumns(m_db, ids, columns, after, errorText)) {
        showError(errorText);
        refreshGridsOrReport();
        return;
    }
    // A change that altered no listing leaves no entry to undo, but the grids are refreshed and
    // the count of 0 is reported all the same.
    if (changed > 0)
        pushListingChange(tr("批量修改 %1 条宝贝").arg(changed), std::move(before), std::move(after));
    refreshGridsOrReport();
    statusBar()->showMessage(tr("已修改 %1 条宝贝").arg(changed), 8000);
}

void MainWindow::refreshListings()
{
    // Pictures put into the store meanwhile show too.
    m_ui->thumbnails->clear();
    if (m_ui->categoryTree->selectedItem())
        refreshGridsOrReport();
}

// Shows the selected category in another layout. Without a selected category the visible grid
// stays as it is.
void MainWindow::switchView(DataKind dataKind, ViewCode viewCode, ListingGrid *grid)
{
    CategoryTreeItem *node = m_ui->categoryTree->selectedItem();
    if (!node)
        return;
    QString errorText;
    bool hasRows = true;
    if (!HasListings(m_db, dataKind, node->record.id, hasRows, errorText)) {
        showError(errorText);
        return;
    }
    // The refresh comes while the old view code and the old grid are both still in place, so
    // focusedKey reads the key column that belongs to the visible grid.
    if (!hasRows) {
        // The first view of a layout builds its rows from the general rows.
        if (!ConvertFromGeneral(m_db, dataKind, node->record.id, errorText))
            showError(errorText);
        refreshGridsOrReport();
    }
    // Stored with the category first, since focusedKey reads the key column from here; from the
    // next line on the new grid is the active one and must match it.
    node->record.viewCode = viewCode;
    m_ui->gridStack->setCurrentWidget(grid);
    showFocusedDescription(grid);
}

// ---- category commands that reach the grids

void MainWindow::deleteCategory()
{
    // The key is filled by the callback during the deletion and stays 0 if the callback does not
    // set it.
    QVariant key = 0;
    // The key is taken while the category is still selected.
    if (m_ui->categoryTree->deleteCategory([&](QString &errorText) { return focusedKey(key, errorText); })) {
        // The undo entries may concern listings that went with the category, so none of them is
        // kept.
        m_undoStack->clear();
        QString errorText;
        // Refreshes with the key taken earlier. refreshGrids would read a new one from whatever is
        // selected after the deletion. The clearing command below keeps its category and can use
        // the ordinary refresh.
        if (!m_listingModels->refresh(key, AllListingGrids, errorText))
            showError(errorText);
    }
}

void MainWindow::clearCategoryListings()
{
    if (m_ui->categoryTree->clearCategoryListings()) {
        m_undoStack->clear();
        refreshGridsOrReport();
    }
}
