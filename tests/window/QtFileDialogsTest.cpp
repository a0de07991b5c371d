#include "window/QtFileDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on each modal window as it opens, the way a user would answer it.
void answerModals(std::vector<std::function<void(QWidget *)>> answers)
{
    auto remaining
        = std::make_shared<std::vector<std::function<void(QWidget *)>>>(std::move(answers));
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, remaining, last = QPointer<QWidget>()]() mutable {
                         QWidget *modal = QApplication::activeModalWidget();
                         if (!modal || modal == last || remaining->empty()) {
                             if (remaining->empty())
                                 poll->deleteLater();
                             return;
                         }
                         last = modal;
                         auto answer = remaining->front();
                         remaining->erase(remaining->begin());
                         answer(modal);
                     });
    poll->start(10);
}

void chooseFile(QWidget *modal, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    // As the dialog's own button does.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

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
