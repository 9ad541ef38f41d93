#include "gui/export/ExportDialog.h"

#include "core/settings/AppSettings.h"
#include "core/export/ExportFlows.h"
#include "core/export/ExportJobs.h"
#include "gui/JobProgressDialog.h"
#include "gui/export/ExistingFileDialog.h"
#include "gui/ProgressDialog.h"
#include "core/store/Category.h"
#include "gui/CategoryTree.h"
#include "core/store/Database.h"
#include "core/store/SqlGridModel.h"
#include "gui/FormControls.h"
#include "gui/MainWindow.h"
#include "core/store/Listings.h"
#include "core/util/FileUtils.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Items of the two format boxes; their index maps to a data kind through
// KindOfExportFormat.
const QStringList &formatItems()
{
    static const QStringList items = {QStringLiteral("淘宝助理4.X格式"), QStringLiteral("淘宝助理5.X格式"),
                                      QStringLiteral("拍拍助理格式"), QStringLiteral("通用格式")};
    return items;
}
constexpr int kFormatPaipai = 2;
constexpr int kFormatGeneral = 3;

const QString kInitFailed =
    QStringLiteral("初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
const QString kSaveFailed =
    QStringLiteral("保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
const QString kDescAsFile = QStringLiteral("将商品描述单独保存到的HTML文件");

// The shown columns of the job list; the others (cID) stay hidden.
const QStringList &jobColumns()
{
    static const QStringList columns = {QStringLiteral("id"),   QStringLiteral("文件路径"),
                                        QStringLiteral("导出图片"), QStringLiteral("图片路径"),
                                        QStringLiteral("分类"), QStringLiteral("上层分类")};
    return columns;
}

// An item of the export category list: it keeps the category record of the
// tree node it was added from.
class ExportListItem : public QTreeWidgetItem
{
public:
    ExportListItem(const QString &text, const QIcon &icon, const Category &category)
        : QTreeWidgetItem(UserType + 7), record(category)
    {
        setText(0, text);
        setIcon(0, icon);
    }
    Category record;
};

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

QString DefaultExportFileName(const QString &name, const QDateTime &now)
{
    if (!name.isEmpty())
        return name;
    return QStringLiteral("download") + now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".csv");
}

// ---- the questions of a running export, answered by the window's boxes

class ExportDialog::Questions : public ExportQuestions
{
public:
    explicit Questions(ExportDialog &window) : m_window(window) {}

    int askSingleExistingFile(const QString &) override
    {
        switch (m_window.m_prompter.questionYesNoCancel(Prompter::Icon::Information, m_window.caption(),
                                                        SingleExistingFileQuestion())) {
        case Prompter::Answer::Yes:
            return ChoiceOverwrite;
        case Prompter::Answer::No:
            return ChoiceMerge;
        default:
            return ChoiceCancel;
        }
    }
    int askExistingFile(const QString &filePath) override
    {
        if (m_window.m_existingFileAsker)
            return m_window.m_existingFileAsker(QDir::toNativeSeparators(filePath));
        return ExistingFileDialog::Ask(QDir::toNativeSeparators(filePath), &m_window);
    }
    bool askContinueAfterFailure(const QString &reason) override
    {
        return m_window.m_prompter.askYesNo(Prompter::Icon::Question, m_window.caption(),
                                            ExportFailedContinueQuestion(reason) + MakerContactLines());
    }

private:
    ExportDialog &m_window;
};

// ---- a sink that shows its progress window on first use

// The progress window appears when the export first reports progress, that
// is after the inputs were accepted and any existing-file question of the
// single page was answered; a refused or cancelled export shows none.
class ExportDialog::LazyProgressSink : public ProgressSink
{
public:
    using Target = std::function<ProgressSink &()>;
    explicit LazyProgressSink(Target target) : m_target(std::move(target)) {}

    void setLabelText(const QString &text) override { m_target().setLabelText(text); }
    void setMaximum(int maximum) override { m_target().setMaximum(maximum); }
    void setPosition(int position) override { m_target().setPosition(position); }
    void processEvents() override { m_target().processEvents(); }

private:
    Target m_target;
};

// ---- creation

ExportDialog::ExportDialog(const Database &dm, Prompter &prompter, const QString &mainCaption,
                               int mainCategoryId, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_jobs(new SqlGridModel(dm, this)), m_prompter(prompter), m_mainCaption(mainCaption),
      m_mainCategoryId(mainCategoryId)
{
    setObjectName(QStringLiteral("ExportDataFrm"));
    setWindowTitle(QStringLiteral("导出数据选项"));
    setModal(true);

    pgcExport = new QTabWidget(this);
    pgcExport->setObjectName(QStringLiteral("pgcExport"));
    cxTabSheet1 = buildSinglePage();
    cxTabSheet2 = buildMultiPage();
    pgcExport->addTab(cxTabSheet1, QStringLiteral("导出单个分类"));
    pgcExport->addTab(cxTabSheet2, QStringLiteral("导出多个分类"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    cxButton1 = new QPushButton(QStringLiteral("&E导出"), pnlBottom);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("&C取消"), pnlBottom);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton *button : {cxButton1, cxButton2}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch(1);
    bottom->addWidget(cxButton1);
    bottom->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcExport, 1);
    layout->addWidget(pnlBottom);

    connect(cxButton1, &QPushButton::clicked, this, &ExportDialog::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &ExportDialog::cxButton2Click);
    resize(820, 640);

    FormCreate();
}

ExportDialog::~ExportDialog() = default;

QWidget *ExportDialog::buildSinglePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet1"));

    cbbExFile_Type = formatBox(page, "cbbExFile_Type");
    chkExFile_DescDefine = new QCheckBox(kDescAsFile, page);
    chkExFile_DescDefine->setObjectName(QStringLiteral("chkExFile_DescDefine"));
    cbbExFile_DataCat = new QComboBox(page);
    cbbExFile_DataCat->setObjectName(QStringLiteral("cbbExFile_DataCat"));
    cbbExFile_Range = new QComboBox(page);
    cbbExFile_Range->setObjectName(QStringLiteral("cbbExFile_Range"));
    cbbExFile_Range->addItems({QStringLiteral("当前分类的数据"), QStringLiteral("勾选的数据")});
    btnExFile = new PathEdit(page);
    btnExFile->setObjectName(QStringLiteral("btnExFile"));
    chkExFile_ImageCheck = new QCheckBox(QStringLiteral("导出图片"), page);
    chkExFile_ImageCheck->setObjectName(QStringLiteral("chkExFile_ImageCheck"));
    cbbExFile_ImageDir = new QComboBox(page);
    cbbExFile_ImageDir->setObjectName(QStringLiteral("cbbExFile_ImageDir"));
    cbbExFile_ImageDir->addItems({QStringLiteral("与CSV文件同名"), QStringLiteral("images")});

    auto *format = new QHBoxLayout;
    format->addWidget(cbbExFile_Type, 1);
    format->addWidget(chkExFile_DescDefine);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(chkExFile_ImageCheck);
    pictures->addWidget(cbbExFile_ImageDir, 1);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(14);
    form->addRow(QStringLiteral("导出格式"), format);
    form->addRow(QStringLiteral("选择分类"), cbbExFile_DataCat);
    form->addRow(QStringLiteral("导出范围"), cbbExFile_Range);
    form->addRow(QStringLiteral("导出文件名"), btnExFile);
    form->addRow(QString(), pictures);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(cbbExFile_Type, &QComboBox::currentIndexChanged, this, &ExportDialog::UpdateSinglePageControls);
    connect(chkExFile_ImageCheck, &QCheckBox::toggled, this, &ExportDialog::UpdateSinglePageControls);
    connect(chkExFile_DescDefine, &QCheckBox::toggled, this, &ExportDialog::UpdateSinglePageControls);
    connect(btnExFile, &PathEdit::buttonClicked, this, &ExportDialog::btnExFilePropertiesButtonClick);
    return page;
}

QWidget *ExportDialog::buildMultiPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet2"));

    cbbExDir_Type = formatBox(page, "cbbExDir_Type");
    chkExDir_DescDefine = new QCheckBox(kDescAsFile, page);
    chkExDir_DescDefine->setObjectName(QStringLiteral("chkExDir_DescDefine"));

    pgcExportDir = new QTabWidget(page);
    pgcExportDir->setObjectName(QStringLiteral("pgcExportDir"));
    pgcExportDir->addTab(buildCategoryTab(), QStringLiteral("导出分类"));
    pgcExportDir->addTab(buildSubCategoryTab(), QStringLiteral("子分类选项"));
    pgcExportDir->addTab(buildPictureTab(), QStringLiteral("图片选项"));

    btnExDir = new PathEdit(page);
    btnExDir->setObjectName(QStringLiteral("btnExDir"));
    cxButton3 = new QPushButton(QStringLiteral("&Q查询导出文件"), page);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton4 = new QPushButton(QStringLiteral("&C清空"), page);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    for (QPushButton *button : {cxButton3, cxButton4})
        button->setAutoDefault(false);

    grdImfile = new QTableView(page);
    grdImfile->setObjectName(QStringLiteral("grdImfile"));
    grdImfile->setAlternatingRowColors(true);
    grdImfile->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdImfile->verticalHeader()->setDefaultSectionSize(22);
    grdImfile->verticalHeader()->hide();
    grdImfile->horizontalHeader()->setStretchLastSection(true);
    grdImfile->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::SelectedClicked);

    auto *step1 = new QHBoxLayout;
    step1->addWidget(new QLabel(QStringLiteral("第一步：请选择导出格式"), page));
    step1->addWidget(cbbExDir_Type, 1);
    step1->addWidget(chkExDir_DescDefine);
    auto *step3 = new QHBoxLayout;
    step3->addWidget(new QLabel(QStringLiteral("第三步：请选择导出目录"), page));
    step3->addWidget(btnExDir, 1);
    auto *step4 = new QHBoxLayout;
    step4->addWidget(new QLabel(QStringLiteral("第四步："), page));
    step4->addWidget(cxButton3);
    step4->addWidget(cxButton4);
    step4->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(step1);
    layout->addWidget(noteLabel(
        QStringLiteral("第二步：请选择需要导出的分类，可以选择多个分类一起导出到指定文件夹"), page));
    layout->addWidget(pgcExportDir, 3);
    layout->addLayout(step3);
    layout->addLayout(step4);
    layout->addWidget(
        noteLabel(QStringLiteral("结过上面设置后，导出将根据下面表格的设置，可以修改导出信息"), page));
    layout->addWidget(grdImfile, 2);

    connect(cbbExDir_Type, &QComboBox::currentIndexChanged, this, &ExportDialog::UpdateMultiPageControls);
    connect(chkExDir_DescDefine, &QCheckBox::toggled, this, &ExportDialog::UpdateSinglePageControls);
    connect(btnExDir, &PathEdit::buttonClicked, this,
            [this] { btnExDir_ImageDirPropertiesButtonClick(btnExDir); });
    connect(cxButton3, &QPushButton::clicked, this, &ExportDialog::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &ExportDialog::cxButton4Click);
    return page;
}

QWidget *ExportDialog::buildCategoryTab()
{
    auto *tab = new QWidget;
    cxTreeView = new QTreeWidget(tab);
    cxTreeView->setObjectName(QStringLiteral("cxTreeView"));
    cxTreeView->setHeaderHidden(true);
    cxTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxTreeView->setExpandsOnDoubleClick(false);

    cxListView = new QTreeWidget(tab);
    cxListView->setObjectName(QStringLiteral("cxListView"));
    cxListView->setHeaderLabels({QStringLiteral("需要导出的分类")});
    cxListView->setRootIsDecorated(false);
    cxListView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    btnAddCat = new QPushButton(tab);
    btnAddCat->setObjectName(QStringLiteral("btnAddCat"));
    btnAddCat->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btnAddCat->setToolTip(QStringLiteral("添加到导出分类"));
    btnDelCat = new QPushButton(tab);
    btnDelCat->setObjectName(QStringLiteral("btnDelCat"));
    btnDelCat->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btnDelCat->setToolTip(QStringLiteral("从导出分类中删除"));
    for (QPushButton *button : {btnAddCat, btnDelCat})
        button->setAutoDefault(false);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(btnAddCat);
    arrows->addWidget(btnDelCat);
    arrows->addStretch(1);
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(cxTreeView, 1);
    layout->addLayout(arrows);
    layout->addWidget(cxListView, 1);

    connect(btnAddCat, &QPushButton::clicked, this, &ExportDialog::btnAddCatClick);
    connect(btnDelCat, &QPushButton::clicked, this, &ExportDialog::btnDelCatClick);
    connect(cxTreeView, &QTreeWidget::itemDoubleClicked, this, &ExportDialog::btnAddCatClick);
    connect(cxListView, &QTreeWidget::itemDoubleClicked, this, &ExportDialog::btnDelCatClick);
    return tab;
}

QWidget *ExportDialog::buildSubCategoryTab()
{
    auto *tab = new QWidget;
    edtExDir_SubPreDef = new QLineEdit(tab);
    edtExDir_SubPreDef->setObjectName(QStringLiteral("edtExDir_SubPreDef"));
    edtExDir_SubSufDef = new QLineEdit(QStringLiteral("_子目录"), tab);
    edtExDir_SubSufDef->setObjectName(QStringLiteral("edtExDir_SubSufDef"));

    auto *format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("子目录名称格式:"), tab));
    format->addWidget(edtExDir_SubPreDef, 1);
    format->addWidget(new QLabel(QStringLiteral("+"), tab));
    format->addWidget(new QLabel(QStringLiteral("子分类名称"), tab));
    format->addWidget(new QLabel(QStringLiteral("+"), tab));
    format->addWidget(edtExDir_SubSufDef, 1);

    RgExDir_Range = new RadioGroupBox(QStringLiteral("选择导出范围"),
                                    {QStringLiteral("导出全部分类的数据（包含子分类）"),
                                     QStringLiteral("只导出主分类的数据"), QStringLiteral("只导出子分类的数据")},
                                    tab);
    RgExDir_Range->setObjectName(QStringLiteral("RgExDir_Range"));
    RgExDir_Range->setItemIndex(JobRangeAll);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(format);
    layout->addWidget(
        noteLabel(QStringLiteral("说明：程序会将子分类导出到子目录，请指定子目录格式，避免与图片目录重复！"), tab));
    layout->addWidget(RgExDir_Range);
    layout->addStretch(1);
    return tab;
}

QWidget *ExportDialog::buildPictureTab()
{
    auto *tab = new QWidget;
    chkExDir_ImageCheck = new QCheckBox(QStringLiteral("是否导出图片"), tab);
    chkExDir_ImageCheck->setObjectName(QStringLiteral("chkExDir_ImageCheck"));

    auto *group = new QGroupBox(QStringLiteral("图片路径设置"), tab);
    rbExDir_ImageDirSame = new QRadioButton(QStringLiteral("与CSV文件同目录同名"), group);
    rbExDir_ImageDirSame->setObjectName(QStringLiteral("rbExDir_ImageDirSame"));
    rbExDir_ImageDirFix = new QRadioButton(QStringLiteral("与CSV文件同目录，名字为images"), group);
    rbExDir_ImageDirFix->setObjectName(QStringLiteral("rbExDir_ImageDirFix"));
    rbExDir_ImageDirGiven = new QRadioButton(QStringLiteral("指定目录"), group);
    rbExDir_ImageDirGiven->setObjectName(QStringLiteral("rbExDir_ImageDirGiven"));
    btnExDir_ImageDir = new PathEdit(group);
    btnExDir_ImageDir->setObjectName(QStringLiteral("btnExDir_ImageDir"));

    auto *given = new QHBoxLayout;
    given->addWidget(rbExDir_ImageDirGiven);
    given->addWidget(btnExDir_ImageDir, 1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbExDir_ImageDirSame);
    groupLayout->addWidget(rbExDir_ImageDirFix);
    groupLayout->addLayout(given);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(chkExDir_ImageCheck);
    layout->addWidget(group);
    layout->addStretch(1);

    connect(chkExDir_ImageCheck, &QCheckBox::toggled, this, &ExportDialog::UpdateMultiPageControls);
    for (QRadioButton *button : {rbExDir_ImageDirSame, rbExDir_ImageDirFix, rbExDir_ImageDirGiven})
        connect(button, &QRadioButton::toggled, this, &ExportDialog::UpdateGivenFolderControl);
    connect(btnExDir_ImageDir, &PathEdit::buttonClicked, this,
            [this] { btnExDir_ImageDirPropertiesButtonClick(btnExDir_ImageDir); });
    return tab;
}

void ExportDialog::FormCreate()
{
    if (parentWidget()) {
        // The bottom panel takes the colour of the main window's frame.
        QPalette palette = pnlBottom->palette();
        palette.setColor(QPalette::Window, parentWidget()->palette().color(QPalette::Window));
        pnlBottom->setPalette(palette);
    }
    try {
        FillCategoryCombo(m_dm, cbbExFile_DataCat, true, false);
        PreselectCategory();
        ReloadCategoryTree(m_dm, cxTreeView, m_treeReady);
    } catch (const StoreError &error) {
        m_prompter.information(caption(), error.text());
    }

    QString errorText;
    bool ok = LoadSettings(SettingsExport, errorText);
    if (ok)
        ok = ApplySettings();
    if (!ok)
        m_prompter.error(caption(), kInitFailed + MakerContactLines());

    openJobList();
}

void ExportDialog::PreselectCategory()
{
    if (m_mainCategoryId != 0)
        SelectComboByCategory(cbbExFile_DataCat, m_mainCategoryId);
    else if (cbbExFile_DataCat->count() > 0)
        cbbExFile_DataCat->setCurrentIndex(0);
}

void ExportDialog::openJobList()
{
    SqlGridModel &model = *m_jobs;
    model.setTable(QStringLiteral("ExFile"), jobColumns(), QStringLiteral("id"));
    model.setCheckColumn(QStringLiteral("导出图片"));
    model.setEditableColumns(jobColumns().mid(1));
    try {
        model.open(QString(), {}, QStringLiteral("id"));
    } catch (const StoreError &error) {
        m_prompter.information(caption(), error.text());
    }
    grdImfile->setModel(&model);
    for (int column = 0; column < model.columnCount(); ++column)
        grdImfile->setColumnHidden(column, !jobColumns().contains(model.headerData(column, Qt::Horizontal).toString(),
                                                                  Qt::CaseInsensitive));
    const int widths[] = {36, 250, 64, 210, 100};
    for (int column = 0; column < 5; ++column)
        grdImfile->setColumnWidth(column, widths[column]);
    connect(&model, &SqlGridModel::editFailed, this,
            [this](const QString &message) { m_prompter.information(caption(), message); });
}

void ExportDialog::refreshJobList()
{
    try {
        m_jobs->refresh();
    } catch (const StoreError &error) {
        m_prompter.information(caption(), error.text());
    }
}

// ---- settings

bool ExportDialog::ApplySettings()
{
    const AppSettings &s = appSettings();
    pgcExport->setCurrentIndex(s.ExportPageIndex);
    pgcExportDir->setCurrentIndex(s.ExportDirPageIndex);
    setComboIndex(cbbExFile_Type, s.ExFormat);
    chkExFile_DescDefine->setChecked(s.ExDescDefine);
    setComboIndex(cbbExFile_Range, s.ExRange);
    SetDefaultFileName();
    setComboIndex(cbbExFile_ImageDir, s.ExImageDir);
    chkExFile_ImageCheck->setChecked(s.ExImageCheck);
    setComboIndex(cbbExDir_Type, s.ExDir_Type);
    chkExDir_DescDefine->setChecked(s.ExDir_DescDefine);
    edtExDir_SubPreDef->setText(s.ExDir_SubPreDef);
    edtExDir_SubSufDef->setText(s.ExDir_SubSufDef);
    RgExDir_Range->setItemIndex(s.ExDir_Range);
    // The three come from three keys; at most one is checked, the first set
    // one wins, and none is checked when all three are clear.
    for (QRadioButton *button : {rbExDir_ImageDirSame, rbExDir_ImageDirFix, rbExDir_ImageDirGiven})
        button->setAutoExclusive(false);
    rbExDir_ImageDirSame->setChecked(s.ExDir_ImageDirSame);
    rbExDir_ImageDirFix->setChecked(s.ExDir_ImageDirFix && !s.ExDir_ImageDirSame);
    rbExDir_ImageDirGiven->setChecked(s.ExDir_ImageDirGiven && !s.ExDir_ImageDirSame && !s.ExDir_ImageDirFix);
    for (QRadioButton *button : {rbExDir_ImageDirSame, rbExDir_ImageDirFix, rbExDir_ImageDirGiven})
        button->setAutoExclusive(true);
    btnExDir_ImageDir->setText(s.ExDir_ImageDir);
    chkExDir_ImageCheck->setChecked(s.ExDir_ImageCheck);
    UpdateMultiPageControls();
    btnExDir->setText(s.ExDirName);
    UpdateSinglePageControls();
    UpdateMultiPageControls();
    return true;
}

bool ExportDialog::StoreSettings()
{
    AppSettings &s = appSettings();
    s.ExportPageIndex = pgcExport->currentIndex();
    s.ExportDirPageIndex = pgcExportDir->currentIndex();
    const QString file = btnExFile->text().trimmed();
    s.ExFilePath = FolderPart(file);
    s.ExFileName = FileNamePart(file);
    s.ExFormat = cbbExFile_Type->currentIndex();
    s.ExDescDefine = chkExFile_DescDefine->isChecked();
    s.ExRange = cbbExFile_Range->currentIndex();
    s.ExImageCheck = chkExFile_ImageCheck->isChecked();
    s.ExImageDir = cbbExFile_ImageDir->currentIndex();
    s.ExDirName = btnExDir->text();
    s.ExDir_SubPreDef = edtExDir_SubPreDef->text();
    s.ExDir_SubSufDef = edtExDir_SubSufDef->text();
    s.ExDir_ImageDir = btnExDir_ImageDir->text();
    s.ExDir_Type = cbbExDir_Type->currentIndex();
    s.ExDir_DescDefine = chkExDir_DescDefine->isChecked();
    s.ExDir_Range = RgExDir_Range->itemIndex();
    s.ExDir_ImageDirSame = rbExDir_ImageDirSame->isChecked();
    s.ExDir_ImageDirFix = rbExDir_ImageDirFix->isChecked();
    s.ExDir_ImageDirGiven = rbExDir_ImageDirGiven->isChecked();
    s.ExDir_ImageCheck = chkExDir_ImageCheck->isChecked();
    return true;
}

void ExportDialog::SetDefaultFileName()
{
    const AppSettings &s = appSettings();
    const QString name = DefaultExportFileName(s.ExFileName);
    if (!s.ExFilePath.isEmpty())
        btnExFile->setText(s.ExFilePath + name);
    else
        btnExFile->setText(JoinPath(QDir::currentPath(), name));
}

void ExportDialog::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    QString errorText;
    bool ok = StoreSettings();
    if (ok)
        ok = SaveSettings(SettingsExport, errorText);
    if (!ok)
        m_prompter.error(caption(), kSaveFailed + MakerContactLines());
}

void ExportDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void ExportDialog::closeEvent(QCloseEvent *event)
{
    if (m_exporting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    // A window closed while hidden never passes done(): save here too.
    if (event->isAccepted())
        FormClose();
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

void ExportDialog::UpdateSinglePageControls()
{
    chkExFile_DescDefine->setEnabled(cbbExFile_Type->currentIndex() == kFormatGeneral);
    if (cbbExFile_Type->currentIndex() == kFormatPaipai) {
        // Paipai keeps the pictures of a file in the folder named like it.
        cbbExFile_ImageDir->setCurrentIndex(PictureFolderSameName);
        cbbExFile_ImageDir->setEnabled(false);
    } else {
        cbbExFile_ImageDir->setEnabled(chkExFile_ImageCheck->isChecked());
    }
}

void ExportDialog::UpdateMultiPageControls()
{
    chkExDir_DescDefine->setEnabled(cbbExDir_Type->currentIndex() == kFormatGeneral);
    const bool paipai = cbbExDir_Type->currentIndex() == kFormatPaipai;
    if (paipai)
        rbExDir_ImageDirSame->setChecked(true);
    const bool enabled = !paipai && chkExDir_ImageCheck->isChecked();
    for (QRadioButton *button : {rbExDir_ImageDirSame, rbExDir_ImageDirFix, rbExDir_ImageDirGiven})
        button->setEnabled(enabled);
    UpdateGivenFolderControl();
}

void ExportDialog::UpdateGivenFolderControl()
{
    btnExDir_ImageDir->setEnabled(rbExDir_ImageDirGiven->isEnabled() && rbExDir_ImageDirGiven->isChecked());
}

// ---- file and folder choice

void ExportDialog::btnExFilePropertiesButtonClick()
{
    QString file = m_prompter.saveFileName(caption(), btnExFile->text(),
                                           QStringLiteral("逗号分隔符文件 (*.csv);;All Files (*.*)"));
    if (file.isEmpty())
        return;
    if (file.right(3).compare(QStringLiteral("csv"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".csv");
    btnExFile->setText(QDir::toNativeSeparators(file));
}

void ExportDialog::btnExDir_ImageDirPropertiesButtonClick(PathEdit *edit)
{
    const QString folder = m_prompter.folderName(caption(), edit->text());
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

// ---- export category list

void ExportDialog::btnAddCatClick()
{
    QList<Category> list;
    for (int i = 0; i < cxListView->topLevelItemCount(); ++i)
        list << static_cast<ExportListItem *>(cxListView->topLevelItem(i))->record;

    for (QTreeWidgetItemIterator it(cxTreeView, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const Category *category = CategoryOf(*it);
        if (!category)
            continue;
        const int result = CheckExportListCandidate(*category, list);
        if (result == 2) {
            // Listed categories under this one left the list: drop their items.
            for (int i = cxListView->topLevelItemCount() - 1; i >= 0; --i) {
                const int id = static_cast<ExportListItem *>(cxListView->topLevelItem(i))->record.id;
                const bool kept = std::any_of(list.cbegin(), list.cend(),
                                              [id](const Category &c) { return c.id == id; });
                if (!kept)
                    delete cxListView->takeTopLevelItem(i);
            }
        }
        if (result == 2 || result == 3) {
            list << *category;
            cxListView->addTopLevelItem(new ExportListItem((*it)->text(0), (*it)->icon(0), *category));
        }
    }
}

void ExportDialog::btnDelCatClick()
{
    for (int i = cxListView->topLevelItemCount() - 1; i >= 0; --i) {
        if (cxListView->topLevelItem(i)->isSelected())
            delete cxListView->takeTopLevelItem(i);
    }
}

QList<int> ExportDialog::exportListIds() const
{
    QList<int> ids;
    for (int i = 0; i < cxListView->topLevelItemCount(); ++i)
        ids << static_cast<ExportListItem *>(cxListView->topLevelItem(i))->record.id;
    return ids;
}

// ---- job list

void ExportDialog::cxButton3Click()
{
    ExportJobQuery query;
    query.prefix = edtExDir_SubPreDef->text().trimmed();
    query.suffix = edtExDir_SubSufDef->text().trimmed();
    query.outputFolder = btnExDir->text().trimmed();
    query.pictureMode = rbExDir_ImageDirSame->isChecked()  ? PictureFolderSameName
                        : rbExDir_ImageDirFix->isChecked() ? PictureFolderImages
                                                           : PictureFolderGiven;
    query.givenFolder = btnExDir_ImageDir->text().trimmed();
    query.pictures = chkExDir_ImageCheck->isChecked();
    query.jobRange = qMax(0, RgExDir_Range->itemIndex());
    for (int i = 0; i < cxListView->topLevelItemCount(); ++i)
        query.categories << static_cast<ExportListItem *>(cxListView->topLevelItem(i))->record;

    QString errorText;
    const bool ok = QueryExportJobs(m_dm, query, errorText);
    refreshJobList();
    if (!ok)
        m_prompter.information(caption(), errorText);
}

void ExportDialog::cxButton4Click()
{
    QString errorText;
    if (!ClearExportJobs(m_dm, errorText))
        m_prompter.information(caption(), errorText);
    refreshJobList();
}

// ---- export

void ExportDialog::cxButton1Click()
{
    if (m_exporting)
        return;
    if (pgcExport->currentWidget() == cxTabSheet2)
        ExportJobList();
    else
        ExportSingleFile();
}

void ExportDialog::cxButton2Click()
{
    reject();
}

void ExportDialog::setExporting(bool exporting)
{
    m_exporting = exporting;
    const QList<QPushButton *> buttons = {cxButton1, cxButton2, cxButton3, cxButton4, btnAddCat, btnDelCat};
    for (QPushButton *button : buttons)
        button->setEnabled(!exporting);
    for (PathEdit *edit : {btnExFile, btnExDir, btnExDir_ImageDir})
        edit->button()->setEnabled(!exporting);
    grdImfile->setEditTriggers(exporting ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::SelectedClicked);
}

void ExportDialog::ExportSingleFile()
{
    SingleExportRequest request;
    request.filePath = btnExFile->text();
    request.formatIndex = cbbExFile_Type->currentIndex();
    request.categoryChosen = cbbExFile_DataCat->currentIndex() >= 0;
    request.categoryId = cbbExFile_DataCat->currentData().value<CategoryComboItem>().id;
    request.rowRange = qMax(0, cbbExFile_Range->currentIndex());
    request.pictures = chkExFile_ImageCheck->isChecked();
    request.pictureFolder = cbbExFile_ImageDir->currentIndex() == PictureFolderImages ? PictureFolderImages
                                                                                      : PictureFolderSameName;
    request.descriptionFiles = chkExFile_DescDefine->isChecked();

    std::unique_ptr<ProgressDialog> progress;
    LazyProgressSink rows([&]() -> ProgressSink & {
        if (!progress) {
            progress = std::make_unique<ProgressDialog>(this);
            progress->setWindowTitle(BuildProgressCaption(false));
            progress->show();
        }
        return progress->rowSink();
    });

    Questions questions(*this);
    setExporting(true);
    ExportResult result;
    try {
        result = ::ExportSingleFile(m_dm, request, questions, rows);
    } catch (const StoreError &error) {
        result.outcome = ExportOutcome::Failed;
        result.message = error.text();
    }
    if (progress) {
        progress->close();
        progress.reset();
    }
    setExporting(false);

    switch (result.outcome) {
    case ExportOutcome::Refused:
        if (!request.categoryChosen) {
            m_prompter.information(caption(), result.message);
            cbbExFile_DataCat->setFocus();
        } else {
            m_prompter.information(m_mainCaption, result.message);
            btnExFile->setFocus();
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

void ExportDialog::ExportJobList()
{
    std::unique_ptr<JobProgressDialog> progress;
    auto window = [&]() -> JobProgressDialog & {
        if (!progress) {
            progress = std::make_unique<JobProgressDialog>(this);
            progress->setWindowTitle(BuildProgressCaption(false));
            progress->show();
        }
        return *progress;
    };
    LazyProgressSink jobs([&]() -> ProgressSink & { return window().jobSink(); });
    LazyProgressSink rows([&]() -> ProgressSink & { return window().rowSink(); });

    Questions questions(*this);
    setExporting(true);
    ExportResult result;
    try {
        result = ::ExportJobList(m_dm, cbbExDir_Type->currentIndex(), chkExDir_DescDefine->isChecked(), questions,
                                 jobs, rows);
    } catch (const StoreError &error) {
        result.outcome = ExportOutcome::Failed;
        result.message = error.text();
        m_prompter.error(caption(), ExportFailedMessage(result.message) + MakerContactLines());
    }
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
    case ExportOutcome::Cancelled:
    case ExportOutcome::Failed:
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
