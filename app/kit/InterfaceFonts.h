#pragma once

// Chooses the interface's faces for the whole application: Noto Sans, and
// for Arabic the UI variant of Noto Sans Arabic, whose lines are as tall as
// Noto Sans lines. Left to fontconfig, Arabic falls back to DejaVu Sans,
// larger and heavier than the Latin text beside it.
void useInterfaceFonts();
