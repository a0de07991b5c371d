#include "QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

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
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!m_saveFilter.isEmpty())
        dialog.setNameFilter(m_saveFilter);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    // A file there now was there when the user confirmed: the dialog asked.
    return SaveLocation { path, QFileInfo::exists(path) };
}

std::optional<QString> QtFileDialogs::choosePlainTextFile()
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Plain text (*.txt)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
