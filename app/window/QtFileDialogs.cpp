#include "QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folder the user last saved to or opened from, for every dialog of this
// run: a second export goes where the first went.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

// The user's documents folder as the desktop names it, or home while that
// folder does not exist: a dialog given a missing folder opens in the
// program's working folder, which means nothing to the user.
QString startFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void remember(const QString &chosen)
{
    lastFolder() = QFileInfo(chosen).absolutePath();
}

} // namespace

QtFileDialogs::QtFileDialogs(QWidget *window, QString saveFilter)
    : m_window(window), m_saveFilter(std::move(saveFilter))
{
}

std::optional<SaveLocation> QtFileDialogs::chooseSaveLocation(const QString &fileName)
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before a file already there is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDirectory(startFolder());
    if (!m_saveFilter.isEmpty())
        dialog.setNameFilter(m_saveFilter);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    remember(path);
    // A file there now was there when the user confirmed: the dialog asked.
    return SaveLocation { path, QFileInfo::exists(path) };
}

std::optional<QString> QtFileDialogs::choosePlainTextFile()
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Plain text (*.txt)"));
    dialog.setDirectory(startFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    remember(path);
    return path;
}
