#include "guide/call/Mp4VideoTrack.h"
#include "BuildPaths.h"
#include "guide/call/GuideMedia.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace {

QByteArray clipFile(const char *key)
{
    QFile file(QDir(build_paths::source(QStringLiteral("data/onboarding")))
                   .filePath(GuideMedia::videoFileName(QString::fromLatin1(key))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char *type, const QByteArray &body)
{
    return u32(quint32(8 + body.size())) + type + body;
}

// A full box of version 0.
QByteArray fullBox(const char *type, const QByteArray &body)
{
    return box(type, u32(0) + body);
}

QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 value : values)
        bytes += u32(value);
    return bytes;
}

// The media of one H.264 track whose `chunks` chunks all start at the
// file's first byte and hold `perChunk` samples of `commonSize` bytes each,
// `count` samples in all: the sample tables as a file may claim them.
QByteArray madeUpMedia(quint32 chunks, quint32 perChunk, quint32 commonSize, quint32 count)
{
    const QByteArray visual = QByteArray(24, '\0') + QByteArray::fromHex("01e00168")
        + QByteArray(50, '\0') + box("avcC", QByteArray::fromHex("01640015ff"));
    QByteArray offsets = u32(chunks);
    offsets += QByteArray(qsizetype(chunks) * 4, '\0');
    const QByteArray table = fullBox("stsd", u32(1) + box("avc1", visual))
        + fullBox("stts", u32s({ 1, count, 1 })) + fullBox("stsc", u32s({ 1, 1, perChunk, 1 }))
        + fullBox("stsz", u32s({ commonSize, count })) + fullBox("stco", offsets);
    return box("mdia", fullBox("mdhd", u32s({ 0, 0, 24, 0, 0 })) + box("minf", box("stbl", table)));
}

QByteArray madeUpFile(quint32 chunks, quint32 perChunk, quint32 commonSize, quint32 count)
{
    return box("moov", box("trak", madeUpMedia(chunks, perChunk, commonSize, count)));
}

// A box whose size is written in 64 bits, whatever it holds.
QByteArray wideBox(const char *type, quint64 size, const QByteArray &body)
{
    return u32(1) + type + u64(size) + body;
}

} // namespace

TEST(Mp4VideoTrack, aMadeUpFileOfSmallSamplesReads)
{
    const QByteArray file = madeUpFile(2, 3, 5, 6);
    const auto track = Mp4VideoTrack::read(file);
    ASSERT_TRUE(track.has_value());
    EXPECT_EQ(track->frameSize, QSize(480, 360));
    ASSERT_EQ(track->samples.size(), 6U);
    EXPECT_EQ(track->samples.back().offset, 10);
    EXPECT_EQ(track->samples.back().size, 5);
}

// Chunks that claim the same bytes again: a file of a few kilobytes could
// list 2^32 - 1 samples, tens of gigabytes of sample list.
TEST(Mp4VideoTrack, samplesThatNeedMoreBytesThanTheFileHoldsReadAsNoTrack)
{
    const struct {
        const char *name;
        quint32 chunks, perChunk, commonSize, count;
    } rows[] = {
        { "more one-byte samples than bytes", 64, 200, 1, 64 * 200 },
        { "large samples again and again", 64, 1, 200, 64 },
        { "more listed sizes than the table holds", 1, 1000, 0, 1000 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray file = madeUpFile(row.chunks, row.perChunk, row.commonSize, row.count);
        ASSERT_LT(file.size(), qsizetype(row.count) * std::max<quint32>(row.commonSize, 1));
        EXPECT_FALSE(Mp4VideoTrack::read(file).has_value());
    }
}

// A box's size is a 64-bit count: one past what holds the box is refused
// however large, without arithmetic that overflows on the way.
TEST(Mp4VideoTrack, aBoxLargerThanWhatHoldsItReadsAsNoTrack)
{
    const QByteArray media = madeUpMedia(2, 3, 5, 6);
    const QByteArray track = box("trak", media);
    const quint64 trackSize = 16 + media.size();
    const quint64 movieSize = 16 + track.size();
    ASSERT_TRUE(Mp4VideoTrack::read(wideBox("moov", movieSize, track)).has_value());
    ASSERT_TRUE(Mp4VideoTrack::read(box("moov", wideBox("trak", trackSize, media))).has_value());

    const quint64 half = quint64(1) << 63;
    for (const quint64 size : { half, half + 16, ~quint64(0) }) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Mp4VideoTrack::read(wideBox("moov", size, track)).has_value());
        EXPECT_FALSE(Mp4VideoTrack::read(box("moov", wideBox("trak", size, media))).has_value());
    }
    EXPECT_FALSE(Mp4VideoTrack::read(wideBox("moov", movieSize + 1, track)).has_value());
    EXPECT_FALSE(
        Mp4VideoTrack::read(box("moov", wideBox("trak", trackSize + 1, media))).has_value());
}

TEST(Mp4VideoTrack, findsEachFrameOfTheGuidesClipsWithinTheFile)
{
    for (const char *key : { "candidate", "interviewer" }) {
        SCOPED_TRACE(key);
        const QByteArray file = clipFile(key);
        const auto track = Mp4VideoTrack::read(file);
        ASSERT_TRUE(track.has_value());
        EXPECT_EQ(track->frameSize, QSize(480, 360));
        EXPECT_DOUBLE_EQ(track->frameInterval, 1.0 / 24);
        // An H.264 configuration record starts with its version, 1.
        ASSERT_FALSE(track->configuration.isEmpty());
        EXPECT_EQ(track->configuration.at(0), 1);
        ASSERT_EQ(track->samples.size(), 96U);
        qsizetype end = 0;
        for (const auto &sample : track->samples) {
            EXPECT_GT(sample.size, 0);
            EXPECT_LE(sample.offset + sample.size, file.size());
            EXPECT_GE(sample.offset, end);
            end = sample.offset + sample.size;
        }
    }
}

TEST(Mp4VideoTrack, aFileCutShortOrBrokenAnywhereReadsAsNoTrack)
{
    const QByteArray file = clipFile("candidate");
    ASSERT_FALSE(file.isEmpty());
    // Cut anywhere: no track, or one whose frames all lie within what is left.
    for (qsizetype length = 0; length < file.size(); length += 7) {
        const QByteArray cut = file.left(length);
        if (const auto track = Mp4VideoTrack::read(cut)) {
            for (const auto &sample : track->samples)
                ASSERT_LE(sample.offset + sample.size, cut.size()) << length;
        }
    }
    // Each byte of the header turned to 0xFF in turn: sizes and counts that
    // run past the end are refused, never followed.
    const qsizetype header = std::min<qsizetype>(file.size(), 4096);
    const qsizetype movie = file.indexOf("moov");
    ASSERT_GE(movie, 0);
    for (qsizetype at = movie - 4; at < std::min(file.size(), movie + header); ++at) {
        QByteArray broken = file;
        broken[at] = char(0xFF);
        if (const auto track = Mp4VideoTrack::read(broken)) {
            for (const auto &sample : track->samples)
                ASSERT_LE(sample.offset + sample.size, broken.size()) << at;
        }
    }
    EXPECT_FALSE(Mp4VideoTrack::read(QByteArray(4096, 'x')).has_value());
}
