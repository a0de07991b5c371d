/*
 * Checks the decoder against the onboarding clips and against files it must refuse. A clip is
 * opened by path, and each next() then writes one frame into an image the caller supplies, so the
 * number of calls decides which frame is seen. Decoders opened on the same file advance
 * independently. The size of the image decides the crop, and next() returns false for an image it
 * cannot write into.
 */
#include "guide/call/ClipDecoder.h"
#include "BuildPaths.h"
#include "guide/call/GuideMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QDir mediaFolder(build_paths::source(QStringLiteral("data/onboarding")));

} // namespace

TEST(ClipDecoder, playsEachClipThroughAndStartsOverWithItsFirstFrame)
{
    for (const char *key : { "candidate", "interviewer" }) {
        SCOPED_TRACE(key);
        auto clip = ClipDecoder::open(
            mediaFolder.filePath(GuideMedia::videoFileName(QString::fromLatin1(key))));
        ASSERT_NE(clip, nullptr);
        EXPECT_DOUBLE_EQ(clip->frameInterval(), 1.0 / 24);
        EXPECT_EQ(clip->frameSize(), QSize(480, 360));
        QImage image(480, 360, QImage::Format_RGB32);
        ASSERT_TRUE(clip->next(image));
        // A deep copy, since a plain assignment would share the pixels that next() is about to
        // write over.
        const QImage first = image.copy();
        // Four seconds at 24 frames a second, and every frame moves on.
        QImage previous = first;
        for (int frame = 1; frame < 96; ++frame) {
            ASSERT_TRUE(clip->next(image)) << frame;
            EXPECT_NE(image, previous) << frame;
            previous = image.copy();
        }
        // Frames 0 to 95 have been read, so this 97th call wraps round to frame 0. The call after
        // it shows that the clip moves on from there.
        ASSERT_TRUE(clip->next(image));
        EXPECT_EQ(image, first);
        ASSERT_TRUE(clip->next(image));
        EXPECT_NE(image, first);
    }
}

// Whether two colours differ by no more than scaling's rounding.
bool near(QRgb a, QRgb b)
{
    // Each channel may differ by 12 of 255; alpha is left out and checked separately.
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12
        && std::abs(qBlue(a) - qBlue(b)) <= 12;
}

TEST(ClipDecoder, fillsATargetOfAnotherAspectWithTheFramesMiddleInItsOwnMemory)
{
    const QString path
        = mediaFolder.filePath(GuideMedia::videoFileName(QStringLiteral("candidate")));
    auto whole = ClipDecoder::open(path);
    auto wide = ClipDecoder::open(path);
    auto tall = ClipDecoder::open(path);
    ASSERT_TRUE(whole && wide && tall);
    QImage frame(480, 360, QImage::Format_RGB32);
    // At the frame's own scale: a band cut out of the middle, no rescaling.
    QImage band(480, 240, QImage::Format_ARGB32_Premultiplied);
    QImage column(240, 360, QImage::Format_RGB32);
    const uchar *memory = band.constBits();
    // All three decoders advance in step, so after the loop the images hold the same third frame
    // and can be compared.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(whole->next(frame));
        ASSERT_TRUE(wide->next(band));
        ASSERT_TRUE(tall->next(column));
    }
    EXPECT_EQ(band.constBits(), memory);
    EXPECT_EQ(band.size(), QSize(480, 240));
    int mismatches = 0;
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 480; x += 7) {
            // Opaque, as the widget it is painted into takes it.
            EXPECT_EQ(qAlpha(band.pixel(x, y)), 255);
            // The band leaves out 360 - 240 = 120 rows, half of them above it, so its row y is the
            // frame's row y + 60. The column below leaves out 480 - 240 = 240 columns, hence x +
            // 120.
            mismatches += near(band.pixel(x, y), frame.pixel(x, y + 60)) ? 0 : 1;
        }
    for (int y = 0; y < 360; y += 7)
        for (int x = 0; x < 240; x += 7)
            mismatches += near(column.pixel(x, y), frame.pixel(x + 120, y)) ? 0 : 1;
    EXPECT_EQ(mismatches, 0);
}

TEST(ClipDecoder, takesOnlyImagesItCanWriteInto)
{
    auto clip = ClipDecoder::open(
        mediaFolder.filePath(GuideMedia::videoFileName(QStringLiteral("interviewer"))));
    ASSERT_NE(clip, nullptr);
    QImage none;
    EXPECT_FALSE(clip->next(none));
    // This image has memory and the frame's aspect, so only its format can be the reason for the
    // refusal.
    QImage grey(48, 36, QImage::Format_Grayscale8);
    auto other = ClipDecoder::open(
        mediaFolder.filePath(GuideMedia::videoFileName(QStringLiteral("interviewer"))));
    EXPECT_FALSE(other->next(grey));
}

TEST(ClipDecoder, opensNothingThatIsNotAVideo)
{
    QTemporaryDir folder;
    const QString junk = folder.filePath(QStringLiteral("junk.mp4"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes to disk before the decoder reads the file.
    file.close();
    EXPECT_EQ(ClipDecoder::open(junk), nullptr);
    EXPECT_EQ(ClipDecoder::open(folder.filePath(QStringLiteral("missing.mp4"))), nullptr);
}
