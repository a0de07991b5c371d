#pragma once

#include "model/FileDialogPort.h"

#include <QPointer>
#include <QWidget>

// The model's file choosers as modal QFileDialogs over the main window. The
// save dialog asks before it replaces a file, and says so in its answer.
class QtFileDialogs final : public FileDialogPort {
public:
    explicit QtFileDialogs(QWidget *window);

    std::optional<SaveLocation> chooseSaveLocation(const QString &fileName) override;
    std::optional<QString> choosePlainTextFile() override;

private:
    QPointer<QWidget> m_window;
};
