#include "InterfaceFonts.h"

#include "UiFaceVariant.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>

namespace {

const QString arabicFamily = QStringLiteral("Noto Sans Arabic");
const QString arabicUiFamily = QStringLiteral("Noto Sans Arabic UI");

QByteArray notoFile(const QString &name)
{
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("fonts/truetype/noto/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dots and tails below Arabic letters reach this far under the baseline
// (font units of a 1000-unit em) in all but the rarest of the face's glyphs;
// the Latin face's descent would cut them off at the bottom of a label.
constexpr int arabicDescent = 460;

// Debian ships Noto Sans Arabic without its UI variant, and its own line is
// 1.55 times as tall as a Noto Sans line: every Arabic text, and every line
// that mixes the scripts, would stand taller than the spacing it was laid out
// for. The variant is made here, in memory, from the installed faces.
bool addArabicUiFaces()
{
    bool added = false;
    for (const QString &style : { QStringLiteral("Regular"), QStringLiteral("Bold") }) {
        const std::optional<QByteArray> variant
            = uiFaceVariant(notoFile(QStringLiteral("NotoSansArabic-%1.ttf").arg(style)),
                            notoFile(QStringLiteral("NotoSans-%1.ttf").arg(style)), arabicDescent,
                            arabicFamily, arabicUiFamily);
        added = (variant && QFontDatabase::addApplicationFontFromData(*variant) >= 0) || added;
    }
    return added;
}

} // namespace

void useInterfaceFonts()
{
    QFont font = QApplication::font();
    // Qt looks a missing glyph up in the families in order before asking
    // fontconfig, so Arabic letters come from the second face; the installed
    // Arabic face is there only where its UI variant could not be made.
    static const bool variantAdded = addArabicUiFaces();
    QStringList families { QStringLiteral("Noto Sans") };
    families.append(variantAdded ? arabicUiFamily : arabicFamily);
    families.append(font.family());
    font.setFamilies(families);
    QApplication::setFont(font);
}
