/*
 * Turns a snapshot of plain values into the indented JSON text that accompanies an exported
 * picture. toJson builds the object in one pass, sending the rectangles through rectText and the
 * panel's sharing type through seenByOtherPrograms, so the text reports what other programs get
 * rather than what the panel applied. Nothing is cached or changed, so equal values give equal
 * text.
 */
#include "shell/ViewDiagnostics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

WindowSharingType ViewDiagnostics::seenByOtherPrograms(WindowSharingType applied)
{
    return applied == WindowSharingType::none ? WindowSharingType::readOnly : applied;
}

QString ViewDiagnostics::rectText(const QRect &rect)
{
    // Each arg call fills the lowest-numbered marker left, so the call order matters: QRect(0, 25,
    // 1440, 875) gives "{{0, 25}, {1440, 875}}".
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QByteArray ViewDiagnostics::toJson() const
{
    // With no screens this stays an empty array, so the key is still present.
    QJsonArray screenList;
    for (const Screen &screen : screens)
        screenList.append(
            QJsonObject { { QStringLiteral("name"), screen.name },
                          { QStringLiteral("visibleFrame"), rectText(screen.visibleFrame) } });
    // QJsonObject keeps its keys sorted.
    const QJsonObject object {
        { QStringLiteral("os"), os },
        { QStringLiteral("panelFrame"), rectText(panelFrame) },
        { QStringLiteral("localPanelVisible"), localPanelVisible },
        { QStringLiteral("alpha"), alpha },
        { QStringLiteral("exclusion"), toString(exclusion) },
        { QStringLiteral("nativeSharingType"),
          static_cast<int>(seenByOtherPrograms(panelSharing)) },
        { QStringLiteral("activationPolicy"), static_cast<int>(activationPolicy) },
        { QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("listeningPhase"), toString(listeningPhase) },
        { QStringLiteral("shortcutConflicts"), QJsonArray::fromStringList(shortcutConflicts) },
        { QStringLiteral("secureInput"), false },
        { QStringLiteral("screens"), screenList },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
