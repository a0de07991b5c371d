#include "AppModel.h"

// The microphone's device as the user checks it: named on the Sources page
// and in the notice of a changed device.

namespace {

// A device's name comes from outside and may be written in any direction:
// isolated, it keeps its own without turning the line around it.
QString isolated(const QString &name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

const QString noMicrophoneLine
    = QStringLiteral("No microphone found. Connect one, or turn off the microphone.");
const QString noMicrophoneLineArabic
    = QStringLiteral("لم يُعثر على ميكروفون. وصّل ميكروفونًا أو أوقف الميكروفون.");
const QString microphoneLabel = QStringLiteral("Microphone:");
const QString microphoneLabelArabic = QStringLiteral("الميكروفون:");

} // namespace

QString AppModel::microphoneLine() const
{
    if (!m_microphoneDevice)
        return QString();
    if (m_microphoneDevice->isEmpty())
        return t(noMicrophoneLine, noMicrophoneLineArabic);
    return t(microphoneLabel, microphoneLabelArabic) + u' ' + isolated(*m_microphoneDevice);
}

void AppModel::refreshMicrophoneDevice()
{
    askMicrophoneDevice(m_lifetime.guard(), ++m_microphoneQuery);
}

QCoro::Task<> AppModel::askMicrophoneDevice(OwnerGuard<AppModel> owner, quint64 query)
{
    std::optional<QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>>> asking;
    owner.with([&](AppModel &self) { asking.emplace(self.capture().microphoneDevice()); });
    if (!asking)
        co_return;
    const auto device = co_await std::move(*asking);
    owner.with([&](AppModel &self) {
        if (query != self.m_microphoneQuery || (!device && device.error().cancelled))
            return;
        self.setMicrophoneDevice(device ? std::optional(device->value_or(QString()))
                                        : std::nullopt);
    });
}

void AppModel::setMicrophoneDevice(std::optional<QString> device)
{
    assign(m_microphoneDevice, std::move(device), &AppModel::microphoneDeviceChanged);
    if (m_notice && m_notice->startsWith(audioChangedNotice()))
        setNotice(audioChangedNoticeNamingTheMicrophone());
}

// The device notice is a capture message, English in every language, and
// the line naming the device follows it rather than the interface language.
QString AppModel::audioChangedNoticeNamingTheMicrophone() const
{
    if (!m_microphoneDevice)
        return audioChangedNotice();
    const QString line = m_microphoneDevice->isEmpty()
        ? noMicrophoneLine
        : microphoneLabel + u' ' + isolated(*m_microphoneDevice);
    return audioChangedNotice() + u'\n' + line;
}

void AppModel::audioDeviceChanged()
{
    if (acceptsAudio(m_phase))
        tellAudioChanged();
    else
        refreshMicrophoneDevice();
}

void AppModel::tellAudioChanged()
{
    pause();
    // The device known so far may be the one that went: the notice names
    // one once the capture has looked again.
    setNotice(audioChangedNotice());
    refreshMicrophoneDevice();
}
