// The leanest client of the app's listening, the floor its listening is
// measured against: both tracks recorded through PulseAudio as the app
// records them, converted to 24 kHz mono 16-bit on a worker with libsoxr,
// every frame sent over a WebSocket to the backend, and a translucent panel
// on top showing each track's level. No transcript, no store, no model.
//   tesrano_listening_floor ORIGIN LEFT-OUT-PROCESS
// ORIGIN is the backend's ("http://127.0.0.1:PORT"), its access token in
// TESRANO_LISTENING_FLOOR_TOKEN; the playback of LEFT-OUT-PROCESS is not
// the computer's audio. Runs until killed.

#include "Conversion.h"
#include "LevelPanel.h"
#include "PulseTracks.h"
#include "SpeechClient.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool number = false;
    const qint64 leftOut = arguments.value(2).toLongLong(&number);
    const QByteArray token = qgetenv("TESRANO_LISTENING_FLOOR_TOKEN");
    if (arguments.size() != 3 || !number || token.isEmpty()) {
        std::fprintf(stderr,
                     "usage: TESRANO_LISTENING_FLOOR_TOKEN=… tesrano_listening_floor "
                     "ORIGIN LEFT-OUT-PROCESS\n");
        return 2;
    }

    LevelPanel panel;
    panel.show();
    SpeechClient client(QUrl(arguments.at(1)), token);
    // One call on the main thread per batch the worker converted.
    Conversion conversion([&] {
        QMetaObject::invokeMethod(&client, [&] {
            const std::vector<Frame> frames = conversion.take();
            panel.showLevels(frames);
            client.send(frames);
        });
    });
    PulseTracks tracks(conversion, leftOut);
    const auto fail = [](const QString &why) {
        std::fprintf(stderr, "tesrano_listening_floor: %s\n", qPrintable(why));
        QApplication::exit(1);
    };
    client.open(
        [&] {
            if (const QString failed = tracks.start(); !failed.isEmpty())
                fail(failed);
        },
        fail);
    return QApplication::exec();
}
