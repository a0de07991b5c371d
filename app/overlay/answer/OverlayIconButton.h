#pragma once

#include <QAbstractButton>

#include <optional>

// A plain button of the panel that shows one icon, optionally on a rounded
// backdrop of the panel's text colour. Its name for screen readers and its
// tooltip are the label given to it; the icon itself is decorative.
class OverlayIconButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Backdrop {
        double cornerRadius;
        double opacity;
    };

    OverlayIconButton(int side, std::optional<Backdrop> backdrop, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    // The accessible name and tooltip, set only when they differ.
    void setLabel(const QString &label);

    QSize sizeHint() const override { return { m_side, m_side }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    std::optional<Backdrop> m_backdrop;
    QString m_iconName;
};
