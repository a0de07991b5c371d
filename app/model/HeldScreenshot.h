#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

// A complete screenshot held for the next manual request.
struct HeldScreenshot {
    QByteArray png;
    QDateTime capturedAt;
    QUuid contextID;
};
