#pragma once

#include "guide/rehearsal/DemoComposerState.h"

#include <QSizeF>
#include <QWidget>

class DemoControlButton;
class DemoDragSurface;
class GuideGlyph;
class QLineEdit;

// The top section of the rehearsal panel: the question field and its Return
// control on a grey band, the drag surface over all of it on the move step,
// and a dashed outline while the step's task waits on the composer.
class DemoComposer : public QWidget {
    Q_OBJECT

public:
    explicit DemoComposer(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    DemoControlButton *answerControl() const { return m_answer; }
    DemoDragSurface *dragSurface() const { return m_drag; }
    bool outlined() const { return m_outlined; }

    // `focused` is where the guide wants the keyboard focus: a shortcut may
    // put it into the field, a step change takes it away.
    void sync(const DemoComposerState &state, const QString &question, bool focused);

    static constexpr double outlineRadius = 14;

signals:
    void questionEdited(const QString &question);
    void submitted();
    void focusChanged(bool focused);
    void dragChanged(QSizeF travel);
    void dragEnded(QSizeF travel);
    void dragCancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GuideGlyph *m_arrow;
    QLineEdit *m_field;
    DemoControlButton *m_answer;
    DemoDragSurface *m_drag;
    QWidget *m_outline;
    bool m_outlined = false;
};
