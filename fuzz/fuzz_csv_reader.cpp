// libFuzzer target for the CSV reader: header lines, terminator detection,
// the record and field loops with their value rules, and the quote-aware
// searches they rest on.
//
// Input: one control byte, then the file's text after the byte-order mark.
//   bit 0      Paipai (else Taobao)
//   bit 1      Taobao job whose kind is 2 already
//   bits 2-4   the size of the pieces the body is fed in (1 to a whole block)
//   bit 5      the text is UTF-8 (else raw UTF-16LE, odd last byte dropped)
//   bit 6      pictures on (the picture-name rules run)
// Besides crashes and sanitizer reports, the target aborts when the rows read
// depend on the pieces the text arrives in, or when the quote-aware searches
// disagree with a plain re-count.

#include "core/import/CsvBodyReader.h"
#include "core/import/CsvImport.h"
#include "core/import/CsvLayouts.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"
#include "core/util/ProgressSink.h"
#include "core/util/TextUtils.h"

#include <QString>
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

    QString text;
    if (control & 0x20) {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    } else {
        text.resize(qsizetype(size / 2));
        std::memcpy(text.data(), data, (size / 2) * 2);
    }
    checkSearches(text);

    const qsizetype blockChars = CsvReadBlockBytes / 2;
    const QStringView first = QStringView(text).left(blockChars);
    const CsvHeaderInfo header = ReadCsvHeader(first, kind);
    if (header.status != CsvHeaderInfo::Ok)
        return 0;
    if (header.bodyStart < 0 || header.bodyStart > first.size())
        std::abort();
    const ReaderLayout layout = BuildReaderLayout(header.fileKind, header.headerLine);
    if (layout.columns.size() != layout.rules.size() || layout.columns.size() != layout.matched.size())
        std::abort();

    const QStringView body = QStringView(text).mid(header.bodyStart);
    const Outcome whole = readBody(layout, header.terminator, body, qsizetype(1) << 30, pictures);
    const Outcome pieced = readBody(layout, header.terminator, body, piece, pictures);
    if (!(whole == pieced))
        std::abort();
    return 0;
}
