#include "TakenShortcutsNote.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace TakenShortcutsNote {

namespace {

// "Ctrl+Alt+Shift+←" → "Ctrl+Alt+Shift+" and "←"; a key that is itself a
// plus sign stays whole.
std::pair<QString, QString> split(const QString &label)
{
    const qsizetype plus = label.lastIndexOf(QLatin1Char('+'), label.size() - 2);
    if (plus < 0)
        return { QString(), label };
    return { label.left(plus + 1), label.mid(plus + 1) };
}

QString grouped(const QStringList &keys)
{
    std::vector<std::pair<QString, QStringList>> groups;
    for (const QString &label : keys) {
        auto [modifiers, key] = split(label);
        // A left-to-right mark after each key: an arrow alone is neutral, and
        // a row of them would otherwise turn round inside an Arabic line.
        key += QChar(0x200E);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto &found) { return found.first == modifiers; });
        if (group == groups.end())
            groups.emplace_back(modifiers, QStringList { key });
        else
            group->second.append(key);
    }
    QStringList written;
    for (const auto &[modifiers, group] : groups)
        written.append(modifiers + group.join(QLatin1Char(' ')));
    return written.join(QStringLiteral(", "));
}

} // namespace

QString text(const QStringList &keys, Form form, const Translate &t)
{
    if (keys.isEmpty())
        return {};
    if (form == Form::page)
        return t(QStringLiteral("Some shortcuts are taken by another program. See the Shortcuts "
                                "page."),
                 QStringLiteral("بعض الاختصارات يستخدمها برنامج آخر. راجع صفحة الاختصارات."));
    const QString list = form == Form::full ? keys.join(QStringLiteral(", ")) : grouped(keys);
    // The keys stay a left-to-right island inside an Arabic sentence.
    return t(QStringLiteral("Taken by another program:"), QStringLiteral("يستخدمها برنامج آخر:"))
        + QLatin1Char(' ') + QChar(0x2066) + list + QChar(0x2069) + QStringLiteral(". ")
        + t(QStringLiteral("Choose other keys on the Shortcuts page."),
            QStringLiteral("اختر مفاتيح أخرى في صفحة الاختصارات."));
}

QString fitted(const QStringList &keys, const std::function<bool(const QString &)> &fits,
               const Translate &t)
{
    for (const Form form : { Form::full, Form::grouped }) {
        QString candidate = text(keys, form, t);
        if (fits(candidate))
            return candidate;
    }
    return text(keys, Form::page, t);
}

} // namespace TakenShortcutsNote
