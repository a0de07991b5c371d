#include "window/QtFileDialogs.h"

#include "ModalAnswers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QtFileDialogs, anExportOverAFileIsConfirmedByTheDialogItself)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("notes.md"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    QtFileDialogs dialogs(&window);

    bool asked = false;
    answerModals({ [&](QWidget *modal) { chooseFile(modal, existing); },
                   [&](QWidget *modal) {
                       auto *box = qobject_cast<QMessageBox *>(modal);
                       ASSERT_NE(box, nullptr);
                       asked = true;
                       box->button(QMessageBox::Yes)->click();
                   } });
    const auto replaced = dialogs.chooseSaveLocation(QStringLiteral("notes.md"));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(asked);
    EXPECT_EQ(replaced->path, existing);
    EXPECT_TRUE(replaced->replaceConfirmed);

    const QString fresh = folder.filePath(QStringLiteral("fresh.md"));
    answerModals({ [&](QWidget *modal) { chooseFile(modal, fresh); } });
    const auto created = dialogs.chooseSaveLocation(QStringLiteral("fresh.md"));
    ASSERT_TRUE(created.has_value());
    EXPECT_FALSE(created->replaceConfirmed);

    answerModals({ [](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); } });
    EXPECT_EQ(dialogs.chooseSaveLocation(QStringLiteral("x.md")), std::nullopt);
}

TEST(QtFileDialogs, anImportChoosesOneExistingFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cv.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    QtFileDialogs dialogs(&window);
    answerModals({ [&](QWidget *modal) { chooseFile(modal, path); } });
    EXPECT_EQ(dialogs.choosePlainTextFile(), path);
    answerModals({ [](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); } });
    EXPECT_EQ(dialogs.choosePlainTextFile(), std::nullopt);
}

// Makes `home` the user's home folder for as long as the returned guard
// lives. (The tests' standard paths ignore the XDG user-dirs file: their
// documents folder is "Documents" in the home folder.)
auto homeAt(const QString &home)
{
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    return qScopeGuard([before] { qputenv("HOME", before); });
}

// Where the next dialog opens, read off the dialog as it shows; it is then
// answered with `path`, or cancelled when `path` is empty.
QString openedIn(QtFileDialogs &dialogs, bool save, const QString &path = {})
{
    QString folder;
    answerModals({ [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        if (path.isEmpty())
            dialog->reject();
        else
            chooseFile(modal, path);
    } });
    if (save)
        dialogs.chooseSaveLocation(QStringLiteral("view.png"));
    else
        dialogs.choosePlainTextFile();
    return folder;
}

// A program started from a source tree has that tree as its working folder:
// the dialogs start in the user's documents folder instead, home while the
// desktop names none that exists, and then in the folder last chosen, for an
// export and an import alike.
TEST(QtFileDialogs, openInTheDocumentsFolderThenWhereTheUserLastWent)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QWidget window;
    QtFileDialogs dialogs(&window);
    const auto restore = homeAt(home.path());
    EXPECT_EQ(openedIn(dialogs, true), home.path()) << "no documents folder yet";
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(openedIn(dialogs, true), documents);
    EXPECT_EQ(openedIn(dialogs, false), documents);

    const QString chosen = elsewhere.filePath(QStringLiteral("view.png"));
    EXPECT_EQ(openedIn(dialogs, true, chosen), documents);
    QtFileDialogs later(&window);
    EXPECT_EQ(openedIn(later, true), elsewhere.path()) << "the folder of the last export";
    QFile text(elsewhere.filePath(QStringLiteral("cv.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    EXPECT_EQ(openedIn(later, false), elsewhere.path());
}

} // namespace
