#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class Prompter;
class SqlGridModel;
class QCloseEvent;
class QShowEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QWidget;
class PathEdit;
class Database;
class MainWindow;
class RadioGroupBox;

// The name of a new export file: the name itself when not empty, otherwise
// "download" + the time as YYYYMMDDHHmm + ".csv".
QString DefaultExportFileName(const QString &name, const QDateTime &now = QDateTime::currentDateTime());

// The export options window: one category into one file ("导出单个分类"), or
// several categories with their sub-categories into a folder tree through the
// export job list ExFile ("导出多个分类"). The writing itself is the export
// flows' (export/ExportFlows.h); the window gathers the choices, asks the
// questions, shows the progress and remembers its settings.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    // mainCaption is the main window's caption (some boxes carry it);
    // mainCategoryId the category selected in its tree, 0 when none is.
    ExportDialog(const Database &dm, Prompter &prompter, const QString &mainCaption, int mainCategoryId,
                   QWidget *parent = nullptr);
    ~ExportDialog() override;

    // Asks the existing-file question of a job-list export and returns the
    // choice (0..6). The window asks through ExistingFileDialog; tests script it.
    using ExistingFileAsker = std::function<int(const QString &filePath)>;
    void setExistingFileAsker(ExistingFileAsker asker) { m_existingFileAsker = std::move(asker); }

    // True while an export runs (its buttons are disabled meanwhile).
    bool isExporting() const { return m_exporting; }

    // The page "导出单个分类".
    QTabWidget *pgcExport;
    QWidget *cxTabSheet1;
    QWidget *cxTabSheet2;
    QComboBox *cbbExFile_Type;
    QCheckBox *chkExFile_DescDefine;
    QComboBox *cbbExFile_DataCat;
    QComboBox *cbbExFile_Range;
    PathEdit *btnExFile;
    QCheckBox *chkExFile_ImageCheck;
    QComboBox *cbbExFile_ImageDir;

    // The page "导出多个分类".
    QComboBox *cbbExDir_Type;
    QCheckBox *chkExDir_DescDefine;
    QTabWidget *pgcExportDir;
    QTreeWidget *cxTreeView;
    QPushButton *btnAddCat;
    QPushButton *btnDelCat;
    QTreeWidget *cxListView;
    QLineEdit *edtExDir_SubPreDef;
    QLineEdit *edtExDir_SubSufDef;
    RadioGroupBox *RgExDir_Range;
    QCheckBox *chkExDir_ImageCheck;
    QRadioButton *rbExDir_ImageDirSame;
    QRadioButton *rbExDir_ImageDirFix;
    QRadioButton *rbExDir_ImageDirGiven;
    PathEdit *btnExDir_ImageDir;
    PathEdit *btnExDir;
    QPushButton *cxButton3;
    QPushButton *cxButton4;
    QTableView *grdImfile;

    // The bottom panel.
    QWidget *pnlBottom;
    QPushButton *cxButton1;
    QPushButton *cxButton2;

    // Event handlers.
    void cxButton1Click();
    void cxButton2Click();
    void btnExFilePropertiesButtonClick();
    void btnExDir_ImageDirPropertiesButtonClick(PathEdit *edit);
    void btnAddCatClick();
    void btnDelCatClick();
    void cxButton3Click();
    void cxButton4Click();

    // Methods.
    void ExportSingleFile();
    void ExportJobList();
    void SetDefaultFileName();
    void UpdateSinglePageControls();
    void UpdateMultiPageControls();
    void UpdateGivenFolderControl();
    bool ApplySettings();
    bool StoreSettings();
    void PreselectCategory();

    // The category ids of the export category list, in list order.
    QList<int> exportListIds() const;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Questions;
    class LazyProgressSink;

    void FormCreate();
    void FormClose();
    QWidget *buildSinglePage();
    QWidget *buildMultiPage();
    QWidget *buildCategoryTab();
    QWidget *buildSubCategoryTab();
    QWidget *buildPictureTab();
    void openJobList();
    void refreshJobList();
    void setExporting(bool exporting);
    void askToOpenFolder(const QString &file);
    QString caption() const { return windowTitle(); }

    const Database &m_dm;
    SqlGridModel *m_jobs; // the export job list ExFile
    Prompter &m_prompter;
    QString m_mainCaption;
    int m_mainCategoryId;
    bool m_treeReady = false;
    bool m_exporting = false;
    bool m_closed = false;
    ExistingFileAsker m_existingFileAsker;
};
