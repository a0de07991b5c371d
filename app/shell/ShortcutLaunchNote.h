#pragma once

#include "model/ShortcutReach.h"
#include "model/TakenShortcutsNote.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class AppModel;

// Keeps the panel's status line naming the global shortcuts another program
// holds, and where the shortcuts act when that is not every window, from
// launch on: the line follows every registration (a reassignment on the
// Shortcuts page, a new keyboard layout) and the interface language, and goes
// when nothing is taken and the shortcuts act everywhere. The line is the
// note's only while no session starts or runs: a session's line says what it
// does, and the note comes back once it has ended. It writes only a line that
// is empty or its own, so a status the model shows meanwhile stays, and comes
// back when the line is cleared. `fits` tells whether a text fits the line of
// the narrowest panel; the note takes its fullest form that does.
class ShortcutLaunchNote : public QObject {
    Q_OBJECT
public:
    ShortcutLaunchNote(AppModel &model, std::function<bool(const QString &)> fits,
                       QObject *parent = nullptr);

    // The note for the keys another program holds and the reach of the
    // others: the fullest that `fits`; empty when there is nothing to say.
    static QString text(const QStringList &taken, ShortcutReach reach,
                        const std::function<bool(const QString &)> &fits,
                        const TakenShortcutsNote::Translate &t);

private:
    void refresh();

    AppModel &m_model;
    std::function<bool(const QString &)> m_fits;
    // The note as this keeper last wrote it.
    QString m_written;
};
