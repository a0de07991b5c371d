#pragma once

#include "guide/GuideTexts.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QPainterPath;
class QTextLayout;
class TesraWelcomeMark;

// The welcome demonstration's picture of the assistant panel: collapsed, a
// question bar over a toolbar (110 high); expanded, the suggested answer
// between them (270 high). One element for screen readers; a click anywhere
// on it asks to switch between the two. While it changes, `progress` runs
// between the two states: the answer slides down into place as it fades in
// and fades where it stands as it leaves; the back key, the toolbar's colour,
// label and key caps pass from one state to the other.
class WelcomeAssistantMock : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeAssistantMock(QWidget *parent = nullptr);

    // The state it is in or changing to.
    bool expanded() const { return m_expanded; }
    void sync(bool expanded, const Translate &t);
    // 0 collapsed, 1 expanded; the spring may carry it a little past either.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The toolbar's label and key caps of the current state.
    QString toolbarLabel() const { return m_expanded ? m_ask : m_history; }
    QStringList keyCaps() const;
    // Whether the toolbar has room for its label beside the glyphs; in a mock
    // too narrow for both, the keys say enough on their own.
    bool toolbarLabelFits(bool expanded) const;

    static constexpr double radius = 21;
    static constexpr double questionBar = 61;
    static constexpr double answerSection = 160;
    static constexpr double toolbar = 49;
    // The photo, eye, grid, divider and waveform glyphs after the mark.
    static constexpr double glyphGroupStart = 17 + 22 + 5;
    static constexpr double glyphGroupWidth = 22 + 10 + 30 + 10 + 28 + 10 + 1 + 10 + 28;

    // How many times its picture has been drawn.
    int drawCount() const { return m_drawCount; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The picture is drawn again at the next paint.
    void redraw();
    void drawPicture();
    void paintSections(QPainter &painter, const QTextLayout &answer) const;
    void layOutAnswer(QTextLayout &answer) const;
    // How far in from each side the rounding of a corner reaches, in pixels.
    int cornerReach() const;
    // A square picture 2 x `reach` + 1 pixels wide, painted by `paint`.
    QImage cornersPicture(int reach, const std::function<void(QPainter &)> &paint) const;
    static QPainterPath shape(const QRectF &bounds);
    static void strokeOutline(QPainter &painter, const QRectF &bounds);
    void paintQuestionBar(QPainter &painter, const QRectF &bar) const;
    void paintAnswer(QPainter &painter, const QRectF &section, const QTextLayout &answer) const;
    QRectF placed(QRectF box) const;
    void paintToolbar(QPainter &painter, const QRectF &bar) const;
    // The label and key caps of one state, from the trailing end; returns
    // where the label begins.
    double paintToolbarEnd(QPainter &painter, const QRectF &bar, bool expanded) const;

    TesraWelcomeMark *m_mark;
    bool m_expanded = false;
    double m_progress = 0;
    QString m_question;
    QString m_viewedScreen;
    QString m_assist;
    QString m_answer;
    QString m_history;
    QString m_ask;
    // What it shows, drawn once for each change of state, size or text: the
    // clips playing under it repaint their part of it many times a second.
    QImage m_picture;
    bool m_pictureStale = true;
    // The rounded shape and the outline of the smallest mock that keeps its
    // corners apart.
    QImage m_shapeCorners;
    QImage m_outlineCorners;
    int m_drawCount = 0;
};
