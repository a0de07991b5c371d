#pragma once

#include <QLabel>

// A plain-text label of the guide: white at an opacity, in the system font at
// a pixel size. The guide is always dark, whatever the appearance.
class GuideLabel : public QLabel {
    Q_OBJECT

public:
    GuideLabel(int pixelSize, QFont::Weight weight, double opacity, QWidget *parent = nullptr);

    // Sets the text only when it differs.
    void showText(const QString &text);
    void setColor(const QColor &color);
    // Letter spacing in pixels, for text read left to right only: spacing
    // pulls apart the joined letters of Arabic.
    void setTracking(double tracking);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTracking();

    double m_tracking = 0;
};
