#pragma once

#include "WorkspacePage.h"

#include <QAbstractButton>

// A header button that opens one page: its symbol in a 16 px frame and its
// title at 13 px, 12 px padding; on a `raised` rounded fill in `accent` and
// semibold while its page is the model's exact page, else in `secondary`.
class PageButton : public QAbstractButton {
    Q_OBJECT

public:
    PageButton(WorkspacePage page, QString symbol, QWidget *parent = nullptr);

    WorkspacePage page() const { return m_page; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int padding = 12;
    static constexpr int symbolFrame = 16;
    static constexpr int spacing = 6;
    static constexpr double radius = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    WorkspacePage m_page;
    QString m_symbol;
    bool m_selected = false;
};
