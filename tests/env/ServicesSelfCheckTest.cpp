// The tests of the capture, store and window code run against real services.
// These checks fail loudly when one of them is missing, so a missing install
// step or a service that did not start can never pass as green.

#include "SoundServer.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>
#include <qt6keychain/keychain.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString testService = QStringLiteral("com.tesrano.selfcheck");

template<typename Job> void runJob(Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15'000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

struct SoundSink {
    std::string name;
    std::string description;
    uint32_t index = 0;
    bool operator==(const SoundSink &) const = default;
};

struct SoundServerState {
    std::string error;
    std::string serverName;
    std::string sink;
    std::string source;
    std::vector<SoundSink> sinks;
    // Each source, with the sink it monitors where it is a sink's monitor.
    std::vector<std::pair<std::string, std::string>> sources;
};

// Waits for an operation of the server, then lets it go.
void finish(pa_mainloop *loop, pa_operation *operation)
{
    while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_mainloop_iterate(loop, 1, nullptr);
    if (operation)
        pa_operation_unref(operation);
}

// What a client of the PulseAudio protocol finds on the server.
SoundServerState readSoundServer()
{
    SoundServerState result;
    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                   pa_mainloop_free);
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop.get()), "tesrano-selfcheck");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        result.error = pa_strerror(pa_context_errno(context));
        pa_context_unref(context);
        return result;
    }
    for (;;) {
        if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0)
            break;
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            result.error = pa_strerror(pa_context_errno(context));
            break;
        }
        if (state != PA_CONTEXT_READY)
            continue;
        finish(loop.get(),
               pa_context_get_server_info(
                   context,
                   [](pa_context *, const pa_server_info *info, void *data) {
                       auto *out = static_cast<SoundServerState *>(data);
                       out->serverName = info->server_name ? info->server_name : "";
                       out->sink = info->default_sink_name ? info->default_sink_name : "";
                       out->source = info->default_source_name ? info->default_source_name : "";
                   },
                   &result));
        finish(loop.get(),
               pa_context_get_sink_info_list(
                   context,
                   [](pa_context *, const pa_sink_info *info, int, void *data) {
                       if (info)
                           static_cast<SoundServerState *>(data)->sinks.push_back(
                               { info->name, info->description ? info->description : "",
                                 info->index });
                   },
                   &result));
        finish(loop.get(),
               pa_context_get_source_info_list(
                   context,
                   [](pa_context *, const pa_source_info *info, int, void *data) {
                       auto *out = static_cast<SoundServerState *>(data);
                       if (!info)
                           return;
                       std::string monitored;
                       for (const SoundSink &sink : out->sinks) {
                           if (sink.index == info->monitor_of_sink)
                               monitored = sink.name;
                       }
                       out->sources.emplace_back(info->name, monitored);
                   },
                   &result));
        break;
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    return result;
}

// The fake speakers and microphone and nothing else: a sink or source of a
// real device would mean the server opened the machine's sound card. The
// microphone is a source of its own, as a real one is, so that a test can
// tell it from a sink's monitor.
void expectTheFakeDevices(const SoundServerState &server)
{
    EXPECT_EQ(server.sink, "tesrano_speakers");
    EXPECT_EQ(server.source, "tesrano_microphone");
    std::vector<std::pair<std::string, std::string>> sinks;
    for (const SoundSink &sink : server.sinks)
        sinks.emplace_back(sink.name, sink.description);
    std::ranges::sort(sinks);
    EXPECT_EQ(sinks,
              (std::vector<std::pair<std::string, std::string>> {
                  { "tesrano_microphone_feed", "Microphone-feed" },
                  { "tesrano_speakers", "Speakers" } }));
    std::vector<std::pair<std::string, std::string>> sources = server.sources;
    std::ranges::sort(sources);
    EXPECT_EQ(sources,
              (std::vector<std::pair<std::string, std::string>> {
                  { "tesrano_microphone", "" },
                  { "tesrano_microphone_feed.monitor", "tesrano_microphone_feed" },
                  { "tesrano_speakers.monitor", "tesrano_speakers" } }));
}

} // namespace

TEST(Services, xServerAnswers)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "no DISPLAY: run the tests under scripts/with-services";
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    const bool failed = xcb_connection_has_error(connection);
    const xcb_setup_t *setup = failed ? nullptr : xcb_get_setup(connection);
    const int screens = setup ? xcb_setup_roots_length(setup) : 0;
    xcb_disconnect(connection);
    ASSERT_FALSE(failed) << "the X server on " << qPrintable(qEnvironmentVariable("DISPLAY"))
                         << " does not answer (is Xvfb installed and started?)";
    EXPECT_GE(screens, 1);
}

TEST(Services, secretServiceStoresAndReadsBack)
{
    const QString key = QStringLiteral("selfcheck-item");
    QKeychain::WritePasswordJob write(testService);
    write.setAutoDelete(false);
    write.setInsecureFallback(false);
    write.setKey(key);
    write.setBinaryData(QByteArray("round trip"));
    runJob(write);
    ASSERT_EQ(write.error(), QKeychain::NoError)
        << "the Secret Service refused a write (is gnome-keyring installed and unlocked?): "
        << qPrintable(write.errorString());

    QKeychain::ReadPasswordJob read(testService);
    read.setAutoDelete(false);
    read.setInsecureFallback(false);
    read.setKey(key);
    runJob(read);
    ASSERT_EQ(read.error(), QKeychain::NoError) << qPrintable(read.errorString());
    EXPECT_EQ(read.binaryData(), QByteArray("round trip"));

    QKeychain::DeletePasswordJob remove(testService);
    remove.setAutoDelete(false);
    remove.setInsecureFallback(false);
    remove.setKey(key);
    runJob(remove);
    EXPECT_EQ(remove.error(), QKeychain::NoError) << qPrintable(remove.errorString());
}

TEST(Services, soundServerHasTheFakeSpeakersAndMicrophone)
{
    const SoundServerState server = readSoundServer();
    ASSERT_TRUE(server.error.empty())
        << "no " << qPrintable(sound_server::name())
        << " sound server (is it installed and started?): " << server.error;
    if (sound_server::kind() == sound_server::Kind::pipeWire)
        EXPECT_THAT(server.serverName, testing::HasSubstr("PipeWire"));
    else
        EXPECT_EQ(server.serverName, "pulseaudio");
    expectTheFakeDevices(server);
}

// The tests of a lost server restart it as a service manager does: it comes
// back with the same devices, the sinks of PipeWire itself untouched. A
// microphone unplugged and plugged in again is the default source once more.
TEST(Services, soundServerComesBackWithItsDevicesAfterARestartAnOutageAndAnUnplug)
{
    const SoundServerState before = readSoundServer();
    ASSERT_TRUE(before.error.empty()) << before.error;

    ASSERT_TRUE(sound_server::restart());
    const SoundServerState restarted = readSoundServer();
    expectTheFakeDevices(restarted);
    if (sound_server::kind() == sound_server::Kind::pipeWire) {
        EXPECT_EQ(restarted.sinks, before.sinks);
    }

    {
        sound_server::Outage outage;
        ASSERT_TRUE(outage.began());
        QThread::msleep(500);
        EXPECT_FALSE(readSoundServer().error.empty()) << "the server is back during its outage";
        ASSERT_TRUE(outage.end());
    }
    expectTheFakeDevices(readSoundServer());

    {
        sound_server::UnpluggedMicrophone unplugged;
        ASSERT_TRUE(unplugged.began());
        EXPECT_NE(readSoundServer().source, "tesrano_microphone");
        ASSERT_TRUE(unplugged.end());
    }
    expectTheFakeDevices(readSoundServer());
}
