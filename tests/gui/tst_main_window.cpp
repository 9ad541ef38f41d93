/*
 * Drives the main window against a store in a temporary folder and checks both what the user sees
 * and what the tables hold afterwards. Before a test runs, init points the data folder at a fresh
 * directory; most tests then write rows through Seed and build a Window, which loads that store on
 * its own connection. Commands are started through actions, keys or direct calls. Boxes and
 * questions are recorded by FakePrompter, whose answers have to be queued before the command runs,
 * and dialogs are played by a runner function. One test works on a PostgreSQL server instead and
 * is skipped when none is configured.
 */
#include "../FakePrompter.h"
#include "../TestServer.h"

#include "core/export/ExportFlows.h"
#include "core/store/Category.h"
#include "core/store/CheckWriteQueue.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/GroupedGridModel.h"
#include "core/store/ListingViews.h"
#include "core/store/Schema.h"
#include "core/store/SqlGridModel.h"
#include "core/store/StoreNotices.h"
#include "core/util/DataFolder.h"
#include "core/util/ProgressSink.h"
#include "core/util/StartupErrors.h"
#include "gui/Application.h"
#include "gui/BulkEditDialog.h"
#include "gui/CategoryCombo.h"
#include "gui/CategoryNameDialog.h"
#include "gui/CategoryPickerDialog.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/CellEditors.h"
#include "gui/DescriptionPreview.h"
#include "gui/GridClipboard.h"
#include "gui/GridParts.h"
#include "gui/HelpPages.h"
#include "gui/ListingGrid.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowUi.h"
#include "gui/SearchResultsWindow.h"
#include "gui/export/ExportDialog.h"
#include "gui/import/ImportDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>
#include <QStyledItemDelegate>
#include <QtTest>

#include <memory>

namespace {

// Rows put straight into the store before the window opens.
class Seed
{
public:
    // Opens the store in the folder chosen by init; its tables exist once OpenStore returns, as
    // the inserts below need no other set-up. A failure ends the whole run with qFatal, because a
    // QVERIFY in a constructor would return from the constructor alone and the test would go on
    // with a closed store.
    Seed()
    {
        StoreFailure failure;
        if (!OpenStore(db, failure))
            qFatal("store: %s", qPrintable(failure.text()));
    }
    // The caller chooses the cID, so tests can name a category by a fixed number. Parent 0 puts it
    // at the top level. The view argument goes to tID, the code of the view the category is looked
    // at with: a node carries 3 after the Paipai view was chosen. isVisible gets -1, the same
    // value a set tick has.
    void category(int id, const QString &name, int parent = 0, const QString &path = QString(), int view = 1)
    {
        db.exec(QStringLiteral("INSERT INTO Category(cID,cName,cImPath,pID,tID,isVisible) VALUES(?,?,?,?,?,-1)"),
                   {id, name, path, parent, view});
    }
    // A general row and, when asked, linked Taobao, Paipai and Youa rows.
    int listing(int category, const QString &name, bool checked = false, bool dialects = false,
                const QString &province = QStringLiteral("浙江"))
    {
        // The merchant code and the description are derived from the name, and tests rely on it:
        // listing "a" gets the code SKU-a and the description <p>a</p>. A tick is stored as -1 and
        // a missing tick as 0, which is why the bool is not bound directly.
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO BaseData(商品名称,cID,选择,省,商家编码,商品描述) VALUES(?,?,?,?,?,?)"),
                                 {name, category, checked ? -1 : 0, province, QString(QStringLiteral("SKU-") + name),
                                  QString(QStringLiteral("<p>") + name + QStringLiteral("</p>"))});
        // This bID links the rows of one listing across the tables. SQLite keeps just the latest
        // row id of a connection, so it has to be read before the linked rows are inserted below.
        const int bID = q.lastInsertId().toInt();
        // The linked rows share the bID, category, title and tick of the general row, though
        // BabyData names its title column differently. Without them the category has a general row
        // alone, which is what tests of the first switch to another view need: there must be
        // something to convert.
        if (dialects) {
            db.exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID,bID,选择) VALUES(?,?,?,?)"),
                       {name, category, bID, checked ? -1 : 0});
            db.exec(QStringLiteral("INSERT INTO PPData(商品名称,cID,bID,选择) VALUES(?,?,?,?)"),
                       {name, category, bID, checked ? -1 : 0});
            db.exec(QStringLiteral("INSERT INTO YAData(商品名称,cID,bID,选择) VALUES(?,?,?,?)"),
                       {name, category, bID, checked ? -1 : 0});
        }
        return bID;
    }
    // Public so that a test can run statements the helpers do not cover, such as adding a trigger
    // or dropping a column. Held by value, it ends with the Seed's block, before the Window is
    // built.
    Database db;
};

// Keeps a main window together with the connection and prompter it works on, so that a test can
// look at the store and the recorded boxes from outside while the window is alive.
struct Window
{
    // The Database is handed over unopened and the window opens it. Start-up runs completely
    // inside this constructor, so an answer to a start-up question cannot be queued through this
    // struct; the test of the unreadable store builds the three objects by hand for that reason.
    Window() { mainWindow = std::make_unique<MainWindow>(db, prompter); }
    // The order of these members matters. They are destroyed in reverse, so the window goes first,
    // while the database and the prompter it refers to still exist.
    FakePrompter prompter;
    Database db;
    std::unique_ptr<MainWindow> mainWindow;
};

// Runs a query for a single number on the given connection. Tests pass the window's own
// connection, so they see the store as the window does. A value that does not convert to a number
// comes back as 0.
int count(const Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Every row of a table, every column, in key order, one line per row.
QStringList dump(const Database &db, const QString &table)
{
    // The text is meant for comparing a table before and after undo. NULL is spelled out so that
    // it differs from an empty string: a row of 1, NULL and '' becomes 1|<null>| and an undo that
    // restored '' in place of NULL would show up.
    QStringList lines;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Walks the whole tree, nested nodes included, and gives the first node with this category id or
// null. An item may carry no category, so the pointer is tested before its id is read.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (CategoryOf(*it) && CategoryOf(*it)->id == id)
            return *it;
    }
    return nullptr;
}

// An export that overwrites and reports nothing.
class OverwriteQuestions final : public ExportQuestions
{
public:
    // An existing target is overwritten without a question, for a single file as well as for one
    // of several, so an export in a test does not depend on what is already in the folder.
    ExistingFileChoice askSingleExistingFile(const QString &) override { return ChoiceOverwrite; }
    ExistingFileChoice askExistingFile(const QString &) override { return ChoiceOverwrite; }
    bool askContinueAfterFailure(const QString &) override { return false; }
};

// The export takes its progress sink by reference, so one has to be supplied even where nobody
// looks at the progress.
class SilentProgress final : public ProgressSink
{
public:
    void setLabelText(const QString &) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
};

// The text of an exported assistant file (UTF-16LE after its byte-order mark).
QString exportedText(const Database &db, int categoryId, ExportFormat format, const QString &path)
{
    // Failures come back as a marker text in angle brackets instead of ending the test here. The
    // caller's search for a title then fails and prints the marker, which includes the message of
    // the export. Pictures are switched off because the text file is all that is read.
    SingleExportRequest request;
    request.filePath = path;
    request.format = format;
    request.categoryId = categoryId;
    request.pictures = false;
    OverwriteQuestions questions;
    SilentProgress rows;
    const ExportResult result = ExportSingleFile(db, request, questions, rows);
    if (result.outcome != ExportOutcome::Succeeded)
        return QStringLiteral("<export failed: ") + result.message + QLatin1Char('>');
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    // Two bytes of byte-order mark are cut off, and the rest is halved because the length is
    // wanted in UTF-16 units: a file of 402 bytes leaves 400 bytes, or 200 units. With the mark
    // gone, fromUtf16 takes the units in the byte order of the host.
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

// One object serves the whole run and its private slots are the tests. Qt Test calls init before
// every test function and again for every data row, so the members hold no more than the folder
// and the counter; everything else is local to a test.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the run, holding the numbered case folders. QTemporaryDir
    // deletes it with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Counts up before use, so the first folder is case1. A new number for each test and data row
    // keeps the database of one from being opened by the next.
    int m_case = 0;
    // Data folder of the running test. The database file, the saved layout, description files and
    // exports are all addressed from here.
    QString m_home;

    // Replaces the selection with whole rows; the Rows flag widens the index in column 0 to the
    // full row. The current cell is not moved by this, so the focused row can differ from the
    // selected ones. An empty list leaves nothing selected, which one of the check cases uses.
    void selectRows(ListingGrid *grid, const QList<int> &rows)
    {
        QTableView *view = grid->tableView();
        view->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads the stored ticks in the order of the given ids, not in table order, so the result can
    // be compared with a literal list such as -1, 0, -1. The table name is joined into the
    // statement because a placeholder can stand for a value but not for a table.
    QList<int> flags(const Database &db, const QString &table, const QList<int> &bIDs)
    {
        QList<int> values;
        for (int id : bIDs)
            values << db.scalar(QStringLiteral("SELECT 选择 FROM ") + table + QStringLiteral(" WHERE bID=?"), {id}).toInt();
        return values;
    }

    // Plays the category dialog: each name in turn is typed and OK pressed until
    // the dialog accepts one; an empty list presses Cancel.
    static MainWindow::DialogRunner typeNames(QStringList names, QStringList *seenNames = nullptr,
                                              QStringList *seenPaths = nullptr, QStringList *captions = nullptr)
    {
        // The runner receives the dialog, presses its buttons and returns the result code. It
        // casts without checking, so it must be installed only where a CategoryNameDialog is going
        // to be opened. The optional lists belong to the test and have to outlive the runner,
        // which keeps plain pointers to them.
        return [names, seenNames, seenPaths, captions](QDialog &dialog) mutable {
            auto &cat = static_cast<CategoryNameDialog &>(dialog);
            // The fields are recorded before anything is typed, so these lists show what the
            // dialog was filled with. The rename test uses this to check that the old name and
            // import path were offered.
            if (seenNames)
                *seenNames << cat.m_nameEdit->text();
            if (seenPaths)
                *seenPaths << cat.m_importPathEdit->text();
            if (captions)
                *captions << cat.windowTitle();
            if (names.isEmpty()) {
                cat.m_cancelButton->click();
                return cat.result();
            }
            // A refused name leaves the result at something other than Accepted, and the next name
            // is typed into the same dialog. With blanks, an empty text and " ok " the first two
            // are turned down and the third ends the loop. If no name is accepted, the unaccepted
            // result is returned.
            for (const QString &name : names) {
                cat.m_nameEdit->setText(name);
                cat.m_okButton->click();
                if (cat.result() == QDialog::Accepted)
                    break;
            }
            return cat.result();
        };
    }

private slots:
    // Has to run before any Seed or Window, since both open the store in the folder set here. The
    // folder is only named, not created, by this code, so a test that writes a file into it before
    // the store is opened makes the directory itself.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
        DataFolder::setOverride(m_home);
    }
    // The override is static and outlives the tests. Each init replaces the previous one, so it is
    // enough to clear it after the last test.
    void cleanupTestCase() { DataFolder::clearOverride(); }

    // ---- start-up

    void freshFolderStartsSilentlyWithEmptyTree()
    {
        // No Seed runs here, so start-up has to create the database file and its tables itself,
        // and do so without asking or telling the user anything.
        Window w;
        QVERIFY(!w.mainWindow->startupFailed());
        QVERIFY(w.prompter.entries.isEmpty());
        QVERIFY(QFile::exists(m_home + QStringLiteral("/DB2.MDB")));
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 0);
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->generalGrid);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 0);
        QCOMPARE(w.mainWindow->windowTitle(), QStringLiteral("Ferrymark V2.07.1"));
        // The database is SQLite whatever its file extension suggests, so its tables can be
        // counted in sqlite_master. The table sqlite_sequence is SQLite's own bookkeeping for
        // AUTOINCREMENT keys and is left out of the nine.
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'")), 9);
    }

    void unreadableDatabaseAsksOnceAndEnds_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes opens the help page") << true;
        QTest::newRow("No just ends") << false;
    }
    // Fills the database file with bytes that are no SQLite header, so opening it has to fail. The
    // user gets exactly one question, and the chosen button decides whether a help page is opened
    // before the program ends.
    void unreadableDatabaseAsksOnceAndEnds()
    {
        QFETCH(bool, yes);
        QDir().mkpath(m_home);
        QFile file(m_home + QStringLiteral("/DB2.MDB"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        // Built by hand instead of through Window: the question is asked inside the MainWindow
        // constructor, so its answer must be queued before that constructor is called.
        FakePrompter prompter;
        prompter.answers << (yes ? Prompter::Answer::Yes : Prompter::Answer::No);
        Database db;
        MainWindow mainWindow(db, prompter);
        QVERIFY(mainWindow.startupFailed());
        QCOMPARE(prompter.texts(QStringLiteral("question")).size(), 1);
        QCOMPARE(prompter.entries.first().caption, mainWindow.windowTitle());
        // The store's heading and detail, then what the two buttons do.
        const QString text = prompter.entries.first().text;
        QVERIFY(text.startsWith(QStringLiteral("打开数据库失败，错误信息：\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\n\r\n选择“是”：将退出程序，同时可查看该错误的相关解决方法；\r\n"
                                             "选择“否”：将退出程序。\r\n\r\n请尝试我们提供的解决方法处理一下")));
        QVERIFY(text.endsWith(MakerContactLines()));
        const QStringList urls = prompter.texts(QStringLiteral("url"));
        QCOMPARE(urls.size(), yes ? 1 : 0);
        if (yes)
            QVERIFY(urls.first().endsWith(QStringLiteral("/help/UnRegisterOLEDB.html")));
        // Counts everything the prompter recorded: 2 entries after Yes, the question and the page
        // address, and 1 after No. A second box of any kind would break the sum.
        QCOMPARE(prompter.entries.size(), 1 + urls.size());
        QVERIFY(!mainWindow.isVisible());
    }

    // The categories are inserted as 7, 3 and 9, yet node 3 comes first and is selected, so the
    // order follows the id and not the insertion. Category 9 hangs under 3, which leaves two
    // top-level nodes, and the grid shows the 2 listings of category 3 rather than the one of 7.
    void startSelectsLowestTopLevelCategory()
    {
        {
            Seed seed;
            seed.category(7, QStringLiteral("Seven"));
            seed.category(3, QStringLiteral("Three"));
            seed.category(9, QStringLiteral("Child of three"), 3);
            seed.listing(7, QStringLiteral("a"));
            seed.listing(3, QStringLiteral("b"));
            seed.listing(3, QStringLiteral("c"));
        }
        Window w;
        QVERIFY(w.prompter.entries.isEmpty());
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 2);
        QCOMPARE(CategoryOf(w.mainWindow->categoryTree()->topLevelItem(0))->id, 3);
        QVERIFY(w.mainWindow->categoryTree()->topLevelItem(0)->isExpanded());
        QCOMPARE(CategoryOf(w.mainWindow->categoryTree()->currentItem())->id, 3);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 2);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("2"));
        QVERIFY(w.mainWindow->categoryTree()->isReady());
    }

    // Separates a store that cannot be opened from one that opens but cannot fill a grid. The
    // second is no failed start: the window stays usable, one information box names the missing
    // column, and the tree has already been filled.
    void failingFirstCategoryStillOpensTheWindow()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
            // A store whose general table lost a column the grid shows.
            seed.db.exec(QStringLiteral("ALTER TABLE BaseData DROP COLUMN 商家编码"));
        }
        Window w;
        QVERIFY(!w.mainWindow->startupFailed());
        QCOMPARE(w.prompter.entries.size(), 1);
        QCOMPARE(w.prompter.entries.first().icon, Prompter::Icon::Information);
        QCOMPARE(w.prompter.entries.first().caption, w.mainWindow->windowTitle());
        QVERIFY(w.prompter.entries.first().text.startsWith(QStringLiteral("打开界面数据失败，原因：")));
        QVERIFY(w.prompter.entries.first().text.contains(QStringLiteral("商家编码")));
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 1); // the tree is there
    }

    // The text of the error decides the kind of box. One that starts with ERROR CREATING OBJECT is
    // treated as a database driver problem and becomes a question, with Yes adding the help page
    // as second entry. Other text, here "out of memory", gives a plain message with no choice.
    void creationFailureBoxes()
    {
        FakePrompter prompter;
        prompter.answers << Prompter::Answer::Yes;
        ReportCreationFailure(prompter, QStringLiteral("ERROR CREATING OBJECT: no QSQLITE"));
        QCOMPARE(prompter.entries.size(), 2);
        QCOMPARE(prompter.entries.at(0).kind, QStringLiteral("question"));
        QCOMPARE(prompter.entries.at(0).caption, ProductTitle());
        QVERIFY(prompter.entries.at(0).text.startsWith(
            QStringLiteral("创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息：\r\nERROR CREATING OBJECT")));
        QVERIFY(prompter.entries.at(1).text.endsWith(QStringLiteral("/help/MDACError.html")));

        // The recorded entries are dropped between the two halves, so the second half can count
        // from zero again.
        prompter.reset();
        ReportCreationFailure(prompter, QStringLiteral("out of memory"));
        QCOMPARE(prompter.entries.size(), 1);
        QCOMPARE(prompter.entries.at(0).kind, QStringLiteral("message"));
        QCOMPARE(prompter.entries.at(0).icon, Prompter::Icon::Information);
        QVERIFY(prompter.entries.at(0).text.startsWith(QStringLiteral("创建主程序窗口失败，错误信息：\r\nout of memory")));
    }

    // The callers name pages with the ending asp, but the address leads to a local html file, as
    // the other tests expect MDACError.html. For an address that is not a local file toLocalFile
    // gives an empty path, so the existence check would fail for that as well.
    void helpPagesExistLocally()
    {
        for (const QString &page : {QStringLiteral("/help/MDACError.asp"), QStringLiteral("/help/UnRegisterOLEDB.asp"),
                                    QStringLiteral("/help/Ferrymark_Help.asp"), QStringLiteral("/help/Ferrymark_about.asp")}) {
            const QUrl url(HelpPageUrl(page));
            QVERIFY2(QFile::exists(url.toLocalFile()), qPrintable(url.toString()));
        }
    }

    // ---- actions and keys

    void everyKeyBelongsToOneAction()
    {
        Window w;
        // Maps each key to the action that owns it. When two enabled actions share a key, Qt
        // reports the shortcut as ambiguous and triggers neither, so the loop stops at the second
        // owner and names both actions.
        QHash<QString, QString> owners;
        for (QAction *action : w.mainWindow->actions()) {
            for (const QKeySequence &key : action->shortcuts()) {
                const QString text = key.toString();
                QVERIFY2(!owners.contains(text),
                         qPrintable(text + QStringLiteral(": ") + owners.value(text) + QStringLiteral(" and ")
                                    + action->objectName()));
                owners.insert(text, action->objectName());
            }
        }
        QCOMPARE(owners.value(QStringLiteral("Ctrl+O")), QStringLiteral("checkAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+S")), QStringLiteral("databaseSettingsAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+B")), QStringLiteral("importTaobaoAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+A")), QStringLiteral("selectAllAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+U")), QStringLiteral("uncheckAction"));
        QCOMPARE(owners.value(QStringLiteral("Space")), QStringLiteral("invertCheckAction"));
        QCOMPARE(owners.value(QStringLiteral("Alt+Z")), QStringLiteral("addChildCategoryAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+Z")), QStringLiteral("undoAction"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+Y")), QStringLiteral("redoAction"));
        // Keys without a command belong to no action: the focused control
        // keeps them (Ctrl+X cuts in a cell and never ends the program).
        for (const char *key : {"Ctrl+X", "Ctrl+C", "Ctrl+V", "Del", "Ctrl+E", "Ctrl+K"})
            QVERIFY2(!owners.contains(QString::fromLatin1(key)), key);
        // The Youa entries are shown disabled; the import action stays active.
        QVERIFY(w.mainWindow->m_importYouaAction->isEnabled());
        for (const char *name : {"importYouaEntry", "browseYouaEntry"}) {
            auto *shown = w.mainWindow->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY2(shown && !shown->isEnabled(), name);
        }
    }

    // The window is closed but not destroyed when the connection is checked, so it is the closing
    // that releases the store and not the destructor. Closing must also pass without a question,
    // since the prompter has to stay empty.
    void closingTheWindowClosesTheConnection()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
        }
        Window w;
        w.mainWindow->show();
        QVERIFY(w.mainWindow->close());
        QVERIFY(!w.db.isOpen());
        QVERIFY(w.prompter.entries.isEmpty());
    }

    void spaceInvertsInTheGridButTypesInTheFilter()
    {
        int id = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            id = seed.listing(1, QStringLiteral("a"));
        }
        Window w;
        w.mainWindow->show();
        // Key events and focus need a window that is really on screen, so the test waits until the
        // platform has exposed it.
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        QTableView *view = w.mainWindow->m_ui->generalGrid->tableView();
        view->setFocus();
        selectRows(w.mainWindow->m_ui->generalGrid, {0});
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(flags(w.db, QStringLiteral("BaseData"), {id}), QList<int>{-1});
        // The text contains a space, which is also the key of the invert command. If the command
        // took it, the tick set just before would flip from -1 back to 0 and the filter would read
        // "ab"; both are checked.
        QTest::keyClicks(w.mainWindow->m_ui->quickFilterEdit, QStringLiteral("a b"));
        QCOMPARE(w.mainWindow->m_ui->quickFilterEdit->text(), QStringLiteral("a b"));
        QCOMPARE(flags(w.db, QStringLiteral("BaseData"), {id}), QList<int>{-1});
    }

    void altKeysOfActionsWinOverMenusAndButtons()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
        }
        Window w;
        w.mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        // Shortcuts are matched against the active window, and being exposed does not make a
        // window active. It is therefore made active explicitly before the first key.
        QApplication::setActiveWindow(w.mainWindow.get());
        QStringList captions;
        // An empty list of names makes the runner press Cancel, so the rename command opens its
        // dialog and leaves its caption behind but changes no category.
        w.mainWindow->setDialogRunner(typeNames({}, nullptr, nullptr, &captions));
        w.mainWindow->categoryTree()->setFocus();
        QTest::keyClick(w.mainWindow->categoryTree(), Qt::Key_E, Qt::AltModifier); // the 编辑(&E) menu has the same letter
        QCOMPARE(captions, QStringList{QStringLiteral("修改数据分类")});
        QTest::keyClick(w.mainWindow->categoryTree(), Qt::Key_D, Qt::AltModifier); // two toolbar buttons show &D
        QCOMPARE(w.prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("是否删除选中的数据分类？")});
        QTest::keyClick(w.mainWindow->m_ui->generalGrid->tableView(), Qt::Key_R, Qt::AltModifier); // 拍拍(&R), not &R刷新数据
        QTRY_COMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->paipaiGrid); // a button's letter clicks it a moment later
    }

    void importAndExportCommandsOpenTheirWindows()
    {
        QList<QPair<int, QString>> opened;
        int exports = 0;
        Window w;
        // The runner sorts the dialogs by type, notes the import kind and title, and rejects them,
        // so no import or export actually runs.
        w.mainWindow->setDialogRunner([&opened, &exports](QDialog &dialog) {
            if (auto *import = qobject_cast<ImportDialog *>(&dialog))
                opened.append({import->dataKind(), import->windowTitle()});
            else if (qobject_cast<ExportDialog *>(&dialog))
                ++exports;
            return int(QDialog::Rejected);
        });
        w.mainWindow->m_importTaobaoAction->trigger();
        w.mainWindow->m_importPaipaiAction->trigger();
        w.mainWindow->m_importYouaAction->trigger();
        w.mainWindow->m_exportAction->trigger();
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0), qMakePair(1, QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入")));
        QCOMPARE(opened.at(1), qMakePair(3, QStringLiteral("导入数据选项—>请选择拍拍助理CSV文件(目录)导入")));
        // Kind 4 shares its title with kind 1, so the title alone would not tell these two imports
        // apart. The number carried by the dialog is what shows that the right command opened it.
        QCOMPARE(opened.at(2), qMakePair(4, QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入")));
        QCOMPARE(exports, 1);
    }

    void categoryComboItemsCarryTheirCategory()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"), 0, QStringLiteral("/in/a.csv"));
            seed.category(2, QStringLiteral("Sub"), 1);
        }
        Window w;
        QComboBox combo;
        // An entry that is in the box beforehand must survive: the fill appends to the list and
        // does not clear it.
        combo.addItem(QStringLiteral("kept"));
        QString error;
        QVERIFY2(FillCategoryCombo(w.db, &combo, true, false, error), qPrintable(error));
        // Four entries: the one kept, Shop, Sub and the closing entry for all categories. Shop has
        // an import path, which is appended after a bar. The closing entry carries id 0, which
        // stands for no single category, so code reading the item data can tell it from a real
        // one.
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.itemText(0), QStringLiteral("kept"));
        QCOMPARE(combo.itemText(1), QStringLiteral("Shop | /in/a.csv"));
        QCOMPARE(combo.itemText(3), QStringLiteral("全部分类"));
        QCOMPARE(combo.itemData(2).value<CategoryComboItem>().id, 2);
        QCOMPARE(combo.itemData(3).value<CategoryComboItem>().id, 0);
        QComboBox tops;
        // With the two switches the other way round the list holds just the top-level category:
        // Sub and the entry for all categories are both gone, leaving 1.
        QVERIFY2(FillCategoryCombo(w.db, &tops, false, true, error), qPrintable(error));
        QCOMPARE(tops.count(), 1);
        // An unknown id is answered with false instead of an empty selection being taken as
        // success.
        QVERIFY(!w.mainWindow->categoryTree()->selectCategory(99));
        w.mainWindow->categoryTree()->clearCategories();
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 0);
        QVERIFY(w.mainWindow->categoryTree()->isReady());
    }

    void minimiseWithoutNotificationAreaKeepsAWayBack()
    {
        Window w;
        w.mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        w.mainWindow->minimizeToTray();
        // What can be checked here depends on the machine. Without a notification area the window
        // has to stay minimised in the task bar, because a hidden window would have no icon to
        // bring it back. With one, just the way back is checked.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(w.mainWindow->isMinimized());
            QVERIFY(!w.mainWindow->isHidden());
        }
        w.mainWindow->restoreFromTray();
        QVERIFY(w.mainWindow->isVisible());
        QVERIFY(!w.mainWindow->isMinimized());
        // Once shown, the icon stays when the window comes back.
        w.mainWindow->m_ui->trayIcon->show();
        w.mainWindow->restoreFromTray();
        QVERIFY(w.mainWindow->m_ui->trayIcon->isVisible());
    }

    // ---- listing browser

    void checkCommandsReachAllFourTables_data()
    {
        // The mode is an index into the array of check, invert and uncheck actions in the test.
        // The flag lists are in the order the listings were seeded, while the selection is given
        // as grid rows.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("before");   // flags of the three listings
        QTest::addColumn<QList<int>>("selected"); // grid rows
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("check two") << 0 << QList<int>{0, 0, 0} << QList<int>{0, 2} << QList<int>{-1, 0, -1};
        // Rows 0 and 1 hold -1 and 0 and come out as 0 and -1, so each row is inverted by its own
        // value rather than set to one common value. Row 2 is not selected and keeps its 0.
        QTest::newRow("invert mixed") << 1 << QList<int>{-1, 0, 0} << QList<int>{0, 1} << QList<int>{0, -1, 0};
        QTest::newRow("uncheck") << 2 << QList<int>{-1, -1, -1} << QList<int>{1} << QList<int>{-1, 0, -1};
        QTest::newRow("nothing selected") << 0 << QList<int>{0, 0, 0} << QList<int>{} << QList<int>{0, 0, 0};
    }
    void checkCommandsReachAllFourTables()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        QList<int> ids;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), before.at(i) != 0, true);
        }
        Window w;
        w.mainWindow->m_browseTaobaoAction->trigger(); // the category has Taobao rows: nothing converted
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->taobaoGrid);
        // The command is given from the Taobao view, so the selected rows have to be carried over
        // to the other three tables through the bID they share.
        selectRows(w.mainWindow->m_ui->taobaoGrid, selected);
        const QAction *actions[] = {w.mainWindow->m_checkAction, w.mainWindow->m_invertCheckAction, w.mainWindow->m_uncheckAction};
        // The array holds pointers to const actions, while trigger is a non-const slot, hence the
        // cast.
        const_cast<QAction *>(actions[mode])->trigger();
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(flags(w.db, table, ids), after);
        QVERIFY(w.prompter.entries.isEmpty());
        // The general grid shows the new flags too.
        const int checkColumn = w.mainWindow->listingModels().general().columnIndex(QStringLiteral("选择"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(w.mainWindow->listingModels().general().index(row, checkColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                     after.at(row) != 0);
    }

    // With every row of a filtered view selected, the commands reach the
    // rows the filter shows and no other, in all four tables.
    // A view bigger than the background threshold is written off the GUI
    // thread: the grid shows the result at once, the store has it later.
    void checkCommandsOnEveryFilteredRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("before"); // flags of item0, item1, other
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("background");
        // Each case is run twice, once written directly and once in the background, and both must
        // end with the same flags. The suffix keeps the tags distinct, for example "check" and
        // "check (background)".
        for (const bool background : {false, true}) {
            const char *way = background ? " (background)" : "";
            QTest::addRow("check%s", way) << 0 << QList<int>{0, 0, 0} << QList<int>{-1, -1, 0} << background;
            QTest::addRow("invert%s", way) << 1 << QList<int>{-1, 0, 0} << QList<int>{0, -1, 0} << background;
            QTest::addRow("uncheck%s", way) << 2 << QList<int>{-1, -1, -1} << QList<int>{0, 0, -1} << background;
        }
    }
    void checkCommandsOnEveryFilteredRow()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(bool, background);
        QList<int> ids;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            const QString names[] = {QStringLiteral("item0"), QStringLiteral("item1"), QStringLiteral("other")};
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, names[i], before.at(i) != 0, true);
        }
        Window w;
        w.mainWindow->m_browseTaobaoAction->trigger();
        // The filter is applied by an explicit call, so the rows are settled when they are
        // counted. ITEM matches item0 and item1 regardless of case and leaves out the third
        // listing, whose flag must stay as it was in the store.
        w.mainWindow->m_ui->quickFilterEdit->setText(QStringLiteral("ITEM"));
        w.mainWindow->applyQuickFilter();
        ListingGrid *grid = w.mainWindow->m_ui->taobaoGrid;
        QCOMPARE(grid->model().rowCount(), 2);
        // The focus is put on the second row on purpose. The last check expects row 0, so it shows
        // that selecting everything moved the focus and that the refresh afterwards kept it there.
        grid->tableView()->setCurrentIndex(grid->model().index(1, 1));
        w.mainWindow->m_selectAllAction->trigger();
        QVERIFY(grid->isAllSelected());
        // With a limit of 1 the two filtered rows count as a big change, so the background path
        // can be tested without thousands of listings.
        if (background)
            w.mainWindow->m_checkWrites->setBackgroundRows(1);
        const QAction *actions[] = {w.mainWindow->m_checkAction, w.mainWindow->m_invertCheckAction, w.mainWindow->m_uncheckAction};
        const_cast<QAction *>(actions[mode])->trigger();
        const int checkColumn = grid->model().columnIndex(QStringLiteral("选择"));
        // Reads the raw values -1 and 0 from the grid's model, not from the store. It is called
        // twice: during a background write it gives what the grid shows in advance, and after the
        // write what the grid holds when nothing is pending any more.
        const auto shown = [&] {
            return QList<int>{grid->model().index(0, checkColumn).data(Qt::EditRole).toInt(),
                              grid->model().index(1, checkColumn).data(Qt::EditRole).toInt()};
        };
        QCOMPARE(shown(), after.mid(0, 2));
        // A direct write is finished when trigger returns, while a background write is still
        // marked busy. This tells the two paths apart, so a case cannot pass by taking the wrong
        // one.
        QCOMPARE(w.mainWindow->m_checkWrites->isBusy(), background);
        // QTRY_VERIFY keeps the event loop turning while it polls, which lets the end of the
        // background write be delivered to this thread.
        QTRY_VERIFY(!w.mainWindow->m_checkWrites->isBusy());
        QVERIFY(!grid->model().hasPendingChecks());
        QCOMPARE(shown(), after.mid(0, 2));
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(flags(w.db, table, ids), after);
        QVERIFY(w.prompter.entries.isEmpty());
        // The focus went to the first row, which the refresh found again.
        QCOMPARE(grid->model().cursorRow(), 0);
    }

    // While a big check is being written, a click on a check box queues
    // behind it and shows at once, and a command that reads ticks waits for
    // both (the store is held by another connection until the command runs).
    void laterChecksAndCommandsWaitForTheBigCheck()
    {
        QList<int> ids;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            for (int i = 0; i < 4; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), false, true);
            // More rows than the grid fetches at once: its statement stays
            // open on the window's connection.
            seed.db.exec(QStringLiteral("BEGIN"));
            // The 296 plain listings go in as one transaction, because SQLite would otherwise
            // complete a transaction of its own for each insert. Together with the four linked
            // ones the category holds 300 rows.
            for (int i = 4; i < 300; ++i)
                seed.listing(1, QStringLiteral("item%1").arg(i));
            seed.db.exec(QStringLiteral("COMMIT"));
        }
        Window w;
        w.mainWindow->m_checkWrites->setBackgroundRows(1);
        ListingGrid *grid = w.mainWindow->m_ui->generalGrid;
        SqlGridModel &model = grid->model();
        const int checkColumn = model.columnIndex(QStringLiteral("选择"));
        // A second connection takes SQLite's write lock with BEGIN IMMEDIATE. The window's
        // background write then has to wait, while reading stays possible, so the test can look at
        // the state in between for as long as it likes.
        Database holder;
        QString error;
        QVERIFY2(holder.open(m_home + QStringLiteral("/DB2.MDB"), error), qPrintable(error));
        holder.exec(QStringLiteral("BEGIN IMMEDIATE"));

        w.mainWindow->m_selectAllAction->trigger();
        w.mainWindow->m_checkAction->trigger();
        // Part of the rows has not been fetched yet, although the command is meant for the whole
        // view. The 299 in the later question shows that the unfetched rows were ticked as well.
        QVERIFY(model.canFetchMore());
        // The click is accepted although the store is locked, so it is queued and not written at
        // once. It asks for the opposite of the big check on row 1, so the final value shows which
        // of the two was written last.
        QVERIFY(model.setData(model.index(1, checkColumn), Qt::Unchecked, Qt::CheckStateRole));
        QList<int> shown;
        for (int row = 0; row < 4; ++row)
            shown << model.index(row, checkColumn).data(Qt::EditRole).toInt();
        // Grid and store differ at this point. The grid shows the check of every row with the
        // later click on top, giving -1, 0, -1, -1, while the store still holds four zeros because
        // the lock has let nothing through.
        QCOMPARE(shown, (QList<int>{-1, 0, -1, -1}));
        QCOMPARE(flags(w.db, QStringLiteral("BaseData"), ids), (QList<int>{0, 0, 0, 0}));
        QVERIFY(w.mainWindow->m_checkWrites->isBusy());

        // The lock is given up by a timer on this same thread. The command's wait must therefore
        // keep processing events; a wait that blocked the thread would keep the timer from firing
        // and the lock from being released.
        QTimer::singleShot(300, [&] { holder.exec(QStringLiteral("COMMIT")); });
        w.prompter.answers << Prompter::Answer::No;
        w.mainWindow->m_deleteCheckedAction->trigger();
        // 300 listings were checked and one was unchecked again, so 299 is right only if both
        // writes reached the store before the ticks were counted. The answer No keeps the rows for
        // the checks that follow.
        QCOMPARE(w.prompter.texts(), QStringList{QStringLiteral("您确定要删除勾选的 299 条宝贝吗？")});
        QVERIFY(!w.mainWindow->m_checkWrites->isBusy());
        QCOMPARE(flags(w.db, QStringLiteral("BaseData"), ids), (QList<int>{-1, 0, -1, -1}));
        // The click wrote the visible view's table only.
        for (const QString &table : {QStringLiteral("BabyData"), QStringLiteral("PPData"), QStringLiteral("YAData")})
            QCOMPARE(flags(w.db, table, ids), (QList<int>{-1, -1, -1, -1}));
        QVERIFY(!model.hasPendingChecks());
        QCOMPARE(model.index(1, checkColumn).data(Qt::EditRole).toInt(), 0);
        QCOMPARE(model.index(2, checkColumn).data(Qt::EditRole).toInt(), -1);
    }

    // Unchecking every row of a big category shows at once in all three
    // grids and reaches the category's rows in the four tables, no other.
    void uncheckAllOfABigCategoryInTheBackground()
    {
        QList<int> ids;
        int elsewhere = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Other"));
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), true, true);
            // A ticked listing in another category acts as the control: its flag must still be -1
            // in the four tables at the end.
            elsewhere = seed.listing(2, QStringLiteral("other"), true, true);
        }
        Window w;
        w.mainWindow->m_checkWrites->setBackgroundRows(1);
        w.mainWindow->m_uncheckAllAction->trigger();
        QVERIFY(w.mainWindow->m_checkWrites->isBusy());
        // Both models are read while the write is still marked busy, and one of them belongs to a
        // grid that is not in view. The advance display therefore has to reach more than the
        // visible grid.
        for (SqlGridModel *model : {&w.mainWindow->listingModels().general(), &w.mainWindow->listingModels().taobao()}) {
            const int checkColumn = model->columnIndex(QStringLiteral("选择"));
            for (int row = 0; row < 3; ++row)
                QCOMPARE(model->index(row, checkColumn).data(Qt::EditRole).toInt(), 0);
        }
        QTRY_VERIFY(!w.mainWindow->m_checkWrites->isBusy());
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")}) {
            QCOMPARE(flags(w.db, table, ids), (QList<int>{0, 0, 0}));
            QCOMPARE(flags(w.db, table, {elsewhere}), QList<int>{-1});
        }
        QVERIFY(w.prompter.entries.isEmpty());
    }

    // A big check the store refuses changes no table, shows the engine's
    // message, and the grid shows the store's ticks again.
    void failedBigCheckReportsAndRereads()
    {
        QList<int> ids;
        {
            // One listing starts ticked and two do not. After a rollback the tables read -1, 0, 0
            // again, which differs both from a completed check and from a store with no ticks at
            // all.
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), i == 0, true);
            // BaseData is written first; the refusal comes with the next table.
            seed.db.exec(QStringLiteral("CREATE TRIGGER refuse_checks BEFORE UPDATE OF 选择 ON BabyData "
                                        "BEGIN SELECT RAISE(ABORT, 'checks refused'); END"));
        }
        Window w;
        w.mainWindow->m_checkWrites->setBackgroundRows(1);
        SqlGridModel &model = w.mainWindow->m_ui->generalGrid->model();
        const int checkColumn = model.columnIndex(QStringLiteral("选择"));
        w.mainWindow->m_selectAllAction->trigger();
        w.mainWindow->m_checkAction->trigger();
        // The grid already shows the tick that the store is about to refuse. The same cell is read
        // again at the end, where it has to be back at 0.
        QCOMPARE(model.index(1, checkColumn).data(Qt::EditRole).toInt(), -1);
        // The refusal is reported some time after the command has returned, so the box is waited
        // for.
        QTRY_COMPARE(w.prompter.entries.size(), 1);
        QVERIFY2(w.prompter.entries.at(0).text.contains(QStringLiteral("checks refused")),
                 qPrintable(w.prompter.entries.at(0).text));
        // RAISE(ABORT) undoes just the statement that hit the trigger. The update of BaseData had
        // succeeded before that, so it returns to its old flags only because the tables are
        // written in one transaction that is rolled back as a whole.
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData")})
            QCOMPARE(flags(w.db, table, ids), (QList<int>{-1, 0, 0}));
        QVERIFY(!model.hasPendingChecks());
        QCOMPARE(model.index(1, checkColumn).data(Qt::EditRole).toInt(), 0);
    }

    // Category 2 is a child of the selected one and keeps its tick. With the display of
    // subcategories off, as it is here, the command stays within the selected node and does not go
    // down the tree.
    void clearAllChecksOnlyTheSelectedCategory()
    {
        QList<int> mine;
        int other = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Sub"), 1);
            mine << seed.listing(1, QStringLiteral("a"), true, true) << seed.listing(1, QStringLiteral("b"), true, true);
            other = seed.listing(2, QStringLiteral("c"), true, true);
        }
        Window w;
        w.mainWindow->m_uncheckAllAction->trigger();
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")}) {
            QCOMPARE(flags(w.db, table, mine), (QList<int>{0, 0}));
            QCOMPARE(flags(w.db, table, {other}), QList<int>{-1});
        }
    }

    void deleteAsksAndNoKeepsEverything()
    {
        QList<int> ids;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), false, true);
        }
        Window w;
        selectRows(w.mainWindow->m_ui->generalGrid, {0, 1});
        // An answer is queued for one question at a time. The refused round comes first and has to
        // leave all three listings in place, so that the second round starts from the same store.
        w.prompter.answers << Prompter::Answer::No;
        w.mainWindow->deleteSelectedRows();
        QCOMPARE(w.prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("您确定要删除选中的数据吗？")});
        QCOMPARE(w.prompter.entries.first().icon, Prompter::Icon::Information);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData")), 3);

        // The full contents are kept just before the deletion. Comparing them after undo covers
        // each column, including the keys, so restored listings must come back under their old ids
        // and not as new rows.
        QHash<QString, QStringList> beforeDelete;
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            beforeDelete.insert(table, dump(w.db, table));
        w.prompter.answers << Prompter::Answer::Yes;
        w.mainWindow->deleteSelectedRows();
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table), 1);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 1);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("1"));
        // Rows 0 and 1 are gone, so the focus has to land on the listing that is left. It is
        // identified by its bID, because the row number says nothing about which listing it is.
        QVariant focused;
        QString error;
        QVERIFY(w.mainWindow->m_ui->generalGrid->model().fieldValue(QStringLiteral("bID"), focused, error));
        QCOMPARE(focused.toInt(), ids.at(2));

        // Ctrl+Z brings the two listings back whole, in every table; Ctrl+Y deletes them again.
        QVERIFY(w.mainWindow->m_undoAction->isEnabled());
        w.mainWindow->m_undoAction->trigger();
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(dump(w.db, table), beforeDelete.value(table));
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 3);
        // Redo runs the deletion again without a question: no further answer is queued, and the
        // count falls back to 1.
        w.mainWindow->m_redoAction->trigger();
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BabyData")), 1);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 1);
    }

    // ---- organising listings

    // Delete in the grid asks the question of the delete command; in the
    // quick filter it deletes a character.
    void deleteKeyActsInTheGridOnly()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
        }
        Window w;
        w.mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        QLineEdit *filter = w.mainWindow->m_ui->quickFilterEdit;
        filter->setFocus();
        filter->setText(QStringLiteral("ab"));
        filter->setCursorPosition(0);
        // The cursor stands before the a, so Delete leaves "b". The filter is tried before the
        // grid and the prompter has to be empty in between, which means the question recorded at
        // the end can come from the grid alone.
        QTest::keyClick(filter, Qt::Key_Delete);
        QCOMPARE(filter->text(), QStringLiteral("b"));
        QVERIFY(w.prompter.entries.isEmpty());
        QTableView *view = w.mainWindow->m_ui->generalGrid->tableView();
        view->setFocus();
        selectRows(w.mainWindow->m_ui->generalGrid, {0});
        w.prompter.answers << Prompter::Answer::No;
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(w.prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("您确定要删除选中的数据吗？")});
    }

    // "删除勾选" takes the listings ticked in the visible view, after a
    // question naming their count, as one undo step.
    void deleteCheckedNamesTheCountAndUndoes()
    {
        QList<int> ids;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Other"));
            // Items 0 and 2 are ticked and item 1 is not. The ticked listing of the other category
            // is not part of the visible view, so the question has to say 2 and not 3.
            for (int i = 0; i < 3; ++i)
                ids << seed.listing(1, QStringLiteral("item%1").arg(i), i != 1, true);
            seed.listing(2, QStringLiteral("elsewhere"), true, true);
        }
        Window w;
        const QStringList before = dump(w.db, QStringLiteral("BabyData"));
        w.prompter.answers << Prompter::Answer::No;
        w.mainWindow->deleteCheckedRows();
        QCOMPARE(w.prompter.texts(QStringLiteral("question")),
                 QStringList{QStringLiteral("您确定要删除勾选的 2 条宝贝吗？")});
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData")), 4);

        w.prompter.answers << Prompter::Answer::Yes;
        w.mainWindow->deleteCheckedRows();
        // Four listings less the two ticked ones leaves 2 in each table: item 1 and the one
        // elsewhere. The footer counts the selected category alone and so shows 1.
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table), 2);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("1"));
        w.mainWindow->m_undoAction->trigger();
        QCOMPARE(dump(w.db, QStringLiteral("BabyData")), before);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("3"));

        // Nothing ticked: a note, no question.
        w.prompter.reset();
        w.mainWindow->m_ui->categoryTree->selectCategory(2);
        // The listing of the second category is still ticked from the seed, so its tick is cleared
        // first. Only then is there nothing for the delete command to take.
        w.mainWindow->uncheckAllRows();
        w.mainWindow->deleteCheckedRows();
        QCOMPARE(w.prompter.texts(), QStringList{QStringLiteral("没有勾选的宝贝。")});
    }

    // Selected rows go to another category through the grid's menu (a
    // category chooser) or by a drop on the tree (Ctrl copies); every linked
    // row goes along, and one undo takes it back.
    void moveAndCopyToAnotherCategory_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("drop");
        QTest::newRow("menu move") << false << false;
        QTest::newRow("menu copy") << true << false;
        QTest::newRow("drop moves") << false << true;
        QTest::newRow("ctrl-drop copies") << true << true;
    }
    void moveAndCopyToAnotherCategory()
    {
        QFETCH(bool, copy);
        QFETCH(bool, drop);
        int moved = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Target"));
            moved = seed.listing(1, QStringLiteral("a"), false, true);
            seed.listing(1, QStringLiteral("b"), false, true);
        }
        Window w;
        // Selects the first listing, whose id is kept in "moved"; the second one stays behind as a
        // control for the counts below.
        selectRows(w.mainWindow->m_ui->generalGrid, {0});
        QStringList titles;
        if (drop) {
            w.mainWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
            CategoryTreeWidget *tree = w.mainWindow->categoryTree();
            QMimeData mime;
            // The dragged rows travel as decimal ids under the tree's own data type; here it is
            // the id of one listing. The drop point is the middle of the target node, which is why
            // the window is shown first: the tree needs a layout to give that rectangle.
            mime.setData(CategoryTreeWidget::listingRowsMimeType(), QByteArray::number(moved));
            const QPoint at = tree->visualItemRect(nodeOf(tree, 2)).center();
            // Both actions are offered, so the Ctrl modifier decides between them: with it the
            // drop is a copy, without it a move.
            QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                             copy ? Qt::ControlModifier : Qt::NoModifier);
            // Outside a real drag the application hands a drop to no widget:
            // the tree's handler takes it directly.
            tree->dropEvent(&event);
            QVERIFY(event.isAccepted());
            QCOMPARE(event.dropAction(), copy ? Qt::CopyAction : Qt::MoveAction);
            // The change may follow after the handler has returned, so the undo stack is polled
            // instead of being read at once.
            QTRY_COMPARE(w.mainWindow->m_undoStack->count(), 1);
        } else {
            // The runner stands in for the user: it notes the title, sets category 2 as the choice
            // and accepts. The title shows whether the move or the copy command opened the
            // chooser.
            w.mainWindow->setDialogRunner([&titles](QDialog &dialog) {
                auto &picker = static_cast<CategoryPickerDialog &>(dialog);
                titles << picker.windowTitle();
                picker.setChosenCategory(2);
                return int(QDialog::Accepted);
            });
            (copy ? w.mainWindow->m_copyToCategoryAction : w.mainWindow->m_moveToCategoryAction)->trigger();
            QCOMPARE(titles, QStringList{copy ? QStringLiteral("复制到分类") : QStringLiteral("移动到分类")});
        }
        const QString tables[] = {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                  QStringLiteral("YAData")};
        for (const QString &table : tables) {
            // Category 1 starts with two listings. A move leaves 1 there and a copy leaves 2,
            // while the target holds 1 in both cases.
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE cID=1")), copy ? 2 : 1);
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE cID=2")), 1);
        }
        // A moved listing keeps its bID, and a copy gets a new one so that both can exist side by
        // side. The comparison is therefore true for a move and false for a copy.
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT bID FROM BaseData WHERE cID=2")).toInt() == moved, !copy);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), copy ? QStringLiteral("2") : QStringLiteral("1"));

        w.mainWindow->m_undoAction->trigger();
        // Undo has to empty the target in each table. For a move the row returns to category 1 and
        // for a copy the new row is removed, so category 1 ends with 2 listings either way.
        for (const QString &table : tables)
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE cID=2")), 0);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=1")), 2);
        w.mainWindow->m_redoAction->trigger();
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM YAData WHERE cID=2")), 1);
    }

    // "包含子分类" shows and counts the listings of the whole sub-tree, and
    // is remembered with the window's layout.
    void subcategoriesShownTooAndRemembered()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Top"));
            seed.category(2, QStringLiteral("Child"), 1);
            seed.category(3, QStringLiteral("Grandchild"), 2);
            seed.category(4, QStringLiteral("Other"));
            // One listing per category: three along the chain 1, 2, 3 and one outside it. The
            // count of 3 shows that the sub-tree is followed to its second level and that the
            // unrelated category stays out.
            seed.listing(1, QStringLiteral("a"));
            seed.listing(2, QStringLiteral("b"));
            seed.listing(3, QStringLiteral("c"));
            seed.listing(4, QStringLiteral("d"));
        }
        // The same settings object is used for saving and restoring, so the second window sees the
        // values without depending on when they are written to the file.
        QSettings layout(m_home + QStringLiteral("/layout.ini"), QSettings::IniFormat);
        {
            Window w;
            ListingGrid *grid = w.mainWindow->m_ui->generalGrid;
            QCOMPARE(grid->footerCountText(), QStringLiteral("1"));
            w.mainWindow->m_includeSubcategoriesAction->trigger();
            QCOMPARE(grid->footerCountText(), QStringLiteral("3"));
            QCOMPARE(grid->model().rowCount(), 3);
            w.mainWindow->saveLayout(layout);
        }
        Window w;
        // Restoring the layout has to do more than tick the menu entry: the count of 3 shows that
        // the grid was read again with the subcategories included.
        w.mainWindow->restoreLayout(layout);
        QVERIFY(w.mainWindow->m_includeSubcategoriesAction->isChecked());
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("3"));
        w.mainWindow->m_includeSubcategoriesAction->trigger();
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText(), QStringLiteral("1"));
    }

    // The tree shows plain names, the import path as a tooltip; the tree
    // pane starts wide enough to read them.
    void treeShowsNamesWithThePathAsTooltip()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"), 0, QStringLiteral("/in/shop.csv"));
            seed.category(2, QStringLiteral("Sub"), 1);
        }
        Window w;
        QTreeWidget *tree = w.mainWindow->categoryTree();
        QCOMPARE(nodeOf(tree, 1)->text(0), QStringLiteral("Shop"));
        // The path is stored with forward slashes but shown with the separators of the platform,
        // so the expected text is converted in the same way.
        QCOMPARE(nodeOf(tree, 1)->toolTip(0), QDir::toNativeSeparators(QStringLiteral("/in/shop.csv")));
        QCOMPARE(nodeOf(tree, 2)->text(0), QStringLiteral("Sub"));
        QCOMPARE(nodeOf(tree, 2)->toolTip(0), QString());
        w.mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.mainWindow.get()));
        // The splitter has meaningful sizes only after the window has been laid out, which is why
        // it is shown first.
        QVERIFY(w.mainWindow->m_ui->mainSplitter->sizes().first() >= 200);
    }

    // ---- finding listings

    // The quick filter over all categories lists matches with their
    // category; activating one goes to its category and row.
    void searchInAllCategoriesGoesToTheListing()
    {
        int wanted = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Sub"), 1);
            seed.listing(1, QStringLiteral("Red shirt"));
            seed.listing(2, QStringLiteral("Blue hat"));
            wanted = seed.listing(2, QStringLiteral("Blue shirt"));
        }
        Window w;
        // "BLUE S" has to occur as a whole, with case ignored. It matches Blue shirt but neither
        // Blue hat nor Red shirt, although each of those shares one word with it.
        w.mainWindow->m_ui->quickFilterEdit->setText(QStringLiteral("BLUE S"));
        w.mainWindow->m_searchAllCategoriesAction->trigger();
        SearchResultsWindow *results = w.mainWindow->m_searchWindow;
        QVERIFY(results && results->isVisible());
        QTreeWidget *list = results->resultsTree();
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem *hit = list->topLevelItem(0);
        QCOMPARE(hit->text(0), QStringLiteral("Shop / Sub"));
        QCOMPARE(hit->text(1), QStringLiteral("Blue shirt"));
        QCOMPARE(hit->text(4), QStringLiteral("SKU-Blue shirt"));
        // Emits the signal a double click or Enter would cause. The hit lies in a category that is
        // not selected, so the window has to change the category first and then find the row.
        emit list->itemActivated(hit, 1);
        QCOMPARE(w.mainWindow->categoryTree()->selectedCategoryId(), 2);
        QVariant focused;
        QString error;
        QVERIFY(w.mainWindow->m_ui->generalGrid->model().fieldValue(QStringLiteral("bID"), focused, error));
        // The wanted listing is the second of its category. Selecting the category alone would not
        // be proof enough, so the id of the focused row is compared.
        QCOMPARE(focused.toInt(), wanted);
    }

    // "查找重复" groups listings sharing a 商家编码, or a title.
    void duplicatesAreGroupedByCodeOrTitle()
    {
        int second = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Other"));
            seed.listing(1, QStringLiteral("Cap"));
            second = seed.listing(2, QStringLiteral("Cap"));
            seed.listing(2, QStringLiteral("Scarf"));
            // Scarf and Glove are given the codes X-1 and x-1, which makes them duplicates by code
            // with case ignored but not by title. Both Cap listings match either way, since their
            // codes are derived from the title.
            seed.db.exec(QStringLiteral("UPDATE BaseData SET 商家编码='X-1' WHERE 商品名称='Scarf'"));
            seed.listing(1, QStringLiteral("Glove"));
            seed.db.exec(QStringLiteral("UPDATE BaseData SET 商家编码='x-1' WHERE 商品名称='Glove'"));
        }
        Window w;
        w.mainWindow->m_findDuplicatesAction->trigger();
        SearchResultsWindow *found = w.mainWindow->m_duplicatesWindow;
        QVERIFY(found && found->isVisible());
        // Turns the window's two-level tree into one text per group, with the titles of its
        // listings joined by commas, so that a whole result can be compared in a single step.
        auto groups = [found] {
            QStringList list;
            QTreeWidget *tree = found->resultsTree();
            for (int g = 0; g < tree->topLevelItemCount(); ++g) {
                QStringList titles;
                for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
                    titles << tree->topLevelItem(g)->child(i)->text(1);
                list << titles.join(QLatin1Char(','));
            }
            return list;
        };
        QCOMPARE(groups(), QStringList({QStringLiteral("Cap,Cap"), QStringLiteral("Scarf,Glove")}));
        found->setDuplicateKey(DuplicateKey::Title);
        QString error;
        QVERIFY(found->findDuplicates(error));
        QCOMPARE(groups(), QStringList{QStringLiteral("Cap,Cap")});
        // The second child is the Cap listing of the other category, so activating it has to
        // switch the category as well as the row.
        emit found->resultsTree()->itemActivated(found->resultsTree()->topLevelItem(0)->child(1), 0);
        QCOMPARE(w.mainWindow->categoryTree()->selectedCategoryId(), 2);
        QVariant focused;
        QVERIFY(w.mainWindow->m_ui->generalGrid->model().fieldValue(QStringLiteral("bID"), focused, error));
        QCOMPARE(focused.toInt(), second);
    }

    // A listing command the store refuses shows the store's text.
    void failedListingCommandShowsTheStoreText_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("check") << QStringLiteral("check");
        QTest::newRow("uncheck all") << QStringLiteral("uncheck all");
        QTest::newRow("delete") << QStringLiteral("delete");
    }
    void failedListingCommandShowsTheStoreText()
    {
        QFETCH(QString, command);
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"), true);
        }
        Window w;
        // The table is dropped after the window has loaded, so start-up is not affected and the
        // failure belongs to the command. YAData is not the table in view; the command meets it
        // because a change is carried out on the linked tables too.
        w.db.exec(QStringLiteral("DROP TABLE YAData"));
        selectRows(w.mainWindow->m_ui->generalGrid, {0});
        if (command == QStringLiteral("check")) {
            w.mainWindow->m_checkAction->trigger();
        } else if (command == QStringLiteral("uncheck all")) {
            w.mainWindow->m_uncheckAllAction->trigger();
        } else {
            // Deleting is the one command here that asks first, so only this branch queues an
            // answer. The later look at messages leaves that question out of the count.
            w.prompter.answers << Prompter::Answer::Yes;
            w.mainWindow->deleteSelectedRows();
        }
        const QStringList boxes = w.prompter.texts(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("YAData")), qPrintable(boxes.first()));
        QCOMPARE(w.prompter.entries.last().caption, w.mainWindow->windowTitle());
    }

    void commandsWithoutCategoryDoNothing()
    {
        Window w;
        // An empty store has no category, so nothing is selected, and the commands have to cope
        // with a missing node. The switch to the Paipai view is ignored too, as the general grid
        // stays active.
        QVERIFY(!w.mainWindow->categoryTree()->selectedItem());
        w.mainWindow->m_checkAction->trigger();
        w.mainWindow->m_uncheckAllAction->trigger();
        w.mainWindow->m_refreshAction->trigger();
        w.mainWindow->m_browsePaipaiAction->trigger();
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->generalGrid);
        w.prompter.answers << Prompter::Answer::Yes;
        w.mainWindow->deleteSelectedRows();
        // The delete command asks before it looks for rows. Even after Yes it must then end
        // quietly, with no error box for the missing category.
        QCOMPARE(w.prompter.entries.size(), 1); // the question, nothing else
    }

    // The first switch to a layout builds its rows; when that fails the box
    // says why, and the view still switches (showing what there is).
    void failedFirstConversionShowsTheStoreText()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("item"));
        }
        Window w;
        // The listing has no Paipai row yet, so the switch has to insert one, and this trigger
        // refuses it. It is created after the window has opened, as part of the store in use.
        w.db.exec(QStringLiteral("CREATE TRIGGER no_paipai BEFORE INSERT ON PPData "
                                 "BEGIN SELECT RAISE(ABORT, 'Paipai rows refused'); END"));
        w.mainWindow->m_browsePaipaiAction->trigger();
        const QStringList boxes = w.prompter.texts(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("Paipai rows refused")), qPrintable(boxes.first()));
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->paipaiGrid);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM PPData")), 0);
    }

    void switchingViewConvertsOnlyTheFirstTime()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.category(2, QStringLiteral("Taobao only"));
            for (int i = 0; i < 3; ++i)
                seed.listing(1, QStringLiteral("item%1").arg(i));
            // This row has no general counterpart, so category 2 has Taobao data alone. It serves
            // to show that a switch back to the general view creates nothing in BaseData.
            seed.db.exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID) VALUES('tb',2)"));
        }
        Window w;
        w.mainWindow->m_browsePaipaiAction->trigger();
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->paipaiGrid);
        // The chosen view is also remembered at the category's node, where 3 stands for Paipai.
        QCOMPARE(CategoryOf(w.mainWindow->categoryTree()->currentItem())->viewCode, 3);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM PPData WHERE cID=1")), 3);
        QCOMPARE(w.mainWindow->m_ui->paipaiGrid->model().rowCount(), 3);
        QCOMPARE(w.mainWindow->m_ui->paipaiGrid->footerCountText(), QStringLiteral("3"));

        // Conversion is skipped as soon as the category has rows in the target table. The listing
        // added here arrives after the first switch and is not carried over by the second, so the
        // Paipai count stays at 3.
        w.db.exec(QStringLiteral("INSERT INTO BaseData(商品名称,cID) VALUES('later',1)"));
        w.mainWindow->m_browseGeneralAction->trigger();
        w.mainWindow->m_browsePaipaiAction->trigger();
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM PPData WHERE cID=1")), 3);

        // Only Taobao rows, shown as general: nothing converted, empty view.
        w.mainWindow->m_browseGeneralAction->trigger();
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(2));
        w.mainWindow->m_browseGeneralAction->trigger();
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=2")), 0);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 0);
        // The view stays when another category is selected.
        w.mainWindow->m_browseTaobaoAction->trigger();
        // Choosing another category does not bring back the view that category was last seen with;
        // the grid in view stays.
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(1));
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->taobaoGrid);
    }

    void keyOfAnotherViewIsReportedAndNothingChanges()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("A"));
            seed.category(2, QStringLiteral("B"));
            seed.listing(1, QStringLiteral("a"), false, true);
            seed.listing(2, QStringLiteral("b"), false, true);
        }
        Window w;
        // Sets up a disagreement between node and grid. Category A is last looked at as Taobao,
        // then the general view is made visible from category B. Returning to A keeps the visible
        // general grid, while the key remembered for A still comes from the Taobao table.
        w.mainWindow->m_browseTaobaoAction->trigger(); // A is now looked at as Taobao
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(2));
        w.mainWindow->m_browseGeneralAction->trigger(); // the general view is visible again
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(1));
        QCOMPARE(w.mainWindow->activeGrid(), w.mainWindow->m_ui->generalGrid);
        selectRows(w.mainWindow->m_ui->generalGrid, {0});
        w.mainWindow->m_checkAction->trigger();
        // The check itself went through; finding the focused row by the
        // Taobao key in the general table did not.
        QCOMPARE(w.prompter.texts().size(), 1);
        QVERIFY(w.prompter.texts().first().contains(QStringLiteral("ID")));
        // Refresh looks for the remembered row in the same way and so reports the same problem
        // once more, bringing the number of boxes to 2.
        w.mainWindow->m_refreshAction->trigger();
        QCOMPARE(w.prompter.texts().size(), 2);
    }

    void enterWalksTheCellsOfTheGeneralView()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("A"));
            seed.listing(1, QStringLiteral("a"));
            seed.listing(1, QStringLiteral("b"));
        }
        Window w;
        QTableView *view = w.mainWindow->m_ui->generalGrid->tableView();
        SqlGridModel &model = w.mainWindow->listingModels().general();
        // The column cID is the end of the walk through a row. Return moves from there to the
        // first cell of the next row and then one cell to the right, so the positions are (1, 0)
        // and (1, 1), and the model's cursor row has to follow the view.
        const int last = model.columnIndex(QStringLiteral("cID"));
        view->setCurrentIndex(model.index(0, last));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(view->currentIndex().column(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().column(), 1);
        QCOMPARE(model.cursorRow(), 1);
    }

    void previewShowsFocusedDescriptionOfTheNodesView()
    {
        QString path;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"));
            seed.listing(1, QStringLiteral("b"));
            QDir().mkpath(m_home + QStringLiteral("/desc"));
            path = m_home + QStringLiteral("/desc/b.htm");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The page is written in GB18030 and names no character set in its markup. Its Chinese
            // text can appear in the preview only if the preview decodes the file accordingly.
            file.write(QStringEncoder("GB18030").encode(QStringLiteral("<html><body><b>宝贝详情</b></body></html>")));
            file.close();
            // The description field now holds a path instead of markup. The preview's source stays
            // the plain field value in both cases, while its browser shows the content of the
            // file.
            seed.db.exec(QStringLiteral("UPDATE BaseData SET 商品描述=? WHERE 商品名称='b'"), {path});
        }
        Window w;
        QCOMPARE(w.mainWindow->m_ui->preview->source(), QStringLiteral("<p>a</p>"));
        w.mainWindow->m_ui->generalGrid->tableView()->setCurrentIndex(w.mainWindow->listingModels().general().index(1, 1));
        QCOMPARE(w.mainWindow->m_ui->preview->source(), path);
        QVERIFY(w.mainWindow->m_ui->preview->browser()->toPlainText().contains(QStringLiteral("宝贝详情")));
    }

    // A cell of tens of thousands of characters: the grid and the preview
    // show its first 10,000; the store keeps all of it.
    void longCellsShowTheirFirstCharacters()
    {
        // Makes a title of 30,003 characters. The different ending lies far behind the part that
        // is shown, and it is counted in the length read from the store at the end.
        const QString title = QString(30000, QLatin1Char('x')) + QStringLiteral("END");
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, title); // the description is "<p>" + title + "</p>"
        }
        Window w;
        QTableView *view = w.mainWindow->m_ui->generalGrid->tableView();
        const QAbstractItemModel *model = view->model();
        // The column is found by its content, so the test does not depend on where the title
        // stands in the grid. A value of -1 means that no cell held the shortened title.
        int column = -1;
        // The grid reads text cells cut to their first 10,000 characters.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->index(0, c).data().toString() == title.left(10000))
                column = c;
        }
        QVERIFY(column >= 0);
        const QModelIndex cell = model->index(0, column);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(cell));
        QVERIFY(delegate);
        const QString shown = delegate->displayText(cell.data(), QLocale());
        QCOMPARE(shown, title.left(10000));
        // The source is the complete description: the title and 7 characters of markup, 3 for the
        // opening tag and 4 for the closing one.
        QCOMPARE(w.mainWindow->m_ui->preview->source().size(), title.size() + 7);
        // The limit of 10,000 is applied to the markup and not to the visible text. The opening
        // tag uses up 3 of the characters, which leaves 9,997 of the title.
        QCOMPARE(w.mainWindow->m_ui->preview->browser()->toPlainText(), title.left(10000 - 3));
        QCOMPARE(count(w.db, QStringLiteral("SELECT length(商品名称) FROM BaseData")), title.size());
    }

    // Title or merchant code, ASCII letters of either case alike, pattern
    // characters plain, Chinese text next to Latin letters.
    void quickFilterNarrowsAndCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Both shirts match although they are stored in small letters, so the count is 2.
        QTest::newRow("letters of another case") << QStringLiteral("SHIRT") << 2;
        QTest::newRow("merchant code") << QStringLiteral("sku-red") << 1;
        QTest::newRow("wildcards are plain characters") << QStringLiteral("0%_") << 1;
        // As a LIKE wildcard this would match all four listings. As a plain character it occurs in
        // 100%_cotton alone, hence 1.
        QTest::newRow("percent alone") << QStringLiteral("%") << 1;
        QTest::newRow("quote and semicolon") << QStringLiteral("'; DROP TABLE BaseData;--") << 0;
        // The Latin letter is folded although it stands between Chinese characters, so the small t
        // finds the capital T in the stored title.
        QTest::newRow("Chinese and a folded letter") << QStringLiteral("棉t恤") << 1;
        QTest::newRow("Chinese only") << QStringLiteral("纯棉") << 1;
        QTest::newRow("longer than every cell") << QStringLiteral("Blue shirt Blue shirt") << 0;
        // An empty filter means no restriction at all, not a search for empty text, and so leaves
        // the four listings in view.
        QTest::newRow("nothing") << QString() << 4;
    }

    void quickFilterNarrowsAndCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("Red shirt"));
            seed.listing(1, QStringLiteral("Blue shirt"));
            seed.listing(1, QStringLiteral("100%_cotton"));
            seed.listing(1, QStringLiteral("纯棉T恤"));
        }
        Window w;
        w.mainWindow->m_ui->quickFilterEdit->setText(text);
        w.mainWindow->applyQuickFilter();
        // An error from the store would be shown in a box, so the prompter has to be empty before
        // the counts mean anything; its texts are printed if it is not.
        QVERIFY2(w.prompter.texts().isEmpty(), qPrintable(w.prompter.texts().join(QLatin1Char('|'))));
        QCOMPARE(w.mainWindow->m_ui->generalGrid->footerCountText().toInt(), rows);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), rows);
        // The filter must affect the view and not the data. For the case with the quote and the
        // semicolon this also shows that the text was searched for and not run as a statement.
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData")), 4);
    }

    void droppingAHeaderGroupsTheRows()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"), false, false, QStringLiteral("浙江"));
            seed.listing(1, QStringLiteral("b"), false, false, QStringLiteral("上海"));
            seed.listing(1, QStringLiteral("c"), false, false, QStringLiteral("浙江"));
        }
        Window w;
        ListingGrid *grid = w.mainWindow->m_ui->generalGrid;
        const int column = grid->model().columnIndex(QStringLiteral("省"));
        QMimeData mime;
        // The header drag carries the model column as a decimal number, so the drop box can be
        // tested without a real drag.
        mime.setData(ColumnDragMimeType(), QByteArray::number(column));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // QWidget declares event as protected, while it is public in QObject. The cast to the base
        // class makes the call possible, and virtual dispatch still reaches the box's own handler.
        static_cast<QObject *>(grid->groupByBox())->event(&drop);
        QVERIFY2(grid->isGrouped(), qPrintable(w.prompter.texts().join(QLatin1Char('|'))));
        QCOMPARE(grid->groupByBox()->groupCaption(), QStringLiteral("省"));
        GroupedGridModel *groups = grid->groupedModel();
        // Three listings from two provinces give two groups. The group at index 1 is the one with
        // two listings and is the one checked below; the footer goes on counting listings and not
        // groups, so it reads 3.
        QCOMPARE(groups->rowCount(), 2);
        QCOMPARE(groups->groupValue(0).toString(), QStringLiteral("上海"));
        QCOMPARE(groups->groupRowCount(1), 2);
        QCOMPARE(grid->footerCountText(), QStringLiteral("3"));

        // Checking a whole group reaches the store; the grid re-reads.
        grid->groupedView()->selectionModel()->select(groups->index(1, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.mainWindow->m_checkAction->trigger();
        // Two counts are taken: the number of ticks in the whole table and the number within the
        // selected province. Both being 2 means that the group was ticked completely and nothing
        // outside it was.
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData WHERE 选择<>0")), 2);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData WHERE 选择<>0 AND 省='浙江'")), 2);
        QVERIFY(grid->isGrouped());
        QCOMPARE(grid->groupedModel()->rowCount(), 2);

        // A column of -1 takes the grouping away again, and the box loses its caption with it.
        grid->groupByColumn(-1);
        QVERIFY(!grid->isGrouped());
        QCOMPARE(grid->groupByBox()->groupCaption(), QString());
    }

    void tickingOneCheckBoxWritesOnlyThatTable()
    {
        int id = 0;
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            id = seed.listing(1, QStringLiteral("a"), false, true);
        }
        Window w;
        SqlGridModel &model = w.mainWindow->listingModels().general();
        const QModelIndex cell = model.index(0, model.columnIndex(QStringLiteral("选择")));
        QVERIFY(model.flags(cell) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(0, model.columnIndex(QStringLiteral("省")))) & Qt::ItemIsEditable));
        // Ticking a single box is an edit of the visible table and not a command on the listing.
        // It therefore leaves the linked Taobao row at 0, unlike the check command, which writes
        // the four tables.
        QVERIFY(model.setData(cell, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(flags(w.db, QStringLiteral("BaseData"), {id}), QList<int>{-1});
        QCOMPARE(flags(w.db, QStringLiteral("BabyData"), {id}), QList<int>{0});
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void columnsOfTheThreeViews()
    {
        // No listings are needed: an empty store still gives the three grids their columns.
        Window w;
        struct Expect { ListingGrid *grid; int shown; const char16_t *first; const char16_t *name; int nameWidth; };
        const Expect expects[] = {{w.mainWindow->m_ui->generalGrid, 30, u"选择", u"商品名称", 400},
                                  {w.mainWindow->m_ui->taobaoGrid, 75, u"选择", u"宝贝名称", 400},
                                  {w.mainWindow->m_ui->paipaiGrid, 46, u"选择", u"商品名称", 400}};
        for (const Expect &e : expects) {
            QTableView *view = e.grid->tableView();
            int shown = 0;
            // Counts the columns that are not hidden. The model holds further fields that the grid
            // keeps out of sight, so its column count alone would not give the expected number.
            for (int c = 0; c < view->model()->columnCount(); ++c)
                shown += view->isColumnHidden(c) ? 0 : 1;
            QCOMPARE(shown, e.shown);
            QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf16(e.first));
            QCOMPARE(view->columnWidth(0), 50);
            // The title column is looked up by its field name, because its name and position
            // depend on the view.
            const int nameColumn = e.grid->model().columnIndex(QString::fromUtf16(e.name));
            QCOMPARE(view->columnWidth(nameColumn), e.nameWidth);
        }
        SqlGridModel &baby = w.mainWindow->listingModels().taobao();
        const QStringList editable = {QStringLiteral("闪电发货"), QStringLiteral("关联线下服务")};
        for (const QString &name : editable)
            QVERIFY(baby.isEditableColumn(baby.columnIndex(name)));
        QVERIFY(!baby.isEditableColumn(baby.columnIndex(QStringLiteral("ID"))));
        QCOMPARE(w.mainWindow->m_ui->taobaoGrid->tableView()->columnWidth(baby.columnIndex(QStringLiteral("宝贝描述"))), 500);
    }


    // ---- editing, clipboard and bulk changes

    // A title and a price fixed in the Taobao view reach the general and
    // Paipai rows, come and go with undo and redo, and every export writes them.
    void fixedTaobaoValuesReachEveryExport()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            const int id = seed.listing(1, QStringLiteral("旧标题"), false, true);
            // The three rows get the same starting price, so that a changed value can be told from
            // one that was never set, and undo has a definite price to return to.
            seed.db.exec(QStringLiteral("UPDATE BaseData SET 商品价格=10 WHERE bID=?"), {id});
            seed.db.exec(QStringLiteral("UPDATE BabyData SET 宝贝价格=10 WHERE bID=?"), {id});
            seed.db.exec(QStringLiteral("UPDATE PPData SET 价格=10 WHERE bID=?"), {id});
        }
        Window w;
        w.mainWindow->m_browseTaobaoAction->trigger();
        SqlGridModel &model = w.mainWindow->listingModels().taobao();
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.setData(model.index(0, model.columnIndex(QStringLiteral("宝贝名称"))), QStringLiteral("修好的标题")));
        QVERIFY(model.setData(model.index(0, model.columnIndex(QStringLiteral("宝贝价格"))), QStringLiteral("19.9")));
        // Each cell edit is an undo step of its own, although it is written to several tables. Two
        // edits therefore need two calls of undo further down.
        QCOMPARE(w.mainWindow->undoStack().count(), 2);
        // Reads title and price of the general row as one text, such as 旧标题/10. The edits are made
        // in the Taobao grid, so this value shows whether they were passed on under the column
        // names of the other table.
        auto general = [&w] {
            return w.db.scalar(QStringLiteral("SELECT 商品名称||'/'||商品价格 FROM BaseData")).toString();
        };
        QCOMPARE(general(), QStringLiteral("修好的标题/19.9"));

        w.mainWindow->undoStack().undo();
        w.mainWindow->undoStack().undo();
        QCOMPARE(general(), QStringLiteral("旧标题/10"));
        // The store is not the only thing undo has to put right: the visible grid must show the
        // old title again too.
        QCOMPARE(model.index(0, model.columnIndex(QStringLiteral("宝贝名称"))).data().toString(), QStringLiteral("旧标题"));
        w.mainWindow->undoStack().redo();
        w.mainWindow->undoStack().redo();
        QCOMPARE(general(), QStringLiteral("修好的标题/19.9"));

        const QString folder = m_home + QStringLiteral("/out");
        QDir().mkpath(folder);
        for (ExportFormat format : {FormatPaipai, FormatGeneral}) {
            // The number of the format goes into the file name, so the two exports do not
            // overwrite each other.
            const QString text = exportedText(w.db, 1, format, folder + QStringLiteral("/f%1.csv").arg(int(format)));
            // The tab in front of the price ties the match to the start of a field, so a number
            // that merely ends in 19.9 would not pass.
            QVERIFY2(text.contains(QStringLiteral("修好的标题")) && text.contains(QStringLiteral("\t19.9")),
                     qPrintable(text.left(400)));
        }
    }

    // Ctrl+C copies rows with a header line; pasting them by column names is
    // one undo step that writes the editable cells, maps a meaning to its
    // code, and counts the cells it skipped.
    void copyAndPasteCells()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"), 0, QString(), 2);
            seed.listing(1, QStringLiteral("a"), false, true);
            seed.listing(1, QStringLiteral("b"), false, true);
        }
        Window w;
        w.mainWindow->m_browseTaobaoAction->trigger();
        ListingGrid *grid = w.mainWindow->m_ui->taobaoGrid;
        SqlGridModel &model = grid->model();
        selectRows(grid, {1});
        // Emptied beforehand so that text left by another test or program cannot be mistaken for
        // the copied row.
        QApplication::clipboard()->clear();
        QTest::keyClick(grid->tableView(), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QVERIFY(lines.at(0).startsWith(QStringLiteral("选择\t宝贝名称\t")));
        QVERIFY(lines.at(1).contains(QStringLiteral("\tb\t")));

        const int condition = model.columnIndex(QStringLiteral("新旧程度"));
        // The column stores a code but shows a meaning. Its delegate knows the three pairs, and
        // the paste below depends on the same mapping from meaning to code.
        auto *delegate = qobject_cast<CodedValueDelegate *>(grid->tableView()->itemDelegateForColumn(condition));
        QVERIFY(delegate);
        QCOMPARE(delegate->values().size(), 3);

        grid->tableView()->setCurrentIndex(model.index(0, 1));
        QSignalSpy notes(grid, &ListingGrid::statusMessage);
        const int steps = w.mainWindow->undoStack().count();
        // The first line names columns, so the cells are placed by name and not by position. The
        // ID column is not editable: its cell is left out in both rows, which makes the 2 skipped
        // cells reported in the status message.
        QApplication::clipboard()->setText(QStringLiteral("宝贝名称\t新旧程度\tID\r\n新a\t二手\t99\r\n新b\t全新\t98\r\n"));
        QTest::keyClick(grid->tableView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.mainWindow->undoStack().count(), steps + 1);
        // The meanings become codes in the Taobao table, 二手 as 1 and 全新 as 0, while the general
        // table keeps the words. The same paste is therefore checked in both forms.
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT group_concat(宝贝名称||':'||新旧程度) FROM BabyData")).toString(),
                 QStringLiteral("新a:1,新b:0"));
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT group_concat(商品名称||':'||新旧程度) FROM BaseData")).toString(),
                 QStringLiteral("新a:二手,新b:全新"));
        // The whole paste gives one message with the total, not one for each skipped cell.
        QCOMPARE(notes.count(), 1);
        QVERIFY(notes.at(0).at(0).toString().contains(QStringLiteral("跳过 2")));
        w.mainWindow->undoStack().undo();
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT group_concat(商品名称) FROM BaseData")).toString(),
                 QStringLiteral("a,b"));
    }

    // Cells holding TABs, line breaks and quotes survive the clipboard text;
    // text from elsewhere may end its lines with LF or nothing.
    void clipboardText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastField");
        // Built with the writer itself, from cells that contain a tab, a line break and quotes.
        // The last cell is empty and must survive as an empty field and not be dropped from its
        // row.
        QTest::newRow("own text") << TabSeparatedText({{QStringLiteral("a\tb"), QStringLiteral("x\r\ny")},
                                                       {QStringLiteral("say \"hi\""), QString()}})
                                  << 2 << QString();
        QTest::newRow("line feeds, no last break") << QStringLiteral("a\tb\nc\td") << 2 << QStringLiteral("d");
        // The line feed is inside quotes and so belongs to the first cell. The text is a single
        // row with the fields "1, line feed, 2" and "z".
        QTest::newRow("quoted break") << QStringLiteral("\"1\n2\"\tz\r\n") << 1 << QStringLiteral("z");
    }
    void clipboardText()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, lastField);
        const QList<QStringList> parsed = ParseTabSeparated(text);
        QCOMPARE(parsed.size(), rows);
        QCOMPARE(parsed.last().last(), lastField);
        // Whatever the source looked like, writing the parsed rows and parsing them again has to
        // give the same rows. This ties the two functions together for the foreign texts as well.
        QCOMPARE(ParseTabSeparated(TabSeparatedText(parsed)), parsed);
        if (QTest::currentDataTag() == QByteArray("own text"))
            QCOMPARE(parsed.first(), QStringList({QStringLiteral("a\tb"), QStringLiteral("x\r\ny")}));
    }

    // The bulk dialog shows the change of the ticked listings before it is
    // made; applying it is one undo step over every table.
    void bulkChangeOfTickedListings()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
            seed.listing(1, QStringLiteral("a"), true, true);
            seed.listing(1, QStringLiteral("b"), false, true);
            // Only the general rows get a price; the Taobao and Paipai rows have none. The later
            // results show that the bulk change fills those in for the ticked listing and that
            // undo takes them away again.
            seed.db.exec(QStringLiteral("UPDATE BaseData SET 商品价格=10"));
        }
        Window w;
        QString shown;
        w.mainWindow->setDialogRunner([&shown](QDialog &dialog) {
            auto *bulk = qobject_cast<BulkEditDialog *>(&dialog);
            // A dialog of another type is rejected, so an unexpected window cannot be played as if
            // it were the bulk dialog; the text in "shown" then stays empty and the test fails
            // there.
            if (!bulk)
                return int(QDialog::Rejected);
            // The price is raised to 110 percent and then rounded to an ending of .9: 10 becomes
            // 11 and then 11.9. The preview has to show the same figure that is written to the
            // tables later.
            bulk->findChild<QLineEdit *>(QStringLiteral("priceEdit"))->setText(QStringLiteral("*110%,round=.9"));
            bulk->findChild<QLineEdit *>(QStringLiteral("titlePrefixEdit"))->setText(QStringLiteral("新"));
            bulk->updatePreview();
            auto *preview = bulk->findChild<QTableWidget *>(QStringLiteral("previewTable"));
            // Joins the two cells of the first row and the number of rows. One row is expected,
            // because just the first of the two listings is ticked.
            shown = preview->item(0, 0)->text() + QLatin1Char('|') + preview->item(0, 1)->text()
                + QLatin1Char('|') + QString::number(preview->rowCount());
            return int(QDialog::Accepted);
        });
        w.mainWindow->m_bulkEditAction->trigger();
        QCOMPARE(shown, QStringLiteral("a → 新a|10 → 11.9|1"));
        // Collects title and price from three tables in one text. A missing price is replaced by
        // an empty string, because joining NULL would make the whole entry NULL and group_concat
        // would leave it out.
        auto prices = [&w] {
            return w.db.scalar(QStringLiteral("SELECT group_concat(t) FROM (SELECT 商品名称||':'||商品价格 AS t FROM BaseData "
                                              "UNION ALL SELECT 宝贝名称||':'||ifnull(宝贝价格,'') FROM BabyData "
                                              "UNION ALL SELECT 商品名称||':'||ifnull(价格,'') FROM PPData)"))
                .toString();
        };
        // The ticked listing has the new title and price in the three tables. The other one is
        // unchanged, still with 10 in the general table and nothing in the other two.
        QCOMPARE(prices(), QStringLiteral("新a:11.9,b:10,新a:11.9,b:,新a:11.9,b:"));
        QCOMPARE(w.mainWindow->undoStack().count(), 1);
        w.mainWindow->undoStack().undo();
        QCOMPARE(prices(), QStringLiteral("a:10,b:10,a:,b:,a:,b:"));
    }

    // ---- category commands

    void addBesideALevelTwoNodeAndAtTopLevel()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Top"));
            seed.category(2, QStringLiteral("Mid"), 1);
        }
        Window w;
        QStringList captions;
        // The name is typed with blanks around it; the node and the store must hold it without
        // them.
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("  Beside  ")}, nullptr, nullptr, &captions));
        // With a node of level two selected, the new category becomes its sibling and not its
        // child: it gets the same parent, category 1.
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(2));
        w.mainWindow->categoryTree()->addCategory();
        QCOMPARE(captions, QStringList{QStringLiteral("添加数据分类")});
        QTreeWidgetItem *top = nodeOf(w.mainWindow->categoryTree(), 1);
        QCOMPARE(top->childCount(), 2);
        QCOMPARE(top->child(1)->text(0), QStringLiteral("Beside"));
        QCOMPARE(CategoryOf(w.mainWindow->categoryTree()->currentItem())->id, 2); // the selection does not move
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT pID FROM Category WHERE cName='Beside'")).toInt(), 1);

        QVERIFY(w.mainWindow->categoryTree()->selectCategory(1));
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("Second top")}));
        w.mainWindow->categoryTree()->addCategory();
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 2);
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItem(1)->text(0), QStringLiteral("Second top"));

        w.mainWindow->setDialogRunner(typeNames({})); // Cancel
        w.mainWindow->categoryTree()->addCategory();
        // Two categories from the seed and two added ones make 4, so the cancelled dialog has left
        // no row behind.
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM Category")), 4);
    }

    void childOnlyDownToLevelThree()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("L1"));
            seed.category(2, QStringLiteral("L2"), 1);
            seed.category(3, QStringLiteral("L3"), 2);
        }
        Window w;
        QStringList captions;
        // This name must not be used. The refusal comes before the dialog is opened, and the empty
        // list of captions shows that the runner was not called.
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("never")}, nullptr, nullptr, &captions));
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(3));
        w.mainWindow->categoryTree()->addChildCategory();
        QCOMPARE(w.prompter.texts(), QStringList{QStringLiteral("很抱歉，只能添加两层子分类！")});
        QVERIFY(captions.isEmpty());

        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("L3b")}, nullptr, nullptr, &captions));
        // The same command on the level above is allowed, which puts the limit exactly at level
        // three.
        QVERIFY(w.mainWindow->categoryTree()->selectCategory(2));
        w.mainWindow->categoryTree()->addChildCategory();
        QCOMPARE(captions, QStringList{QStringLiteral("添加子分类")});
        QCOMPARE(nodeOf(w.mainWindow->categoryTree(), 2)->childCount(), 2);
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT pID FROM Category WHERE cName='L3b'")).toInt(), 2);
    }

    void blankNamesAreRefused()
    {
        Window w;
        // Three blanks and an empty text are both refused, each with its own box, while the dialog
        // stays open. The third name is accepted and stored without its blanks. The boxes carry
        // the title of the dialog and not that of the main window.
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("   "), QString(), QStringLiteral(" ok ")}));
        w.mainWindow->categoryTree()->addCategory();
        QCOMPARE(w.prompter.texts(), (QStringList{QStringLiteral("分类名称不能为空..."), QStringLiteral("分类名称不能为空...")}));
        QCOMPARE(w.prompter.entries.first().caption, QStringLiteral("添加数据分类"));
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT cName FROM Category")).toString(), QStringLiteral("ok"));
    }

    void renameKeepsTheImportPath()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Old"), 0, QStringLiteral("/data/shop.csv"));
        }
        Window w;
        QStringList names, paths, captions;
        // The name contains an apostrophe, which would end a text literal if it were joined into
        // the statement. It has to arrive unchanged in the tree and in the store.
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("O'Neil")}, &names, &paths, &captions));
        w.mainWindow->categoryTree()->renameCategory();
        QCOMPARE(names, QStringList{QStringLiteral("Old")});
        // The dialog is opened with the stored path, and the test leaves that field alone. The
        // path therefore has to come through the dialog unharmed when just the name is changed.
        QCOMPARE(paths, QStringList{QStringLiteral("/data/shop.csv")});
        QCOMPARE(captions, QStringList{QStringLiteral("修改数据分类")});
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItem(0)->text(0), QStringLiteral("O'Neil"));
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItem(0)->toolTip(0),
                 QDir::toNativeSeparators(QStringLiteral("/data/shop.csv")));
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT cName FROM Category WHERE cID=1")).toString(), QStringLiteral("O'Neil"));
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT cImPath FROM Category WHERE cID=1")).toString(),
                 QStringLiteral("/data/shop.csv"));
    }

    void copyMakesAnEmptyTopLevelCategory()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"), 0, QStringLiteral("/in/shop.csv"), 2);
            seed.category(2, QStringLiteral("Sub"), 1);
            seed.listing(1, QStringLiteral("a"), false, true);
        }
        Window w;
        // The copy takes over the name, the import path and the view code 2. It does not take over
        // the child category or the listing, so it is a new empty category with the settings of
        // the old one.
        w.mainWindow->categoryTree()->copyCategory();
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 2);
        QTreeWidgetItem *copy = w.mainWindow->categoryTree()->topLevelItem(1);
        QCOMPARE(copy->text(0), QStringLiteral("Shop"));
        QCOMPARE(copy->toolTip(0), QDir::toNativeSeparators(QStringLiteral("/in/shop.csv")));
        QCOMPARE(copy->childCount(), 0);
        const int id = CategoryOf(copy)->id;
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=?"), {id}), 0);
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM Category WHERE pID=?"), {id}), 0);
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT tID FROM Category WHERE cID=?"), {id}).toInt(), 2);
        // Still there after a reload.
        w.mainWindow->loadMainData();
        // After the reload the node is searched by its id, because its name is the same as that of
        // the original.
        QVERIFY(nodeOf(w.mainWindow->categoryTree(), id));
    }

    void deleteRemovesThreeLevelsAndTheirListings()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("L1"));
            seed.category(2, QStringLiteral("L2"), 1);
            seed.category(3, QStringLiteral("L3"), 2);
            seed.category(4, QStringLiteral("Other"));
            seed.listing(1, QStringLiteral("a"), false, true);
            seed.listing(2, QStringLiteral("b"), false, true);
            seed.listing(3, QStringLiteral("c"), false, true);
            seed.listing(4, QStringLiteral("d"), false, true);
        }
        Window w;
        w.prompter.answers << Prompter::Answer::No;
        w.mainWindow->deleteCategory();
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM Category")), 4);
        QCOMPARE(w.prompter.entries.first().caption, QStringLiteral("提示"));
        QCOMPARE(w.prompter.entries.first().text, QStringLiteral("是否删除选中的数据分类？"));

        w.prompter.answers << Prompter::Answer::Yes;
        w.mainWindow->deleteCategory();
        // Deleting the first category takes its child and grandchild along, so one of four is
        // left. The listings go with them in each of the tables.
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM Category")), 1);
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")})
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table), 1);
        QCOMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 1);
        // The neighbour is selected and its listings shown.
        QCOMPARE(CategoryOf(w.mainWindow->categoryTree()->currentItem())->id, 4);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 1);
        // Both entries are the questions of the two rounds, so the deletion itself has reported
        // nothing.
        QCOMPARE(w.prompter.entries.size(), 2);
    }

    void clearLeavesSubCategoriesListings()
    {
        {
            Seed seed;
            seed.category(1, QStringLiteral("L1"));
            seed.category(2, QStringLiteral("L2"), 1);
            seed.listing(1, QStringLiteral("a"), false, true);
            seed.listing(2, QStringLiteral("b"), false, true);
        }
        Window w;
        w.prompter.answers << Prompter::Answer::Yes;
        // Clearing empties just the selected category: its own listings go from the four tables,
        // while the child keeps its listing and both categories stay in the tree.
        w.mainWindow->clearCategoryListings();
        QCOMPARE(w.prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("是否清中选中的分类的所有数据？")});
        for (const QString &table : {QStringLiteral("BaseData"), QStringLiteral("BabyData"), QStringLiteral("PPData"),
                                     QStringLiteral("YAData")}) {
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE cID=1")), 0);
            QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE cID=2")), 1);
        }
        QCOMPARE(count(w.db, QStringLiteral("SELECT count(*) FROM Category")), 2);
        QCOMPARE(w.mainWindow->m_ui->generalGrid->model().rowCount(), 0);
    }

    // A category command the store refuses: one box, the store's text after
    // the command's own heading (delete and clear show the text alone).
    void failedCategoryCommandShowsItsHeading_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("droppedTable");
        QTest::addColumn<QString>("heading");
        QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("Category") << QStringLiteral("添加数据分类失败，原因：");
        QTest::newRow("add child") << QStringLiteral("add child") << QStringLiteral("Category")
                                   << QStringLiteral("添加子分类失败，原因：");
        QTest::newRow("rename") << QStringLiteral("rename") << QStringLiteral("Category")
                                << QStringLiteral("修改数据分类失败，原因：");
        QTest::newRow("copy") << QStringLiteral("copy") << QStringLiteral("Category") << QStringLiteral("复制数据分类失败，原因：");
        QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("Category") << QString();
        // Clearing leaves the categories alone, so losing the Category table would not stop it. A
        // table of listings is dropped instead to make this command fail.
        QTest::newRow("clear") << QStringLiteral("clear") << QStringLiteral("YAData") << QString();
    }
    void failedCategoryCommandShowsItsHeading()
    {
        QFETCH(QString, command);
        QFETCH(QString, droppedTable);
        QFETCH(QString, heading);
        {
            Seed seed;
            seed.category(1, QStringLiteral("Shop"));
        }
        Window w;
        // Dropped after loading, so the tree still shows the category and the commands can start
        // from a selected node.
        w.db.exec(QStringLiteral("DROP TABLE ") + droppedTable);
        // The dialog runner and the answer Yes are set up for all the commands alike. Those that
        // open no dialog or ask no question simply do not use them.
        w.mainWindow->setDialogRunner(typeNames({QStringLiteral("New name")}));
        w.prompter.answers << Prompter::Answer::Yes;
        CategoryTreeWidget *tree = w.mainWindow->categoryTree();
        if (command == QStringLiteral("add"))
            tree->addCategory();
        else if (command == QStringLiteral("add child"))
            tree->addChildCategory();
        else if (command == QStringLiteral("rename"))
            tree->renameCategory();
        else if (command == QStringLiteral("copy"))
            tree->copyCategory();
        else if (command == QStringLiteral("delete"))
            w.mainWindow->deleteCategory();
        else
            w.mainWindow->clearCategoryListings();
        const QStringList boxes = w.prompter.texts(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 1);
        const QString text = boxes.first();
        const int reason = text.indexOf(QStringLiteral("原因："));
        // The heading ends with the three characters 原因：, so it reaches to their position plus 3.
        // In 添加数据分类失败，原因： they begin at 9 and the heading is the first 12 characters. Where they
        // do not occur the heading counts as empty, as expected for delete and clear.
        QCOMPARE(reason < 0 ? QString() : text.left(reason + 3), heading);
        QVERIFY2(text.mid(heading.size()).contains(droppedTable), qPrintable(text));
        QCOMPARE(w.prompter.entries.last().caption, w.mainWindow->windowTitle());
        // A refused command must not leave a trace in the tree: no node was added, copied or
        // removed.
        QCOMPARE(tree->topLevelItemCount(), 1);
    }

    // ---- a store shared with other programs

    // Another program writes to the server store the window shows: a new
    // category appears in the tree, new rows of the category in view appear
    // in its grid, and the focused row stays the same listing.
    void changesOfOtherProgramsReachTheWindow()
    {
        if (TestServer::serverUrl().isEmpty())
            QSKIP("Needs a PostgreSQL server (FERRYMARK_TEST_POSTGRESQL): only a server store has other programs "
                  "writing at the same time.");
        // Declared first so that it is destroyed last, after the window and the other connection
        // to this database are gone.
        TestServer::ScratchDatabase server;
        QVERIFY2(!server.url().isEmpty(), qPrintable(server.error()));
        StoreConnection::setOverride(server.url());
        // QVERIFY and QCOMPARE leave the function at once on failure. The destructor makes sure
        // that the override is taken back on that path too, since later tests would otherwise open
        // the server instead of their folder. Its place in the order also lets the connections
        // below go first.
        struct ClearOverride
        {
            ~ClearOverride() { StoreConnection::clearOverride(); }
        } clearOverride;
        Database other;
        StoreFailure failure;
        QVERIFY2(OpenStore(other, failure), qPrintable(failure.text()));
        // Stands in for another program that writes a listing on its own connection. The name of
        // the key column is passed along so that the new key can be handed back.
        auto addListing = [&](int category, const QString &name) {
            return other.insertRow(QStringLiteral("INSERT INTO BaseData(商品名称,cID) VALUES(?,?)"), {name, category},
                                   QStringLiteral("bID"));
        };
        int shop = 0;
        QString errorText;
        QVERIFY(InsertCategory(other, QStringLiteral("甲店"), QString(), 0, ViewGeneral, true, shop, errorText));
        for (const QString &name : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
            addListing(shop, name);

        Window w;
        QVERIFY(!w.mainWindow->startupFailed());
        QCOMPARE(w.mainWindow->categoryTree()->selectedCategoryId(), shop);
        ListingGrid *grid = w.mainWindow->m_ui->generalGrid;
        QCOMPARE(grid->model().rowCount(), 3);
        // The focus is put on the middle row, away from the position a plain reload might choose.
        // Its title is checked again after the grid has grown.
        grid->tableView()->setCurrentIndex(grid->model().index(1, 0));
        QVariant focused;
        QVERIFY(grid->focusedValue(QStringLiteral("商品名称"), focused, errorText));
        QCOMPARE(focused.toString(), QStringLiteral("二"));

        // Rows of the category in view, then a new category, each announced
        // as the writers of the program announce them.
        addListing(shop, QStringLiteral("四"));
        AnnounceChangedCategories(other, {shop});
        // The announcement arrives through the event loop, so the new row is waited for.
        // Afterwards the focused row is compared by title, because the grid was read again and a
        // row number would prove little.
        QTRY_COMPARE(grid->model().rowCount(), 4);
        QVERIFY(grid->focusedValue(QStringLiteral("商品名称"), focused, errorText));
        QCOMPARE(focused.toString(), QStringLiteral("二"));
        int second = 0;
        QVERIFY(InsertCategory(other, QStringLiteral("乙店"), QString(), 0, ViewGeneral, true, second, errorText));
        // No category id is passed, since no listings changed. The window still has to read the
        // tree again, and it must keep the selected category while doing so.
        AnnounceChangedCategories(other, {});
        QTRY_COMPARE(w.mainWindow->categoryTree()->topLevelItemCount(), 2);
        QCOMPARE(w.mainWindow->categoryTree()->selectedCategoryId(), shop);

        // The window's own changes are heard by the others.
        StoreChangeListener listener;
        QVERIFY(listener.listen(other));
        // The spy is in place before the command runs, so the announcement cannot be missed.
        // Refreshing is enough for the window to announce its category, and the listener on the
        // other connection has to receive exactly that id.
        QSignalSpy heard(&listener, &StoreChangeListener::categoriesChanged);
        w.mainWindow->m_refreshAction->trigger();
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.at(0).at(0).value<QList<int>>(), QList<int>{shop});
    }
};

// Supplies main with an application object and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
