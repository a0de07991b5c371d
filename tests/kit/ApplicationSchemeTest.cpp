// The scheme the application itself is in: what its windows of their own
// (tooltips) draw in, and what a widget takes before it joins a root.

#include "ContrastRatio.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

QWidget *shownTooltip()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

class ApplicationScheme : public testing::TestWithParam<ColorScheme> {
protected:
    ~ApplicationScheme() override { Theme::applyToApplication(ColorScheme::dark); }
};

TEST_P(ApplicationScheme, TooltipsAreDrawnInTheSchemesColours)
{
    // Set the other scheme first: a tooltip follows a change, not only the start.
    Theme::applyToApplication(GetParam() == ColorScheme::dark ? ColorScheme::light
                                                              : ColorScheme::dark);
    Theme::applyToApplication(GetParam());
    const Theme theme = Theme::forScheme(GetParam());
    QWidget root;
    Theme::apply(&root, GetParam());
    root.resize(200, 100);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QToolTip::showText(root.mapToGlobal(QPoint(20, 20)),
                       QStringLiteral("Jump to the latest answer"), &root);
    QWidget *tip = shownTooltip();
    ASSERT_NE(tip, nullptr);
    const QColor fill = tip->palette().color(QPalette::ToolTipBase);
    const QColor ink = tip->palette().color(QPalette::ToolTipText);
    EXPECT_EQ(fill, theme.raised) << qPrintable(fill.name());
    EXPECT_EQ(ink, theme.text) << qPrintable(ink.name());
    EXPECT_GE(contrastRatio(ink, fill), 4.5);
    // What the tooltip draws: its fill in the middle of its left edge.
    const QImage drawn = tip->grab().toImage();
    EXPECT_LE(contrastRatio(drawn.pixelColor(2, drawn.height() / 2), theme.raised), 1.1);
    QToolTip::hideText();
}

TEST_P(ApplicationScheme, ALabelMadeBeforeItJoinsItsRootTakesTheRootsScheme)
{
    Theme::applyToApplication(GetParam());
    QWidget root;
    Theme::apply(&root, GetParam());
    // Made alone, put in a holder, and the holder into the root: as the
    // panel's rows are made while an answer grows.
    auto *label = new ThemedLabel(ThemedLabel::Role::secondary);
    label->setText(QStringLiteral("Listening"));
    auto *holder = new QWidget;
    (new QHBoxLayout(holder))->addWidget(label);
    (new QHBoxLayout(&root))->addWidget(holder);
    root.show();
    QApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::forScheme(GetParam()).secondary);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, ApplicationScheme,
                         testing::Values(ColorScheme::dark, ColorScheme::light),
                         [](const testing::TestParamInfo<ColorScheme> &info) {
                             return toString(info.param).toStdString();
                         });

} // namespace
