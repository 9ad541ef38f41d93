#include "gui/import/ImportDialog.h"

#include "core/settings/AppSettings.h"
#include "core/import/CsvLayouts.h"
#include "core/import/CsvImport.h"
#include "core/import/ImportFlows.h"
#include "gui/JobProgressDialog.h"
#include "gui/ProgressDialog.h"
#include "gui/CategoryTree.h"
#include "gui/FormControls.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/SqlGridModel.h"
#include "core/store/Listings.h"
#include "core/util/FileUtils.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The texts of a failed settings read or write; the maker's contact lines
// follow them.
const QString &InitFailedText()
{
    static const QString text =
        QStringLiteral("初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
    return text;
}

const QString &SaveFailedText()
{
    static const QString text =
        QStringLiteral("保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
    return text;
}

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
    if (flag) {
        button->setChecked(true);
        return;
    }
    if (!button->isChecked())
        return;
    QButtonGroup *group = button->group();
    if (group)
        group->setExclusive(false);
    else
        button->setAutoExclusive(false);
    button->setChecked(false);
    if (group)
        group->setExclusive(true);
    else
        button->setAutoExclusive(true);
}

// The columns of the job grid, in the order it shows them.
const QStringList &JobGridColumns()
{
    static const QStringList columns = {QStringLiteral("ID"),   QStringLiteral("文件路径"),
                                        QStringLiteral("导入图片"), QStringLiteral("图片路径"),
                                        QStringLiteral("分类"),   QStringLiteral("上层分类")};
    return columns;
}

bool setPageIndex(QTabWidget *pages, int index)
{
    if (index < 0 || index >= pages->count())
        return false;
    pages->setCurrentIndex(index);
    return true;
}

} // namespace

QString ImportWindowCaption(int dataKind)
{
    return dataKind == KindPaipai ? QStringLiteral("导入数据选项—>请选择拍拍助理CSV文件(目录)导入")
                                  : QStringLiteral("导入数据选项—>请选择淘宝助理CSV文件(目录)导入");
}

int DroppedImportKind(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return KindTaobao4;
    if (!info.isFile() || !HasFileExt(path, QStringLiteral(".csv")))
        return 0;
    // The header lies in the first block of a UTF-16LE file after its mark.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KindTaobao4;
    const QByteArray bytes = file.read(CsvReadBlockBytes);
    if (!bytes.startsWith("\xFF\xFE"))
        return KindTaobao4;
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    const QString block = utf16.decode(bytes.mid(2));
    if (ReadCsvHeader(block, KindPaipai).status == CsvHeaderInfo::Ok
        && ReadCsvHeader(block, KindTaobao4).status != CsvHeaderInfo::Ok)
        return KindPaipai;
    return KindTaobao4;
}

ImportDialog::ImportDialog(Database &dm, Prompter &prompter, int dataKind, const QString &caption,
                               QWidget *parent)
    : QDialog(parent), m_dm(dm), m_jobs(new SqlGridModel(dm, this)), m_prompter(prompter), m_dataKind(dataKind)
{
    setObjectName(QStringLiteral("IMportDataFrm"));
    setWindowTitle(caption);
    setModal(true);

    pgcImport = new QTabWidget(this);
    pgcImport->setObjectName(QStringLiteral("pgcImport"));
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    pgcImport->addTab(cxTabSheet1, QStringLiteral("导入单个文件"));
    pgcImport->addTab(cxTabSheet2, QStringLiteral("导入整个目录"));
    buildSingleFilePage();
    buildFolderPage();

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    if (parent) {
        // The bottom panel takes the colour of the main window's splitters.
        QPalette palette = pnlBottom->palette();
        palette.setColor(QPalette::Window, parent->window()->palette().color(QPalette::Window));
        pnlBottom->setPalette(palette);
    }
    cxButton1 = new QPushButton(QStringLiteral("&I导入"), pnlBottom);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("&C取消"), pnlBottom);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton *button : {cxButton1, cxButton2})
        button->setAutoDefault(false);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch();
    bottom->addWidget(cxButton1);
    bottom->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(pgcImport, 1);
    layout->addWidget(pnlBottom);

    connect(cxButton1, &QPushButton::clicked, this, &ImportDialog::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton3, &QPushButton::clicked, this, &ImportDialog::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &ImportDialog::cxButton4Click);
    connect(btnImFile, &PathEdit::buttonClicked, this, &ImportDialog::btnExFilePropertiesButtonClick);
    for (PathEdit *box : {btnImFile_ImageDir, btnImDir, btnImDir_ImageDir})
        connect(box, &PathEdit::buttonClicked, this, [this, box] { btnImImageDirPropertiesButtonClick(box); });
    connect(chkImFile_ImageCheck, &QCheckBox::toggled, this, &ImportDialog::chkImImageCheckPropertiesChange);
    connect(chkImDir_ImageCheck, &QCheckBox::toggled, this, &ImportDialog::chkImDir_ImageCheckPropertiesChange);
    for (QRadioButton *button : {rbImDir_ImageDirSame, rbImDir_ImageDirFix, rbImDir_ImageDirGiven})
        connect(button, &QRadioButton::toggled, this, &ImportDialog::rbImDir_ImageDirClick);
    for (QRadioButton *button : {rbImFile_CatNew, rbImFile_CatExi})
        connect(button, &QRadioButton::toggled, this, &ImportDialog::rbImFile_CatClick);
    for (QRadioButton *button : {rbImDir_CatNew, rbImDir_CatExi})
        connect(button, &QRadioButton::toggled, this, &ImportDialog::rbImDir_CatClick);

    resize(700, 600);
    FormCreate();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::buildSingleFilePage()
{
    QWidget *page = cxTabSheet1;
    btnImFile = new PathEdit(page);
    btnImFile->setObjectName(QStringLiteral("btnImFile"));
    chkImFile_ImageCheck = new QCheckBox(QStringLiteral("导入图片"), page);
    chkImFile_ImageCheck->setObjectName(QStringLiteral("chkImFile_ImageCheck"));
    chkImFile_ImageCheck->setChecked(true);
    btnImFile_ImageDir = new PathEdit(page);
    btnImFile_ImageDir->setObjectName(QStringLiteral("btnImFile_ImageDir"));

    GbImFile_Cat = new QGroupBox(QStringLiteral("第二步：请选择数据导入到哪个分类"), page);
    GbImFile_Cat->setObjectName(QStringLiteral("GbImFile_Cat"));
    rbImFile_CatNew = new QRadioButton(QStringLiteral("自动生成新的分类"), GbImFile_Cat);
    rbImFile_CatNew->setObjectName(QStringLiteral("rbImFile_CatNew"));
    rbImFile_CatNew->setChecked(true);
    rbImFile_CatExi = new QRadioButton(QStringLiteral("选择已有的分类"), GbImFile_Cat);
    rbImFile_CatExi->setObjectName(QStringLiteral("rbImFile_CatExi"));
    cbbImFile_CatExi = new QComboBox(GbImFile_Cat);
    cbbImFile_CatExi->setObjectName(QStringLiteral("cbbImFile_CatExi"));
    cbbImFile_CatExi->setMinimumContentsLength(30);
    chkImFile_CatRep = new QCheckBox(QStringLiteral("使用新的分类名称覆盖已有分类的名称"), GbImFile_Cat);
    chkImFile_CatRep->setObjectName(QStringLiteral("chkImFile_CatRep"));
    auto *catLayout = new QGridLayout(GbImFile_Cat);
    catLayout->addWidget(rbImFile_CatNew, 0, 0, 1, 2);
    catLayout->addWidget(rbImFile_CatExi, 1, 0);
    catLayout->addWidget(cbbImFile_CatExi, 1, 1);
    catLayout->addWidget(chkImFile_CatRep, 2, 1);
    catLayout->setColumnStretch(1, 1);

    auto *fileBox = new QGroupBox(QStringLiteral("第一步：导入文件名"), page);
    auto *fileLayout = new QGridLayout(fileBox);
    fileLayout->addWidget(btnImFile, 0, 0, 1, 2);
    fileLayout->addWidget(chkImFile_ImageCheck, 1, 0);
    fileLayout->addWidget(btnImFile_ImageDir, 1, 1);
    fileLayout->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fileBox);
    layout->addWidget(GbImFile_Cat);
    layout->addStretch();
}

void ImportDialog::buildFolderPage()
{
    QWidget *page = cxTabSheet2;
    btnImDir = new PathEdit(page);
    btnImDir->setObjectName(QStringLiteral("btnImDir"));
    auto *stepOne = new QGroupBox(QStringLiteral("第一步：选择导入目录"), page);
    auto *stepOneLayout = new QHBoxLayout(stepOne);
    stepOneLayout->addWidget(btnImDir);

    pgcImportDir = new QTabWidget(page);
    pgcImportDir->setObjectName(QStringLiteral("pgcImportDir"));

    // Tab "子目录选项": names of sub-folders and the range of the walk.
    auto *subTab = new QWidget;
    edtImDir_SubPreDef = new QLineEdit(subTab);
    edtImDir_SubPreDef->setObjectName(QStringLiteral("edtImDir_SubPreDef"));
    edtImDir_SubSufDef = new QLineEdit(QStringLiteral("_子目录"), subTab);
    edtImDir_SubSufDef->setObjectName(QStringLiteral("edtImDir_SubSufDef"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(makeLabel(QStringLiteral("子目录名称格式:"), subTab));
    nameRow->addWidget(edtImDir_SubPreDef, 1);
    nameRow->addWidget(makeLabel(QStringLiteral("+"), subTab));
    nameRow->addWidget(makeLabel(QStringLiteral("子分类名称"), subTab));
    nameRow->addWidget(makeLabel(QStringLiteral("+"), subTab));
    nameRow->addWidget(edtImDir_SubSufDef, 1);
    auto *note = makeLabel(QStringLiteral("说明：程序会将子目录导入到子分类，请指定子目录名称格式！"), subTab);
    note->setObjectName(QStringLiteral("lblImDir_SubNote"));
    RgImDir_Range = new RadioGroupBox(QStringLiteral("选择导入范围"),
                                    {QStringLiteral("导入所有目录的文件"), QStringLiteral("只导入主目录的文件"),
                                     QStringLiteral("只导入子目录的文件")},
                                    subTab);
    RgImDir_Range->setObjectName(QStringLiteral("RgImDir_Range"));
    RgImDir_Range->setItemIndex(0);
    auto *subLayout = new QVBoxLayout(subTab);
    subLayout->addLayout(nameRow);
    subLayout->addWidget(note);
    subLayout->addWidget(RgImDir_Range);
    pgcImportDir->addTab(subTab, QStringLiteral("子目录选项"));

    // Tab "图片选项": whether and from where pictures come.
    auto *pictureTab = new QWidget;
    chkImDir_ImageCheck = new QCheckBox(QStringLiteral("是否导入图片"), pictureTab);
    chkImDir_ImageCheck->setObjectName(QStringLiteral("chkImDir_ImageCheck"));
    chkImDir_ImageCheck->setChecked(true);
    GbImDir_ImageDir = new QGroupBox(QStringLiteral("图片路径设置"), pictureTab);
    GbImDir_ImageDir->setObjectName(QStringLiteral("GbImDir_ImageDir"));
    rbImDir_ImageDirSame = new QRadioButton(QStringLiteral("与CSV文件同目录同名"), GbImDir_ImageDir);
    rbImDir_ImageDirSame->setObjectName(QStringLiteral("rbImDir_ImageDirSame"));
    rbImDir_ImageDirSame->setChecked(true);
    rbImDir_ImageDirFix = new QRadioButton(QStringLiteral("与CSV文件同目录，名字为images"), GbImDir_ImageDir);
    rbImDir_ImageDirFix->setObjectName(QStringLiteral("rbImDir_ImageDirFix"));
    rbImDir_ImageDirGiven = new QRadioButton(QStringLiteral("指定目录"), GbImDir_ImageDir);
    rbImDir_ImageDirGiven->setObjectName(QStringLiteral("rbImDir_ImageDirGiven"));
    auto *pictureGroup = new QButtonGroup(GbImDir_ImageDir);
    for (QRadioButton *button : {rbImDir_ImageDirSame, rbImDir_ImageDirFix, rbImDir_ImageDirGiven})
        pictureGroup->addButton(button);
    btnImDir_ImageDir = new PathEdit(GbImDir_ImageDir);
    btnImDir_ImageDir->setObjectName(QStringLiteral("btnImDir_ImageDir"));
    auto *pictureGroupLayout = new QGridLayout(GbImDir_ImageDir);
    pictureGroupLayout->addWidget(rbImDir_ImageDirSame, 0, 0, 1, 2);
    pictureGroupLayout->addWidget(rbImDir_ImageDirFix, 1, 0, 1, 2);
    pictureGroupLayout->addWidget(rbImDir_ImageDirGiven, 2, 0);
    pictureGroupLayout->addWidget(btnImDir_ImageDir, 2, 1);
    pictureGroupLayout->setColumnStretch(1, 1);
    auto *pictureLayout = new QVBoxLayout(pictureTab);
    pictureLayout->addWidget(chkImDir_ImageCheck);
    pictureLayout->addWidget(GbImDir_ImageDir);
    pictureLayout->addStretch();
    pgcImportDir->addTab(pictureTab, QStringLiteral("图片选项"));

    // Step two: the root category of the walk.
    GbCat = new QGroupBox(QStringLiteral("第二步：选择导入分类"), page);
    GbCat->setObjectName(QStringLiteral("GbCat"));
    rbImDir_CatNew = new QRadioButton(QStringLiteral("自动生成新的分类"), GbCat);
    rbImDir_CatNew->setObjectName(QStringLiteral("rbImDir_CatNew"));
    rbImDir_CatNew->setChecked(true);
    rbImDir_CatExi = new QRadioButton(QStringLiteral("选择已有的分类"), GbCat);
    rbImDir_CatExi->setObjectName(QStringLiteral("rbImDir_CatExi"));
    cbbImDir_CatExi = new QComboBox(GbCat);
    cbbImDir_CatExi->setObjectName(QStringLiteral("cbbImDir_CatExi"));
    cbbImDir_CatExi->setMinimumContentsLength(30);
    chkImDir_CatRep = new QCheckBox(QStringLiteral("使用新的分类名称覆盖已有分类的名称"), GbCat);
    chkImDir_CatRep->setObjectName(QStringLiteral("chkImDir_CatRep"));
    auto *catLayout = new QGridLayout(GbCat);
    catLayout->addWidget(rbImDir_CatNew, 0, 0, 1, 2);
    catLayout->addWidget(rbImDir_CatExi, 1, 0);
    catLayout->addWidget(cbbImDir_CatExi, 1, 1);
    catLayout->addWidget(chkImDir_CatRep, 2, 1);
    catLayout->setColumnStretch(1, 1);

    // Step three: build or empty the job list, which the grid shows.
    auto *stepThree = new QGroupBox(QStringLiteral("第三步："), page);
    cxButton3 = new QPushButton(QStringLiteral("&Q查询导入文件"), stepThree);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton4 = new QPushButton(QStringLiteral("&C清空"), stepThree);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    for (QPushButton *button : {cxButton3, cxButton4})
        button->setAutoDefault(false);
    auto *gridNote = makeLabel(QStringLiteral("结过上面设置后，导入将根据下面表格的设置，可以修改导入信息"), stepThree);
    grdImfile = new QTableView(stepThree);
    grdImfile->setObjectName(QStringLiteral("grdImfile"));
    grdImfile->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grdImfile->verticalHeader()->setDefaultSectionSize(22);
    grdImfile->verticalHeader()->hide();
    grdImfile->horizontalHeader()->setStretchLastSection(true);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(cxButton3);
    buttonsRow->addWidget(cxButton4);
    buttonsRow->addStretch();
    auto *stepThreeLayout = new QVBoxLayout(stepThree);
    stepThreeLayout->addLayout(buttonsRow);
    stepThreeLayout->addWidget(gridNote);
    stepThreeLayout->addWidget(grdImfile, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(pgcImportDir, 3);
    top->addWidget(GbCat, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(stepOne);
    layout->addLayout(top);
    layout->addWidget(stepThree, 1);
}

// ---- creation and closing

void ImportDialog::FormCreate()
{
    // The stored choices replace the design ones (the suffix box's "_子目录"
    // too, even by an empty text).
    QString errorText;
    if (!LoadSettings(SettingsImport, errorText) || !ApplyImportSettings())
        m_prompter.error(windowTitle(), InitFailedText() + MakerContactLines());

    // Neither combo has a choice made when the window opens.
    try {
        FillCategoryCombo(m_dm, cbbImFile_CatExi, false, false);
        FillCategoryCombo(m_dm, cbbImDir_CatExi, false, true);
    } catch (const StoreError &error) {
        m_prompter.error(windowTitle(), error.text());
    }
    cbbImFile_CatExi->setCurrentIndex(-1);
    cbbImDir_CatExi->setCurrentIndex(-1);
    EnableExistingCategoryChoice(cbbImFile_CatExi->count() > 0);

    openJobList();
    m_targetCategoryId = 0;
}

void ImportDialog::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_jobs->close();
    StoreImportSettings();
    QString errorText;
    if (!SaveSettings(SettingsImport, errorText))
        m_prompter.error(windowTitle(), SaveFailedText() + MakerContactLines());
}

void ImportDialog::done(int result)
{
    if (m_importing)
        return;
    FormClose();
    QDialog::done(result);
}

void ImportDialog::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- settings

bool ImportDialog::ApplyImportSettings()
{
    const AppSettings &s = appSettings();
    if (!setPageIndex(pgcImport, s.ImportPageIndex) || !setPageIndex(pgcImportDir, s.ImportDirPageIndex))
        return false;
    (s.ImCatSel == 0 ? rbImFile_CatNew : rbImFile_CatExi)->setChecked(true);
    rbImFile_CatClick();
    chkImFile_CatRep->setChecked(s.ImRepCat);
    btnImFile->setText(s.ImFileName);
    btnImFile_ImageDir->setText(s.ImImageDir);
    chkImFile_ImageCheck->setChecked(s.ImImageCheck);
    chkImImageCheckPropertiesChange();
    (s.ImDir_CatSel == 0 ? rbImDir_CatNew : rbImDir_CatExi)->setChecked(true);
    rbImDir_CatClick();
    chkImDir_CatRep->setChecked(s.ImDir_CatRep);
    btnImDir->setText(s.ImDirName);
    edtImDir_SubPreDef->setText(s.ImDir_SubPreDef);
    edtImDir_SubSufDef->setText(s.ImDir_SubSufDef);
    if (!RgImDir_Range->setItemIndex(s.ImDir_Range))
        return false;
    setRadioFlag(rbImDir_ImageDirSame, s.ImDir_ImageDirSame);
    setRadioFlag(rbImDir_ImageDirFix, s.ImDir_ImageDirFix);
    setRadioFlag(rbImDir_ImageDirGiven, s.ImDir_ImageDirGiven);
    btnImDir_ImageDir->setText(s.ImDir_ImageDir);
    chkImDir_ImageCheck->setChecked(s.ImDir_ImageCheck);
    chkImDir_ImageCheckPropertiesChange();
    return true;
}

void ImportDialog::StoreImportSettings()
{
    AppSettings &s = appSettings();
    s.ImportPageIndex = pgcImport->currentIndex();
    s.ImportDirPageIndex = pgcImportDir->currentIndex();
    s.ImCatSel = rbImFile_CatNew->isChecked() ? 0 : 1;
    s.ImRepCat = chkImFile_CatRep->isChecked();
    s.ImFileName = btnImFile->text();
    s.ImImageCheck = chkImFile_ImageCheck->isChecked();
    s.ImImageDir = btnImFile_ImageDir->text();
    s.ImDirName = btnImDir->text();
    s.ImDir_SubPreDef = edtImDir_SubPreDef->text();
    s.ImDir_SubSufDef = edtImDir_SubSufDef->text();
    s.ImDir_ImageDir = btnImDir_ImageDir->text();
    s.ImDir_CatSel = rbImDir_CatNew->isChecked() ? 0 : 1;
    s.ImDir_Range = RgImDir_Range->itemIndex();
    s.ImDir_CatRep = chkImDir_CatRep->isChecked();
    s.ImDir_ImageDirSame = rbImDir_ImageDirSame->isChecked();
    s.ImDir_ImageDirFix = rbImDir_ImageDirFix->isChecked();
    s.ImDir_ImageDirGiven = rbImDir_ImageDirGiven->isChecked();
    s.ImDir_ImageCheck = chkImDir_ImageCheck->isChecked();
}

// ---- enable rules

void ImportDialog::chkImImageCheckPropertiesChange()
{
    btnImFile_ImageDir->setEnabled(chkImFile_ImageCheck->isChecked());
}

void ImportDialog::chkImDir_ImageCheckPropertiesChange()
{
    const bool on = chkImDir_ImageCheck->isChecked();
    GbImDir_ImageDir->setEnabled(on);
    for (QRadioButton *button : {rbImDir_ImageDirSame, rbImDir_ImageDirFix, rbImDir_ImageDirGiven})
        button->setEnabled(on);
    rbImDir_ImageDirClick();
}

void ImportDialog::rbImDir_ImageDirClick()
{
    btnImDir_ImageDir->setEnabled(rbImDir_ImageDirGiven->isChecked());
}

void ImportDialog::rbImFile_CatClick()
{
    const bool existing = rbImFile_CatExi->isChecked();
    cbbImFile_CatExi->setEnabled(existing);
    chkImFile_CatRep->setEnabled(existing);
}

void ImportDialog::rbImDir_CatClick()
{
    const bool existing = rbImDir_CatExi->isChecked();
    cbbImDir_CatExi->setEnabled(existing);
    chkImDir_CatRep->setEnabled(existing);
}

void ImportDialog::EnableExistingCategoryChoice(bool enable)
{
    rbImFile_CatExi->setEnabled(enable);
    rbImFile_CatClick();
}

// ---- file and folder choice

void ImportDialog::btnExFilePropertiesButtonClick()
{
    QString name = m_prompter.openFileName(windowTitle(), btnImFile->text(),
                                           QStringLiteral("逗号分隔符文件 (*.csv);;All Files (*.*)"));
    if (name.isEmpty())
        return;
    if (name.right(3).toUpper() != QStringLiteral("CSV"))
        name += QStringLiteral(".csv");
    btnImFile->setText(name);
    btnImFile_ImageDir->setText(ProposedPictureFolder(name));
}

void ImportDialog::btnImImageDirPropertiesButtonClick(PathEdit *box)
{
    const QString folder = m_prompter.folderName(windowTitle(), box->text());
    if (!folder.isEmpty())
        box->setText(folder);
}

void ImportDialog::presetPath(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        pgcImport->setCurrentWidget(cxTabSheet2);
        btnImDir->setText(QDir::toNativeSeparators(path));
        return;
    }
    pgcImport->setCurrentWidget(cxTabSheet1);
    btnImFile->setText(QDir::toNativeSeparators(path));
    btnImFile_ImageDir->setText(ProposedPictureFolder(btnImFile->text()));
}

// ---- checks

bool ImportDialog::CheckSingleFileInputs()
{
    ImportInput input = ImportInput::None;
    const QString text = ::CheckSingleFileInputs(singleFileRequest(), &input);
    if (text.isEmpty())
        return true;
    switch (input) {
    case ImportInput::ExistingCategory:
        m_prompter.information(windowTitle(), text);
        cbbImFile_CatExi->setFocus();
        break;
    case ImportInput::PictureFolder:
        m_prompter.information(mainCaption(), text);
        btnImFile_ImageDir->setFocus();
        break;
    default:
        m_prompter.information(mainCaption(), text);
        btnImFile->setFocus();
        break;
    }
    return false;
}

bool ImportDialog::CheckImportJobsNotEmpty()
{
    if (::CheckImportJobsNotEmpty(m_dm))
        return true;
    m_prompter.information(windowTitle(), NoImportJobsText());
    return false;
}

SingleFileImport ImportDialog::singleFileRequest() const
{
    SingleFileImport request;
    request.filePath = btnImFile->text();
    request.importPictures = chkImFile_ImageCheck->isChecked();
    request.pictureFolder = btnImFile_ImageDir->text();
    request.newCategory = !rbImFile_CatExi->isChecked();
    if (cbbImFile_CatExi->currentIndex() >= 0) {
        const CategoryComboItem item = cbbImFile_CatExi->currentData().value<CategoryComboItem>();
        request.existingCategoryId = item.id;
        request.existingCategoryName = item.name;
    }
    request.renameCategory = chkImFile_CatRep->isChecked();
    return request;
}

ImportFolderQuery ImportDialog::folderQuery() const
{
    ImportFolderQuery query;
    query.folder = btnImDir->text();
    query.prefix = edtImDir_SubPreDef->text();
    query.suffix = edtImDir_SubSufDef->text();
    query.jobRange = RgImDir_Range->itemIndex();
    query.importPictures = chkImDir_ImageCheck->isChecked();
    query.pictureMode = rbImDir_ImageDirSame->isChecked()  ? PictureFolderSameName
                        : rbImDir_ImageDirFix->isChecked() ? PictureFolderImages
                                                           : PictureFolderGiven;
    query.givenPictureFolder = btnImDir_ImageDir->text();
    query.newCategory = !rbImDir_CatExi->isChecked();
    if (cbbImDir_CatExi->currentIndex() >= 0) {
        const CategoryComboItem item = cbbImDir_CatExi->currentData().value<CategoryComboItem>();
        query.existingCategoryId = item.id;
        query.existingCategoryName = item.name;
    }
    query.renameCategory = chkImDir_CatRep->isChecked();
    return query;
}

// ---- commands

void ImportDialog::cxButton1Click()
{
    if (m_importing)
        return;
    const bool folderPage = pgcImport->currentWidget() == cxTabSheet2;
    QString errorText;
    bool ok = false;
    try {
        if (folderPage ? !CheckImportJobsNotEmpty() : !CheckSingleFileInputs())
            return;
        setImporting(true);
        ok = folderPage ? runJobList(errorText) : runSingleFile(errorText);
        if (ok)
            ok = RunPostImport(m_dm, m_targetCategoryId, m_dataKind, errorText);
        if (ok)
            showImportedCategory();
    } catch (const StoreError &error) {
        ok = false;
        errorText = error.text();
    }
    setImporting(false);
    if (!ok) {
        m_prompter.error(windowTitle(), ImportFailedMessage(errorText) + MakerContactLines());
        return;
    }
    m_prompter.information(windowTitle(), ImportSucceededText());
    accept();
}

bool ImportDialog::runSingleFile(QString &errorText)
{
    ProgressDialog progress(this);
    progress.setWindowTitle(BuildProgressCaption(true));
    progress.show();
    const bool ok = ImportSingleFile(m_dm, singleFileRequest(), m_dataKind, m_targetCategoryId,
                                     progress.rowSink(), errorText);
    progress.close();
    return ok;
}

bool ImportDialog::runJobList(QString &errorText)
{
    // With a list left from an earlier opening of the window there is no
    // target category: the tree then selects the first job's category.
    if (m_targetCategoryId == 0)
        m_selectAfterImport = m_dm.scalar(QStringLiteral("SELECT cID FROM ImFile ORDER BY ID LIMIT 1")).toInt();
    JobProgressDialog progress(this);
    progress.setWindowTitle(BuildProgressCaption(true));
    progress.show();
    const bool ok = ImportJobList(m_dm, m_dataKind, progress.jobSink(), progress.rowSink(), errorText);
    progress.close();
    return ok;
}

void ImportDialog::showImportedCategory()
{
    if (!m_tree || !m_treeReady)
        return;
    ReloadCategoryTree(m_dm, m_tree, *m_treeReady);
    SelectCategoryNode(m_targetCategoryId != 0 ? m_targetCategoryId : m_selectAfterImport, m_tree);
}

void ImportDialog::cxButton3Click()
{
    if (rbImDir_CatExi->isChecked() && cbbImDir_CatExi->currentIndex() < 0) {
        m_prompter.information(windowTitle(), ChooseExistingCategoryText());
        cbbImDir_CatExi->setFocus();
        return;
    }
    // A failed walk shows nothing: whatever it stored before stays.
    QString errorText;
    if (QueryImportFolder(m_dm, folderQuery(), m_targetCategoryId, errorText))
        reopenJobList();
}

void ImportDialog::cxButton4Click()
{
    QString errorText;
    ClearImportJobs(m_dm, errorText);
    reopenJobList();
}

void ImportDialog::openJobList()
{
    SqlGridModel &jobs = *m_jobs;
    jobs.setTable(QStringLiteral("ImFile"), JobGridColumns(), QStringLiteral("ID"));
    jobs.setCheckColumn(QStringLiteral("导入图片"));
    jobs.setEditableColumns(JobGridColumns().mid(1));
    grdImfile->setModel(&jobs);
    connect(&jobs, &SqlGridModel::editFailed, this,
            [this](const QString &message) { m_prompter.error(windowTitle(), message); });
    reopenJobList();
    // Only the six job columns are shown; cID steers the import unseen.
    for (int column = int(JobGridColumns().size()); column < jobs.columnCount(); ++column)
        grdImfile->setColumnHidden(column, true);
    grdImfile->setColumnWidth(0, 40);
    grdImfile->setColumnWidth(1, 220);
    grdImfile->setColumnWidth(2, 60);
    grdImfile->setColumnWidth(3, 160);
}

void ImportDialog::reopenJobList()
{
    try {
        m_jobs->open(QString(), {}, QStringLiteral("ID"));
    } catch (const StoreError &error) {
        m_prompter.error(windowTitle(), error.text());
    }
}

void ImportDialog::setCategoryTree(QTreeWidget *tree, bool *treeReady)
{
    m_tree = tree;
    m_treeReady = treeReady;
}

QString ImportDialog::mainCaption() const
{
    if (!m_mainCaption.isEmpty())
        return m_mainCaption;
    if (parentWidget())
        return parentWidget()->window()->windowTitle();
    return windowTitle();
}

void ImportDialog::setImporting(bool importing)
{
    m_importing = importing;
    for (QPushButton *button : {cxButton1, cxButton2, cxButton3, cxButton4})
        button->setEnabled(!importing);
    // The pages too: the run has read its inputs, and the job grid must not
    // change under the job loop.
    pgcImport->setEnabled(!importing);
}
