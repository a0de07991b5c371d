/*
 * Rebuilds a TrueType face in memory with another face's line metrics and a new family name.
 * uiFaceVariant splits both files into tables, copies the metric fields across, has renamedNames
 * rebuild the name table, and lets writeTables put a new file together. Sizes are checked before
 * fields are read, and a failed check ends the work with no value. The tables point into the input
 * arrays until written to, so those arrays must outlive them; the result is a separate array.
 */
#include "UiFaceVariant.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

using Tables = std::map<QByteArray, QByteArray>;

// The file header is 12 bytes. Each directory entry is 16: tag, checksum, offset and length, 4
// bytes apiece.
constexpr int headerSize = 12;
constexpr int entrySize = 16;
// Where the line metrics sit: ascender, descender, line gap in `hhea`;
// the typographic three and the two Windows clipping values in `OS/2`.
constexpr int hheaAscender = 4;
constexpr int os2TypoAscender = 68;
constexpr int os2WinAscent = 74;
constexpr int headUnitsPerEm = 18;

// The read and write helpers check no bounds; callers make sure that the bytes are there.
quint16 read16(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 read32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

void write16(QByteArray &data, qsizetype at, quint16 value)
{
    qToBigEndian(value, data.data() + at);
}

void append16(QByteArray &data, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    data.append(bytes, 2);
}

void append32(QByteArray &data, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    data.append(bytes, 4);
}

// The tables of a TrueType file by tag; empty when the file is cut short.
// Each table shares the file's bytes until it is written to: a face is
// several hundred kilobytes read at every start, of which only three small
// tables change.
std::optional<std::pair<quint32, Tables>> readTables(const QByteArray &file)
{
    if (file.size() < headerSize)
        return std::nullopt;
    const quint16 count = read16(file, 4);
    // Ten tables, for example, need 12 + 10 * 16 = 172 bytes before any table data.
    if (file.size() < headerSize + qsizetype(count) * entrySize)
        return std::nullopt;
    Tables tables;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = headerSize + qsizetype(i) * entrySize;
        const quint32 offset = read32(file, entry + 8);
        const quint32 length = read32(file, entry + 12);
        // Added as qsizetype, because a large offset plus a length could wrap round in 32 bits and
        // pass the test.
        if (qsizetype(offset) + qsizetype(length) > file.size())
            return std::nullopt;
        tables[file.mid(entry, 4)]
            = QByteArray::fromRawData(file.constData() + offset, qsizetype(length));
    }
    return std::pair { read32(file, 0), tables };
}

// The sum of the table's big-endian 32-bit words, the last one padded with
// zeros.
quint32 checksum(const QByteArray &table)
{
    // Unsigned arithmetic, so the sum wraps modulo 2^32 as the format's checksum does.
    quint32 sum = 0;
    qsizetype at = 0;
    for (; at + 4 <= table.size(); at += 4)
        sum += read32(table, at);
    // Left-over bytes fill the word from the top: 01 02 at the end counts as 0x01020000.
    quint32 last = 0;
    for (int shift = 24; at < table.size(); ++at, shift -= 8)
        last |= quint32(quint8(table[at])) << shift;
    return sum + last;
}

// Writes header, directory and table data in that order. The map keeps its tags sorted, which
// gives the ascending directory the format asks for.
QByteArray writeTables(quint32 version, const Tables &tables)
{
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    // Finds the largest power of two not above the count, for the header's search fields. Ten
    // tables give power 8 and log 3, so the fields written are 128, 3 and 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    qsizetype size = headerSize + qsizetype(count) * entrySize;
    // Each table takes a multiple of 4 bytes in the file: 5 bytes occupy 8.
    for (const auto &entry : tables)
        size += (entry.second.size() + 3) / 4 * 4;
    QByteArray file;
    file.reserve(size);
    append32(file, version);
    append16(file, count);
    append16(file, power * 16);
    append16(file, log);
    append16(file, count * 16 - power * 16);
    // Data starts right behind the directory. The offsets hold because the data loop below walks
    // the same map in the same order with the same padding.
    quint32 offset = headerSize + quint32(count) * entrySize;
    for (const auto &[tag, table] : tables) {
        file.append(tag);
        append32(file, checksum(table));
        append32(file, offset);
        // The true length goes into the directory, without the padding.
        append32(file, quint32(table.size()));
        offset += quint32((table.size() + 3) / 4 * 4);
    }
    for (const auto &entry : tables) {
        file.append(entry.second);
        // The outer remainder turns 4 into 0, so an aligned table gets no padding.
        file.append((4 - entry.second.size() % 4) % 4, '\0');
    }
    return file;
}

// One name record's text with the family renamed, in the record's encoding:
// UTF-16 for the Unicode and Windows platforms, one byte a character for
// the Macintosh one.
QByteArray renamed(const QByteArray &text, quint16 platform, const QString &oldFamily,
                   const QString &family)
{
    const bool wide = platform == 0 || platform == 3;
    QString value;
    if (wide) {
        // Reads whole pairs of bytes; an odd last byte is dropped.
        for (qsizetype at = 0; at + 1 < text.size(); at += 2)
            value.append(QChar(read16(text, at)));
    } else {
        value = QString::fromLatin1(text);
    }
    value.replace(oldFamily, family);
    QString compactOld = oldFamily;
    QString compactNew = family;
    // Names written without spaces need a pass of their own: "My Face" does not match inside
    // "MyFace-Bold".
    value.replace(compactOld.remove(QLatin1Char(' ')), compactNew.remove(QLatin1Char(' ')));
    if (!wide)
        return value.toLatin1();
    QByteArray result;
    for (const QChar c : value)
        append16(result, c.unicode());
    return result;
}

std::optional<QByteArray> renamedNames(const QByteArray &name, const QString &oldFamily,
                                       const QString &family)
{
    constexpr int recordSize = 12;
    // The table begins with 6 bytes: format, record count and start of the string storage. Format
    // 0 is the one handled.
    if (name.size() < 6 || read16(name, 0) != 0)
        return std::nullopt;
    const quint16 count = read16(name, 2);
    const quint16 storage = read16(name, 4);
    if (name.size() < 6 + qsizetype(count) * recordSize || storage > name.size())
        return std::nullopt;
    QByteArray records;
    QByteArray strings;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * recordSize;
        const quint16 platform = read16(name, record);
        const quint16 length = read16(name, record + 8);
        const quint16 offset = read16(name, record + 10);
        // A string reaching past the table's end fails the whole table, so no record is left half
        // renamed.
        if (qsizetype(storage) + offset + length > name.size())
            return std::nullopt;
        const QByteArray text
            = renamed(name.mid(storage + offset, length), platform, oldFamily, family);
        // The first 8 bytes (platform, encoding, language and name id) stay. Length and offset are
        // written anew, as renaming can change a string's length and move those after it. Strings
        // that records shared are stored once for each record.
        records.append(name.mid(record, 8));
        append16(records, quint16(text.size()));
        append16(records, quint16(strings.size()));
        strings.append(text);
    }
    QByteArray result;
    append16(result, 0);
    append16(result, count);
    // Storage follows the records directly: three records put it at 6 + 3 * 12 = 42.
    append16(result, quint16(6 + records.size()));
    return result + records + strings;
}

} // namespace

std::optional<QByteArray> uiFaceVariant(const QByteArray &face, const QByteArray &metricsFrom,
                                        int leastDescent, const QString &oldFamily,
                                        const QString &family)
{
    auto target = readTables(face);
    const auto source = readTables(metricsFrom);
    if (!target || !source)
        return std::nullopt;
    Tables &tables = target->second;
    const Tables &model = source->second;
    // Gives a pointer to the table, or null when it is missing or shorter than `least`. The
    // pointer's constness follows the map's, so the model's tables cannot be written through it.
    const auto tableOf
        = [](auto &all, const char *tag, qsizetype least) -> decltype(&all.begin()->second) {
        const auto found = all.find(QByteArray(tag));
        return found != all.end() && found->second.size() >= least ? &found->second : nullptr;
    };
    // The least sizes reach to the end of the last field used: 74 + 4 = 78 bytes for OS/2.
    QByteArray *head = tableOf(tables, "head", headUnitsPerEm + 2);
    QByteArray *hhea = tableOf(tables, "hhea", hheaAscender + 6);
    QByteArray *os2 = tableOf(tables, "OS/2", os2WinAscent + 4);
    QByteArray *name = tableOf(tables, "name", 6);
    const QByteArray *modelHead = tableOf(model, "head", headUnitsPerEm + 2);
    const QByteArray *modelHhea = tableOf(model, "hhea", hheaAscender + 6);
    const QByteArray *modelOs2 = tableOf(model, "OS/2", os2WinAscent + 4);
    // The metrics are copied unscaled, which is right only when both faces have the same units per
    // em.
    if (!head || !hhea || !os2 || !name || !modelHead || !modelHhea || !modelOs2
        || read16(*head, headUnitsPerEm) != read16(*modelHead, headUnitsPerEm))
        return std::nullopt;

    // Descenders are negative here, so the smaller value is the deeper one. With leastDescent 500,
    // -300 becomes -500 and -600 stays.
    const auto descender = [leastDescent](quint16 value) {
        return quint16(std::min<qint16>(qint16(value), qint16(-leastDescent)));
    };
    // The first write to a table gives it bytes of its own; the input face is not changed.
    write16(*hhea, hheaAscender, read16(*modelHhea, hheaAscender));
    write16(*hhea, hheaAscender + 2, descender(read16(*modelHhea, hheaAscender + 2)));
    write16(*hhea, hheaAscender + 4, read16(*modelHhea, hheaAscender + 4));
    write16(*os2, os2TypoAscender, read16(*modelOs2, os2TypoAscender));
    write16(*os2, os2TypoAscender + 2, descender(read16(*modelOs2, os2TypoAscender + 2)));
    write16(*os2, os2TypoAscender + 4, read16(*modelOs2, os2TypoAscender + 4));
    write16(*os2, os2WinAscent, read16(*modelOs2, os2WinAscent));
    // The Windows descent is a positive distance, so the larger value wins: 300 becomes 500.
    write16(*os2, os2WinAscent + 2,
            std::max<quint16>(read16(*modelOs2, os2WinAscent + 2), quint16(leastDescent)));

    const std::optional<QByteArray> names = renamedNames(*name, oldFamily, family);
    if (!names)
        return std::nullopt;
    *name = *names;
    return writeTables(target->first, tables);
}
