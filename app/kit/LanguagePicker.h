#pragma once

#include <QAbstractButton>

class AppModel;
class LanguagePopover;

// The language control: a 32 x 32 globe button (the globe outline with 5 px
// around it, no look of its own) whose tooltip and accessible name are
// "Language" in the interface language. Pressing it opens or closes the
// popover; clicking outside the popover closes it too.
class LanguagePicker : public QAbstractButton {
    Q_OBJECT

public:
    explicit LanguagePicker(AppModel &model, QWidget *parent = nullptr);

    bool showing() const;
    LanguagePopover *popover() const { return m_popover; }

    QSize sizeHint() const override { return { side, side }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int side = 32;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    void toggle();
    void retranslate();

    AppModel &m_model;
    LanguagePopover *m_popover;
};
