#pragma once

#include "ModelFixture.h"

#include "window/MainView.h"

#include <QImage>
#include <QString>

#include <memory>

// A main view over a real model in preview mode with stand-in services,
// past the guide, at the window's usual size.
class WindowFixture {
public:
    explicit WindowFixture(QSize size = { 1120, 690 });
    // Lets work still waiting on the virtual clock find the view and the
    // model gone and end.
    ~WindowFixture();

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
    FakeScreenContext &screen() const;
    FakeAudioCapture &capture() const;
    // Lets queued layout requests settle.
    void settle() const;
    // The view as drawn now, written to artifacts/window/<name>.png.
    QImage picture(const QString &name) const;

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model;
    std::unique_ptr<MainView> view;
};
