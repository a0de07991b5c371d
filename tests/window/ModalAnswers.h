#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Acts on each modal window as it opens, the way a user would answer it,
// one answer per window in order.
void answerModals(std::vector<std::function<void(QWidget *)>> answers);
// Picks `path` in a file dialog and accepts it as its own button does.
void chooseFile(QWidget *modal, const QString &path);
// Presses the confirming or the cancelling button of a deletion question.
void answerDeletion(QWidget *modal, bool confirm);
