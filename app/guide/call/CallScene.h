#pragma once

#include "guide/GuideTexts.h"

#include <QPixmap>
#include <QWidget>

class ParticipantTile;

// The example video call the guide rehearses over: a dark window with a
// title bar (three window dots and the title), the two participants side by
// side and a bottom bar with a muted microphone, a stopped camera and the
// call's status. Read out as one element; clicks pass through its tiles.
class CallScene : public QWidget {
    Q_OBJECT

public:
    CallScene(QString mediaFolder, bool reduceMotion, QWidget *parent = nullptr);

    ParticipantTile *candidate() const { return m_candidate; }
    ParticipantTile *interviewer() const { return m_interviewer; }

    void sync(const Translate &t);
    // Each tile is this high; the scene adds its two bars and 10 under the
    // tiles. Takes effect at the next resize.
    void setVideoHeight(double videoHeight);
    double videoHeight() const { return m_videoHeight; }
    // The scene's height for tiles of `videoHeight`.
    int heightFor(double videoHeight) const;
    int titleBarHeight() const;
    int bottomBarHeight() const;

    // The colour of the window the tiles stand on.
    static QColor windowColor();

    // How many times its picture has been drawn.
    int drawCount() const { return m_drawCount; }

    static constexpr double cornerRadius = 16;
    static constexpr int inset = 10;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeTiles();
    // The picture is drawn again at the next paint.
    void redraw();
    void drawPicture();

    ParticipantTile *m_candidate;
    ParticipantTile *m_interviewer;
    double m_videoHeight = 0;
    QString m_title;
    QString m_microphone;
    QString m_camera;
    QString m_status;
    // The window, its bars and their texts, drawn once for each size, video
    // height and text: whatever moves over the scene repaints its part of it
    // many times a second.
    QPixmap m_picture;
    bool m_pictureStale = true;
    int m_drawCount = 0;
};
