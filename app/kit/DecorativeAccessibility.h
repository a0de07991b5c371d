#pragma once

class QWidget;

// Hides a purely decorative widget (a bare mark, an icon cell) from screen
// readers: its accessible interface reports it invisible and without a role,
// so the control around it carries the only label.
void hideFromAccessibility(QWidget *widget);
