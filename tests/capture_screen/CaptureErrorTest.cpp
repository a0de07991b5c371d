/*
 * Checks that the listed capture errors survive the way to a name and back and have a description,
 * and that a failure describes itself by what it holds, an error kind or a platform error.
 */
#include "capture/CaptureFailure.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureError, namesRoundTripAndUnknownNamesAreRefused)
{
    for (const CaptureError error :
         { CaptureError::microphoneDenied, CaptureError::selectSource, CaptureError::sourceGone,
           CaptureError::invalidAudio, CaptureError::emptyImage, CaptureError::setupRequired }) {
        EXPECT_EQ(captureErrorFromString(toString(error)), error) << qPrintable(toString(error));
        EXPECT_FALSE(errorDescription(error).isEmpty());
    }
    // A capitalised spelling and an empty name must give no value at all.
    EXPECT_FALSE(captureErrorFromString(QStringLiteral("SelectSource")));
    EXPECT_FALSE(captureErrorFromString(QString()));
}

TEST(CaptureError, aFailureDescribesItselfWithTheMessageOfItsKind)
{
    EXPECT_EQ(errorDescription(CaptureFailure(CaptureError::selectSource)),
              QStringLiteral("Choose an app, window, or display before using this source."));
    // The platform's message comes through as it is, without the domain or the code 2.
    EXPECT_EQ(errorDescription(CaptureFailure(
                  PlatformError { QStringLiteral("org.x.xcb"), 2,
                                  QStringLiteral("The X server could not be reached.") })),
              QStringLiteral("The X server could not be reached."));
}

} // namespace
