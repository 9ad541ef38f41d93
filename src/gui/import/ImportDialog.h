#pragma once

#include "core/import/ImportFlows.h"

#include <QDialog>

#include <memory>
#include <optional>

class Database;
class PathEdit;
class Prompter;
class SqlGridModel;

// The import window's caption for a data kind: the Paipai one for 3, the
// Taobao one otherwise.
QString ImportWindowCaption(DataKind dataKind);

// The data kind a dropped path is imported with: Paipai for a file whose
// header is Paipai Assistant's, Taobao 4.x for any other .csv file (letter
// case ignored) and for a folder, none for anything else.
std::optional<DataKind> DroppedImportKind(const QString &path);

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
    ImportDialog(Database &db, Prompter &prompter, DataKind dataKind, const QString &caption,
                 QWidget *parent = nullptr);
    ~ImportDialog() override;

    // The data kind the opener sets; the import may turn 1 into 2 (a Taobao
    // 5.x file) and the post-import sequence turns it back.
    DataKind dataKind() const { return m_dataKind; }
    // The category the last import or folder query went into (0 before).
    int targetCategoryId() const { return m_targetCategoryId; }

    // The main window's caption, which some boxes carry.
    void setMainCaption(const QString &caption) { m_mainCaption = caption; }

    // A file or folder dropped on the main window: the page that takes it,
    // with the path filled in (a file also gets its picture folder proposed).
    void presetPath(const QString &path);

    // True while an import runs: the buttons are disabled and the window
    // cannot be closed.
    bool isImporting() const { return m_importing; }

signals:
    // An import succeeded: the category to show, that is the target category,
    // else the first job's category of a job list left from an earlier
    // opening. Emitted before the success box, while the window still counts
    // as importing.
    void categoryImported(int categoryId);

public slots:
    // "&I导入": the single file or the job list, by the page shown.
    void startImport();
    // "&Q查询导入文件": walks the chosen folder into the job list.
    void findImportFiles();
    // "&C清空": empties the job list.
    void clearJobList();
    // The file box's button: a file dialog for the CSV file.
    void chooseImportFile();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class TestImportWindow;
    struct Ui;

    void buildSingleFilePage();
    void buildFolderPage();
    void buildButtonPanel(QWidget *parent);
    void connectControls();

    // Reading the stored choices when the window opens, writing them back
    // when it closes.
    void loadChoices();
    void saveChoices();
    // Settings <-> controls. applySettings stops at the first value no
    // control can take and reports false.
    bool applySettings();
    void storeSettings();

    // Enable rules.
    void updateFilePictureControls();
    void updateFolderPictureControls();
    void updateGivenFolderControl();
    void updateFileCategoryControls();
    void updateFolderCategoryControls();
    void enableExistingCategoryChoice(bool enable);

    // A folder dialog for box, starting at its text.
    void chooseFolder(PathEdit *box);

    // The checks before importing; each refusal shows its box and focuses
    // the control in question.
    bool checkSingleFileInputs();
    bool checkJobListNotEmpty();
    // Before a job list runs again: when one of its files was imported into
    // its category already, asks whether to import it once more. False when
    // the user says no (or the store cannot tell).
    bool confirmImportingAgain();

    SingleFileImport singleFileRequest() const;
    ImportFolderQuery folderQuery() const;
    bool runSingleFile(QString &errorText, ImportReport &report);
    bool runJobList(QString &errorText, ImportReport &report);
    // The category of the first job in the list, 0 for an empty list.
    QString mainCaption() const;
    void setImporting(bool importing);
    void openJobList();
    void reopenJobList();

    std::unique_ptr<Ui> m_ui;
    Database &m_db;
    SqlGridModel *m_jobs; // the import job list ImFile
    Prompter &m_prompter;
    QString m_mainCaption;
    DataKind m_dataKind = KindTaobao4;
    int m_targetCategoryId = 0;
    int m_selectAfterImport = 0;
    bool m_importing = false;
    bool m_closed = false;
};
