#include "shell/ShortcutLaunchNote.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace {

const QStringList taken { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+Shift+→") };
const QString keys = QStringLiteral("\u2066Ctrl+Alt+←, Ctrl+Alt+Shift+→\u2069");

TEST(ShortcutLaunchNote, namesTheTakenKeysInThePanelsStatusLine)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("en"),
          QStringLiteral("Taken by another program: ") + keys
              + QStringLiteral(". Choose other keys on the Shortcuts page.") },
        { QStringLiteral("ar"),
          QStringLiteral("يستخدمها برنامج آخر: ") + keys
              + QStringLiteral(". اختر مفاتيح أخرى في صفحة الاختصارات.") },
    };
    for (const auto &[locale, shown] : cases) {
        SCOPED_TRACE(locale.toStdString());
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setLocale(locale);
        const double height = model->overlayHeight();
        noteUnavailableShortcuts(*model, taken);
        EXPECT_EQ(model->listeningMessage(), shown);
        EXPECT_EQ(model->overlayHeight(), height + 24) << "the panel shows its status line";
    }
}

TEST(ShortcutLaunchNote, leavesAShownStatusAndAFullSetAlone)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    noteUnavailableShortcuts(*model, {});
    EXPECT_EQ(model->listeningMessage(), QString());

    model->setListeningMessage(QStringLiteral("Complete the audio check before your interview."));
    noteUnavailableShortcuts(*model, taken);
    EXPECT_EQ(model->listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
}

} // namespace
