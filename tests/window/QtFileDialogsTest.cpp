#include "window/QtFileDialogs.h"

#include "ModalAnswers.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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

} // namespace
