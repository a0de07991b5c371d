#pragma once

#include "guide/GuideTexts.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class OpaquePatch;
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
    // How many times one of the parts it is put together from has been drawn.
    int partDrawCount() const { return m_partDrawCount; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A part of the picture drawn once into a picture of its own and laid
    // over it at each step of a change, moved and faded, rather than drawn
    // again, its text shaped and its glyphs stroked anew.
    struct Part {
        QImage picture;
        // Where its picture's corner stood when drawn.
        QPointF at;
        // What the part was drawn for: the position along the toolbar or the
        // question bar of a part that moves with the change.
        double key = 0;
    };

    // The picture is drawn again at the next paint.
    void redraw();
    // The picture as it is now.
    const QImage &picture();
    // At rest, its sections fill the mock within its rounding; between
    // states the answer fades, and what lies beneath shows through it.
    void placePatches();
    // The parts and the picture are drawn again at the next paint.
    void restyle();
    void drawPicture();
    void drawParts();
    Part drawPart(const QRectF &bounds, double key, const std::function<void(QPainter &)> &paint);
    // Lays `part` over `painter` moved by `shift` (rounded to whole pixels).
    void layPart(QPainter &painter, const Part &part, QPointF shift, double opacity) const;
    void setUp(QPainter &painter) const;
    void paintSections(QPainter &painter);
    // The glyph group and the question move with the change: they are drawn
    // where they stand once the change settles, and in between laid from the
    // last such drawing.
    void layGlyphs(QPainter &painter, const QRectF &bar, double labelStart);
    void layQuestion(QPainter &painter, const QRectF &bar);
    void paintGlyphs(QPainter &painter, double middle, double gx) const;
    bool settled() const;
    void layOutAnswer(QTextLayout &answer) const;
    // How far in from each side the rounding of a corner reaches, in pixels.
    int cornerReach() const;
    // A square picture 2 x `reach` + 1 pixels wide, painted by `paint`.
    QImage cornersPicture(int reach, const std::function<void(QPainter &)> &paint) const;
    static QPainterPath shape(const QRectF &bounds);
    static void strokeOutline(QPainter &painter, const QRectF &bounds);
    void paintQuestionBar(QPainter &painter, const QRectF &bar);
    QRectF returnKeyBox(const QRectF &bar) const;
    void paintAnswer(QPainter &painter, const QRectF &section, const QTextLayout &answer) const;
    QRectF placed(QRectF box) const;
    void paintToolbar(QPainter &painter, const QRectF &bar);
    // The label and key caps of one state, from the trailing end; returns
    // where the label begins.
    double paintToolbarEnd(QPainter &painter, const QRectF &bar, bool expanded) const;
    // The question's box, its font and its text as fitted at `x` in `bar`.
    struct FittedQuestion {
        QRectF box;
        QFont font;
        QString text;
        bool whole;
    };
    FittedQuestion fitQuestion(const QRectF &bar, double x) const;
    void paintQuestion(QPainter &painter, const FittedQuestion &question) const;

    TesraWelcomeMark *m_mark;
    // Where the mock at rest is opaque: between its rounded corners, across
    // and down.
    std::array<OpaquePatch *, 2> m_patches;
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
    // The memory `m_picture` lies in.
    QImage m_canvas;
    bool m_pictureStale = true;
    // The rounded shape and the outline of the smallest mock that keeps its
    // corners apart.
    QImage m_shapeCorners;
    QImage m_outlineCorners;
    // Drawn once for each width, scale, font, direction and text.
    bool m_partsStale = true;
    int m_partsWidth = -1;
    qreal m_partsRatio = 0;
    Part m_backKeyPart;
    Part m_returnKeyPart;
    Part m_answerPart;
    // The collapsed and the expanded toolbar's end, and where each begins.
    Part m_toolbarEnds[2];
    double m_toolbarEndStarts[2] = { 0, 0 };
    Part m_glyphsPart;
    Part m_questionPart;
    // The question's width at its full size.
    double m_questionWidth = 0;
    int m_drawCount = 0;
    int m_partDrawCount = 0;
};
