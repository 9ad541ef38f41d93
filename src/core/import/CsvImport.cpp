#include "core/import/CsvImport.h"

#include "core/import/CsvBodyReader.h"
#include "core/import/CsvTextSource.h"
#include "core/import/ImportedFiles.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/RowInserter.h"
#include "core/store/RunScratch.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Writes the rows of one file into its table (in batches on a server; on
// SQLite through a staging table that commit() empties into it), committing
// every few thousand rows; copies pictures and descriptions.
class DatabaseRowTarget final : public CsvRowTarget
{
public:
    DatabaseRowTarget(const Database &db, const ReaderLayout &layout, const QString &filePath,
                      const QString &pictureStore, const QString &pictureFolder, ImportReport &report)
        : m_inserter(db), m_db(db), m_table(layout.table), m_columns(layout.columns),
          m_staging(ImportStagingTable(db, layout.table)), m_filePath(filePath),
          m_pictures(db.engine() == DatabaseEngine::PostgreSQL ? PictureStore::of(db)
                                                                : PictureStore::inFolder(pictureStore)),
          m_descriptions(DescriptionFileStore::of(db)), m_pictureFolder(pictureFolder),
          m_csvFolder(ResolvedFolder(QFileInfo(filePath).absolutePath())), m_report(report)
    {
        QString error;
        if (!PrepareImportStaging(db, m_table, error)
            || !m_inserter.prepare(m_staging.isEmpty() ? m_table : m_staging, m_columns, error))
            throw CsvReadError(error);
        // The server stores a batch of rows while the next is read.
        m_inserter.deferAnswers();
        m_pictures->holdNewFiles();
        m_descriptions->holdNewFiles();
    }

    // Makes every row posted so far permanent, with the pictures and
    // descriptions they name.
    bool commit(QString &errorText)
    {
        if (!takeRowsAnswer(errorText) || !m_pictures->flush(errorText) || !m_descriptions->flush(errorText))
            return false;
        if (!m_inserter.commit(errorText)) {
            noteFailedRow();
            return false;
        }
        return MoveStagedImportRows(m_db, m_table, m_columns, errorText);
    }

    void postRow(const QVector<QVariant> &values) override
    {
        // The record of each row the inserter may still hold, for an error
        // the server names a row of a batch with.
        if (m_reader)
            m_rowRecords[m_rowsPosted % m_rowRecords.size()] = m_reader->rowRecord();
        ++m_rowsPosted;
        QString error;
        if (!m_inserter.insert(values, error)) {
            noteFailedRow();
            throw CsvReadError(error);
        }
    }

    // After a failure: when the server refused a batch of rows whose answer
    // came later, its message replaces message (whatever failed after it
    // failed for that reason) and failedRecord() names the row.
    void takeRowsRefusal(QString &message)
    {
        QString refusal;
        if (!takeRowsAnswer(refusal))
            message = refusal;
    }

    // Tells where the record numbers of the rows come from.
    void setReader(const CsvBodyReader *reader) { m_reader = reader; }
    // After a failed row or commit: the record number of the row the server
    // named, 0 when it named none.
    int failedRecord() const { return m_failedRecord; }

    QString storeDescription(const QString &text) override
    {
        QString path;
        QString error;
        if (!m_descriptions->addText(text, path, error))
            throw CsvReadError(error);
        return path;
    }

    QString copyDescriptionFile(const QString &reference, int referenceClass) override
    {
        if (referenceClass == 1) {
            // Opening the file the cell names is the point; a drive-letter
            // path means nothing here and is not looked up relative to anything.
            if (!QDir::isAbsolutePath(reference) || !QFileInfo(reference).isFile())
                return QString();
            // A link may lead anywhere: what it leads to must be an HTML file too.
            if (ClassifyDescPath(QFileInfo(reference).canonicalFilePath()) != 1) {
                noteLinked(reference);
                return QString();
            }
            if (!LiesInside(reference, m_csvFolder) && !m_report.outsideFiles.contains(reference))
                m_report.outsideFiles << reference;
            return importDescription(reference, FileNamePart(reference));
        }
        if (!IsSafeFileName(reference))
            return QString();
        const QString source = JoinPath(StripFileExt(m_filePath), reference);
        if (!takes(source))
            return QString();
        return importDescription(source, reference);
    }

    void copyTaobaoPictures(const QString &names) override
    {
        for (const QString &name : names.split(QStringLiteral("\r\n"))) {
            if (IsSafeFileName(name))
                copyPicture(JoinPath(m_pictureFolder, name + QStringLiteral(".tbi")), name + QStringLiteral(".jpg"));
        }
    }

    void copyPaipaiPicture(const QString &fileName) override
    {
        if (IsSafeFileName(fileName))
            copyPicture(JoinPath(m_pictureFolder, fileName), fileName);
    }

private:
    // The answer to the batch of rows sent last: false with the server's
    // message when it refused a row, whose record failedRecord() gives then.
    bool takeRowsAnswer(QString &errorText)
    {
        if (m_inserter.takeAnswer(errorText))
            return true;
        noteFailedRow();
        return false;
    }

    void noteFailedRow()
    {
        const qint64 row = m_inserter.failedRow();
        if (row >= 0 && row < m_rowsPosted && m_rowsPosted - row <= m_rowRecords.size())
            m_failedRecord = m_rowRecords.at(row % m_rowRecords.size());
    }

    // Copies a seller's description file into the description store under
    // fileName (digits added when taken); the path the row keeps, empty when
    // it could not be copied.
    QString importDescription(const QString &source, const QString &fileName)
    {
        if (m_db.engine() != DatabaseEngine::PostgreSQL)
            return ImportDescriptionFile(source, MakeUniqueDescPath(fileName));
        QByteArray bytes;
        QString stored;
        QString error;
        if (!ImportedDescriptionBytes(source, bytes))
            return QString();
        if (!m_descriptions->addBytes(fileName, bytes, stored, error))
            throw CsvReadError(error);
        return stored;
    }

    void noteLinked(const QString &path)
    {
        if (!m_report.linkedFiles.contains(path))
            m_report.linkedFiles << path;
    }

    // Whether source may be copied; a file behind a link leading out of the
    // CSV's folder is noted and left.
    bool takes(const QString &source)
    {
        switch (m_sources.check(source)) {
        case ImportSourceCheck::Regular:
            return true;
        case ImportSourceCheck::LinkedOutside:
            noteLinked(source);
            return false;
        case ImportSourceCheck::Missing:
            break;
        }
        return false;
    }

    void copyPicture(const QString &source, const QString &storeName)
    {
        const ImportSourceCheck check = m_sources.check(source);
        if (check == ImportSourceCheck::LinkedOutside) {
            noteLinked(source);
            return;
        }
        QString ignored;
        if (check == ImportSourceCheck::Regular && m_pictures->putFile(storeName, source, ignored))
            ++m_report.picturesCopied;
        else
            ++m_report.picturesMissing;
    }

    RowInserter m_inserter;
    const CsvBodyReader *m_reader = nullptr;
    // Record numbers of the last rows posted, by row number: a batch holds
    // no more rows than a statement does, and the batch the server is
    // still storing comes before the one being gathered.
    QVector<int> m_rowRecords = QVector<int>(2 * RowInserter::rowsPerStatement(1) + 1);
    qint64 m_rowsPosted = 0;
    int m_failedRecord = 0;
    const Database &m_db;
    QString m_table;
    QStringList m_columns;
    QString m_staging; // where the rows wait on SQLite, empty when they go straight in
    QString m_filePath;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<DescriptionFileStore> m_descriptions;
    QString m_pictureFolder;
    QString m_csvFolder;
    ImportSourceChecker m_sources{QStringList{m_csvFolder}};
    ImportReport &m_report;
};

} // namespace

QString CsvOpenFailedText(const QString &filePath, const QString &systemMessage)
{
    return QCoreApplication::translate("CsvImport", "当前CSV文件【%1】\r\n错误信息：%2").arg(filePath, systemMessage);
}

QString CsvNoByteOrderMarkText(const QString &filePath, DataKind dataKind)
{
    QString tool;
    if (dataKind == KindTaobao4)
        tool = QCoreApplication::translate("CsvImport", "“4.X系列的淘宝助理”");
    else if (dataKind == KindTaobao5)
        tool = QCoreApplication::translate("CsvImport", "“5.X系列的淘宝助理”");
    else if (dataKind == KindPaipai)
        tool = QCoreApplication::translate("CsvImport", "“最新版本的拍拍助理”");
    return QCoreApplication::translate("CsvImport", "当前CSV文件：%1\r\n软件无法识别，可能不是标准格式。\r\n\r\n"
                                       "请先导入%2转换为标准格式再使用本软件进行转换！")
        .arg(filePath, tool);
}

QString CsvNotTaobaoText(const QString &filePath)
{
    return QCoreApplication::translate("CsvImport", "当前CSV文件【%1】\r\n不是淘宝助理格式，无法导入。\r\n\r\n"
                                       "请偿试使用拍拍助理格式导入！")
        .arg(filePath);
}

QString CsvNotPaipaiText(const QString &filePath)
{
    return QCoreApplication::translate("CsvImport", "当前CSV文件【%1】\r\n不是拍拍助理格式，无法导入。\r\n\r\n"
                                       "请偿试使用淘宝助理格式导入！")
        .arg(filePath);
}

QString CsvRowErrorText(const QString &filePath, int recordNumber, const QString &message)
{
    return QCoreApplication::translate("CsvImport", "当前CSV文件【%1】\r\n出错行号：%2\r\n错误信息：%3")
        .arg(filePath, QString::number(recordNumber), message);
}

QString CsvYouaRefusedText()
{
    return QCoreApplication::translate("CsvImport", "暂不支持导入有啊助理格式的文件！");
}

bool ImportCsvFile(const Database &db, const QString &filePath, int categoryId, QString &errorText,
                   const QString &pictureStore, const QString &pictureFolder, bool importPictures,
                   ProgressSink &progress, DataKind &dataKind, int *rowsPosted, ImportReport *report)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    ImportReport fileReport;
    // Whatever happened, the counts and notices so far reach the caller.
    struct ReportOnExit
    {
        ImportReport &fileReport;
        ImportReport *report;
        ~ReportOnExit()
        {
            if (report)
                report->add(fileReport);
        }
    } reportOnExit{fileReport, report};

    if (dataKind != KindTaobao4 && dataKind != KindTaobao5 && dataKind != KindPaipai) {
        errorText = CsvYouaRefusedText();
        return false;
    }
    if (QFileInfo(filePath).isDir()) {
        errorText = CsvOpenFailedText(filePath, QStringLiteral("Is a directory"));
        return false;
    }
    CsvTextSource source;
    QString systemMessage;
    const CsvTextSource::OpenResult opened = source.open(filePath, systemMessage);
    if (opened == CsvTextSource::OpenFailed) {
        errorText = CsvOpenFailedText(filePath, systemMessage);
        return false;
    }
    progress.setMaximum(1000);
    progress.setPosition(0);
    if (opened == CsvTextSource::Unrecognised) {
        errorText = CsvNoByteOrderMarkText(filePath, dataKind);
        return false;
    }

    QString buffer;
    int records = 0;
    if (!source.readBlock(buffer, CsvReadBlockBytes, systemMessage)) {
        errorText = CsvOpenFailedText(filePath, systemMessage);
        return false;
    }
    const CsvHeaderInfo header = ReadCsvHeader(QStringView(buffer).left(CsvReadBlockBytes / 2), dataKind);
    if (header.status == CsvHeaderInfo::NotTaobao) {
        errorText = CsvNotTaobaoText(filePath);
        return false;
    }
    if (header.status == CsvHeaderInfo::NotPaipai) {
        errorText = CsvNotPaipaiText(filePath);
        return false;
    }
    if (header.fileKind == KindTaobao5)
        dataKind = KindTaobao5;
    buffer.remove(0, header.bodyStart);

    const ReaderLayout layout = BuildReaderLayout(header);
    fileReport.unknownColumns = layout.unknownNames;
    std::unique_ptr<DatabaseRowTarget> target;
    std::unique_ptr<CsvBodyReader> reader;
    const auto takeNotices = [&] {
        if (!reader)
            return;
        for (const QString &notice : reader->notices())
            fileReport.notices << QDir::toNativeSeparators(filePath) + QLatin1Char(' ') + notice;
        fileReport.rows = reader->rowsPosted();
    };
    try {
        target = std::make_unique<DatabaseRowTarget>(db, layout, filePath, pictureStore, pictureFolder,
                                                     fileReport);
        reader = std::make_unique<CsvBodyReader>(layout, header.terminator, categoryId, importPictures,
                                                 *target, progress);
        target->setReader(reader.get());
        for (;;) {
            const bool atEnd = source.atEnd();
            reader->consume(buffer, atEnd);
            if (atEnd)
                break;
            if (!source.readBlock(buffer, CsvReadBlockBytes, systemMessage))
                throw CsvReadError(systemMessage);
        }
        reader->finish();
        takeNotices();
        if (rowsPosted)
            *rowsPosted = reader->rowsPosted();
        QString commitError;
        if (!target->commit(commitError))
            throw CsvReadError(commitError);
    } catch (const CsvReadError &e) {
        takeNotices();
        if (reader) {
            records = reader->recordCount();
            if (rowsPosted)
                *rowsPosted = reader->rowsPosted();
        }
        QString message = e.text();
        if (target)
            target->takeRowsRefusal(message);
        // A row the store refused (in a batch, on a server): its own record.
        if (target && target->failedRecord() > 0)
            records = target->failedRecord();
        // Rows posted before the failure stay; the row's error is the one
        // reported, a failing commit of those rows adds its own words.
        QString commitError;
        if (target && !target->commit(commitError) && commitError != message)
            errorText = CsvRowErrorText(filePath, records, message + kCrLf + commitError);
        else
            errorText = CsvRowErrorText(filePath, records, message);
        return false;
    }
    return true;
}
