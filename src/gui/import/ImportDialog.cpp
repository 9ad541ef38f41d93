/*
 * Builds the import window, keeps its choices in the application settings, and runs an import of
 * either one CSV file or a list of jobs gathered from a folder. The constructor builds the pages,
 * connects the signals and then loads the stored choices, in that order. On the folder page a
 * search first stores jobs in the database, the grid shows them through m_jobs, and the import
 * later reads those jobs back instead of walking the folder again. The widgets are read on the GUI
 * thread into plain request values, and the import itself runs in a worker with its own database
 * handle. m_importing blocks a second start and any closing during a run, and m_closed makes the
 * saving at close happen once.
 */
#include "gui/import/ImportDialog.h"
#include "gui/import/ImportDialogUi.h"

#include "core/import/CsvImport.h"
#include "core/import/CsvLayouts.h"
#include "core/import/CsvTextSource.h"
#include "core/import/ImportFlows.h"
#include "core/settings/AppSettings.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/store/SqlGridModel.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"
#include "core/util/TextUtils.h"
#include "gui/CategoryCombo.h"
#include "gui/FormControls.h"
#include "gui/JobListView.h"
#include "gui/TransferProgressDialog.h"
#include "gui/TransferThread.h"
#include "gui/TransferTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(false);
    return label;
}

// Sets a radio button to a stored flag. Unlike a click, a false flag clears
// the button even when it is the chosen one, so that none may be chosen.
void setRadioFlag(QRadioButton *button, bool flag)
{
    // Setting a button needs no special care, because exclusivity clears the others. With stored
    // flags true, true, false for three grouped buttons, the second call takes the choice from the
    // first and the third does nothing, so the second button wins.
    if (flag) {
        button->setChecked(true);
        return;
    }
    // Leaving here keeps the group untouched when there is nothing to clear.
    if (!button->isChecked())
        return;
    // Qt ignores setChecked(false) on the chosen button of an exclusive set. Exclusivity comes
    // from the button group if there is one, otherwise from the button's own autoExclusive flag,
    // so the matching one has to be lifted first.
    QButtonGroup *group = button->group();
    if (group)
        group->setExclusive(false);
    else
        button->setAutoExclusive(false);
    button->setChecked(false);
    // Exclusivity is put back right away, so that later clicks choose one button again. Qt accepts
    // an exclusive set in which nothing is chosen.
    if (group)
        group->setExclusive(true);
    else
        button->setAutoExclusive(true);
}

// The import job list and how its grid shows it.
const JobListColumns &ImportJobColumns()
{
    // A function-local static, so openJobList hands the same object to setUpModel and showJobs,
    // and a reference to it stays valid as long as the program runs.
    static const JobListColumns columns = {
        QStringLiteral("ImFile"),
        {QStringLiteral("ID"), QStringLiteral("文件路径"), QStringLiteral("导入图片"), QStringLiteral("图片路径"),
         QStringLiteral("分类"), QStringLiteral("上层分类")},
        QStringLiteral("导入图片"),
        {40, 220, 60, 160}};
    return columns;
}

// Refuses an index outside the tabs and leaves the page as it is, so that a stored value can be
// tested before use. With two tabs, 0 and 1 are taken, while -1 and 2 return false, which makes
// applySettings give up.
bool setPageIndex(QTabWidget *pages, int index)
{
    if (index < 0 || index >= pages->count())
        return false;
    pages->setCurrentIndex(index);
    return true;
}

} // namespace

// A kind other than KindPaipai gets the second text. The function is no member, so it names the
// "ImportDialog" translation context itself instead of using tr().
QString ImportWindowCaption(DataKind dataKind)
{
    return dataKind == KindPaipai
        ? QCoreApplication::translate("ImportDialog", "导入数据选项—>请选择拍拍助理CSV文件(目录)导入")
        : QCoreApplication::translate("ImportDialog", "导入数据选项—>请选择淘宝助理CSV文件(目录)导入");
}

// Tells from a path which kind of import it calls for, or nullopt when it is neither a folder nor
// an existing .csv file. A folder counts as KindTaobao4 without a look at the files in it.
std::optional<DataKind> DroppedImportKind(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return KindTaobao4;
    if (!info.isFile() || !HasFileExt(path, QStringLiteral(".csv")))
        return std::nullopt;
    // The header lies in the first block, in whatever encoding the file has.
    const QString block = ReadCsvFileStart(path, CsvReadBlockBytes);
    // KindPaipai needs both tests: the header must read as that layout and must not read as
    // KindTaobao4. A header that fits both layouts, or neither, ends as KindTaobao4, so that
    // result is also the fallback and no proof that the file can be imported.
    if (ReadCsvHeader(block, KindPaipai).status == CsvHeaderInfo::Ok
        && ReadCsvHeader(block, KindTaobao4).status != CsvHeaderInfo::Ok)
        return KindPaipai;
    return KindTaobao4;
}

// The order in the body matters. The builders create the controls, connectControls needs them all
// to exist, and loadChoices comes last because it overwrites the builders' initial values and
// needs the enable rules and the job grid in place. m_jobs is a child of the dialog and is deleted
// with it.
ImportDialog::ImportDialog(Database &db, Prompter &prompter, DataKind dataKind, const QString &caption,
                           QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>()), m_db(db), m_jobs(new SqlGridModel(db, this)),
      m_prompter(prompter), m_dataKind(dataKind)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(caption);
    setModal(true);

    m_ui->pages = new QTabWidget(this);
    m_ui->pages->setObjectName(QStringLiteral("pages"));
    // The pages are created without a parent because addTab below hands them to the tab widget,
    // which then owns them.
    m_ui->singleFilePage = new QWidget;
    m_ui->singleFilePage->setObjectName(QStringLiteral("singleFilePage"));
    m_ui->folderPage = new QWidget;
    m_ui->folderPage->setObjectName(QStringLiteral("folderPage"));
    m_ui->pages->addTab(m_ui->singleFilePage, tr("导入单个文件"));
    m_ui->pages->addTab(m_ui->folderPage, tr("导入整个目录"));
    buildSingleFilePage();
    buildFolderPage();
    buildButtonPanel(parent);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(m_ui->pages, 1);
    layout->addWidget(m_ui->buttonPanel);
    connectControls();

    resize(700, 600);
    loadChoices();
}

// Defined in this file because deleting m_ui needs the complete Ui type, which the includes here
// supply.
ImportDialog::~ImportDialog() = default;

void ImportDialog::buildButtonPanel(QWidget *parent)
{
    m_ui->buttonPanel = new QWidget(this);
    m_ui->buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    m_ui->buttonPanel->setAutoFillBackground(true);
    if (parent) {
        // The bottom panel takes the colour of the main window's splitters.
        QPalette palette = m_ui->buttonPanel->palette();
        // The colour is read from the parent's top-level window, so it is the same whichever
        // widget inside that window was passed as parent. Without a parent the panel keeps its
        // default palette.
        palette.setColor(QPalette::Window, parent->window()->palette().color(QPalette::Window));
        m_ui->buttonPanel->setPalette(palette);
    }
    m_ui->importButton = new QPushButton(tr("&I导入"), m_ui->buttonPanel);
    m_ui->importButton->setObjectName(QStringLiteral("importButton"));
    m_ui->cancelButton = new QPushButton(tr("&C取消"), m_ui->buttonPanel);
    m_ui->cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in a text box could trigger one
    // of them. Turning this off keeps Enter from starting or cancelling an import.
    for (QPushButton *button : {m_ui->importButton, m_ui->cancelButton})
        button->setAutoDefault(false);
    auto *bottom = new QHBoxLayout(m_ui->buttonPanel);
    bottom->addStretch();
    bottom->addWidget(m_ui->importButton);
    bottom->addWidget(m_ui->cancelButton);
}

void ImportDialog::connectControls()
{
    connect(m_ui->importButton, &QPushButton::clicked, this, &ImportDialog::startImport);
    // reject ends in the virtual done(), so cancelling saves the choices and is refused during an
    // import like the other ways of closing.
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->findFilesButton, &QPushButton::clicked, this, &ImportDialog::findImportFiles);
    connect(m_ui->clearJobsButton, &QPushButton::clicked, this, &ImportDialog::clearJobList);
    connect(m_ui->filePathEdit, &PathEdit::buttonClicked, this, &ImportDialog::chooseImportFile);
    // A typed or pasted path proposes its picture folder as a chosen one does.
    connect(m_ui->filePathEdit->edit(), &QLineEdit::textEdited, this, [this](const QString &path) {
        // The signal is textEdited, which fires for the user's input but not for setText. A stored
        // picture folder thus survives when applySettings fills the file box, and code that sets a
        // path must propose the folder itself. Emptying the box leaves the last picture folder in
        // place.
        if (!path.trimmed().isEmpty())
            m_ui->pictureFolderEdit->setText(ProposedPictureFolder(path.trimmed()));
    });
    // The lambda copies the pointer box. A reference to the loop variable would dangle once the
    // loop has ended.
    for (PathEdit *box : {m_ui->pictureFolderEdit, m_ui->folderPathEdit, m_ui->givenPictureFolderEdit})
        connect(box, &PathEdit::buttonClicked, this, [this, box] { chooseFolder(box); });
    connect(m_ui->importPicturesCheck, &QCheckBox::toggled, this, &ImportDialog::updateFilePictureControls);
    connect(m_ui->folderPicturesCheck, &QCheckBox::toggled, this, &ImportDialog::updateFolderPictureControls);
    // Changing the choice toggles two buttons, so the slot runs for the one cleared and for the
    // one set. That does no harm here or in the two loops below, since the slots work out the
    // state afresh from the buttons.
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        connect(button, &QRadioButton::toggled, this, &ImportDialog::updateGivenFolderControl);
    for (QRadioButton *button : {m_ui->fileNewCategoryRadio, m_ui->fileExistingCategoryRadio})
        connect(button, &QRadioButton::toggled, this, &ImportDialog::updateFileCategoryControls);
    for (QRadioButton *button : {m_ui->folderNewCategoryRadio, m_ui->folderExistingCategoryRadio})
        connect(button, &QRadioButton::toggled, this, &ImportDialog::updateFolderCategoryControls);
}

void ImportDialog::buildSingleFilePage()
{
    QWidget *page = m_ui->singleFilePage;
    m_ui->filePathEdit = new PathEdit(page);
    m_ui->filePathEdit->setObjectName(QStringLiteral("filePathEdit"));
    m_ui->importPicturesCheck = new QCheckBox(tr("导入图片"), page);
    m_ui->importPicturesCheck->setObjectName(QStringLiteral("importPicturesCheck"));
    // This and the other values set in the builders are starting values. They stay in force if the
    // settings can't be loaded, and applySettings replaces them otherwise.
    m_ui->importPicturesCheck->setChecked(true);
    m_ui->pictureFolderEdit = new PathEdit(page);
    m_ui->pictureFolderEdit->setObjectName(QStringLiteral("pictureFolderEdit"));

    m_ui->fileCategoryBox = new QGroupBox(tr("第二步：请选择数据导入到哪个分类"), page);
    m_ui->fileCategoryBox->setObjectName(QStringLiteral("fileCategoryBox"));
    m_ui->fileNewCategoryRadio = new QRadioButton(tr("自动生成新的分类"), m_ui->fileCategoryBox);
    m_ui->fileNewCategoryRadio->setObjectName(QStringLiteral("fileNewCategoryRadio"));
    m_ui->fileNewCategoryRadio->setChecked(true);
    // Both radios have fileCategoryBox as parent, and Qt makes radio buttons with the same parent
    // exclude each other. Moving one to another parent would break the pair.
    m_ui->fileExistingCategoryRadio = new QRadioButton(tr("选择已有的分类"), m_ui->fileCategoryBox);
    m_ui->fileExistingCategoryRadio->setObjectName(QStringLiteral("fileExistingCategoryRadio"));
    m_ui->fileCategoryCombo = new QComboBox(m_ui->fileCategoryBox);
    m_ui->fileCategoryCombo->setObjectName(QStringLiteral("fileCategoryCombo"));
    m_ui->fileCategoryCombo->setMinimumContentsLength(30);
    m_ui->fileRenameCategoryCheck = new QCheckBox(tr("使用新的分类名称覆盖已有分类的名称"), m_ui->fileCategoryBox);
    m_ui->fileRenameCategoryCheck->setObjectName(QStringLiteral("fileRenameCategoryCheck"));
    auto *catLayout = new QGridLayout(m_ui->fileCategoryBox);
    catLayout->addWidget(m_ui->fileNewCategoryRadio, 0, 0, 1, 2);
    catLayout->addWidget(m_ui->fileExistingCategoryRadio, 1, 0);
    catLayout->addWidget(m_ui->fileCategoryCombo, 1, 1);
    catLayout->addWidget(m_ui->fileRenameCategoryCheck, 2, 1);
    catLayout->setColumnStretch(1, 1);

    auto *fileBox = new QGroupBox(tr("第一步：导入文件名"), page);
    auto *fileLayout = new QGridLayout(fileBox);
    fileLayout->addWidget(m_ui->filePathEdit, 0, 0, 1, 2);
    fileLayout->addWidget(m_ui->importPicturesCheck, 1, 0);
    fileLayout->addWidget(m_ui->pictureFolderEdit, 1, 1);
    fileLayout->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fileBox);
    layout->addWidget(m_ui->fileCategoryBox);
    layout->addStretch();
}

void ImportDialog::buildFolderPage()
{
    QWidget *page = m_ui->folderPage;
    m_ui->folderPathEdit = new PathEdit(page);
    m_ui->folderPathEdit->setObjectName(QStringLiteral("folderPathEdit"));
    auto *stepOne = new QGroupBox(tr("第一步：选择导入目录"), page);
    auto *stepOneLayout = new QHBoxLayout(stepOne);
    stepOneLayout->addWidget(m_ui->folderPathEdit);

    m_ui->folderOptionTabs = new QTabWidget(page);
    m_ui->folderOptionTabs->setObjectName(QStringLiteral("folderOptionTabs"));

    // Tab "子目录选项": names of sub-folders and the range of the walk.
    auto *subTab = new QWidget;
    m_ui->subFolderPrefixEdit = new QLineEdit(subTab);
    m_ui->subFolderPrefixEdit->setObjectName(QStringLiteral("subFolderPrefixEdit"));
    // The row reads as prefix + sub-category name + suffix. With an empty prefix and this suffix,
    // a sub-category "A" goes with a folder named "A_子目录".
    m_ui->subFolderSuffixEdit = new QLineEdit(QStringLiteral("_子目录"), subTab);
    m_ui->subFolderSuffixEdit->setObjectName(QStringLiteral("subFolderSuffixEdit"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(makeLabel(tr("子目录名称格式:"), subTab));
    nameRow->addWidget(m_ui->subFolderPrefixEdit, 1);
    nameRow->addWidget(makeLabel(QStringLiteral("+"), subTab));
    nameRow->addWidget(makeLabel(tr("子分类名称"), subTab));
    nameRow->addWidget(makeLabel(QStringLiteral("+"), subTab));
    nameRow->addWidget(m_ui->subFolderSuffixEdit, 1);
    auto *note = makeLabel(tr("说明：程序会将子目录导入到子分类，请指定子目录名称格式！"), subTab);
    note->setObjectName(QStringLiteral("subFolderNote"));
    // The order of the three texts is part of the data: folderQuery turns the item index straight
    // into a JobRange, and the settings store the same index. Reordering the texts would change
    // what is imported and what a stored choice means.
    m_ui->folderRangeGroup = new RadioGroupBox(tr("选择导入范围"),
                                               {tr("导入所有目录的文件"), tr("只导入主目录的文件"),
                                                tr("只导入子目录的文件")},
                                               subTab);
    m_ui->folderRangeGroup->setObjectName(QStringLiteral("folderRangeGroup"));
    m_ui->folderRangeGroup->setItemIndex(0);
    auto *subLayout = new QVBoxLayout(subTab);
    subLayout->addLayout(nameRow);
    subLayout->addWidget(note);
    subLayout->addWidget(m_ui->folderRangeGroup);
    m_ui->folderOptionTabs->addTab(subTab, tr("子目录选项"));

    // Tab "图片选项": whether and from where pictures come.
    auto *pictureTab = new QWidget;
    m_ui->folderPicturesCheck = new QCheckBox(tr("是否导入图片"), pictureTab);
    m_ui->folderPicturesCheck->setObjectName(QStringLiteral("folderPicturesCheck"));
    m_ui->folderPicturesCheck->setChecked(true);
    m_ui->folderPictureBox = new QGroupBox(tr("图片路径设置"), pictureTab);
    m_ui->folderPictureBox->setObjectName(QStringLiteral("folderPictureBox"));
    m_ui->pictureSameNameRadio = new QRadioButton(tr("与CSV文件同目录同名"), m_ui->folderPictureBox);
    m_ui->pictureSameNameRadio->setObjectName(QStringLiteral("pictureSameNameRadio"));
    m_ui->pictureSameNameRadio->setChecked(true);
    m_ui->pictureImagesRadio = new QRadioButton(tr("与CSV文件同目录，名字为images"), m_ui->folderPictureBox);
    m_ui->pictureImagesRadio->setObjectName(QStringLiteral("pictureImagesRadio"));
    m_ui->pictureGivenRadio = new QRadioButton(tr("指定目录"), m_ui->folderPictureBox);
    m_ui->pictureGivenRadio->setObjectName(QStringLiteral("pictureGivenRadio"));
    // The group makes the three radios exclude each other and gives setRadioFlag one switch for
    // the exclusivity of all three.
    auto *pictureGroup = new QButtonGroup(m_ui->folderPictureBox);
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        pictureGroup->addButton(button);
    m_ui->givenPictureFolderEdit = new PathEdit(m_ui->folderPictureBox);
    m_ui->givenPictureFolderEdit->setObjectName(QStringLiteral("givenPictureFolderEdit"));
    auto *pictureGroupLayout = new QGridLayout(m_ui->folderPictureBox);
    pictureGroupLayout->addWidget(m_ui->pictureSameNameRadio, 0, 0, 1, 2);
    pictureGroupLayout->addWidget(m_ui->pictureImagesRadio, 1, 0, 1, 2);
    pictureGroupLayout->addWidget(m_ui->pictureGivenRadio, 2, 0);
    pictureGroupLayout->addWidget(m_ui->givenPictureFolderEdit, 2, 1);
    pictureGroupLayout->setColumnStretch(1, 1);
    auto *pictureLayout = new QVBoxLayout(pictureTab);
    pictureLayout->addWidget(m_ui->folderPicturesCheck);
    pictureLayout->addWidget(m_ui->folderPictureBox);
    pictureLayout->addStretch();
    m_ui->folderOptionTabs->addTab(pictureTab, tr("图片选项"));

    // Step two: the root category of the walk.
    m_ui->folderCategoryBox = new QGroupBox(tr("第二步：选择导入分类"), page);
    m_ui->folderCategoryBox->setObjectName(QStringLiteral("folderCategoryBox"));
    // This pair sits in its own box, so its choice is independent of the matching pair on the
    // single-file page.
    m_ui->folderNewCategoryRadio = new QRadioButton(tr("自动生成新的分类"), m_ui->folderCategoryBox);
    m_ui->folderNewCategoryRadio->setObjectName(QStringLiteral("folderNewCategoryRadio"));
    m_ui->folderNewCategoryRadio->setChecked(true);
    m_ui->folderExistingCategoryRadio = new QRadioButton(tr("选择已有的分类"), m_ui->folderCategoryBox);
    m_ui->folderExistingCategoryRadio->setObjectName(QStringLiteral("folderExistingCategoryRadio"));
    m_ui->folderCategoryCombo = new QComboBox(m_ui->folderCategoryBox);
    m_ui->folderCategoryCombo->setObjectName(QStringLiteral("folderCategoryCombo"));
    m_ui->folderCategoryCombo->setMinimumContentsLength(30);
    m_ui->folderRenameCategoryCheck = new QCheckBox(tr("使用新的分类名称覆盖已有分类的名称"), m_ui->folderCategoryBox);
    m_ui->folderRenameCategoryCheck->setObjectName(QStringLiteral("folderRenameCategoryCheck"));
    auto *catLayout = new QGridLayout(m_ui->folderCategoryBox);
    catLayout->addWidget(m_ui->folderNewCategoryRadio, 0, 0, 1, 2);
    catLayout->addWidget(m_ui->folderExistingCategoryRadio, 1, 0);
    catLayout->addWidget(m_ui->folderCategoryCombo, 1, 1);
    catLayout->addWidget(m_ui->folderRenameCategoryCheck, 2, 1);
    catLayout->setColumnStretch(1, 1);

    // Step three: build or empty the job list, which the grid shows.
    auto *stepThree = new QGroupBox(tr("第三步："), page);
    m_ui->findFilesButton = new QPushButton(tr("&Q查询导入文件"), stepThree);
    m_ui->findFilesButton->setObjectName(QStringLiteral("findFilesButton"));
    m_ui->clearJobsButton = new QPushButton(tr("&C清空"), stepThree);
    m_ui->clearJobsButton->setObjectName(QStringLiteral("clearJobsButton"));
    for (QPushButton *button : {m_ui->findFilesButton, m_ui->clearJobsButton})
        button->setAutoDefault(false);
    auto *gridNote = makeLabel(tr("结过上面设置后，导入将根据下面表格的设置，可以修改导入信息"), stepThree);
    m_ui->jobList = new JobListView(stepThree);
    m_ui->jobList->setObjectName(QStringLiteral("jobList"));
    m_ui->jobList->setTypingStartsEditing(true);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(m_ui->findFilesButton);
    buttonsRow->addWidget(m_ui->clearJobsButton);
    buttonsRow->addStretch();
    auto *stepThreeLayout = new QVBoxLayout(stepThree);
    stepThreeLayout->addLayout(buttonsRow);
    stepThreeLayout->addWidget(gridNote);
    stepThreeLayout->addWidget(m_ui->jobList, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_ui->folderOptionTabs, 3);
    top->addWidget(m_ui->folderCategoryBox, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(stepOne);
    layout->addLayout(top);
    layout->addWidget(stepThree, 1);
}

// ---- creation and closing

void ImportDialog::loadChoices()
{
    // The stored choices replace the design ones (the suffix box's "_子目录"
    // too, even by an empty text).
    QString errorText;
    // applySettings runs only after a successful load, and a failure of either gives the same
    // message. The window opens all the same: with the builders' values if the load failed, or
    // with the settings applied up to the first unusable one.
    if (!LoadSettings(SettingsImport, errorText) || !applySettings())
        m_prompter.error(windowTitle(), SettingsLoadFailedText() + MakerContactLines());

    // Neither combo has a choice made when the window opens.
    if (!FillCategoryCombo(m_db, m_ui->fileCategoryCombo, false, false, errorText)
        || !FillCategoryCombo(m_db, m_ui->folderCategoryCombo, false, true, errorText))
        m_prompter.error(windowTitle(), errorText);
    // A QComboBox selects its first item by itself when it is filled. Index -1 undoes that, so
    // singleFileRequest and folderQuery see no existing category until the user picks one.
    m_ui->fileCategoryCombo->setCurrentIndex(-1);
    m_ui->folderCategoryCombo->setCurrentIndex(-1);
    // This has to follow the filling, because it depends on the item count. It concerns the
    // single-file page; on the folder page findImportFiles checks that a category is chosen.
    enableExistingCategoryChoice(m_ui->fileCategoryCombo->count() > 0);

    openJobList();
    // Jobs left over from an earlier opening have no known target category. Zero makes runJobList
    // look up the first job's category instead, until a new search or import supplies a target.
    m_targetCategoryId = 0;
}

void ImportDialog::saveChoices()
{
    // done() may be called again for a window already closed, and the flag keeps the settings from
    // being written and a failure from being reported twice.
    if (m_closed)
        return;
    m_closed = true;
    m_jobs->close();
    // The controls are copied into the shared settings object before SaveSettings is called; the
    // other way round, this session's choices would miss the save. A failed save is reported but
    // does not keep the window open.
    storeSettings();
    QString errorText;
    if (!SaveSettings(SettingsImport, errorText))
        m_prompter.error(windowTitle(), SettingsSaveFailedText() + MakerContactLines());
}

// accept() and reject() both end here, and so do Escape and the title bar's close button, which go
// through reject(). This makes it the one place that saves the choices. While m_importing is set
// the call has no effect, so startImport must clear the flag before it accepts.
void ImportDialog::done(int result)
{
    if (m_importing)
        return;
    saveChoices();
    QDialog::done(result);
}

// Refuses the window's close button during an import, since the run still uses this dialog and its
// progress window. At other times QDialog::closeEvent calls reject() on a visible dialog, which
// leads to done().
void ImportDialog::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- settings

bool ImportDialog::applySettings()
{
    // Returns false at the first stored index that does not fit, leaving the controls further down
    // as they were. For both category choices 0 means a new category and any other number an
    // existing one.
    const AppSettings &s = appSettings();
    if (!setPageIndex(m_ui->pages, s.ImportPageIndex) || !setPageIndex(m_ui->folderOptionTabs, s.ImportDirPageIndex))
        return false;
    (s.ImCatSel == 0 ? m_ui->fileNewCategoryRadio : m_ui->fileExistingCategoryRadio)->setChecked(true);
    // The rule is called directly because toggled is not emitted when the value stays the same.
    // With ImCatSel 0 the new-category radio is already checked by the builder, no signal comes,
    // and the combo would stay enabled. The same holds for the other update calls in this method.
    updateFileCategoryControls();
    m_ui->fileRenameCategoryCheck->setChecked(s.ImRepCat);
    m_ui->filePathEdit->setText(s.ImFileName);
    m_ui->pictureFolderEdit->setText(s.ImImageDir);
    m_ui->importPicturesCheck->setChecked(s.ImImageCheck);
    updateFilePictureControls();
    (s.ImDir_CatSel == 0 ? m_ui->folderNewCategoryRadio : m_ui->folderExistingCategoryRadio)->setChecked(true);
    updateFolderCategoryControls();
    m_ui->folderRenameCategoryCheck->setChecked(s.ImDir_CatRep);
    m_ui->folderPathEdit->setText(s.ImDirName);
    m_ui->subFolderPrefixEdit->setText(s.ImDir_SubPreDef);
    m_ui->subFolderSuffixEdit->setText(s.ImDir_SubSufDef);
    // If the range is refused, the picture choices below keep their earlier values.
    if (!m_ui->folderRangeGroup->setItemIndex(s.ImDir_Range))
        return false;
    // The three flags are stored separately, so they may disagree. False, false, true first clears
    // the builder's choice of the first radio and then sets the third. Three false flags leave
    // none chosen, which folderQuery treats as the given folder.
    setRadioFlag(m_ui->pictureSameNameRadio, s.ImDir_ImageDirSame);
    setRadioFlag(m_ui->pictureImagesRadio, s.ImDir_ImageDirFix);
    setRadioFlag(m_ui->pictureGivenRadio, s.ImDir_ImageDirGiven);
    m_ui->givenPictureFolderEdit->setText(s.ImDir_ImageDir);
    m_ui->folderPicturesCheck->setChecked(s.ImDir_ImageCheck);
    updateFolderPictureControls();
    return true;
}

void ImportDialog::storeSettings()
{
    // The counterpart of applySettings: a setting added to one has to be added to the other.
    // Disabled controls are read too, so a folder typed before its option was switched off is
    // remembered.
    AppSettings &s = appSettings();
    s.ImportPageIndex = m_ui->pages->currentIndex();
    s.ImportDirPageIndex = m_ui->folderOptionTabs->currentIndex();
    s.ImCatSel = m_ui->fileNewCategoryRadio->isChecked() ? 0 : 1;
    s.ImRepCat = m_ui->fileRenameCategoryCheck->isChecked();
    s.ImFileName = m_ui->filePathEdit->text();
    s.ImImageCheck = m_ui->importPicturesCheck->isChecked();
    s.ImImageDir = m_ui->pictureFolderEdit->text();
    s.ImDirName = m_ui->folderPathEdit->text();
    s.ImDir_SubPreDef = m_ui->subFolderPrefixEdit->text();
    s.ImDir_SubSufDef = m_ui->subFolderSuffixEdit->text();
    s.ImDir_ImageDir = m_ui->givenPictureFolderEdit->text();
    s.ImDir_CatSel = m_ui->folderNewCategoryRadio->isChecked() ? 0 : 1;
    s.ImDir_Range = m_ui->folderRangeGroup->itemIndex();
    s.ImDir_CatRep = m_ui->folderRenameCategoryCheck->isChecked();
    // Three flags instead of one index can also record that none of the radios is chosen.
    s.ImDir_ImageDirSame = m_ui->pictureSameNameRadio->isChecked();
    s.ImDir_ImageDirFix = m_ui->pictureImagesRadio->isChecked();
    s.ImDir_ImageDirGiven = m_ui->pictureGivenRadio->isChecked();
    s.ImDir_ImageCheck = m_ui->folderPicturesCheck->isChecked();
}

// ---- enable rules

void ImportDialog::updateFilePictureControls()
{
    m_ui->pictureFolderEdit->setEnabled(m_ui->importPicturesCheck->isChecked());
}

void ImportDialog::updateFolderPictureControls()
{
    const bool on = m_ui->folderPicturesCheck->isChecked();
    m_ui->folderPictureBox->setEnabled(on);
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        button->setEnabled(on);
    // This may enable the given-folder box even when pictures are switched off. It still can't be
    // used then, because Qt keeps the children of the disabled folderPictureBox disabled until the
    // box is enabled again.
    updateGivenFolderControl();
}

void ImportDialog::updateGivenFolderControl()
{
    m_ui->givenPictureFolderEdit->setEnabled(m_ui->pictureGivenRadio->isChecked());
}

// Disabling leaves the chosen category and the rename tick as they are, so switching between the
// radios loses nothing. singleFileRequest reads both even for a new category and passes
// newCategory along with them.
void ImportDialog::updateFileCategoryControls()
{
    const bool existing = m_ui->fileExistingCategoryRadio->isChecked();
    m_ui->fileCategoryCombo->setEnabled(existing);
    m_ui->fileRenameCategoryCheck->setEnabled(existing);
}

void ImportDialog::updateFolderCategoryControls()
{
    const bool existing = m_ui->folderExistingCategoryRadio->isChecked();
    m_ui->folderCategoryCombo->setEnabled(existing);
    m_ui->folderRenameCategoryCheck->setEnabled(existing);
}

// Sets whether the radio can be clicked, not whether it is checked. The combo and the rename box
// follow the checked state.
void ImportDialog::enableExistingCategoryChoice(bool enable)
{
    m_ui->fileExistingCategoryRadio->setEnabled(enable);
    updateFileCategoryControls();
}

// ---- file and folder choice

void ImportDialog::chooseImportFile()
{
    QString name = m_prompter.openFileName(windowTitle(), m_ui->filePathEdit->text(), CsvFileFilter());
    // An empty name means the dialog was cancelled, and both boxes keep their text.
    if (name.isEmpty())
        return;
    // The last three characters are compared without regard to case: "goods.CSV" stays, "goods"
    // becomes "goods.csv" and "goods.txt" becomes "goods.txt.csv". This comes before the boxes are
    // filled, so the picture folder is proposed from the complete name.
    if (name.right(3).toUpper() != QStringLiteral("CSV"))
        name += QStringLiteral(".csv");
    m_ui->filePathEdit->setText(name);
    m_ui->pictureFolderEdit->setText(ProposedPictureFolder(name));
}

void ImportDialog::chooseFolder(PathEdit *box)
{
    const QString folder = m_prompter.folderName(windowTitle(), box->text());
    if (!folder.isEmpty())
        box->setText(folder);
}

// Shows the page that suits the path and fills its box; a path that is no existing folder counts
// as a file. A folder is not searched yet, that waits for findImportFiles. Call it after
// construction, since it replaces the path restored from the settings.
void ImportDialog::presetPath(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        m_ui->pages->setCurrentWidget(m_ui->folderPage);
        m_ui->folderPathEdit->setText(QDir::toNativeSeparators(path));
        return;
    }
    m_ui->pages->setCurrentWidget(m_ui->singleFilePage);
    m_ui->filePathEdit->setText(QDir::toNativeSeparators(path));
    // setText does not emit textEdited, so the picture folder has to be proposed here. It replaces
    // the stored one, which belonged to another file.
    m_ui->pictureFolderEdit->setText(ProposedPictureFolder(m_ui->filePathEdit->text()));
}

// ---- checks

bool ImportDialog::checkSingleFileInputs()
{
    ImportInput input = ImportInput::None;
    // The leading :: reaches the free function of the same name, which this member hides. An empty
    // text means the inputs are in order; otherwise input says which control was at fault, so that
    // the focus can go there.
    const QString text = ::CheckSingleFileInputs(singleFileRequest(), &input);
    if (text.isEmpty())
        return true;
    switch (input) {
    case ImportInput::ExistingCategory:
        m_prompter.information(windowTitle(), text);
        m_ui->fileCategoryCombo->setFocus();
        break;
    case ImportInput::PictureFolder:
        m_prompter.information(mainCaption(), text);
        m_ui->pictureFolderEdit->setFocus();
        break;
    // A problem not tied to the category or the picture folder sends the user to the file box.
    default:
        m_prompter.information(mainCaption(), text);
        m_ui->filePathEdit->setFocus();
        break;
    }
    return false;
}

bool ImportDialog::checkJobListNotEmpty()
{
    // False can mean that the list is empty or that it could not be read. The user is told which,
    // and startImport stops in both cases.
    bool notEmpty = false;
    QString errorText;
    if (!::CheckImportJobsNotEmpty(m_db, notEmpty, errorText)) {
        m_prompter.error(windowTitle(), errorText);
        return false;
    }
    if (!notEmpty)
        m_prompter.information(windowTitle(), NoImportJobsText());
    return notEmpty;
}

namespace {

// A job whose file was imported into its category before: the category is
// shown in the tree (its import finished), it names that very file as its
// import path, and it holds rows. A folder scanned again reuses the
// categories found by path, so its jobs meet all three.
bool anyJobImportedBefore(const Database &db, bool &importedBefore, QString &errorText)
{
    // Set before anything can fail, so the caller never reads a stale true.
    importedBefore = false;
    QList<TransferJob> jobs;
    CategoryTree tree;
    if (!ReadImportJobs(db, jobs, errorText) || !LoadCategoryTree(db, tree, errorText))
        return false;
    // Looking the paths up by category id avoids a search through all categories for each job.
    QHash<int, QString> importPaths;
    for (const Category &category : tree.categories)
        importPaths.insert(category.id, category.importPath);
    for (const TransferJob &job : jobs) {
        // A category missing from the tree, or one filled from another file, does not count. Both
        // paths go through cleanPath, so "d//a.csv" and "d/./a.csv" are the same file as
        // "d/a.csv".
        const auto path = importPaths.constFind(job.categoryId);
        if (path == importPaths.constEnd() || QDir::cleanPath(*path) != QDir::cleanPath(job.filePath))
            continue;
        if (!HasListings(db, KindGeneral, job.categoryId, importedBefore, errorText))
            return false;
        // HasListings gets importedBefore as its result for this one job. Stopping at the first
        // hit keeps a later job from overwriting it.
        if (importedBefore)
            return true;
    }
    return true;
}

} // namespace

bool ImportDialog::confirmImportingAgain()
{
    // Returns true when the import may go on. If the check itself fails, the answer is no, after
    // an error box. The question is asked only when such a job was found.
    bool importedBefore = false;
    QString errorText;
    if (!anyJobImportedBefore(m_db, importedBefore, errorText)) {
        m_prompter.error(windowTitle(), errorText);
        return false;
    }
    return !importedBefore
        || m_prompter.askYesNo(Prompter::Icon::Question, windowTitle(),
                               tr("这些文件已导入过，再次导入会产生重复的宝贝，是否继续？"));
}

// Copies the widgets into a plain value, which the worker can use without touching the GUI from
// its thread.
SingleFileImport ImportDialog::singleFileRequest() const
{
    SingleFileImport request;
    request.filePath = m_ui->filePathEdit->text();
    request.importPictures = m_ui->importPicturesCheck->isChecked();
    request.pictureFolder = m_ui->pictureFolderEdit->text();
    request.newCategory = !m_ui->fileExistingCategoryRadio->isChecked();
    // With no category picked, the id and name keep the defaults of a new request, and
    // checkSingleFileInputs can ask for a choice.
    if (m_ui->fileCategoryCombo->currentIndex() >= 0) {
        const CategoryComboItem item = m_ui->fileCategoryCombo->currentData().value<CategoryComboItem>();
        request.existingCategoryId = item.id;
        request.existingCategoryName = item.name;
    }
    request.renameCategory = m_ui->fileRenameCategoryCheck->isChecked();
    return request;
}

ImportFolderQuery ImportDialog::folderQuery() const
{
    ImportFolderQuery query;
    query.folder = m_ui->folderPathEdit->text();
    query.prefix = m_ui->subFolderPrefixEdit->text();
    query.suffix = m_ui->subFolderSuffixEdit->text();
    // A negative index counts as 0, so no invalid JobRange comes out of the cast: -1 gives
    // JobRange(0) and 2 gives JobRange(2).
    query.jobRange = JobRange(qMax(0, m_ui->folderRangeGroup->itemIndex()));
    query.importPictures = m_ui->folderPicturesCheck->isChecked();
    // The last case also covers the state in which none of the three radios is checked.
    query.pictureMode = m_ui->pictureSameNameRadio->isChecked() ? PictureFolderSameName
                        : m_ui->pictureImagesRadio->isChecked() ? PictureFolderImages
                                                                : PictureFolderGiven;
    query.givenPictureFolder = m_ui->givenPictureFolderEdit->text();
    query.newCategory = !m_ui->folderExistingCategoryRadio->isChecked();
    if (m_ui->folderCategoryCombo->currentIndex() >= 0) {
        const CategoryComboItem item = m_ui->folderCategoryCombo->currentData().value<CategoryComboItem>();
        query.existingCategoryId = item.id;
        query.existingCategoryName = item.name;
    }
    query.renameCategory = m_ui->folderRenameCategoryCheck->isChecked();
    return query;
}

// ---- commands

void ImportDialog::startImport()
{
    if (m_importing)
        return;
    const bool folderPage = m_ui->pages->currentWidget() == m_ui->folderPage;
    QString errorText;
    // On the folder page the repeat question comes only after the list has proved not empty. The
    // single-file page checks its inputs instead. All of this happens before the controls are
    // disabled.
    if (folderPage ? !checkJobListNotEmpty() || !confirmImportingAgain() : !checkSingleFileInputs())
        return;
    setImporting(true);
    // The import flows run the post-import steps with each file's rows.
    ImportReport report;
    const bool ok = folderPage ? runJobList(errorText, report) : runSingleFile(errorText, report);
    // A known target category goes first, and the first job's category stands in when there is
    // none. Targets 7 and 3 give 7, while 0 and 3 give 3. A failed run emits nothing.
    if (ok)
        emit categoryImported(m_targetCategoryId != 0 ? m_targetCategoryId : m_selectAfterImport);
    // Both outcomes need this. After a failure the window stays open for another try, and after a
    // success accept() would do nothing while m_importing is still set.
    setImporting(false);
    const QStringList notices = report.noticeLines();
    if (!ok) {
        // Notices gathered before the failure are added below the reason, so they aren't lost when
        // the run stops early.
        const QString reason = notices.isEmpty() ? errorText : errorText + QStringLiteral("\r\n") + notices.join(QStringLiteral("\r\n"));
        m_prompter.error(windowTitle(), ImportFailedMessage(reason) + MakerContactLines());
        return;
    }
    QStringList lines{ImportSucceededText(), report.countsText()};
    lines << notices;
    m_prompter.information(windowTitle(), lines.join(QStringLiteral("\r\n")));
    accept();
}

bool ImportDialog::runSingleFile(QString &errorText, ImportReport &report)
{
    TransferProgressDialog progress(TransferProgressDialog::RowBar, this);
    progress.setWindowTitle(BuildProgressCaption(true));
    progress.show();
    // Read here on the GUI thread, because the lambda below runs in another thread and must not
    // touch widgets.
    const SingleFileImport request = singleFileRequest();
    bool ok = false;
    ProgressRelay rows(progress.rowSink());
    // The lambda uses the db it is given, not m_db, which belongs to the GUI thread. It captures
    // locals by reference, and ok is read right afterwards, so this relies on the call returning
    // only when the lambda has finished.
    RunTransferOffGuiThread(m_db, [&](const Database &db) {
        ok = ImportSingleFile(db, request, m_dataKind, m_targetCategoryId, rows, errorText, nullptr, &report);
    });
    // The relay delivers before the progress window closes, so the last state still reaches the
    // window that owns the sink.
    rows.deliver();
    progress.close();
    return ok;
}

bool ImportDialog::runJobList(QString &errorText, ImportReport &report)
{
    // With a list left from an earlier opening of the window there is no
    // target category: the tree then selects the first job's category.
    if (m_targetCategoryId == 0 && !FirstImportJobCategoryId(m_db, m_selectAfterImport, errorText))
        return false;
    // The job list is this connection's own: the worker gets its jobs.
    QList<TransferJob> list;
    // The jobs are read before the progress window exists, so a failure here returns without
    // showing one. list is a snapshot, and the loop in the worker does not depend on the grid.
    if (!ReadImportJobs(m_db, list, errorText))
        return false;
    TransferProgressDialog progress(TransferProgressDialog::JobAndRowBars, this);
    progress.setWindowTitle(BuildProgressCaption(true));
    progress.show();
    bool ok = false;
    // One relay serves each bar. Both are delivered below, after the worker has finished and
    // before the window closes.
    ProgressRelay jobs(progress.jobSink());
    ProgressRelay rows(progress.rowSink());
    RunTransferOffGuiThread(m_db, [&](const Database &db) {
        ok = ImportJobList(db, list, m_dataKind, jobs, rows, errorText, nullptr, &report);
    });
    rows.deliver();
    jobs.deliver();
    progress.close();
    return ok;
}

void ImportDialog::findImportFiles()
{
    // The folder combo starts without a choice, so an existing category must be picked before the
    // search can use it as its root.
    if (m_ui->folderExistingCategoryRadio->isChecked() && m_ui->folderCategoryCombo->currentIndex() < 0) {
        m_prompter.information(windowTitle(), ChooseExistingCategoryText());
        m_ui->folderCategoryCombo->setFocus();
        return;
    }
    // Whatever a failed walk stored before its failure stays listed.
    QString errorText;
    // The search also receives m_targetCategoryId. startImport later reports that category as the
    // imported one, so the value must last from the search to the import.
    if (!QueryImportFolder(m_db, folderQuery(), m_targetCategoryId, errorText))
        m_prompter.error(windowTitle(), tr("查询导入文件失败，原因：%1").arg(errorText));
    reopenJobList();
}

void ImportDialog::clearJobList()
{
    QString errorText;
    if (!ClearImportJobs(m_db, errorText))
        m_prompter.error(windowTitle(), errorText);
    // The list is reopened after a failure as well, so the grid shows what the table really holds.
    reopenJobList();
}

// Meant to run once per window, from loadChoices. A second call would connect editFailed again,
// and each failed edit would then be reported twice. Use reopenJobList to refresh the rows.
void ImportDialog::openJobList()
{
    JobListView::setUpModel(*m_jobs, ImportJobColumns());
    connect(m_ui->jobList, &JobListView::editFailed, this,
            [this](const QString &message) { m_prompter.error(windowTitle(), message); });
    reopenJobList();
    m_ui->jobList->showJobs(*m_jobs, ImportJobColumns());
}

void ImportDialog::reopenJobList()
{
    QString errorText;
    // The search and the clearing change the jobs through m_db, behind the model's back, and
    // opening it again brings the new rows into the grid.
    if (!m_jobs->open(QString(), {}, QStringLiteral("ID"), errorText))
        m_prompter.error(windowTitle(), errorText);
}

// Falls back step by step: the caption that was set, then the title of the parent's top-level
// window, then this window's own title when it has no parent.
QString ImportDialog::mainCaption() const
{
    if (!m_mainCaption.isEmpty())
        return m_mainCaption;
    if (parentWidget())
        return parentWidget()->window()->windowTitle();
    return windowTitle();
}

// The flag is what startImport, done and closeEvent test; disabling the controls alone would not
// stop Escape or a direct call. A call with true needs a later call with false, or the window can
// no longer be closed.
void ImportDialog::setImporting(bool importing)
{
    m_importing = importing;
    for (QPushButton *button :
         {m_ui->importButton, m_ui->cancelButton, m_ui->findFilesButton, m_ui->clearJobsButton})
        button->setEnabled(!importing);
    // The pages too: the run has read its inputs, and the job grid must not
    // change under the job loop.
    m_ui->pages->setEnabled(!importing);
}
