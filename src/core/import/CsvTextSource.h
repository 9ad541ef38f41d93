#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>

// The text of a listing file, read block by block in whatever encoding the
// producer chose: a byte-order mark decides (FF FE UTF-16LE, FE FF UTF-16BE,
// EF BB BF UTF-8); without one the bytes are UTF-8 when they are valid UTF-8,
// else GB18030. NUL bytes outside UTF-16, or bytes valid in neither, make the
// file unrecognised.

enum class CsvEncoding { Unknown, Utf16LE, Utf16BE, Utf8, Gb18030 };

// UTF-16 bytes to text, fed in pieces of any size: a unit that is not part of
// a surrogate pair becomes U+FFFD and nothing else changes; an odd last byte
// is dropped.
class Utf16Decoder
{
public:
    explicit Utf16Decoder(bool bigEndian) : m_bigEndian(bigEndian) {}
    void decode(QByteArrayView bytes, QString &out);
    // The end of the input: a high surrogate still waiting becomes U+FFFD.
    void finish(QString &out);

private:
    bool m_bigEndian;
    int m_pendingByte = -1;
    char16_t m_pendingHigh = 0;
};

// UTF-8 bytes to text, fed in pieces of any size: a sequence cut at the end
// of a piece waits for the next, so the text never depends on where the
// pieces end; invalid bytes become U+FFFD.
class Utf8Decoder
{
public:
    void decode(QByteArrayView bytes, QString &out);
    void finish(QString &out);

private:
    QByteArray m_pending;
    QStringDecoder m_decoder{QStringConverter::Utf8,
                             QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
};

// Checks bytes piece by piece for the encodings a file without a mark may
// be in.
class CsvEncodingSniffer
{
public:
    void feed(QByteArrayView bytes);
    // The encoding of everything fed: Utf8, Gb18030 or Unknown (NUL bytes, or
    // bytes valid in neither). A sequence cut off at the end counts as invalid.
    CsvEncoding result() const;

private:
    bool m_hasNul = false;
    bool m_utf8 = true;
    bool m_gb18030 = true;
    int m_utf8Need = 0;           // continuation bytes still expected
    unsigned char m_utf8Lead = 0; // the lead byte of the sequence, for its second byte's range
    int m_utf8Seen = 0;           // continuation bytes seen so far
    int m_gbState = 0;            // 0 start, 1 after a lead, 2 after lead+digit, 3 after lead+digit+lead
};

// The encoding the start of a file announces, or Unknown when it has no
// byte-order mark; markLength receives the mark's size.
CsvEncoding EncodingFromMark(QByteArrayView start, int &markLength);

class CsvTextSource
{
public:
    enum OpenResult { Opened, OpenFailed, Unrecognised };

    // Opens the file and decides its encoding (a file without a mark is read
    // once to check it). OpenFailed leaves the system's message in errorText.
    OpenResult open(const QString &path, QString &errorText);
    CsvEncoding encoding() const { return m_encoding; }
    bool atEnd() const;
    // Appends the text of the next block of about blockBytes bytes to
    // buffer; false with errorText when reading fails.
    bool readBlock(QString &buffer, qint64 blockBytes, QString &errorText);

private:
    QFile m_file;
    CsvEncoding m_encoding = CsvEncoding::Unknown;
    Utf16Decoder m_utf16{false};
    Utf8Decoder m_utf8;
    QStringDecoder m_decoder; // GB18030
    bool m_finished = false;
};

// The text of the first block of about blockBytes bytes of a listing file, in
// its own encoding; empty text when the file cannot be read or is in no
// encoding the reader knows.
QString ReadCsvFileStart(const QString &path, qint64 blockBytes);
