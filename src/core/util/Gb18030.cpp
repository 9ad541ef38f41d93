#include "core/util/Gb18030.h"

#include <QString>
#include <QStringEncoder>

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
