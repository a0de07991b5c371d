#pragma once

#include <QString>

#include <functional>
#include <vector>

class AppModel;

// Which view a preview image shows.
enum class PreviewView {
    mainContent, // the main window's central widget
    panelContent, // the assistant panel's content
};

// How the panel's answer is framed for its picture.
enum class PreviewFrame {
    asShown, // as the model's changes left it
    previousTurnEnd, // the end of the earlier turn kept in view above the current one
};

// One image of the preview run: the changes made to the model, the wait
// that lets the views follow them, and the view written into `file`.
struct PreviewStep {
    std::function<void(AppModel &)> apply;
    double waitSeconds = 0;
    PreviewView view = PreviewView::mainContent;
    QString file;
    PreviewFrame frame = PreviewFrame::asShown;

    // The nine steps, in the order they are rendered.
    static std::vector<PreviewStep> script();

    // The texts the script puts into the panel.
    static QString questionA();
    static QString answerA();
    static QString questionB();
    static QString answerB();
};
