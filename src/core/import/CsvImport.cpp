#include "core/import/CsvImport.h"

#include "core/import/CsvBodyReader.h"
#include "core/store/RowInserter.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Appends up to CsvReadBlockBytes of the file to buffer as UTF-16LE text.
void readBlock(QFile &file, QString &buffer)
{
    const qint64 remaining = file.size() - file.pos();
    const qint64 bytes = qMin(CsvReadBlockBytes, remaining);
    const qsizetype chars = qsizetype(bytes / 2);
    const qsizetype old = buffer.size();
    buffer.resize(old + chars);
    char *target = reinterpret_cast<char *>(buffer.data() + old);
    const qint64 got = file.read(target, chars * 2);
    if (got != chars * 2) {
        buffer.resize(old);
        throw CsvReadError(file.errorString());
    }
    if (bytes % 2) {
        // An odd last byte is not a character.
        char skipped = 0;
        file.read(&skipped, 1);
    }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    for (qsizetype i = old; i < buffer.size(); ++i)
        buffer[i] = QChar(qFromLittleEndian<char16_t>(buffer[i].unicode()));
#endif
}

// Writes the rows of one file into its table through one prepared INSERT,
// committing every few thousand rows; copies pictures and descriptions.
class DatabaseRowTarget final : public CsvRowTarget
{
public:
    DatabaseRowTarget(const Database &db, const ReaderLayout &layout, const QString &filePath,
                      const QString &pictureStore, const QString &pictureFolder)
        : m_inserter(db), m_filePath(filePath), m_pictureStore(pictureStore), m_pictureFolder(pictureFolder)
    {
        QString error;
        if (!m_inserter.prepare(layout.table, layout.columns, error))
            throw CsvReadError(error);
    }

    // Makes every row posted so far permanent.
    bool commit(QString &errorText) { return m_inserter.commit(errorText); }

    void postRow(const QVector<QVariant> &values) override
    {
        QString error;
        if (!m_inserter.insert(values, error))
            throw CsvReadError(error);
    }

    QString storeDescription(const QString &text) override
    {
        QString path;
        QString error;
        if (!SaveDescriptionFile(text, path, error))
            throw CsvReadError(error);
        return path;
    }

    QString copyDescriptionFile(const QString &reference, int referenceClass) override
    {
        if (referenceClass == 1) {
            // Opening the file the cell names is the point; a drive-letter
            // path means nothing here and is not looked up relative to anything.
            if (!QDir::isAbsolutePath(reference))
                return QString();
            return CopyFileReplacing(reference, MakeUniqueDescPath(FileNamePart(reference)));
        }
        if (!IsSafeFileName(reference))
            return QString();
        return CopyFileReplacing(JoinPath(StripFileExt(m_filePath), reference), MakeUniqueDescPath(reference));
    }

    void copyTaobaoPictures(const QString &names) override
    {
        CopyPictureList(names, m_pictureFolder, m_pictureStore, PicturesToStore);
    }

    void copyPaipaiPicture(const QString &fileName) override
    {
        if (IsSafeFileName(fileName))
            CopyFileReplacing(JoinPath(m_pictureFolder, fileName), JoinPath(m_pictureStore, fileName));
    }

private:
    RowInserter m_inserter;
    QString m_filePath;
    QString m_pictureStore;
    QString m_pictureFolder;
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
                   ProgressSink &progress, DataKind &dataKind, int *rowsPosted)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    if (dataKind != KindTaobao4 && dataKind != KindTaobao5 && dataKind != KindPaipai) {
        errorText = CsvYouaRefusedText();
        return false;
    }
    QFile file(filePath);
    if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly)) {
        errorText = CsvOpenFailedText(filePath, QFileInfo(filePath).isDir()
                                                    ? QStringLiteral("Is a directory")
                                                    : file.errorString());
        return false;
    }
    progress.setMaximum(1000);
    progress.setPosition(0);

    const QByteArray mark = file.read(2);
    if (mark != QByteArray("\xFF\xFE", 2)) {
        errorText = CsvNoByteOrderMarkText(filePath, dataKind);
        return false;
    }

    QString buffer;
    int records = 0;
    try {
        readBlock(file, buffer);
    } catch (const CsvReadError &e) {
        errorText = CsvOpenFailedText(filePath, e.text());
        return false;
    }
    const CsvHeaderInfo header = ReadCsvHeader(buffer, dataKind);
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

    const ReaderLayout layout = BuildReaderLayout(header.fileKind, header.headerLine);
    std::unique_ptr<DatabaseRowTarget> target;
    std::unique_ptr<CsvBodyReader> reader;
    try {
        target = std::make_unique<DatabaseRowTarget>(db, layout, filePath, pictureStore, pictureFolder);
        reader = std::make_unique<CsvBodyReader>(layout, header.terminator, categoryId, importPictures,
                                                 *target, progress);
        for (;;) {
            const bool atEnd = file.atEnd();
            reader->consume(buffer, atEnd);
            if (atEnd)
                break;
            readBlock(file, buffer);
        }
        reader->finish();
        if (rowsPosted)
            *rowsPosted = reader->rowsPosted();
        QString commitError;
        if (!target->commit(commitError))
            throw CsvReadError(commitError);
    } catch (const CsvReadError &e) {
        if (reader) {
            records = reader->recordCount();
            if (rowsPosted)
                *rowsPosted = reader->rowsPosted();
        }
        // Rows posted before the failure stay; the row's error is the one
        // reported, a failing commit of those rows adds its own words.
        QString commitError;
        if (target && !target->commit(commitError))
            errorText = CsvRowErrorText(filePath, records, e.text() + kCrLf + commitError);
        else
            errorText = CsvRowErrorText(filePath, records, e.text());
        return false;
    }
    return true;
}
