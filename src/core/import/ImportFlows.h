#pragma once

#include <QString>

#include "core/import/ImportReport.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"

class ProgressSink;
class Database;

// The import flows of the import window, without the window: the window (and
// ferrymark-cli) fill a request from their inputs, call these, and show the
// texts they return.

// Texts of the import.
QString ImportSucceededText();                     // "导入成功！"
QString NoImportJobsText();                        // the job list is empty
QString ChooseExistingCategoryText();              // "请先选择已有的分类..."
// "导入失败，原因：" + reason + three line breaks + the advice line; the
// window shows the maker's contact lines after it.
QString ImportFailedMessage(const QString &reason);
// "正在导入文件(当前/总数：" + position + "/" + maximum + "):" + file.
QString ImportJobLabel(int position, int maximum, const QString &filePath);

// The picture folder proposed for a chosen CSV file: the folder beside it
// named like it when that exists, else "images" beside it.
QString ProposedPictureFolder(const QString &filePath);

// The single-file page.
struct SingleFileImport
{
    QString filePath;              // the file, as typed
    bool importPictures = true;    // "导入图片"
    QString pictureFolder;         // the file's picture folder, as typed
    bool newCategory = true;       // "自动生成新的分类", else "选择已有的分类"
    int existingCategoryId = 0;    // the chosen category (0: none chosen)
    QString existingCategoryName;
    bool renameCategory = false;   // "使用新的分类名称覆盖已有分类的名称"
};

// Which input a refusal of CheckSingleFileInputs is about.
enum class ImportInput { None, ExistingCategory, File, PictureFolder };

// The first problem with the inputs, in the window's order: no existing
// category chosen, no such file, not a .csv file, no such picture folder.
// Empty text when the inputs are fine; input receives the control to focus.
QString CheckSingleFileInputs(const SingleFileImport &request, ImportInput *input = nullptr);

// Imports one file: a new category named after the file (or the chosen
// category, renamed after the file when asked), then the reader, then the
// post-import steps: the category is shown, 5.x rows move from the staging
// table into the 4.x table, and the general rows of the category are
// rebuilt. All of it is one transaction under the data folder's lock: on
// failure no category, row or description file stays. dataKind is the
// window's data kind (Taobao 4.x, Paipai or Youa); after a 5.x file it is
// KindTaobao4 again. targetCategoryId receives the category. False with
// errorText (the reason, without heading) on failure. report, when given,
// receives the import's counts and notices.
bool ImportSingleFile(const Database &db, const SingleFileImport &request, DataKind &dataKind,
                      int &targetCategoryId, ProgressSink &progress, QString &errorText,
                      int *rowsPosted = nullptr, ImportReport *report = nullptr);

// The folder page's query: a root category (new, named after the folder, or
// the chosen one), then the job list rebuilt from the folder tree.
struct ImportFolderQuery
{
    QString folder;
    QString prefix;                // sub-folder names start with it
    QString suffix;                // and end with it
    JobRange jobRange = JobRangeAll; // all, the folder's own files, sub-folders only
    bool importPictures = true;
    PictureFolderMode pictureMode = PictureFolderSameName; // or "images", or givenPictureFolder
    QString givenPictureFolder;
    bool newCategory = true;
    int existingCategoryId = 0;    // the chosen top-level category (0: none chosen)
    QString existingCategoryName;
    bool renameCategory = false;
};

// Builds the job list. The categories stay hidden until their files are
// imported; the job list and hidden categories of an earlier query go first.
// targetCategoryId receives the root category (also when a later step
// fails). False with errorText when no existing category was chosen, a store
// statement failed or the walk failed; categories made before stay (hidden).
bool QueryImportFolder(const Database &db, const ImportFolderQuery &query, int &targetCategoryId,
                       QString &errorText);

// Whether the job list holds at least one job; false with errorText when
// the list cannot be read.
bool CheckImportJobsNotEmpty(const Database &db, bool &notEmpty, QString &errorText);

// Imports every job of the list in order, stopping at the first failure.
// Each file is imported whole, with its post-import steps (see
// ImportSingleFile) and its category and the folders above it shown, or not
// at all: the files before a failure stay, the failing file leaves nothing.
// jobs shows the job bar (maximum = the number of jobs), rows the current
// file's rows. report, when given, receives the counts and notices of every file.
bool ImportJobList(const Database &db, DataKind &dataKind, ProgressSink &jobs, ProgressSink &rows,
                   QString &errorText, int *rowsPosted = nullptr, ImportReport *report = nullptr);
// The same with the jobs read before (ReadImportJobs), maybe on another
// connection: the job list is the scratch state of the connection that made
// it, so a worker thread's connection gets the window's jobs this way.
bool ImportJobList(const Database &db, const QList<TransferJob> &list, DataKind &dataKind, ProgressSink &jobs,
                   ProgressSink &rows, QString &errorText, int *rowsPosted = nullptr,
                   ImportReport *report = nullptr);
