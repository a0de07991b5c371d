// The notes about shortcuts another program holds and about where the
// shortcuts act, on the real panel at its narrowest, in every interface
// language: they show whole.

#include "BuildPaths.h"
#include "ModelFixture.h"

#include "model/ShortcutReachNote.h"
#include "model/TakenShortcutsNote.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/toolbar/StatusLine.h"

#include "OverlayLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>

#include <optional>

namespace {

// Debian's Openbox holds these four.
const QStringList arrows { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+→"),
                           QStringLiteral("Ctrl+Alt+↑"), QStringLiteral("Ctrl+Alt+↓") };

// Shows the panel at its narrowest, with the note it holds now.
void showAtNarrowest(AssistantOverlay &overlay)
{
    overlay.controller.show(false);
    // Comes before setFrame, whose rectangle takes the panel's height as this call leaves it; only
    // the width is then forced to the minimum.
    overlay.controller.resizeToContent();
    overlay.panel.setFrame(
        QRect(200, 100, AssistantPanel::minimumFrame.width(), overlay.panel.height()));
    // Lets pending layout and resize events run, so that the label has its final width before a
    // test measures it.
    QApplication::processEvents();
}

TEST(LaunchNoteLook, theNoteForFourTakenArrowsShowsWholeOnTheNarrowestPanel)
{
    // Four rounds, two languages by two appearances, each with its own fixture, model and overlay
    // so that no setting carries over.
    for (const char *locale : { "en", "ar" }) {
        for (const char *appearance : { "dark", "light" }) {
            // Gives for example "ar-dark", which labels failures and keeps the pictures of the
            // rounds apart.
            const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(locale),
                                                             QString::fromLatin1(appearance));
            SCOPED_TRACE(name.toStdString());
            ModelFixture fixture;
            const auto model = fixture.makeModel(true);
            model->setLocale(QString::fromLatin1(locale));
            model->setAppearance(QString::fromLatin1(appearance));
            // Declared after the model and the fixture it is built from, so it is destroyed before
            // them.
            std::optional<AssistantOverlay> overlay;
            overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
            overlay->panel.setLayoutDirection(model->isRightToLeft() ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
            StatusLine *line = overlay->panel.view().statusLine();
            // Measures with the status line of the real panel, at the minimum width, so the
            // wording is chosen under the same limit the panel is shown at below.
            const auto fits = [line](const QString &text) {
                return line->fits(text, static_cast<int>(OverlayLayout::minimumWidth));
            };
            // The note is chosen and set before the panel is shown. The second callback supplies
            // the wording in the model's language.
            model->setListeningMessage(TakenShortcutsNote::fitted(
                arrows, fits, [&](const QString &english, const QString &arabic) {
                    return model->t(english, arabic);
                }));
            showAtNarrowest(*overlay);
            // The later measurements and the picture's file name rely on this width. A failure
            // here leaves the whole test, not just this round.
            ASSERT_EQ(overlay->panel.width(), 480);

            // Found by object name, so renaming the label makes the next assertion fail before the
            // pointer is used.
            auto *message = line->findChild<QLabel *>(QStringLiteral("overlay.status.message"));
            ASSERT_NE(message, nullptr);
            // A label that held a shortened or elided copy would differ from the model's message.
            EXPECT_EQ(message->text(), model->listeningMessage());
            // The phrase is looked up through the same translation, so the Arabic rounds search
            // for the Arabic words.
            EXPECT_TRUE(message->text().contains(
                model->t(QStringLiteral("Shortcuts page"), QStringLiteral("صفحة الاختصارات"))))
                << "the note always names where to change the keys";
            // Checks the room from the label itself, with its own font and inner width, and so
            // does not depend on the answer of `fits`.
            EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()),
                      message->contentsRect().width())
                << message->text().toStdString();

            // The folder is made first because saving a pixmap does not create it. The picture is
            // for looking at; no check depends on it.
            QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
            overlay->panel.grab().save(
                build_paths::artifact(QStringLiteral("overlay-launch-note-480-%1.png").arg(name)));
        }
    }
}

// The one line of a Wayland session, and of no X11 display, has no shorter
// form: in every language it fits the narrowest panel as it is, in words of
// that language.
TEST(LaunchNoteLook, theReachNotesShowWholeOnTheNarrowestPanelInEveryLanguage)
{
    // Eight rounds: two kinds of reach in four languages, named for example "wayland-fr" or
    // "no-x11-de".
    for (const ShortcutReach reach : { ShortcutReach::x11Windows, ShortcutReach::nowhere }) {
        for (const char *locale : { "en", "ar", "fr", "de" }) {
            const QString name = QStringLiteral("%1-%2").arg(reach == ShortcutReach::nowhere
                                                                 ? QStringLiteral("no-x11")
                                                                 : QStringLiteral("wayland"),
                                                             QString::fromLatin1(locale));
            SCOPED_TRACE(name.toStdString());
            ModelFixture fixture;
            const auto model = fixture.makeModel(true);
            model->setLocale(QString::fromLatin1(locale));
            std::optional<AssistantOverlay> overlay;
            overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
            overlay->panel.setLayoutDirection(model->isRightToLeft() ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
            // Only English and Arabic wordings are passed in, so French and German have to come
            // from the model's own lookup.
            const auto translate = [&](const QString &english, const QString &arabic) {
                return model->t(english, arabic);
            };
            const QString note
                = ShortcutReachNote::text(reach, ShortcutReachNote::Form::brief, translate);
            // The second call uses a translator that hands back its English argument, which gives
            // the untranslated note. Equality with it means the language has no wording of its
            // own; English is left out because there the two are rightly equal.
            if (QString::fromLatin1(locale) != QStringLiteral("en")) {
                EXPECT_NE(note,
                          ShortcutReachNote::text(
                              reach, ShortcutReachNote::Form::brief,
                              [](const QString &english, const QString &) { return english; }))
                    << "left in English";
            }
            // Set as it is, without the fitting step of the test above, so the checks below judge
            // this exact wording.
            model->setListeningMessage(note);
            showAtNarrowest(*overlay);
            ASSERT_EQ(overlay->panel.width(), 480);

            StatusLine *line = overlay->panel.view().statusLine();
            auto *message = line->findChild<QLabel *>(QStringLiteral("overlay.status.message"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), note);
            // Two separate measures of the same thing: the status line's own rule at the minimum
            // width, then the label's text against the space it really got.
            EXPECT_TRUE(line->fits(note, static_cast<int>(OverlayLayout::minimumWidth)));
            EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()),
                      message->contentsRect().width())
                << message->fontMetrics().horizontalAdvance(message->text()) << " > "
                << message->contentsRect().width() << ": " << message->text().toStdString();

            QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
            // The prefix differs from the other test's, so neither overwrites the other's
            // pictures.
            overlay->panel.grab().save(
                build_paths::artifact(QStringLiteral("overlay-reach-note-480-%1.png").arg(name)));
        }
    }
}

} // namespace
