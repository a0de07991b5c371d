/*
 * Drives the language picker as a user would, with real clicks and keys on a shown window. The
 * tests make a model first and then a PickerWindow around it; a click opens the popover, where a
 * language is searched for and chosen, and the result is read back from the model, the layout
 * directions and grabbed pixels. The saved pictures are for viewing, as none is compared with a
 * golden. The model must outlive the window, whose connection and picker refer to it.
 */
#include "ContrastRatio.h"
#include "KitImages.h"
#include "ModelFixture.h"

#include "kit/LanguageListModel.h"
#include "kit/LanguagePicker.h"
#include "kit/LanguagePopover.h"
#include "kit/Theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window holding the picker, as the panel's toolbar or the Account page
// does, turned right to left whenever the model's language asks for it.
class PickerWindow {
public:
    // The picker starts without a parent; adding it to the layout makes it a child of `root`,
    // which then deletes it.
    explicit PickerWindow(AppModel &model) : picker(new LanguagePicker(model))
    {
        auto *layout = new QHBoxLayout(&root);
        layout->addWidget(picker);
        layout->addStretch();
        Theme::apply(&root, ColorScheme::dark);
        // `root` is the context object, so the connection ends with it and the lambda cannot run
        // on a destroyed window.
        QObject::connect(&model, &AppModel::localeChanged, &root, [this, &model] {
            root.setLayoutDirection(model.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        });
        root.resize(400, 60);
        root.show();
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
    }

    LanguagePopover *popover() const { return picker->popover(); }
    QListView *list() const { return popover()->list(); }

    // Searches the model the list is showing, so the index suits visualRect(). The result is
    // invalid when no row there has the code, and it should be fetched again after the search text
    // changes.
    QModelIndex rowOf(const QString &code) const
    {
        const auto *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(LanguageListModel::CodeRole).toString() == code)
                return index;
        }
        return {};
    }

    void openByClick()
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover()));
    }

    // Whether the trailing check-mark cell of a row holds any ink.
    bool showsCheck(const QString &code) const
    {
        const QModelIndex index = rowOf(code);
        // The grab holds just the visible part of the list, so the row has to be scrolled into
        // view before its rectangle is read.
        list()->scrollTo(index);
        const QRect row = list()->visualRect(index);
        const QImage image = list()->viewport()->grab().toImage();
        const QColor background = image.pixelColor(row.left() + 1, row.top() + 1);
        // The scan covers 23 columns ending 8 pixels from the row's right edge: if row.right() is
        // 299, x runs from 269 to 291. Leaving out 8 pixels at the top and bottom keeps the row's
        // borders from counting as ink.
        const int right = row.right() - 8;
        for (int y = row.top() + 8; y < row.bottom() - 8; ++y) {
            for (int x = right - 22; x <= right; ++x) {
                // The loops count logical pixels while pixelColor() wants device pixels, hence the
                // factor: x = 280 is column 560 at ratio 2.
                if (image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio())
                    != background)
                    return true;
            }
        }
        return false;
    }

    QWidget root;
    LanguagePicker *picker;
};

TEST(LanguagePicker, isAThirtyTwoPointGlobeNamedLanguageInTheInterfaceLanguage)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    PickerWindow window(*model);
    EXPECT_EQ(window.picker->size(), QSize(32, 32));
    EXPECT_EQ(window.picker->toolTip(), QStringLiteral("Language"));
    // The window stays open while the locale changes, so the tool tip has to be translated again
    // in place.
    model->setLocale(QStringLiteral("de"));
    EXPECT_EQ(window.picker->toolTip(), QStringLiteral("Sprache"));
    model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(window.picker->toolTip(), QStringLiteral("اللغة"));
    // The accessible name is read after the last change, so one fixed at construction would fail
    // here.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.picker)->text(QAccessible::Name),
              QStringLiteral("اللغة"));
    KitImages::saveArtifact(KitImages::render(&window.root, Qt::black, 2),
                            QStringLiteral("picker-button"));
}

TEST(LanguagePicker, choosingArabicSetsTheLocaleClosesAndKeepsTheSearch)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    PickerWindow window(*model);
    EXPECT_FALSE(window.picker->showing());

    window.openByClick();
    EXPECT_TRUE(window.picker->showing());
    EXPECT_EQ(window.popover()->width(), 320);
    EXPECT_EQ(window.list()->height(), 240);
    EXPECT_EQ(window.popover()->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(window.showsCheck(QStringLiteral("en")));
    KitImages::saveArtifact(window.popover()->grab().toImage(), QStringLiteral("picker-open"));

    QTest::keyClicks(window.popover()->searchField(), QStringLiteral("ar"));
    // Looked up after typing, because filtering changes which rows exist and where they are.
    const QModelIndex arabic = window.rowOf(QStringLiteral("ar"));
    ASSERT_TRUE(arabic.isValid());
    // "ar" also occurs inside other names, such as "Hungarian", so the click must aim at the
    // Arabic row and not just at the list.
    EXPECT_GT(window.list()->model()->rowCount(), 1);
    KitImages::saveArtifact(window.popover()->grab().toImage(), QStringLiteral("picker-search"));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(window.list()->viewport(), Qt::LeftButton, {},
                      window.list()->visualRect(arabic).center());

    EXPECT_EQ(model->locale(), QStringLiteral("ar"));
    EXPECT_FALSE(window.picker->showing());
    EXPECT_EQ(window.root.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.picker->layoutDirection(), Qt::RightToLeft);

    window.openByClick();
    // The window has turned right to left by now, yet the popover and its search field must not
    // inherit that direction.
    EXPECT_EQ(window.popover()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window.popover()->searchField()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window.popover()->searchField()->text(), QStringLiteral("ar"));
    EXPECT_TRUE(window.showsCheck(QStringLiteral("ar")));
    EXPECT_FALSE(window.showsCheck(QStringLiteral("en")));
    KitImages::saveArtifact(window.popover()->grab().toImage(),
                            QStringLiteral("picker-reopened-rtl-parent"));
}

TEST(LanguagePicker, closesByItsButtonByEscapeAndStaysClosed)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    PickerWindow window(*model);

    window.openByClick();
    QTest::mouseClick(window.picker, Qt::LeftButton);
    // Lets queued events run, so that a popover about to open again from the same click would be
    // noticed.
    QTest::qWait(0);
    EXPECT_FALSE(window.picker->showing());

    window.openByClick();
    QTest::keyClick(window.popover()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window.picker->showing());
    // Escape closes without choosing, so the locale is still the one the model started with.
    EXPECT_EQ(model->locale(), QStringLiteral("en"));
}

TEST(LanguagePicker, popoverFollowsTheLightScheme)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    PickerWindow window(*model);
    // PickerWindow has already applied the dark scheme, so the popover must pick up this later
    // change when it opens.
    Theme::apply(&window.root, ColorScheme::light);
    window.openByClick();
    EXPECT_EQ(window.popover()->palette().color(QPalette::Window),
              Theme::forScheme(ColorScheme::light).background);
    KitImages::saveArtifact(window.popover()->grab().toImage(), QStringLiteral("picker-light"));
}

TEST(LanguagePicker, theListScrollsWithTheThinBarWithoutArrowButtons)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    PickerWindow window(*model);
    window.openByClick();
    QScrollBar *bar = window.list()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(bar->width(), 8);
    // The bar's top end is as clear as the list beside it: no arrow button.
    const QImage picture = window.popover()->grab().toImage();
    // Takes a point 2 pixels below the bar's top, halfway across. With a width of at most 8,
    // moving 12 to the left lands at least 8 pixels outside the bar: for width 8, from x = 4 to x
    // = -8. A ratio under 1.5 means the two spots look nearly alike.
    const QPoint top = bar->mapTo(window.popover(), QPoint(bar->width() / 2, 2));
    EXPECT_LT(contrastRatio(picture.pixelColor(top), picture.pixelColor(top - QPoint(12, 0))), 1.5);
    KitImages::saveArtifact(picture, QStringLiteral("picker-scroll-bar"));
}

} // namespace
