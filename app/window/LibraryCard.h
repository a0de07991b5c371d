#pragma once

#include "kit/Card.h"

#include "SessionRecord.h"

class AppModel;
class RecordDetail;
class SymbolButton;
class Tag;
class ThemedLabel;

// One record's card on the Library page: title, date, duration and the
// example tag, the tag of a record not saved yet, the open/close button, and the record's detail
// while open.
class LibraryCard : public Card {
    Q_OBJECT

public:
    LibraryCard(AppModel &model, const SessionRecord &record, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    RecordDetail *detail() const { return m_detail; }
    SymbolButton *toggle() const { return m_toggle; }
    // Shows the record's current value; the detail is built on opening and
    // kept, updated in place, while the card stays open.
    void display(const SessionRecord &record, bool open);
    void syncTexts();

    static constexpr int toggleSide = 32;

private:
    AppModel &m_model;
    QUuid m_id;
    ThemedLabel *m_title;
    ThemedLabel *m_date;
    ThemedLabel *m_duration;
    Tag *m_example;
    Tag *m_unsaved;
    SymbolButton *m_toggle = nullptr;
    bool m_open = false;
    RecordDetail *m_detail = nullptr;
};
