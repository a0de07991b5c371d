#include "UuidText.h"

#include <algorithm>
#include <iterator>

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    // QUuid reads a malformed text as the nil identifier, so compare the text
    // it stands for with what was given.
    if (text.compare(id.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return id;
}

bool uuidTextLess(const QUuid &a, const QUuid &b)
{
    // Hex digits sort as their values and the hyphens sit at fixed places, so
    // the text order is the order of the big-endian fields.
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::lexicographical_compare(std::begin(a.data4), std::end(a.data4), std::begin(b.data4),
                                        std::end(b.data4));
}
