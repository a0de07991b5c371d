#include "ProcessTree.h"

#include <QFile>
#include <QFileInfo>

namespace ProcessTree {

std::optional<qint64> parentOf(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid …": the name may hold blanks and parentheses, so
    // the fields are counted from the last closing parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields[1].toLongLong(&ok);
    if (!ok || parent <= 0)
        return std::nullopt;
    return parent;
}

QString binaryOf(qint64 process)
{
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(process)).symLinkTarget();
    if (!program.isEmpty())
        return QFileInfo(program).fileName();
    // Another user's process hides its program; its short name is still shown.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll().trimmed());
}

} // namespace ProcessTree
