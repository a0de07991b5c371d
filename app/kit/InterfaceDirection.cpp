/*
 * Applies the model's direction at once, then again at each locale change. The model is also the
 * connection's context, so the captured reference is not used after the model is gone.
 */
#include "InterfaceDirection.h"

#include "model/AppModel.h"

#include <QGuiApplication>

void followInterfaceDirection(AppModel &model)
{
    const auto apply = [&model] {
        QGuiApplication::setLayoutDirection(model.isRightToLeft() ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
    };
    apply();
    QObject::connect(&model, &AppModel::localeChanged, &model, apply);
}
