// The tests of the capture, store and window code run against real services.
// These checks fail loudly when one of them is missing, so a missing install
// step or a service that did not start can never pass as green.

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>
#include <qt6keychain/keychain.h>
#include <xcb/xcb.h>

#include <memory>
#include <string>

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

struct PulseDefaults {
    std::string error;
    std::string sink;
    std::string source;
};

PulseDefaults readPulseDefaults()
{
    PulseDefaults result;
    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                   pa_mainloop_free);
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop.get()), "tesrano-selfcheck");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        result.error = pa_strerror(pa_context_errno(context));
        pa_context_unref(context);
        return result;
    }
    bool done = false;
    while (!done) {
        if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0)
            break;
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            result.error = pa_strerror(pa_context_errno(context));
            break;
        }
        if (state != PA_CONTEXT_READY)
            continue;
        pa_operation *operation = pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *data) {
                auto *out = static_cast<PulseDefaults *>(data);
                out->sink = info->default_sink_name ? info->default_sink_name : "";
                out->source = info->default_source_name ? info->default_source_name : "";
            },
            &result);
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_mainloop_iterate(loop.get(), 1, nullptr);
        pa_operation_unref(operation);
        done = true;
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    return result;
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

TEST(Services, pulseAudioHasTheFakeSpeakersAndMicrophone)
{
    const PulseDefaults defaults = readPulseDefaults();
    ASSERT_TRUE(defaults.error.empty())
        << "no PulseAudio server (is pulseaudio installed and started?): " << defaults.error;
    EXPECT_EQ(defaults.sink, "tesrano_speakers");
    EXPECT_EQ(defaults.source, "tesrano_microphone.monitor");
}
