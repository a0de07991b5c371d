#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

class ClipDecoder;

// One participant's picture: the still under a muted video that loops
// without end, both filling the widget (aspect kept, overflow cut off) and
// clipped to a rounded rectangle. The clip's decoder and its frame timer
// exist only while the widget is shown, and it starts from the beginning
// each time; under reduced motion there is none. Missing or unreadable files
// leave their layer out and report nothing. Clicks pass through to whatever
// lies beneath.
//
// While a frame shows, the widget is opaque: the corners its rounding cuts
// off take `backdrop`, the colour it stands on, so that a new frame repaints
// the frame alone and nothing beneath it.
class OnboardingVideo : public QWidget {
    Q_OBJECT

public:
    OnboardingVideo(QString folder, QString key, bool reduceMotion, double cornerRadius,
                    QColor backdrop, QWidget *parent = nullptr);
    ~OnboardingVideo() override;

    QString key() const { return m_key; }
    // Whether the clip is open and its frame timer runs.
    bool playing() const { return m_decoder && m_frameTimer.isActive(); }
    // Frames shown since the clip last started.
    qint64 framesShown() const { return m_framesShown; }
    bool hasStill() const { return !m_still.isNull(); }
    bool hasFrame() const { return !m_frame.isNull(); }

    // The part of an image of `image` size that covers `target` with its
    // aspect kept, centred: the source rectangle to draw from.
    static QRectF fillSource(QSizeF image, QSizeF target);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startPlayer();
    void stopPlayer();
    void showNextFrame();
    // Puts the backdrop into the corners of `m_frame` outside the rounding.
    void roundCorners();

    const QString m_folder;
    const QString m_key;
    const bool m_reduceMotion;
    const double m_cornerRadius;
    const QColor m_backdrop;
    QImage m_still;
    // The frame as shown, at the widget's size in device pixels: decoded
    // into the same memory each time.
    QImage m_frame;
    // How much of each pixel of `m_frame` lies inside the rounding.
    QImage m_coverage;
    std::unique_ptr<ClipDecoder> m_decoder;
    QTimer m_frameTimer;
    qint64 m_framesShown = 0;
};
