/*
 * Takes an export from the user's request to an ExportResult. An existing target is first settled
 * through ExportQuestions, then a filled ExportFileJob goes to WriteExportFile, and its success or
 * failure is turned into an outcome. A single file takes that path once; a list takes it for each
 * job that is not skipped, with one ExistingFileAnswers shared by the loop so that an "all" answer
 * reaches later files. The list itself is built beforehand by QueryExportJobs, and both runs
 * prepare the scratch state before the writer is called.
 */
#include "core/export/ExportFlows.h"

#include "core/export/CsvWriter.h"
#include "core/export/ExportJobWalk.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/store/RunScratch.h"
#include "core/store/StoreRecovery.h"
#include "core/store/StoreRunLock.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString retryAdvice()
{
    return QCoreApplication::translate("ExportFlows", "请重试该功能，如果仍然出现该问题，请联系我们协助解决！");
}

} // namespace

QString SingleExistingFileQuestion()
{
    return QCoreApplication::translate("ExportFlows",
        "当前文件已经存在，导出将重写或者合并该文件！\r\n"
        "下载之前，建议将该文件转移到其它位置或者重命名该名件。\r\n\r\n"
        "选择“是”：将重写已有文件，该文件原有内容将丢失。\r\n"
        "选择“否”：将合并已有文件，数据将会追加到该文件末尾。\r\n"
        "选择“取消”：暂时退出不下载。");
}

QString ExportFailedContinueQuestion(const QString &reason)
{
    // Both values go into one arg() call, which replaces the markers in a single pass. A reason
    // that itself contains "%2" therefore stays as it is, which chained arg() calls would not
    // guarantee.
    return QCoreApplication::translate("ExportFlows", "导出失败，原因：%1\r\n\r\n是否继续导出？\r\n\r\n\r\n%2")
        .arg(reason, retryAdvice());
}

QString ExportFailedMessage(const QString &reason)
{
    return QCoreApplication::translate("ExportFlows", "导出失败，原因：%1\r\n\r\n\r\n%2").arg(reason, retryAdvice());
}

QString ExportSucceededQuestion()
{
    return QCoreApplication::translate("ExportFlows", "导出成功，是否打开查看导出文件？");
}

QString ExportJobLabel(int position, int maximum, const QString &filePath)
{
    // The numbers are turned into strings so that all three values fit the one-pass arg(). A path
    // such as "50%1.csv" is then shown unchanged.
    return QCoreApplication::translate("ExportFlows", "正在导出文件(当前/总数：%1/%2):\r\n%3")
        .arg(QString::number(position), QString::number(maximum), QDir::toNativeSeparators(filePath));
}

ExistingFileChoice ExistingFileAnswers::choiceFor(const QString &filePath, ExportQuestions &questions)
{
    // A plain answer is stored too, but it does not stop the next question: after ChoiceMerge for
    // one file the next existing file asks again, while after ChoiceMergeAll this condition is
    // false and the stored answer is returned at once.
    if (m_kept != ChoiceOverwriteAll && m_kept != ChoiceMergeAll && m_kept != ChoiceIgnoreAll)
        m_kept = questions.askExistingFile(filePath);
    return m_kept;
}

ExportResult ExportSingleFile(const Database &db, const SingleExportRequest &request,
                              ExportQuestions &questions, ProgressSink &rows)
{
    // A scoped object: it lives until the function returns, so it also covers the existing-file
    // question and each early return.
    const StoreRunLock lock(db);
    ExportResult result;
    if (!request.categoryChosen) {
        result.outcome = ExportOutcome::Refused;
        result.message = QCoreApplication::translate("ExportFlows", "请先选择导出哪个分类...");
        return result;
    }
    QString file = request.filePath.trimmed();
    if (file.isEmpty()) {
        result.outcome = ExportOutcome::Refused;
        result.message = QCoreApplication::translate("ExportFlows", "请先输入导出文件完整路径！");
        return result;
    }
    // Done before the existence test, so that the question, the temporary path and the picture
    // folder all refer to the final name: "list" is looked up as "list.csv".
    if (!file.endsWith(QStringLiteral(".csv")))
        file += QStringLiteral(".csv");

    // An existing file is never emptied: the writer replaces it in one step
    // once the new content is complete, so a job that fails leaves it as it was.
    const bool existed = QFileInfo::exists(file);
    // IsMergeChoice() is false for this value, and fileExisted goes to the writer as false beside
    // it.
    ExistingFileChoice choice = ChoiceCancel; // a new file
    if (existed) {
        const ExistingFileChoice answer = questions.askSingleExistingFile(file);
        if (answer == ChoiceCancel) {
            result.outcome = ExportOutcome::Cancelled;
            return result;
        }
        // Reduces the answer to the two choices that make sense for one file. Anything other than
        // ChoiceMerge or ChoiceCancel counts as overwrite, so an "all" or ignore value never
        // reaches the writer from here.
        choice = answer == ChoiceMerge ? ChoiceMerge : ChoiceOverwrite;
    }

    ExportFileJob job;
    job.filePath = file;
    job.dataKind = KindOfExportFormat(request.format);
    job.existingChoice = choice;
    job.fileExisted = existed;
    job.sourcePictureFolder = db.engine() == DatabaseEngine::SQLite ? PictureStoreFolder() : QString();
    // Paipai files always keep their pictures in the folder named like the file.
    const PictureFolderMode mode = job.dataKind == KindPaipai ? PictureFolderSameName : request.pictureFolder;
    // With pictures off the folder is not made, but description files still
    // go there, so the names in the file resolve.
    if (request.pictures) {
        job.destPictureFolder = mode == PictureFolderImages
            ? EnsureSubfolder(FolderPart(file), QStringLiteral("images"))
            : FolderFromFilePath(file);
    } else {
        // Only the path is put together here. For /out/list.csv it is /out/images or /out/list,
        // the same place the branch above uses.
        job.destPictureFolder = mode == PictureFolderImages
            ? JoinPath(FolderPart(file), QStringLiteral("images"))
            : StripFileExt(file);
    }
    job.pictures = request.pictures;
    job.descriptionFiles = request.descriptionFiles;
    job.rowRange = request.rowRange;
    job.categoryId = request.categoryId;

    QString reason;
    ExportPartJournal journal;
    // Noted before the writer can create the temporary file, so the journal knows the path however
    // the write ends.
    journal.note(ExportTemporaryPath(file));
    // The order matters: the writer runs only when the scratch state is ready, and whichever step
    // fails leaves its text in reason.
    if (!PrepareRunScratch(db, reason) || !WriteExportFile(db, job, rows, reason)) {
        // The writer returns false for a cancel as well as for an error, so the sink has to be
        // asked which of the two it was.
        result.outcome = rows.isCancelled() ? ExportOutcome::Cancelled : ExportOutcome::Failed;
        result.message = reason;
        result.jobsFailed = 1;
        return result;
    }
    result.firstFile = file;
    result.jobsWritten = 1;
    return result;
}

bool QueryExportJobs(const Database &db, const ExportJobQuery &query, QString &errorText)
{
    errorText.clear();
    ExportWalkRequest walk;
    walk.prefix = query.prefix.trimmed();
    walk.suffix = query.suffix.trimmed();
    walk.jobRange = query.jobRange;
    walk.pictures = query.pictures;
    walk.pictureMode = query.pictureMode;
    walk.givenFolder = query.givenFolder.trimmed();
    const QString folder = query.outputFolder.trimmed();
    QString reason;
    // The old list is cleared before any category is walked, so a new query never adds to the jobs
    // of an earlier one. If the preparation fails, the clearing and the loop are both skipped.
    bool ok = PrepareRunScratch(db, reason) && ClearExportJobs(db, reason);
    for (int i = 0; ok && i < query.categories.size(); ++i) {
        const Category &category = query.categories.at(i);
        // Depth 0 and an empty parent name mark a chosen category as the top of its own walk; the
        // walk raises the depth to 1 before it tests the level. The first failure ends the loop
        // and keeps its reason.
        ok = BuildExportJobs(db, walk, folder, category.name, QString(), category.id, 0, reason);
    }
    if (!ok)
        errorText = QCoreApplication::translate("ExportFlows", "查询导出文件失败，原因：%1").arg(reason);
    return ok;
}

ExportResult ExportJobList(const Database &db, ExportFormat format, bool descriptionFiles,
                           ExportQuestions &questions, ProgressSink &jobs, ProgressSink &rows)
{
    QList<TransferJob> jobRows;
    QString readError;
    if (!PrepareRunScratch(db, readError) || !ReadExportJobs(db, jobRows, readError)) {
        ExportResult result;
        result.outcome = ExportOutcome::Failed;
        result.message = readError;
        return result;
    }
    // The overload prepares the scratch state again and takes the run lock, so this function only
    // has to supply the rows.
    return ExportJobList(db, jobRows, format, descriptionFiles, questions, jobs, rows);
}

ExportResult ExportJobList(const Database &db, const QList<TransferJob> &jobRows, ExportFormat format,
                           bool descriptionFiles, ExportQuestions &questions, ProgressSink &jobs, ProgressSink &rows)
{
    const StoreRunLock lock(db);
    ExportResult result;
    QString scratchError;
    if (!PrepareRunScratch(db, scratchError)) {
        result.outcome = ExportOutcome::Failed;
        result.message = scratchError;
        return result;
    }
    // One journal serves the whole list and receives a temporary path for each job that gets as
    // far as the writer.
    ExportPartJournal journal;
    if (jobRows.isEmpty()) {
        result.outcome = ExportOutcome::Refused;
        result.message = QCoreApplication::translate("ExportFlows",
            "当前没有CSV文件可导出，请先按上面的步骤操作，点击“查询导出文件”之后，"
            "表格里面有记录才可以导出！");
        return result;
    }
    const int total = int(jobRows.size());
    jobs.setMaximum(total);
    jobs.setPosition(0);

    const QString store = db.engine() == DatabaseEngine::SQLite ? PictureStoreFolder() : QString();
    const DataKind kind = KindOfExportFormat(format);
    ExistingFileAnswers answers;
    bool overall = true;
    // The list is known to have a row here, because the empty case has returned above. The first
    // row is used even if its job is later skipped or fails.
    result.firstFile = jobRows.first().filePath;
    for (int i = 0; i < total; ++i) {
        const TransferJob &row = jobRows.at(i);
        const bool exists = QFileInfo::exists(row.filePath);
        if (exists) {
            const ExistingFileChoice choice = answers.choiceFor(row.filePath, questions);
            if (choice == ChoiceCancel) {
                result.outcome = ExportOutcome::Cancelled;
                return result;
            }
            if (choice == ChoiceIgnore || choice == ChoiceIgnoreAll) {
                ++result.jobsSkipped;
                continue;
            }
        }
        ExportFileJob job;
        job.filePath = row.filePath;
        job.dataKind = kind;
        // For a new file this is still the last answer given, or ChoiceOverwrite if none was, so
        // fileExisted has to travel with it.
        job.existingChoice = answers.kept();
        job.fileExisted = exists;
        job.sourcePictureFolder = store;
        // With pictures off the job's own folder still receives its
        // description files, so the names in the file resolve.
        job.destPictureFolder = row.pictureFolder;
        job.pictures = row.pictures;
        job.descriptionFiles = descriptionFiles;
        job.rowRange = AllRows;
        job.categoryId = row.categoryId;

        QString reason;
        journal.note(ExportTemporaryPath(row.filePath));
        overall = WriteExportFile(db, job, rows, reason);
        // Checked before the failure is counted, so that a cancelled job neither raises jobsFailed
        // nor brings up the question whether to continue. A job that finished despite a late
        // cancel still counts as written.
        if (!overall && (rows.isCancelled() || jobs.isCancelled())) {
            result.outcome = ExportOutcome::Cancelled;
            result.message = reason;
            return result;
        }
        if (overall) {
            ++result.jobsWritten;
        } else {
            ++result.jobsFailed;
            result.message = reason;
            // Stopping here leaves overall false, which makes the final outcome Failed. Going on
            // lets the next job that runs set overall anew.
            if (!questions.askContinueAfterFailure(reason))
                break;
        }
        // The position comes from the index, not from a count of written jobs, so it catches up
        // after skips: with job 1 ignored and job 2 written it goes from 0 to 2.
        jobs.setPosition(i + 1);
        jobs.setLabelText(ExportJobLabel(i + 1, total, row.filePath));
        jobs.processEvents();
        // A cancel may arrive while events are processed. It matters only while jobs remain: after
        // job 3 of 3 there is nothing left to stop, and the normal outcome is reported.
        if (jobs.isCancelled() && i + 1 < total) {
            result.outcome = ExportOutcome::Cancelled;
            return result;
        }
    }
    // The last job that ran decides. A failure the user chose to pass, followed by a success,
    // gives Succeeded with jobsFailed at 1 and the old reason cleared; a list whose jobs were all
    // ignored also ends as Succeeded.
    result.outcome = overall ? ExportOutcome::Succeeded : ExportOutcome::Failed;
    if (overall)
        result.message.clear();
    return result;
}
