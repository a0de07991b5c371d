/*
 * Shows a modal warning box and returns true only if the confirm button itself was clicked.
 */
#include "Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

bool confirmDeletion(QWidget *parent, const QString &question, const QString &confirm,
                     const QString &cancel)
{
    QMessageBox box(QMessageBox::Warning, QString(), question, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("window.confirmDeletion"));
    // Markup in the question, such as a name containing <b>, appears as typed.
    box.setTextFormat(Qt::PlainText);
    if (parent)
        box.setLayoutDirection(parent->layoutDirection());
    auto *yes = box.addButton(confirm, QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("window.confirmDeletion.confirm"));
    auto *no = box.addButton(cancel, QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("window.confirmDeletion.cancel"));
    // Enter therefore cancels, and Escape does too, through the reject role.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
