#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <ctime>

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

// Processor time a process has used so far, its ended threads' included, in
// seconds, from the scheduler's count in nanoseconds; 0 once it is gone.
inline double cpuOf(qint64 process)
{
    clockid_t clock;
    timespec used {};
    if (clock_getcpuclockid(pid_t(process), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}
