#pragma once

#include "capture/ContentFilter.h"

#include <QCoreApplication>

// Every program but this one, as a session records when the user chose no
// source: each playback stream gets a recording of its own.
inline ContentFilter wholeDisplay()
{
    const ShareableApplication self { QCoreApplication::applicationPid(), QStringLiteral("Tesrano"),
                                      QString(), QString() };
    return ContentFilter { ContentFilter::DisplayWithout { ShareableDisplay {}, { self } } };
}
