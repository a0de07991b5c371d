#pragma once

#include "model/FileDialogPort.h"

#include <QPointer>
#include <QWidget>

// The model's file choosers as modal QFileDialogs over the main window. The
// save dialog asks before it replaces a file, and says so in its answer. Both
// open in the user's documents folder (home without one), then in the folder
// last chosen.
class QtFileDialogs final : public FileDialogPort {
public:
    // `saveFilter` limits what the save dialog offers ("PNG image (*.png)");
    // empty offers every file.
    explicit QtFileDialogs(QWidget *window, QString saveFilter = {});

    std::optional<SaveLocation> chooseSaveLocation(const QString &fileName) override;
    std::optional<QString> choosePlainTextFile() override;

private:
    QPointer<QWidget> m_window;
    QString m_saveFilter;
};
