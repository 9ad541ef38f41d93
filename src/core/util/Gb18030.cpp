#include "core/util/Gb18030.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// The bytes of each character of the basic plane (surrogates excepted),
// packed first byte lowest, and how many there are (1, 2 or 4).
struct Gb18030Table
{
    std::array<quint32, 0x10000> bytes{};
    std::array<quint8, 0x10000> lengths{};
};

// The length of the GB18030 character that starts at data[0].
int sequenceLength(const char *data, qsizetype available)
{
    const auto first = quint8(data[0]);
    if (first < 0x80 || available < 2)
        return 1;
    const auto second = quint8(data[1]);
    if (second >= 0x30 && second <= 0x39 && available >= 4)
        return 4;
    return 2;
}

std::unique_ptr<Gb18030Table> buildTable()
{
    auto table = std::make_unique<Gb18030Table>();
    QString all;
    all.reserve(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all += QChar(char16_t(c));
    }
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    const QByteArray encoded = encoder.encode(all);
    qsizetype at = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (at >= encoded.size())
            return nullptr;
        const int length = sequenceLength(encoded.constData() + at, encoded.size() - at);
        quint32 packed = 0;
        for (int i = 0; i < length; ++i)
            packed |= quint32(quint8(encoded.at(at + i))) << (8 * i);
        table->bytes[c] = packed;
        table->lengths[c] = quint8(length);
        at += length;
    }
    // Anything but one sequence per character means the table cannot be
    // trusted: everything goes to the converter then.
    if (at != encoded.size())
        return nullptr;
    return table;
}

const Gb18030Table *table()
{
    static const std::unique_ptr<Gb18030Table> built = buildTable();
    return built.get();
}

// The characters of the two-byte sequences (lead 0x81-0xFE, trail
// 0x40-0xFE) and of the four-byte ones of the basic plane (0x81308130 to
// 0x8439FE39, counted from the first), 0 where the converter is asked.
constexpr int kTwoByteCount = 126 * 191;
constexpr int kFourByteCount = 4 * 10 * 126 * 10;

struct Gb18030DecodeTable
{
    std::array<char16_t, kTwoByteCount> twoByte{};
    std::array<char16_t, kFourByteCount> fourByte{};
};

int fourByteIndex(quint8 b1, quint8 b2, quint8 b3, quint8 b4)
{
    return ((int(b1 - 0x81) * 10 + int(b2 - 0x30)) * 126 + int(b3 - 0x81)) * 10 + int(b4 - 0x30);
}

// Clears the whole table unless the converter reads every entry back as
// the character the table gives.
void checkWithConverter(const QByteArray &sequences, char16_t *entries, int count)
{
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(sequences);
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (!entries[i])
            continue;
        if (at >= decoded.size() || decoded.at(at).unicode() != entries[i]) {
            // Out of step: nothing of this table is trusted.
            std::fill(entries, entries + count, u'\0');
            return;
        }
        ++at;
    }
    if (at != decoded.size())
        std::fill(entries, entries + count, u'\0');
}

std::unique_ptr<Gb18030DecodeTable> buildDecodeTable(const Gb18030Table &codes)
{
    auto table = std::make_unique<Gb18030DecodeTable>();
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || !codes.lengths[c])
            continue;
        const quint32 packed = codes.bytes[c];
        const auto b1 = quint8(packed), b2 = quint8(packed >> 8), b3 = quint8(packed >> 16), b4 = quint8(packed >> 24);
        if (codes.lengths[c] == 2 && b1 >= 0x81 && b1 <= 0xFE && b2 >= 0x40 && b2 <= 0xFE)
            table->twoByte[(b1 - 0x81) * 191 + (b2 - 0x40)] = char16_t(c);
        else if (codes.lengths[c] == 4 && b1 >= 0x81 && b1 <= 0x84 && b2 >= 0x30 && b2 <= 0x39 && b3 >= 0x81
                 && b3 <= 0xFE && b4 >= 0x30 && b4 <= 0x39)
            table->fourByte[fourByteIndex(b1, b2, b3, b4)] = char16_t(c);
    }
    // The converter reads every sequence the table holds: what it gives
    // back must be the character the table gives.
    QByteArray two;
    for (int i = 0; i < kTwoByteCount; ++i) {
        if (table->twoByte[i])
            two.append(char(0x81 + i / 191)).append(char(0x40 + i % 191));
    }
    checkWithConverter(two, table->twoByte.data(), kTwoByteCount);
    QByteArray four;
    for (int i = 0; i < kFourByteCount; ++i) {
        if (!table->fourByte[i])
            continue;
        int rest = i;
        const char b4 = char(0x30 + rest % 10);
        rest /= 10;
        const char b3 = char(0x81 + rest % 126);
        rest /= 126;
        const char b2 = char(0x30 + rest % 10);
        const char b1 = char(0x81 + rest / 10);
        four.append(b1).append(b2).append(b3).append(b4);
    }
    checkWithConverter(four, table->fourByte.data(), kFourByteCount);
    return table;
}

const Gb18030DecodeTable *decodeTable()
{
    static const std::unique_ptr<Gb18030DecodeTable> built =
        table() ? buildDecodeTable(*table()) : std::unique_ptr<Gb18030DecodeTable>();
    return built.get();
}

QByteArray encodeWithConverter(QStringView text)
{
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace

QByteArray EncodeGb18030(QStringView text)
{
    const Gb18030Table *codes = table();
    if (!codes)
        return encodeWithConverter(text);
    // At most four bytes for each unit: a character of the basic plane
    // takes up to four, a pair of surrogates four.
    QByteArray out;
    out.resize(text.size() * 4);
    char *data = out.data();
    qsizetype used = 0;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            data[used++] = char(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            const bool pair = unit < 0xDC00 && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            // A broken half becomes what the converter makes of it in its
            // place, which depends on what follows: the converter takes
            // the whole text.
            if (!pair)
                return encodeWithConverter(text);
            // Four bytes counted from U+10000, as the standard lays them out.
            quint32 linear = ((quint32(unit) - 0xD800) << 10) + (quint32(units[i + 1]) - 0xDC00) + 189000;
            data[used + 3] = char(0x30 + linear % 10);
            linear /= 10;
            data[used + 2] = char(0x81 + linear % 126);
            linear /= 126;
            data[used + 1] = char(0x30 + linear % 10);
            data[used] = char(0x81 + linear / 10);
            used += 4;
            ++i;
            continue;
        }
        // Four bytes are written whatever the length: the room is there.
        const quint32 packed = codes->bytes[unit];
        data[used] = char(packed & 0xFF);
        data[used + 1] = char((packed >> 8) & 0xFF);
        data[used + 2] = char((packed >> 16) & 0xFF);
        data[used + 3] = char(packed >> 24);
        used += codes->lengths[unit];
    }
    out.truncate(used);
    return out;
}

void AppendDecodedGb18030(QString &out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    const auto withConverter = [&] {
        out.truncate(start);
        QStringDecoder decoder("GB18030");
        out += decoder.decode(bytes);
    };
    const Gb18030DecodeTable *codes = decodeTable();
    if (!codes) {
        withConverter();
        return;
    }
    // At most one unit for each byte.
    out.resize(start + bytes.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    const auto *data = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const quint8 b1 = data[i];
        if (b1 < 0x80) {
            *to++ = b1;
            ++i;
            continue;
        }
        if (b1 == 0x80 || b1 == 0xFF || i + 1 >= size) {
            withConverter();
            return;
        }
        const quint8 b2 = data[i + 1];
        if (b2 >= 0x40 && b2 <= 0xFE && b2 != 0x7F) {
            const char16_t c = codes->twoByte[(b1 - 0x81) * 191 + (b2 - 0x40)];
            if (!c) {
                withConverter();
                return;
            }
            *to++ = c;
            i += 2;
            continue;
        }
        if (b2 < 0x30 || b2 > 0x39 || i + 3 >= size) {
            withConverter();
            return;
        }
        const quint8 b3 = data[i + 2];
        const quint8 b4 = data[i + 3];
        if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) {
            withConverter();
            return;
        }
        if (b1 <= 0x84) {
            const char16_t c = codes->fourByte[fourByteIndex(b1, b2, b3, b4)];
            if (!c) {
                withConverter();
                return;
            }
            *to++ = c;
        } else if (b1 >= 0x90 && b1 <= 0xE3) {
            // Outside the basic plane: counted from U+10000.
            const char32_t c = char32_t(fourByteIndex(b1, b2, b3, b4) - fourByteIndex(0x90, 0x30, 0x81, 0x30)) + 0x10000;
            if (c > 0x10FFFF) {
                withConverter();
                return;
            }
            *to++ = QChar::highSurrogate(c);
            *to++ = QChar::lowSurrogate(c);
        } else {
            withConverter();
            return;
        }
        i += 4;
    }
    out.truncate(to - reinterpret_cast<char16_t *>(out.data()));
}
