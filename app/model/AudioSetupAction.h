#pragma once

// A step of the audio setup: ask for microphone access, ask for screen and
// computer-audio recording, run the local two-source check, or all three in
// that order.
enum class AudioSetupAction { microphone, computerAudio, check, all };
