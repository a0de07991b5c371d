#include "guide/call/Mp4VideoTrack.h"
#include "BuildPaths.h"
#include "guide/call/GuideMedia.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray clipFile(const char *key)
{
    QFile file(QDir(build_paths::source(QStringLiteral("data/onboarding")))
                   .filePath(GuideMedia::videoFileName(QString::fromLatin1(key))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
