/*
 * Collects the choices for exporting one category or a list of jobs, runs the export, and keeps
 * the choices between uses. The constructor builds both pages and then fills them from the store
 * and the saved settings. startExport() goes by the page in front; both export routines gather
 * their input on the GUI thread, run the export through RunTransferOffGuiThread(), and let it
 * reach the window through Questions for prompts and LazyProgressSink behind a ProgressRelay for
 * progress. m_exporting keeps the window open meanwhile. Closing saves the settings once per
 * showing.
 */
#include "gui/export/ExportDialog.h"
#include "gui/export/ExportDialogUi.h"

#include "core/export/ExportFlows.h"
#include "core/export/ExportJobWalk.h"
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
#include "gui/export/ExistingFileDialog.h"
#include "gui/export/ExportCategoryList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Items of the two format boxes; their index maps to a data kind through
// KindOfExportFormat.
QStringList formatItems()
{
    return {QCoreApplication::translate("ExportDialog", "淘宝助理4.X格式"),
            QCoreApplication::translate("ExportDialog", "淘宝助理5.X格式"),
            QCoreApplication::translate("ExportDialog", "拍拍助理格式"),
            QCoreApplication::translate("ExportDialog", "通用格式")};
}
// Positions in formatItems(); they must move with it when the order of the formats changes.
constexpr int kFormatPaipai = 2;
constexpr int kFormatGeneral = 3;

QString descriptionFilesText()
{
    return QCoreApplication::translate("ExportDialog", "将商品描述单独保存到的HTML文件");
}

// The export job list and how its grid shows it.
const JobListColumns &ExportJobColumns()
{
    // Static, so the returned reference stays valid after the call; the model set-up and the view
    // both get this one object.
    static const JobListColumns columns = {
        QStringLiteral("ExFile"),
        {QStringLiteral("id"), QStringLiteral("文件路径"), QStringLiteral("导出图片"), QStringLiteral("图片路径"),
         QStringLiteral("分类"), QStringLiteral("上层分类")},
        QStringLiteral("导出图片"),
        {36, 250, 64, 210, 100}};
    return columns;
}

QComboBox *formatBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(formatItems());
    return box;
}

// Sets a combo's index when the saved index names one of its items; an
// out-of-range index keeps the current item.
void setComboIndex(QComboBox *box, int index)
{
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Selects the first item whose category has that id; leaves the selection
// unchanged when none has.
void SelectComboByCategory(QComboBox *combo, int categoryId)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).value<CategoryComboItem>().id == categoryId) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

// A saved name is returned untouched. Without one the name is built from now, down to the minute:
// at 09:07 it ends in 0907.csv, and two calls within the same minute give the same name.
QString DefaultExportFileName(const QString &name, const QDateTime &now)
{
    if (!name.isEmpty())
        return name;
    return QStringLiteral("download") + now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".csv");
}

// ---- the questions of a running export, answered by the window's boxes on
// the GUI thread (the export itself runs on a worker thread)

class ExportDialog::Questions : public ExportQuestions
{
public:
    explicit Questions(ExportDialog &window) : m_window(window) {}

    ExistingFileChoice askSingleExistingFile(const QString &) override
    {
        // Holds Cancel until the box has answered. CallOnGuiThread() waits for the call, so the
        // lambda may write this local by reference.
        Prompter::Answer answer = Prompter::Answer::Cancel;
        CallOnGuiThread([&] {
            answer = m_window.m_prompter.questionYesNoCancel(Prompter::Icon::Information, m_window.caption(),
                                                             SingleExistingFileQuestion());
        });
        // Yes overwrites and No merges; Cancel and any other answer become ChoiceCancel.
        switch (answer) {
        case Prompter::Answer::Yes:
            return ChoiceOverwrite;
        case Prompter::Answer::No:
            return ChoiceMerge;
        default:
            return ChoiceCancel;
        }
    }
    ExistingFileChoice askExistingFile(const QString &filePath) override
    {
        ExistingFileChoice choice = ChoiceCancel;
        CallOnGuiThread([&] {
            // A set m_existingFileAsker takes the place of the dialog; either way the path is
            // shown with the platform's separators.
            choice = m_window.m_existingFileAsker
                ? m_window.m_existingFileAsker(QDir::toNativeSeparators(filePath))
                : ExistingFileDialog::Ask(QDir::toNativeSeparators(filePath), &m_window);
        });
        return choice;
    }
    bool askContinueAfterFailure(const QString &reason) override
    {
        bool goOn = false;
        CallOnGuiThread([&] {
            goOn = m_window.m_prompter.askYesNo(Prompter::Icon::Question, m_window.caption(),
                                                ExportFailedContinueQuestion(reason) + MakerContactLines());
        });
        return goOn;
    }

private:
    ExportDialog &m_window;
};

// ---- a sink that shows its progress window on first use

// The progress window appears when the export first reports progress, that
// is after the inputs were accepted and any existing-file question of the
// single page was answered; a refused or cancelled export shows none.
// isCancelled() reads the flag the window's 取消 sets, without making the
// window.
class ExportDialog::LazyProgressSink : public ProgressSink
{
public:
    using Target = std::function<ProgressSink &()>;
    // The flag is held by reference, so a later press of 取消 is seen. It and what the callable
    // captures are locals of the export routine, so the sink must not outlive that routine.
    LazyProgressSink(Target target, const std::atomic<bool> &cancelled)
        : m_target(std::move(target)), m_cancelled(cancelled)
    {
    }

    // These forwards call m_target(), which may create widgets, so they have to run on the GUI
    // thread; ProgressRelay sees to that.
    void setLabelText(const QString &text) override { m_target().setLabelText(text); }
    void setMaximum(int maximum) override { m_target().setMaximum(maximum); }
    void setPosition(int position) override { m_target().setPosition(position); }
    void processEvents() override { m_target().processEvents(); }
    // A worker reaches this method directly, through ProgressRelay::isCancelled(), so it reads the
    // atomic and leaves m_target alone.
    bool isCancelled() const override { return m_cancelled.load(); }

private:
    Target m_target;
    const std::atomic<bool> &m_cancelled;
};

// ---- creation

ExportDialog::ExportDialog(const Database &db, Prompter &prompter, const QString &mainCaption,
                           int mainCategoryId, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>()), m_db(db), m_jobs(new SqlGridModel(db, this)),
      m_prompter(prompter), m_mainCaption(mainCaption), m_mainCategoryId(mainCategoryId)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(tr("导出数据选项"));
    setModal(true);

    m_ui->pages = new QTabWidget(this);
    m_ui->pages->setObjectName(QStringLiteral("pages"));
    m_ui->singleCategoryPage = buildSinglePage();
    m_ui->multiCategoryPage = buildMultiPage();
    m_ui->pages->addTab(m_ui->singleCategoryPage, tr("导出单个分类"));
    m_ui->pages->addTab(m_ui->multiCategoryPage, tr("导出多个分类"));
    buildButtonPanel();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ui->pages, 1);
    layout->addWidget(m_ui->buttonPanel);
    resize(820, 640);

    // Comes last, since it fills and reads the widgets of both pages and the button panel.
    loadChoices();
}

// Defined here, where Ui is a complete type, as the unique_ptr to it needs for its deletion.
ExportDialog::~ExportDialog() = default;

void ExportDialog::buildButtonPanel()
{
    m_ui->buttonPanel = new QWidget(this);
    m_ui->buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    // Without this the colour set in loadChoices() would not be painted: a plain child widget lets
    // its parent show through.
    m_ui->buttonPanel->setAutoFillBackground(true);
    m_ui->exportButton = new QPushButton(tr("&E导出"), m_ui->buttonPanel);
    m_ui->exportButton->setObjectName(QStringLiteral("exportButton"));
    m_ui->cancelButton = new QPushButton(tr("&C取消"), m_ui->buttonPanel);
    m_ui->cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *button : {m_ui->exportButton, m_ui->cancelButton}) {
        // Enter in an edit field must not start an export or close the window.
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    auto *bottom = new QHBoxLayout(m_ui->buttonPanel);
    bottom->addStretch(1);
    bottom->addWidget(m_ui->exportButton);
    bottom->addWidget(m_ui->cancelButton);

    connect(m_ui->exportButton, &QPushButton::clicked, this, &ExportDialog::startExport);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &ExportDialog::reject);
}

QWidget *ExportDialog::buildSinglePage()
{
    // Made without a parent: addTab() in the constructor hands the page to the tab widget.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("singleCategoryPage"));

    m_ui->formatCombo = formatBox(page, "formatCombo");
    m_ui->descriptionFilesCheck = new QCheckBox(descriptionFilesText(), page);
    m_ui->descriptionFilesCheck->setObjectName(QStringLiteral("descriptionFilesCheck"));
    m_ui->categoryCombo = new QComboBox(page);
    m_ui->categoryCombo->setObjectName(QStringLiteral("categoryCombo"));
    m_ui->rangeCombo = new QComboBox(page);
    m_ui->rangeCombo->setObjectName(QStringLiteral("rangeCombo"));
    // The index is cast to RowRange in exportSingleCategory(), so the items have to follow the
    // order of that enum.
    m_ui->rangeCombo->addItems({tr("当前分类的数据"), tr("勾选的数据")});
    m_ui->exportFileEdit = new PathEdit(page);
    m_ui->exportFileEdit->setObjectName(QStringLiteral("exportFileEdit"));
    m_ui->exportPicturesCheck = new QCheckBox(tr("导出图片"), page);
    m_ui->exportPicturesCheck->setObjectName(QStringLiteral("exportPicturesCheck"));
    m_ui->pictureFolderCombo = new QComboBox(page);
    m_ui->pictureFolderCombo->setObjectName(QStringLiteral("pictureFolderCombo"));
    // The order has to agree with PictureFolderSameName and PictureFolderImages, whose values are
    // used as indexes of this box.
    m_ui->pictureFolderCombo->addItems({tr("与CSV文件同名"), QStringLiteral("images")});

    auto *format = new QHBoxLayout;
    format->addWidget(m_ui->formatCombo, 1);
    format->addWidget(m_ui->descriptionFilesCheck);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(m_ui->exportPicturesCheck);
    pictures->addWidget(m_ui->pictureFolderCombo, 1);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(14);
    form->addRow(tr("导出格式"), format);
    form->addRow(tr("选择分类"), m_ui->categoryCombo);
    form->addRow(tr("导出范围"), m_ui->rangeCombo);
    form->addRow(tr("导出文件名"), m_ui->exportFileEdit);
    form->addRow(QString(), pictures);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(form);
    layout->addStretch(1);

    // The three signals lead to one slot that works out the enabled states anew from the current
    // values, so the order in which they arrive does not matter.
    connect(m_ui->formatCombo, &QComboBox::currentIndexChanged, this, &ExportDialog::updateSinglePageControls);
    connect(m_ui->exportPicturesCheck, &QCheckBox::toggled, this, &ExportDialog::updateSinglePageControls);
    connect(m_ui->descriptionFilesCheck, &QCheckBox::toggled, this, &ExportDialog::updateSinglePageControls);
    connect(m_ui->exportFileEdit, &PathEdit::buttonClicked, this, &ExportDialog::chooseExportFile);
    return page;
}

QWidget *ExportDialog::buildMultiPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("multiCategoryPage"));

    m_ui->jobFormatCombo = formatBox(page, "jobFormatCombo");
    m_ui->jobDescriptionFilesCheck = new QCheckBox(descriptionFilesText(), page);
    m_ui->jobDescriptionFilesCheck->setObjectName(QStringLiteral("jobDescriptionFilesCheck"));

    m_ui->optionTabs = new QTabWidget(page);
    m_ui->optionTabs->setObjectName(QStringLiteral("optionTabs"));
    // The tab widget takes ownership when the tab is added, so the list is created without a
    // parent.
    m_ui->optionTabs->addTab(m_ui->categoryList = new ExportCategoryList, tr("导出分类"));
    m_ui->optionTabs->addTab(buildSubCategoryTab(), tr("子分类选项"));
    m_ui->optionTabs->addTab(buildPictureTab(), tr("图片选项"));

    m_ui->outputFolderEdit = new PathEdit(page);
    m_ui->outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    m_ui->findFilesButton = new QPushButton(tr("&Q查询导出文件"), page);
    m_ui->findFilesButton->setObjectName(QStringLiteral("findFilesButton"));
    m_ui->clearJobsButton = new QPushButton(tr("&C清空"), page);
    m_ui->clearJobsButton->setObjectName(QStringLiteral("clearJobsButton"));
    for (QPushButton *button : {m_ui->findFilesButton, m_ui->clearJobsButton})
        button->setAutoDefault(false);

    m_ui->jobList = new JobListView(page);
    m_ui->jobList->setObjectName(QStringLiteral("jobList"));
    m_ui->jobList->setAlternatingRowColors(true);
    m_ui->jobList->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *step1 = new QHBoxLayout;
    step1->addWidget(new QLabel(tr("第一步：请选择导出格式"), page));
    step1->addWidget(m_ui->jobFormatCombo, 1);
    step1->addWidget(m_ui->jobDescriptionFilesCheck);
    auto *step3 = new QHBoxLayout;
    step3->addWidget(new QLabel(tr("第三步：请选择导出目录"), page));
    step3->addWidget(m_ui->outputFolderEdit, 1);
    auto *step4 = new QHBoxLayout;
    step4->addWidget(new QLabel(tr("第四步："), page));
    step4->addWidget(m_ui->findFilesButton);
    step4->addWidget(m_ui->clearJobsButton);
    step4->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(step1);
    layout->addWidget(noteLabel(
        tr("第二步：请选择需要导出的分类，可以选择多个分类一起导出到指定文件夹"), page));
    layout->addWidget(m_ui->optionTabs, 3);
    layout->addLayout(step3);
    layout->addLayout(step4);
    layout->addWidget(
        noteLabel(tr("结过上面设置后，导出将根据下面表格的设置，可以修改导出信息"), page));
    layout->addWidget(m_ui->jobList, 2);

    connect(m_ui->jobFormatCombo, &QComboBox::currentIndexChanged, this, &ExportDialog::updateMultiPageControls);
    connect(m_ui->jobDescriptionFilesCheck, &QCheckBox::toggled, this, &ExportDialog::updateSinglePageControls);
    connect(m_ui->outputFolderEdit, &PathEdit::buttonClicked, this,
            [this] { chooseFolder(m_ui->outputFolderEdit); });
    connect(m_ui->findFilesButton, &QPushButton::clicked, this, &ExportDialog::buildJobList);
    connect(m_ui->clearJobsButton, &QPushButton::clicked, this, &ExportDialog::clearJobList);
    return page;
}

QWidget *ExportDialog::buildSubCategoryTab()
{
    auto *tab = new QWidget;
    m_ui->subFolderPrefixEdit = new QLineEdit(tab);
    m_ui->subFolderPrefixEdit->setObjectName(QStringLiteral("subFolderPrefixEdit"));
    m_ui->subFolderSuffixEdit = new QLineEdit(QStringLiteral("_子目录"), tab);
    m_ui->subFolderSuffixEdit->setObjectName(QStringLiteral("subFolderSuffixEdit"));

    auto *format = new QHBoxLayout;
    format->addWidget(new QLabel(tr("子目录名称格式:"), tab));
    format->addWidget(m_ui->subFolderPrefixEdit, 1);
    format->addWidget(new QLabel(QStringLiteral("+"), tab));
    format->addWidget(new QLabel(tr("子分类名称"), tab));
    format->addWidget(new QLabel(QStringLiteral("+"), tab));
    format->addWidget(m_ui->subFolderSuffixEdit, 1);

    // The index is cast to JobRange in buildJobList(), so the captions have to follow the order of
    // that enum.
    m_ui->jobRangeGroup = new RadioGroupBox(tr("选择导出范围"),
                                            {tr("导出全部分类的数据（包含子分类）"),
                                             tr("只导出主分类的数据"), tr("只导出子分类的数据")},
                                            tab);
    m_ui->jobRangeGroup->setObjectName(QStringLiteral("jobRangeGroup"));
    m_ui->jobRangeGroup->setItemIndex(JobRangeAll);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(format);
    layout->addWidget(
        noteLabel(tr("说明：程序会将子分类导出到子目录，请指定子目录格式，避免与图片目录重复！"), tab));
    layout->addWidget(m_ui->jobRangeGroup);
    layout->addStretch(1);
    return tab;
}

QWidget *ExportDialog::buildPictureTab()
{
    auto *tab = new QWidget;
    m_ui->jobPicturesCheck = new QCheckBox(tr("是否导出图片"), tab);
    m_ui->jobPicturesCheck->setObjectName(QStringLiteral("jobPicturesCheck"));

    auto *group = new QGroupBox(tr("图片路径设置"), tab);
    m_ui->pictureSameNameRadio = new QRadioButton(tr("与CSV文件同目录同名"), group);
    m_ui->pictureSameNameRadio->setObjectName(QStringLiteral("pictureSameNameRadio"));
    m_ui->pictureImagesRadio = new QRadioButton(tr("与CSV文件同目录，名字为images"), group);
    m_ui->pictureImagesRadio->setObjectName(QStringLiteral("pictureImagesRadio"));
    m_ui->pictureGivenRadio = new QRadioButton(tr("指定目录"), group);
    m_ui->pictureGivenRadio->setObjectName(QStringLiteral("pictureGivenRadio"));
    m_ui->givenPictureFolderEdit = new PathEdit(group);
    m_ui->givenPictureFolderEdit->setObjectName(QStringLiteral("givenPictureFolderEdit"));

    auto *given = new QHBoxLayout;
    given->addWidget(m_ui->pictureGivenRadio);
    given->addWidget(m_ui->givenPictureFolderEdit, 1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_ui->pictureSameNameRadio);
    groupLayout->addWidget(m_ui->pictureImagesRadio);
    groupLayout->addLayout(given);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_ui->jobPicturesCheck);
    layout->addWidget(group);
    layout->addStretch(1);

    connect(m_ui->jobPicturesCheck, &QCheckBox::toggled, this, &ExportDialog::updateMultiPageControls);
    // A radio that loses its check mark to a neighbour toggles too, so the folder edit follows a
    // change in either direction.
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        connect(button, &QRadioButton::toggled, this, &ExportDialog::updateGivenFolderControl);
    connect(m_ui->givenPictureFolderEdit, &PathEdit::buttonClicked, this,
            [this] { chooseFolder(m_ui->givenPictureFolderEdit); });
    return tab;
}

void ExportDialog::loadChoices()
{
    if (parentWidget()) {
        // The bottom panel takes the colour of the main window's frame.
        QPalette palette = m_ui->buttonPanel->palette();
        palette.setColor(QPalette::Window, parentWidget()->palette().color(QPalette::Window));
        m_ui->buttonPanel->setPalette(palette);
    }
    QString errorText;
    // The tree is read only when the combo could be filled, so a store that cannot be read gives
    // one message rather than two. Both calls report through errorText, which is tested once
    // below.
    if (FillCategoryCombo(m_db, m_ui->categoryCombo, true, false, errorText)) {
        preselectCategory();
        m_ui->categoryList->reloadTree(m_db, errorText);
    }
    if (!errorText.isEmpty())
        m_prompter.information(caption(), errorText);

    // applySettings() runs only after a successful load. After a failed one the widgets keep the
    // values they were built with, the error box appears, and the window can still be used.
    bool ok = LoadSettings(SettingsExport, errorText);
    if (ok)
        ok = applySettings();
    if (!ok)
        m_prompter.error(caption(), SettingsLoadFailedText() + MakerContactLines());

    openJobList();
}

void ExportDialog::preselectCategory()
{
    // An id of 0 selects the first item, if there is one. An id that no item carries leaves the
    // combo as it was.
    if (m_mainCategoryId != 0)
        SelectComboByCategory(m_ui->categoryCombo, m_mainCategoryId);
    else if (m_ui->categoryCombo->count() > 0)
        m_ui->categoryCombo->setCurrentIndex(0);
}

void ExportDialog::openJobList()
{
    // The columns are set up before open(), and the view gets the model after it. This holds for a
    // failed open() too: the message is shown and the grid is bound all the same.
    JobListView::setUpModel(*m_jobs, ExportJobColumns());
    QString errorText;
    if (!m_jobs->open(QString(), {}, QStringLiteral("id"), errorText))
        m_prompter.information(caption(), errorText);
    m_ui->jobList->showJobs(*m_jobs, ExportJobColumns());
    // loadChoices() runs this method once, from the constructor; a second call would connect the
    // signal again and show each message twice.
    connect(m_ui->jobList, &JobListView::editFailed, this,
            [this](const QString &message) { m_prompter.information(caption(), message); });
}

void ExportDialog::refreshJobList()
{
    QString errorText;
    if (!m_jobs->refresh(errorText))
        m_prompter.information(caption(), errorText);
}

// ---- settings

bool ExportDialog::applySettings()
{
    const AppSettings &s = appSettings();
    // A tab widget ignores an index that has no page, so a bad saved value leaves the current tab
    // in place, just as setComboIndex() does for the combos.
    m_ui->pages->setCurrentIndex(s.ExportPageIndex);
    m_ui->optionTabs->setCurrentIndex(s.ExportDirPageIndex);
    setComboIndex(m_ui->formatCombo, s.ExFormat);
    m_ui->descriptionFilesCheck->setChecked(s.ExDescDefine);
    setComboIndex(m_ui->rangeCombo, s.ExRange);
    proposeExportFileName();
    setComboIndex(m_ui->pictureFolderCombo, s.ExImageDir);
    m_ui->exportPicturesCheck->setChecked(s.ExImageCheck);
    setComboIndex(m_ui->jobFormatCombo, s.ExDir_Type);
    m_ui->jobDescriptionFilesCheck->setChecked(s.ExDir_DescDefine);
    m_ui->subFolderPrefixEdit->setText(s.ExDir_SubPreDef);
    m_ui->subFolderSuffixEdit->setText(s.ExDir_SubSufDef);
    m_ui->jobRangeGroup->setItemIndex(s.ExDir_Range);
    // The three come from three keys; at most one is checked, the first set
    // one wins, and none is checked when all three are clear.
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        button->setAutoExclusive(false);
    // With exclusivity on, Qt refuses to uncheck the checked radio of a group, so three clear keys
    // could not be applied. When Same and Fix are both saved as true, Same is checked, Fix gives
    // true && !true, that is false, and Given is false too.
    m_ui->pictureSameNameRadio->setChecked(s.ExDir_ImageDirSame);
    m_ui->pictureImagesRadio->setChecked(s.ExDir_ImageDirFix && !s.ExDir_ImageDirSame);
    m_ui->pictureGivenRadio->setChecked(s.ExDir_ImageDirGiven && !s.ExDir_ImageDirSame && !s.ExDir_ImageDirFix);
    // Exclusivity comes back once the states are set, so that a click on one radio clears the
    // others again.
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        button->setAutoExclusive(true);
    m_ui->givenPictureFolderEdit->setText(s.ExDir_ImageDir);
    m_ui->jobPicturesCheck->setChecked(s.ExDir_ImageCheck);
    updateMultiPageControls();
    m_ui->outputFolderEdit->setText(s.ExDirName);
    // Settles the enabled states once the values are in place. setChecked() and setCurrentIndex()
    // emit no change signal when the value stays the same, so the connected slots may not have
    // run.
    updateSinglePageControls();
    updateMultiPageControls();
    return true;
}

bool ExportDialog::storeSettings()
{
    AppSettings &s = appSettings();
    s.ExportPageIndex = m_ui->pages->currentIndex();
    s.ExportDirPageIndex = m_ui->optionTabs->currentIndex();
    // The path is split in two for storing; proposeExportFileName() puts the parts together again.
    const QString file = m_ui->exportFileEdit->text().trimmed();
    s.ExFilePath = FolderPart(file);
    s.ExFileName = FileNamePart(file);
    s.ExFormat = m_ui->formatCombo->currentIndex();
    s.ExDescDefine = m_ui->descriptionFilesCheck->isChecked();
    s.ExRange = m_ui->rangeCombo->currentIndex();
    s.ExImageCheck = m_ui->exportPicturesCheck->isChecked();
    s.ExImageDir = m_ui->pictureFolderCombo->currentIndex();
    s.ExDirName = m_ui->outputFolderEdit->text();
    s.ExDir_SubPreDef = m_ui->subFolderPrefixEdit->text();
    s.ExDir_SubSufDef = m_ui->subFolderSuffixEdit->text();
    s.ExDir_ImageDir = m_ui->givenPictureFolderEdit->text();
    s.ExDir_Type = m_ui->jobFormatCombo->currentIndex();
    s.ExDir_DescDefine = m_ui->jobDescriptionFilesCheck->isChecked();
    s.ExDir_Range = m_ui->jobRangeGroup->itemIndex();
    // The radios exclude each other, so at most one of the three flags is stored as true; all
    // three are false when none is checked.
    s.ExDir_ImageDirSame = m_ui->pictureSameNameRadio->isChecked();
    s.ExDir_ImageDirFix = m_ui->pictureImagesRadio->isChecked();
    s.ExDir_ImageDirGiven = m_ui->pictureGivenRadio->isChecked();
    s.ExDir_ImageCheck = m_ui->jobPicturesCheck->isChecked();
    return true;
}

void ExportDialog::proposeExportFileName()
{
    const AppSettings &s = appSettings();
    const QString name = DefaultExportFileName(s.ExFileName);
    // The parts are joined without a separator, so ExFilePath has to end with one: /out/ and
    // goods.csv give /out/goods.csv. Without a saved folder the current one is used.
    if (!s.ExFilePath.isEmpty())
        m_ui->exportFileEdit->setText(s.ExFilePath + name);
    else
        m_ui->exportFileEdit->setText(JoinPath(QDir::currentPath(), name));
}

void ExportDialog::saveChoices()
{
    // One close can come through here twice, from done() and then from closeEvent(). The flag lets
    // the first call save, and showEvent() clears it for the next showing.
    if (m_closed)
        return;
    m_closed = true;
    QString errorText;
    bool ok = storeSettings();
    if (ok)
        ok = SaveSettings(SettingsExport, errorText);
    // The failure is reported but does not hold the window open: done() goes on to close it.
    if (!ok)
        m_prompter.error(caption(), SettingsSaveFailedText() + MakerContactLines());
}

void ExportDialog::done(int result)
{
    // accept() and reject() both end in done(), so the choices are saved when the window is left
    // with 取消 or Esc as well.
    saveChoices();
    QDialog::done(result);
}

void ExportDialog::closeEvent(QCloseEvent *event)
{
    // The running export uses this window for its prompts and as parent of its progress window, so
    // closing is refused until setExporting(false).
    if (m_exporting) {
        event->ignore();
        return;
    }
    // On a visible window this calls reject() and through it done(), which saves; the call below
    // then returns at once because m_closed is set.
    QDialog::closeEvent(event);
    // A window closed while hidden never passes done(): save here too.
    if (event->isAccepted())
        saveChoices();
}

void ExportDialog::showEvent(QShowEvent *event)
{
    m_closed = false;
    QDialog::showEvent(event);
}

void ExportDialog::reject()
{
    // While an export runs the window stays open: Esc and the close box wait.
    if (m_exporting)
        return;
    QDialog::reject();
}

// ---- enable rules

void ExportDialog::updateSinglePageControls()
{
    // The box keeps its check mark while it is disabled, so the choice is there again when the
    // general format comes back.
    m_ui->descriptionFilesCheck->setEnabled(m_ui->formatCombo->currentIndex() == kFormatGeneral);
    if (m_ui->formatCombo->currentIndex() == kFormatPaipai) {
        // Paipai keeps the pictures of a file in the folder named like it.
        m_ui->pictureFolderCombo->setCurrentIndex(PictureFolderSameName);
        // Disabled as well, so that the forced choice cannot be changed. The earlier choice is not
        // restored when another format is picked.
        m_ui->pictureFolderCombo->setEnabled(false);
    } else {
        m_ui->pictureFolderCombo->setEnabled(m_ui->exportPicturesCheck->isChecked());
    }
}

void ExportDialog::updateMultiPageControls()
{
    m_ui->jobDescriptionFilesCheck->setEnabled(m_ui->jobFormatCombo->currentIndex() == kFormatGeneral);
    const bool paipai = m_ui->jobFormatCombo->currentIndex() == kFormatPaipai;
    if (paipai)
        m_ui->pictureSameNameRadio->setChecked(true);
    // With kFormatPaipai the three radios stay off even when pictures are exported, since the
    // folder is fixed then.
    const bool enabled = !paipai && m_ui->jobPicturesCheck->isChecked();
    for (QRadioButton *button : m_ui->pictureFolderRadios())
        button->setEnabled(enabled);
    // Comes last because it reads isEnabled() of the given radio, which the loop above has just
    // set. A toggled signal may have run it before that, with the old state.
    updateGivenFolderControl();
}

void ExportDialog::updateGivenFolderControl()
{
    const QRadioButton *given = m_ui->pictureGivenRadio;
    m_ui->givenPictureFolderEdit->setEnabled(given->isEnabled() && given->isChecked());
}

// ---- file and folder choice

void ExportDialog::chooseExportFile()
{
    QString file = m_prompter.saveFileName(caption(), m_ui->exportFileEdit->text(), CsvFileFilter());
    if (file.isEmpty())
        return;
    // goods.txt becomes goods.txt.csv, while goods.CSV stays as it is because the comparison
    // ignores case.
    if (file.right(3).compare(QStringLiteral("csv"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".csv");
    m_ui->exportFileEdit->setText(QDir::toNativeSeparators(file));
}

void ExportDialog::chooseFolder(PathEdit *edit)
{
    const QString folder = m_prompter.folderName(caption(), edit->text());
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

// ---- job list

void ExportDialog::buildJobList()
{
    ExportJobQuery query;
    // The text fields are trimmed on their way into the query, so a field that holds just blanks
    // counts as empty.
    query.prefix = m_ui->subFolderPrefixEdit->text().trimmed();
    query.suffix = m_ui->subFolderSuffixEdit->text().trimmed();
    query.outputFolder = m_ui->outputFolderEdit->text().trimmed();
    // With none of the radios checked, as applySettings() can leave them, the mode is
    // PictureFolderGiven, and givenFolder is then whatever the edit holds.
    query.pictureMode = m_ui->pictureSameNameRadio->isChecked() ? PictureFolderSameName
                        : m_ui->pictureImagesRadio->isChecked() ? PictureFolderImages
                                                                : PictureFolderGiven;
    query.givenFolder = m_ui->givenPictureFolderEdit->text().trimmed();
    query.pictures = m_ui->jobPicturesCheck->isChecked();
    // Lifts an index of -1 to 0 before the cast, so a group without a choice counts as its first
    // item.
    query.jobRange = JobRange(qMax(0, m_ui->jobRangeGroup->itemIndex()));
    query.categories = m_ui->categoryList->categories();

    QString errorText;
    const bool ok = QueryExportJobs(m_db, query, errorText);
    // Refreshed whether or not the query worked, and before the message, so the grid behind the
    // box shows what the job table holds now.
    refreshJobList();
    if (!ok)
        m_prompter.information(caption(), errorText);
}

void ExportDialog::clearJobList()
{
    QString errorText;
    if (!ClearExportJobs(m_db, errorText))
        m_prompter.information(caption(), errorText);
    refreshJobList();
}

// ---- export

void ExportDialog::startExport()
{
    // The local event loop keeps delivering events during an export, so a second start is refused
    // here as well as by the disabled button.
    if (m_exporting)
        return;
    if (m_ui->pages->currentWidget() == m_ui->multiCategoryPage)
        exportJobList();
    else
        exportSingleCategory();
}

// Both export routines call this in a pair: true before the export starts, false after the
// progress window is gone. In between, clicks still arrive through the local event loop, so the
// controls that start an action, open a file box or change the job list are switched off.
void ExportDialog::setExporting(bool exporting)
{
    m_exporting = exporting;
    for (QPushButton *button :
         {m_ui->exportButton, m_ui->cancelButton, m_ui->findFilesButton, m_ui->clearJobsButton})
        button->setEnabled(!exporting);
    m_ui->categoryList->setButtonsEnabled(!exporting);
    for (PathEdit *edit : {m_ui->exportFileEdit, m_ui->outputFolderEdit, m_ui->givenPictureFolderEdit})
        edit->button()->setEnabled(!exporting);
    // exportJobList() reads the jobs once at its start, so a later edit would show in the grid
    // without reaching the running export.
    m_ui->jobList->setEditable(!exporting);
}

void ExportDialog::exportSingleCategory()
{
    // The request is a snapshot taken on the GUI thread, since a worker thread must not read
    // widgets.
    SingleExportRequest request;
    request.filePath = m_ui->exportFileEdit->text();
    request.format = ExportFormat(m_ui->formatCombo->currentIndex());
    // An index of -1 means that nothing is chosen. currentData() is then an invalid QVariant and
    // the id below comes from a default item, so categoryChosen tells the two cases apart.
    request.categoryChosen = m_ui->categoryCombo->currentIndex() >= 0;
    request.categoryId = m_ui->categoryCombo->currentData().value<CategoryComboItem>().id;
    request.rowRange = RowRange(qMax(0, m_ui->rangeCombo->currentIndex()));
    request.pictures = m_ui->exportPicturesCheck->isChecked();
    // Other indexes, -1 included, mean the folder named like the file.
    request.pictureFolder = m_ui->pictureFolderCombo->currentIndex() == PictureFolderImages ? PictureFolderImages
                                                                                            : PictureFolderSameName;
    request.descriptionFiles = m_ui->descriptionFilesCheck->isChecked();

    // Filled by the sink's callable on first use, and still empty after a run that reported
    // nothing, which the test before close() allows for.
    std::unique_ptr<TransferProgressDialog> progress;
    // Set on the GUI thread by 取消 and read on the worker, hence atomic. It lives apart from the
    // progress window, so it can be read before that window exists.
    std::atomic<bool> cancelled{false};
    LazyProgressSink rows(
        [&]() -> ProgressSink & {
            if (!progress) {
                progress = std::make_unique<TransferProgressDialog>(TransferProgressDialog::RowBar, this);
                progress->setWindowTitle(BuildProgressCaption(false));
                connect(progress.get(), &TransferProgressDialog::cancelRequested, this,
                        [&cancelled] { cancelled.store(true); });
                progress->show();
            }
            return progress->rowSink();
        },
        cancelled);

    Questions questions(*this);
    setExporting(true);
    ExportResult result;
    {
        // Made on the GUI thread, where its queued deliveries have to run. The braces end its life
        // before the progress window is closed: a delivery still in the queue dies with it instead
        // of making the window again.
        ProgressRelay rowRelay(rows);
        // The work uses the connection it is handed, not m_db. The call returns after the work has
        // ended, so the captured locals stay valid and result can be read without a lock.
        RunTransferOffGuiThread(m_db, [&](const Database &db) {
            result = ::ExportSingleFile(db, request, questions, rowRelay);
        });
        // Hands over values set last, whose queued delivery has not come round yet.
        rowRelay.deliver();
    }
    if (progress) {
        progress->close();
        progress.reset();
    }
    setExporting(false);

    switch (result.outcome) {
    case ExportOutcome::Refused:
        // The focus goes to the field to correct: the category combo when nothing was chosen,
        // otherwise the file name. The box carries this window's caption in the first case and the
        // main window's in the second.
        if (!request.categoryChosen) {
            m_prompter.information(caption(), result.message);
            m_ui->categoryCombo->setFocus();
        } else {
            m_prompter.information(m_mainCaption, result.message);
            m_ui->exportFileEdit->setFocus();
        }
        break;
    case ExportOutcome::Cancelled:
        break;
    case ExportOutcome::Failed:
        m_prompter.error(caption(), ExportFailedMessage(result.message) + MakerContactLines());
        break;
    case ExportOutcome::Succeeded:
        askToOpenFolder(result.firstFile);
        break;
    }
}

void ExportDialog::exportJobList()
{
    std::unique_ptr<TransferProgressDialog> progress;
    std::atomic<bool> cancelled{false};
    // Both sinks go through this one callable, so whichever reports first makes the window and the
    // other finds it there.
    auto window = [&]() -> TransferProgressDialog & {
        if (!progress) {
            progress = std::make_unique<TransferProgressDialog>(TransferProgressDialog::JobAndRowBars, this);
            progress->setWindowTitle(BuildProgressCaption(false));
            connect(progress.get(), &TransferProgressDialog::cancelRequested, this,
                    [&cancelled] { cancelled.store(true); });
            progress->show();
        }
        return *progress;
    };
    LazyProgressSink jobs([&]() -> ProgressSink & { return window().jobSink(); }, cancelled);
    LazyProgressSink rows([&]() -> ProgressSink & { return window().rowSink(); }, cancelled);

    Questions questions(*this);
    setExporting(true);
    const ExportFormat format = ExportFormat(m_ui->jobFormatCombo->currentIndex());
    const bool descriptionFiles = m_ui->jobDescriptionFilesCheck->isChecked();
    ExportResult result;
    // The job list is this connection's own: the worker gets its jobs.
    QList<TransferJob> jobRows;
    QString readError;
    // Read over m_db on the GUI thread before the work starts. A failure becomes a Failed result
    // in which no job has failed, which is how the switch below recognises it.
    if (!ReadExportJobs(m_db, jobRows, readError)) {
        result.outcome = ExportOutcome::Failed;
        result.message = readError;
    } else {
        ProgressRelay jobRelay(jobs);
        ProgressRelay rowRelay(rows);
        RunTransferOffGuiThread(m_db, [&](const Database &db) {
            result = ::ExportJobList(db, jobRows, format, descriptionFiles, questions, jobRelay, rowRelay);
        });
        // Each relay keeps its own pending values, so both are emptied before they go out of
        // scope.
        rowRelay.deliver();
        jobRelay.deliver();
    }
    // By now both relays are gone, so no queued progress can bring the window back.
    if (progress) {
        progress->close();
        progress.reset();
    }
    setExporting(false);

    switch (result.outcome) {
    case ExportOutcome::Refused:
        m_prompter.information(caption(), result.message);
        break;
    case ExportOutcome::Succeeded:
        askToOpenFolder(result.firstFile);
        break;
    case ExportOutcome::Failed:
        // The job list could not be read: no job ran, no question was asked.
        if (result.jobsFailed == 0)
            m_prompter.error(caption(), ExportFailedMessage(result.message) + MakerContactLines());
        break;
    case ExportOutcome::Cancelled:
        // A failed job asked whether to go on already; nothing more to say.
        break;
    }
}

void ExportDialog::askToOpenFolder(const QString &file)
{
    if (!m_prompter.askYesNo(Prompter::Icon::Question, caption(), ExportSucceededQuestion()))
        return;
    // The folder goes to the desktop's file manager as a file URL: no
    // command line is built from it.
    const QString folder = QFileInfo(file).absolutePath();
    m_prompter.openUrl(QUrl::fromLocalFile(folder).toString());
}
