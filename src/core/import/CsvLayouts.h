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
        NotTaobao, // Taobao expected, no 宝贝名称 in the header (or no header)
        NotPaipai, // Paipai expected, no 商品名称 in the header (or no header)
    };
    Status status = Ok;
    DataKind fileKind = KindGeneral; // Taobao 4.x, Taobao 5.x or Paipai
    QString terminator;     // separates the rows
    QString headerLine;     // the column-name line, normalised for matching
    qsizetype bodyStart = 0; // index of the first row in the block
};

// Reads the header lines at the start of block (the text after the byte-order
// mark). expectedKind KindTaobao4 or KindTaobao5 reads a Taobao file (5.x when
// its first line holds "version"), KindPaipai a Paipai file. Each 5.x header line ends with its own
// line break, so a line 2 ended by a lone LF is read too.
CsvHeaderInfo ReadCsvHeader(QStringView block, DataKind expectedKind);

// The names of a header line: split at TABs (and line breaks), a trailing
// empty name dropped.
QStringList SplitHeaderNames(const QString &headerLine);

// What a column's field text becomes in the store.
enum class ReaderRule {
    Integer,           // a whole number (rounded), or empty when the text is none
    Decimal,           // a number kept to two decimals, or empty
    Flag,              // a number; anything but 0 is true
    Text,              // the unquoted text
    ShopCategories,    // 店铺类目: wrapped in commas
    Properties,        // 宝贝属性: ending in ';'
    Description,       // the text goes into a description file
    PaipaiDescription, // a description file reference or the text itself
};

// How the rows of one file go into the store: the row-set columns (the import
// column list of the file's kind, without the columns its header lacks, then
// cID and 选择) and, per column, its rule and whether the header names it at
// the same position.
struct ReaderLayout
{
    DataKind fileKind = KindGeneral;
    QString table;
    QStringList columns;
    QList<ReaderRule> rules;
    QList<bool> matched;
    int headerCount = 0;
    // After this column a record's remaining fields are dropped; -1 for none.
    int cutColumn = -1;
    int titleColumn = -1;
    int cidColumn = -1;
    int selectColumn = -1;
    int pictureListColumn = -1;  // 新图片 (Taobao)
    QList<int> pictureColumns;   // 图片1..图片5 (Taobao) or 图片, 图片2..图片5 (Paipai)
};

// The layout for a file of fileKind (Taobao 4.x, 5.x or Paipai) whose header
// line (as ReadCsvHeader normalised it) is headerLine.
ReaderLayout BuildReaderLayout(DataKind fileKind, const QString &headerLine);

// The column names of a select list ("select a,b, [c]" gives a, b, c).
QStringList ColumnNamesOfSelectList(const QString &selectList);
