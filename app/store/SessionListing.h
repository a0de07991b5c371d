#pragma once

#include "SessionRecord.h"

#include <QList>

// The stored records of one account, newest first, and how many record files
// could not be read. Those files stay on disk untouched; they are counted so
// the user learns of them instead of losing sight of the rest.
struct SessionListing {
    QList<SessionRecord> records;
    int skipped = 0;
    // Journal entries left out of the records they belong to: cut off by a
    // crash while being written, or altered.
    int skippedEntries = 0;
};
