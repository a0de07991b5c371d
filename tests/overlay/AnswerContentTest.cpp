#include "overlay/answer/AnswerContent.h"
#include "BuildPaths.h"
#include "overlay/answer/CodePanel.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QUrl>

namespace {

// Records the links the desktop would have been asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// The renderer alone, in a dark panel-like root on the offscreen platform.
class AnswerContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        Theme::apply(&root, ColorScheme::dark);
        root.resize(440, 600);
        content = new AnswerContent(&root);
        content->setGeometry(20, 20, 400, 560);
        root.show();
        for (const QString &scheme :
             { QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
               QStringLiteral("com.tesrano.desktop") })
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    }

    void TearDown() override
    {
        for (const QString &scheme :
             { QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
               QStringLiteral("com.tesrano.desktop") })
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void show(const QString &text)
    {
        content->setText(text);
        QApplication::processEvents();
    }

    QLabel *label(int row) const { return qobject_cast<QLabel *>(content->rowText(row)); }

    void save(const QString &name)
    {
        QApplication::processEvents();
        QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
        root.grab().save(build_paths::artifact(QStringLiteral("answer-content-%1.png").arg(name)));
    }

    QWidget root;
    AnswerContent *content = nullptr;
    UrlCatcher catcher;
};

// Markup from the backend is shown as the text it is; the only anchor is the
// https link, and only a click on it reaches the desktop.
TEST_F(AnswerContentTest, OutsideMarkupIsTextAndOnlyHttpLinksOpenOnAClick)
{
    show(QStringLiteral("<img src=file:///etc/passwd> <b>not bold</b>\n\n"
                        "[x](file:///x)\n\n"
                        "[site](https://example.com/page)"));
    ASSERT_EQ(content->rowCount(), 3);
    EXPECT_FALSE(label(0)->text().contains(QStringLiteral("<img")));
    EXPECT_FALSE(label(0)->text().contains(QStringLiteral("<b>")));
    EXPECT_TRUE(label(0)->text().contains(QStringLiteral("&lt;img src=file:///etc/passwd&gt;")));
    EXPECT_FALSE(label(1)->text().contains(QStringLiteral("<a ")));
    EXPECT_FALSE(label(1)->openExternalLinks());

    // Clicks on the first character of each text.
    const QPoint start(4, label(1)->fontMetrics().height() / 2);
    QTest::mouseClick(label(0), Qt::LeftButton, {}, start);
    QTest::mouseClick(label(1), Qt::LeftButton, {}, start);
    EXPECT_TRUE(catcher.opened.isEmpty());

    QTest::mouseClick(label(2), Qt::LeftButton, {}, start);
    EXPECT_EQ(catcher.opened, QList<QUrl> { QUrl(QStringLiteral("https://example.com/page")) });
    save(QStringLiteral("outside-markup"));
}

TEST_F(AnswerContentTest, ActivatedLinksOfOtherSchemesReachNothing)
{
    show(QStringLiteral("[site](https://example.com)"));
    for (const QString &link :
         { QStringLiteral("file:///etc/passwd"), QStringLiteral("com.tesrano.desktop://signin"),
           QStringLiteral("javascript:alert(1)") })
        emit label(0)->linkActivated(link);
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(AnswerContentTest, EmptyTextHasNoRowsAndNoHeight)
{
    show(QStringLiteral("Something"));
    show(QString());
    EXPECT_EQ(content->rowCount(), 0);
    EXPECT_EQ(content->sizeHint().height(), 0);
}

TEST_F(AnswerContentTest, AHeadingAfterAnotherBlockHasSixMoreAbove)
{
    show(QStringLiteral("Intro\n## Plan"));
    ASSERT_EQ(content->rowCount(), 2);
    EXPECT_EQ(content->row(1)->y() - content->row(0)->geometry().bottom() - 1, 14);
    EXPECT_EQ(label(1)->y(), 6);
    EXPECT_EQ(label(1)->font().pixelSize(), 16);
    EXPECT_EQ(label(0)->font().pixelSize(), 15);
}

TEST_F(AnswerContentTest, AnEmptyFenceIsAnEmptyPanelWithItsPadding)
{
    show(QStringLiteral("```\n```"));
    ASSERT_EQ(content->rowCount(), 1);
    auto *panel = qobject_cast<CodePanel *>(content->rowText(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->text().isEmpty());
    EXPECT_GE(panel->height(), 24);
}

// A long number widens its own marker only.
TEST_F(AnswerContentTest, NumberMarkersAreAtLeastEighteenWide)
{
    show(QStringLiteral("1. one\n2. two\n100. hundred\n999) wide"));
    ASSERT_EQ(content->rowCount(), 4);
    const auto marker = [&](int row) {
        return content->row(row)->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"));
    };
    EXPECT_EQ(marker(0)->text(), QStringLiteral("1."));
    EXPECT_GE(marker(0)->width(), 18);
    EXPECT_EQ(label(0)->x(), label(1)->x());
    EXPECT_EQ(marker(3)->text(), QStringLiteral("999."));
    EXPECT_GT(label(3)->x(), label(0)->x());
}

TEST_F(AnswerContentTest, RightToLeftPutsMarkersAtTheRight)
{
    root.setLayoutDirection(Qt::RightToLeft);
    show(QStringLiteral("## الخطة\n- أولًا\n- ثانيًا\n1. بند"));
    ASSERT_EQ(content->rowCount(), 4);
    for (int row : { 1, 2, 3 }) {
        const QWidget *marker
            = content->row(row)->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"));
        EXPECT_GT(marker->x(), label(row)->x()) << row;
    }
    save(QStringLiteral("right-to-left"));
}

// The columns where each line of ink starts, top to bottom, as the eye reads the panel.
QList<int> lineStarts(const QImage &image)
{
    const QColor background = image.pixelColor(4, image.height() / 2);
    const auto ink = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.lightness() - background.lightness()) > 60;
    };
    QList<int> starts;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1;
        for (int x = 0; x < image.width() && first < 0; ++x)
            if (ink(x, y))
                first = x;
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            starts.append(first);
        else
            starts.last() = std::min(starts.last(), first);
        inLine = true;
    }
    return starts;
}

// Code is a left-to-right island: in an Arabic answer its lines still start at
// the left and keep their indentation.
TEST_F(AnswerContentTest, CodeKeepsItsIndentationAndStartsAtTheLeftInBothDirections)
{
    for (const auto &[direction, scheme, name] :
         { std::tuple { Qt::LeftToRight, ColorScheme::dark, "en-dark" },
           std::tuple { Qt::RightToLeft, ColorScheme::dark, "ar-dark" },
           std::tuple { Qt::LeftToRight, ColorScheme::light, "en-light" },
           std::tuple { Qt::RightToLeft, ColorScheme::light, "ar-light" } }) {
        SCOPED_TRACE(name);
        Theme::apply(&root, scheme);
        root.setLayoutDirection(direction);
        show(QStringLiteral("الكود:\n```\nif (ready) {\n    start();\n}\n```"));
        ASSERT_EQ(content->rowCount(), 2);
        auto *panel = qobject_cast<CodePanel *>(content->rowText(1));
        ASSERT_NE(panel, nullptr);
        save(QStringLiteral("code-%1").arg(QLatin1String(name)));
        const QList<int> starts
            = lineStarts(root.grab(QRect(panel->mapTo(&root, QPoint()), panel->size())).toImage());
        ASSERT_EQ(starts.size(), 3);
        const int space = QFontMetrics(panel->findChild<QLabel *>()->font())
                              .horizontalAdvance(QLatin1Char(' '));
        EXPECT_LE(starts[0], 12 + space);
        EXPECT_GE(starts[1] - starts[0], 3 * space);
        EXPECT_LE(std::abs(starts[2] - starts[0]), 2);
        content->setText(QString());
    }
}

} // namespace

#include "AnswerContentTest.moc"
