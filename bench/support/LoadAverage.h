#pragma once

#include <QFile>
#include <QString>

// The machine's load averages over 1, 5 and 15 minutes, printed beside a
// figure that other programs on the machine may have weighed on.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
