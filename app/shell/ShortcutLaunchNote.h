#pragma once

#include <QStringList>

class AppModel;

// Names the global shortcuts another program holds where the panel shows its
// status, so that a person sees at launch which keys will do nothing and
// where to change them. Leaves a status already shown, and an empty list,
// alone.
void noteUnavailableShortcuts(AppModel &model, const QStringList &keys);
