#pragma once

#include <QString>

#include <optional>

// Where the user chose to write an export.
struct SaveLocation {
    QString path;
    // The user agreed to replace a file already at `path`.
    bool replaceConfirmed = false;
};

// The file choosers of the main window, modal.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;

    // Suggests `fileName`; absent when the user cancels.
    virtual std::optional<SaveLocation> chooseSaveLocation(const QString &fileName) = 0;
    // One plain-text file; absent when the user cancels.
    virtual std::optional<QString> choosePlainTextFile() = 0;
};
