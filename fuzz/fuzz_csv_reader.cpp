// libFuzzer target for the CSV reader: the decoding of the file's bytes,
// header lines (TAB and spreadsheet comma files, names matched through the
// alias table), terminator detection, the record and field loops with their
// value rules, and the quote-aware searches they rest on.
//
// Input: one control byte, then the file's bytes after the byte-order mark.
//   bit 0      Paipai (else Taobao)
//   bit 1      Taobao job whose kind is 2 already
//   bits 2-4   the size of the pieces the bytes and the body are fed in (1 to a whole block)
//   bits 5, 7  the encoding: 0 UTF-16LE, 1 UTF-8, 2 UTF-16BE, 3 no mark (sniffed: UTF-8 or GB18030)
//   bit 6      pictures on (the picture-name rules run)
// Besides crashes and sanitizer reports, the target aborts when the text or
// the rows read depend on the pieces the bytes arrive in, when decoded
// UTF-16 holds a lone surrogate, or when the quote-aware searches disagree
// with a plain re-count.

#include "core/import/CsvBodyReader.h"
#include "core/import/CsvImport.h"
#include "core/import/CsvLayouts.h"
#include "core/import/CsvTextSource.h"
#include "core/import/HeaderNames.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/ProgressSink.h"
#include "core/util/TextUtils.h"

#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class RecordingTarget final : public CsvRowTarget
{
public:
    QList<QVector<QVariant>> rows;
    void postRow(const QVector<QVariant> &values) override { rows << values; }
    QString storeDescription(const QString &text) override { return QStringLiteral("D:") + text; }
    QString copyDescriptionFile(const QString &reference, int referenceClass) override
    {
        if (referenceClass != 1 && referenceClass != 2)
            std::abort();
        return QStringLiteral("C:") + reference;
    }
    void copyTaobaoPictures(const QString &names) override { pictures += names.size(); }
    void copyPaipaiPicture(const QString &fileName) override { pictures += fileName.size(); }
    qsizetype pictures = 0;
};

struct Outcome
{
    QList<QVector<QVariant>> rows;
    QString error;
    int records = 0;
    qsizetype pictures = 0;

    bool operator==(const Outcome &other) const
    {
        return rows == other.rows && error == other.error && records == other.records
            && pictures == other.pictures;
    }
};

Outcome readBody(const ReaderLayout &layout, const QString &terminator, QStringView body, qsizetype piece,
                 bool pictures)
{
    RecordingTarget target;
    NullProgressSink progress;
    CsvBodyReader reader(layout, terminator, 9, pictures, target, progress);
    Outcome outcome;
    QString buffer;
    try {
        qsizetype at = 0;
        do {
            buffer += body.mid(at, piece);
            at += piece;
            reader.consume(buffer, at >= body.size());
        } while (at < body.size());
        reader.finish();
    } catch (const CsvReadError &e) {
        outcome.error = e.text();
    }
    outcome.rows = target.rows;
    outcome.records = reader.recordCount();
    outcome.pictures = target.pictures;
    if (reader.rowsPosted() != target.rows.size())
        std::abort();
    for (const QVector<QVariant> &row : target.rows) {
        if (row.size() != layout.columns.size())
            std::abort();
    }
    return outcome;
}

// The quote rule counted the plain way: the first occurrence of separator,
// taken left to right without overlap, with an even number of quotes before it.
qsizetype plainSeparatorSearch(QStringView text, QStringView separator)
{
    qsizetype i = 0;
    qsizetype quotes = 0;
    while (true) {
        const qsizetype at = text.indexOf(separator, i);
        if (at < 0)
            return 0;
        quotes += text.mid(i, at - i).count(QLatin1Char('"'));
        if (quotes % 2 == 0)
            return at + 1;
        quotes += separator.count(QLatin1Char('"'));
        i = at + separator.size();
    }
}

void checkSearches(QStringView text)
{
    const QStringView slice = text.left(512);
    for (const QStringView separator : {QStringView(u"\r\n"), QStringView(u"\n"), QStringView(u"\r"), QStringView(u"\t")}) {
        if (FindSeparatorOutsideQuotes(slice, separator) != plainSeparatorSearch(slice, separator))
            std::abort();
    }
    if (FindFieldEndTab(slice) != plainSeparatorSearch(slice, u"\t"))
        std::abort();
    const QStringView unquoted = UnquoteField(slice);
    if (unquoted.size() > slice.size() || unquoted.size() < slice.size() - 2)
        std::abort();
    const int referenceClass = ClassifyDescPath(slice);
    if (referenceClass < 0 || referenceClass > 2)
        std::abort();
    qint64 amount = 0;
    if (ParseCsvNumber(text.left(70), amount) && (amount / 10000 > 922337203685477 || amount / 10000 < -922337203685477))
        std::abort();
    IsSafeFileName(text.left(64));
    DetectLineTerminator(text.left(2048));
    SplitHeaderNames(text.left(256).toString());
    for (const QString &name : SplitCommaLine(text.left(256)))
        StoreColumnOfHeaderName(KindTaobao5, CleanHeaderName(name), {QStringLiteral("宝贝名称")});
    const QVariant number = CsvNumberValue(text.left(70));
    if (!number.isNull() && number.typeId() != QMetaType::LongLong && number.typeId() != QMetaType::Double)
        std::abort();
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// The bytes decoded as the reader decodes a file, fed in pieces; an
// unrecognised file gives false.
bool decode(QByteArrayView bytes, int encoding, qsizetype piece, QString &text)
{
    text.clear();
    if (encoding == 0 || encoding == 2) {
        Utf16Decoder decoder(encoding == 2);
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            decoder.decode(bytes.sliced(at, qMin(piece, bytes.size() - at)), text);
        decoder.finish(text);
        if (hasLoneSurrogate(text))
            std::abort();
        return true;
    }
    CsvEncoding kind = CsvEncoding::Utf8;
    if (encoding == 3) {
        CsvEncodingSniffer sniffer;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            sniffer.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        kind = sniffer.result();
        if (kind == CsvEncoding::Unknown)
            return false;
    }
    if (kind == CsvEncoding::Utf8) {
        Utf8Decoder decoder;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            decoder.decode(bytes.sliced(at, qMin(piece, bytes.size() - at)), text);
        decoder.finish(text);
        return true;
    }
    // GB18030 only after the sniffer found the bytes valid.
    QStringDecoder decoder("GB18030");
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        text += decoder.decode(bytes.sliced(at, qMin(piece, bytes.size() - at)));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    const DataKind kind = (control & 1) ? KindPaipai : ((control & 2) ? KindTaobao5 : KindTaobao4);
    static const qsizetype pieces[] = {1, 2, 3, 7, 64, 4096, 25000, qsizetype(1) << 30};
    const qsizetype piece = pieces[(control >> 2) & 7];
    const bool pictures = control & 0x40;

    const int encoding = ((control >> 5) & 1) | ((control >> 6) & 2);
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text;
    QString piecedText;
    const bool known = decode(bytes, encoding, qsizetype(1) << 30, text);
    if (decode(bytes, encoding, piece, piecedText) != known || piecedText != text)
        std::abort();
    if (!known)
        return 0;
    checkSearches(text);

    const qsizetype blockChars = CsvReadBlockBytes / 2;
    const QStringView first = QStringView(text).left(blockChars);
    const CsvHeaderInfo header = ReadCsvHeader(first, kind);
    if (header.status != CsvHeaderInfo::Ok)
        return 0;
    if (header.bodyStart < 0 || header.bodyStart > first.size())
        std::abort();
    const ReaderLayout layout = BuildReaderLayout(header);
    if (layout.columns.size() != layout.rules.size() || layout.columns.size() != layout.matched.size()
        || layout.fieldColumns.size() != layout.headerCount)
        std::abort();
    for (const int column : layout.fieldColumns) {
        if (column < -1 || column >= layout.columns.size())
            std::abort();
    }

    const QStringView body = QStringView(text).mid(header.bodyStart);
    const Outcome whole = readBody(layout, header.terminator, body, qsizetype(1) << 30, pictures);
    const Outcome pieced = readBody(layout, header.terminator, body, piece, pictures);
    if (!(whole == pieced))
        std::abort();
    return 0;
}
