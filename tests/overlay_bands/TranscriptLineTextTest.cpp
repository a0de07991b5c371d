#include "overlay/transcript/TranscriptLineText.h"

#include "EventLoopWaits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <tuple>

namespace {

// A label set up as the line is, painting its text the label's own way.
void setUp(QLabel &label, const QString &text, Qt::Alignment alignment, const QColor &colour)
{
    QFont font;
    font.setPixelSize(13);
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label.setAlignment(alignment | Qt::AlignAbsolute | Qt::AlignTop);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label.setPalette(palette);
    label.setText(text);
    label.resize(300, label.heightForWidth(300));
}

// The line keeps its shaped text between paints and measures; what it paints
// and the height it asks for must be the label's own, for one line and for
// lines that wrap, either way of reading, at either edge, and again after its
// text or width changed.
TEST(TranscriptLineText, PaintsAndMeasuresAsTheLabelDoes)
{
    const QString english = QStringLiteral("Tell me about a project you led.");
    const QString wrapping
        = QStringLiteral("Well, the team had four engineers and we shipped the new billing "
                         "service in six weeks, which meant cutting the scope twice");
    const QString arabic = QStringLiteral("أخبرني عن مشروع قدته، وما الذي تعلمته من الفريق "
                                          "خلال الأسابيع الستة؟");
    for (const auto &[text, alignment, colour] :
         { std::tuple { english, Qt::AlignLeft, QColor(Qt::black) },
           std::tuple { english, Qt::AlignRight, QColor(Qt::white) },
           std::tuple { wrapping, Qt::AlignLeft, QColor(30, 30, 30) },
           std::tuple { wrapping, Qt::AlignRight, QColor(240, 240, 240) },
           std::tuple { arabic, Qt::AlignRight, QColor(Qt::black) },
           std::tuple { arabic, Qt::AlignLeft, QColor(120, 120, 130) } }) {
        SCOPED_TRACE(text.toStdString());
        QLabel label;
        TranscriptLineText line;
        setUp(label, QStringLiteral("an earlier text"), alignment, colour);
        setUp(line, QStringLiteral("an earlier text"), alignment, colour);
        (void)line.grab();
        setUp(label, text, alignment, colour);
        setUp(line, text, alignment, colour);
        for (const int width : { 300, 220, 120, 40, 0 })
            EXPECT_EQ(line.heightForWidth(width), label.heightForWidth(width)) << width;
        EXPECT_EQ(line.size(), label.size());
        EXPECT_EQ(line.grab().toImage(), label.grab().toImage());

        label.resize(220, label.heightForWidth(220));
        line.resize(220, line.heightForWidth(220));
        EXPECT_EQ(line.size(), label.size());
        EXPECT_EQ(line.grab().toImage(), label.grab().toImage()) << "after a narrower width";
    }
}

// A selection is still shown, and the text stays selectable with the mouse.
TEST(TranscriptLineText, ShowsASelectionMadeWithTheMouse)
{
    TranscriptLineText line;
    setUp(line, QStringLiteral("We shipped it in six weeks."), Qt::AlignLeft, Qt::black);
    line.show();
    const QImage plain = line.grab().toImage();
    QTest::mousePress(&line, Qt::LeftButton, {}, QPoint(1, line.height() / 2));
    QTest::mouseMove(&line, QPoint(line.width() - 2, line.height() / 2));
    QTest::mouseRelease(&line, Qt::LeftButton, {}, QPoint(line.width() - 2, line.height() / 2));
    EXPECT_EQ(line.selectedText(), QStringLiteral("We shipped it in six weeks."));
    EXPECT_NE(line.grab().toImage(), plain) << "the selection shows";
    line.setSelection(0, 0);
    EXPECT_EQ(line.grab().toImage(), plain) << "and goes with it";
}

} // namespace
