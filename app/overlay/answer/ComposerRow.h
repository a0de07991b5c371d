#pragma once

#include "overlay/answer/ComposerState.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppModel;
class OverlayIconButton;
class QLabel;
class QLineEdit;
class ThemedLabel;
struct Theme;

// The panel's top row: the one-line question field bound to the model's
// prompt, its placeholder, the send button that cancels while an answer
// runs, and the one-line error laid over the row's bottom edge.
class ComposerRow : public QWidget {
    Q_OBJECT

public:
    explicit ComposerRow(AppModel &model, QWidget *parent = nullptr);

    void sync(const ComposerState &state);
    void focusField();
    QLineEdit *field() const { return m_field; }

    // The placeholder's ink: the secondary colour, lightened where the
    // composer glass is too light behind it to read.
    static QColor placeholderColour(const Theme &theme);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void alignField();
    void placeOverlays();
    void colourPlaceholder();
    void send();

    QPointer<AppModel> m_model;
    QLineEdit *m_field;
    QLabel *m_placeholder;
    OverlayIconButton *m_button;
    ThemedLabel *m_error;
    ComposerState m_state;
    // Whether `m_state` was shown yet.
    bool m_synced = false;
};
