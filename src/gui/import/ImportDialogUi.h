#pragma once

#include "gui/import/ImportDialog.h"

#include <QList>

class JobListView;
class PathEdit;
class RadioGroupBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The controls of the import window, owned by their parents in it.
struct ImportDialog::Ui
{
    QTabWidget *pages = nullptr;
    QWidget *singleFilePage = nullptr; // "导入单个文件"
    QWidget *folderPage = nullptr;     // "导入整个目录"

    // The single-file page.
    PathEdit *filePathEdit = nullptr;
    QCheckBox *importPicturesCheck = nullptr;
    PathEdit *pictureFolderEdit = nullptr;
    QGroupBox *fileCategoryBox = nullptr;
    QRadioButton *fileNewCategoryRadio = nullptr;
    QRadioButton *fileExistingCategoryRadio = nullptr;
    QComboBox *fileCategoryCombo = nullptr;
    QCheckBox *fileRenameCategoryCheck = nullptr;

    // The folder page.
    PathEdit *folderPathEdit = nullptr;
    QTabWidget *folderOptionTabs = nullptr;
    QLineEdit *subFolderPrefixEdit = nullptr;
    QLineEdit *subFolderSuffixEdit = nullptr;
    RadioGroupBox *folderRangeGroup = nullptr;
    QCheckBox *folderPicturesCheck = nullptr;
    QGroupBox *folderPictureBox = nullptr;
    QRadioButton *pictureSameNameRadio = nullptr;
    QRadioButton *pictureImagesRadio = nullptr;
    QRadioButton *pictureGivenRadio = nullptr;
    PathEdit *givenPictureFolderEdit = nullptr;
    // Where the pictures are: beside the file in the folder named like it,
    // in "images" beside it, or in the given folder.
    QList<QRadioButton *> pictureFolderRadios() const
    {
        return {pictureSameNameRadio, pictureImagesRadio, pictureGivenRadio};
    }
    QGroupBox *folderCategoryBox = nullptr;
    QRadioButton *folderNewCategoryRadio = nullptr;
    QRadioButton *folderExistingCategoryRadio = nullptr;
    QComboBox *folderCategoryCombo = nullptr;
    QCheckBox *folderRenameCategoryCheck = nullptr;
    QPushButton *findFilesButton = nullptr; // "&Q查询导入文件"
    QPushButton *clearJobsButton = nullptr; // "&C清空"
    JobListView *jobList = nullptr;

    // The bottom panel.
    QWidget *buttonPanel = nullptr;
    QPushButton *importButton = nullptr; // "&I导入"
    QPushButton *cancelButton = nullptr; // "&C取消"
};
