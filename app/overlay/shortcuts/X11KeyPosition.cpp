#include "overlay/shortcuts/X11KeyPosition.h"

#include <array>

namespace {

// Index: logical code; value: X keycode, 0 where there is none.
constexpr std::array<quint8, 128> positions {
    38,  39,  40,  41,  43,  42,  52,  53,
    54,  55, //   0: A S D F H G Z X C V
    94,  56,  24,  25,  26,  27,  29,  28,
    10,  11, //  10: <> B Q W E R Y T 1 2
    12,  13,  15,  14,  21,  18,  16,  20,
    17,  19, //  20: 3 4 6 5 = 9 7 - 8 0
    35,  32,  30,  34,  31,  33,  36,  46,
    44,  48, //  30: ] O U [ I P Return L J '
    45,  47,  51,  59,  61,  57,  58,  60,
    23,  65, //  40: K ; \ , / N M . Tab Space
    49,  22,  0,   9,   0,   0,   0,   0,
    0,   0, //  50: ` BackSpace - Escape, modifiers
    0,   0,   0,   0,   195, 91,  0,   63,
    0,   86, //  60: modifiers, F17, KP. , KP* , KP+
    0,   0,   123, 122, 121, 106, 104, 0,
    82,  196, // 70: Clear, Vol+ Vol- Mute KP/ KPEnter, KP- F18
    197, 125, 90,  87,  88,  89,  83,  84,
    85,  79, //  80: F19 KP= KP0 .. KP7
    198, 80,  81,  0,   0,   0,   71,  72,
    73,  69, //  90: F20 KP8 KP9, F5 F6 F7 F3
    74,  75,  0,   95,  0,   191, 194, 192,
    0,   76, // 100: F8 F9, F11, F13 F16 F14, F10
    0,   96,  0,   193, 118, 110, 112, 119,
    70,  115, // 110: F12, F15 Insert Home PgUp Delete F4 End
    68,  117, 67,  113, 114, 116, 111, 0, // 120: F2 PgDn F1 Left Right Down Up
};

} // namespace

std::optional<quint8> x11KeyCode(quint32 code)
{
    if (code >= positions.size() || positions[code] == 0)
        return std::nullopt;
    return positions[code];
}
