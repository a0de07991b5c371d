/*
 * Builds a model on fake services, shows a main view over it, and takes both down while the
 * fixture's clock still exists.
 */
#include "WindowFixture.h"
#include "BuildPaths.h"

#include <QApplication>
#include <QDir>

WindowFixture::WindowFixture(QSize size) : WindowFixture(WindowOptions { size, true, nullptr }) { }

WindowFixture::WindowFixture(const WindowOptions &options)
{
    if (options.services)
        options.services(fixture.services);
    model = fixture.makeModel(options.preview);
    model->setTutorialVisible(false);
    view = std::make_unique<MainView>(*model);
    view->resize(options.size);
    view->show();
    settle();
}

WindowFixture::~WindowFixture()
{
    // The view was built on a reference to the model, so it must go first.
    view.reset();
    model.reset();
    // Processing events by hand can leave deleteLater requests pending, so they are flushed
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stops early once no sleeper is left; the cap of 100 steps keeps an endless waiter from
    // hanging teardown.
    for (int i = 0; i < 100 && fixture.clock.pendingSleepers() > 0; ++i)
        fixture.clock.advance(1);
}

FakeScreenContext &WindowFixture::screen() const
{
    // A reference cast throws std::bad_cast on a mismatched type instead of yielding null.
    return dynamic_cast<FakeScreenContext &>(model->screen());
}

FakeAudioCapture &WindowFixture::capture() const
{
    return dynamic_cast<FakeAudioCapture &>(model->capture());
}

void WindowFixture::settle() const
{
    // Handling one event can post another, hence several passes.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QImage WindowFixture::picture(const QString &name) const
{
    settle();
    const QImage image = view->grab().toImage();
    const QString folder = build_paths::artifact(QStringLiteral("window"));
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}
