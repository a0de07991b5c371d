#pragma once

#include <QString>

#include <any>

// What the computer-audio capture should include, as the screen service made
// it. The model only hands it on from the screen service to the capture
// service; `content` is theirs to read. `name` says what it captures.
struct SourceFilter {
    QString name;
    std::any content;
};
