#pragma once

// Whether listening may begin: both audio sources are allowed and the local
// audio check has passed. `tested` is only ever true while both sources are
// allowed; losing either one means checking again.
class ListeningReadiness {
public:
    explicit ListeningReadiness(bool microphone = false, bool computerAudio = false,
                                bool tested = false)
        : m_microphone(microphone), m_computerAudio(computerAudio),
          m_tested(tested && microphone && computerAudio)
    {
    }

    bool microphone() const { return m_microphone; }
    bool computerAudio() const { return m_computerAudio; }
    bool tested() const { return m_tested; }
    bool canListen() const { return m_microphone && m_computerAudio && m_tested; }

    // Stores the current permissions; a passed check survives only while both
    // hold.
    void refresh(bool microphone, bool computerAudio);
    void markTested();

    bool operator==(const ListeningReadiness &) const = default;

private:
    bool m_microphone;
    bool m_computerAudio;
    bool m_tested;
};
