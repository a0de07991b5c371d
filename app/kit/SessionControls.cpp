/*
 * Turns the model's state into two buttons and a time, and turns presses back into calls on the
 * model. Each watched signal runs sync(), which rewrites the whole row from
 * SessionControlsState::forPhase(). pressFirst() asks the same function again instead of
 * remembering what was shown, so label and action follow one rule.
 */
#include "SessionControls.h"

#include "ActionButton.h"
#include "SessionControlsState.h"
#include "ThemedLabel.h"

#include "model/AppModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>

SessionControls::SessionControls(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_first(new ActionButton(QString(), ActionButton::Look::primary, this)),
      m_stop(new ActionButton(QString(), ActionButton::Look::secondary, this)),
      m_time(new ThemedLabel(ThemedLabel::Role::secondary, this))
{
    setObjectName(QStringLiteral("sessionControls"));
    // The row spans its card, so the time stands at the row's end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_first->setObjectName(QStringLiteral("sessionControls.first"));
    m_stop->setObjectName(QStringLiteral("sessionControls.stop"));
    m_stop->setSymbol(QStringLiteral("stop.fill"));
    m_time->setObjectName(QStringLiteral("sessionControls.time"));
    // Digits of equal width keep the label's size the same from one second to the next.
    QFont timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timeFont.setPixelSize(14);
    m_time->setFont(timeFont);
    // The time reads left to right in every language.
    m_time->setLayoutDirection(Qt::LeftToRight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_first, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);
    // The stretch takes the free width and pushes the time to the end. A hidden stop button takes
    // no room in the row.
    row->addStretch(1);
    row->addWidget(m_time, 0, Qt::AlignVCenter);

    connect(m_first, &QAbstractButton::clicked, this, &SessionControls::pressFirst);
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model.stop(); });
    // The list holds a single pointer type, so the four signals must have the same signature; one
    // with other arguments needs its own connect.
    for (const auto signal : { &AppModel::phaseChanged, &AppModel::preparingListeningChanged,
                               &AppModel::elapsedChanged, &AppModel::localeChanged })
        connect(&m_model, signal, this, &SessionControls::sync);
    // The buttons were created with empty text, so this run gives them their first labels, look
    // and enabled state.
    sync();
}

void SessionControls::pressFirst()
{
    // The action depends on the derived state, not on the phase alone: an idle model that is
    // preparing to listen shows Pause, and pressing it calls pause() rather than start().
    switch (SessionControlsState::forPhase(m_model.phase(), m_model.preparingListening()).first) {
    case SessionControlsState::FirstButton::resume:
        m_model.resume();
        break;
    case SessionControlsState::FirstButton::pause:
        m_model.pause();
        break;
    case SessionControlsState::FirstButton::start:
        m_model.start(false);
        break;
    }
}

void SessionControls::sync()
{
    // Both model values are read once, so label, look and visibility belong to the same moment.
    const auto state
        = SessionControlsState::forPhase(m_model.phase(), m_model.preparingListening());
    switch (state.first) {
    case SessionControlsState::FirstButton::resume:
        m_first->setText(m_model.t(QStringLiteral("Resume"), QStringLiteral("استئناف")));
        m_first->setSymbol(QStringLiteral("play.fill"));
        break;
    case SessionControlsState::FirstButton::pause:
        m_first->setText(m_model.t(QStringLiteral("Pause"), QStringLiteral("إيقاف مؤقت")));
        m_first->setSymbol(QStringLiteral("pause.fill"));
        break;
    case SessionControlsState::FirstButton::start:
        m_first->setText(m_model.t(QStringLiteral("Start"), QStringLiteral("بدء")));
        m_first->setSymbol(QStringLiteral("waveform"));
        break;
    }
    m_first->setLook(state.firstLook);
    m_first->setEnabled(state.firstEnabled);
    // The label is refreshed even while the button is hidden, so it is already in the current
    // language when it appears.
    m_stop->setText(m_model.t(QStringLiteral("Stop"), QStringLiteral("إنهاء")));
    m_stop->setVisible(state.stopShown);
    m_stop->setEnabled(state.stopEnabled);
    // The elapsed time also arrives through this function, so it runs at every tick and must stay
    // cheap.
    showTime(elapsedText(m_model.elapsed()));
}

void SessionControls::showTime(const QString &text)
{
    // The text goes in first because the size hint below has to measure the new text.
    m_time->showText(text);
    // The time changes every second while a session runs. Held at the size
    // of its text, the label keeps those changes from laying out the whole
    // page; the size follows only when the text needs another one.
    const QSize size = m_time->sizeHint();
    // setFixedSize() sets both limits, so both are compared. Going from "09:59" to "10:00" in a
    // fixed-width font changes nothing, while "99:59" to "100:00" needs a wider label.
    if (m_time->minimumSize() != size || m_time->maximumSize() != size)
        m_time->setFixedSize(size);
}
