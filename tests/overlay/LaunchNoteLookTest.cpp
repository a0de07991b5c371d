// The note about shortcuts another program holds, on the real panel at its
// narrowest, in both languages and both schemes: it shows whole.

#include "BuildPaths.h"
#include "ModelFixture.h"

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

TEST(LaunchNoteLook, theNoteForFourTakenArrowsShowsWholeOnTheNarrowestPanel)
{
    for (const char *locale : { "en", "ar" }) {
        for (const char *appearance : { "dark", "light" }) {
            const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(locale),
                                                             QString::fromLatin1(appearance));
            SCOPED_TRACE(name.toStdString());
            ModelFixture fixture;
            const auto model = fixture.makeModel(true);
            model->setLocale(QString::fromLatin1(locale));
            model->setAppearance(QString::fromLatin1(appearance));
            std::optional<AssistantOverlay> overlay;
            overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
            overlay->panel.setLayoutDirection(model->isRightToLeft() ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
            StatusLine *line = overlay->panel.view().statusLine();
            const auto fits = [line](const QString &text) {
                return line->fits(text, static_cast<int>(OverlayLayout::minimumWidth));
            };
            model->setListeningMessage(TakenShortcutsNote::fitted(
                arrows, fits, [&](const QString &english, const QString &arabic) {
                    return model->t(english, arabic);
                }));
            overlay->controller.show(false);
            overlay->controller.resizeToContent();
            overlay->panel.setFrame(
                QRect(200, 100, AssistantPanel::minimumFrame.width(), overlay->panel.height()));
            QApplication::processEvents();
            ASSERT_EQ(overlay->panel.width(), 480);

            auto *message = line->findChild<QLabel *>(QStringLiteral("overlay.status.message"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), model->listeningMessage());
            EXPECT_TRUE(message->text().contains(
                model->t(QStringLiteral("Shortcuts page"), QStringLiteral("صفحة الاختصارات"))))
                << "the note always names where to change the keys";
            EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()),
                      message->contentsRect().width())
                << message->text().toStdString();

            QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
            overlay->panel.grab().save(
                build_paths::artifact(QStringLiteral("overlay-launch-note-480-%1.png").arg(name)));
        }
    }
}

} // namespace
