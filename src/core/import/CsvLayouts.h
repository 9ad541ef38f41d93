#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/util/DataKind.h"

// The assistant CSV layouts as the reader sees them: line terminators, the
// header lines of each layout, how a header is matched against the store's
// columns and what each column's text becomes in the store.

// The line terminator of a file, decided by the start of its text: of the
// first lone CR, the first lone LF and the first CR LF, whichever comes first.
// Empty when the text holds no line break at all.
QString DetectLineTerminator(QStringView text);

// Index of the end of the line starting at from, with whichever break ends it
// (CR LF, LF or CR); -1 when the text holds no line break from there on.
// breakLength receives 2 for CR LF, else 1.
qsizetype FindLineBreak(QStringView text, qsizetype from, int &breakLength);

// A file's header as found in its first block.
struct CsvHeaderInfo
{
    enum Status {
        Ok,
        NotTaobao, // Taobao expected, no title column in the header (or no header)
        NotPaipai, // Paipai expected, no title column in the header (or no header)
    };
    Status status = Ok;
    DataKind fileKind = KindGeneral; // Taobao 4.x, Taobao 5.x or Paipai
    QString terminator;     // separates the rows
    // TAB, or a comma for a file a spreadsheet program saved (standard CSV
    // quoting: a doubled quote inside a quoted field stands for one quote).
    QChar separator = QLatin1Char('\t');
    QStringList names;        // the column names, cleaned (the Chinese line of a 5.x header)
    QStringList englishNames; // line 2 of a 5.x header, cleaned; empty otherwise
    QString headerLine;       // names joined by TABs
    qsizetype bodyStart = 0;  // index of the first row in the block
};

// Reads the header lines at the start of block (the text after the byte-order
// mark). expectedKind KindTaobao4 or KindTaobao5 reads a Taobao file (5.x when
// its first line holds "version"), KindPaipai a Paipai file. Each 5.x header
// line ends with its own line break, so a line 2 ended by a lone LF is read
// too. The file is refused unless a header name stands for the layout's
// title column.
CsvHeaderInfo ReadCsvHeader(QStringView block, DataKind expectedKind);

// The names of a header line: split at TABs (and line breaks), a trailing
// empty name dropped.
QStringList SplitHeaderNames(const QString &headerLine);

// The fields of one line of a spreadsheet-saved file: split at commas outside
// double quotes, each unquoted (a doubled quote inside becomes one).
QStringList SplitCommaLine(QStringView line);

// What a column's field text becomes in the store.
enum class ReaderRule {
    Integer,           // a number, kept as written (a whole number exactly), or empty when the text is none
    Decimal,           // a number, kept as written, or empty
    Flag,              // a number; anything but 0 is true
    Text,              // the unquoted text
    ShopCategories,    // 店铺类目: wrapped in commas
    Properties,        // 宝贝属性: ending in ';'
    Description,       // the text goes into a description file
    PaipaiDescription, // a description file reference or the text itself
};

// How the rows of one file go into the store: the row-set columns (the import
// column list of the file's kind, without the optional columns its header
// lacks, then cID and 选择), per column its rule and whether a header name
// stands for it, and per field position the column it fills.
struct ReaderLayout
{
    DataKind fileKind = KindGeneral;
    QString table;
    QChar separator = QLatin1Char('\t');
    QStringList columns;
    QList<ReaderRule> rules;
    QList<bool> matched;
    // Per header position, the row-set column its fields go to; -1 when the
    // name stands for no column (the field is ignored).
    QList<int> fieldColumns;
    int headerCount = 0;
    // The header names that stand for no column, in file order.
    QStringList unknownNames;
    int titleColumn = -1;
    int cidColumn = -1;
    int selectColumn = -1;
    int pictureListColumn = -1;  // 新图片 (Taobao)
    QList<int> pictureColumns;   // 图片1..图片5 (Taobao) or 图片, 图片2..图片5 (Paipai)
};

// The layout for a file of fileKind (Taobao 4.x, 5.x or Paipai) whose header
// ReadCsvHeader read.
ReaderLayout BuildReaderLayout(const CsvHeaderInfo &header);
// The same for a TAB-separated header line of names.
ReaderLayout BuildReaderLayout(DataKind fileKind, const QString &headerLine);

// The column names of a select list ("select a,b, [c]" gives a, b, c).
QStringList ColumnNamesOfSelectList(const QString &selectList);
