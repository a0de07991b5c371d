// The UI variant of an installed face is a well-formed TrueType file: every
// table of the face is there, its directory entry points at it with the right
// length and checksum, and only the tables that hold the line metrics and the
// names differ from the face's own.

#include "kit/UiFaceVariant.h"

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace {

// Gives an empty array when the face is not installed or cannot be opened, so callers have to
// check for that before they read any table.
QByteArray notoFace(const QString &name)
{
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("fonts/truetype/noto/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// TrueType numbers are big-endian. The read is not bounds-checked, so the data must hold four
// bytes from `at` on.
quint32 read32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

qint16 read16(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<qint16>(data.constData() + at);
}

// Written out word by word, as the format defines it, with the last word
// padded with zeros.
quint32 checksumOf(QByteArray table)
{
    // The outer remainder leaves a table of whole words alone: 10 bytes get 2 zeros, while 12
    // bytes get (4 - 0) % 4 = 0. The table is taken by value, so the padding stays out of the
    // caller's copy.
    table.append((4 - table.size() % 4) % 4, '\0');
    // Unsigned, so the sum wraps at 32 bits, as the format's checksum does.
    quint32 sum = 0;
    for (qsizetype at = 0; at < table.size(); at += 4)
        sum += read32(table, at);
    return sum;
}

struct Table {
    QByteArray bytes;
    quint32 checksum = 0;
    // Kept so that a test can check the alignment of the table and where the file ends.
    quint32 offset = 0;
};

// The file's tables by tag, as its directory gives them.
std::map<QByteArray, Table> tablesOf(const QByteArray &file)
{
    std::map<QByteArray, Table> tables;
    const int count = read16(file, 4);
    for (int i = 0; i < count; ++i) {
        // The header takes 12 bytes and each directory entry 16: tag, checksum, offset, length.
        // The third entry (i = 2) therefore starts at 12 + 32 = 44.
        const qsizetype entry = 12 + qsizetype(i) * 16;
        const quint32 offset = read32(file, entry + 8);
        const quint32 length = read32(file, entry + 12);
        // mid() stops at the end of the file, so an entry that points too far yields fewer bytes
        // than its length says rather than a read out of bounds.
        tables[file.mid(entry, 4)]
            = Table { file.mid(offset, length), read32(file, entry + 4), offset };
    }
    return tables;
}

struct FaceCase {
    const char *name;
    QString arabic;
    QString latin;
};

void PrintTo(const FaceCase &face, std::ostream *out)
{
    *out << face.name;
}

class UiFaceVariantOfInstalledFace : public testing::TestWithParam<FaceCase> { };

TEST_P(UiFaceVariantOfInstalledFace, isWellFormedAndChangesOnlyTheMetricsAndNames)
{
    const QByteArray arabic = notoFace(GetParam().arabic);
    const QByteArray latin = notoFace(GetParam().latin);
    ASSERT_FALSE(arabic.isEmpty());
    ASSERT_FALSE(latin.isEmpty());

    const std::optional<QByteArray> variant
        = uiFaceVariant(arabic, latin, 460, QStringLiteral("Noto Sans Arabic"),
                        QStringLiteral("Noto Sans Arabic UI"));
    ASSERT_TRUE(variant);
    // The first four bytes tell the kind of font file, which the variant has to keep.
    EXPECT_EQ(read32(*variant, 0), read32(arabic, 0));

    const auto original = tablesOf(arabic);
    const auto made = tablesOf(*variant);
    // Equal counts, together with the check below that each tag made is also in the original, mean
    // that both files hold the same set of tables.
    ASSERT_EQ(made.size(), original.size());
    const std::set<QByteArray> changed { "hhea", "OS/2", "name" };
    for (const auto &[tag, table] : made) {
        SCOPED_TRACE(tag.toStdString());
        ASSERT_TRUE(original.contains(tag));
        EXPECT_EQ(table.offset % 4, 0u);
        EXPECT_EQ(table.checksum, checksumOf(table.bytes));
        if (!changed.contains(tag)) {
            EXPECT_EQ(table.bytes, original.at(tag).bytes);
        }
    }
    // Tables follow one another, each padded to a whole word, up to the end.
    qsizetype end = 0;
    // Finds the furthest table end, rounded up to a whole word: 10 bytes count as (10 + 3) / 4 * 4
    // = 12. Taking the maximum is needed because the map is ordered by tag, not by offset.
    for (const auto &entry : made)
        end = std::max(end,
                       qsizetype(entry.second.offset) + (entry.second.bytes.size() + 3) / 4 * 4);
    EXPECT_EQ(end, variant->size());

    const QByteArray &hhea = made.at("hhea").bytes;
    const QByteArray latinHhea = tablesOf(latin).at("hhea").bytes;
    // In hhea the ascender is at byte 4, the descender at 6 and the line gap at 8. Ascender and
    // line gap must be those of the Latin face.
    EXPECT_EQ(read16(hhea, 4), read16(latinHhea, 4));
    // Descenders are negative, so the minimum is the deeper one: a Latin -300 gives way to -460,
    // while -500 would stay.
    EXPECT_EQ(read16(hhea, 6), std::min<qint16>(read16(latinHhea, 6), -460));
    EXPECT_EQ(read16(hhea, 8), read16(latinHhea, 8));
    QByteArray family;
    // The name is looked for as big-endian UTF-16. Its characters are all ASCII, so each is a zero
    // byte followed by the character.
    for (const QChar c : QStringLiteral("Noto Sans Arabic UI"))
        family.append(char(0)).append(char(c.unicode()));
    EXPECT_TRUE(made.at("name").bytes.contains(family));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, UiFaceVariantOfInstalledFace,
    testing::Values(FaceCase { "regular", QStringLiteral("NotoSansArabic-Regular.ttf"),
                               QStringLiteral("NotoSans-Regular.ttf") },
                    FaceCase { "bold", QStringLiteral("NotoSansArabic-Bold.ttf"),
                               QStringLiteral("NotoSans-Bold.ttf") }),
    [](const testing::TestParamInfo<FaceCase> &info) { return std::string(info.param.name); });

TEST(UiFaceVariant, aFaceCutShortOrWithoutTheMetricsTablesMakesNoVariant)
{
    const QByteArray latin = notoFace(QStringLiteral("NotoSans-Regular.ttf"));
    const QByteArray arabic = notoFace(QStringLiteral("NotoSansArabic-Regular.ttf"));
    ASSERT_FALSE(latin.isEmpty());
    // Each row cuts the face at a different stage. 12 bytes leave the header without any entry, 40
    // leave one whole entry (12 + 16 = 28) and 12 bytes of the second, and half the file loses
    // table data.
    const struct {
        const char *name;
        QByteArray face;
    } cases[] = {
        { "empty", QByteArray() },
        { "header only", arabic.left(12) },
        { "directory cut short", arabic.left(40) },
        { "tables cut short", arabic.left(arabic.size() / 2) },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_FALSE(uiFaceVariant(each.face, latin, 460, QStringLiteral("Noto Sans Arabic"),
                                   QStringLiteral("Noto Sans Arabic UI")));
    }
}

} // namespace
