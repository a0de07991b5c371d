#pragma once

#include "RoundedBox.h"

#include <QUuid>

class GrowingTextEdit;
class ThemedLabel;

// One final segment in a record's detail: its caption and the field that
// corrects its text, on a raised rounded box.
class TranscriptRow : public RoundedBox {
    Q_OBJECT

public:
    TranscriptRow(QUuid id, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    GrowingTextEdit *field() const { return m_field; }
    void display(const QString &caption, const QString &text);

    static constexpr int padding = 12;

signals:
    void corrected(const QUuid &id, const QString &text);

private:
    QUuid m_id;
    ThemedLabel *m_caption;
    GrowingTextEdit *m_field;
};
