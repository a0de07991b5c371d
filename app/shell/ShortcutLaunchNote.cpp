#include "shell/ShortcutLaunchNote.h"

#include "model/AppModel.h"

void noteUnavailableShortcuts(AppModel &model, const QStringList &keys)
{
    if (keys.isEmpty() || !model.listeningMessage().isEmpty())
        return;
    // The keys stay a left-to-right island inside an Arabic sentence.
    const QString named = QChar(0x2066) + keys.join(QStringLiteral(", ")) + QChar(0x2069);
    model.setListeningMessage(
        model.t(QStringLiteral("Taken by another program:"), QStringLiteral("يستخدمها برنامج آخر:"))
        + QLatin1Char(' ') + named + QStringLiteral(". ")
        + model.t(QStringLiteral("Choose other keys on the Shortcuts page."),
                  QStringLiteral("اختر مفاتيح أخرى في صفحة الاختصارات.")));
}
