#pragma once

#include <QFrame>
#include <QString>

class AppModel;
class LanguageFilterModel;
class LanguageListModel;
class QLabel;
class QLineEdit;
class QListView;

// The picker's popover, always laid out left to right: heading, search
// field, a 240 px list of languages with a check mark at the current
// `locale`, and a caption; 320 px wide with 16 px padding and 12 px between
// items. Choosing a row sets `locale` and closes it; the search text stays
// for the next opening.
class LanguagePopover : public QFrame {
    Q_OBJECT

public:
    explicit LanguagePopover(AppModel &model, QWidget *parent);

    // Builds the list afresh and shows the popover below `anchor` (above it
    // when the screen has no room below).
    void open(const QWidget *anchor);
    void choose(const QString &code);

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }

    static constexpr int popoverWidth = 320;
    static constexpr int listHeight = 240;

private:
    void retranslate();

    AppModel &m_model;
    QLabel *m_heading;
    QLineEdit *m_search;
    QListView *m_list;
    LanguageListModel *m_languages;
    LanguageFilterModel *m_filter;
};
