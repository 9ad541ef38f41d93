#pragma once

#include "core/export/ExistingFileChoice.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class Database;
class PathEdit;
class Prompter;
class SqlGridModel;
class QCloseEvent;
class QShowEvent;

// The name of a new export file: the name itself when not empty, otherwise
// "download" + the time as YYYYMMDDHHmm + ".csv".
QString DefaultExportFileName(const QString &name, const QDateTime &now = QDateTime::currentDateTime());

// The export options window: one category into one file ("导出单个分类"), or
// several categories with their sub-categories into a folder tree through the
// export job list ExFile ("导出多个分类"). The writing itself is the export
// flows' (core/export/ExportFlows.h); the window gathers the choices, asks the
// questions, shows the progress and remembers its settings.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    // mainCaption is the main window's caption (some boxes carry it);
    // mainCategoryId the category selected in its tree, 0 when none is.
    ExportDialog(const Database &db, Prompter &prompter, const QString &mainCaption, int mainCategoryId,
                 QWidget *parent = nullptr);
    ~ExportDialog() override;

    // Asks the existing-file question of a job-list export and returns the
    // choice (0..6). The window asks through ExistingFileDialog; tests script it.
    using ExistingFileAsker = std::function<ExistingFileChoice(const QString &filePath)>;
    void setExistingFileAsker(ExistingFileAsker asker) { m_existingFileAsker = std::move(asker); }

    // True while an export runs (its buttons are disabled meanwhile).
    bool isExporting() const { return m_exporting; }

public slots:
    // "&E导出": the single category or the job list, by the page shown.
    void startExport();
    // "&Q查询导出文件": lists the chosen categories' files as export jobs.
    void buildJobList();
    // "&C清空": empties the job list.
    void clearJobList();
    // The file box's button: a save dialog for the export file.
    void chooseExportFile();

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class TestExportWindow;
    struct Ui;
    class Questions;
    class LazyProgressSink;

    QWidget *buildSinglePage();
    QWidget *buildMultiPage();
    QWidget *buildSubCategoryTab();
    QWidget *buildPictureTab();
    void buildButtonPanel();

    // Reading the stored choices when the window opens, writing them back
    // when it closes.
    void loadChoices();
    void saveChoices();
    bool applySettings();
    bool storeSettings();
    // The file box from the stored folder and name, else a time-stamped name
    // in the current folder.
    void proposeExportFileName();
    // The main window's category in the category box, else its first item.
    void preselectCategory();

    // Enable rules.
    void updateSinglePageControls();
    void updateMultiPageControls();
    void updateGivenFolderControl();

    // A folder dialog for edit, starting at its text.
    void chooseFolder(PathEdit *edit);

    void exportSingleCategory();
    void exportJobList();
    void openJobList();
    void refreshJobList();
    void setExporting(bool exporting);
    void askToOpenFolder(const QString &file);
    QString caption() const { return windowTitle(); }

    std::unique_ptr<Ui> m_ui;
    const Database &m_db;
    SqlGridModel *m_jobs; // the export job list ExFile
    Prompter &m_prompter;
    QString m_mainCaption;
    int m_mainCategoryId;
    bool m_exporting = false;
    bool m_closed = false;
    ExistingFileAsker m_existingFileAsker;
};
