#pragma once

class QAbstractButton;
class QWidget;

// Screen readers walk a window's tree from the application down, and Qt lists
// no popup window there. While `popup` is open it is read as the child of the
// button that opened it, so its entries can be found and named.
void exposePopup(QAbstractButton *button, QWidget *popup);
