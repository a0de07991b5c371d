#pragma once

#include "model/ShortcutAction.h"

#include <QWidget>

#include <map>
#include <vector>

class ActionButton;
class QAbstractButton;
class AppModel;
class QLineEdit;
class QVBoxLayout;
class ThemedLabel;

// The Shortcuts page: the nine global shortcuts with their current keys, a
// field per action for a new key with its Set button, where the shortcuts
// act when that is not every window, the messages of refused keys and failed
// grabs, and the two reset buttons. The typed keys
// are the page's own and start empty each time the page is built.
class ShortcutsPage : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutsPage(AppModel &model, QWidget *parent = nullptr);

    static constexpr int labelWidth = 110;
    static constexpr int fieldWidth = 62;
    // Kept free on each side of the longest key label.
    static constexpr int labelMargin = 4;
    static constexpr int rowHeight = 34;

public slots:
    void sync();

private:
    struct Row {
        ShortcutAction action;
        ThemedLabel *label;
        QLineEdit *field;
    };

    QWidget *buildCard();
    void syncTexts();
    void syncConflicts(const QStringList &conflicts);
    void syncReach();

    AppModel &m_model;
    ThemedLabel *m_title;
    ThemedLabel *m_hint;
    ThemedLabel *m_reach;
    QVBoxLayout *m_conflicts;
    std::vector<ThemedLabel *> m_conflictLines;
    std::vector<Row> m_rows;
    std::vector<QAbstractButton *> m_setButtons;
    ActionButton *m_resetShortcuts;
    ActionButton *m_resetPanel;
    std::map<ShortcutAction, QString> m_edits;
};
