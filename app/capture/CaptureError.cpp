/*
 * Maps capture errors to stable names and back, and to the messages shown to the user. The names
 * and the messages are kept apart, so a message can be reworded without changing what
 * captureErrorFromString() accepts.
 */
#include "CaptureError.h"

#include <array>
#include <utility>

namespace {

// One table serves both directions, so a name that toString() gives is read back as the same
// error. A new case needs an entry here, or its name comes out as an empty string.
constexpr std::array names {
    std::pair { CaptureError::microphoneDenied, "microphoneDenied" },
    std::pair { CaptureError::selectSource, "selectSource" },
    std::pair { CaptureError::sourceGone, "sourceGone" },
    std::pair { CaptureError::invalidAudio, "invalidAudio" },
    std::pair { CaptureError::emptyImage, "emptyImage" },
    std::pair { CaptureError::setupRequired, "setupRequired" },
    std::pair { CaptureError::appAudioUnavailable, "appAudioUnavailable" },
};

} // namespace

QString toString(CaptureError error)
{
    for (const auto &[value, name] : names) {
        if (value == error)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<CaptureError> captureErrorFromString(const QString &text)
{
    // The match is exact, including case: "sourceGone" is found, "sourcegone" gives no value.
    for (const auto &[value, name] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QString errorDescription(CaptureError error)
{
    // There is no default branch, so compilers that check switches over enums can warn when a new
    // case has no message.
    switch (error) {
    case CaptureError::microphoneDenied:
        return QStringLiteral("Microphone access is unavailable. Open Settings → Sound → Input, or "
                              "turn off this source.");
    case CaptureError::selectSource:
        return QStringLiteral("Choose an app, window, or display before using this source.");
    case CaptureError::sourceGone:
        return QStringLiteral("The selected source is no longer available. Choose it again.");
    case CaptureError::invalidAudio:
        return QStringLiteral("This device's audio format could not be converted. Try another "
                              "microphone.");
    case CaptureError::emptyImage:
        return QStringLiteral("The selected content could not be read. Try another window.");
    case CaptureError::setupRequired:
        return QStringLiteral("Audio setup is needed. Complete the permission check before "
                              "listening.");
    case CaptureError::appAudioUnavailable:
        return QStringLiteral("This sound server cannot record a single app. Choose a display to "
                              "capture all computer audio.");
    }
    // Reached only by a value that is none of the cases above.
    return {};
}

std::optional<QString> arabicErrorDescription(CaptureError error)
{
    if (error == CaptureError::appAudioUnavailable)
        return QStringLiteral("لا يستطيع خادم الصوت هذا تسجيل تطبيق واحد. اختر شاشة لالتقاط كل "
                              "صوت الكمبيوتر.");
    // No value tells the caller that only the English message exists.
    return std::nullopt;
}
