/*
 * Builds a model and shows the guide's view over it, then lets tests look up widgets by object
 * name, measure them and save pictures. The constructor sets the model up first, shows the view
 * and settles it, so lookups start from a laid-out window.
 */
#pragma once

#include "BuildPaths.h"
#include "GuideModel.h"

#include "guide/OnboardingView.h"
#include "guide/instructions/PrimaryButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>

#include <memory>

// The guide at the main window's usual size over a model at `step`, on the
// offscreen platform.
struct GuideWindow {
    explicit GuideWindow(qint64 step, bool preview = true, bool ready = false,
                         const QString &locale = QStringLiteral("en"), bool reduceMotion = true)
        : guide(preview, ready)
    {
        // Locale and step are set before the view exists, so it is built for them rather than
        // switched afterwards.
        guide.model->setLocale(locale);
        guide.model->setTutorialStep(step);
        view = std::make_unique<OnboardingView>(*guide.model, reduceMotion);
        view->resize(1120, 690);
        view->show();
        settle();
    }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        // Searches all descendants; the result is null if no widget has both this name and type,
        // and the view keeps ownership.
        return view->findChild<T *>(name);
    }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
    void settle() const
    {
        // Handling one event can post others, such as a layout request, hence several passes.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Where a widget sits in the guide's coordinates.
    QRect placed(const QWidget *widget) const
    {
        // The view must be an ancestor of the widget. A child at (10, 20) in a panel at (100, 50)
        // is placed at (110, 70).
        return QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size());
    }
    QImage picture(const QString &name) const
    {
        settle();
        const QImage image = view->grab().toImage();
        const QString folder = build_paths::artifact(QStringLiteral("guide"));
        QDir().mkpath(folder);
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
    AppModel &model() const { return *guide.model; }
    PrimaryButton *primary() const { return find<PrimaryButton>(QStringLiteral("guide.primary")); }

    // Declared before the view so that it is destroyed after it: the view is built on a reference
    // to this model.
    GuideModel guide;
    std::unique_ptr<OnboardingView> view;
};
