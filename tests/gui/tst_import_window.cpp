/*
 * Drives the import window against a real store and real files in a temporary folder. Env opens
 * the store itself and hands out import windows for tests of a single window, while MainEnv builds
 * the main window and replaces its modal loop with a function of the test, which fills in controls
 * and clicks buttons. Boxes and file choices go to a FakePrompter, which plays queued answers and
 * records what was asked. Both environments replace the process-wide data folder and settings, so
 * one has to be gone before the next is made. Results are read from the controls, the recorded
 * boxes and SQL queries on the store.
 */
#include "../FakePrompter.h"
#include "../ImportFixtures.h"
#include "../TestServer.h"

#include "core/settings/AppSettings.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/ListingViews.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/store/SqlGridModel.h"
#include "core/util/DataFolder.h"
#include "gui/CategoryCombo.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/FormControls.h"
#include "gui/JobListView.h"
#include "gui/MainWindow.h"
#include "gui/import/ImportDialog.h"
#include "gui/import/ImportDialogUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Env gives this caption to the windows it makes. It differs from the main caption below, so a
// test can tell which of the two a message box carried.
const QString kTaobaoCaption = QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入");
const QString kMainCaption = QStringLiteral("Ferrymark V2.07.1");

// A fresh data folder with an open store, and import windows on it.
class Env
{
public:
    Env()
    {
        // A failed setup ends the whole run with qFatal. A QVERIFY in a constructor would merely
        // leave the constructor, and the test would go on with a half-built environment.
        if (!server.ready())
            qFatal("test server: %s", qPrintable(server.error()));
        // The folder is redirected before the store is opened and before any window exists, so
        // that the whole environment works inside the temporary folder.
        DataFolder::setOverride(dir.path());
        // The settings object is shared by the whole process. Assigning a default one removes the
        // values that an earlier test's window left in it.
        appSettings() = AppSettings();
        StoreFailure failure;
        if (!OpenStore(db, failure))
            qFatal("store: %s", qPrintable(failure.text()));
        // Both sides are true or false: whether a server was asked for, and whether the open store
        // is on PostgreSQL. A mismatch stops the run, since the tests would otherwise pass on an
        // engine nobody meant to test.
        if (TestServer::wanted() != (db.engine() == DatabaseEngine::PostgreSQL))
            qFatal("the store is not on the engine of this run");
    }
    ~Env() { DataFolder::clearOverride(); }

    // The caller owns the window. Tests declare the Env first, so the window is destroyed while
    // the database and the prompter it was given still exist.
    std::unique_ptr<ImportDialog> window(DataKind kind = KindTaobao4)
    {
        auto dialog = std::make_unique<ImportDialog>(db, prompter, kind, kTaobaoCaption);
        dialog->setMainCaption(kMainCaption);
        return dialog;
    }
    // Inserts the category straight into the store, without any window, and returns its new cID. A
    // visible category is stored as -1 and a hidden one as 0. Tests call this before window(), so
    // that the category is there when the combos are filled.
    int category(const QString &name, int parent = 0, bool visible = true, const QString &path = QString())
    {
        return int(db.insertRow(QStringLiteral("INSERT INTO Category(cName,cImPath,pID,tID,isVisible) VALUES(?,?,?,1,?)"),
                                {name, path, parent, visible ? -1 : 0}, QStringLiteral("cID")));
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Makes an empty file together with its missing parent folders. That is enough where only the
    // existence or the name of a file matters.
    void touch(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        // A failing QVERIFY records the failure and leaves this helper, not the test that called
        // it.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Replaces the whole settings file with the given bytes, line ends included. It has to run
    // before window() for the values to be seen when the window opens.
    void writeSettings(const QByteArray &text) const
    {
        QDir().mkpath(DataFolder::settingsFolderPath());
        QFile file(DataFolder::settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // key=value lines of the settings file (letter case of keys kept).
    QMap<QString, QString> settingsLines() const
    {
        QMap<QString, QString> values;
        QFile file(DataFolder::settingsFilePath());
        // A missing file gives an empty map, so a comparison with expected keys fails instead of
        // crashing.
        if (!file.open(QIODevice::ReadOnly))
            return values;
        QStringDecoder gb18030("GB18030");
        const QString text = gb18030.decode(file.readAll());
        // Only a carriage return with a line feed ends a line here, so a file written with plain
        // line feeds would not give the expected keys.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString &line : lines) {
            // The first equals sign divides key and value, and later ones stay in the value. In
            // "ImCatSel=1" it is at 8, which gives the key "ImCatSel" and the value "1". A section
            // line such as "[IMPORT]" has none, gives -1 and is skipped.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1));
        }
        return values;
    }

    // Members are destroyed from the last to the first, so the database goes first and the
    // temporary folder is removed last, when nothing uses its files any more.
    QTemporaryDir dir;
    TestServer::StoreOnServer server; // outlives the store's connection
    FakePrompter prompter;
    Database db;
};

// The success message of an import of rows rows without pictures.
QString succeeded(int rows)
{
    // Both picture counts are fixed at 0, so the text fits only imports that neither copy a
    // picture nor miss one.
    return QStringLiteral("导入成功！\r\n共导入%1条记录，复制图片0张，未找到图片0张").arg(rows);
}

// Builds the text of a file: the tab-separated header line, then one line for each title with just
// the name and the price filled in. Two titles give three lines, and an empty list gives the
// header alone.
QString taobao4File(const QStringList &titles)
{
    using namespace fixture;
    QString text = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const QString &title : titles)
        text += row(taobao4Header(), {{QStringLiteral("宝贝名称"), title}, {QStringLiteral("宝贝价格"), QStringLiteral("12.50")}})
            + QStringLiteral("\r\n");
    return text;
}

// The same layout with the Paipai header and its own column names. The header is what droppedPaths
// relies on to tell the two kinds of file apart.
QString paipaiFile(const QStringList &titles)
{
    using namespace fixture;
    QString text = paipaiHeader().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const QString &title : titles)
        text += row(paipaiHeader(), {{QStringLiteral("商品名称"), title}, {QStringLiteral("价格"), QStringLiteral("9")}})
            + QStringLiteral("\r\n");
    return text;
}

// The main window on a fresh data folder; its modal windows are played by
// a function the test gives.
class MainEnv
{
public:
    // Unlike Env, this does not call OpenStore: the main window is handed the unopened database.
    // The folder and the settings must therefore be in place before the window is constructed.
    MainEnv()
    {
        if (!server.ready())
            qFatal("test server: %s", qPrintable(server.error()));
        DataFolder::setOverride(dir.path());
        appSettings() = AppSettings();
        mainWindow = std::make_unique<MainWindow>(db, prompter);
    }
    ~MainEnv()
    {
        // The window is destroyed explicitly because members outlive the destructor's body.
        // Without this it would still exist after the override is cleared, and whatever it does
        // while closing would meet the normal data folder.
        mainWindow.reset();
        DataFolder::clearOverride();
    }
    // Opens the import window for Taobao files and plays it with play.
    void import(const std::function<void(ImportDialog &)> &play, int kind = 1)
    {
        // The runner stands in for the modal loop: it passes the dialog to play and returns the
        // dialog's result. It does not show the window, so a test that needs it visible calls
        // show() itself. The function is captured by value because the runner stays installed
        // after this call returns. A dialog of another type makes the cast throw.
        mainWindow->setDialogRunner([play](QDialog &dialog) {
            auto &window = dynamic_cast<ImportDialog &>(dialog);
            play(window);
            return window.result();
        });
        // Only the number 3 selects Paipai, and every other value opens the Taobao window.
        mainWindow->openImportDialog(kind == 3 ? KindPaipai : KindTaobao4);
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // A value that is NULL or not a number becomes 0. That is why the tests check a fetched id
    // with "> 0" before they use it.
    int count(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toInt(); }
    QStringList treeNames() const
    {
        QStringList names;
        // The iterator goes through the tree from top to bottom with each parent before its
        // children, and stops at the null item behind the last one. Every item must carry a
        // category, since its name is read without a check.
        for (QTreeWidgetItemIterator it(mainWindow->categoryTree()); *it; ++it)
            names << CategoryOf(*it)->name;
        return names;
    }
    int selectedId() const
    {
        // Gives 0 when the current item has no category record, a value that no test accepts as an
        // imported category.
        const Category *record = CategoryOf(mainWindow->categoryTree()->currentItem());
        return record ? record->id : 0;
    }

    QTemporaryDir dir;
    TestServer::StoreOnServer server; // outlives the store's connection
    FakePrompter prompter;
    Database db;
    // Held by pointer so that the constructor can prepare the folder first and the destructor can
    // remove the window before anything else.
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT

    // Watches the progress windows appear, and tries what a user could try in
    // the middle of the run.
    class RunWatcher : public QObject
    {
    public:
        // The filter is set on the application because the progress window is created inside the
        // import, where the test has no pointer to it. The destructor takes the filter off again,
        // so the watcher must not outlive the run it observes.
        explicit RunWatcher(ImportDialog &window) : m_window(window) { qApp->installEventFilter(this); }
        ~RunWatcher() override { qApp->removeEventFilter(this); }
        QStringList progressWindows;
        // Both flags start as true and can only be turned false, so they say nothing if no
        // progress window appeared. Tests that read them have to compare progressWindows as well.
        bool buttonsDisabled = true;
        bool stayedOpen = true;

    protected:
        bool eventFilter(QObject *object, QEvent *event) override
        {
            // Reacting to the Show event places the checks below inside the running import, at the
            // moment the progress window comes up.
            if (event->type() == QEvent::Show && (object->objectName() == QStringLiteral("rowProgressDialog")
                                                  || object->objectName() == QStringLiteral("jobProgressDialog"))) {
                progressWindows << object->objectName() + QLatin1Char(':')
                        + static_cast<QWidget *>(object)->windowTitle();
                const ImportDialog::Ui &ui = *m_window.m_ui;
                // One enabled button among the four is enough to turn the flag false for the rest
                // of the run.
                for (QPushButton *button : {ui.importButton, ui.cancelButton, ui.findFilesButton, ui.clearJobsButton})
                    buttonsDisabled = buttonsDisabled && !button->isEnabled();
                // A second run and closing are refused while this one runs.
                m_window.startImport();
                m_window.reject();
                // The visibility check needs a window that was shown before the import began.
                // singleFileImport does that, while folderImport does not and so leaves this flag
                // unread.
                stayedOpen = stayedOpen && m_window.isImporting() && m_window.isVisible();
            }
            // The event is only observed. Returning true would keep it from the progress window.
            return false;
        }

    private:
        ImportDialog &m_window;
    };

private slots:
    // Skipping in initTestCase skips every test of the class, which spares each test its own check
    // for the server.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }

    // First run: no settings folder; opening and closing the window writes
    // the eighteen import keys with the design defaults.
    void firstRunWritesTheImportKeys()
    {
        Env env;
        auto dialog = env.window();
        QVERIFY2(env.prompter.entries.isEmpty(), qPrintable(env.prompter.texts().join(QLatin1Char('|'))));
        QCOMPARE(dialog->m_ui->pages->currentWidget(), dialog->m_ui->singleFilePage);
        QVERIFY(dialog->m_ui->fileNewCategoryRadio->isChecked());
        QVERIFY(dialog->m_ui->folderNewCategoryRadio->isChecked());
        QCOMPARE(dialog->m_ui->folderRangeGroup->itemIndex(), 0);
        QVERIFY(dialog->m_ui->folderPicturesCheck->isChecked());
        QVERIFY(dialog->m_ui->pictureSameNameRadio->isChecked());
        QCOMPARE(dialog->m_ui->subFolderSuffixEdit->text(), QString()); // design text replaced by the empty setting
        // Opening the window must not create the file. The checks below therefore see only what
        // closing wrote.
        QVERIFY(!QFile::exists(DataFolder::settingsFilePath()));

        // Cancelling stores the choices too, so the tests use reject() whenever they want the
        // settings written.
        dialog->reject();
        QVERIFY(env.prompter.entries.isEmpty());
        QFile file(DataFolder::settingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[IMPORT]\r\n")));
        // The whole map is compared below, so a key that is missing, extra or spelled in another
        // letter case fails the test.
        const QMap<QString, QString> expected = {
            {QStringLiteral("ImportPageIndex"), QStringLiteral("0")},
            {QStringLiteral("ImportDirPageIndex"), QStringLiteral("0")},
            {QStringLiteral("ImRepCat"), QStringLiteral("0")},
            {QStringLiteral("ImCatSel"), QStringLiteral("0")},
            {QStringLiteral("ImFileName"), QString()},
            {QStringLiteral("ImImageCheck"), QStringLiteral("1")},
            {QStringLiteral("ImImageDir"), QString()},
            {QStringLiteral("ImDirName"), QString()},
            {QStringLiteral("ImDir_SubPreDef"), QString()},
            {QStringLiteral("ImDir_SubSufDef"), QString()},
            {QStringLiteral("ImDir_ImageDir"), QString()},
            {QStringLiteral("ImDir_CatSel"), QStringLiteral("0")},
            {QStringLiteral("ImDir_Range"), QStringLiteral("0")},
            {QStringLiteral("ImDir_CatRep"), QStringLiteral("0")},
            {QStringLiteral("ImDir_ImageDirSame"), QStringLiteral("1")},
            {QStringLiteral("ImDir_ImageDirFix"), QStringLiteral("0")},
            {QStringLiteral("ImDir_ImageDirGiven"), QStringLiteral("0")},
            {QStringLiteral("ImDir_ImageCheck"), QStringLiteral("1")},
        };
        QCOMPARE(env.settingsLines(), expected);
    }

    // Stored values reach their controls and come back from them; an
    // ImCatSel of 5 means the existing category and is written back as 1.
    void settingsRoundTrip()
    {
        Env env;
        // Without a category the existing-category choice of the file page is disabled, as
        // categoryChoices shows, so the stored value needs one to point at.
        env.category(QStringLiteral("女装"));
        // The section name is in lower case here although the window writes it in capitals, so
        // reading must not depend on letter case. Nearly every value differs from the first-run
        // defaults, which shows that it came from the file.
        env.writeSettings("[import]\r\nImportPageIndex=1\r\nImportDirPageIndex=1\r\nImCatSel=5\r\nImRepCat=1\r\n"
                          "ImFileName=/x/a.csv\r\nImImageCheck=0\r\nImImageDir=/x/a\r\nImDirName=/x\r\n"
                          "ImDir_SubPreDef=[\r\nImDir_SubSufDef=]\r\nImDir_ImageDir=/pics\r\nImDir_CatSel=1\r\n"
                          "ImDir_Range=2\r\nImDir_CatRep=1\r\nImDir_ImageDirSame=0\r\nImDir_ImageDirFix=0\r\n"
                          "ImDir_ImageDirGiven=1\r\nImDir_ImageCheck=0\r\n");
        auto dialog = env.window();
        QVERIFY(env.prompter.entries.isEmpty());
        QCOMPARE(dialog->m_ui->pages->currentWidget(), dialog->m_ui->folderPage);
        QCOMPARE(dialog->m_ui->folderOptionTabs->currentIndex(), 1);
        QVERIFY(dialog->m_ui->fileExistingCategoryRadio->isChecked());
        QVERIFY(dialog->m_ui->fileRenameCategoryCheck->isChecked());
        QCOMPARE(dialog->m_ui->filePathEdit->text(), QStringLiteral("/x/a.csv"));
        QVERIFY(!dialog->m_ui->importPicturesCheck->isChecked());
        QCOMPARE(dialog->m_ui->pictureFolderEdit->text(), QStringLiteral("/x/a"));
        QCOMPARE(dialog->m_ui->folderPathEdit->text(), QStringLiteral("/x"));
        QCOMPARE(dialog->m_ui->subFolderPrefixEdit->text(), QStringLiteral("["));
        QCOMPARE(dialog->m_ui->subFolderSuffixEdit->text(), QStringLiteral("]"));
        QCOMPARE(dialog->m_ui->givenPictureFolderEdit->text(), QStringLiteral("/pics"));
        QVERIFY(dialog->m_ui->folderExistingCategoryRadio->isChecked());
        QCOMPARE(dialog->m_ui->folderRangeGroup->itemIndex(), 2);
        QVERIFY(dialog->m_ui->folderRenameCategoryCheck->isChecked());
        QVERIFY(dialog->m_ui->pictureGivenRadio->isChecked());
        QVERIFY(!dialog->m_ui->folderPicturesCheck->isChecked());

        // Three controls are changed before closing and the rest are left alone, so the file has
        // to show both new values and values carried through unchanged.
        dialog->m_ui->pages->setCurrentIndex(0);
        // Chinese text in a value also checks the encoding, since settingsLines decodes the file
        // as GB18030.
        dialog->m_ui->subFolderSuffixEdit->setText(QStringLiteral("_子目录"));
        // Choosing this radio button releases the given-folder one. The two flags therefore have
        // to swap in the file: ImDir_ImageDirGiven from 1 to 0 and ImDir_ImageDirFix from 0 to 1.
        dialog->m_ui->pictureImagesRadio->setChecked(true);
        dialog->reject();
        const QMap<QString, QString> lines = env.settingsLines();
        QCOMPARE(lines.value(QStringLiteral("ImportPageIndex")), QStringLiteral("0"));
        QCOMPARE(lines.value(QStringLiteral("ImCatSel")), QStringLiteral("1"));
        QCOMPARE(lines.value(QStringLiteral("ImRepCat")), QStringLiteral("1"));
        QCOMPARE(lines.value(QStringLiteral("ImDir_SubSufDef")), QStringLiteral("_子目录"));
        QCOMPARE(lines.value(QStringLiteral("ImDir_Range")), QStringLiteral("2"));
        QCOMPARE(lines.value(QStringLiteral("ImDir_ImageDirGiven")), QStringLiteral("0"));
        QCOMPARE(lines.value(QStringLiteral("ImDir_ImageDirFix")), QStringLiteral("1"));
        QCOMPARE(lines.value(QStringLiteral("ImDir_ImageCheck")), QStringLiteral("0"));
    }

    // All three picture-folder flags off: none is chosen, and none is stored.
    void noPictureFolderChoice()
    {
        Env env;
        // One flag is enough. The other two are absent and default to 0, while ImDir_ImageDirSame
        // defaults to 1 and has to be switched off in the file.
        env.writeSettings("[IMPORT]\r\nImDir_ImageDirSame=0\r\n");
        auto dialog = env.window();
        QVERIFY(!dialog->m_ui->pictureSameNameRadio->isChecked());
        QVERIFY(!dialog->m_ui->pictureImagesRadio->isChecked());
        QVERIFY(!dialog->m_ui->pictureGivenRadio->isChecked());
        dialog->reject();
        // The 0 must be written out. If the key were left away, the default of 1 would choose the
        // first button again at the next opening.
        QCOMPARE(env.settingsLines().value(QStringLiteral("ImDir_ImageDirSame")), QStringLiteral("0"));
    }

    // A value no control can take stops applying; the window still opens.
    // A settings file that cannot be written is reported at closing.
    void settingsFailures()
    {
        Env env;
        // There is no seventh tab to select, so applying the values stops there. The file name
        // comes later in the order and its box stays empty, which the check of filePathEdit
        // proves.
        env.writeSettings("[IMPORT]\r\nImportDirPageIndex=7\r\nImFileName=/never/applied.csv\r\n");
        auto dialog = env.window();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries[0].icon, Prompter::Icon::Error);
        QCOMPARE(env.prompter.entries[0].caption, kTaobaoCaption);
        QVERIFY(env.prompter.entries[0].text.startsWith(
            QStringLiteral("初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")));
        QCOMPARE(dialog->m_ui->filePathEdit->text(), QString());

        // "settings" is a file, so the folder cannot be made.
        QVERIFY(QDir(DataFolder::settingsFolderPath()).removeRecursively());
        QFile blocker(DataFolder::settingsFolderPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Forgets the error from opening, so the count of 1 below belongs to closing alone.
        env.prompter.reset();
        dialog->reject();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries[0].icon, Prompter::Icon::Error);
        QVERIFY(env.prompter.entries[0].text.startsWith(
            QStringLiteral("保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")));
        // A failed save does not hold the window open: it still closes as rejected.
        QVERIFY(dialog->result() == QDialog::Rejected);
    }

    void enableRules_data()
    {
        QTest::addColumn<bool>("fileImages");
        QTest::addColumn<bool>("fileExisting");
        QTest::addColumn<bool>("dirImages");
        // This number is an index into the modes array of enableRules: 0 is the folder named like
        // the file, 1 the images folder and 2 the given folder.
        QTest::addColumn<int>("pictureMode");
        QTest::addColumn<bool>("dirExisting");
        // expected: picture box of the file page, combo + rename of the file
        // page, picture group, given-folder box, combo + rename of the folder page
        QTest::addColumn<bool>("filePictureBox");
        QTest::addColumn<bool>("fileCategoryChoice");
        QTest::addColumn<bool>("pictureGroup");
        QTest::addColumn<bool>("givenFolderBox");
        QTest::addColumn<bool>("dirCategoryChoice");
        QTest::newRow("defaults") << true << false << true << 0 << false << true << false << true << false << false;
        QTest::newRow("no file pictures") << false << false << true << 0 << false << false << false << true << false << false;
        QTest::newRow("existing categories") << true << true << true << 1 << true << true << true << true << false << true;
        QTest::newRow("given folder") << true << false << true << 2 << false << true << false << true << true << false;
        // The given-folder box needs both conditions, mode 2 and pictures wanted. Here the mode is
        // right but pictures are off, so the box is expected to be disabled.
        QTest::newRow("given folder, no pictures") << true << false << false << 2 << false << true << false << false << false << false;
        QTest::newRow("images folder, no pictures") << false << true << false << 1 << true << false << true << false << false << true;
    }
    void enableRules()
    {
        QFETCH(bool, fileImages);
        QFETCH(bool, fileExisting);
        QFETCH(bool, dirImages);
        QFETCH(int, pictureMode);
        QFETCH(bool, dirExisting);
        Env env;
        env.category(QStringLiteral("女装"));
        auto dialog = env.window();
        // The order has to match the numbers in the pictureMode column.
        QRadioButton *modes[] = {dialog->m_ui->pictureSameNameRadio, dialog->m_ui->pictureImagesRadio, dialog->m_ui->pictureGivenRadio};
        // Clicks, as the user makes them.
        if (dialog->m_ui->importPicturesCheck->isChecked() != fileImages)
            dialog->m_ui->importPicturesCheck->click();
        (fileExisting ? dialog->m_ui->fileExistingCategoryRadio : dialog->m_ui->fileNewCategoryRadio)->click();
        // A click flips a check box, so it is made only when the present state is not the wanted
        // one.
        if (dialog->m_ui->folderPicturesCheck->isChecked() != dirImages)
            dialog->m_ui->folderPicturesCheck->click();
        // A click on a disabled button does nothing, which is why this branch sets the state
        // directly.
        if (!dirImages) { // the buttons are disabled: the mode is set as a stored value would be
            modes[pictureMode]->setChecked(true);
        } else {
            modes[pictureMode]->click();
        }
        (dirExisting ? dialog->m_ui->folderExistingCategoryRadio : dialog->m_ui->folderNewCategoryRadio)->click();

        // QTEST compares with the value of the named column in the current data row. One column
        // serves several controls below because they have to be enabled and disabled together.
        QTEST(dialog->m_ui->pictureFolderEdit->isEnabled(), "filePictureBox");
        QTEST(dialog->m_ui->fileCategoryCombo->isEnabled(), "fileCategoryChoice");
        QTEST(dialog->m_ui->fileRenameCategoryCheck->isEnabled(), "fileCategoryChoice");
        QTEST(dialog->m_ui->folderPictureBox->isEnabled(), "pictureGroup");
        for (QRadioButton *mode : modes)
            QTEST(mode->isEnabled(), "pictureGroup");
        QTEST(dialog->m_ui->givenPictureFolderEdit->isEnabled(), "givenFolderBox");
        QTEST(dialog->m_ui->folderCategoryCombo->isEnabled(), "dirCategoryChoice");
        QTEST(dialog->m_ui->folderRenameCategoryCheck->isEnabled(), "dirCategoryChoice");
    }

    // The combos: the file page lists every visible category by id, the
    // folder page the visible top-level ones; neither has a choice made.
    // Without any category "选择已有的分类" of the file page is disabled.
    void categoryChoices()
    {
        {
            // The block destroys this Env before the next one is made. Its destructor clears the
            // folder override, which would otherwise hit the environment still in use.
            Env env;
            auto dialog = env.window();
            QVERIFY(!dialog->m_ui->fileExistingCategoryRadio->isEnabled());
            QCOMPARE(dialog->m_ui->fileCategoryCombo->count(), 0);
        }
        Env env;
        // The four categories cover one case each: top level with an import path, child of
        // another, hidden, and top level without a path.
        const int shoes = env.category(QStringLiteral("鞋"), 0, true, QStringLiteral("/d/鞋.csv"));
        const int boots = env.category(QStringLiteral("靴"), shoes);
        env.category(QStringLiteral("隐藏"), 0, false);
        const int bags = env.category(QStringLiteral("包"));
        auto dialog = env.window();
        QVERIFY(dialog->m_ui->fileExistingCategoryRadio->isEnabled());
        QStringList texts;
        QList<int> ids;
        for (int i = 0; i < dialog->m_ui->fileCategoryCombo->count(); ++i) {
            texts << dialog->m_ui->fileCategoryCombo->itemText(i);
            ids << dialog->m_ui->fileCategoryCombo->itemData(i).value<CategoryComboItem>().id;
        }
        // The import path is appended after a bar only where there is one, so the other two
        // entries show just their names. The hidden category is absent.
        QCOMPARE(texts, QStringList({QStringLiteral("鞋 | /d/鞋.csv"), QStringLiteral("靴"), QStringLiteral("包")}));
        QCOMPARE(ids, QList<int>({shoes, boots, bags}));
        QCOMPARE(dialog->m_ui->fileCategoryCombo->currentIndex(), -1);
        // Two entries remain for the folder page: the child drops out as well as the hidden
        // category, which puts the bags category at index 1.
        QCOMPARE(dialog->m_ui->folderCategoryCombo->count(), 2);
        QCOMPARE(dialog->m_ui->folderCategoryCombo->itemData(1).value<CategoryComboItem>().id, bags);
        QCOMPARE(dialog->m_ui->folderCategoryCombo->currentIndex(), -1);
    }

    // The file dialog's answer and the proposed picture folder.
    void fileChoice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sameNameFolder");
        QTest::addColumn<QString>("fileBox");
        QTest::addColumn<QString>("pictureBox");
        QTest::newRow("folder named like the file") << QStringLiteral("data/店铺.csv") << true
                                                    << QStringLiteral("data/店铺.csv") << QStringLiteral("data/店铺");
        QTest::newRow("images beside it") << QStringLiteral("data/店铺.csv") << false
                                          << QStringLiteral("data/店铺.csv") << QStringLiteral("data/images");
        QTest::newRow("upper-case extension kept") << QStringLiteral("data/A.CSV") << false
                                                   << QStringLiteral("data/A.CSV") << QStringLiteral("data/images");
        // The extension is added rather than exchanged, so list.txt becomes list.txt.csv. The
        // picture folder is named after the result without its .csv, which gives list.txt again.
        QTest::newRow("other extension gets .csv") << QStringLiteral("data/list.txt") << true
                                                   << QStringLiteral("data/list.txt.csv") << QStringLiteral("data/list.txt");
        // An empty answer stands for a cancelled dialog, and both boxes have to keep the text they
        // had before.
        QTest::newRow("cancelled") << QString() << false << QStringLiteral("old.csv") << QStringLiteral("old");
    }
    void fileChoice()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sameNameFolder);
        QFETCH(QString, fileBox);
        QFETCH(QString, pictureBox);
        Env env;
        auto dialog = env.window();
        const QString root = env.path(QString()) + QLatin1Char('/');
        dialog->m_ui->filePathEdit->setText(root + QStringLiteral("old.csv"));
        dialog->m_ui->pictureFolderEdit->setText(root + QStringLiteral("old"));
        // The folder has to exist before the click, because the proposal depends on it: the folder
        // named like the file is taken if it is there, otherwise "images" beside the file. No row
        // creates the images folder, so it is proposed unseen.
        if (sameNameFolder)
            QVERIFY(QDir().mkpath(root + pictureBox));
        env.prompter.fileAnswers << (answer.isEmpty() ? QString() : root + answer);
        dialog->m_ui->filePathEdit->button()->click();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries[0].kind, QStringLiteral("open"));
        QCOMPARE(env.prompter.entries[0].text, root + QStringLiteral("old.csv")); // starts at the box's text
        QCOMPARE(dialog->m_ui->filePathEdit->text(), root + fileBox);
        QCOMPARE(dialog->m_ui->pictureFolderEdit->text(), root + pictureBox);
    }

    // A path typed or pasted into the file box proposes its picture folder
    // as choosing the file does; the previous file's folder does not stay.
    void typedPathProposesPictureFolder_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("sameNameFolder");
        QTest::addColumn<QString>("pictureBox");
        QTest::newRow("typed, folder named like the file") << false << true << QStringLiteral("data/店铺");
        QTest::newRow("typed, images beside it") << false << false << QStringLiteral("data/images");
        QTest::newRow("pasted, folder named like the file") << true << true << QStringLiteral("data/店铺");
        QTest::newRow("pasted, images beside it") << true << false << QStringLiteral("data/images");
    }
    void typedPathProposesPictureFolder()
    {
        QFETCH(bool, paste);
        QFETCH(bool, sameNameFolder);
        QFETCH(QString, pictureBox);
        Env env;
        auto dialog = env.window();
        const QString root = env.path(QString()) + QLatin1Char('/');
        // The previous file, chosen through the dialog, with its own folder.
        QVERIFY(QDir().mkpath(root + QStringLiteral("old")));
        env.prompter.fileAnswers << root + QStringLiteral("old.csv");
        dialog->m_ui->filePathEdit->button()->click();
        // Confirms the starting point. Without it, a picture box that had never been filled could
        // hide a folder wrongly kept from the previous file.
        QCOMPARE(dialog->m_ui->pictureFolderEdit->text(), root + QStringLiteral("old"));
        if (sameNameFolder)
            QVERIFY(QDir().mkpath(root + QStringLiteral("data/店铺")));

        QLineEdit *edit = dialog->m_ui->filePathEdit->edit();
        // The selection makes the new path replace the old one instead of being added to it.
        edit->selectAll();
        const QString typed = root + QStringLiteral("data/店铺.csv");
        if (paste) {
            QApplication::clipboard()->setText(typed);
            edit->paste();
        } else {
            // The Chinese part comes from an input method, as when typed.
            QTest::keyClicks(edit, root + QStringLiteral("data/"));
            // Key clicks cannot produce these characters, so they arrive as the committed text of
            // an input method. That is a separate way into the edit, and the proposal has to
            // follow it too.
            QInputMethodEvent input;
            input.setCommitString(QStringLiteral("店铺.csv"));
            QApplication::sendEvent(edit, &input);
        }
        QCOMPARE(dialog->m_ui->filePathEdit->text(), typed);
        // Typing passes through many unfinished paths, and each may change the proposal. Only the
        // one for the complete path is compared.
        QCOMPARE(dialog->m_ui->pictureFolderEdit->text(), root + pictureBox);
    }

    // The folder buttons start at their box's text and fill only that box.
    void folderChoice()
    {
        Env env;
        auto dialog = env.window();
        PathEdit *boxes[] = {dialog->m_ui->pictureFolderEdit, dialog->m_ui->folderPathEdit, dialog->m_ui->givenPictureFolderEdit};
        // Each box gets a text that contains its own object name, so the recorded start folders
        // show which box a button read.
        for (PathEdit *box : boxes)
            box->setText(QStringLiteral("/start/") + box->objectName());
        // The answers are used in order: the first click gets "/chosen" and the second gets the
        // empty answer of a cancelled dialog.
        env.prompter.fileAnswers << QStringLiteral("/chosen") << QString();
        // The given-folder box and its button are disabled until this mode is chosen.
        dialog->m_ui->pictureGivenRadio->click();
        dialog->m_ui->folderPathEdit->button()->click();
        dialog->m_ui->givenPictureFolderEdit->button()->click(); // cancelled
        QCOMPARE(env.prompter.texts(QStringLiteral("folder")),
                 QStringList({QStringLiteral("/start/folderPathEdit"), QStringLiteral("/start/givenPictureFolderEdit")}));
        QCOMPARE(dialog->m_ui->folderPathEdit->text(), QStringLiteral("/chosen"));
        QCOMPARE(dialog->m_ui->givenPictureFolderEdit->text(), QStringLiteral("/start/givenPictureFolderEdit"));
        QCOMPARE(dialog->m_ui->pictureFolderEdit->text(), QStringLiteral("/start/pictureFolderEdit"));
    }

    // A store failure of the folder page's commands reaches the user as the
    // store's text in an error box captioned like the window.
    void folderCommandFailuresShowTheStoreText_data()
    {
        QTest::addColumn<bool>("findFiles");
        QTest::addColumn<QString>("heading");
        QTest::newRow("find files") << true << QStringLiteral("查询导入文件失败，原因：");
        // This row expects no heading. The first condition of the text check is then true for any
        // text, and the store's own message decides.
        QTest::newRow("clear list") << false << QString();
    }
    void folderCommandFailuresShowTheStoreText()
    {
        QFETCH(bool, findFiles);
        QFETCH(QString, heading);
        Env env;
        env.touch(QStringLiteral("shop/a.csv"));
        auto dialog = env.window();
        dialog->m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
        // Emptying the job list fails; reading it still works.
        QString error;
        // The list needs a row before deletes are refused, so that emptying it has something to
        // fail on.
        QVERIFY2(AddImportJob(env.db, {QStringLiteral("/d/a.csv"), QStringLiteral("/d/a"), true, QStringLiteral("a"),
                                       QStringLiteral("d"), 7},
                              error),
                 qPrintable(error));
        TestServer::refuseDeletes(env.db, QStringLiteral("ImFile"), QStringLiteral("the job list is kept"));
        // The commands are called directly, without their buttons. Finding files fails here as
        // well, because it empties the old list first.
        if (findFiles)
            dialog->findImportFiles();
        else
            dialog->clearJobList();
        QCOMPARE(env.prompter.entries.size(), 1);
        const FakePrompter::Entry &box = env.prompter.entries.first();
        QCOMPARE(box.icon, Prompter::Icon::Error);
        QCOMPARE(box.caption, dialog->windowTitle());
        QVERIFY2(box.text.startsWith(heading) && box.text.contains(QStringLiteral("the job list is kept")),
                 qPrintable(box.text));
    }

    // The job grid shows ImFile; a changed cell is stored at once; the list
    // outlives the window; "&C清空" empties it.
    void jobGrid()
    {
        Env env;
        QString error;
        // The last number of a job is stored as its cID, and the queries below use 7 and 8 to find
        // the two rows.
        QVERIFY(AddImportJob(env.db, {QStringLiteral("/d/a.csv"), QStringLiteral("/d/a"), true, QStringLiteral("a"),
                                      QStringLiteral("d"), 7},
                             error));
        QVERIFY(AddImportJob(env.db, {QStringLiteral("/d/s/b.csv"), QStringLiteral("/d/s/b"), true,
                                      QStringLiteral("b"), QStringLiteral("s"), 8},
                             error));
        auto dialog = env.window();
        QAbstractItemModel *model = dialog->m_ui->jobList->model();
        QVERIFY(model);
        // The tester follows the model's signals and reports broken model rules as test failures,
        // so the edits below also check how the model announces changes.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 2);
        QStringList headers;
        // Only visible columns are compared, so the view may hold hidden ones without changing the
        // expected headers.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!dialog->m_ui->jobList->isColumnHidden(c))
                headers << model->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, QStringList({QStringLiteral("ID"), QStringLiteral("文件路径"), QStringLiteral("导入图片"),
                                       QStringLiteral("图片路径"), QStringLiteral("分类"), QStringLiteral("上层分类")}));
        QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("/d/s/b.csv"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));

        QVERIFY(model->setData(model->index(1, 3), QStringLiteral("/elsewhere")));
        // A check box cell is edited through its check state role and ends up in the store as 0.
        // The cell above it is edited as plain text.
        QVERIFY(model->setData(model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT 图片路径 FROM ImFile WHERE cID=8")).toString(),
                 QStringLiteral("/elsewhere"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT 导入图片 FROM ImFile WHERE cID=7")).toInt(), 0);
        QCOMPARE(model->data(model->index(1, 3)).toString(), QStringLiteral("/elsewhere"));

        dialog->reject();
        // The new window is built before the assignment destroys the old one. It has to find both
        // jobs in the store, including the edited cells.
        dialog = env.window();
        QCOMPARE(dialog->m_ui->jobList->model()->rowCount(), 2);
        dialog->m_ui->clearJobsButton->click();
        QCOMPARE(dialog->m_ui->jobList->model()->rowCount(), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ImFile")).toInt(), 0);
        QVERIFY(env.prompter.entries.isEmpty());
    }

    // One Taobao file into a new category: the progress window shows, the
    // rows reach the general table, the main window's tree shows the new
    // category selected with its rows, "导入成功！", the window closes.
    void singleFileImport()
    {
        MainEnv env;
        fixture::writeCsv(env.path(QStringLiteral("data/店铺.csv")),
                          taobao4File({QStringLiteral("连衣裙"), QStringLiteral("衬衫")}));
        // The folder named like the file must exist, because the picture box is filled with it and
        // pictures are on by default. With a missing folder the import would be refused, as
        // checkSingleFileInputs shows.
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("data/店铺"))));
        QStringList progress;
        // These start as false and are copied from the watcher inside the function, so the checks
        // fail if the import window was never opened.
        bool buttonsDisabled = false, stayedOpen = false;
        env.import([&](ImportDialog &w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入"));
            QCOMPARE(w.dataKind(), 1);
            env.prompter.fileAnswers << env.path(QStringLiteral("data/店铺.csv"));
            w.m_ui->filePathEdit->button()->click();
            QCOMPARE(w.m_ui->pictureFolderEdit->text(), env.path(QStringLiteral("data/店铺")));
            // Shown before the watcher is made, since the watcher tests whether the window stays
            // visible.
            w.show();
            RunWatcher watcher(w);
            w.m_ui->importButton->click();
            progress = watcher.progressWindows;
            buttonsDisabled = watcher.buttonsDisabled;
            stayedOpen = watcher.stayedOpen;
        });
        // Exactly one progress window: a second would mean that the startImport() call made by the
        // watcher had been accepted.
        QCOMPARE(progress, QStringList({QStringLiteral("rowProgressDialog:正在导入数据...")}));
        QVERIFY(buttonsDisabled);
        QVERIFY(stayedOpen);
        QCOMPARE(env.prompter.texts(QStringLiteral("message")), QStringList({succeeded(2)}));
        QCOMPARE(env.prompter.entries.last().caption, QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入"));
        const int id = env.count(QStringLiteral("SELECT cID FROM Category WHERE cName='店铺'"));
        QVERIFY(id > 0);
        // -1 is the stored form of visible, the same value that Env::category uses.
        QCOMPARE(env.count(QStringLiteral("SELECT isVisible FROM Category WHERE cID=?"), {id}), -1);
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=?"), {id}), 2);
        QCOMPARE(env.treeNames(), QStringList({QStringLiteral("店铺")}));
        QCOMPARE(env.selectedId(), id);
        // The general table behind the main window has to be reloaded after the import, not just
        // the tree.
        QCOMPARE(env.mainWindow->listingModels().general().rowCount(), 2);
        // The choices made are remembered.
        QCOMPARE(appSettings().ImFileName, env.path(QStringLiteral("data/店铺.csv")));
    }

    // The folder page: the query fills the job grid, the import takes every
    // job, the tree shows the folder's category selected.
    void folderImport()
    {
        MainEnv env;
        fixture::writeCsv(env.path(QStringLiteral("shop/a.csv")), taobao4File({QStringLiteral("甲")}));
        fixture::writeCsv(env.path(QStringLiteral("shop/子/b.csv")),
                          taobao4File({QStringLiteral("乙"), QStringLiteral("丙")}));
        QStringList progress;
        // Starts at -1, a count that no model returns, so a function that never ran cannot be
        // taken for an empty list.
        int jobs = -1;
        env.import([&](ImportDialog &w) {
            w.m_ui->pages->setCurrentWidget(w.m_ui->folderPage);
            w.m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
            // Pictures are switched off because the folder holds no pictures, which keeps the
            // expected message at zero missing ones.
            w.m_ui->folderPicturesCheck->setChecked(false);
            w.m_ui->findFilesButton->click();
            jobs = w.m_ui->jobList->model()->rowCount();
            RunWatcher watcher(w);
            w.m_ui->importButton->click();
            progress = watcher.progressWindows;
        });
        QCOMPARE(jobs, 2);
        // The run over a job list has a progress window of its own, and it must appear once for
        // the list rather than once for each file.
        QCOMPARE(progress, QStringList({QStringLiteral("jobProgressDialog:正在导入数据...")}));
        // One message covers the whole list and adds up its rows: one from a.csv and two from
        // b.csv.
        QCOMPARE(env.prompter.texts(), QStringList({succeeded(3)}));
        const int root = env.count(QStringLiteral("SELECT cID FROM Category WHERE cName='shop' AND pID=0"));
        QVERIFY(root > 0);
        QCOMPARE(env.selectedId(), root);
        QCOMPARE(env.treeNames().first(), QStringLiteral("shop"));
        QVERIFY(env.treeNames().contains(QStringLiteral("子")));
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BaseData")), 3);
        // No category may be left hidden once the import has succeeded.
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM Category WHERE isVisible=0")), 0);
    }

    // Running the job list again (it stays in the store) into the same
    // categories asks first: No imports nothing, Yes imports the files once more.
    void reimportAsks_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void reimportAsks()
    {
        QFETCH(bool, again);
        MainEnv env;
        fixture::writeCsv(env.path(QStringLiteral("shop/a.csv")), taobao4File({QStringLiteral("甲")}));
        // The flag decides whether the list is built anew. The second run passes false and uses
        // the list kept in the store, whose jobs still point at the categories of the first run.
        const auto run = [&env](bool findFiles) {
            env.import([&](ImportDialog &w) {
                w.m_ui->pages->setCurrentWidget(w.m_ui->folderPage);
                w.m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
                w.m_ui->folderPicturesCheck->setChecked(false);
                if (findFiles)
                    w.m_ui->findFilesButton->click();
                w.m_ui->importButton->click();
            });
        };
        run(true);
        QCOMPARE(env.prompter.texts().size(), 1);
        QVERIFY(env.prompter.texts().constFirst().startsWith(QStringLiteral("导入成功！\r\n")));
        const QString question = QStringLiteral("这些文件已导入过，再次导入会产生重复的宝贝，是否继续？");
        env.prompter.entries.clear();
        // The answer is queued before the second run, because the question comes up while the
        // import button's click is still being handled.
        env.prompter.answers = {again ? Prompter::Answer::Yes : Prompter::Answer::No};
        run(false);
        QCOMPARE(env.prompter.texts().first(), question);
        // The first run stored one row. Yes adds the same row once more and gives 2, while No
        // leaves 1.
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BaseData")), again ? 2 : 1);
    }

    // A successful import announces the category the tree is to show, while
    // the window still counts as importing and before the success box: the
    // file's new category, the folder's root category, or the first job's
    // category of a list left from an earlier opening. A failed one announces
    // nothing.
    void announcesImportedCategory_data()
    {
        QTest::addColumn<QString>("source"); // file, folder, earlier list, failing folder
        // The single file does not go through the job list, so its count is 0. The failing folder
        // has 3 because a third file is added to the usual two.
        QTest::addColumn<int>("jobs"); // in the list when the import starts
        // The top-level category of that name, the first job's category, or none.
        QTest::addColumn<QString>("announced");
        QTest::newRow("single file") << QStringLiteral("file") << 0 << QStringLiteral("a");
        QTest::newRow("folder") << QStringLiteral("folder") << 2 << QStringLiteral("shop");
        QTest::newRow("list from an earlier opening") << QStringLiteral("earlier list") << 2 << QStringLiteral("first job");
        QTest::newRow("failing folder") << QStringLiteral("failing folder") << 3 << QString();
    }
    void announcesImportedCategory()
    {
        QFETCH(QString, source);
        QFETCH(int, jobs);
        QFETCH(QString, announced);
        Env env;
        fixture::writeCsv(env.path(QStringLiteral("shop/a.csv")), taobao4File({QStringLiteral("甲")}));
        fixture::writeCsv(env.path(QStringLiteral("shop/子/b.csv")), taobao4File({QStringLiteral("乙")}));
        // The extra file is UTF-16 without a byte-order mark, which the import does not accept, so
        // this job makes the whole run fail.
        if (source == QStringLiteral("failing folder"))
            fixture::writeBytes(env.path(QStringLiteral("shop/c.csv")),
                                fixture::utf16le(taobao4File({QStringLiteral("丙")}), false));
        auto queryFolder = [&env](ImportDialog &window) {
            window.m_ui->pages->setCurrentWidget(window.m_ui->folderPage);
            window.m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
            window.m_ui->folderPicturesCheck->setChecked(false);
            window.findImportFiles();
        };
        // The first window fills the list, closes and is destroyed at the end of the block. The
        // next one finds the jobs in the store but has not run a query itself.
        if (source == QStringLiteral("earlier list")) {
            auto earlier = env.window();
            queryFolder(*earlier);
            earlier->reject();
        }
        auto dialog = env.window();
        if (source == QStringLiteral("file")) {
            dialog->m_ui->importPicturesCheck->setChecked(false);
            dialog->m_ui->filePathEdit->setText(env.path(QStringLiteral("shop/a.csv")));
        } else if (source == QStringLiteral("earlier list")) {
            dialog->m_ui->pages->setCurrentWidget(dialog->m_ui->folderPage);
        } else {
            queryFolder(*dialog);
        }
        QCOMPARE(dialog->m_ui->jobList->model()->rowCount(), jobs);
        // The cast gives access to columnIndex, so the category column is found by name and not by
        // a fixed position.
        auto &jobModel = static_cast<SqlGridModel &>(*dialog->m_ui->jobList->model());
        const int categoryColumn = jobModel.columnIndex(QStringLiteral("cID"));
        // Read before the import starts, so that the expected id does not depend on what the
        // import does to the list.
        const int firstJobCategory = jobs == 0 ? 0 : jobModel.data(jobModel.index(0, categoryColumn)).toInt();
        QList<int> ids;
        bool duringImport = true;
        // The slot runs at once, inside the import. That is what lets it see whether the window is
        // still importing and whether any box has been recorded yet.
        connect(dialog.get(), &ImportDialog::categoryImported, this, [&](int categoryId) {
            ids << categoryId;
            duringImport = duringImport && dialog->isImporting() && env.prompter.entries.isEmpty();
        });
        dialog->startImport();
        // The failing row ends here: no category was announced and a single error box was shown.
        if (announced.isEmpty()) {
            QCOMPARE(ids, QList<int>());
            QCOMPARE(env.prompter.entries.size(), 1);
            QCOMPARE(env.prompter.entries[0].icon, Prompter::Icon::Error);
            return;
        }
        const int expected = announced == QStringLiteral("first job")
            ? firstJobCategory
            : env.db.scalar(QStringLiteral("SELECT cID FROM Category WHERE cName=? AND pID=0"), {announced}).toInt();
        QVERIFY(expected > 0);
        // A list with one element also proves that the signal came once, not once for each job.
        QCOMPARE(ids, QList<int>({expected}));
        QVERIFY(duringImport);
        // Only the first line is compared, because the number of rows differs between the sources.
        QCOMPARE(env.prompter.texts().value(0).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("导入成功！"));
        // A list from an earlier opening leaves the target at 0, since no category was picked or
        // made in this window. The announced id then comes from the first job.
        QCOMPARE(dialog->targetCategoryId(), source == QStringLiteral("earlier list") ? 0 : expected);
    }

    // A Taobao 5.x file: the window's data kind turns 2 while reading and back
    // to 1 when the staging rows have moved into the 4.x table.
    void taobao5File()
    {
        Env env;
        using namespace fixture;
        QString text = taobao5HeaderLines();
        for (const char *title : {"短靴", "凉鞋"})
            text += row(taobao5Header(), {{QStringLiteral("宝贝名称"), QString::fromUtf8(title)}}) + QStringLiteral("\r\n");
        writeCsv(env.path(QStringLiteral("鞋.csv")), text);
        auto dialog = env.window();
        dialog->m_ui->importPicturesCheck->setChecked(false);
        dialog->m_ui->filePathEdit->setText(env.path(QStringLiteral("鞋.csv")));
        dialog->m_ui->importButton->click();
        QCOMPARE(env.prompter.texts(), QStringList({succeeded(2)}));
        QCOMPARE(dialog->dataKind(), 1);
        // The staging table has to be empty again, and the same two rows must be found in both the
        // 4.x table and the general one.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM BabyNewData")).toInt(), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM BabyData WHERE cID=?"), {dialog->targetCategoryId()}).toInt(), 2);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=?"), {dialog->targetCategoryId()}).toInt(), 2);
    }

    // "选择已有的分类" on the file page: the rows go into the chosen category,
    // which takes the file as its import path and is renamed after the file
    // only when asked.
    void intoExistingCategory_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("name");
        QTest::newRow("name kept") << false << QStringLiteral("女装");
        QTest::newRow("renamed") << true << QStringLiteral("春装");
    }
    void intoExistingCategory()
    {
        QFETCH(bool, rename);
        QFETCH(QString, name);
        Env env;
        // This category is inserted first and so has the lower id. The combo is ordered by id,
        // which puts the wanted category at index 1.
        env.category(QStringLiteral("男装"));
        // The old import path is there to be replaced. Both rows expect the new file's path,
        // whether or not the category is renamed.
        const int id = env.category(QStringLiteral("女装"), 0, true, QStringLiteral("/old.csv"));
        const QString file = env.path(QStringLiteral("春装.csv"));
        fixture::writeCsv(file, taobao4File({QStringLiteral("风衣")}));
        auto dialog = env.window();
        dialog->m_ui->fileExistingCategoryRadio->click();
        dialog->m_ui->fileCategoryCombo->setCurrentIndex(1);
        dialog->m_ui->fileRenameCategoryCheck->setChecked(rename);
        dialog->m_ui->importPicturesCheck->setChecked(false);
        dialog->m_ui->filePathEdit->setText(file);
        dialog->m_ui->importButton->click();
        QCOMPARE(env.prompter.texts(), QStringList({succeeded(1)}));
        QCOMPARE(dialog->targetCategoryId(), id);
        // A renamed category takes the file's name without folder and extension, so 春装.csv gives
        // 春装.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT cName FROM Category WHERE cID=?"), {id}).toString(), name);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT cImPath FROM Category WHERE cID=?"), {id}).toString(), file);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM BaseData WHERE cID=?"), {id}).toInt(), 1);
    }

    // The folder page's query with "选择已有的分类" but no category chosen is
    // refused before anything is stored; the import of an empty list too.
    void folderPageRefusals()
    {
        Env env;
        env.category(QStringLiteral("女装"));
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("shop"))));
        env.touch(QStringLiteral("shop/a.csv"));
        auto dialog = env.window();
        // The window is shown and exposed first, because the focus is checked below.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->m_ui->pages->setCurrentWidget(dialog->m_ui->folderPage);
        dialog->m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
        // The combo starts without a choice, so clicking the radio button alone creates the case
        // to be refused.
        dialog->m_ui->folderExistingCategoryRadio->click();
        dialog->m_ui->findFilesButton->click();
        QCOMPARE(env.prompter.texts(), QStringList({QStringLiteral("请先选择已有的分类...")}));
        QCOMPARE(env.prompter.entries[0].caption, kTaobaoCaption);
        QCOMPARE(dialog->focusWidget(), dialog->m_ui->folderCategoryCombo);
        // The count is still the one category made above, so the refused query added none for the
        // folder.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt(), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ImFile")).toInt(), 0);

        // Clears the first refusal, so that the texts below hold only the second.
        env.prompter.reset();
        dialog->m_ui->importButton->click();
        QCOMPARE(env.prompter.texts(),
                 QStringList({QStringLiteral("当前没有CSV文件可导入，请先按上面的步骤操作，点击“查询导入文件”之后，"
                                             "表格里面有记录才可以导入！")}));
        QCOMPARE(env.prompter.entries[0].caption, kTaobaoCaption);
        QVERIFY(dialog->isVisible());
    }

    // The second job fails: the failure box names the file, the window stays
    // open, the first file stays whole (rows, general rows, its category
    // shown) and nothing of the failing file stays.
    void failingSecondJob()
    {
        MainEnv env;
        fixture::writeCsv(env.path(QStringLiteral("shop/a.csv")), taobao4File({QStringLiteral("甲")}));
        // b.csv comes after a.csv in the job list and lacks the byte-order mark, so the failure
        // arrives when one file has already been imported.
        fixture::writeBytes(env.path(QStringLiteral("shop/b.csv")), fixture::utf16le(taobao4File({QStringLiteral("乙")}), false));
        // Starts as true, so the check fails if the function never ran.
        bool accepted = true;
        env.import([&](ImportDialog &w) {
            w.m_ui->pages->setCurrentWidget(w.m_ui->folderPage);
            w.m_ui->folderPathEdit->setText(env.path(QStringLiteral("shop")));
            w.m_ui->findFilesButton->click();
            w.m_ui->importButton->click();
            accepted = w.result() == QDialog::Accepted;
            // After a failure the window has to be usable again: no longer importing, and with its
            // import button enabled.
            QVERIFY(!w.isImporting());
            QVERIFY(w.m_ui->importButton->isEnabled());
        });
        QVERIFY(!accepted);
        QCOMPARE(env.prompter.entries.size(), 1);
        const FakePrompter::Entry &box = env.prompter.entries[0];
        QCOMPARE(box.icon, Prompter::Icon::Error);
        QCOMPARE(box.caption, QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入"));
        QVERIFY2(box.text.startsWith(QStringLiteral("导入失败，原因：")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("b.csv")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("\r\n\r\n\r\n请重试该功能，如果仍然出现该问题，请联系我们协助解决！")));
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BabyData")), 1);
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BaseData")), 1);
        // Counts only rows whose category is visible. The row of the first file must be among
        // them, since a row in a hidden category would be stored but never shown.
        QCOMPARE(env.count(QStringLiteral("SELECT count(*) FROM BabyData b JOIN Category c ON c.cID=b.cID "
                                          "WHERE c.isVisible<>0")),
                 1);
    }

    // A dropped file or folder opens the import window on the page that takes
    // it, Paipai for a Paipai header.
    void droppedPaths_data()
    {
        QTest::addColumn<QString>("dropped");
        // Uses the numbers of the data kinds, 1 for Taobao and 3 for Paipai. 0 means that the path
        // is not taken at all.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("page");
        QTest::newRow("taobao file") << QStringLiteral("in/tb.csv") << 1 << QStringLiteral("singleFilePage");
        QTest::newRow("paipai file") << QStringLiteral("in/pp.csv") << 3 << QStringLiteral("singleFilePage");
        QTest::newRow("upper-case extension") << QStringLiteral("in/PP2.CSV") << 3 << QStringLiteral("singleFilePage");
        QTest::newRow("no byte-order mark") << QStringLiteral("in/raw.csv") << 1 << QStringLiteral("singleFilePage");
        QTest::newRow("paipai file in utf-8") << QStringLiteral("in/pp8.csv") << 3 << QStringLiteral("singleFilePage");
        QTest::newRow("folder") << QStringLiteral("in") << 1 << QStringLiteral("folderPage");
        QTest::newRow("other file") << QStringLiteral("in/notes.txt") << 0 << QString();
        QTest::newRow("missing") << QStringLiteral("in/gone.csv") << 0 << QString();
    }
    void droppedPaths()
    {
        QFETCH(QString, dropped);
        QFETCH(int, kind);
        QFETCH(QString, page);
        MainEnv env;
        fixture::writeCsv(env.path(QStringLiteral("in/tb.csv")), taobao4File({QStringLiteral("甲")}));
        fixture::writeCsv(env.path(QStringLiteral("in/pp.csv")), paipaiFile({QStringLiteral("乙")}));
        fixture::writeCsv(env.path(QStringLiteral("in/PP2.CSV")), paipaiFile({QStringLiteral("丙")}));
        // The header is a Paipai one, but without a byte-order mark it is not recognised, and the
        // row expects the Taobao window. The UTF-8 file below has no mark either and is still
        // recognised.
        fixture::writeBytes(env.path(QStringLiteral("in/raw.csv")), fixture::utf16le(paipaiFile({}), false));
        fixture::writeBytes(env.path(QStringLiteral("in/pp8.csv")), paipaiFile({QStringLiteral("丁")}).toUtf8());
        fixture::writeBytes(env.path(QStringLiteral("in/notes.txt")), "x");
        // An empty result is turned into 0, so that one column can describe both taken and refused
        // paths.
        const std::optional<DataKind> found = DroppedImportKind(env.path(dropped));
        QCOMPARE(found ? int(*found) : 0, kind);

        QStringList seen;
        // Notes five facts about the window and closes it as rejected, so nothing is imported. The
        // list stays empty if no window is opened.
        env.mainWindow->setDialogRunner([&seen](QDialog &dialog) {
            auto &w = dynamic_cast<ImportDialog &>(dialog);
            seen << QString::number(w.dataKind()) << w.windowTitle() << w.m_ui->pages->currentWidget()->objectName()
                 << w.m_ui->filePathEdit->text() << w.m_ui->folderPathEdit->text();
            return int(QDialog::Rejected);
        });
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(env.path(dropped))});
        // A drag begins with an enter event, and its acceptance is what tells the user whether the
        // path can be dropped.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(env.mainWindow.get(), &enter);
        QCOMPARE(enter.isAccepted(), kind != 0);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(env.mainWindow.get(), &drop);
        // Handles queued events, so a window opened only after the drop event has returned is
        // still recorded before the checks.
        QCoreApplication::processEvents();
        if (kind == 0) {
            QCOMPARE(seen, QStringList());
            return;
        }
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0].toInt(), kind);
        QCOMPARE(seen[1], ImportWindowCaption(DataKind(kind)));
        QCOMPARE(seen[2], page);
        // The dropped path has to land in the box of the page that was opened: index 3 is the file
        // box and index 4 the folder box.
        QCOMPARE(page == QStringLiteral("singleFilePage") ? seen[3] : seen[4], env.path(dropped));
    }

    // The checks of the file page, in order: each refusal's text, caption
    // and focused control; nothing is imported.
    void checkSingleFileInputs_data()
    {
        QTest::addColumn<bool>("existingWithoutChoice");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QString>("pictureFolder");
        QTest::addColumn<QString>("text");
        // True stands for the import window's own caption and false for the main window's. Only
        // the refusal for a missing category choice uses the former.
        QTest::addColumn<bool>("windowCaption");
        QTest::addColumn<QString>("focus");
        // The file and the picture folder are missing as well, so this row proves that the
        // category is checked first.
        QTest::newRow("no category chosen") << true << QStringLiteral("nofile.csv") << true << QStringLiteral("none")
                                            << QStringLiteral("请先选择已有的分类...") << true
                                            << QStringLiteral("fileCategoryCombo");
        QTest::newRow("no such file") << false << QStringLiteral("nofile.csv") << true << QStringLiteral("none")
                                      << QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！") << false
                                      << QStringLiteral("filePathEdit");
        QTest::newRow("a folder is no file") << false << QStringLiteral("pics") << false << QString()
                                             << QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！")
                                             << false << QStringLiteral("filePathEdit");
        // The file exists and only its extension is refused, so this check depends on letter case.
        // Dropped paths are treated differently: there an upper-case extension is accepted.
        QTest::newRow("upper-case .CSV") << false << QStringLiteral("A.CSV") << true << QStringLiteral("pics")
                                         << QStringLiteral("当前导入不是CSV文件，无法导入，请选择CSV数据文件再导入！")
                                         << false << QStringLiteral("filePathEdit");
        // The blanks around the file name must be ignored, otherwise the file check would refuse
        // it before the picture folder is looked at.
        QTest::newRow("no picture folder") << false << QStringLiteral(" a.csv ") << true << QStringLiteral("none")
                                           << QStringLiteral("当前导入图片目录不存在，请先选择正确的图片目录再导入数据！")
                                           << false << QStringLiteral("pictureFolderEdit");
        // The same missing folder as above is no obstacle once pictures are not wanted.
        QTest::newRow("no pictures wanted") << false << QStringLiteral("a.csv") << false << QStringLiteral("none")
                                            << QString() << false << QString();
        QTest::newRow("all fine") << false << QStringLiteral("a.csv") << true << QStringLiteral(" pics ") << QString()
                                  << false << QString();
    }
    void checkSingleFileInputs()
    {
        QFETCH(bool, existingWithoutChoice);
        QFETCH(QString, file);
        QFETCH(bool, pictures);
        QFETCH(QString, pictureFolder);
        QFETCH(QString, text);
        QFETCH(bool, windowCaption);
        QFETCH(QString, focus);
        Env env;
        env.category(QStringLiteral("女装"));
        env.touch(QStringLiteral("a.csv"));
        env.touch(QStringLiteral("A.CSV"));
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("pics"))));
        auto dialog = env.window();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        (existingWithoutChoice ? dialog->m_ui->fileExistingCategoryRadio : dialog->m_ui->fileNewCategoryRadio)->setChecked(true);
        const QString root = env.path(QString()) + QLatin1Char('/');
        // The name under the data folder, keeping its surrounding blanks.
        auto place = [&root](const QString &name) -> QString {
            const QString trimmed = name.trimmed();
            const qsizetype at = name.indexOf(trimmed);
            return name.left(at) + root + trimmed + name.mid(at + trimmed.size());
        };
        dialog->m_ui->filePathEdit->setText(place(file));
        dialog->m_ui->importPicturesCheck->setChecked(pictures);
        dialog->m_ui->pictureFolderEdit->setText(pictureFolder.isEmpty() ? QString() : place(pictureFolder));
        // The focus starts on a control that no row expects, so finding it elsewhere proves that
        // the refusal moved it.
        dialog->m_ui->cancelButton->setFocus();

        // The check is called on its own, without starting an import, and returns true exactly
        // when no refusal is expected.
        QCOMPARE(dialog->checkSingleFileInputs(), text.isEmpty());
        QCOMPARE(env.prompter.texts(), text.isEmpty() ? QStringList() : QStringList({text}));
        if (text.isEmpty())
            return;
        QCOMPARE(env.prompter.entries[0].icon, Prompter::Icon::Information);
        QCOMPARE(env.prompter.entries[0].caption, windowCaption ? kTaobaoCaption : kMainCaption);
        QWidget *expected = dialog->findChild<QWidget *>(focus);
        QVERIFY(expected);
        // A composite control may hand its focus to an inner widget. The comparison then has to
        // use that proxy, because it is what the window reports as focused.
        QCOMPARE(dialog->focusWidget(), expected->focusProxy() ? expected->focusProxy() : expected);
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
