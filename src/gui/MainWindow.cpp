#include "gui/MainWindow.h"

#include "gui/import/ImportDialog.h"
#include "gui/DialogPrompter.h"
#include "gui/CategoryNameDialog.h"
#include "gui/GridParts.h"
#include "gui/HelpPages.h"
#include "gui/ListingGrid.h"
#include "gui/ScreenshotTour.h"
#include "gui/AppStyle.h"
#include "core/settings/AppSettings.h"
#include "gui/export/ExportDialog.h"
#include "core/store/Category.h"
#include "gui/CategoryTree.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/SqlGridModel.h"
#include "core/store/ListingViews.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStringDecoder>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

MainWindow::WindowOpener &exportOpener()
{
    static MainWindow::WindowOpener opener;
    return opener;
}

MainWindow::WindowOpener &setDbOpener()
{
    static MainWindow::WindowOpener opener;
    return opener;
}

// The preview shows local description files only: nothing is fetched from
// the network and no script runs (QTextBrowser runs none).
class DescriptionBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (!name.isLocalFile() && !name.isRelative())
            return QVariant();
        return QTextBrowser::loadResource(type, name);
    }
};

QString decodeDescription(const QByteArray &bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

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
    window->addAction(action);
    return action;
}

// A stand-in shown disabled on menus and toolbars for an action that stays
// active (its key still works).
QAction *disabledCopy(QObject *owner, QAction *action, const QString &caption)
{
    auto *copy = new QAction(action->icon(), caption, owner);
    copy->setObjectName(action->objectName() + QStringLiteral("Shown"));
    copy->setEnabled(false);
    return copy;
}

QToolButton *toolButton(QToolBar *bar, QAction *action, const QString &caption, bool enabled = true)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setText(caption);
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip());
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    bar->addWidget(button);
    return button;
}

} // namespace

void MainWindow::setExportWindowOpener(WindowOpener opener)
{
    exportOpener() = std::move(opener);
}

void MainWindow::setSetDbWindowOpener(WindowOpener opener)
{
    setDbOpener() = std::move(opener);
}

MainWindow::MainWindow(Database &dm, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_listingModels(new ListingModels(dm, this)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("MainFrm"));
    m_dialogRunner = [](QDialog &dialog) { return dialog.exec(); };
    FormCreate();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

QAction *MainWindow::actionOfKey(const QKeySequence &key) const
{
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
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::AltModifier || key->isAutoRepeat())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    QAction *action = actionOfKey(QKeySequence(key->keyCombination()));
    if (!action)
        return false;
    event->accept();
    if (event->type() == QEvent::KeyPress)
        action->trigger();
    return true;
}

// ---- creation

void MainWindow::FormCreate()
{
    setWindowTitle(MainCaption());
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    setFont(SongFont(12));
    createActions();
    createCentralArea();
    // A file dropped on the read-only preview goes to the window too.
    WebBrowser->setAcceptDrops(false);
    createMenusAndToolbars();
    createStatusBarAndTray();
    resize(984, 662 + menuBar()->sizeHint().height() + tbStandard->sizeHint().height()
                    + statusBar()->sizeHint().height());
    if (const QScreen *screen = QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The store: create DB2.MDB when missing, open it, add missing tables.
    QString errorText;
    if (!DataFolder::ensureExists(errorText)) {
        const QString text = FatalErrorText(QStringLiteral("创建数据库失败，错误信息："), errorText);
        if (!ReportStartupFailure(false, text))
            return;
    }
    const QString path = DataFolder::databasePath();
    if (!QFileInfo::exists(path)) {
        const bool created = CreateDatabaseFile(path, errorText);
        if (!ReportStartupFailure(created, errorText))
            return;
    }
    const bool opened = OpenDatabase(m_dm, path, errorText);
    if (!ReportStartupFailure(opened, errorText))
        return;
    QStringList names;
    bool tablesOk = ListStoreTables(names, errorText);
    if (tablesOk)
        tablesOk = CreateMissingTables(m_dm, names, errorText);
    if (!ReportStartupFailure(tablesOk, errorText))
        return;

    if (!LoadSettings(SettingsAll, errorText)) {
        m_startupFailed = true;
        m_prompter.error(windowTitle(),
                         QStringLiteral("初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
                             + MakerContactLines());
        return;
    }

    LoadMainData();
    cxGrid->setCurrentWidget(grdBase);
}

bool MainWindow::ReportStartupFailure(bool succeeded, const QString &errorText)
{
    if (succeeded || errorText.isEmpty())
        return true;
    m_startupFailed = true;
    if (m_prompter.question(Prompter::Icon::Question, windowTitle(), errorText) == Prompter::Answer::Yes)
        openHelpPage(QStringLiteral("/help/UnRegisterOLEDB.asp"));
    return false;
}

void MainWindow::LoadMainData()
{
    try {
        ReloadCategoryTree(m_dm, tvwCat, m_treeReady);
        if (tvwCat->topLevelItemCount() > 0) {
            SelectTreeNodeByID(FirstRootCategoryID);
            if (const Category *record = CategoryOf(tvwCat->currentItem()))
                m_listingModels->open(QString::number(record->id), 0, AllListingGrids);
        }
    } catch (const StoreError &e) {
        m_prompter.information(windowTitle(), QStringLiteral("打开界面数据失败，原因：") + e.text());
    }
}

void MainWindow::SelectTreeNodeByID(int id)
{
    m_treeReady = false;
    for (QTreeWidgetItemIterator it(tvwCat); *it; ++it) {
        const Category *record = CategoryOf(*it);
        if (record && record->id == id) {
            tvwCat->setCurrentItem(*it);
            break;
        }
    }
    m_treeReady = true;
}

void MainWindow::createActions()
{
    const QKeySequence none;
    actSys = makeAction(this, "actSys", QStringLiteral("系统(&S)"));
    actOper = makeAction(this, "actOper", QStringLiteral("操作(&O)"));
    actRedact = makeAction(this, "actRedact", QStringLiteral("编辑(&E)"));
    actView = makeAction(this, "actView", QStringLiteral("视图(&V)"));
    actTool = makeAction(this, "actTool", QStringLiteral("工具(&T)"));
    actMenuHelp = makeAction(this, "actMenuHelp", QStringLiteral("帮助(&H)"));

    actCatAdd = makeAction(this, "actCatAdd", QStringLiteral("添加(&A)"), QKeySequence(QStringLiteral("Alt+A")),
                           QStringLiteral("添加分类"));
    ActCatEdit = makeAction(this, "ActCatEdit", QStringLiteral("修改(&E)"), QKeySequence(QStringLiteral("Alt+E")),
                            QStringLiteral("修改分类"));
    ActCatCopy = makeAction(this, "ActCatCopy", QStringLiteral("复制(&C)"), QKeySequence(QStringLiteral("Alt+C")),
                            QStringLiteral("复制分类"));
    ActCatDel = makeAction(this, "ActCatDel", QStringLiteral("删除(&D)"), QKeySequence(QStringLiteral("Alt+D")),
                           QStringLiteral("删除分类"));
    ActCatChild = makeAction(this, "ActCatChild", QStringLiteral("添加子分类(&Z)"),
                             QKeySequence(QStringLiteral("Alt+Z")), QStringLiteral("添加子分类"));
    ActCatClear = makeAction(this, "ActCatClear", QStringLiteral("清空数据(&Q)"),
                             QKeySequence(QStringLiteral("Alt+Q")), QStringLiteral("清空数据"));

    actExportDat = makeAction(this, "actExportDat", QStringLiteral("导出数据(&D)"), QKeySequence(QStringLiteral("Ctrl+D")));
    actImportTB = makeAction(this, "actImportTB", QStringLiteral("导入淘宝CSV文件(&B)"),
                             QKeySequence(QStringLiteral("Ctrl+B")));
    actImportPP = makeAction(this, "actImportPP", QStringLiteral("导入拍拍CSV文件(&P)"),
                             QKeySequence(QStringLiteral("Ctrl+P")));
    // Ctrl+S belongs to the database settings.
    actImportYA = makeAction(this, "actImportYA", QStringLiteral("导入有啊CSV文件(&Y)"), none);
    // Ctrl+A selects the grid's rows (a text box being edited keeps its own Ctrl+A).
    actSelectAll = makeAction(this, "actSelectAll", QStringLiteral("全选(&A)"), QKeySequence(QStringLiteral("Ctrl+A")));
    // Ctrl+O checks the selected rows; the options entry keeps no key.
    actCheck = makeAction(this, "actCheck", QStringLiteral("勾选(&O)"), QKeySequence(QStringLiteral("Ctrl+O")));
    // Ctrl+U unchecks them, next to Ctrl+O and Ctrl+I.
    actCanCheck = makeAction(this, "actCanCheck", QStringLiteral("取消勾选(&U)"), QKeySequence(QStringLiteral("Ctrl+U")));
    actRevCheck = makeAction(this, "actRevCheck", QStringLiteral("反向勾选(&U)"), QKeySequence(Qt::Key_Space));
    actCanAllCheck = makeAction(this, "actCanAllCheck", QStringLiteral("取消所有勾选(&I)"),
                                QKeySequence(QStringLiteral("Ctrl+I")));
    actRefreshData = makeAction(this, "actRefreshData", QStringLiteral("&R刷新数据"));
    actBrowseBase = makeAction(this, "actBrowseBase", QStringLiteral("浏览通用数据格式(&U)"), none);
    actBrowseTB = makeAction(this, "actBrowseTB", QStringLiteral("浏览淘宝数据(&L)"), QKeySequence(QStringLiteral("Ctrl+L")));
    actBrowsePP = makeAction(this, "actBrowsePP", QStringLiteral("浏览拍拍数据(&R)"), QKeySequence(QStringLiteral("Ctrl+R")));
    ActSetDb = makeAction(this, "ActSetDb", QStringLiteral("数据库配置(&S)"), QKeySequence(QStringLiteral("Ctrl+S")));
    actMini = makeAction(this, "actMini", QStringLiteral("&M最小化"));
    actExit = makeAction(this, "actExit", QStringLiteral("&X退出"));
    // Ctrl+X is Cut: a seller pressing it in a cell must not end the program.
    ActSysExit = makeAction(this, "ActSysExit", QStringLiteral("退出(&X)"), none);
    ActHelp = makeAction(this, "ActHelp", QStringLiteral("使用帮助(&H)"));
    ActAbout = makeAction(this, "ActAbout", QStringLiteral("关于(&A)..."));
    actBrowseYA = makeAction(this, "actBrowseYA", QStringLiteral("浏览有啊数据(&Y)"), QKeySequence(QStringLiteral("Ctrl+Y")));
    actImportES = makeAction(this, "actImportES", QStringLiteral("导入EcShop数据文件(&E)"),
                             QKeySequence(QStringLiteral("Ctrl+E")));
    actCheckDelete = makeAction(this, "actCheckDelete", QStringLiteral("删除勾选的数据(&K)"),
                                QKeySequence(QStringLiteral("Ctrl+K")));
    ActOption = makeAction(this, "ActOption", QStringLiteral("选项(&O)"), none);
    ActDbBak = makeAction(this, "ActDbBak", QStringLiteral("备份数据库(&B)"), none);
    ActDbRes = makeAction(this, "ActDbRes", QStringLiteral("还原数据库(&R)"));
    actMode = makeAction(this, "actMode", QStringLiteral("&M编辑模式"));
    actWinCut = makeAction(this, "actWinCut", QStringLiteral("剪切(&X)"), QKeySequence(QStringLiteral("Ctrl+X")));
    actWinCopy = makeAction(this, "actWinCopy", QStringLiteral("复制(&C)"), QKeySequence(QStringLiteral("Ctrl+C")));
    actWinPaste = makeAction(this, "actWinPaste", QStringLiteral("粘帖(&P)"), QKeySequence(QStringLiteral("Ctrl+V")));
    actWinDelete = makeAction(this, "actWinDelete", QStringLiteral("删除(&D)"), QKeySequence(Qt::Key_Delete));
    actWinSelAll = makeAction(this, "actWinSelAll", QStringLiteral("全选(&A)"), none);

    QStyle *s = style();
    actImportTB->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    actImportPP->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    actImportYA->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    actExportDat->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ActSysExit->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    ActSetDb->setIcon(s->standardIcon(QStyle::SP_DriveHDIcon));
    ActHelp->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
    actCatAdd->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ActCatChild->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ActCatEdit->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ActCatCopy->setIcon(s->standardIcon(QStyle::SP_FileLinkIcon));
    ActCatDel->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ActCatClear->setIcon(s->standardIcon(QStyle::SP_DialogResetButton));

    connect(actCatAdd, &QAction::triggered, this, &MainWindow::actCatAddExecute);
    connect(ActCatEdit, &QAction::triggered, this, &MainWindow::ActCatEditExecute);
    connect(ActCatCopy, &QAction::triggered, this, &MainWindow::ActCatCopyExecute);
    connect(ActCatDel, &QAction::triggered, this, &MainWindow::ActCatDelExecute);
    connect(ActCatChild, &QAction::triggered, this, &MainWindow::ActCatChildExecute);
    connect(ActCatClear, &QAction::triggered, this, &MainWindow::ActCatClearExecute);
    connect(actExportDat, &QAction::triggered, this, &MainWindow::OpenExportWindow);
    connect(actImportTB, &QAction::triggered, this, [this] {
        OpenImportWindow(1, ImportWindowCaption(1));
    });
    connect(actImportPP, &QAction::triggered, this, [this] {
        OpenImportWindow(3, ImportWindowCaption(3));
    });
    connect(actImportYA, &QAction::triggered, this, [this] {
        OpenImportWindow(4, ImportWindowCaption(4));
    });
    connect(actSelectAll, &QAction::triggered, this, &MainWindow::actSelectAllExecute);
    connect(actCheck, &QAction::triggered, this, [this] { SetCheckOfSelectedRows(0); });
    connect(actRevCheck, &QAction::triggered, this, [this] { SetCheckOfSelectedRows(1); });
    connect(actCanCheck, &QAction::triggered, this, [this] { SetCheckOfSelectedRows(2); });
    connect(actCanAllCheck, &QAction::triggered, this, &MainWindow::actCanAllCheckExecute);
    connect(actRefreshData, &QAction::triggered, this, &MainWindow::actRefreshDataExecute);
    connect(actBrowseBase, &QAction::triggered, this, [this] { SwitchBrowseKind(0, 1, grdBase); });
    connect(actBrowseTB, &QAction::triggered, this, [this] { SwitchBrowseKind(1, 2, grdBaby); });
    connect(actBrowsePP, &QAction::triggered, this, [this] { SwitchBrowseKind(3, 3, grdPP); });
    connect(ActSetDb, &QAction::triggered, this, &MainWindow::OpenSetDbWindow);
    connect(actMini, &QAction::triggered, this, &MainWindow::MinimizeToTray);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(ActSysExit, &QAction::triggered, this, &QWidget::close);
    connect(ActHelp, &QAction::triggered, this,
            [this] { openHelpPage(QStringLiteral("/help/") + ProductTitle() + QStringLiteral("_Help.asp")); });
    connect(ActAbout, &QAction::triggered, this,
            [this] { openHelpPage(QStringLiteral("/help/") + ProductTitle() + QStringLiteral("_about.asp")); });
}

void MainWindow::createMenusAndToolbars()
{
    QMenuBar *bar = menuBar();
    auto addMenu = [bar](QAction *title) {
        QMenu *menu = bar->addMenu(title->text());
        menu->setObjectName(title->objectName() + QStringLiteral("Menu"));
        return menu;
    };
    QMenu *system = addMenu(actSys);
    system->addAction(ActSetDb);
    system->addSeparator();
    system->addAction(ActSysExit);

    QMenu *operate = addMenu(actOper);
    operate->addAction(actImportTB);
    operate->addAction(actImportPP);
    operate->addAction(disabledCopy(this, actImportYA, actImportYA->text()));
    operate->addSeparator();
    operate->addAction(actExportDat);

    QMenu *edit = addMenu(actRedact);
    edit->addAction(actSelectAll);
    edit->addSeparator();
    edit->addAction(actCheck);
    edit->addAction(actCanCheck);
    edit->addAction(actRevCheck);
    edit->addAction(actCanAllCheck);

    QMenu *view = addMenu(actView);
    view->addAction(actBrowseTB);
    view->addAction(actBrowsePP);
    view->addAction(disabledCopy(this, actBrowseYA, actBrowseYA->text()));
    view->addAction(actBrowseBase);

    QMenu *tools = addMenu(actTool);
    tools->addAction(ActOption);
    tools->menuAction()->setVisible(false);

    QMenu *help = addMenu(actMenuHelp);
    help->addAction(ActHelp);
    help->addSeparator();
    help->addAction(ActAbout);

    auto makeBar = [this](const QString &name) {
        QToolBar *toolBar = addToolBar(name);
        toolBar->setObjectName(name);
        toolBar->setIconSize(QSize(16, 16));
        toolBar->setMovable(false);
        toolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; border: none; padding: 0px 4px 0px 0px; }"
                                              " QToolButton { padding: 1px 2px; } QLabel { padding: 0px 3px; }"));
        return toolBar;
    };
    tbStandard = makeBar(QStringLiteral("Standard"));
    tbStandard->addWidget(new QLabel(QStringLiteral("导入文件"), tbStandard));
    toolButton(tbStandard, actImportTB, QStringLiteral("淘宝助理"));
    toolButton(tbStandard, actImportPP, QStringLiteral("拍拍助理"));
    toolButton(tbStandard, actImportYA, QStringLiteral("有啊助理"), false);

    tbOther = makeBar(QStringLiteral("Other"));
    // Alt+D belongs to the category delete and Alt+R to "拍拍(&R)": these
    // buttons show their letters but take no key.
    toolButton(tbOther, actExportDat, QStringLiteral("&D导出数据"))->setShortcut(QKeySequence());
    toolButton(tbOther, actRefreshData, actRefreshData->text())->setShortcut(QKeySequence());
    auto *deleteButton = new QToolButton(tbOther);
    deleteButton->setObjectName(QStringLiteral("btnDelete"));
    deleteButton->setText(QStringLiteral("&D删除"));
    deleteButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    deleteButton->setAutoRaise(true);
    deleteButton->setShortcut(QKeySequence());
    connect(deleteButton, &QToolButton::clicked, this, &MainWindow::actDeleteExecute);
    tbOther->addWidget(deleteButton);

    tbBrowse = makeBar(QStringLiteral("Browse"));
    tbBrowse->addWidget(new QLabel(QStringLiteral("浏览数据"), tbBrowse));
    toolButton(tbBrowse, actBrowseTB, QStringLiteral("淘宝(&L)"));
    toolButton(tbBrowse, actBrowsePP, QStringLiteral("拍拍(&R)"));
    toolButton(tbBrowse, actBrowseYA, QStringLiteral("有啊(&Y)"), false);
    toolButton(tbBrowse, actBrowseBase, QStringLiteral("通用(&U)"));

    tbSystem = makeBar(QStringLiteral("System"));
    toolButton(tbSystem, actMini, actMini->text());
    toolButton(tbSystem, actExit, actExit->text());

    pmCat = new QMenu(this);
    pmCat->setObjectName(QStringLiteral("pmCat"));
    for (QAction *action : {actCatAdd, ActCatEdit, ActCatChild, ActCatCopy, ActCatDel, ActCatClear})
        pmCat->addAction(action);
    tvwCat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvwCat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmCat->exec(tvwCat->viewport()->mapToGlobal(pos)); });

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addAction(actSelectAll);
    pmGrid->addSeparator();
    for (QAction *action : {actCheck, actRevCheck, actCanCheck, actCanAllCheck})
        pmGrid->addAction(action);
    for (ListingGrid *grid : {grdBase, grdBaby, grdPP}) {
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(grid->tableView()),
                                        static_cast<QAbstractItemView *>(grid->groupedView())}) {
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(view, &QWidget::customContextMenuRequested, this,
                    [this, view](const QPoint &pos) { pmGrid->exec(view->viewport()->mapToGlobal(pos)); });
        }
    }
}

void MainWindow::createCentralArea()
{
    // Left: the category toolbar above the tree.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    tbCatOper = new QToolBar(QStringLiteral("CatOper"), left);
    tbCatOper->setObjectName(QStringLiteral("CatOper"));
    tbCatOper->setMovable(false);
    tbCatOper->setFloatable(false);
    tbCatOper->setIconSize(QSize(16, 16));
    tbCatOper->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbCatOper->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; } QToolButton { padding: 1px; }"));
    for (QAction *action : {actCatAdd, ActCatEdit, ActCatChild, ActCatCopy, ActCatDel, ActCatClear})
        tbCatOper->addAction(action);
    tvwCat = new QTreeWidget(left);
    tvwCat->setObjectName(QStringLiteral("tvwCat"));
    tvwCat->setHeaderHidden(true);
    tvwCat->setIndentation(27);
    tvwCat->setFont(SongFont(14));
    tvwCat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwCat->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(tvwCat, &QTreeWidget::currentItemChanged, this, &MainWindow::tvwCatChange);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(tbCatOper);
    leftLayout->addWidget(tvwCat, 1);

    // Right: quick filter and the grid above the description preview.
    auto *gridArea = new QWidget(this);
    edtQuickFilter = new QLineEdit(gridArea);
    edtQuickFilter->setObjectName(QStringLiteral("edtQuickFilter"));
    edtQuickFilter->setPlaceholderText(QStringLiteral("快速查找：输入宝贝名称或商家编码"));
    edtQuickFilter->setClearButtonEnabled(true);
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(250);
    connect(edtQuickFilter, &QLineEdit::textChanged, m_filterTimer, qOverload<>(&QTimer::start));
    connect(m_filterTimer, &QTimer::timeout, this, &MainWindow::applyQuickFilter);

    cxGrid = new QStackedWidget(gridArea);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setFont(SongFont(13));
    grdBase = new ListingGrid(m_dm, m_listingModels->general(), 1, cxGrid);
    grdBase->setObjectName(QStringLiteral("cxgrdbtblvw_Base"));
    grdBase->setSelectionColor(QColor(0, 128, 0), Qt::white);
    grdBase->setEnterMovesToNextCell(true);
    grdBaby = new ListingGrid(m_dm, m_listingModels->taobao(), 2, cxGrid);
    grdBaby->setObjectName(QStringLiteral("cxgrdbtblvw_Baby"));
    grdPP = new ListingGrid(m_dm, m_listingModels->paipai(), 3, cxGrid);
    grdPP->setObjectName(QStringLiteral("cxgrdbtblvw_PP"));
    grdPP->setSelectionColor(QColor(255, 128, 255), Qt::black);
    auto *youa = new QWidget(cxGrid); // the Youa level: no columns, never shown
    youa->setObjectName(QStringLiteral("cxgrdbtblvw_YA"));
    for (QWidget *level : {static_cast<QWidget *>(grdBase), static_cast<QWidget *>(grdBaby),
                           static_cast<QWidget *>(grdPP), youa})
        cxGrid->addWidget(level);
    for (ListingGrid *grid : {grdBase, grdBaby, grdPP}) {
        connect(grid, &ListingGrid::focusedRecordChanged, this, [this, grid] { onFocusedRecordChanged(grid); });
        connect(grid, &ListingGrid::errorOccurred, this, &MainWindow::showError);
    }
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->addWidget(edtQuickFilter);
    gridLayout->addWidget(cxGrid, 1);

    gbDescription = new QGroupBox(QStringLiteral("宝贝描述"), this);
    gbDescription->setObjectName(QStringLiteral("gbDescription"));
    WebBrowser = new DescriptionBrowser(gbDescription);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    auto *descLayout = new QVBoxLayout(gbDescription);
    descLayout->setContentsMargins(2, 2, 2, 2);
    descLayout->addWidget(WebBrowser);

    m_rightSplitter = new QSplitter(Qt::Vertical, this);
    m_rightSplitter->addWidget(gridArea);
    m_rightSplitter->addWidget(gbDescription);
    m_rightSplitter->setStretchFactor(0, 1);
    m_rightSplitter->setSizes({500, 161});

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->addWidget(left);
    m_mainSplitter->addWidget(m_rightSplitter);
    m_mainSplitter->setStretchFactor(1, 1);
    m_mainSplitter->setSizes({146, 838});
    setCentralWidget(m_mainSplitter);
}

void MainWindow::createStatusBarAndTray()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    const int widths[3] = {400, 195, 0};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFrameShape(QFrame::StyledPanel);
        if (widths[i] > 0)
            StatusPanel[i]->setFixedWidth(widths[i]);
        bar->addWidget(StatusPanel[i], widths[i] > 0 ? 0 : 1);
    }

    IconPM = new QMenu(this);
    IconPM->setObjectName(QStringLiteral("IconPM"));
    IconPM->addAction(QStringLiteral("显示主界面"), this, &MainWindow::RestoreFromTray);
    // Ends the program at once, without the close handler.
    IconPM->addAction(QStringLiteral("退出(&X)"), qApp, &QCoreApplication::quit);
    trayIcon = new QSystemTrayIcon(AppIcon(), this);
    trayIcon->setToolTip(windowTitle());
    trayIcon->setContextMenu(IconPM);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            RestoreFromTray();
    });
}

// ---- window events

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    StatusPanel[1]->setText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                            + locale.toString(now.time(), QLocale::LongFormat));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_dm.close();
    event->accept();
    QMainWindow::closeEvent(event);
    // The main window: closing it ends the program (the notification-area
    // icon keeps the application from quitting on its own when hidden).
    QCoreApplication::quit();
}

// ---- notification area

void MainWindow::MinimizeToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No notification area: a normal minimise keeps a way back.
        showMinimized();
        return;
    }
    trayIcon->show();
    hide();
    trayIcon->showMessage(QStringLiteral("提示！已经最小化到这里。"),
                          windowTitle() + QStringLiteral(" - ") + QStringLiteral(" Ferrymark"),
                          QSystemTrayIcon::Information, 10000);
}

void MainWindow::RestoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
    // Showing an empty message replaces the balloon; the icon stays.
    if (trayIcon->isVisible())
        trayIcon->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
}

// ---- other windows

void MainWindow::OpenImportWindow(int dataKind, const QString &caption, const QString &droppedPath)
{
    // After a successful import the tree shows the imported category.
    ImportDialog frm(m_dm, m_prompter, dataKind, caption, this);
    connect(&frm, &ImportDialog::categoryImported, this, [this](int categoryId) {
        ReloadCategoryTree(m_dm, tvwCat, m_treeReady);
        SelectCategoryNode(categoryId, tvwCat);
    });
    frm.setMainCaption(windowTitle());
    if (!droppedPath.isEmpty())
        frm.presetPath(droppedPath);
    runDialog(frm);
}

bool MainWindow::OpenDroppedPath(const QString &path)
{
    const int kind = DroppedImportKind(path);
    if (kind == 0)
        return false;
    OpenImportWindow(kind, ImportWindowCaption(kind), path);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() && DroppedImportKind(urls.first().toLocalFile()) != 0)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    if (DroppedImportKind(path) == 0)
        return;
    event->acceptProposedAction();
    // The window opens after the drop has finished, so the file manager the
    // drag came from is not kept waiting on a modal window.
    QTimer::singleShot(0, this, [this, path] { OpenDroppedPath(path); });
}

bool OpenExportDataWindow(MainWindow &main)
{
    const CategoryTreeItem *node = main.selectedNode();
    ExportDialog window(main.dm(), main.prompter(), main.windowTitle(), node ? node->record.id : 0, &main);
    main.runDialog(window);
    return false;
}

void MainWindow::OpenExportWindow()
{
    if (exportOpener())
        exportOpener()(*this);
}

void MainWindow::OpenSetDbWindow()
{
    if (setDbOpener() && setDbOpener()(*this))
        LoadMainData();
}

void MainWindow::openHelpPage(const QString &pagePath)
{
    m_prompter.openUrl(HelpPageUrl(pagePath));
}

bool MainWindow::runDialog(QDialog &dialog)
{
    return m_dialogRunner(dialog) == QDialog::Accepted;
}

void MainWindow::showError(const QString &text)
{
    m_prompter.information(windowTitle(), text);
}

void MainWindow::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const StoreError &e) {
        showError(e.text());
    }
}

// ---- listing browser

CategoryTreeItem *MainWindow::selectedNode() const
{
    return dynamic_cast<CategoryTreeItem *>(tvwCat->currentItem());
}

ListingGrid *MainWindow::ActiveView() const
{
    return qobject_cast<ListingGrid *>(cxGrid->currentWidget());
}

QVariant MainWindow::FocusedKey() const
{
    const CategoryTreeItem *node = selectedNode();
    const int viewCode = node ? node->record.viewCode : 1;
    ListingGrid *view = ActiveView();
    if (!view)
        return QVariant();
    const QVariant key = view->focusedValue(KeyColumnOfKind(KindOfViewCode(viewCode)));
    return key.isValid() ? QVariant(key.toLongLong()) : QVariant(0);
}

void MainWindow::tvwCatChange()
{
    if (!m_treeReady || tvwCat->topLevelItemCount() == 0)
        return;
    const CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    guarded([&] { m_listingModels->open(QString::number(node->record.id), 0, AllListingGrids); });
}

void MainWindow::onFocusedRecordChanged(ListingGrid *grid)
{
    const CategoryTreeItem *node = selectedNode();
    if (!node || node->record.viewCode != grid->viewCode())
        return;
    const QString column = grid->viewCode() == 1 ? QStringLiteral("商品描述")
        : grid->viewCode() == 2                  ? QStringLiteral("宝贝描述")
                                                 : QStringLiteral("商品详情");
    QVariant value;
    try {
        value = grid->focusedValue(column);
    } catch (const StoreError &) {
        return;
    }
    showDescription(value.isNull() ? QString() : value.toString());
}

void MainWindow::showDescription(const QString &source)
{
    m_previewSource = source;
    const QString path = source.trimmed();
    const QFileInfo info(path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path);
    if (!path.isEmpty() && info.isAbsolute() && info.isFile()) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            WebBrowser->document()->setBaseUrl(QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/')));
            WebBrowser->setHtml(decodeDescription(file.readAll()));
            return;
        }
    }
    // Not a file: the text itself (a description kept in the cell).
    WebBrowser->document()->setBaseUrl(QUrl());
    if (Qt::mightBeRichText(source))
        WebBrowser->setHtml(source);
    else
        WebBrowser->setPlainText(source);
}

void MainWindow::applyQuickFilter()
{
    m_filterTimer->stop();
    m_listingModels->setQuickFilter(edtQuickFilter->text().trimmed());
    if (!selectedNode())
        return;
    guarded([&] { m_listingModels->refresh(FocusedKey(), AllListingGrids); });
}

void MainWindow::actSelectAllExecute()
{
    if (ListingGrid *view = ActiveView())
        view->selectAllRows();
}

void MainWindow::SetCheckOfSelectedRows(int mode)
{
    guarded([&] {
        ListingGrid *view = ActiveView();
        if (!view)
            return;
        const QStringList ids = view->collectSelectedValues(QStringLiteral("bID"));
        if (ids.isEmpty() || !selectedNode())
            return;
        if (SetSelection(m_dm, ids.join(QLatin1Char(',')), mode, m_lastError))
            m_listingModels->refresh(FocusedKey(), AllListingGrids);
    });
}

void MainWindow::actCanAllCheckExecute()
{
    guarded([&] {
        const CategoryTreeItem *node = selectedNode();
        if (!node)
            return;
        if (ClearSelection(m_dm, node->record.id, m_lastError))
            m_listingModels->refresh(FocusedKey(), AllListingGrids);
    });
}

void MainWindow::actDeleteExecute()
{
    if (m_prompter.question(Prompter::Icon::Information, windowTitle(), QStringLiteral("您确定要删除选中的数据吗？"))
        == Prompter::Answer::No)
        return;
    guarded([&] {
        ListingGrid *view = ActiveView();
        if (!view)
            return;
        const QStringList ids = view->collectSelectedValues(QStringLiteral("bID"));
        if (ids.isEmpty() || !selectedNode())
            return;
        if (DeleteListings(m_dm, ids.join(QLatin1Char(',')), m_lastError))
            m_listingModels->refresh(FocusedKey(), AllListingGrids);
    });
}

void MainWindow::actRefreshDataExecute()
{
    guarded([&] {
        if (selectedNode())
            m_listingModels->refresh(FocusedKey(), AllListingGrids);
    });
}

void MainWindow::SwitchBrowseKind(int dataKind, int viewCode, ListingGrid *level)
{
    CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    guarded([&] {
        if (!HasListings(m_dm, dataKind, node->record.id)) {
            QString ignored;
            ConvertFromGeneral(m_dm, dataKind, node->record.id, ignored);
            m_listingModels->refresh(FocusedKey(), AllListingGrids);
        }
        node->record.viewCode = viewCode;
        cxGrid->setCurrentWidget(level);
    });
}

// ---- category commands

void MainWindow::actCatAddExecute()
{
    CategoryNameDialog dialog(m_prompter, this);
    dialog.setWindowTitle(QStringLiteral("添加数据分类"));
    if (!runDialog(dialog))
        return;
    QTreeWidgetItem *node = tvwCat->currentItem();
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    try {
        AddCategoryNode(m_dm, dialog.categoryName(), tvwCat, parent);
    } catch (const StoreError &e) {
        m_prompter.information(windowTitle(), QStringLiteral("添加数据分类失败，原因：") + e.text());
    }
}

void MainWindow::ActCatChildExecute()
{
    QTreeWidgetItem *node = tvwCat->currentItem();
    if (!node)
        return;
    if (node->parent() && node->parent()->parent()) {
        m_prompter.information(windowTitle(), QStringLiteral("很抱歉，只能添加两层子分类！"));
        return;
    }
    CategoryNameDialog dialog(m_prompter, this);
    dialog.setWindowTitle(QStringLiteral("添加子分类"));
    if (!runDialog(dialog))
        return;
    try {
        AddCategoryNode(m_dm, dialog.categoryName(), tvwCat, node);
    } catch (const StoreError &e) {
        m_prompter.information(windowTitle(), QStringLiteral("添加子分类失败，原因：") + e.text());
    }
}

void MainWindow::ActCatEditExecute()
{
    CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    CategoryNameDialog dialog(m_prompter, this);
    dialog.setWindowTitle(QStringLiteral("修改数据分类"));
    dialog.edtName->setText(node->record.name);
    dialog.edtUrl->setText(node->record.importPath);
    if (!runDialog(dialog))
        return;
    try {
        RenameCategoryNode(m_dm, node->record.id, dialog.categoryName(), tvwCat);
    } catch (const StoreError &e) {
        m_prompter.information(windowTitle(), QStringLiteral("修改数据分类失败，原因：") + e.text());
    }
}

void MainWindow::ActCatCopyExecute()
{
    const CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    try {
        Category record;
        record.name = node->record.name;
        record.importPath = node->record.importPath;
        record.viewCode = node->record.viewCode;
        record.ancestorIds = {0};
        record.id = CopyCategory(m_dm, record.name, record.importPath, record.viewCode);
        auto *copy = new CategoryTreeItem(record);
        SetCategoryNodeIcon(copy, true);
        tvwCat->addTopLevelItem(copy);
    } catch (const StoreError &e) {
        m_prompter.information(windowTitle(), QStringLiteral("复制数据分类失败，原因：") + e.text());
    }
}

void MainWindow::ActCatDelExecute()
{
    CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    if (m_prompter.question(Prompter::Icon::Question, QStringLiteral("提示"), QStringLiteral("是否删除选中的数据分类？"))
        != Prompter::Answer::Yes)
        return;
    tvwCat->setUpdatesEnabled(false);
    QVariant key = 0;
    try {
        key = FocusedKey();
        DeleteCategories(m_dm, GetSubtreeIDs(m_dm, node->record.id));
        DeleteCategoryNodes(node);
        // The tree moves the selection to a neighbour, whose listings open.
        delete node;
    } catch (const StoreError &e) {
        showError(e.text());
    }
    tvwCat->setUpdatesEnabled(true);
    guarded([&] { m_listingModels->refresh(key, AllListingGrids); });
}

void MainWindow::ActCatClearExecute()
{
    const CategoryTreeItem *node = selectedNode();
    if (!node)
        return;
    if (m_prompter.question(Prompter::Icon::Question, QStringLiteral("提示"),
                            QStringLiteral("是否清中选中的分类的所有数据？"))
        != Prompter::Answer::Yes)
        return;
    guarded([&] {
        ClearCategoryListings(m_dm, QString::number(node->record.id));
        m_listingModels->refresh(FocusedKey(), AllListingGrids);
    });
}

// ---- program start

void ReportCreationFailure(Prompter &prompter, const QString &message)
{
    if (message.contains(QLatin1String("Error creating object"), Qt::CaseInsensitive)) {
        const QString text = FatalErrorText(
            QStringLiteral("创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息："), message);
        if (prompter.question(Prompter::Icon::Question, ProductTitle(), text) == Prompter::Answer::Yes)
            prompter.openUrl(HelpPageUrl(QStringLiteral("/help/MDACError.asp")));
        return;
    }
    prompter.information(ProductTitle(), RestartAdviceText(QStringLiteral("创建主程序窗口失败，错误信息："), message));
}

int RunFerrymark(Prompter &prompter)
{
    std::unique_ptr<Database> dm;
    std::unique_ptr<MainWindow> mainFrm;
    try {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw StoreError(QStringLiteral("Error creating object: the SQLite database driver of Qt (QSQLITE, "
                                            "package libqt6sql6-sqlite) is not installed."));
        MainWindow::setExportWindowOpener(OpenExportDataWindow);
        dm = std::make_unique<Database>();
        mainFrm = std::make_unique<MainWindow>(*dm, prompter);
    } catch (const std::exception &e) {
        mainFrm.reset();
        ReportCreationFailure(prompter, QString::fromUtf8(e.what()));
        return 1;
    }
    if (mainFrm->startupFailed())
        return 1;
    mainFrm->show();
    StartScreenshotTour(*mainFrm);
    const int code = QApplication::exec();
    mainFrm.reset();
    return code;
}
