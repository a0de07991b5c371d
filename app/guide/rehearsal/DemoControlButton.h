#pragma once

#include "guide/rehearsal/DemoToolbarState.h"

#include <QAbstractButton>

// A square control of the rehearsal's toolbar: its glyph centred in a 34 x 34
// tile, a brighter tile with a white ring when the step asks for it. The
// label is its tooltip and accessible name, never drawn.
class DemoControlButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DemoControlButton(DemoControl control, QWidget *parent = nullptr);
    // A control drawn the same way outside the toolbar, named `objectName`.
    explicit DemoControlButton(const QString &objectName, QWidget *parent = nullptr);

    DemoControl control() const { return m_state.control; }
    const DemoControlState &state() const { return m_state; }
    void sync(const DemoControlState &state);

    static constexpr int side = 34;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DemoControlState m_state;
};
