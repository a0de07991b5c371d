/*
 * Checks pixel by pixel that a PlaceholderLabel paints what a plain QLabel paints, both at first
 * and after a change that would show up a stale cached picture. Each case applies its first step
 * to both labels, grabs the backdrop, applies its second step and grabs again. The grab before the
 * second step is essential: without an earlier paint there would be no old picture to go stale.
 * The labels fill halves of equal width, so a pixel's partner lies exactly width columns to its
 * right.
 */
#include "overlay/answer/PlaceholderLabel.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <ostream>

namespace {

// A backdrop with both labels side by side: the cached one and a plain label
// set up alike, so any difference is the cache's.
class Backdrop : public QWidget {
public:
    Backdrop()
    {
        setFixedSize(2 * width, height);
        for (QLabel *label : { static_cast<QLabel *>(&cached), &plain }) {
            // The labels are members as well as children. Members are destroyed before the QWidget
            // base and detach themselves from it, so the parent does not delete them a second
            // time.
            label->setParent(this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            QFont font = label->font();
            font.setPixelSize(16);
            label->setFont(font);
        }
        cached.setGeometry(0, 0, width, height);
        plain.setGeometry(width, 0, width, height);
    }

    void each(const std::function<void(QLabel &)> &change)
    {
        change(cached);
        change(plain);
    }

    // The largest difference of one colour channel between the two halves.
    int difference()
    {
        const QImage image = grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int most = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = image.pixel(x + width, y);
                // The channels are compared singly, not summed: (200, 100, 50) against (201, 98,
                // 50) counts as 2.
                most = std::max({ most, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        return most;
    }

    // Guards against two blank labels passing as equal. The ground colour is read at the cached
    // half's top right corner, which must stay free of text: 16 pixel letters centred in 30 pixels
    // leave the top row empty, even when the text is at the right.
    bool inked()
    {
        const QImage image = grab().toImage();
        const QRgb ground = image.pixel(width - 1, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (image.pixel(x, y) != ground)
                    return true;
            }
        }
        return false;
    }

    static constexpr int width = 260;
    static constexpr int height = 30;
    PlaceholderLabel cached;
    QLabel plain;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A see-through glass over a dark ground, as in the panel.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x22, 0x23, 0x25));
        // Blends with the opaque fill below it, so both halves get one even ground; red comes to
        // about (116 * 158 + 34 * 97) / 255 = 85.
        painter.fillRect(rect(), QColor(0x74, 0x74, 0x76, 158));
    }
};

struct ChangeCase {
    const char *name;
    // Applied before the first paint, then after it.
    std::function<void(QLabel &)> first;
    std::function<void(QLabel &)> then;
};

// GoogleTest finds this by argument lookup and names the case in its messages instead of dumping
// the struct's bytes.
void PrintTo(const ChangeCase &test, std::ostream *out)
{
    *out << test.name;
}

class PlaceholderLook : public ::testing::TestWithParam<ChangeCase> { };

TEST_P(PlaceholderLook, drawsWhatAPlainLabelDrawsAfterEachChange)
{
    const ChangeCase &test = GetParam();
    Backdrop backdrop;
    backdrop.each(test.first);
    ASSERT_TRUE(backdrop.inked());
    // One level of a channel: blending a copied text rounds apart from
    // blending the text itself.
    EXPECT_LE(backdrop.difference(), 1);
    // Even the resizing case keeps both top left corners in place, so the halves still line up for
    // the comparison.
    backdrop.each(test.then);
    EXPECT_LE(backdrop.difference(), 1);
}

void ask(QLabel &label)
{
    label.setText(QStringLiteral("Ask about your interview…"));
}

INSTANTIATE_TEST_SUITE_P(
    PlaceholderLabel, PlaceholderLook,
    ::testing::Values(
        ChangeCase { "text_changed", ask,
                     [](QLabel &label) { label.setText(QStringLiteral("Ask anything…")); } },
        ChangeCase { "right_to_left_text_in_a_right_to_left_row",
                     [](QLabel &label) {
                         label.setLayoutDirection(Qt::RightToLeft);
                         label.setText(QStringLiteral("اسأل عن مقابلتك…"));
                     },
                     [](QLabel &label) { label.setLayoutDirection(Qt::LeftToRight); } },
        ChangeCase { "colour_changed", ask,
                     [](QLabel &label) {
                         QPalette colours = label.palette();
                         colours.setColor(QPalette::WindowText, QColor(0xC8, 0x40, 0x30));
                         label.setPalette(colours);
                     } },
        ChangeCase { "font_changed", ask,
                     [](QLabel &label) {
                         QFont font = label.font();
                         font.setPixelSize(12);
                         label.setFont(font);
                     } },
        ChangeCase {
            "resized", ask,
            [](QLabel &label) { label.resize(label.width() - 120, label.height() - 10); } },
        ChangeCase { "aligned_otherwise", ask,
                     [](QLabel &label) { label.setAlignment(Qt::AlignRight | Qt::AlignTop); } }),
    CaseName());

} // namespace
