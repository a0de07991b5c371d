#pragma once

// A screen reader asks for a scroll area's children by the index it read a
// moment before. Qt's own reading of a scroll area takes that index unchecked,
// so a scroll bar that hid in between (a page switched, a list grew shorter)
// ended the app. From this call on, every scroll area Qt has no more special
// reading for answers an index past its children with no child. Call it once
// the application object exists: a reading installed before it is asked after
// Qt's own.
void installScrollAreaAccessibility();
