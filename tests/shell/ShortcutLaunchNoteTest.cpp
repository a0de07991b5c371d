#include "shell/ShortcutLaunchNote.h"

#include "model/TakenShortcutsNote.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace {

const QStringList arrows { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+→"),
                           QStringLiteral("Ctrl+Alt+↑"), QStringLiteral("Ctrl+Alt+↓") };

QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

QString island(const QString &keys)
{
    return QChar(0x2066) + keys + QChar(0x2069);
}

struct NoteCase {
    const char *name;
    QStringList keys;
    TakenShortcutsNote::Form form;
    bool arabic;
    QString shown;
};

void PrintTo(const NoteCase &row, std::ostream *out)
{
    *out << row.name;
}

class NoteText : public testing::TestWithParam<NoteCase> { };

TEST_P(NoteText, namesTheKeysOrThePage)
{
    const NoteCase &row = GetParam();
    EXPECT_EQ(TakenShortcutsNote::text(row.keys, row.form,
                                       row.arabic ? TakenShortcutsNote::Translate(arabic)
                                                  : TakenShortcutsNote::Translate(english)),
              row.shown);
}

INSTANTIATE_TEST_SUITE_P(
    TakenShortcutsNote, NoteText,
    testing::Values(
        NoteCase { "nothing taken says nothing", {}, TakenShortcutsNote::Form::full, false, {} },
        NoteCase { "full",
                   { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+Shift+→") },
                   TakenShortcutsNote::Form::full,
                   false,
                   QStringLiteral("Taken by another program: ")
                       + island(QStringLiteral("Ctrl+Alt+←, Ctrl+Alt+Shift+→"))
                       + QStringLiteral(". Choose other keys on the Shortcuts page.") },
        NoteCase { "full in arabic",
                   { QStringLiteral("Ctrl+Alt+←") },
                   TakenShortcutsNote::Form::full,
                   true,
                   QStringLiteral("يستخدمها برنامج آخر: ") + island(QStringLiteral("Ctrl+Alt+←"))
                       + QStringLiteral(". اختر مفاتيح أخرى في صفحة الاختصارات.") },
        NoteCase { "grouped writes shared modifiers once",
                   { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+Shift+←"),
                     QStringLiteral("Ctrl+Alt+→"), QStringLiteral("Ctrl+Alt++") },
                   TakenShortcutsNote::Form::grouped,
                   false,
                   QStringLiteral("Taken by another program: ")
                       + island(QStringLiteral("Ctrl+Alt+←\u200E →\u200E +\u200E, "
                                               "Ctrl+Alt+Shift+←\u200E"))
                       + QStringLiteral(". Choose other keys on the Shortcuts page.") },
        NoteCase { "page only", arrows, TakenShortcutsNote::Form::page, false,
                   QStringLiteral("Some shortcuts are taken by another program. See the "
                                  "Shortcuts page.") },
        NoteCase { "page only in arabic", arrows, TakenShortcutsNote::Form::page, true,
                   QStringLiteral("بعض الاختصارات يستخدمها برنامج آخر. راجع صفحة "
                                  "الاختصارات.") }),
    [](const testing::TestParamInfo<NoteCase> &info) {
        return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
    });

TEST(TakenShortcutsNote, takesTheFullestFormThatFits)
{
    const auto within = [](int length) {
        return [length](const QString &text) { return text.size() <= length; };
    };
    const QString full = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english);
    const QString grouped
        = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::grouped, english);
    const QString page = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::page, english);
    ASSERT_LT(grouped.size(), full.size());
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(full.size()), english), full);
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(grouped.size()), english), grouped);
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(10), english), page);
}

// The keeper over a model whose shortcut service reports `taken` at launch.
struct Launched {
    explicit Launched(const QStringList &taken, const QString &locale = QStringLiteral("en"))
    {
        model->setLocale(locale);
        fixture.services.shortcuts->takenKeys = taken;
        new ShortcutLaunchNote(
            *model, [](const QString &) { return true; }, model.get());
    }
    // The service registered again and now reports `taken`.
    void registered(const QStringList &taken)
    {
        fixture.services.shortcuts->takenKeys = taken;
        fixture.services.shortcuts->onPublishedChange();
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel();
};

TEST(ShortcutLaunchNote, followsTheRegistrationsAndGoesWhenNothingIsTaken)
{
    Launched launched(arrows);
    AppModel &model = *launched.model;
    EXPECT_EQ(model.listeningMessage(),
              TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english));
    const double height = model.overlayHeight();

    // A new keyboard layout won three of the four back.
    launched.registered({ QStringLiteral("Ctrl+Alt+↓") });
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Taken by another program: ") + island(QStringLiteral("Ctrl+Alt+↓"))
                  + QStringLiteral(". Choose other keys on the Shortcuts page."));
    EXPECT_EQ(model.overlayHeight(), height);

    // The last one was given another key on the Shortcuts page.
    launched.registered({});
    EXPECT_EQ(model.listeningMessage(), QString());
    EXPECT_EQ(model.overlayHeight(), height - 24) << "the status line goes with the note";

    // A keymap change took one away again.
    launched.registered({ QStringLiteral("Ctrl+Alt+←") });
    EXPECT_TRUE(model.listeningMessage().contains(QStringLiteral("Ctrl+Alt+←")));
}

TEST(ShortcutLaunchNote, speaksTheInterfaceLanguage)
{
    Launched launched({ QStringLiteral("Ctrl+Alt+←") }, QStringLiteral("ar"));
    AppModel &model = *launched.model;
    EXPECT_TRUE(model.listeningMessage().startsWith(QStringLiteral("يستخدمها برنامج آخر:")));
    model.setLocale(QStringLiteral("en"));
    EXPECT_TRUE(model.listeningMessage().startsWith(QStringLiteral("Taken by another program:")))
        << model.listeningMessage().toStdString();
}

// Signing in from the Account page switches the account, which stops what
// runs even when nothing does and so clears the status line: the keys are
// still taken and the note is back on that line.
TEST(ShortcutLaunchNote, staysAfterASignIn)
{
    ModelFixture fixture;
    AppModel model(AppModelEnvironment { fixture.clock, *fixture.settings, fixture.services,
                                         fixture.taskbar });
    fixture.services.shortcuts->takenKeys = arrows;
    new ShortcutLaunchNote(
        model, [](const QString &) { return true; }, &model);
    const QString note = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english);
    ASSERT_EQ(model.listeningMessage(), note);

    fixture.services.auth->onAccountChange(QStringLiteral("signed-in@example.com"));
    EXPECT_EQ(model.phase(), SessionPhase::idle);
    EXPECT_EQ(model.listeningMessage(), note);
}

TEST(ShortcutLaunchNote, leavesAnotherStatusAlone)
{
    Launched launched({});
    AppModel &model = *launched.model;
    EXPECT_EQ(model.listeningMessage(), QString());
    model.setListeningMessage(QStringLiteral("Complete the audio check before your interview."));
    launched.registered(arrows);
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    launched.registered({});
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
}

} // namespace
