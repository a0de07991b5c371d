#pragma once

#include <QString>

// Why a JSON document could not be read. `path` names the offending value
// from the document's root ("transcript.segments[3].endMS"); it is empty when
// the document as a whole is at fault.
struct JsonError {
    QString path;
    QString problem;

    QString message() const;
    // The same error seen from the object that holds this one under `key`.
    [[nodiscard]] JsonError inside(const QString &key) const;

    bool operator==(const JsonError &) const = default;
};
