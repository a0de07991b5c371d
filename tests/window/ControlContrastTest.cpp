// The parts of the pages' controls that carry no text but that a person must
// see to use them, measured as drawn: a check box's edge, a level meter's
// edge and an editor's edge stand at 3:1 at the least against the card
// around them, and a meter's level against its track, in either scheme.

#include "ContrastRatio.h"
#include "WindowFixture.h"

#include "kit/SourceMeter.h"
#include "window/ProfileEditor.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Part { checkBoxEdge, meterEdge, meterLevel, editorEdge };

struct ContrastCase {
    const char *scheme;
    const char *page;
    const char *control;
    Part part;
};

const char *partName(Part part)
{
    return part == Part::meterLevel ? "level" : "edge";
}

void PrintTo(const ContrastCase &row, std::ostream *out)
{
    *out << row.scheme << " " << row.control << " " << partName(row.part);
}

std::string caseName(const testing::TestParamInfo<ContrastCase> &info)
{
    std::string name = std::string(info.param.scheme) + "_" + info.param.control + "_"
        + partName(info.param.part);
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// The drawn part and what is beside it (the card, or for a meter's level
// its track), in the view's coordinates.
std::pair<QPoint, QPoint> partAndNeighbour(QWidget *control, Part part, QWidget *view)
{
    const auto placed = [&](QPoint part, QPoint beside) {
        return std::pair { control->mapTo(view, part), control->mapTo(view, beside) };
    };
    switch (part) {
    case Part::checkBoxEdge: {
        auto *box = static_cast<QCheckBox *>(control);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator
            = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QPoint edge(indicator.left(), indicator.center().y());
        return placed(edge, edge - QPoint(2, 0));
    }
    case Part::meterEdge: {
        // The top edge of the empty track, the level filling the first half.
        const QPoint edge(control->width() * 3 / 4, control->height() - SourceMeter::barHeight);
        return placed(edge, edge - QPoint(0, 3));
    }
    case Part::meterLevel: {
        const int middle = control->height() - SourceMeter::barHeight / 2 - 1;
        return placed({ control->width() / 4, middle }, { control->width() * 3 / 4, middle });
    }
    case Part::editorEdge: {
        const QPoint edge(0, control->height() / 2);
        return placed(edge, edge - QPoint(3, 0));
    }
    }
    return {};
}

class ControlContrast : public testing::TestWithParam<ContrastCase> { };

TEST_P(ControlContrast, standsAtThreeToOneAgainstWhatIsBesideIt)
{
    const ContrastCase &row = GetParam();
    WindowFixture window;
    window.model->setAppearance(QString::fromLatin1(row.scheme));
    window.model->setPage(QString::fromLatin1(row.page));
    window.model->setMeters({ { Track::microphone, 0.5 } });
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
    const auto [part, beside] = partAndNeighbour(control, row.part, window.view.get());
    const QColor partColour = drawn.pixelColor(part);
    const QColor besideColour = drawn.pixelColor(beside);
    EXPECT_GE(contrastRatio(partColour, besideColour), 3.0)
        << row.control << ": " << partColour.name().toStdString() << " on "
        << besideColour.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ControlContrast,
    testing::Values(
        ContrastCase { "light", "prepare", "prepare.consent", Part::checkBoxEdge },
        ContrastCase { "light", "prepare", "prepare.microphone", Part::checkBoxEdge },
        ContrastCase { "light", "prepare", "prepare.jobDescription", Part::editorEdge },
        ContrastCase { "light", "prepare", "prepare.experience", Part::editorEdge },
        ContrastCase { "light", "sources", "sources.systemAudio", Part::checkBoxEdge },
        ContrastCase { "light", "sources", "sources.microphoneMeter", Part::meterEdge },
        ContrastCase { "light", "sources", "sources.microphoneMeter", Part::meterLevel },
        ContrastCase { "dark", "prepare", "prepare.consent", Part::checkBoxEdge },
        ContrastCase { "dark", "prepare", "prepare.jobDescription", Part::editorEdge },
        ContrastCase { "dark", "prepare", "prepare.experience", Part::editorEdge },
        ContrastCase { "dark", "sources", "sources.systemAudio", Part::checkBoxEdge },
        ContrastCase { "dark", "sources", "sources.microphoneMeter", Part::meterEdge },
        ContrastCase { "dark", "sources", "sources.microphoneMeter", Part::meterLevel }),
    caseName);

} // namespace
