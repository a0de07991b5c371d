#pragma once

#include "overlay/common/OverlayText.h"

#include "model/OverlayTurn.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the answer area reads of the model.
struct AnswerAreaInputs {
    QList<OverlayTurn> conversation {};
    QString answerQuestion {};
    QString answer {};
    QUuid answerTurnID {};
    bool busy = false;
    bool automaticAnswerStreaming = false;
    bool tutorialDemo = false;
    bool currentIsExample = false;
    std::optional<QString> error {};
};

// One question and answer of the area's conversation.
struct AnswerTurnView {
    QUuid id;
    QString question;
    QString answer;

    bool operator==(const AnswerTurnView &) const = default;
};

struct AnswerAreaState {
    QString title;
    // Shown while the answer is the guide's example or an example record's.
    std::optional<QString> exampleTag;
    bool progress = false;
    bool copyEnabled = false;
    QString copyTooltip;
    // What the copy button puts on the clipboard: the current answer as
    // received, markup included.
    QString copyText;
    QList<AnswerTurnView> earlierTurns;
    AnswerTurnView current;
    // Shown in place of the current answer until its first piece arrives.
    std::optional<QString> placeholder;
    // A question bubble's accessible name is this followed by the question.
    QString questionPrefix;
    std::optional<QString> error;
    QString latestTitle;
    QString latestTooltip;

    static AnswerAreaState from(const AnswerAreaInputs &inputs, const Translate &t);

    bool operator==(const AnswerAreaState &) const = default;
};

// Whether the area shows the end of its conversation: the end of the last
// real content (not the padding under it, nor the current turn's stretch to
// the viewport's height) lies within 40 of the visible end.
bool answerAtBottom(int scrollOffset, int visibleHeight, int contentEnd);
