#pragma once

#include "ComposerState.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class OverlayIconButton;
class QLineEdit;
class ThemedLabel;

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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void alignField();
    void placeOverlays();
    void send();

    QPointer<AppModel> m_model;
    QLineEdit *m_field;
    ThemedLabel *m_placeholder;
    OverlayIconButton *m_button;
    ThemedLabel *m_error;
    ComposerState m_state;
};
