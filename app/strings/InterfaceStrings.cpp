/*
 * Turns one list of texts, each row holding the English, French and German wording, into one hash
 * per language keyed by the English text. build() walks the rows and fills both hashes, and
 * values() keeps the result in a static, so its callers share one copy. A lookup goes by language
 * code first and then by English text: "de" and then "Dark" gives "Dunkel". The match is exact,
 * down to the ellipsis and the punctuation, so an English text reworded elsewhere needs the same
 * change in its row, or the lookup finds nothing.
 */
#include "InterfaceStrings.h"

#include <array>

namespace InterfaceStrings {

namespace {

// The rows are filled by position, so the order of these members is the order of the columns:
// swapping two of them still compiles and swaps the languages. The array below states its length.
// One row too many fails to compile, but one too few leaves a last Row with null pointers, so the
// count changes with each row added or removed.
struct Row {
    const char16_t *english;
    const char16_t *french;
    const char16_t *german;
};

// One row per English text, so the two languages can never drift apart in
// their keys.
constexpr std::array<Row, 28> rows { {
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
    { u"Wayland: keys act only in Tesrano/X11 windows; full-screen Wayland apps cover the "
      u"panel.",
      u"Wayland\u00A0: raccourcis limités à Tesrano/X11\u00A0; le plein écran Wayland cache le "
      u"panneau.",
      u"Wayland: Kürzel nur in Tesrano-/X11-Fenstern; Wayland-Vollbild verdeckt das Panel." },
    { u"In a Wayland session these shortcuts act only while a Tesrano window or another X11 "
      u"window has the keyboard, and a full-screen window of a Wayland program covers the panel.",
      u"Dans une session Wayland, ces raccourcis n\u2019agissent que lorsqu\u2019une fenêtre de "
      u"Tesrano ou une autre fenêtre X11 a le clavier, et une fenêtre plein écran d\u2019un "
      u"programme Wayland couvre le panneau.",
      u"In einer Wayland-Sitzung wirken diese Tastenkürzel nur, solange ein Fenster von Tesrano "
      u"oder ein anderes X11-Fenster die Tastatur hat, und ein Vollbildfenster eines "
      u"Wayland-Programms verdeckt das Panel." },
    { u"No X11 display: the global shortcuts are off. See the Shortcuts page.",
      u"Pas d\u2019écran X11\u00A0: raccourcis globaux désactivés. Voir la page Raccourcis.",
      u"Keine X11-Anzeige: globale Tastenkürzel aus. Siehe Seite Tastenkürzel." },
    { u"No X11 display: the global shortcuts are off. Start Tesrano on an X11 display (in a "
      u"Wayland session, through XWayland) to use them.",
      u"Pas d\u2019écran X11\u00A0: les raccourcis globaux sont désactivés. Lancez Tesrano sur "
      u"un écran X11 (via XWayland dans une session Wayland) pour les utiliser.",
      u"Keine X11-Anzeige: Die globalen Tastenkürzel sind aus. Starten Sie Tesrano auf einer "
      u"X11-Anzeige (in einer Wayland-Sitzung über XWayland), um sie zu nutzen." },
    { u"Microphone:", u"Microphone\u00A0:", u"Mikrofon:" },
    { u"No microphone found. Connect one, or turn off the microphone.",
      u"Aucun microphone trouvé. Branchez-en un ou désactivez le microphone.",
      u"Kein Mikrofon gefunden. Schließen Sie eines an oder schalten Sie das Mikrofon aus." },
} };

QHash<QString, Table> build()
{
    Table french;
    Table german;
    for (const Row &row : rows) {
        // The same key goes into both tables. insert() replaces the value of a key that is already
        // there, so if two rows had the same English text, the later one would win without notice.
        const QString english = QString::fromUtf16(row.english);
        french.insert(english, QString::fromUtf16(row.french));
        german.insert(english, QString::fromUtf16(row.german));
    }
    // These codes are the outer keys that a lookup must use. Another language needs a column in
    // Row, a table filled in the loop and an entry here.
    return { { QStringLiteral("fr"), french }, { QStringLiteral("de"), german } };
}

} // namespace

const QHash<QString, Table> &values()
{
    // Filled on the first call, not at program start, so other static objects may call this while
    // they are being set up.
    static const QHash<QString, Table> table = build();
    return table;
}

} // namespace InterfaceStrings
