#pragma once

#include <QString>
#include <QWidget>

class ThemedLabel;

// One audio source: its name, whether it carries signal, and a thin level
// bar. Its words are English in every language. Screen readers meet it as one
// element named by the title, whose value is the spoken state.
class SourceMeter : public QWidget {
    Q_OBJECT

public:
    explicit SourceMeter(QString title, double value = 0, bool active = false,
                         QWidget *parent = nullptr);

    QString title() const { return m_title; }
    double value() const { return m_value; }
    bool active() const { return m_active; }
    void setTitle(const QString &title);
    // Clamped to 0 … 1; a value that is not a number counts as 0.
    void setValue(double value);
    void setActive(bool active);

    // "Off", "Signal" or "No signal", and what a screen reader says for it.
    static QString stateText(double value, bool active);
    static QString spokenState(double value, bool active);
    // The level bar's filled part within `track`, from the leading edge.
    static QRectF fill(const QRectF &track, double value, Qt::LayoutDirection direction);

    static constexpr int spacing = 8;
    static constexpr int barHeight = 5;
    // The track's edge; the level covers it where it reaches.
    static constexpr int edgeWidth = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    QRectF barRect() const;

    QString m_title;
    double m_value = 0;
    bool m_active = false;
    ThemedLabel *m_titleLabel;
    ThemedLabel *m_state;
};
