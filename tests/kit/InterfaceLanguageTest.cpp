// What the whole application takes from the interface language: the faces
// its text is drawn in, and the direction of windows that no view mirrors by
// itself (menus, drop-down lists, popups).

#include "ModelFixture.h"

#include "kit/InterfaceDirection.h"
#include "kit/InterfaceFonts.h"
#include "kit/LanguagePicker.h"
#include "kit/PopupAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The faces the glyphs of `text` come from when it is laid out in `font`.
QStringList facesOf(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces.append(run.rawFont().familyName());
    faces.removeDuplicates();
    faces.sort();
    return faces;
}

TEST(InterfaceFonts, arabicLabelsAreDrawnInNotoSansArabicUiAndLatinInNotoSans)
{
    const QFont before = QApplication::font();
    useInterfaceFonts();
    for (const QFont::Weight weight : { QFont::Normal, QFont::DemiBold }) {
        QLabel label(QStringLiteral("المساعد"));
        QFont font = label.font();
        font.setPixelSize(13);
        font.setWeight(weight);
        EXPECT_EQ(facesOf(label.text(), font),
                  QStringList { QStringLiteral("Noto Sans Arabic UI") });
        EXPECT_EQ(facesOf(QStringLiteral("Show assistant"), font),
                  QStringList { QStringLiteral("Noto Sans") });
        EXPECT_EQ(
            facesOf(QStringLiteral("Tesrano · المساعد"), font),
            (QStringList { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic UI") }));
    }
    QApplication::setFont(before);
}

// The height of `text` laid out as one line in `font`.
qreal lineHeight(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.height();
}

TEST(InterfaceFonts, arabicAndMixedLinesAreAsTallAsEnglishOnesAtEverySizeTheViewsUse)
{
    const QFont before = QApplication::font();
    useInterfaceFonts();
    for (const int pixels : { 10, 11, 13, 15, 16, 22, 28 }) {
        for (const QFont::Weight weight : { QFont::Normal, QFont::DemiBold }) {
            QFont font = QApplication::font();
            font.setPixelSize(pixels);
            font.setWeight(weight);
            SCOPED_TRACE(testing::Message() << pixels << " px, weight " << int(weight));
            const qreal english = lineHeight(QStringLiteral("Show the assistant"), font);
            // Barely taller: room for the dots under the letters, no more.
            EXPECT_LE(lineHeight(QStringLiteral("إظهار المساعد"), font) / english, 1.15);
            EXPECT_LE(lineHeight(QStringLiteral("Tesrano · المساعد"), font) / english, 1.15);
            // A label of two wrapped Arabic lines, as a page's paragraph.
            QLabel englishLabel(QStringLiteral("Show the assistant\nand hide it again"));
            QLabel arabicLabel(QStringLiteral("إظهار المساعد\nوإخفاؤه مرة أخرى"));
            englishLabel.setFont(font);
            arabicLabel.setFont(font);
            EXPECT_LE(double(arabicLabel.sizeHint().height()) / englishLabel.sizeHint().height(),
                      1.15);
        }
    }
    QApplication::setFont(before);
}

// How many pixels of `label`, drawn at its own size, are darker than mid-grey.
int inkOf(QLabel &label)
{
    label.resize(label.sizeHint());
    const QImage drawn = label.grab().toImage();
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ink += qGray(drawn.pixel(x, y)) < 128;
    return ink;
}

TEST(InterfaceFonts, theDotsUnderArabicLettersAreNotCutOffAtTheBottomOfALabel)
{
    const QFont before = QApplication::font();
    useInterfaceFonts();
    for (const int pixels : { 13, 15, 28 }) {
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        QPalette ink;
        ink.setColor(QPalette::Window, Qt::white);
        ink.setColor(QPalette::WindowText, Qt::black);
        // The same words, once with room below them to spare.
        QLabel tight(QStringLiteral("الذكي في الفعلي"));
        QLabel roomy(QStringLiteral("الذكي في الفعلي\n"));
        for (QLabel *label : { &tight, &roomy }) {
            label->setFont(font);
            label->setPalette(ink);
            label->setAutoFillBackground(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        EXPECT_EQ(inkOf(tight), inkOf(roomy)) << pixels;
    }
    QApplication::setFont(before);
}

TEST(InterfaceDirection, menusAndDropDownsMirrorWithTheInterfaceLanguage)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    followInterfaceDirection(*model);
    QWidget root;
    auto *menu = new QMenu(&root);
    auto *combo = new QComboBox(&root);
    combo->addItems({ QStringLiteral("one"), QStringLiteral("two") });
    root.show();

    model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
    combo->showPopup();
    ASSERT_NE(combo->view()->window(), &root);
    EXPECT_EQ(combo->view()->window()->layoutDirection(), Qt::RightToLeft);
    combo->hidePopup();

    model->setLocale(QStringLiteral("fr"));
    EXPECT_EQ(menu->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

// A screen reader walks down from the application, which lists no popup:
// an open popup is read as the child of the button that opened it.
TEST(PopupAccessibility, anOpenPopupIsTheChildOfItsButtonAndOnlyWhileOpen)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    QWidget root;
    auto *picker = new LanguagePicker(*model, &root);
    root.show();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(button, nullptr);
    const int closed = button->childCount();
    EXPECT_FALSE(button->state().expanded);

    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rect().center());
    ASSERT_TRUE(picker->showing());
    ASSERT_EQ(button->childCount(), closed + 1);
    QAccessibleInterface *popup = button->child(closed);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text(QAccessible::Name), QStringLiteral("Language"));
    EXPECT_EQ(button->indexOfChild(popup), closed);
    EXPECT_TRUE(button->state().expanded);
    bool namedSearch = false;
    for (int i = 0; i < popup->childCount(); ++i)
        namedSearch = namedSearch
            || popup->child(i)->text(QAccessible::Name)
                == QStringLiteral("Search languages / Français / Deutsch");
    EXPECT_TRUE(namedSearch);

    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(picker->showing());
    EXPECT_EQ(button->childCount(), closed);
}

} // namespace
