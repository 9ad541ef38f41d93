// Times the reader's parsing alone: header, record and field loops and value
// rules over a file held in memory, fed in the reader's blocks, with a row
// target that keeps nothing (no database, no description files).
//
//   bench_csv_parse FILE.csv taobao|paipai [REPEAT]
//
// Prints the megabytes of UTF-16 text per second (best of REPEAT runs,
// default 5) and the number of rows.

#include "core/import/CsvBodyReader.h"
#include "core/import/CsvImport.h"
#include "core/import/CsvLayouts.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Takes the place of the import's storage: rows are counted, nothing is kept, and the picture and
// file callbacks do no work. The measured time is thus parsing plus these cheap calls.
class DiscardingTarget final : public CsvRowTarget
{
public:
    qint64 rows = 0;
    qint64 checksum = 0;
    void postRow(const QVector<QVariant> &values) override
    {
        ++rows;
        checksum += values.size();
    }
    QString storeDescription(const QString &text) override
    {
        checksum += text.size();
        return QString();
    }
    QString copyDescriptionFile(const QString &, int) override { return QString(); }
    void copyTaobaoPictures(const QString &) override {}
    void copyPaipaiPicture(const QString &) override {}
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_csv_parse FILE.csv taobao|paipai [REPEAT]\n";
        return 2;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << args[0] << '\n';
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // Skips the first two bytes, where a UTF-16 file carries its byte order mark, and reads the
    // rest as 16-bit units in the machine's byte order. A file of 10 bytes gives 4 units.
    const QString text = QString(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Just the exact word "paipai" selects that kind; every other word means Taobao.
    const DataKind kind = args[1] == QLatin1String("paipai") ? KindPaipai : KindTaobao4;
    const int repeat = args.size() > 2 ? args[2].toInt() : 5;
    // The block size is in bytes, while the text is cut in two-byte units.
    const qsizetype block = CsvReadBlockBytes / 2;

    double best = 0;
    qint64 rows = 0;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The header must fit in the first block, as no more text is offered. Its parsing is
        // inside the timed part.
        const CsvHeaderInfo header = ReadCsvHeader(QStringView(text).left(block), kind);
        if (header.status != CsvHeaderInfo::Ok) {
            QTextStream(stderr) << "not a file of that kind\n";
            return 1;
        }
        const ReaderLayout layout = BuildReaderLayout(header.fileKind, header.headerLine);
        DiscardingTarget target;
        NullProgressSink progress;
        CsvBodyReader reader(layout, header.terminator, 1, false, target, progress);
        // Ends exactly at the first block's border, where the loop goes on.
        QString buffer = text.mid(header.bodyStart, block - header.bodyStart);
        // With blocks of 1000 and a text of 2500, consume() runs at 1000, 2000 and 3000, and just
        // the last call is told that the text has ended.
        for (qsizetype at = block;; at += block) {
            const bool atEnd = at >= text.size();
            reader.consume(buffer, atEnd);
            if (atEnd)
                break;
            // Appended without clearing: consume() is relied on to remove what it has parsed and
            // leave an unfinished record in the buffer.
            buffer += QStringView(text).mid(at, block);
        }
        reader.finish();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double rate = bytes.size() / 1e6 / seconds;
        // The fastest run counts, being the one least disturbed by other load.
        if (rate > best)
            best = rate;
        // Replaced, not summed, since each run has a fresh target.
        rows = target.rows;
    }
    QTextStream(stdout) << QStringLiteral("%1 MB/s of UTF-16 text, %2 rows, %3 MB\n")
                               .arg(best, 0, 'f', 0)
                               .arg(rows)
                               .arg(bytes.size() / 1e6, 0, 'f', 1);
    return 0;
}
