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

// An installed Noto face, mapped rather than read: of the Latin face only the
// few pages holding its line metrics are ever touched.
class NotoFile {
public:
    explicit NotoFile(const QString &name)
        : m_file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("fonts/truetype/noto/") + name))
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        if (const uchar *mapped = m_file.map(0, m_file.size()))
            m_bytes
                = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), m_file.size());
    }
    NotoFile(const NotoFile &) = delete;
    NotoFile &operator=(const NotoFile &) = delete;

    // Valid while this lives.
    const QByteArray &bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_bytes;
};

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
        const NotoFile arabic(QStringLiteral("NotoSansArabic-%1.ttf").arg(style));
        const NotoFile latin(QStringLiteral("NotoSans-%1.ttf").arg(style));
        const std::optional<QByteArray> variant = uiFaceVariant(
            arabic.bytes(), latin.bytes(), arabicDescent, arabicFamily, arabicUiFamily);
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
