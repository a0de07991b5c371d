/*
 * Works the prepare page through its real widgets, in both directions: typing and clicking must
 * reach the model, and changes made on the model must reach the widgets. Each test, and each row
 * of the refused imports, builds its own window fixture, so no profile or error carries over.
 * Widgets are looked up by their string names. The file dialog is replaced by a port with a fixed
 * answer, while the deletion question is a real modal window whose answer is queued before the
 * click.
 */
#include "ModalAnswers.h"
#include "WindowFixture.h"

#include "kit/ActionButton.h"
#include "window/ProfileEditor.h"
#include "window/TextButton.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers the import with one path, as if the user chose it.
class ChosenFile final : public FileDialogPort {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) { }
    std::optional<SaveLocation> chooseSaveLocation(const QString &) override
    {
        // An empty result means the user cancelled; the tests here only import.
        return std::nullopt;
    }
    // The path is handed over unchecked, even if it names a folder, so refusing it is left to the
    // import code behind the dialog.
    std::optional<QString> choosePlainTextFile() override { return m_path; }

private:
    QString m_path;
};

TEST(PreparePage, typingWritesTheProfileAtEveryKeyAndKeepsTheCursor)
{
    WindowFixture window;
    auto *role = window.find<QLineEdit>(QStringLiteral("prepare.role"));
    role->setFocus();
    QTest::keyClicks(role, QStringLiteral("Designr"));
    EXPECT_EQ(window.model->profile().role, QStringLiteral("Designr"));
    // Position 6 lies between "n" and "r", so the typed "e" completes "Designer" and the cursor
    // moves to 7. If the page wrote the model's text back into the field at each key, the cursor
    // would jump to the end, at 8.
    role->setCursorPosition(6);
    QTest::keyClick(role, Qt::Key_E);
    EXPECT_EQ(window.model->profile().role, QStringLiteral("Designer"));
    EXPECT_EQ(role->cursorPosition(), 7);

    auto *experience = window.find<ProfileEditor>(QStringLiteral("prepare.experience"))->edit();
    experience->setFocus();
    QTest::keyClicks(experience, QStringLiteral("Led a tam"));
    EXPECT_EQ(window.model->profile().experience, QStringLiteral("Led a tam"));
    // textCursor() returns a copy, so moving it has no effect until it is set back. Position 7
    // lies after the "t" of "tam"; after the "e" the cursor must be at 8, where replacing the
    // whole text would have sent it to the start.
    QTextCursor cursor = experience->textCursor();
    cursor.setPosition(7);
    experience->setTextCursor(cursor);
    QTest::keyClick(experience, Qt::Key_E);
    EXPECT_EQ(window.model->profile().experience, QStringLiteral("Led a team"));
    EXPECT_EQ(experience->textCursor().position(), 8);

    auto *job = window.find<ProfileEditor>(QStringLiteral("prepare.jobDescription"))->edit();
    QTest::keyClicks(job, QStringLiteral("Ships"));
    EXPECT_EQ(window.model->profile().jobDescription, QStringLiteral("Ships"));
    // The other fields kept what was typed there.
    EXPECT_EQ(window.model->profile().role, QStringLiteral("Designer"));

    // Deleting asks first; cancelling keeps everything.
    auto *remove = window.find<TextButton>(QStringLiteral("prepare.delete"));
    // Queued before the click, because the click returns only once the question has been closed.
    answerModals({ [](QWidget *modal) { answerDeletion(modal, false); } });
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(window.model->profile().role, QStringLiteral("Designer"));
    answerModals({ [](QWidget *modal) { answerDeletion(modal, true); } });
    QTest::mouseClick(remove, Qt::LeftButton);
    // Read from the widgets rather than the model, to show that the deletion also empties the
    // fields on screen.
    EXPECT_EQ(role->text(), QString());
    EXPECT_EQ(experience->toPlainText(), QString());
}

TEST(PreparePage, aSessionLocksModeAndSourcesButNotThePreparation)
{
    WindowFixture window;
    const QStringList locked { "prepare.mode.capture-check", "prepare.mode.live",
                               "prepare.mode.practice",      "prepare.microphone",
                               "prepare.systemAudio",        "prepare.source" };
    const QStringList open { "prepare.role",   "prepare.jobDescription", "prepare.experience",
                             "prepare.import", "prepare.save",           "prepare.delete",
                             "prepare.consent" };
    // The source button is hidden while system audio is off, so it is switched on to test the
    // button's lock in the state where it can be used.
    window.model->setSystemAudio(true);
    // One window goes through the phases in turn, so this tests that a page already on screen
    // follows each change, not just how it is first built.
    for (const auto phase : allSessionPhases) {
        window.model->setPhase(phase);
        for (const auto &name : locked)
            EXPECT_EQ(window.find(name)->isEnabled(), !isActive(phase))
                << name.toStdString() << " " << toString(phase).toStdString();
        for (const auto &name : open)
            EXPECT_TRUE(window.find(name)->isEnabled())
                << name.toStdString() << " " << toString(phase).toStdString();
    }
}

TEST(PreparePage, modeSegmentsAndSourceButtonFollowTheModel)
{
    WindowFixture window;
    auto *live = window.find<QAbstractButton>(QStringLiteral("prepare.mode.live"));
    auto *check = window.find<QAbstractButton>(QStringLiteral("prepare.mode.capture-check"));
    EXPECT_TRUE(check->isChecked());
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_EQ(window.model->mode(), QStringLiteral("live"));
    EXPECT_TRUE(live->isChecked());
    EXPECT_FALSE(check->isChecked());

    auto *source = window.find<ActionButton>(QStringLiteral("prepare.source"));
    EXPECT_TRUE(source->isHidden());
    QTest::mouseClick(window.find<QCheckBox>(QStringLiteral("prepare.systemAudio")),
                      Qt::LeftButton);
    EXPECT_TRUE(window.model->systemAudio());
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->text(), QStringLiteral("Choose audio source"));
    // The list is filled before the selection, because the button takes its text from the listed
    // entry with the selected id. The tags in the title must come through as plain characters.
    window.screen().listed = { { QStringLiteral("w:7"), QStringLiteral("<i>Meet</i> — Firefox") } };
    window.screen().setSelectedID(QStringLiteral("w:7"));
    EXPECT_EQ(source->text(), QStringLiteral("<i>Meet</i> — Firefox"));
    // A new language changes the page's own wording but not the name of a chosen source. Only when
    // the selection is cleared below does the translated prompt appear.
    window.model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(source->text(), QStringLiteral("<i>Meet</i> — Firefox"));
    // Another program's name is said as written: its "&" marks no key.
    window.screen().listed = { { QStringLiteral("w:8"), QStringLiteral("Q&A — Firefox") } };
    window.screen().setSelectedID(QStringLiteral("w:8"));
    // In the text of a Qt button a single "&" before the "A" would make Alt+A a shortcut and
    // vanish from the spoken name. Hence both the accessible name and the shortcut are checked.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(source)->text(QAccessible::Name),
              QStringLiteral("Q&A — Firefox"));
    EXPECT_TRUE(source->shortcut().isEmpty()) << source->shortcut().toString().toStdString();
    window.screen().setSelectedID(QString());
    EXPECT_EQ(source->text(), QStringLiteral("اختر مصدر الصوت"));
}

TEST(PreparePage, aRefusedImportShowsTheModelsMessageAndChangesNothing)
{
    QTemporaryDir folder;
    struct Case {
        const char *name;
        QString path;
        QByteArray bytes;
    };
    // The byte 0xff cannot occur in valid UTF-8, so the first file fails on its content, the
    // second on its length and the third because it is no file at all.
    const std::vector<Case> cases {
        { "not valid UTF-8", folder.filePath(QStringLiteral("bad.txt")),
          QByteArray("ok \xff\xfe") },
        { "over the size limit", folder.filePath(QStringLiteral("big.txt")),
          QByteArray(100001, 'a') },
        { "a folder", folder.path(), QByteArray() },
    };
    for (const auto &c : cases) {
        // The folder row has no bytes: its path already exists as a directory and could not be
        // opened for writing.
        if (!c.bytes.isEmpty()) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // `file` goes out of scope right after this, which closes it and flushes the bytes
            // before the import reads them.
            file.write(c.bytes);
        }
        WindowFixture window;
        CandidateProfile profile;
        // Text from before the import, which a refused file must leave in place.
        profile.experience = QStringLiteral("Kept");
        window.model->setProfile(profile);
        window.model->installFileDialogs(std::make_unique<ChosenFile>(c.path));
        QTest::mouseClick(window.find<TextButton>(QStringLiteral("prepare.import")),
                          Qt::LeftButton);
        EXPECT_TRUE(window.model->error().has_value()) << c.name;
        EXPECT_TRUE(window.find(QStringLiteral("window.error"))->isVisible()) << c.name;
        EXPECT_EQ(window.find<ProfileEditor>(QStringLiteral("prepare.experience"))->text(),
                  QStringLiteral("Kept"))
            << c.name;
    }
}

TEST(PreparePage, anImportedFileFillsTheExperience)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cv.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The "é" takes two bytes in UTF-8, so reading the file in a one-byte encoding would show up
    // in the comparison.
    file.write(QStringLiteral("Built the café's app").toUtf8());
    // Closed by hand because `file` lives on until the end of the test, and buffered bytes might
    // not yet be on disk when the import reads it.
    file.close();
    WindowFixture window;
    window.model->installFileDialogs(std::make_unique<ChosenFile>(path));
    QTest::mouseClick(window.find<TextButton>(QStringLiteral("prepare.import")), Qt::LeftButton);
    EXPECT_EQ(window.find<ProfileEditor>(QStringLiteral("prepare.experience"))->text(),
              QStringLiteral("Built the café's app"));
    EXPECT_TRUE(window.find(QStringLiteral("window.notice"))->isVisible());
}

} // namespace
