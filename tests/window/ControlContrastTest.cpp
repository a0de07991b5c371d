// The parts of the pages' controls that carry no text but that a person must
// see to use them, measured as drawn: a check box's edge and a level meter's
// empty track stand at 3:1 at the least against the card around them, in
// either scheme.

#include "ContrastRatio.h"
#include "WindowFixture.h"

#include "kit/SourceMeter.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Part { checkBoxEdge, meterTrack };

struct ContrastCase {
    const char *scheme;
    const char *page;
    const char *control;
    Part part;
};

void PrintTo(const ContrastCase &row, std::ostream *out)
{
    *out << row.scheme << " " << row.control;
}

std::string caseName(const testing::TestParamInfo<ContrastCase> &info)
{
    std::string name = std::string(info.param.scheme) + "_" + info.param.control;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// The drawn part and the card beside it, in the view's coordinates.
std::pair<QPoint, QPoint> partAndCard(QWidget *control, Part part, QWidget *view)
{
    if (part == Part::checkBoxEdge) {
        auto *box = static_cast<QCheckBox *>(control);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator
            = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QPoint edge(indicator.left(), indicator.center().y());
        return { box->mapTo(view, edge), box->mapTo(view, edge - QPoint(2, 0)) };
    }
    const int bar = control->height() - SourceMeter::barHeight / 2 - 1;
    const QPoint track(control->width() * 3 / 4, bar);
    return { control->mapTo(view, track),
             control->mapTo(view, track - QPoint(0, SourceMeter::barHeight)) };
}

class ControlContrast : public testing::TestWithParam<ContrastCase> { };

TEST_P(ControlContrast, standsAtThreeToOneAgainstItsCard)
{
    const ContrastCase &row = GetParam();
    WindowFixture window;
    window.model->setAppearance(QString::fromLatin1(row.scheme));
    window.model->setPage(QString::fromLatin1(row.page));
    window.settle();
    QWidget *control = window.find(QString::fromLatin1(row.control));
    ASSERT_NE(control, nullptr) << row.control;
    ASSERT_TRUE(control->isVisible()) << row.control;
    // Scrolled to, as a person scrolls down the page to it.
    for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(control);
            break;
        }
    }
    const QImage drawn = window.picture(
        QStringLiteral("contrast-%1-%2").arg(QString::fromLatin1(row.page), row.scheme));
    const auto [part, card] = partAndCard(control, row.part, window.view.get());
    const QColor partColour = drawn.pixelColor(part);
    const QColor cardColour = drawn.pixelColor(card);
    EXPECT_GE(contrastRatio(partColour, cardColour), 3.0)
        << row.control << ": " << partColour.name().toStdString() << " on "
        << cardColour.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ControlContrast,
    testing::Values(
        ContrastCase { "light", "prepare", "prepare.consent", Part::checkBoxEdge },
        ContrastCase { "light", "prepare", "prepare.microphone", Part::checkBoxEdge },
        ContrastCase { "light", "sources", "sources.systemAudio", Part::checkBoxEdge },
        ContrastCase { "light", "sources", "sources.microphoneMeter", Part::meterTrack },
        ContrastCase { "dark", "prepare", "prepare.consent", Part::checkBoxEdge },
        ContrastCase { "dark", "sources", "sources.systemAudio", Part::checkBoxEdge },
        ContrastCase { "dark", "sources", "sources.microphoneMeter", Part::meterTrack }),
    caseName);

} // namespace
