#include "overlay/answer/AnswerContent.h"
#include "BuildPaths.h"
#include "overlay/answer/AnswerText.h"
#include "overlay/answer/CodePanel.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include <map>
#include <memory>
#include <utility>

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

    AnswerText *text(int row) const { return qobject_cast<AnswerText *>(content->rowText(row)); }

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

// The targets of the links a row's text holds.
QStringList links(const AnswerText *text)
{
    QStringList found;
    for (auto fragment = text->document()->firstBlock().begin(); !fragment.atEnd(); ++fragment) {
        if (fragment.fragment().charFormat().isAnchor())
            found.append(fragment.fragment().charFormat().anchorHref());
    }
    return found;
}

// Where the caret before `position` of a one-line text stands, half a line down.
QPoint pointAt(const AnswerText *text, qsizetype position)
{
    const QTextLine line = text->document()->firstBlock().layout()->lineAt(0);
    return QPoint(qRound(line.cursorToX(int(position))), qRound(line.y() + line.height() / 2));
}

void dragTo(AnswerText *text, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, text->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &move);
}

// Markup from the backend is shown as the text it is; the only anchor is the
// https link, and only a click on it reaches the desktop.
TEST_F(AnswerContentTest, OutsideMarkupIsTextAndOnlyHttpLinksOpenOnAClick)
{
    show(QStringLiteral("<img src=file:///etc/passwd> <b>not bold</b>\n\n"
                        "[x](file:///x)\n\n"
                        "[site](https://example.com/page)"));
    ASSERT_EQ(content->rowCount(), 3);
    EXPECT_EQ(text(0)->text(), QStringLiteral("<img src=file:///etc/passwd> <b>not bold</b>"));
    EXPECT_TRUE(links(text(0)).isEmpty());
    EXPECT_EQ(text(1)->text(), QStringLiteral("[x](file:///x)"));
    EXPECT_TRUE(links(text(1)).isEmpty());
    EXPECT_EQ(links(text(2)), QStringList { QStringLiteral("https://example.com/page") });

    // Clicks on the first character of each text; a press on the link that
    // is not released on it, and a click of the other button, open nothing.
    const QPoint start(4, text(1)->fontMetrics().height() / 2);
    QTest::mouseClick(text(0), Qt::LeftButton, {}, start);
    QTest::mouseClick(text(1), Qt::LeftButton, {}, start);
    QTest::mouseClick(text(2), Qt::RightButton, {}, start);
    QTest::mousePress(text(2), Qt::LeftButton, {}, start);
    const QPoint off(text(2)->width() - 4, start.y());
    dragTo(text(2), off);
    QTest::mouseRelease(text(2), Qt::LeftButton, {}, off);
    EXPECT_TRUE(catcher.opened.isEmpty());

    QTest::mouseClick(text(2), Qt::LeftButton, {}, start);
    EXPECT_EQ(catcher.opened, QList<QUrl> { QUrl(QStringLiteral("https://example.com/page")) });
    save(QStringLiteral("outside-markup"));
}

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
public:
    std::map<const QObject *, int> paints;
    std::map<const QObject *, QRegion> regions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            regions[watched] += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// A delta that grows the last block appends its text to that row's
// document, which lays nothing out: the row draws its lines, and alone. The
// rows above keep their layout and their pixels.
TEST_F(AnswerContentTest, ADeltaAppendsToTheGrowingRowAndLaysOutNoDocumentAndPaintsNothingElse)
{
    show(QStringLiteral("Measure first.\n\n- Reads go to replicas\n\nSplit **reads** from"));
    ASSERT_EQ(content->rowCount(), 3);
    std::vector<int> layouts(3, 0);
    PaintCount paints;
    for (int row = 0; row < 3; ++row) {
        QObject::connect(text(row)->document()->documentLayout(),
                         &QAbstractTextDocumentLayout::update, &root,
                         [&layouts, row] { ++layouts[static_cast<std::size_t>(row)]; });
        text(row)->installEventFilter(&paints);
    }
    struct Change {
        int from;
        int removed;
        int added;
        bool operator==(const Change &) const = default;
    };
    std::vector<Change> changes;
    QObject::connect(text(2)->document(), &QTextDocument::contentsChange, &root,
                     [&](int from, int removed, int added) {
                         changes.push_back({ from, removed, added });
                     });

    std::vector<Change> appended;
    for (const QString &delta : { QStringLiteral(" writes"), QStringLiteral(", then"),
                                  QStringLiteral(" shard by account.") }) {
        appended.push_back({ int(text(2)->text().size()), 0, int(delta.size()) });
        show(content->text() + delta);
    }
    EXPECT_EQ(text(2)->text(), QStringLiteral("Split reads from writes, then shard by account."));
    EXPECT_EQ(changes, appended);
    EXPECT_EQ(layouts, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ(paints.paints[text(0)], 0);
    EXPECT_EQ(paints.paints[text(1)], 0);
    EXPECT_EQ(paints.paints[text(2)], 3);
}

// A paragraph that grows at its end repaints from its last line down: the
// lines above keep their pixels. A word that no longer fits moves to a new
// line, and the line it left is repainted with it. What the window shows
// is what a fresh drawing of the whole answer shows.
TEST_F(AnswerContentTest, AGrowingParagraphRepaintsFromItsLastLineDown)
{
    show(QStringLiteral("Measure first, then split reads from writes so that the replicas take "
                        "the load of every report while the primary keeps the"));
    AnswerText *row = text(0);
    // The row's lines as its document lays them out at the row's width.
    const auto laidOut = [row] {
        const std::unique_ptr<QTextDocument> copy(row->document()->clone());
        copy->setTextWidth(row->width());
        copy->size();
        const QTextLayout *layout = copy->firstBlock().layout();
        return std::pair(layout->lineCount(), int(layout->lineAt(layout->lineCount() - 1).y()));
    };
    const auto lineCount = [&] { return laidOut().first; };
    const auto lastLineTop = [&] { return laidOut().second; };
    ASSERT_GE(lineCount(), 3);
    const auto shownAsDrawn = [&] {
        auto *shown = static_cast<QImage *>(root.backingStore()->paintDevice());
        const QImage drawn = root.grab().toImage();
        const QRect area(row->mapTo(&root, QPoint()), row->size());
        return shown->copy(area).convertToFormat(QImage::Format_ARGB32)
            == drawn.copy(area).convertToFormat(QImage::Format_ARGB32);
    };
    ASSERT_TRUE(shownAsDrawn());
    PaintCount paints;
    row->installEventFilter(&paints);

    const int lines = lineCount();
    const int top = lastLineTop();
    show(content->text() + QStringLiteral(" writes"));
    ASSERT_EQ(lineCount(), lines) << "the word fits on the last line";
    EXPECT_EQ(paints.paints[row], 1);
    EXPECT_EQ(paints.regions[row].boundingRect().top(), top);
    EXPECT_TRUE(shownAsDrawn());

    int added = 0;
    for (; added < 40 && lineCount() == lines; ++added) {
        paints.regions.clear();
        const int before = lastLineTop();
        show(content->text() + QStringLiteral("x"));
        EXPECT_LE(paints.regions[row].boundingRect().top(), before) << added;
        EXPECT_TRUE(shownAsDrawn()) << added;
    }
    ASSERT_GT(lineCount(), lines) << "the last word moved to a new line";
    QApplication::processEvents();
    EXPECT_TRUE(shownAsDrawn());
}

// A selection made with the mouse stays while the row grows, is stretched
// with the keys and copied with the copy key.
TEST_F(AnswerContentTest, ASelectionSurvivesTheRowGrowingAndTheKeysStretchAndCopyIt)
{
    show(QStringLiteral("Select these words please"));
    AnswerText *row = text(0);
    const qsizetype from = row->text().indexOf(QStringLiteral("these"));
    const qsizetype to = row->text().indexOf(QStringLiteral(" please"));
    QTest::mousePress(row, Qt::LeftButton, {}, pointAt(row, from));
    dragTo(row, pointAt(row, to));
    QTest::mouseRelease(row, Qt::LeftButton, {}, pointAt(row, to));
    EXPECT_EQ(row->selectedText(), QStringLiteral("these words"));

    show(content->text() + QStringLiteral(" now"));
    ASSERT_EQ(text(0), row);
    EXPECT_EQ(row->selectedText(), QStringLiteral("these words"));
    save(QStringLiteral("selection"));

    QTest::keyClick(row, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(row->selectedText(), QStringLiteral("these words please now"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(row, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("these words please now"));

    QTest::mouseDClick(row, Qt::LeftButton, {}, pointAt(row, from + 1));
    EXPECT_EQ(row->selectedText(), QStringLiteral("these"));
}

// The context menu copies what is selected, and selects the whole row.
TEST_F(AnswerContentTest, TheContextMenuCopiesTheSelectionAndSelectsAll)
{
    show(QStringLiteral("Select these words"));
    AnswerText *row = text(0);
    const auto menuAt = [row](qsizetype position) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pointAt(row, position),
                                row->mapToGlobal(pointAt(row, position)));
        QCoreApplication::sendEvent(row, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    const auto action = [](QMenu *menu, const QString &name) -> QAction * {
        for (QAction *each : menu->actions())
            if (each->text() == name)
                return each;
        return nullptr;
    };

    QMenu *menu = menuAt(2);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(action(menu, QStringLiteral("Copy")), nullptr);
    EXPECT_FALSE(action(menu, QStringLiteral("Copy"))->isEnabled());
    action(menu, QStringLiteral("Select All"))->trigger();
    menu->close();
    EXPECT_EQ(row->selectedText(), QStringLiteral("Select these words"));

    menu = menuAt(2);
    ASSERT_NE(menu, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(action(menu, QStringLiteral("Copy"))->isEnabled());
    action(menu, QStringLiteral("Copy"))->trigger();
    menu->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Select these words"));
}

// Screen readers read a row as the static text it shows.
TEST_F(AnswerContentTest, ARowReadsAsStaticTextNamedByItsText)
{
    show(QStringLiteral("Plain **bold** and [a link](https://example.com)"));
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(text(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::StaticText);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Plain bold and a link"));
    EXPECT_TRUE(row->state().readOnly);
    EXPECT_TRUE(row->state().focusable);
}

TEST_F(AnswerContentTest, ActivatedLinksOfOtherSchemesReachNothing)
{
    show(QStringLiteral("[site](https://example.com)"));
    for (const QString &link :
         { QStringLiteral("file:///etc/passwd"), QStringLiteral("com.tesrano.desktop://signin"),
           QStringLiteral("javascript:alert(1)") })
        emit text(0)->linkActivated(link);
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
    EXPECT_EQ(text(1)->y(), 6);
    EXPECT_EQ(text(1)->font().pixelSize(), 16);
    EXPECT_EQ(text(0)->font().pixelSize(), 15);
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
    EXPECT_EQ(text(0)->x(), text(1)->x());
    EXPECT_EQ(marker(3)->text(), QStringLiteral("999."));
    EXPECT_GT(text(3)->x(), text(0)->x());
}

TEST_F(AnswerContentTest, RightToLeftPutsMarkersAtTheRight)
{
    root.setLayoutDirection(Qt::RightToLeft);
    show(QStringLiteral("## الخطة\n- أولًا\n- ثانيًا\n1. بند"));
    ASSERT_EQ(content->rowCount(), 4);
    for (int row : { 1, 2, 3 }) {
        const QWidget *marker
            = content->row(row)->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"));
        EXPECT_GT(marker->x(), text(row)->x()) << row;
    }
    save(QStringLiteral("right-to-left"));
}

// An Arabic paragraph starts at the right edge and reads from the right,
// and the code and the number in it stay left-to-right islands.
TEST_F(AnswerContentTest, ArabicReadsFromTheRightWithCodeAndNumbersLeftToRight)
{
    root.setLayoutDirection(Qt::RightToLeft);
    show(QStringLiteral("شغّل `make test` قبل 2024 ثم انشر"));
    const AnswerText *row = text(0);
    const QTextLine line = row->document()->firstBlock().layout()->lineAt(0);
    // Where the ink of the character `offset` into `piece` lies on the line.
    const auto ink = [&](const QString &piece, int offset = 0) {
        const QList<QGlyphRun> runs = line.glyphRuns(int(row->text().indexOf(piece)) + offset, 1);
        return runs.isEmpty() ? QRectF() : runs.first().boundingRect();
    };
    EXPECT_NEAR(ink(QStringLiteral("شغّل")).right(), row->width(), 2.0);
    EXPECT_GT(ink(QStringLiteral("شغّل")).left(), ink(QStringLiteral("test")).right());
    EXPECT_LT(ink(QStringLiteral("make")).right(), ink(QStringLiteral("test")).left());
    EXPECT_LT(ink(QStringLiteral("2024")).right(), ink(QStringLiteral("2024"), 3).left());
    EXPECT_GT(ink(QStringLiteral("2024")).left(), ink(QStringLiteral("انشر")).right());
    save(QStringLiteral("arabic-islands"));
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
