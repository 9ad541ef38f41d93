#include "core/export/CsvWriter.h"

#include "core/export/ExportPictures.h"
#include "core/export/FileErrorText.h"
#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/ExportRows.h"
#include "core/store/FileStores.h"
#include "core/store/Listings.h"
#include "core/store/TableDefs.h"
#include "core/util/ProgressSink.h"
#include "core/util/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char *const kNoRows = QT_TRANSLATE_NOOP("CsvWriter", "没有数据可以导出，请重新选择！");
const char *const kCreateFolderFailed = QT_TRANSLATE_NOOP("CsvWriter", "创建目录失败");
const char *const kOpenFailed = QT_TRANSLATE_NOOP("CsvWriter", "打开写入文件失败！");
const char *const kWriteFailed = QT_TRANSLATE_NOOP("CsvWriter", "写入文件失败！");
const char *const kWriteSizeMismatch = QT_TRANSLATE_NOOP("CsvWriter", "写入文件大小不符！");

QString translated(const char *text)
{
    return QCoreApplication::translate("CsvWriter", text);
}

// The English column names of line 2 of a 5.x file, in file order.
const char *const kTaobao5EnglishNames[] = {
    "title", "cid", "seller_cids", "stuff_status", "location_state", "location_city", "item_type",
    "price", "auction_increment", "num", "valid_thru", "freight_payer", "post_fee", "ems_fee",
    "express_fee", "has_invoice", "has_warranty", "approve_status", "has_showcase", "list_time",
    "description", "cateProps", "postage_id", "has_discount", "modified", "upload_fail_msg",
    "picture_status", "auction_point", "picture", "video", "skuProps", "inputPids", "inputValues",
    "outer_id", "propAlias", "auto_fill", "num_id", "local_cid", "navigation_type", "user_name",
    "syncStatus", "is_lighting_consigment", "is_xinpin", "foodparame", "features", "buyareatype",
    "global_stock_type", "global_stock_country", "sub_stock_type", "item_size", "item_weight",
    "sell_promise", "custom_design_flag", "wireless_desc", "barcode", "sku_barcode", "newprepay",
    "subtitle", "cpv_memo", "input_custom_cpv", "qualification", "add_qualification",
    "o2o_bind_service",
};

// How one column's cell is made. The rules are decided once per job from the
// column's name and type, the data kind and the flags.
enum class CellRule {
    QuotedText,          // "value"
    BareText,            // value (the two bar-code columns)
    Number,              // plain number, empty for null
    StockCount,          // number, "1" when empty
    TaobaoPictures,      // "value", and the pictures it names are copied
    PaipaiPicture,       // "v.jpg" and v.jpg copied; "" when empty
    EmbeddedDescription, // the description file's text, quoted
    DescriptionFile,     // the description file's name, quoted; the file copied
    PaipaiVersion,       // always "拍拍助理2013 [100]"
};

bool isPaipaiPictureColumn(const QString &name)
{
    return name == QStringLiteral("图片") || name == QStringLiteral("图片2")
        || name == QStringLiteral("图片3") || name == QStringLiteral("图片4")
        || name == QStringLiteral("图片5");
}

// The column whose description files the job writes into its cells (empty
// when it has none).
QString embeddedDescriptionColumn(const ExportFileJob &job)
{
    const DataKind kind = job.dataKind;
    if (kind == KindTaobao4 || kind == KindTaobao5)
        return QStringLiteral("宝贝描述");
    if (kind == KindGeneral && !job.descriptionFiles)
        return QStringLiteral("商品描述");
    return QString();
}

// The column whose description files the job reads: written into the cells
// or copied beside the file (empty when it has none).
QString descriptionColumn(const ExportFileJob &job)
{
    if (job.dataKind == KindPaipai)
        return QStringLiteral("商品详情");
    if (job.dataKind == KindGeneral)
        return QStringLiteral("商品描述");
    return embeddedDescriptionColumn(job);
}

CellRule ruleOf(const QString &name, const ColumnDef *def, const ExportFileJob &job)
{
    const DataKind kind = job.dataKind;
    const bool taobao = kind == KindTaobao4 || kind == KindTaobao5;
    if (name == QStringLiteral("库存计数"))
        return CellRule::StockCount;
    if (job.pictures && taobao && name == QStringLiteral("新图片"))
        return CellRule::TaobaoPictures;
    if (job.pictures && kind == KindPaipai && isPaipaiPictureColumn(name))
        return CellRule::PaipaiPicture;
    if (name == embeddedDescriptionColumn(job))
        return CellRule::EmbeddedDescription;
    if ((kind == KindPaipai && name == QStringLiteral("商品详情"))
        || (kind == KindGeneral && job.descriptionFiles && name == QStringLiteral("商品描述")))
        return CellRule::DescriptionFile;
    if ((kind == KindGeneral || kind == KindPaipai) && name == QStringLiteral("版本"))
        return CellRule::PaipaiVersion;
    const bool text = def && (def->type == ColumnType::Text || def->type == ColumnType::Memo);
    if (!text)
        return CellRule::Number;
    if (name == QStringLiteral("商品条形码") || name == QStringLiteral("sku条形码"))
        return CellRule::BareText;
    return CellRule::QuotedText;
}

void appendNumber(QString &out, const QVariant &value)
{
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        out += QString::number(value.toLongLong());
        return;
    case QMetaType::Double:
        AppendDecimal(out, value.toDouble());
        return;
    default:
        out += value.toString();
    }
}

void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    out += text;
    out += QLatin1Char('"');
}

// The row loop of one job: the file, the rows and the rules of its columns.
class RowWriter
{
public:
    RowWriter(const Database &db, const ExportFileJob &job, const QSqlRecord &record, const TableDef *table)
        : m_job(job)
        , m_pictures(db.engine() == DatabaseEngine::PostgreSQL ? PictureStore::of(db)
                                                               : PictureStore::inFolder(job.sourcePictureFolder))
        , m_descriptions(DescriptionFileStore::of(db))
        , m_pictureWriter(*m_pictures, job.destPictureFolder)
    {
        m_rules.reserve(size_t(record.count()));
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            m_rules.push_back(ruleOf(name, table ? table->column(name) : nullptr, job));
        }
    }

    // Appends the cells of the reader's current row and the line end.
    bool appendRow(const ExportRowReader &reader, QString &line, QString &errorText)
    {
        const int count = int(m_rules.size());
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                line += QLatin1Char('\t');
            const QVariant value = reader.value(i);
            switch (m_rules[size_t(i)]) {
            case CellRule::QuotedText:
                appendQuoted(line, value.toString());
                break;
            case CellRule::BareText:
                line += value.toString();
                break;
            case CellRule::Number:
                appendNumber(line, value);
                break;
            case CellRule::StockCount: {
                const int before = line.size();
                appendNumber(line, value);
                if (line.size() == before)
                    line += QLatin1Char('1');
                break;
            }
            case CellRule::TaobaoPictures: {
                const QString pictures = value.toString();
                if (!pictures.isEmpty())
                    m_pictureWriter.addTaobaoPictures(pictures);
                appendQuoted(line, pictures);
                break;
            }
            case CellRule::PaipaiPicture: {
                const QString name = value.toString();
                if (name.isEmpty()) {
                    line += QStringLiteral("\"\"");
                } else {
                    m_pictureWriter.addPaipaiPicture(name);
                    line += QLatin1Char('"');
                    line += name;
                    line += QStringLiteral(".jpg\"");
                }
                break;
            }
            case CellRule::EmbeddedDescription: {
                const QString cell = value.toString();
                bool found = false;
                if (reader.prefetchedDescription(cell, m_bytes, found)) {
                    line += QLatin1Char('"');
                    if (found)
                        AppendEmbeddedDescription(line, m_bytes);
                    line += QLatin1Char('"');
                } else {
                    if (!EmbeddedDescriptionText(cell, *m_descriptions, m_text, errorText))
                        return false;
                    appendQuoted(line, m_text);
                }
                break;
            }
            case CellRule::DescriptionFile: {
                const QString cell = value.toString();
                bool found = false;
                if (reader.prefetchedDescription(cell, m_bytes, found))
                    appendQuoted(line, ExportDescriptionBytes(cell, found ? &m_bytes : nullptr,
                                                              m_job.destPictureFolder));
                else
                    appendQuoted(line, ExportDescriptionFile(cell, *m_descriptions, m_job.destPictureFolder));
                break;
            }
            case CellRule::PaipaiVersion:
                line += QStringLiteral("\"拍拍助理2013 [100]\"");
                break;
            }
        }
        line += QStringLiteral("\r\n");
        return true;
    }

    // Writes the pictures of the rows appended so far that are still to go
    // beside the file.
    void finishPictures() { m_pictureWriter.flush(); }

private:
    const ExportFileJob &m_job;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<DescriptionFileStore> m_descriptions;
    ExportPictureWriter m_pictureWriter;
    std::vector<CellRule> m_rules;
    QString m_text; // reused for description texts
    QByteArray m_bytes;
};

// The file a job writes before it becomes the target: hidden, in the
// target's folder (so the final rename stays on one file system), and taken
// by this job alone while it runs. Closed and removed unless the job
// committed it.
class TemporaryExportFile
{
public:
    explicit TemporaryExportFile(const QString &target)
        : m_target(target), m_file(ExportTemporaryPath(target))
    {
    }
    ~TemporaryExportFile()
    {
        if (m_file.isOpen())
            m_file.close();
        // Another export's file (it held the lock) is left alone.
        if (m_locked && !m_committed)
            QFile::remove(m_file.fileName());
    }

    QFile &file() { return m_file; }

    // Creates (or takes over a leftover of) the temporary file, empty. In
    // merge mode it first receives the target's bytes, so rows are appended
    // after them. The target's permissions carry over.
    bool open(bool merge, QString &errorText)
    {
        if (QFileInfo(m_target).isDir()) {
            errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(EISDIR));
            return false;
        }
        errno = 0;
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(m_file, errno));
            return false;
        }
        // A second export of the same target would share this name.
        if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
            errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(EWOULDBLOCK));
            m_file.close();
            return false;
        }
        m_locked = true;
        errno = 0;
        if (!m_file.resize(0)) {
            errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(m_file, errno));
            return false;
        }
        if (QFileInfo::exists(m_target))
            m_file.setPermissions(QFile::permissions(m_target));
        return !merge || copyTarget(errorText);
    }

    // Flushes the written bytes to the disk and puts the file in the
    // target's place in one step.
    bool commit(QString &errorText)
    {
        errno = 0;
        if (::fsync(m_file.handle()) != 0) {
            errorText = FileErrorText(translated(kWriteFailed), m_target, FileErrorReason(errno));
            return false;
        }
        const QByteArray from = QFile::encodeName(m_file.fileName());
        const QByteArray to = QFile::encodeName(m_target);
        errno = 0;
        if (::rename(from.constData(), to.constData()) != 0) {
            errorText = FileErrorText(translated(kWriteFailed), m_target, FileErrorReason(errno));
            return false;
        }
        m_committed = true;
        m_file.close();
        // The rename itself reaches the disk with the folder's entry.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

private:
    bool copyTarget(QString &errorText)
    {
        QFile old(m_target);
        errno = 0;
        if (!old.open(QIODevice::ReadOnly)) {
            errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(old, errno));
            return false;
        }
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            errno = 0;
            const qint64 got = old.read(chunk.data(), chunk.size());
            if (got < 0) {
                errorText = FileErrorText(translated(kOpenFailed), m_target, FileErrorReason(old, errno));
                return false;
            }
            if (got == 0)
                return true;
            errno = 0;
            const qint64 written = m_file.write(chunk.constData(), got);
            if (written != got) {
                errorText = FileErrorText(translated(written < 0 ? kWriteFailed : kWriteSizeMismatch), m_target,
                                          FileErrorReason(m_file, errno));
                return false;
            }
        }
    }

    QString m_target;
    QFile m_file;
    bool m_locked = false;
    bool m_committed = false;
};

// Steps from opening the file on: any failure gives its text. The rows go to
// a temporary file that replaces the target only once it is complete, so a
// failure, a cancel or a crash leaves the target as it was.
// The UTF-16 units of rows gathered before they are written (64 KB).
constexpr qsizetype kFlushUnits = 32 * 1024;

bool writeRows(const Database &db, const ExportFileJob &job, const QString &table, int rowCount,
                ExportRowReader &reader, ProgressSink &progress, QString &errorText)
{
    const bool merge = job.fileExisted && IsMergeChoice(job.existingChoice);
    TemporaryExportFile target(job.filePath);
    if (!target.open(merge, errorText))
        return false;
    CsvLineWriter writer(target.file());
    QString &line = writer.line();
    if (!merge)
        line += QChar(0xFEFF); // FF FE on disk
    const auto writeFailed = [&] {
        errorText = FileErrorText(errorText, job.filePath,
                                  FileErrorReason(target.file(), writer.lastErrno()));
        return false;
    };

    progress.setMaximum(rowCount);
    progress.setPosition(0);

    RowWriter rows(db, job, reader.record(), FindTableDef(table));
    const QString positionLabel = QCoreApplication::translate("CsvWriter", "当前/总数：%1/%2");
    const QString total = QString::number(rowCount);
    int position = 0;
    bool first = true;
    while (reader.next()) {
        if (first && !merge) {
            if (job.dataKind == KindTaobao5) {
                line += Taobao5VersionLine();
                line += Taobao5EnglishNamesLine();
            }
            QStringList names;
            const QSqlRecord &record = reader.record();
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
            line += ExportNamesLine(names);
            if (!writer.flush(errorText))
                return writeFailed();
        }
        first = false;
        if (!rows.appendRow(reader, line, errorText))
            return false;
        // Short rows go out a few dozen at a time.
        if (line.size() >= kFlushUnits && !writer.flush(errorText))
            return writeFailed();
        ++position;
        progress.setPosition(position);
        progress.setLabelText(positionLabel.arg(QString::number(position), total));
        progress.processEvents();
        if (progress.isCancelled()) {
            errorText = ExportCancelledText();
            return false;
        }
    }
    if (!reader.errorText().isEmpty()) {
        errorText = reader.errorText();
        return false;
    }
    if (!writer.flush(errorText))
        return writeFailed();
    rows.finishPictures();
    return target.commit(errorText);
}

// The visible categories, for an export of all categories: hidden ones are
// imports that never finished.
bool visibleCategories(const Database &db, QList<int> &ids, QString &errorText)
{
    QList<CategoryComboItem> items;
    if (!CategoryComboItems(db, false, false, items, errorText))
        return false;
    ids.clear();
    for (const CategoryComboItem &item : items)
        ids << item.id;
    return true;
}

// Makes sure the category's rows exist in the target layout: a category
// without rows there gets them from its general rows. For all categories
// (id 0) every visible category is looked at on its own, so none that was
// never shown in that layout is left out.
bool prepareTargetRows(const Database &db, DataKind kind, int categoryId, QString &errorText)
{
    QList<int> ids;
    if (categoryId != 0)
        ids << categoryId;
    else if (kind != KindGeneral && !visibleCategories(db, ids, errorText))
        return false;
    for (const int id : ids) {
        bool hasRows = false;
        if (!HasListings(db, kind, id, hasRows, errorText))
            return false;
        if (!hasRows && !ConvertFromGeneral(db, kind, id, errorText))
            return false;
    }
    return true;
}

// Fills the 5.x staging table afresh from the 4.x rows of the category. For
// all categories (id 0) every visible category's 4.x rows are staged, so the
// 5.x file holds what a 4.x export of all categories would hold.
bool stageTaobao5Rows(const Database &db, int categoryId, QString &errorText)
{
    if (categoryId != 0)
        return ConvertTaobao4To5(db, categoryId, errorText);
    QList<int> categories;
    if (!visibleCategories(db, categories, errorText))
        return false;
    for (const int id : categories) {
        if (!ConvertTaobao4To5(db, id, errorText))
            return false;
    }
    return true;
}

} // namespace

QString ExportTemporaryPath(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".ferrymark-part");
}

QString ExportCancelledText()
{
    return QCoreApplication::translate("CsvWriter", "导出已取消，原有文件保持不变。");
}

QString ExportProgramVersion()
{
    return QStringLiteral(FERRYMARK_VERSION_TEXT);
}

QString Taobao5VersionLine()
{
    return QStringLiteral("version 1.00\tFerrymark") + QLatin1Char('\t')
        + ExportProgramVersion() + QStringLiteral("\r\n");
}

QString Taobao5EnglishNamesLine()
{
    QString line;
    for (const char *name : kTaobao5EnglishNames) {
        if (!line.isEmpty())
            line += QLatin1Char('\t');
        line += QLatin1String(name);
    }
    return line + QLatin1Char('\n');
}

QString ExportNamesLine(const QStringList &fieldNames)
{
    QString line;
    for (const QString &name : fieldNames) {
        if (!line.isEmpty())
            line += QLatin1Char('\t');
        line += name == QStringLiteral("用户输入名值对") ? QStringLiteral("用户输入名-值对") : name;
    }
    return line + QStringLiteral("\r\n");
}

void AppendDecimal(QString &out, double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    out += text;
}

CsvLineWriter::CsvLineWriter(QIODevice &device) : m_device(device)
{
    m_line.reserve(4096);
}

bool CsvLineWriter::flush(QString &errorText)
{
    const qint64 bytes = qint64(m_line.size()) * 2;
    const char *data = nullptr;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    data = reinterpret_cast<const char *>(m_line.utf16());
#else
    QByteArray swapped(bytes, Qt::Uninitialized);
    qToLittleEndian<quint16>(m_line.utf16(), m_line.size(), swapped.data());
    data = swapped.constData();
#endif
    errno = 0;
    const qint64 written = m_device.write(data, bytes);
    m_lastErrno = errno;
    m_line.truncate(0);
    if (written < 0) {
        errorText = QCoreApplication::translate("CsvWriter", kWriteFailed);
        return false;
    }
    if (written != bytes || bytes > std::numeric_limits<qint32>::max()) {
        errorText = QCoreApplication::translate("CsvWriter", kWriteSizeMismatch);
        return false;
    }
    return true;
}

namespace {

// Everything of a job but emptying the staging table.
bool writeJob(const Database &db, const ExportFileJob &job, ProgressSink &progress, QString &errorText)
{
    const DataKind kind = job.dataKind;
    // Preparing the rows: nothing on disk changes before the rows are known.
    if (!prepareTargetRows(db, kind, job.categoryId, errorText))
        return false;

    const QString folder = QFileInfo(job.filePath).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        errorText = FileErrorText(translated(kCreateFolderFailed), folder, FileErrorReason(errno));
        return false;
    }

    int rowCount = 0;
    if (!CountExportRows(db, kind, job.categoryId, job.rowRange, rowCount, errorText))
        return false;
    if (rowCount <= 0) {
        errorText = QCoreApplication::translate("CsvWriter", kNoRows);
        return false;
    }
    ExportRowReader reader(db);
    reader.prefetchDescriptions(descriptionColumn(job));
    // The 5.x rows are staged from the 4.x rows unless the reader makes
    // them as it reads.
    const auto stage = [&](QString &stageError) {
        return kind != KindTaobao5 || stageTaobao5Rows(db, job.categoryId, stageError);
    };
    if (!reader.open(kind, job.categoryId, job.rowRange, errorText, stage))
        return false;
    return writeRows(db, job, TableNameOfKind(kind), rowCount, reader, progress, errorText);
}

} // namespace

bool WriteExportFile(const Database &db, const ExportFileJob &job, ProgressSink &progress,
                     QString &errorText)
{
    errorText.clear();
    bool ok = writeJob(db, job, progress, errorText);
    if (job.dataKind == KindTaobao5) {
        // The staging table is emptied however the job ended, so a later job
        // never exports those rows twice. When the job failed already, its
        // own reason comes first.
        QString clearError;
        if (!ClearTaobao5Staging(db, clearError)) {
            errorText = ok ? clearError : errorText + QStringLiteral("\r\n") + clearError;
            ok = false;
        }
    }
    return ok;
}
