#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// Processor time one thread has used so far, in seconds, from the
// scheduler's own count in nanoseconds: the tick counts of /proc's stat are
// 10 ms coarse, and two `parec` take only a few ticks a window. `task` is a
// /proc/<process>/task/<thread> folder. 0 once the thread is gone.
inline double cpuOfTask(const QString &task)
{
    QFile schedule(task + QStringLiteral("/schedstat"));
    if (!schedule.open(QIODevice::ReadOnly))
        return 0;
    return schedule.readAll().trimmed().split(' ').value(0).toDouble() / 1e9;
}

// Processor time a process's threads that run now have used so far, in
// seconds; 0 once it is gone.
inline double cpuOf(qint64 process)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(process);
    double total = 0;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        total += cpuOfTask(tasks + QLatin1Char('/') + task);
    return total;
}
