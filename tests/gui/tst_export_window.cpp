/*
 * Drives the export window through its own widgets and checks what comes out: widget states, the
 * ExFile table, the settings file and the exported files. A test builds an Env, makes categories,
 * opens the window, fills the answer queues and then clicks. The click on the export button
 * returns when the export has ended, so the checks follow it directly, and what must happen during
 * the run comes from a timer or a callback. Job list tests take a fixed route: select tree nodes,
 * add them to the list, let the find button fill ExFile, then export.
 */
#include "../ExportFixture.h"
#include "../FakePrompter.h"

#include "core/export/CsvWriter.h"
#include "core/export/ExportFlows.h"
#include "core/settings/AppSettings.h"
#include "core/store/Category.h"
#include "core/store/SqlGridModel.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "gui/CategoryCombo.h"
#include "gui/CategoryTreeWidget.h"
#include "gui/FormControls.h"
#include "gui/JobListView.h"
#include "gui/MainWindow.h"
#include "gui/TransferProgressDialog.h"
#include "gui/export/ExistingFileDialog.h"
#include "gui/export/ExportCategoryList.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/ExportDialogUi.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Handed to the window as the main window's caption. The refusal of a blank file name is shown
// under it, while the missing category, the empty job list and the single page's questions are
// checked against kCaption, so the two must stay different texts.
const QString kMainCaption = QStringLiteral("Ferrymark V2.07.1");
const QString kCaption = QStringLiteral("导出数据选项");

// Replaces the whole settings file with the given text. Call it before Env::open(), because the
// window's controls are expected to show the values as soon as it is made.
void writeIni(const QString &text)
{
    ExportFixture::writeFile(DataFolder::settingsFilePath(), text.toUtf8());
}

// Counts the top-level widgets with that object name, hidden ones included, since
// topLevelWidgets() lists those too. A result of 0 after an export therefore means that the
// progress window was destroyed, not just hidden.
int countWindows(const char *objectName)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String(objectName) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without that ending then runs once for each row. Apart from initTestCase
// and the _data slots, a test makes its own Env on the stack, so its store, its answers and its
// window end with it.
class TestExportWindow : public QObject
{
    Q_OBJECT

    // A store with categories and general rows, a scripted prompter, and the
    // export window over them.
    class Env
    {
    public:
        // The settings object is shared by the whole process and outlives a test. Without this
        // reset, values loaded or changed by an earlier test would still be there when the next
        // window opens.
        Env() { appSettings() = AppSettings(); }

        // Adds a visible category and its general rows, and returns the new id. The rows are named
        // after the category with a running number, so 店铺 with rows = 3 gets 店铺0, 店铺1 and 店铺2.
        // Parent 0 puts it at the top of the tree, and rows = 0 makes a category with nothing to
        // export.
        int category(const QString &name, int parent = 0, int rows = 1, const QString &path = QString())
        {
            int id = 0;
            QString error;
            // QVERIFY leaves its function with a bare return, which does not fit a helper that
            // returns an id. qFatal ends the whole program instead, so no test goes on with id 0.
            if (!InsertCategory(f.db(), name, path, parent, ViewGeneral, true, id, error))
                qFatal("category: %s", qPrintable(error));
            // The cID value ties the row to the category. An export finds its rows through it,
            // which is why failedJobContinues can empty one job by deleting on cID.
            for (int i = 0; i < rows; ++i)
                f.insert(QStringLiteral("BaseData"),
                         {{QStringLiteral("商品名称"), QString(name + QString::number(i))},
                          {QStringLiteral("商品价格"), QStringLiteral("9.90")},
                          {QStringLiteral("cID"), id}});
            return id;
        }

        // Makes the window over the store and the prompter, replacing an earlier one. Make the
        // categories first, as the tests do, so that the box and the tree have them. A
        // mainCategory of 0 stands for no selected category.
        ExportDialog &open(int mainCategory = 0)
        {
            window = std::make_unique<ExportDialog>(f.db(), prompter, kMainCaption, mainCategory);
            // Takes the place of the question window for files that exist already. The lambda
            // keeps a pointer to this Env, which is fine because the window is a member of it.
            // Tests may fill answers after open(), since the queue is read when a question comes.
            window->setExistingFileAsker([this](const QString &file) {
                asked << file;
                const ExportDialog::Ui &ui = *window->m_ui;
                // One value for the whole locked state: it is true when the window reports a
                // running export and the export, find and add buttons are disabled together. A
                // single button left enabled makes it false.
                busyWhileAsking << (window->isExporting() && !ui.exportButton->isEnabled()
                                    && !ui.findFilesButton->isEnabled() && !ui.categoryList->addButton()->isEnabled());
                // A question beyond the scripted answers gets Cancel. The run then ends, and the
                // test fails on its count of questions instead of waiting for a user.
                return answers.isEmpty() ? ChoiceCancel : ExistingFileChoice(answers.takeFirst());
            });
            return *window;
        }

        // Selects exactly the tree nodes of those categories.
        void selectInTree(const QList<int> &ids)
        {
            QTreeWidget *tree = window->m_ui->categoryList->tree();
            // The loop below skips nodes that carry no category, so it would leave such a node
            // selected. Clearing first covers those as well.
            tree->clearSelection();
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if (const Category *c = CategoryOf(*it))
                    (*it)->setSelected(ids.contains(c->id));
            }
        }

        QStringList listCaptions() const
        {
            QStringList captions;
            const QTreeWidget *list = window->m_ui->categoryList->chosenList();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                captions << list->topLevelItem(i)->text(0);
            return captions;
        }

        // Reads the job files from the store and not from the grid, in the order of their ids.
        // Tests compare whole lists and index into the result, so the order by clause must stay.
        QStringList jobFiles() const
        {
            QStringList files;
            QSqlQuery q = f.db().exec(QStringLiteral("select 文件路径 from ExFile order by id"));
            while (q.next())
                files << q.value(0).toString();
            return files;
        }

        // Members are destroyed in reverse order, so the window goes first, then the prompter,
        // then the fixture with the store. The window works on both of the others; keep it
        // declared after them.
        ExportFixture f;
        FakePrompter prompter;
        std::unique_ptr<ExportDialog> window;
        QList<int> answers;       // existing-file answers of the job list
        QStringList asked;        // files the job list asked about
        // Gets one entry for each question, in step with asked, so a test can check the locked
        // state for the whole run at once.
        QList<bool> busyWhileAsking;
    };

private slots:
    // A skip in initTestCase makes Qt Test leave out the test functions of this program, so one
    // check here is enough for a PostgreSQL run without a server.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }
    // The category box lists the visible categories by id as "name | path",
    // then "全部分类"; the main window's category is preselected, else item 0.
    void categoryBoxAndPreselection_data()
    {
        QTest::addColumn<int>("mainCategory"); // index into the made ids, -1 none
        QTest::addColumn<QString>("shown");
        // Index 1 is 裙子, which is made without a path, so its text has no " | path" part. The
        // second row falls back to item 0, 鞋子, whose path is shown after the bar.
        QTest::newRow("main window's category") << 1 << QStringLiteral("裙子");
        QTest::newRow("no node selected") << -1 << QStringLiteral("鞋子 | D:\\in\\鞋子.csv");
    }
    void categoryBoxAndPreselection()
    {
        QFETCH(int, mainCategory);
        QFETCH(QString, shown);
        Env env;
        QList<int> ids;
        ids << env.category(QStringLiteral("鞋子"), 0, 1, QStringLiteral("D:\\in\\鞋子.csv"));
        // Made as a child of 鞋子. The box is flat and lists both, but the tree has one top-level
        // item, which is what the count of 1 below checks.
        ids << env.category(QStringLiteral("裙子"), ids.first());
        // The data row's -1 becomes 0, the value for no category. The other row passes the real
        // id, because ids from the store need not match positions in the list.
        ExportDialog &w = env.open(mainCategory < 0 ? 0 : ids.at(mainCategory));
        // Two categories and the closing 全部分类 entry, which therefore sits at index 2.
        QCOMPARE(w.m_ui->categoryCombo->count(), 3);
        QCOMPARE(w.m_ui->categoryCombo->itemText(2), QStringLiteral("全部分类"));
        QCOMPARE(w.m_ui->categoryCombo->currentText(), shown);
        // The tree is there too, fully expanded.
        QCOMPARE(w.m_ui->categoryList->tree()->topLevelItemCount(), 1);
        QVERIFY(w.m_ui->categoryList->tree()->topLevelItem(0)->isExpanded());
        QCOMPARE(w.windowTitle(), kCaption);
        QVERIFY(env.prompter.entries.isEmpty());
    }

    // The export command opens the window over the main window, with the category
    // selected in its tree preselected, and releases it after closing.
    void openedFromMainWindow()
    {
        Env env;
        // Made first so that it is item 0 of the box. If the tree selection did not reach the
        // export window, the box would show 鞋子 and the comparison with 裙子 would fail.
        const int shoes = env.category(QStringLiteral("鞋子"));
        const int skirts = env.category(QStringLiteral("裙子"));
        Database mainDb;
        MainWindow main(mainDb, env.prompter);
        QVERIFY(!main.startupFailed());
        QVERIFY(main.categoryTree()->selectCategory(skirts));
        QString preselected;
        QPointer<QDialog> opened;
        // Runs in place of the modal loop. The text is taken only from an ExportDialog that is
        // modal and has main as its parent, so an empty preselected below points to a wrong kind
        // of window as well as to a wrong category.
        main.setDialogRunner([&](QDialog &dialog) {
            auto *window = qobject_cast<ExportDialog *>(&dialog);
            if (window && window->parentWidget() == &main && window->isModal())
                preselected = window->m_ui->categoryCombo->currentText();
            opened = &dialog;
            dialog.reject();
            return int(QDialog::Rejected);
        });
        main.openExportDialog();
        QCOMPARE(preselected, QStringLiteral("裙子"));
        // QPointer becomes null when its object is destroyed. After openExportDialog() returns,
        // the window must have been deleted and not merely closed.
        QVERIFY(opened.isNull());
        QVERIFY(QFile::exists(DataFolder::settingsFilePath()));
        Q_UNUSED(shoes);
    }

    // First run: defaults everywhere, the suffix box empty, a file name made
    // from the time in the current folder; closing writes the export keys.
    void firstRunDefaults()
    {
        Env env;
        // Guards the premise of the test: if a settings file existed already, the values below
        // could come from it and not from the defaults.
        QVERIFY(!QFile::exists(DataFolder::settingsFilePath()));
        ExportDialog &w = env.open();
        QCOMPARE(w.m_ui->subFolderSuffixEdit->text(), QString());
        QCOMPARE(w.m_ui->formatCombo->currentText(), QStringLiteral("淘宝助理4.X格式"));
        QCOMPARE(w.m_ui->jobFormatCombo->currentText(), QStringLiteral("淘宝助理5.X格式"));
        QCOMPARE(w.m_ui->pictureFolderCombo->currentText(), QStringLiteral("images"));
        QVERIFY(w.m_ui->pictureSameNameRadio->isChecked());
        QVERIFY(w.m_ui->exportPicturesCheck->isChecked() && w.m_ui->jobPicturesCheck->isChecked());
        // The name is made from the current time, so the test checks its shape: "download", twelve
        // digits and ".csv". The folder is compared separately, with a slash added because
        // currentPath() has none at its end while FolderPart() keeps it.
        const QRegularExpression name(QStringLiteral("^download\\d{12}\\.csv$"));
        QVERIFY2(name.match(FileNamePart(w.m_ui->exportFileEdit->text())).hasMatch(), qPrintable(w.m_ui->exportFileEdit->text()));
        QCOMPARE(FolderPart(w.m_ui->exportFileEdit->text()), QDir::currentPath() + QLatin1Char('/'));
        w.reject();
        QVERIFY(env.prompter.entries.isEmpty());
        const QString ini = QString::fromUtf8(ExportFixture::readFile(DataFolder::settingsFilePath()));
        QVERIFY(ini.contains(QStringLiteral("ExDir_ImageCheck=1")));
        QVERIFY(ini.contains(QStringLiteral("ExportPageIndex=0")));
    }

    // Values from the file reach the controls; the controls go back to the
    // file when the window closes, whichever way.
    void settingsRoundTrip()
    {
        Env env;
        // Values such as ExFormat=3, ExImageDir=0, ExDir_Type=0 and ExDir_ImageDirGiven=1 differ
        // from the defaults seen in firstRunDefaults. A control that ignored the file would
        // therefore show the wrong state.
        writeIni(QStringLiteral("[export]\nExportPageIndex=1\nExportDirPageIndex=2\n"
                                "ExFilePath=/srv/out/\nExFileName=shop.csv\nExFormat=3\n"
                                "ExDescDefine=0\nExRange=1\nExImageCheck=0\nExImageDir=0\n"
                                "ExDirName=/srv/dir\nExDir_SubPreDef=pre_\nExDir_SubSufDef=_sub\n"
                                "ExDir_ImageDir=/srv/pics\nExDir_Type=0\nExDir_DescDefine=0\nExDir_Range=2\n"
                                "ExDir_ImageDirSame=0\nExDir_ImageDirFix=0\nExDir_ImageDirGiven=1\n"
                                "ExDir_ImageCheck=1\n"));
        ExportDialog &w = env.open();
        QCOMPARE(w.m_ui->pages->currentIndex(), 1);
        QCOMPARE(w.m_ui->optionTabs->currentIndex(), 2);
        // The box joins two keys: ExFilePath "/srv/out/" and ExFileName "shop.csv". Closing the
        // window splits the text again at the last slash.
        QCOMPARE(w.m_ui->exportFileEdit->text(), QStringLiteral("/srv/out/shop.csv"));
        QCOMPARE(w.m_ui->formatCombo->currentText(), QStringLiteral("通用格式"));
        QVERIFY(!w.m_ui->descriptionFilesCheck->isChecked());
        QCOMPARE(w.m_ui->rangeCombo->currentText(), QStringLiteral("勾选的数据"));
        QVERIFY(!w.m_ui->exportPicturesCheck->isChecked());
        QCOMPARE(w.m_ui->pictureFolderCombo->currentIndex(), 0);
        QCOMPARE(w.m_ui->outputFolderEdit->text(), QStringLiteral("/srv/dir"));
        QCOMPARE(w.m_ui->subFolderPrefixEdit->text(), QStringLiteral("pre_"));
        QCOMPARE(w.m_ui->subFolderSuffixEdit->text(), QStringLiteral("_sub"));
        QCOMPARE(w.m_ui->givenPictureFolderEdit->text(), QStringLiteral("/srv/pics"));
        QCOMPARE(w.m_ui->jobFormatCombo->currentIndex(), 0);
        QCOMPARE(w.m_ui->jobRangeGroup->itemIndex(), 2);
        QVERIFY(w.m_ui->pictureGivenRadio->isChecked() && w.m_ui->givenPictureFolderEdit->isEnabled());

        w.m_ui->pages->setCurrentIndex(0);
        // The blanks around the path must be dropped on saving: the file then holds "/tmp/x/y/"
        // and "new.csv".
        w.m_ui->exportFileEdit->setText(QStringLiteral("  /tmp/x/y/new.csv "));
        w.m_ui->formatCombo->setCurrentIndex(2);
        // The job format moves to the general one, not to Paipai, because Paipai would check the
        // same-name choice and undo the test of the picture choice made below.
        w.m_ui->jobFormatCombo->setCurrentIndex(3);
        w.m_ui->jobRangeGroup->setItemIndex(1);
        w.m_ui->pictureImagesRadio->setChecked(true);
        w.m_ui->subFolderSuffixEdit->setText(QStringLiteral("_子目录"));
        w.close();

        // Wipes the values in memory before loading. Without this the checks below could pass on
        // what the window left in the shared settings object, even if nothing had reached the
        // file.
        appSettings() = AppSettings();
        QVERIFY(LoadSettings(SettingsExport));
        const AppSettings &s = appSettings();
        // ExportPageIndex went from 1 to 0 by the change above, while ExportDirPageIndex and
        // ExRange were left alone and must come back as loaded.
        QCOMPARE(s.ExportPageIndex, 0);
        QCOMPARE(s.ExportDirPageIndex, 2);
        QCOMPARE(s.ExFilePath, QStringLiteral("/tmp/x/y/"));
        QCOMPARE(s.ExFileName, QStringLiteral("new.csv"));
        QCOMPARE(s.ExFormat, 2);
        QCOMPARE(s.ExImageDir, 0); // Paipai forced the folder named like the file
        QCOMPARE(s.ExRange, 1);
        QCOMPARE(s.ExDir_Type, 3);
        QCOMPARE(s.ExDir_Range, 1);
        QCOMPARE(s.ExDir_SubSufDef, QStringLiteral("_子目录"));
        // The three choices are stored as separate flags but belong to one group of radio buttons.
        // Checking the images choice clears the given folder, so 0, 0, 1 in the file becomes 0, 1,
        // 0.
        QVERIFY(!s.ExDir_ImageDirSame && s.ExDir_ImageDirFix && !s.ExDir_ImageDirGiven);
        // The typed folder survives although its choice is no longer the checked one.
        QCOMPARE(s.ExDir_ImageDir, QStringLiteral("/srv/pics"));
        QVERIFY(env.prompter.entries.isEmpty());
    }

    // A settings folder that cannot be written: the save failure box.
    void saveFailureReported()
    {
        Env env;
        // A plain file takes the place of the settings folder, so no settings file can be created
        // below it. Unlike removed write permission, this also works when the tests run under an
        // account that ignores permissions.
        ExportFixture::writeFile(DataFolder::settingsFolderPath(), "not a folder");
        ExportDialog &w = env.open();
        w.reject();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries.first().icon, Prompter::Icon::Error);
        QVERIFY(env.prompter.entries.first().text.startsWith(
            QStringLiteral("保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")));
    }

    // The single page: description files only for the general format, the
    // picture folder box follows "导出图片" except for Paipai, which forces the
    // folder named like the file.
    void singlePageRules_data()
    {
        // The index in the format box: 0 is 4.X, 1 is 5.X, 2 is Paipai and 3 is the general
        // format. The multi page tests use the same numbers.
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<bool>("descEnabled");
        QTest::addColumn<bool>("folderEnabled");
        QTest::addColumn<int>("folderAfter"); // picture folder box, from "images"
        QTest::newRow("4.x pictures") << 0 << true << false << true << 1;
        QTest::newRow("4.x no pictures") << 0 << false << false << false << 1;
        QTest::newRow("5.x pictures") << 1 << true << false << true << 1;
        // With Paipai the folder box moves from 1 to 0 and is disabled whether pictures are
        // exported or not. With the other formats the index stays at 1 and only the enabled state
        // follows the pictures check.
        QTest::newRow("Paipai pictures") << 2 << true << false << false << 0;
        QTest::newRow("Paipai no pictures") << 2 << false << false << false << 0;
        QTest::newRow("general pictures") << 3 << true << true << true << 1;
        QTest::newRow("general no pictures") << 3 << false << true << false << 1;
    }
    void singlePageRules()
    {
        QFETCH(int, format);
        QFETCH(bool, pictures);
        QFETCH(bool, descEnabled);
        QFETCH(bool, folderEnabled);
        QFETCH(int, folderAfter);
        Env env;
        ExportDialog &w = env.open();
        // A combo box signals a change only when the index really changes, so the test starts from
        // a different format: 1 when 0 is wanted, else 0. Neither start is Paipai, so the folder
        // box can be put on "images" first. The wanted format is set last, with the other controls
        // already in place.
        w.m_ui->formatCombo->setCurrentIndex(format == 0 ? 1 : 0);
        w.m_ui->pictureFolderCombo->setCurrentIndex(1);
        w.m_ui->descriptionFilesCheck->setChecked(false);
        w.m_ui->exportPicturesCheck->setChecked(pictures);
        w.m_ui->formatCombo->setCurrentIndex(format);
        QCOMPARE(w.m_ui->descriptionFilesCheck->isEnabled(), descEnabled);
        QCOMPARE(w.m_ui->pictureFolderCombo->isEnabled(), folderEnabled);
        QCOMPARE(w.m_ui->pictureFolderCombo->currentIndex(), folderAfter);
        // The rules never change a check state.
        QCOMPARE(w.m_ui->exportPicturesCheck->isChecked(), pictures);
        QVERIFY(!w.m_ui->descriptionFilesCheck->isChecked());
    }

    // The multi page: Paipai checks "与CSV文件同目录同名" and disables the three
    // choices and the given folder; other formats enable them with pictures.
    void multiPageRules_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<bool>("descEnabled");
        QTest::addColumn<bool>("choicesEnabled");
        QTest::addColumn<bool>("sameChecked");
        QTest::addColumn<bool>("givenEnabled");
        // The given folder is the checked choice before the format is set, so its box is enabled
        // in just the rows where the choices are. The Paipai rows differ by moving the check to
        // the same-name choice.
        QTest::newRow("4.x pictures") << 0 << true << false << true << false << true;
        QTest::newRow("5.x no pictures") << 1 << false << false << false << false << false;
        QTest::newRow("Paipai pictures") << 2 << true << false << false << true << false;
        QTest::newRow("Paipai no pictures") << 2 << false << false << false << true << false;
        QTest::newRow("general pictures") << 3 << true << true << true << false << true;
    }
    void multiPageRules()
    {
        QFETCH(int, format);
        QFETCH(bool, pictures);
        QFETCH(bool, descEnabled);
        QFETCH(bool, choicesEnabled);
        QFETCH(bool, sameChecked);
        QFETCH(bool, givenEnabled);
        Env env;
        ExportDialog &w = env.open();
        w.m_ui->jobFormatCombo->setCurrentIndex(format == 0 ? 1 : 0);
        w.m_ui->pictureGivenRadio->setChecked(true);
        w.m_ui->jobPicturesCheck->setChecked(pictures);
        w.m_ui->jobFormatCombo->setCurrentIndex(format);
        QCOMPARE(w.m_ui->jobDescriptionFilesCheck->isEnabled(), descEnabled);
        for (QRadioButton *b : {w.m_ui->pictureSameNameRadio, w.m_ui->pictureImagesRadio, w.m_ui->pictureGivenRadio})
            QCOMPARE(b->isEnabled(), choicesEnabled);
        QCOMPARE(w.m_ui->pictureSameNameRadio->isChecked(), sameChecked);
        // The test begins with the given folder checked, and only Paipai may move the check. In
        // the other rows, even with the choices disabled, it must stay where it was.
        QCOMPARE(w.m_ui->pictureGivenRadio->isChecked(), !sameChecked);
        QCOMPARE(w.m_ui->givenPictureFolderEdit->isEnabled(), givenEnabled);
        QCOMPARE(w.m_ui->givenPictureFolderEdit->button()->isEnabled(), givenEnabled);
        QCOMPARE(w.m_ui->jobPicturesCheck->isChecked(), pictures);
    }

    // Back from Paipai the choices come back only with "是否导出图片" checked;
    // the given folder box follows its radio button.
    void multiPageLeavingPaipai()
    {
        Env env;
        ExportDialog &w = env.open();
        w.m_ui->jobFormatCombo->setCurrentIndex(2);
        w.m_ui->jobFormatCombo->setCurrentIndex(0);
        QVERIFY(w.m_ui->pictureImagesRadio->isEnabled());
        // Paipai moved the check to the same-name choice, and going back to 4.X does not restore
        // another one. The choices are enabled again, but the given folder box stays off until its
        // own radio button is checked.
        QVERIFY(!w.m_ui->givenPictureFolderEdit->isEnabled());
        w.m_ui->pictureGivenRadio->setChecked(true);
        QVERIFY(w.m_ui->givenPictureFolderEdit->isEnabled());
        w.m_ui->pictureImagesRadio->setChecked(true);
        QVERIFY(!w.m_ui->givenPictureFolderEdit->isEnabled());
        w.m_ui->jobPicturesCheck->setChecked(false);
        w.m_ui->jobFormatCombo->setCurrentIndex(2);
        w.m_ui->jobFormatCombo->setCurrentIndex(1);
        QVERIFY(!w.m_ui->pictureImagesRadio->isEnabled());
        // The images choice was checked before this second visit to Paipai. The same-name choice
        // that Paipai set remains after leaving it, even though the choices themselves stay
        // disabled.
        QVERIFY(w.m_ui->pictureSameNameRadio->isChecked());
    }

    // The save dialog: a name without "csv" at its end gets ".csv"; out.CSV
    // keeps its name; cancelling leaves the box alone.
    void saveDialog_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::newRow("no extension") << QStringLiteral("/o/shop") << QStringLiteral("/o/shop.csv");
        QTest::newRow("upper case") << QStringLiteral("/o/out.CSV") << QStringLiteral("/o/out.CSV");
        QTest::newRow("txt") << QStringLiteral("/o/a.txt") << QStringLiteral("/o/a.txt.csv");
        // An empty answer is how a cancelled file dialog shows itself. The expected text is the
        // one that the test puts into the box before the click.
        QTest::newRow("cancelled") << QString() << QStringLiteral("/before.csv");
    }
    void saveDialog()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        Env env;
        ExportDialog &w = env.open();
        w.m_ui->exportFileEdit->setText(QStringLiteral("/before.csv"));
        env.prompter.fileAnswers << chosen;
        w.m_ui->exportFileEdit->button()->click();
        QCOMPARE(w.m_ui->exportFileEdit->text(), box);
        QCOMPARE(env.prompter.entries.first().kind, QStringLiteral("save"));
        // The recorded text is the path handed to the save dialog, so the dialog starts from the
        // file already in the box.
        QCOMPARE(env.prompter.entries.first().text, QStringLiteral("/before.csv"));

        // The folder boxes take the chosen folder.
        env.prompter.fileAnswers << QStringLiteral("/srv/out");
        w.m_ui->outputFolderEdit->button()->click();
        QCOMPARE(w.m_ui->outputFolderEdit->text(), QStringLiteral("/srv/out"));
    }

    // Adding tree nodes to the export category list: a category under a
    // listed one is refused, a parent replaces its listed descendants.
    void exportCategoryList()
    {
        Env env;
        // A contains B and B contains C, while D stands apart. This gives a descendant two levels
        // down as well as an unrelated category.
        const int a = env.category(QStringLiteral("A"));
        const int b = env.category(QStringLiteral("B"), a);
        const int c = env.category(QStringLiteral("C"), b);
        const int d = env.category(QStringLiteral("D"));
        ExportDialog &w = env.open();

        env.selectInTree({c, d});
        w.m_ui->categoryList->addButton()->click();
        QCOMPARE(env.listCaptions(), QStringList({QStringLiteral("C"), QStringLiteral("D")}));
        env.selectInTree({c});
        w.m_ui->categoryList->addButton()->click(); // listed already
        QCOMPARE(w.m_ui->categoryList->categoryIds(), QList<int>({c, d}));
        env.selectInTree({a});
        w.m_ui->categoryList->addButton()->click();
        // Adding A removes C, its listed descendant, and puts A at the end. D is not under A and
        // keeps its place, so [C, D] becomes [D, A].
        QCOMPARE(w.m_ui->categoryList->categoryIds(), QList<int>({d, a}));
        env.selectInTree({b});
        w.m_ui->categoryList->addButton()->click(); // under A
        QCOMPARE(w.m_ui->categoryList->categoryIds(), QList<int>({d, a}));

        // Item 0 is D after the steps above, so removing it leaves A alone. The last check adds
        // that the refusals on the way showed no box.
        w.m_ui->categoryList->chosenList()->topLevelItem(0)->setSelected(true);
        w.m_ui->categoryList->removeButton()->click();
        QCOMPARE(env.listCaptions(), QStringList({QStringLiteral("A")}));
        QVERIFY(env.prompter.entries.isEmpty());
    }

    // "&Q查询导出文件" fills the grid; a cell edited there is stored at once and
    // the export uses it; "&C清空" empties the list.
    void jobListQueryEditAndClear()
    {
        Env env;
        // Only 店铺 is added to the list later, yet two jobs come out: 店铺.csv for itself and
        // 店铺/上衣.csv for its child, in a folder named after the parent.
        const int shop = env.category(QStringLiteral("店铺"));
        env.category(QStringLiteral("上衣"), shop);
        env.f.description(QStringLiteral("d1.htm"), QStringLiteral("<p>说明</p>"));
        env.f.db().exec(QStringLiteral("update BaseData set 商品描述=? where cID=?"),
                           {QString(DataFolder::descriptionStorePath() + QStringLiteral("/d1.htm")), shop});
        ExportDialog &w = env.open();
        w.m_ui->pages->setCurrentIndex(1);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        // The general format must be chosen before the description files matter, because it is the
        // one format in singlePageRules and multiPageRules that enables them.
        w.m_ui->jobFormatCombo->setCurrentIndex(3);
        w.m_ui->jobDescriptionFilesCheck->setChecked(true);
        w.m_ui->jobPicturesCheck->setChecked(false);
        env.selectInTree({shop});
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        const QString top = env.f.out() + QStringLiteral("/店铺.csv");
        QCOMPARE(env.jobFiles(), QStringList({top, env.f.out() + QStringLiteral("/店铺/上衣.csv")}));
        QAbstractItemModel *grid = w.m_ui->jobList->model();
        QCOMPARE(grid->rowCount(), 2);

        // Edit the first job's picture folder through the grid.
        auto &model = static_cast<SqlGridModel &>(*grid);
        // Looks the column up by name, so the test does not depend on the column order. A missing
        // column gives a negative index, which the next check catches before the index is used.
        const int folderColumn = model.columnIndex(QStringLiteral("图片路径"));
        QVERIFY(folderColumn >= 0 && !w.m_ui->jobList->isColumnHidden(folderColumn));
        QVERIFY(w.m_ui->jobList->isColumnHidden(model.columnIndex(QStringLiteral("cID"))));
        const QString edited = env.f.root() + QStringLiteral("/hand");
        // The edit goes through the model like one typed into the grid. The following query asks
        // the store itself, so a value that was merely held in the model would not pass.
        QVERIFY(grid->setData(grid->index(0, folderColumn), edited));
        QCOMPARE(env.f.db().scalar(QStringLiteral("select 图片路径 from ExFile order by id limit 1")).toString(),
                 edited);

        // Answers the success question with No, so no folder is opened. The description file found
        // under the edited folder shows that the export took the job's folder from the stored
        // list.
        env.prompter.answers << Prompter::Answer::No;
        w.m_ui->exportButton->click();
        QVERIFY(QFile::exists(top));
        QVERIFY(QFile::exists(edited + QStringLiteral("/d1.htm")));
        QCOMPARE(env.prompter.texts(QStringLiteral("question")),
                 QStringList{QStringLiteral("导出成功，是否打开查看导出文件？")});

        w.m_ui->clearJobsButton->click();
        QCOMPARE(env.jobFiles(), QStringList());
        QCOMPARE(grid->rowCount(), 0);
        // Nothing to export now.
        env.prompter.reset();
        w.m_ui->exportButton->click();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries.first().caption, kCaption);
        QVERIFY(env.prompter.entries.first().text.startsWith(QStringLiteral("当前没有CSV文件可导出")));
        QCOMPARE(countWindows("jobProgressDialog"), 0);
    }

    // The single page: the file gets ".csv", the success question opens its
    // folder by a file URL, the progress window is gone afterwards.
    void singleExport()
    {
        Env env;
        const int shop = env.category(QStringLiteral("店铺"), 0, 3);
        ExportDialog &w = env.open(shop);
        w.m_ui->formatCombo->setCurrentIndex(3);
        // Blanks around the typed path are dropped. Unlike the save dialog, which keeps out.CSV,
        // the typed name needs a lower case ending, so all.CSV becomes all.CSV.csv.
        w.m_ui->exportFileEdit->setText(QStringLiteral(" ") + env.f.out() + QStringLiteral("/all.CSV "));
        env.prompter.answers << Prompter::Answer::Yes;
        w.m_ui->exportButton->click();
        const QString file = env.f.out() + QStringLiteral("/all.CSV.csv");
        QVERIFY(QFile::exists(file));
        // One line more than the three rows of the category, each line ended by a carriage return
        // and a line feed.
        QCOMPARE(ExportFixture::readText(file).count(QStringLiteral("\r\n")), 1 + 3);
        // The Yes answer adds the second entry, a request to open a URL. It names the folder and
        // not the file.
        QCOMPARE(env.prompter.entries.size(), 2);
        QCOMPARE(env.prompter.entries.at(0).kind, QStringLiteral("question"));
        QCOMPARE(env.prompter.entries.at(0).icon, Prompter::Icon::Question);
        QCOMPARE(env.prompter.entries.at(0).caption, kCaption);
        QCOMPARE(env.prompter.entries.at(1).kind, QStringLiteral("url"));
        QCOMPARE(env.prompter.entries.at(1).text, QUrl::fromLocalFile(env.f.out()).toString());
        QCOMPARE(countWindows("rowProgressDialog"), 0);
        QVERIFY(!w.isExporting() && w.m_ui->exportButton->isEnabled());
    }

    // 取消 in the progress window while the rows are written: the old file
    // stays byte for byte, no temporary file is left and no box appears.
    void cancelKeepsOldFile()
    {
        Env env;
        const int shop = env.category(QStringLiteral("店铺"), 0, 0);
        // A single statement makes 30000 rows, far quicker than one insert for each. The export
        // has to last long enough for the timer below to see it running.
        env.f.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 30000) INSERT INTO BaseData(商品名称, cID) SELECT '货' || i, ? FROM n"),
                        {shop});
        ExportDialog &w = env.open(shop);
        w.m_ui->formatCombo->setCurrentIndex(3);
        const QString file = env.f.out() + QStringLiteral("/old.csv");
        ExportFixture::writeFile(file, "OLD");
        w.m_ui->exportFileEdit->setText(file);
        env.prompter.answers << Prompter::Answer::Yes; // overwrite
        QTimer poll;
        poll.start(1);
        // The timer fires inside the event loop that runs while the click on the export button has
        // not yet returned. A test could not reach the progress window after the click, since it
        // is gone by then.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<TransferProgressDialog *>(top);
                // A bar value above 0 means that rows have been written, so the cancel comes in
                // the middle of the work and not before its start.
                if (progress && progress->isVisible() && progress->rowBar()->value() > 0) {
                    // Stops the timer so that the button is clicked once. It also serves as the
                    // sign for the check after the export: a timer still active would mean that
                    // the export ended before a cancel was possible.
                    poll.stop();
                    progress->cancelButton()->click();
                }
            }
        });
        w.m_ui->exportButton->click();
        QVERIFY(!poll.isActive()); // the export was still running when 取消 came
        QCOMPARE(ExportFixture::readFile(file), QByteArray("OLD"));
        QVERIFY(!QFileInfo::exists(ExportTemporaryPath(file)));
        // The overwrite question is the only entry: a cancelled export brings neither the success
        // question nor a failure box.
        QCOMPARE(env.prompter.texts(), QStringList({SingleExistingFileQuestion()}));
        QCOMPARE(countWindows("rowProgressDialog"), 0);
        QVERIFY(!w.isExporting() && w.m_ui->exportButton->isEnabled());
    }

    // An existing file on the single page: Yes rewrites, No merges, Cancel
    // leaves it and says nothing more.
    void singleExistingFile_data()
    {
        QTest::addColumn<int>("answer"); // Prompter::Answer
        QTest::addColumn<QString>("result"); // W rewritten, M merged, O untouched
        QTest::newRow("是") << int(Prompter::Answer::Yes) << QStringLiteral("W");
        QTest::newRow("否") << int(Prompter::Answer::No) << QStringLiteral("M");
        QTest::newRow("取消") << int(Prompter::Answer::Cancel) << QStringLiteral("O");
    }
    void singleExistingFile()
    {
        QFETCH(int, answer);
        QFETCH(QString, result);
        Env env;
        const int shop = env.category(QStringLiteral("店铺"), 0, 2);
        const QString file = env.f.out() + QStringLiteral("/a.csv");
        ExportFixture::writeFile(file, "OLD");
        ExportDialog &w = env.open(shop);
        w.m_ui->exportFileEdit->setText(file);
        // The second answer is for the success question after a rewrite or a merge. When the first
        // answer is Cancel, that question does not come and the No stays unused.
        env.prompter.answers << Prompter::Answer(answer) << Prompter::Answer::No;
        w.m_ui->exportButton->click();
        const FakePrompter::Entry &asked = env.prompter.entries.first();
        QCOMPARE(asked.kind, QStringLiteral("question3"));
        QCOMPARE(asked.icon, Prompter::Icon::Information);
        QCOMPARE(asked.caption, kCaption);
        QCOMPARE(asked.text, SingleExistingFileQuestion());
        const QByteArray bytes = ExportFixture::readFile(file);
        // FF FE is the byte order mark of little-endian UTF-16, which a newly written file starts
        // with. A merged file keeps its old bytes in front and grows; an untouched one is still
        // the three bytes "OLD".
        if (result == QLatin1String("W"))
            QVERIFY(bytes.startsWith("\xFF\xFE"));
        else if (result == QLatin1String("M"))
            QVERIFY(bytes.startsWith("OLD") && bytes.size() > 3);
        else
            QCOMPARE(bytes, QByteArray("OLD"));
        QCOMPARE(env.prompter.entries.size(), result == QLatin1String("O") ? 1 : 2);
        QCOMPARE(countWindows("rowProgressDialog"), 0);
    }

    // Refusals of the single page, with their captions and focus.
    void singleRefusals()
    {
        Env env;
        env.category(QStringLiteral("店铺"));
        ExportDialog &w = env.open();
        // The window must be shown and active before the focus checks. This is the one test that
        // shows it.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A text of blanks counts as empty. A category is still selected here, so the refusal can
        // only be about the file.
        w.m_ui->exportFileEdit->setText(QStringLiteral("   "));
        w.m_ui->exportButton->click();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries.at(0).caption, kMainCaption);
        QCOMPARE(env.prompter.entries.at(0).text, QStringLiteral("请先输入导出文件完整路径！"));
        QCOMPARE(w.focusWidget(), w.m_ui->exportFileEdit->edit());

        // Index -1 means that nothing is selected. The test leaves the file box blank, so this
        // click also fixes the order of the checks: the missing category is reported before the
        // missing file name.
        w.m_ui->categoryCombo->setCurrentIndex(-1);
        w.m_ui->exportButton->click();
        QCOMPARE(env.prompter.entries.size(), 2);
        QCOMPARE(env.prompter.entries.at(1).caption, kCaption);
        QCOMPARE(env.prompter.entries.at(1).text, QStringLiteral("请先选择导出哪个分类..."));
        QCOMPARE(w.focusWidget(), w.m_ui->categoryCombo);
        QCOMPARE(countWindows("rowProgressDialog"), 0);
        w.reject();
    }

    // A failed single export shows the failure box; the window stays.
    void singleFailure()
    {
        Env env;
        // No rows, so the export has nothing to write. The last check makes sure that such a
        // failure leaves no empty file behind.
        const int empty = env.category(QStringLiteral("空"), 0, 0);
        ExportDialog &w = env.open(empty);
        w.m_ui->exportFileEdit->setText(env.f.out() + QStringLiteral("/e.csv"));
        w.m_ui->exportButton->click();
        QCOMPARE(env.prompter.entries.size(), 1);
        QCOMPARE(env.prompter.entries.first().icon, Prompter::Icon::Error);
        QVERIFY(env.prompter.entries.first().text.startsWith(
            QStringLiteral("导出失败，原因：没有数据可以导出，请重新选择！\r\n\r\n\r\n请重试该功能")));
        QVERIFY(!QFile::exists(env.f.out() + QStringLiteral("/e.csv")));
    }

    // Paipai on the single page keeps the pictures in the folder named like
    // the file even when "images" was chosen before.
    void paipaiSinglePictureFolder()
    {
        Env env;
        const int shop = env.category(QStringLiteral("店铺"), 0, 1);
        ExportDialog &w = env.open(shop);
        w.m_ui->exportPicturesCheck->setChecked(true);
        // The order matters: the format is first one that lets "images" stand, then "images" is
        // chosen, and Paipai comes last to override it. For pp.csv the pictures must go to the
        // folder pp.
        w.m_ui->formatCombo->setCurrentIndex(0);
        w.m_ui->pictureFolderCombo->setCurrentIndex(1);
        w.m_ui->formatCombo->setCurrentIndex(2);
        w.m_ui->exportFileEdit->setText(env.f.out() + QStringLiteral("/pp.csv"));
        env.prompter.answers << Prompter::Answer::No;
        w.m_ui->exportButton->click();
        QVERIFY(QFile::exists(env.f.out() + QStringLiteral("/pp.csv")));
        QVERIFY(QFileInfo(env.f.out() + QStringLiteral("/pp")).isDir());
        QVERIFY(!QFileInfo::exists(env.f.out() + QStringLiteral("/images")));
    }

    // Three jobs whose files exist, answered through the question window's
    // choices: "all" answers stand for the later files, "忽略" asks again,
    // "取消" ends without the success question. The buttons are disabled while
    // the run lasts.
    void jobListAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("outcome"); // per file: O untouched, M merged, W rewritten
        QTest::newRow("全部合并") << QList<int>{ChoiceMergeAll} << 1 << QStringLiteral("MMM");
        // Each answer counts for one file here, so three files bring three questions and the
        // outcome reads in the same order: ignored, merged, rewritten.
        QTest::newRow("忽略, 合并, 覆盖")
            << QList<int>{ChoiceIgnore, ChoiceMerge, ChoiceOverwrite} << 3 << QStringLiteral("OMW");
        QTest::newRow("全部忽略") << QList<int>{ChoiceIgnoreAll} << 1 << QStringLiteral("OOO");
        // The first answer covers 甲 alone. The second covers 乙 and also 丙, so two questions are
        // enough for three rewritten files.
        QTest::newRow("覆盖, 全部覆盖") << QList<int>{ChoiceOverwrite, ChoiceOverwriteAll} << 2 << QStringLiteral("WWW");
        // The cancel at 乙 ends the run but does not take back the finished merge of 甲, while 丙 is
        // not reached.
        QTest::newRow("合并, 取消") << QList<int>{ChoiceMerge, ChoiceCancel} << 2 << QStringLiteral("MOO");
    }
    void jobListAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(QString, outcome);
        Env env;
        QList<int> ids;
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
            ids << env.category(name, 0, 2);
            // The file is named like the category, since a job's file in the output folder is the
            // category name with .csv. This is what makes all three jobs meet an existing file.
            ExportFixture::writeFile(env.f.out() + QLatin1Char('/') + name + QStringLiteral(".csv"), "OLD");
        }
        ExportDialog &w = env.open();
        w.m_ui->pages->setCurrentIndex(1);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        w.m_ui->jobPicturesCheck->setChecked(false);
        env.selectInTree(ids);
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        QCOMPARE(env.jobFiles().size(), 3);

        env.answers = answers;
        // Meant for the success question. In the cancelled row that question does not come and the
        // answer is left over.
        env.prompter.answers << Prompter::Answer::No;
        w.m_ui->exportButton->click();
        QCOMPARE(env.asked.size(), questions);
        QCOMPARE(env.asked.first(), QDir::toNativeSeparators(env.f.out() + QStringLiteral("/甲.csv")));
        // Expects one true for each question asked, so the buttons were disabled at every question
        // and not just at the first.
        QCOMPARE(env.busyWhileAsking, QList<bool>(questions, true));
        const QStringList files = env.jobFiles();
        for (int i = 0; i < 3; ++i) {
            const QByteArray bytes = ExportFixture::readFile(files.at(i));
            const QChar expected = outcome.at(i);
            // A merged file must also have no byte order mark in it: the added rows follow the old
            // bytes directly, without the FF FE that a new file starts with.
            if (expected == QLatin1Char('O'))
                QCOMPARE(bytes, QByteArray("OLD"));
            else if (expected == QLatin1Char('M'))
                QVERIFY(bytes.startsWith("OLD") && bytes.size() > 3 && !bytes.contains("\xFF\xFE"));
            else
                QVERIFY(bytes.startsWith("\xFF\xFE"));
        }
        const bool cancelled = answers.contains(ChoiceCancel);
        QCOMPARE(env.prompter.texts(QStringLiteral("question")),
                 cancelled ? QStringList() : QStringList{QStringLiteral("导出成功，是否打开查看导出文件？")});
        QCOMPARE(countWindows("jobProgressDialog"), 0);
        QVERIFY(w.m_ui->exportButton->isEnabled() && w.m_ui->categoryList->addButton()->isEnabled());
    }

    // Without a scripted asker the window asks through ExistingFileDialog; its
    // close box stops the export.
    void jobListAsksWithQuestionWindow()
    {
        Env env;
        const int id = env.category(QStringLiteral("甲"), 0, 1);
        const QString file = env.f.out() + QStringLiteral("/甲.csv");
        ExportFixture::writeFile(file, "OLD");
        ExportDialog &w = env.open();
        // Env::open() has installed the scripted asker. An empty function takes it out again, and
        // the window falls back to its own question window.
        w.setExistingFileAsker({});
        w.m_ui->pages->setCurrentIndex(1);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        env.selectInTree({id});
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        // The timer's function only collects what it sees. A failed QCOMPARE inside it would
        // return from the lambda and not from the test, so the checks come after the click.
        QString shown;
        bool progressShown = false;
        // The export runs on a worker thread: the question comes when it gets there.
        QTimer poll;
        poll.start(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            // The cast gives null while no modal window is up or another kind is in front. The
            // function then returns and the timer tries again after 5 ms.
            auto *dialog = qobject_cast<ExistingFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the window is closed, so that the question is handled once.
            poll.stop();
            shown = dialog->shownText();
            progressShown = countWindows("jobProgressDialog") == 1;
            // While the question is up the export window refuses to close.
            w.reject();
            dialog->close();
        });
        w.m_ui->exportButton->click();
        QVERIFY(shown.contains(QDir::toNativeSeparators(file)));
        QVERIFY(progressShown);
        QCOMPARE(ExportFixture::readFile(file), QByteArray("OLD"));
        QVERIFY(env.prompter.entries.isEmpty());
        QCOMPARE(countWindows("jobProgressDialog"), 0);
        QCOMPARE(w.result(), 0); // still open, not rejected
    }

    // A failing job asks whether to go on; going on to a good job ends with
    // the success question.
    void failedJobContinues()
    {
        Env env;
        const int bad = env.category(QStringLiteral("甲"), 0, 1);
        const int good = env.category(QStringLiteral("乙"), 0, 1);
        ExportDialog &w = env.open();
        w.m_ui->pages->setCurrentIndex(1);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        env.selectInTree({bad, good});
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        // Done after the job list was filled, so the job for 甲 is still in the list but finds no
        // rows when it runs. The job for 乙 is not affected.
        env.f.db().exec(QStringLiteral("delete from BaseData where cID=?"), {bad});
        // Two questions are expected: Yes goes on after the failed job, and No declines to open
        // the folder at the end. A failed job therefore does not hold back the success question.
        env.prompter.answers << Prompter::Answer::Yes << Prompter::Answer::No;
        w.m_ui->exportButton->click();
        const QStringList questions = env.prompter.texts(QStringLiteral("question"));
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions.at(0).startsWith(
            QStringLiteral("导出失败，原因：没有数据可以导出，请重新选择！\r\n\r\n是否继续导出？\r\n\r\n\r\n")));
        QCOMPARE(questions.at(1), QStringLiteral("导出成功，是否打开查看导出文件？"));
        QVERIFY(QFile::exists(env.f.out() + QStringLiteral("/乙.csv")));
    }

    // A job list the store cannot read stops the export with the failure box;
    // no job ran, so no question was asked.
    void unreadableJobListFails()
    {
        Env env;
        const int shoes = env.category(QStringLiteral("鞋子"), 0, 1);
        ExportDialog &w = env.open();
        w.m_ui->pages->setCurrentIndex(1);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        env.selectInTree({shoes});
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        // The connection's own job list, then the stored table behind it.
        env.f.db().exec(QStringLiteral("ALTER TABLE ExFile RENAME TO ExFileGone"));
        // The first rename took the connection's own table away, so the same name now reaches the
        // stored one. Both have to go, or the export would still find an ExFile to read.
        env.f.db().exec(QStringLiteral("ALTER TABLE ExFile RENAME TO StoredExFileGone"));
        w.m_ui->exportButton->click();
        QCOMPARE(env.prompter.texts(QStringLiteral("question")), QStringList());
        QCOMPARE(env.prompter.entries.size(), 1);
        const FakePrompter::Entry &box = env.prompter.entries.first();
        QCOMPARE(box.icon, Prompter::Icon::Error);
        // The name is looked for without regard to case, because the message comes from the engine
        // and PostgreSQL folds unquoted names to lower case.
        QVERIFY2(box.text.startsWith(QStringLiteral("导出失败，原因：")) && box.text.contains(QStringLiteral("ExFile"), Qt::CaseInsensitive),
                 qPrintable(box.text));
        QVERIFY(!QFile::exists(env.f.out() + QStringLiteral("/鞋子.csv")));
    }

    // The multi page with Paipai writes every job's pictures to the folder
    // named like its file.
    void paipaiJobPictureFolders()
    {
        Env env;
        const int id = env.category(QStringLiteral("甲"), 0, 1);
        ExportDialog &w = env.open();
        // The same order as on the single page: a format that leaves the choice free, then the
        // images choice, then Paipai to override it.
        w.m_ui->jobFormatCombo->setCurrentIndex(0);
        w.m_ui->pictureImagesRadio->setChecked(true);
        w.m_ui->jobFormatCombo->setCurrentIndex(2);
        w.m_ui->outputFolderEdit->setText(env.f.out());
        env.selectInTree({id});
        w.m_ui->categoryList->addButton()->click();
        w.m_ui->findFilesButton->click();
        // No export is run here. The picture folder is fixed when the find button fills the list,
        // so the stored job is enough to check: 甲.csv gets the folder 甲.
        QCOMPARE(env.f.db().scalar(QStringLiteral("select 图片路径 from ExFile")).toString(),
                 env.f.out() + QStringLiteral("/甲"));
    }
};

// Makes the main function with an application object for the widgets and runs the slots above. The
// include after it is needed because a class with Q_OBJECT is declared in this .cpp file and not
// in a header.
QTEST_MAIN(TestExportWindow)
#include "tst_export_window.moc"
