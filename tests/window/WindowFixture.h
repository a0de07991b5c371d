#pragma once

#include "ModelFixture.h"

#include "window/MainView.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

// How a window fixture differs from the usual one.
struct WindowOptions {
    QSize size { 1120, 690 };
    // Without preview the model opens its store at launch.
    bool preview = true;
    // Adjusts the services before the model makes them.
    std::function<void(FakeServiceFactory &)> services;
};

// A main view over a real model in preview mode with stand-in services,
// past the guide, at the window's usual size.
class WindowFixture {
public:
    explicit WindowFixture(QSize size = { 1120, 690 });
    explicit WindowFixture(const WindowOptions &options);
    // Closes the view and the model, then lets their waits on the clock end.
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
