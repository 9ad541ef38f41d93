#pragma once

#include "core/import/ImportFlows.h"

#include <QDialog>

class Prompter;
class SqlGridModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QGroupBox;
class PathEdit;
class Database;
class RadioGroupBox;

// The import window's caption for a data kind: the Paipai one for 3, the
// Taobao one otherwise.
QString ImportWindowCaption(int dataKind);

// The data kind a dropped path is imported with: 3 for a file whose header is
// Paipai Assistant's, 1 for any other .csv file (letter case ignored) and for
// a folder, 0 for anything else.
int DroppedImportKind(const QString &path);

// The import window: one CSV file into a new or an existing category, or a
// whole folder tree through the import job list ImFile. It is opened modally
// for a data kind (1 Taobao, 3 Paipai, 4 Youa) and released after closing;
// its choices are read from the settings file when it is made and written
// back when it closes.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    // caption: "导入数据选项—>请选择淘宝助理CSV文件(目录)导入" or the Paipai one.
    ImportDialog(Database &dm, Prompter &prompter, int dataKind, const QString &caption,
                   QWidget *parent = nullptr);
    ~ImportDialog() override;

    // The data kind the opener sets; the import may turn 1 into 2 (a Taobao
    // 5.x file) and the post-import sequence turns it back.
    int dataKind() const { return m_dataKind; }
    // The category the last import or folder query went into (0 before).
    int targetCategoryId() const { return m_targetCategoryId; }

    // The main window's category tree and its ready flag, reloaded after an
    // import, and the caption of its boxes.
    void setCategoryTree(QTreeWidget *tree, bool *treeReady);
    void setMainCaption(const QString &caption) { m_mainCaption = caption; }

    // A file or folder dropped on the main window: the page that takes it,
    // with the path filled in (a file also gets its picture folder proposed).
    void presetPath(const QString &path);

    // True while an import runs: the buttons are disabled and the window
    // cannot be closed.
    bool isImporting() const { return m_importing; }

    // Settings <-> controls. Apply stops at the first value no control can
    // take and reports false.
    bool ApplyImportSettings();
    void StoreImportSettings();
    // The checks before importing; each refusal shows its box and focuses the
    // control in question.
    bool CheckSingleFileInputs();
    bool CheckImportJobsNotEmpty();
    void EnableExistingCategoryChoice(bool enable);

    // Command handlers, named after their controls.
    void cxButton1Click(); // "&I导入"
    void cxButton3Click(); // "&Q查询导入文件"
    void cxButton4Click(); // "&C清空"
    void btnExFilePropertiesButtonClick();
    void btnImImageDirPropertiesButtonClick(PathEdit *box);

    // Pages and controls, named as on the form.
    QTabWidget *pgcImport;
    QWidget *cxTabSheet1; // "导入单个文件"
    QWidget *cxTabSheet2; // "导入整个目录"

    PathEdit *btnImFile;
    QCheckBox *chkImFile_ImageCheck;
    PathEdit *btnImFile_ImageDir;
    QGroupBox *GbImFile_Cat;
    QRadioButton *rbImFile_CatNew;
    QRadioButton *rbImFile_CatExi;
    QComboBox *cbbImFile_CatExi;
    QCheckBox *chkImFile_CatRep;

    PathEdit *btnImDir;
    QTabWidget *pgcImportDir;
    QLineEdit *edtImDir_SubPreDef;
    QLineEdit *edtImDir_SubSufDef;
    RadioGroupBox *RgImDir_Range;
    QCheckBox *chkImDir_ImageCheck;
    QGroupBox *GbImDir_ImageDir;
    QRadioButton *rbImDir_ImageDirSame;
    QRadioButton *rbImDir_ImageDirFix;
    QRadioButton *rbImDir_ImageDirGiven;
    PathEdit *btnImDir_ImageDir;
    QGroupBox *GbCat;
    QRadioButton *rbImDir_CatNew;
    QRadioButton *rbImDir_CatExi;
    QComboBox *cbbImDir_CatExi;
    QCheckBox *chkImDir_CatRep;
    QPushButton *cxButton3;
    QPushButton *cxButton4;
    QTableView *grdImfile;

    QWidget *pnlBottom;
    QPushButton *cxButton1; // "&I导入"
    QPushButton *cxButton2; // "&C取消"

public slots:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSingleFilePage();
    void buildFolderPage();
    void FormCreate();
    void FormClose();

    // Enable rules.
    void chkImImageCheckPropertiesChange();
    void chkImDir_ImageCheckPropertiesChange();
    void rbImDir_ImageDirClick();
    void rbImFile_CatClick();
    void rbImDir_CatClick();

    SingleFileImport singleFileRequest() const;
    ImportFolderQuery folderQuery() const;
    bool runSingleFile(QString &errorText);
    bool runJobList(QString &errorText);
    // Reloads the main window's tree and selects the imported category.
    void showImportedCategory();
    QString mainCaption() const;
    void setImporting(bool importing);
    void openJobList();
    void reopenJobList();

    Database &m_dm;
    SqlGridModel *m_jobs; // the import job list ImFile
    Prompter &m_prompter;
    QTreeWidget *m_tree = nullptr;
    bool *m_treeReady = nullptr;
    QString m_mainCaption;
    int m_dataKind = 1;
    int m_targetCategoryId = 0;
    int m_selectAfterImport = 0;
    bool m_importing = false;
    bool m_closed = false;
};
