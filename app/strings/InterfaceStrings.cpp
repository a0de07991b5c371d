#include "InterfaceStrings.h"

#include <array>

namespace InterfaceStrings {

namespace {

struct Row {
    const char16_t *english;
    const char16_t *french;
    const char16_t *german;
};

// One row per English text, so the two languages can never drift apart in
// their keys.
constexpr std::array<Row, 24> rows { {
    { u"Language", u"Langue", u"Sprache" },
    { u"Settings", u"Réglages", u"Einstellungen" },
    { u"Open settings", u"Ouvrir les réglages", u"Einstellungen öffnen" },
    { u"History", u"Historique", u"Verlauf" },
    { u"Question", u"Question", u"Frage" },
    { u"Ask", u"Envoyer", u"Senden" },
    { u"Cancel answer", u"Annuler la réponse", u"Antwort abbrechen" },
    { u"Ask about your interview\u2026", u"Posez une question sur votre entretien\u2026",
      u"Fragen zu Ihrem Vorstellungsgespräch\u2026" },
    { u"SUGGESTED ANSWER", u"RÉPONSE SUGGÉRÉE", u"ANTWORTVORSCHLAG" },
    { u"EXAMPLE", u"EXEMPLE", u"BEISPIEL" },
    { u"Thinking\u2026", u"Réflexion en cours\u2026", u"Wird überlegt\u2026" },
    { u"Copy answer", u"Copier la réponse", u"Antwort kopieren" },
    { u"Sources", u"Sources", u"Quellen" },
    { u"Shortcuts", u"Raccourcis", u"Tastenkürzel" },
    { u"Prepare interview", u"Préparer l\u2019entretien", u"Vorstellungsgespräch vorbereiten" },
    { u"Appearance", u"Apparence", u"Darstellung" },
    { u"Dark", u"Sombre", u"Dunkel" },
    { u"Light", u"Clair", u"Hell" },
    { u"Your account", u"Votre compte", u"Ihr Konto" },
    { u"Continue", u"Continuer", u"Weiter" },
    { u"Back", u"Retour", u"Zurück" },
    { u"Show Assistant", u"Afficher l\u2019assistant", u"Assistent anzeigen" },
    { u"Reconnecting microphone\u2026", u"Reconnexion du microphone\u2026",
      u"Mikrofon wird neu verbunden\u2026" },
    { u"Microphone stopped. Press audio to reconnect.",
      u"Le microphone s\u2019est arrêté. Appuyez sur audio pour le reconnecter.",
      u"Mikrofon gestoppt. Drücken Sie Audio, um es neu zu verbinden." },
} };

QHash<QString, Table> build()
{
    Table french;
    Table german;
    for (const Row &row : rows) {
        const QString english = QString::fromUtf16(row.english);
        french.insert(english, QString::fromUtf16(row.french));
        german.insert(english, QString::fromUtf16(row.german));
    }
    return { { QStringLiteral("fr"), french }, { QStringLiteral("de"), german } };
}

} // namespace

const QHash<QString, Table> &values()
{
    static const QHash<QString, Table> table = build();
    return table;
}

} // namespace InterfaceStrings
