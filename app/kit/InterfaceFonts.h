#pragma once

// Chooses the interface's faces for the whole application: Noto Sans, and
// for Arabic Noto Sans Arabic. Left to fontconfig, Arabic falls back to
// DejaVu Sans, larger and heavier than the Latin text beside it.
void useInterfaceFonts();
