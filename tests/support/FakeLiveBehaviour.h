#pragma once

#include <QString>

// How a new live speech connection of the fake backend behaves on its own.
// Tests change it before the client connects; every connection copies it.
struct FakeLiveBehaviour {
    enum class OnStart {
        ready, // answer a valid "start" with "ready"
        error, // answer it with an "error" event (errorCode, errorMessage)
        silent, // never answer
        close, // close the connection (code 1011)
    };
    OnStart onStart = OnStart::ready;
    double readyDelay = 0;
    QString errorCode = QStringLiteral("speech_rejected");
    // Empty: the error event carries no "message".
    QString errorMessage = QStringLiteral("Speech was rejected.");
    bool readyOnResume = true;
    bool completeOnStop = true;
    double completedDelay = 0;
    // Send events as text messages instead of binary ones.
    bool textEvents = false;
    // After this many audio messages of one track, send a final transcript
    // piece for them (0: never). For trying the app by hand.
    int transcriptEveryFrames = 0;
    // For each second of speech heard on a track, send a plain placeholder
    // line saying that it comes from the local stand-in. For scripts/run.
    bool demoTranscript = false;
};
