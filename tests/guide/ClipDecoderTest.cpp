#include "guide/call/ClipDecoder.h"
#include "BuildPaths.h"
#include "guide/call/GuideMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        const QImage first = clip->next();
        ASSERT_EQ(first.size(), QSize(480, 360));
        // Four seconds at 24 frames a second, and every frame moves on.
        QImage previous = first;
        for (int frame = 1; frame < 96; ++frame) {
            const QImage image = clip->next();
            ASSERT_FALSE(image.isNull()) << frame;
            EXPECT_NE(image, previous) << frame;
            previous = image;
        }
        EXPECT_EQ(clip->next(), first);
        EXPECT_NE(clip->next(), first);
    }
}

TEST(ClipDecoder, opensNothingThatIsNotAVideo)
{
    QTemporaryDir folder;
    const QString junk = folder.filePath(QStringLiteral("junk.mp4"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_EQ(ClipDecoder::open(junk), nullptr);
    EXPECT_EQ(ClipDecoder::open(folder.filePath(QStringLiteral("missing.mp4"))), nullptr);
}
