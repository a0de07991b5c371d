/*
 * Finds the first usable H.264 track of an MP4 held in memory and flattens its tables into a list
 * of samples with file offsets and sizes, along with the decoder configuration, frame size and
 * frame interval. Bytes is a cursor over the file; nextBox(), child() and path() walk the nested
 * boxes with it, and readTrack() joins the sample tables. Failed checks travel up as nullopt. The
 * cursors point into the caller's array, which must stay alive and unchanged during the parse; the
 * result holds its own copy of the configuration.
 */
#include "guide/call/Mp4VideoTrack.h"

#include <QtEndian>

#include <initializer_list>
#include <utility>

namespace {

// A run of bytes read from its start on, every read checked against its end.
class Bytes {
public:
    // Copying a Bytes copies the position, not the data, so a function that takes one by value can
    // read ahead without moving its caller's cursor.
    Bytes(const char *data, qsizetype size) : m_data(data), m_size(size) { }

    bool atEnd() const { return m_at >= m_size; }
    qsizetype remaining() const { return m_size - m_at; }
    qsizetype position() const { return m_at; }
    bool skip(qsizetype count)
    {
        // Compared with what remains, not by adding to m_at, so that a huge count cannot overflow.
        // A refused skip leaves the position as it was.
        if (count < 0 || count > m_size - m_at)
            return false;
        m_at += count;
        return true;
    }
    std::optional<quint32> u32() { return bigEndian<quint32>(); }
    std::optional<quint64> u64() { return bigEndian<quint64>(); }
    std::optional<quint16> u16() { return bigEndian<quint16>(); }
    // Points at the unread part; only remaining() bytes may be read from it.
    const char *data() const { return m_data + m_at; }

private:
    template<typename Number> std::optional<Number> bigEndian()
    {
        // A number cut off by the end is refused and nothing is consumed.
        if (m_size - m_at < qsizetype(sizeof(Number)))
            return std::nullopt;
        const Number value = qFromBigEndian<Number>(m_data + m_at);
        m_at += sizeof(Number);
        return value;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
};

// One box: its four-letter type and what it holds after its header.
struct Box {
    QByteArray type;
    Bytes body;
};

// The next box of `bytes`, which is moved past it.
std::optional<Box> nextBox(Bytes &bytes)
{
    const qsizetype start = bytes.position();
    const auto size32 = bytes.u32();
    if (!size32)
        return std::nullopt;
    const char *typeAt = bytes.data();
    if (!bytes.skip(4))
        return std::nullopt;
    quint64 size = *size32;
    // The size counts the header too: 24 means 8 bytes of header and 16 of body. A size of 1 says
    // that the real one follows the type as 64 bits, which makes the header 16 long.
    if (size == 1) {
        const auto large = bytes.u64();
        if (!large)
            return std::nullopt;
        size = *large;
    }
    const qsizetype header = bytes.position() - start;
    const char *bodyAt = bytes.data();
    // A size of 0 runs to the end of what holds the box. Any other is
    // checked before it is used: it may be as large as 2^64 - 1.
    if (size != 0
        && (size < quint64(header) || size - quint64(header) > quint64(bytes.remaining())))
        return std::nullopt;
    const qsizetype bodySize = size == 0 ? bytes.remaining() : qsizetype(size - quint64(header));
    if (!bytes.skip(bodySize))
        return std::nullopt;
    return Box { QByteArray(typeAt, 4), Bytes(bodyAt, bodySize) };
}

// The first box of `type` directly inside `bytes`.
std::optional<Bytes> child(Bytes bytes, const char *type)
{
    while (!bytes.atEnd()) {
        auto box = nextBox(bytes);
        // A malformed box ends the search, as the start of the next one cannot be known.
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box->body;
    }
    return std::nullopt;
}

std::optional<Bytes> path(Bytes bytes, std::initializer_list<const char *> types)
{
    // Each step enters the first box of its type and does not come back to try a later one.
    std::optional<Bytes> at = bytes;
    for (const char *type : types) {
        at = child(*at, type);
        if (!at)
            return std::nullopt;
    }
    return at;
}

// A full box's body past its version and flags, and the version.
std::optional<std::pair<Bytes, int>> fullBody(Bytes body)
{
    const auto versionAndFlags = body.u32();
    if (!versionAndFlags)
        return std::nullopt;
    // The version is the top byte, so 0x01000000 gives 1; the flags in the lower 24 bits are
    // dropped.
    return std::pair { body, int(*versionAndFlags >> 24) };
}

// Reads a track's table of 32-bit entries of `width` fields each.
std::optional<std::vector<quint32>> table(Bytes table, int width)
{
    const auto full = fullBody(table);
    if (!full)
        return std::nullopt;
    Bytes body = full->first;
    const auto count = body.u32();
    // Checked before anything is stored, so an exaggerated count cannot make the vector grow. With
    // at most 3 fields per entry the 64-bit product cannot overflow. Two entries of two fields
    // need 16 bytes.
    if (!count || quint64(*count) * width * 4 > quint64(body.remaining()))
        return std::nullopt;
    std::vector<quint32> values;
    for (quint64 i = 0; i < quint64(*count) * width; ++i) {
        const auto value = body.u32();
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    // The fields lie flat: entry n starts at index n * width.
    return values;
}

std::optional<Mp4VideoTrack> readTrack(Bytes track, qsizetype fileSize)
{
    const auto media = path(track, { "mdia" });
    if (!media)
        return std::nullopt;
    const auto header = child(*media, "mdhd");
    const auto sampleTable = path(*media, { "minf", "stbl" });
    if (!header || !sampleTable)
        return std::nullopt;

    const auto mediaHeader = fullBody(*header);
    if (!mediaHeader)
        return std::nullopt;
    Bytes times = mediaHeader->first;
    // Skips the creation and modification times, 8 bytes each in version 1 and 4 each otherwise.
    if (!times.skip(mediaHeader->second == 1 ? 16 : 8))
        return std::nullopt;
    const auto timescale = times.u32();
    // The timescale is the number of time units in a second and a divisor further down, so 0 is
    // refused.
    if (!timescale || *timescale == 0)
        return std::nullopt;

    Mp4VideoTrack result;
    // The sample description: an H.264 visual entry and its configuration.
    const auto descriptions = child(*sampleTable, "stsd");
    if (!descriptions)
        return std::nullopt;
    const auto described = fullBody(*descriptions);
    if (!described)
        return std::nullopt;
    Bytes entries = described->first;
    // The entry count is read only to get past it; the first description is the one used.
    if (!entries.u32())
        return std::nullopt;
    auto entry = nextBox(entries);
    // Tracks of another kind, such as sound, drop out here, and read() goes on to the next.
    if (!entry || (entry->type != "avc1" && entry->type != "avc3"))
        return std::nullopt;
    Bytes visual = entry->body;
    // The fixed part of a visual entry is 78 bytes: 24 before the width, 4 for width and height,
    // and 50 after them. Its child boxes start only then, so all of it must be passed before
    // looking for "avcC".
    if (!visual.skip(24))
        return std::nullopt;
    const auto width = visual.u16();
    const auto height = visual.u16();
    if (!width || !height || *width == 0 || *height == 0 || !visual.skip(50))
        return std::nullopt;
    const auto configuration = child(visual, "avcC");
    if (!configuration)
        return std::nullopt;
    if (configuration->remaining() == 0)
        return std::nullopt;
    result.configuration = QByteArray(configuration->data(), configuration->remaining());
    result.frameSize = QSize(*width, *height);

    const auto stts = child(*sampleTable, "stts");
    const auto stsz = child(*sampleTable, "stsz");
    const auto stsc = child(*sampleTable, "stsc");
    auto offsets = child(*sampleTable, "stco");
    // The table of 64-bit offsets is looked for only when there is no 32-bit one.
    const bool wideOffsets = !offsets;
    if (wideOffsets)
        offsets = child(*sampleTable, "co64");
    if (!stts || !stsz || !stsc || !offsets)
        return std::nullopt;

    const auto durations = table(*stts, 2);
    const auto chunks = table(*stsc, 3);
    if (!durations || !chunks)
        return std::nullopt;
    std::vector<quint64> chunkOffsets;
    if (wideOffsets) {
        const auto full = fullBody(*offsets);
        if (!full)
            return std::nullopt;
        Bytes body = full->first;
        const auto count = body.u32();
        if (!count || quint64(*count) * 8 > quint64(body.remaining()))
            return std::nullopt;
        for (quint32 i = 0; i < *count; ++i) {
            const auto value = body.u64();
            if (!value)
                return std::nullopt;
            chunkOffsets.push_back(*value);
        }
    } else {
        const auto narrow = table(*offsets, 1);
        if (!narrow)
            return std::nullopt;
        chunkOffsets.assign(narrow->begin(), narrow->end());
    }

    const auto sizesBox = fullBody(*stsz);
    if (!sizesBox)
        return std::nullopt;
    // This cursor stays in use: after the two counts it stands at the first entry of the size
    // list, and the sample loop reads on from there.
    Bytes sizes = sizesBox->first;
    const auto commonSize = sizes.u32();
    const auto sampleCount = sizes.u32();
    if (!commonSize || !sampleCount || *sampleCount == 0)
        return std::nullopt;
    // Samples are parts of the file that do not overlap, so the file bounds
    // their count: by their common size, or by the table of their sizes.
    // Chunks may claim the same bytes again, and a count that only the
    // offsets bounded would make billions of samples of a small file.
    const quint64 listedBytes
        = *commonSize != 0 ? quint64(*sampleCount) * *commonSize : quint64(*sampleCount) * 4;
    // With a common size of 0, 48 samples need a list of 192 bytes; with a common size of 1000
    // they need a file of at least 48000.
    if (listedBytes > quint64(*commonSize != 0 ? fileSize : sizes.remaining()))
        return std::nullopt;

    quint64 totalDuration = 0;
    quint64 timedSamples = 0;
    for (size_t i = 0; i + 1 < durations->size(); i += 2) {
        timedSamples += (*durations)[i];
        totalDuration += quint64((*durations)[i]) * (*durations)[i + 1];
    }
    if (timedSamples == 0 || totalDuration == 0)
        return std::nullopt;
    // An average over all timed samples: 48 samples of 512 units at a timescale of 12288 give
    // 24576 / 48 / 12288, about 0.042 seconds.
    result.frameInterval = double(totalDuration) / double(timedSamples) / *timescale;

    // Samples lie one after another within their chunk.
    quint32 left = *sampleCount;
    // Three fields make a run: first chunk, samples per chunk and a description index, which is
    // not used. A run lasts until the next one's first chunk. With 4 chunks, the runs (1, 3, 1)
    // and (3, 1, 1) put 3 samples in chunks 1 and 2 and one in chunks 3 and 4.
    for (size_t run = 0; run + 2 < chunks->size() && left > 0; run += 3) {
        const quint32 firstChunk = (*chunks)[run];
        const quint32 perChunk = (*chunks)[run + 1];
        const quint64 endChunk
            = run + 5 < chunks->size() ? (*chunks)[run + 3] : chunkOffsets.size() + 1;
        // Chunks count from 1, so a 0 would index before the first offset below. Runs must not go
        // backwards.
        if (firstChunk == 0 || endChunk < firstChunk)
            return std::nullopt;
        for (quint64 chunk = firstChunk; chunk < endChunk && left > 0; ++chunk) {
            if (chunk > chunkOffsets.size())
                return std::nullopt;
            quint64 offset = chunkOffsets[chunk - 1];
            // `left` can run out in the middle of a chunk, which ends all three loops.
            for (quint32 i = 0; i < perChunk && left > 0; ++i, --left) {
                quint32 size = *commonSize;
                if (size == 0) {
                    const auto own = sizes.u32();
                    if (!own)
                        return std::nullopt;
                    size = *own;
                }
                // Subtracting keeps the check free of overflow: in a file of 1000 bytes, offset
                // 990 leaves 10, so a size of 20 is refused. ClipDecoder::receive() relies on this
                // when it copies samples out of the file.
                if (offset > quint64(fileSize) || size > quint64(fileSize) - offset)
                    return std::nullopt;
                result.samples.push_back({ qsizetype(offset), qsizetype(size) });
                offset += size;
            }
        }
    }
    // The chunks hold fewer samples than the size box counts, so the track is refused as a whole.
    if (left > 0)
        return std::nullopt;
    return result;
}

} // namespace

std::optional<Mp4VideoTrack> Mp4VideoTrack::read(const QByteArray &file)
{
    // The whole file is the outermost run of boxes, and its size goes along to readTrack() because
    // sample offsets count from the file's start.
    const auto movie = child(Bytes(file.constData(), file.size()), "moov");
    if (!movie)
        return std::nullopt;
    Bytes boxes = *movie;
    while (!boxes.atEnd()) {
        auto box = nextBox(boxes);
        if (!box)
            return std::nullopt;
        if (box->type != "trak")
            continue;
        // An unusable track does not end the search; a malformed box between tracks does.
        if (auto track = readTrack(box->body, file.size()))
            return track;
    }
    return std::nullopt;
}
