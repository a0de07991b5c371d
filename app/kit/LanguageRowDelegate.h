#pragma once

#include <QStyledItemDelegate>

class AppModel;

// One row of the language list: the name, then at the trailing end the
// check outline when the row's code is the current `locale`; 8 px padding
// on every side, no highlight of its own.
class LanguageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LanguageRowDelegate(const AppModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int padding = 8;

private:
    const AppModel &m_model;
};
