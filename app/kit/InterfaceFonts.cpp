#include "InterfaceFonts.h"

#include <QApplication>
#include <QFont>

void useInterfaceFonts()
{
    QFont font = QApplication::font();
    // Qt looks a missing glyph up in the families in order before asking
    // fontconfig, so Arabic letters come from the second face.
    font.setFamilies(
        { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), font.family() });
    QApplication::setFont(font);
}
