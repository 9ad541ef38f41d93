// The help window, the GUI program's command line and the window layout
// remembered between runs.

#include "../FakePrompter.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"
#include "gui/Application.h"
#include "gui/HelpPages.h"
#include "gui/HelpWindow.h"
#include "gui/ListingGrid.h"
#include "gui/MainWindow.h"

#include <QAction>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

// The class keeps one temporary folder for its whole run. Qt Test calls initTestCase first and
// cleanupTestCase last, so the data folder override holds for every test between them, and both
// tests that build a main window work in the same data folder. Windows, prompters and databases
// are local to each test.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The second column the view shows.
    static int shownColumn(const ListingGrid *grid)
    {
        // Counts visible columns only. With column 0 hidden and columns 1 and 2 shown, the count
        // reaches 2 at column 2, so 2 is returned. The result is the model's column number, which
        // is what the width calls of the table view expect, and it is -1 when fewer than two
        // columns are visible.
        int shown = 0;
        for (int c = 0; c < grid->tableView()->model()->columnCount(); ++c) {
            if (!grid->tableView()->isColumnHidden(c) && ++shown == 2)
                return c;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the test functions, so none of them runs on a
        // data folder that was not redirected.
        QVERIFY(m_dir.isValid());
        // A subfolder is used so that layout.conf, written directly into the temporary folder by
        // layoutIsRemembered, stays outside the data folder.
        DataFolder::setOverride(m_dir.path() + QStringLiteral("/data"));
    }
    void cleanupTestCase() { DataFolder::clearOverride(); }

    // ---- help pages

    // The pages of the program are found where the build (and an install)
    // puts them, the about page carries the program's version, and a page
    // that is not there says so in the window.
    void showPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("shows");
        QTest::newRow("contents") << QStringLiteral("Ferrymark_Help.html") << true
                                  << QStringLiteral("Ferrymark 使用帮助");
        QTest::newRow("about") << QStringLiteral("Ferrymark_about.html") << true << MainCaption();
        // No particular text is expected of this page. Every string contains the empty one, so the
        // row only proves that the page is found, is not blank and has no placeholder left.
        QTest::newRow("database help") << QStringLiteral("UnRegisterOLEDB.html") << true << QString();
        QTest::newRow("missing") << QStringLiteral("NoSuchPage.html") << false
                                 << QStringLiteral("NoSuchPage.html");
    }
    void showPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, found);
        QFETCH(QString, shows);
        HelpWindow window;
        QCOMPARE(window.showPage(page), found);
        const QString text = window.browser()->toPlainText();
        QVERIFY(!text.isEmpty());
        QVERIFY2(text.contains(shows), qPrintable(text.left(300)));
        // The not-found notice must appear exactly when the page is missing, so a found page that
        // shows the notice fails as well.
        QCOMPARE(text.contains(QStringLiteral("找不到帮助页面")), !found);
        if (found) {
            QCOMPARE(window.browser()->source(), QUrl::fromLocalFile(HelpFolder() + QLatin1Char('/') + page));
            // Only the beginning of the window title is compared, which leaves room for text after
            // the document's own title.
            QVERIFY(window.windowTitle().startsWith(window.browser()->documentTitle()));
        }
        QVERIFY(!text.contains(QStringLiteral("@FERRYMARK")));
    }

    // F1 and the help menu open the pages in the program's own window, not
    // through the desktop.
    void helpKeyOpensHelpWindow()
    {
        FakePrompter prompter;
        Database db;
        MainWindow mainWindow(db, prompter);
        QVERIFY(!mainWindow.startupFailed());
        auto *help = mainWindow.findChild<QAction *>(QStringLiteral("helpAction"));
        auto *about = mainWindow.findChild<QAction *>(QStringLiteral("aboutAction"));
        QVERIFY(help && about);
        // The shortcut is compared here and the action is then triggered directly, so the test
        // does not depend on the window having keyboard focus.
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        help->trigger();
        // The search covers only children of the main window, so it also proves that the help
        // window belongs to it.
        auto *window = mainWindow.findChild<HelpWindow *>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->browser()->source().fileName(), QStringLiteral("Ferrymark_Help.html"));
        about->trigger();
        // The second action has to reuse the existing window. A count of 1 also means that the
        // pointer found above is still the window on screen when the about page is checked.
        QCOMPARE(mainWindow.findChildren<HelpWindow *>().size(), 1);
        QCOMPARE(window->browser()->source().fileName(), QStringLiteral("Ferrymark_about.html"));
        QVERIFY(prompter.entries.isEmpty());
    }

    // ---- command line of the GUI program

    void programArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("dataFolder");
        QTest::newRow("nothing") << QStringList() << int(ProgramArguments::Run) << QString();
        QTest::newRow("--data-dir DIR") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/srv/shop")}
                                        << int(ProgramArguments::Run) << QStringLiteral("/srv/shop");
        QTest::newRow("--data-dir=DIR") << QStringList{QStringLiteral("--data-dir=/srv/shop")}
                                        << int(ProgramArguments::Run) << QStringLiteral("/srv/shop");
        // The words "offscreen" and "fusion" are values of the options before them. Standing alone
        // they would be refused like the file name in the last row, so the parser has to skip each
        // value together with its option.
        QTest::newRow("Qt options pass")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                           QStringLiteral("--style"), QStringLiteral("fusion")}
            << int(ProgramArguments::Run) << QString();
        // Asking for help does not discard what was read before it: the folder "x" is still
        // reported.
        QTest::newRow("help wins") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("x"),
                                                  QStringLiteral("--help")}
                                   << int(ProgramArguments::ShowHelp) << QStringLiteral("x");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << int(ProgramArguments::ShowVersion)
                                 << QString();
        QTest::newRow("--data-dir without folder") << QStringList{QStringLiteral("--data-dir")}
                                                   << int(ProgramArguments::UsageError) << QString();
        QTest::newRow("--data-dir= empty") << QStringList{QStringLiteral("--data-dir=")}
                                           << int(ProgramArguments::UsageError) << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")}
                                        << int(ProgramArguments::UsageError) << QString();
        QTest::newRow("a file") << QStringList{QStringLiteral("shop.csv")} << int(ProgramArguments::UsageError)
                                << QString();
    }
    void programArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, dataFolder);
        const ProgramArguments parsed = ParseProgramArguments(args);
        QCOMPARE(int(parsed.action), action);
        QCOMPARE(parsed.dataFolder, dataFolder);
        // A problem text goes with a usage error and with no other action.
        QCOMPARE(parsed.problem.isEmpty(), action != int(ProgramArguments::UsageError));
    }

    // ---- window layout

    // Splitter positions and column widths come back in the next window.
    void layoutIsRemembered()
    {
        const QString file = m_dir.path() + QStringLiteral("/layout.conf");
        FakePrompter prompter;
        Database db;
        QList<int> mainSizes;
        QList<int> rightSizes;
        {
            // This window lives only inside the block, so the second one can get the layout from
            // nothing but the file.
            MainWindow first(db, prompter);
            first.resize(1100, 700);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            // The empty name matches any splitter. The search is limited to direct children
            // because another splitter sits inside this one and must not be returned.
            auto *main = first.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(main);
            main->setSizes({260, 840});
            auto *right = qobject_cast<QSplitter *>(main->widget(1));
            QVERIFY(right);
            right->setSizes({380, 280});
            // The sizes are read back because a splitter may adjust the requested numbers to the
            // space it has. The second window is compared with what was really in effect.
            mainSizes = main->sizes();
            rightSizes = right->sizes();
            // Each width depends on the view's code, for example 125 for a code of 2, so widths
            // restored to the wrong grid are noticed.
            for (ListingGrid *grid : first.findChildren<ListingGrid *>())
                grid->tableView()->setColumnWidth(shownColumn(grid), 123 + grid->viewCode());
            // The settings object is destroyed at the end of the block, which writes its values to
            // disk before the second window reads the file.
            QSettings settings(file, QSettings::IniFormat);
            first.saveLayout(settings);
        }
        db.close();
        MainWindow second(db, prompter);
        // A different starting size, so that 1100 by 700 can only come from the restored layout.
        second.resize(640, 480);
        {
            const QSettings settings(file, QSettings::IniFormat);
            second.restoreLayout(settings);
        }
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.size(), QSize(1100, 700));
        auto *main = second.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(main->sizes(), mainSizes);
        QCOMPARE(qobject_cast<QSplitter *>(main->widget(1))->sizes(), rightSizes);
        const QList<ListingGrid *> grids = second.findChildren<ListingGrid *>();
        // The count keeps the loop below from passing because no grid was found.
        QCOMPARE(grids.size(), 3);
        for (ListingGrid *grid : grids)
            QCOMPARE(grid->tableView()->columnWidth(shownColumn(grid)), 123 + grid->viewCode());
        QVERIFY(prompter.entries.isEmpty());
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
