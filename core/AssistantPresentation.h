#pragma once

#include <QString>

#include <array>
#include <optional>

// What the floating panel is meant to be: on screen or not, and whether the
// user asked to keep it out of screen capture. The request is never reported
// as honoured: other programs' capture cannot be verified.
class AssistantPresentation {
public:
    enum class Exclusion { off, requestedUnverified };

    explicit AssistantPresentation(bool exclusionRequested = false)
        : m_exclusion(exclusionRequested ? Exclusion::requestedUnverified : Exclusion::off)
    {
    }

    bool panelVisible() const { return m_panelVisible; }
    Exclusion exclusion() const { return m_exclusion; }
    bool exclusionRequested() const { return m_exclusion == Exclusion::requestedUnverified; }

    void show() { m_panelVisible = true; }
    void hide() { m_panelVisible = false; }
    void toggle() { m_panelVisible = !m_panelVisible; }
    void requestExclusion(bool requested)
    {
        m_exclusion = requested ? Exclusion::requestedUnverified : Exclusion::off;
    }

    bool operator==(const AssistantPresentation &) const = default;

private:
    bool m_panelVisible = false;
    Exclusion m_exclusion;
};

inline constexpr std::array<AssistantPresentation::Exclusion, 2> allExclusions {
    AssistantPresentation::Exclusion::off,
    AssistantPresentation::Exclusion::requestedUnverified,
};

QString toString(AssistantPresentation::Exclusion exclusion);
std::optional<AssistantPresentation::Exclusion> exclusionFromString(const QString &text);
