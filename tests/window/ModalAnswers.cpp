/*
 * Lets a test call code that blocks on a modal window by lining up the user's answers beforehand.
 * A timer keeps ticking inside the window's own event loop and passes each newly active modal
 * window to the next answer in the queue. The two helpers serve as the bodies of such answers. The
 * queue has to be set before the call that opens the window, since that call returns only after
 * the window closes.
 */
#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

void answerModals(std::vector<std::function<void(QWidget *)>> answers)
{
    auto remaining
        = std::make_shared<std::vector<std::function<void(QWidget *)>>>(std::move(answers));
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, remaining, last = QPointer<QWidget>()]() mutable {
                         QWidget *modal = QApplication::activeModalWidget();
                         // A window stays active for several ticks, so the one just answered is
                         // skipped. `last` turns null when its window is destroyed, so a new
                         // window at the same address still counts as new.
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
    // Into the file's folder, then its name typed as a user would: choosing a
    // new file in the folder already shown leaves the dialog's suggestion.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(path).fileName());
    // selectedFiles() gives absolute paths, so `path` must be absolute as well.
    ASSERT_EQ(dialog->selectedFiles(), QStringList { path });
    // Queued so that the timer callback running this answer ends first. Accepting may open a
    // question about replacing a file and wait in it, and the next tick must be free to answer
    // that.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void answerDeletion(QWidget *modal, bool confirm)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    auto *button = box->findChild<QAbstractButton *>(
        confirm ? QStringLiteral("window.confirmDeletion.confirm")
                : QStringLiteral("window.confirmDeletion.cancel"));
    ASSERT_NE(button, nullptr);
    button->click();
}
