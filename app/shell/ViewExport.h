#pragma once

#include "shell/ViewDiagnostics.h"

#include <QImage>
#include <QString>

#include <expected>
#include <functional>

class FileDialogPort;

// "Export current view PNG…": the picture already taken, a save dialog
// proposing "Tesrano-view.png", then the PNG and its diagnostics written
// atomically beside it as "<base>.json".
class ViewExport {
public:
    static QString proposedName() { return QStringLiteral("Tesrano-view.png"); }
    // The diagnostics file of an image path: its extension replaced by "json".
    static QString diagnosticsPath(const QString &imagePath);

    struct Prompts {
        FileDialogPort &dialogs;
        // Asked before an existing diagnostics file is replaced, since the
        // save dialog only confirms the image; false keeps it and writes
        // nothing.
        std::function<bool(const QString &path)> confirmReplace;
    };

    // Cancelling writes nothing and is no error. The diagnostics are read
    // after the dialog closed. A failed write leaves the other file written
    // and is returned as text for the user.
    [[nodiscard]] static std::expected<void, QString>
    run(const QImage &image, const Prompts &prompts,
        const std::function<ViewDiagnostics()> &diagnostics);
};
