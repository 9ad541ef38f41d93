#pragma once

#include "gui/export/ExportDialog.h"

#include <QList>

class ExportCategoryList;
class JobListView;
class PathEdit;
class RadioGroupBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The controls of the export window, owned by their parents in it.
struct ExportDialog::Ui
{
    QTabWidget *pages = nullptr;
    QWidget *singleCategoryPage = nullptr; // "导出单个分类"
    QWidget *multiCategoryPage = nullptr;  // "导出多个分类"

    // The single-category page.
    QComboBox *formatCombo = nullptr;
    QCheckBox *descriptionFilesCheck = nullptr;
    QComboBox *categoryCombo = nullptr;
    QComboBox *rangeCombo = nullptr;
    PathEdit *exportFileEdit = nullptr;
    QCheckBox *exportPicturesCheck = nullptr;
    QComboBox *pictureFolderCombo = nullptr;

    // The multi-category page.
    QComboBox *jobFormatCombo = nullptr;
    QCheckBox *jobDescriptionFilesCheck = nullptr;
    QTabWidget *optionTabs = nullptr;
    ExportCategoryList *categoryList = nullptr;
    QLineEdit *subFolderPrefixEdit = nullptr;
    QLineEdit *subFolderSuffixEdit = nullptr;
    RadioGroupBox *jobRangeGroup = nullptr;
    QCheckBox *jobPicturesCheck = nullptr;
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
    PathEdit *outputFolderEdit = nullptr;
    QPushButton *findFilesButton = nullptr; // "&Q查询导出文件"
    QPushButton *clearJobsButton = nullptr; // "&C清空"
    JobListView *jobList = nullptr;

    // The bottom panel.
    QWidget *buttonPanel = nullptr;
    QPushButton *exportButton = nullptr; // "&E导出"
    QPushButton *cancelButton = nullptr; // "&C取消"
};
