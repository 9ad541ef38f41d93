/*
 * Reads a CSV file of unknown encoding as blocks of QString text. open() decides the encoding, by
 * the byte-order mark if there is one and otherwise by testing the bytes against the rules of
 * UTF-8 and GB18030, and leaves the file positioned at its first character. readBlock() is then
 * called until atEnd() is true and appends decoded text to the caller's buffer. A block may end
 * inside a character, so the decoders carry the incomplete part over to the next call, and the
 * UTF-16 and UTF-8 ones are flushed after the last block.
 */
#include "core/import/CsvTextSource.h"

namespace {

// U+FFFD, the Unicode replacement character, put in place of an unpaired surrogate.
constexpr char16_t kReplacement = 0xFFFD;

inline bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

// Appends the decoded text to out. A byte left over from an odd-sized block and a high surrogate
// still waiting for its partner are kept in members, so the blocks may be cut anywhere.
void Utf16Decoder::decode(QByteArrayView bytes, QString &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // The code below reads p[0] when a byte is pending, so an empty block must leave here.
    if (n == 0)
        return;
    const qsizetype old = out.size();
    // Every unit gives at most one character, plus the pending high surrogate.
    out.resize(old + (n + 1) / 2 + 1);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *dst = begin + old;
    char16_t pendingHigh = m_pendingHigh;
    // Passes one unit on while checking the surrogates. A high one is held back until its partner
    // arrives: D83D followed by DE00 is written as a pair, while D83D followed by 0041 gives
    // U+FFFD and then "A". A low one with nothing pending gives U+FFFD. Zero can stand for "none
    // pending" because it is not a surrogate.
    const auto put = [&](char16_t unit) {
        if (pendingHigh) {
            if (isLowSurrogate(unit)) {
                *dst++ = pendingHigh;
                *dst++ = unit;
                pendingHigh = 0;
                return;
            }
            *dst++ = kReplacement;
            pendingHigh = 0;
        }
        if (isHighSurrogate(unit))
            pendingHigh = unit;
        else if (isLowSurrogate(unit))
            *dst++ = kReplacement;
        else
            *dst++ = unit;
    };
    qsizetype i = 0;
    if (m_pendingByte >= 0) {
        const char16_t first = char16_t(m_pendingByte);
        // Joins the byte kept from the last block with the first of this one. In little-endian
        // order a kept 0x41 and a new 0x00 give 0x0041.
        put(m_bigEndian ? char16_t(first << 8 | p[0]) : char16_t(first | p[0] << 8));
        m_pendingByte = -1;
        i = 1;
    }
    if (m_bigEndian) {
        for (; i + 1 < n; i += 2)
            put(char16_t(p[i] << 8 | p[i + 1]));
    } else {
        for (; i + 1 < n; i += 2) {
            const char16_t unit = char16_t(p[i] | p[i + 1] << 8);
            // The shortcut must not be taken while a high surrogate is pending, or that one would
            // be written after the unit that follows it.
            if (!pendingHigh && (unit < 0xD800 || unit > 0xDFFF))
                *dst++ = unit; // the common case
            else
                put(unit);
        }
    }
    // At most one byte can be left, since the loops take two at a time.
    if (i < n)
        m_pendingByte = p[i];
    m_pendingHigh = pendingHigh;
    // Cuts off the spare room reserved above.
    out.resize(dst - begin);
}

// Call after the last block. A high surrogate without a partner becomes U+FFFD, and a single
// leftover byte is dropped.
void Utf16Decoder::finish(QString &out)
{
    if (m_pendingHigh)
        out += QChar(kReplacement);
    m_pendingHigh = 0;
    m_pendingByte = -1;
}

// Decodes up to the last complete character and keeps the rest in m_pending. If the bytes end in
// E4 B8, the lead byte E4 announces three bytes but only two are there, so both wait for the next
// block. At most three bytes are held back, as a sequence has no more than four.
void Utf8Decoder::decode(QByteArrayView bytes, QString &out)
{
    m_pending.append(bytes.data(), bytes.size());
    const qsizetype size = m_pending.size();
    qsizetype cut = size;
    // A lead byte among the last three whose sequence runs past the end,
    // followed only by continuation bytes, waits.
    for (qsizetype p = size - 1; p >= 0 && p >= size - 3; --p) {
        const auto b = static_cast<unsigned char>(m_pending[p]);
        if (b < 0x80)
            break;
        if (b >= 0xC0) {
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (p + length > size)
                cut = p;
            break;
        }
    }
    out += m_decoder.decode(QByteArrayView(m_pending).first(cut));
    m_pending.remove(0, cut);
}

// Nothing more will follow, so the bytes held back are decoded as they are.
void Utf8Decoder::finish(QString &out)
{
    out += m_decoder.decode(m_pending);
    m_pending.clear();
}

// Runs two checks over the same bytes side by side, one for UTF-8 and one for GB18030. Each drops
// out at the first byte its encoding does not allow. Their states are members, so a character may
// be split between two calls.
void CsvEncodingSniffer::feed(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            m_hasNul = true;
        if (m_utf8) {
            if (m_utf8Need > 0) {
                bool ok = b >= 0x80 && b <= 0xBF;
                if (ok && m_utf8Seen == 0) {
                    // The second byte's range excludes overlong forms,
                    // surrogates and values beyond U+10FFFF.
                    if (m_utf8Lead == 0xE0)
                        ok = b >= 0xA0;
                    else if (m_utf8Lead == 0xED)
                        ok = b <= 0x9F;
                    else if (m_utf8Lead == 0xF0)
                        ok = b >= 0x90;
                    else if (m_utf8Lead == 0xF4)
                        ok = b <= 0x8F;
                }
                if (!ok) {
                    m_utf8 = false;
                } else {
                    ++m_utf8Seen;
                    --m_utf8Need;
                }
            } else if (b >= 0x80) {
                m_utf8Lead = b;
                m_utf8Seen = 0;
                // C0 and C1 could only start overlong forms, and lead bytes above F4 would go
                // beyond U+10FFFF.
                if (b >= 0xC2 && b <= 0xDF)
                    m_utf8Need = 1;
                else if (b >= 0xE0 && b <= 0xEF)
                    m_utf8Need = 2;
                else if (b >= 0xF0 && b <= 0xF4)
                    m_utf8Need = 3;
                else
                    m_utf8 = false;
            }
        }
        if (m_gb18030) {
            // The state tells how much of a character was seen: 0 is between characters, 1 after a
            // lead byte, 2 after a digit as second byte and 3 after the third byte of a four-byte
            // form. The bytes 81 30 81 30 run through 1, 2, 3 and back to 0, while a two-byte
            // character goes from 1 straight back to 0.
            switch (m_gbState) {
            case 0:
                if (b >= 0x81 && b <= 0xFE)
                    m_gbState = 1;
                else if (b >= 0x80)
                    m_gb18030 = false;
                break;
            case 1:
                if (b >= 0x30 && b <= 0x39)
                    m_gbState = 2;
                else if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE))
                    m_gbState = 0;
                else
                    m_gb18030 = false;
                break;
            case 2:
                if (b >= 0x81 && b <= 0xFE)
                    m_gbState = 3;
                else
                    m_gb18030 = false;
                break;
            default:
                if (b >= 0x30 && b <= 0x39)
                    m_gbState = 0;
                else
                    m_gb18030 = false;
                break;
            }
        }
        // With both ruled out result() is Unknown whatever follows, so the remaining bytes need no
        // look.
        if (!m_utf8 && !m_gb18030)
            return;
    }
}

// A NUL byte rules out both encodings. UTF-8 is asked first because plain ASCII satisfies both
// checks, and an encoding does not count while one of its characters is still incomplete.
CsvEncoding CsvEncodingSniffer::result() const
{
    if (m_hasNul)
        return CsvEncoding::Unknown;
    if (m_utf8 && m_utf8Need == 0)
        return CsvEncoding::Utf8;
    if (m_gb18030 && m_gbState == 0)
        return CsvEncoding::Gb18030;
    return CsvEncoding::Unknown;
}

// Recognises the marks of UTF-16 in both byte orders and of UTF-8. start may be shorter than three
// bytes, so each size is tested before the bytes are read. markLength is 0 when Unknown is
// returned.
CsvEncoding EncodingFromMark(QByteArrayView start, int &markLength)
{
    markLength = 0;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(start[i]); };
    if (start.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        markLength = 2;
        return CsvEncoding::Utf16LE;
    }
    if (start.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        markLength = 2;
        return CsvEncoding::Utf16BE;
    }
    if (start.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        markLength = 3;
        return CsvEncoding::Utf8;
    }
    return CsvEncoding::Unknown;
}

CsvTextSource::OpenResult CsvTextSource::open(const QString &path, QString &errorText)
{
    errorText.clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        errorText = m_file.errorString();
        return OpenFailed;
    }
    int markLength = 0;
    // peek() leaves the file position alone, so the scan below still begins with the first byte.
    m_encoding = EncodingFromMark(m_file.peek(3), markLength);
    if (m_encoding == CsvEncoding::Unknown) {
        // No mark: the whole file decides between UTF-8 and GB18030.
        CsvEncodingSniffer sniffer;
        QByteArray chunk;
        while (!m_file.atEnd()) {
            chunk = m_file.read(1 << 20);
            if (chunk.isEmpty() && m_file.error() != QFileDevice::NoError) {
                errorText = m_file.errorString();
                return OpenFailed;
            }
            sniffer.feed(chunk);
            if (sniffer.result() == CsvEncoding::Unknown)
                break;
        }
        // An empty file would satisfy the UTF-8 check, as no byte speaks against it, and is
        // therefore ruled out by its size.
        m_encoding = m_file.size() == 0 ? CsvEncoding::Unknown : sniffer.result();
        if (m_encoding == CsvEncoding::Unknown)
            return Unrecognised;
        // The scan has moved through the file, and reading must begin again at the start.
        m_file.seek(0);
    } else {
        // Skips the mark, so that it does not appear as a character before the first header name.
        m_file.seek(markLength);
    }
    if (m_encoding == CsvEncoding::Utf16LE || m_encoding == CsvEncoding::Utf16BE)
        m_utf16 = Utf16Decoder(m_encoding == CsvEncoding::Utf16BE);
    else if (m_encoding == CsvEncoding::Gb18030)
        m_decoder = QStringDecoder("GB18030", QStringConverter::Flag::ConvertInitialBom);
    return Opened;
}

bool CsvTextSource::atEnd() const
{
    return m_finished;
}

// Appends the next block to buffer, so whatever the caller left in it is kept. Returns false with
// errorText set only when reading failed; once the file is finished it returns true and adds
// nothing.
bool CsvTextSource::readBlock(QString &buffer, qint64 blockBytes, QString &errorText)
{
    if (m_finished)
        return true;
    const QByteArray bytes = m_file.read(blockBytes);
    // An empty result alone is no failure, since a file holding nothing but its mark has no bytes
    // left to read.
    if (bytes.isEmpty() && m_file.error() != QFileDevice::NoError) {
        errorText = m_file.errorString();
        return false;
    }
    const bool utf16 = m_encoding == CsvEncoding::Utf16LE || m_encoding == CsvEncoding::Utf16BE;
    if (utf16)
        m_utf16.decode(bytes, buffer);
    else if (m_encoding == CsvEncoding::Utf8)
        m_utf8.decode(bytes, buffer);
    else
        buffer += m_decoder.decode(bytes);
    // Flushing in the same call that read the last bytes means the buffer is complete as soon as
    // atEnd() becomes true.
    if (m_file.atEnd()) {
        m_finished = true;
        if (utf16)
            m_utf16.finish(buffer);
        else if (m_encoding == CsvEncoding::Utf8)
            m_utf8.finish(buffer);
    }
    return true;
}

// Returns the decoded text of the first block, for callers that need only the beginning of a file.
// A file that cannot be opened, recognised or read gives a null string, with no error text passed
// on.
QString ReadCsvFileStart(const QString &path, qint64 blockBytes)
{
    CsvTextSource source;
    QString errorText;
    QString text;
    if (source.open(path, errorText) != CsvTextSource::Opened || !source.readBlock(text, blockBytes, errorText))
        return QString();
    return text;
}
