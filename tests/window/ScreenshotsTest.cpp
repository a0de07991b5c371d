#include "WindowFixture.h"

#include "kit/Theme.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The workspace in each scheme, language and window size, for a look.
TEST(Screenshots, workspaceInBothSchemesLanguagesAndSizes)
{
    for (const QSize size : { QSize(1120, 690), QSize(980, 620) })
        for (const char *appearance : { "dark", "light" })
            for (const char *locale : { "en", "ar" })
                for (const char *page : { "prepare", "sources" }) {
                    WindowFixture window(size);
                    window.model->setAppearance(QString::fromLatin1(appearance));
                    window.model->setLocale(QString::fromLatin1(locale));
                    window.model->setPage(QString::fromLatin1(page));
                    window.model->setSystemAudio(true);
                    window.model->setNotice(
                        window.model->t(QStringLiteral("Preparation saved on this computer."),
                                        QStringLiteral("تم حفظ التحضير على هذا الجهاز.")));
                    window.model->setMeters({ { Track::microphone, 0.45 } });
                    window.model->setPhase(SessionPhase::listening);
                    const QImage image = window.picture(QStringLiteral("%1-%2-%3-%4x%5")
                                                            .arg(QString::fromLatin1(page),
                                                                 QString::fromLatin1(appearance),
                                                                 QString::fromLatin1(locale))
                                                            .arg(size.width())
                                                            .arg(size.height()));
                    EXPECT_EQ(image.size(), size);
                    // The window's background, between the header and the column,
                    // follows the appearance.
                    EXPECT_EQ(
                        image.pixelColor(size.width() / 2, 80),
                        Theme::forScheme(colorSchemeForAppearance(QString::fromLatin1(appearance)))
                            .background);
                    // And scrolled to its end, where the session controls and
                    // the sharing card are.
                    auto *bar = window.find<QScrollArea>(QStringLiteral("window.scroll"))
                                    ->verticalScrollBar();
                    bar->setValue(bar->maximum());
                    window.picture(QStringLiteral("%1-%2-%3-%4x%5-end")
                                       .arg(QString::fromLatin1(page),
                                            QString::fromLatin1(appearance),
                                            QString::fromLatin1(locale))
                                       .arg(size.width())
                                       .arg(size.height()));
                }
}

} // namespace
