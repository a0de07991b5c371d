#pragma once

#include <QMainWindow>

// The main window (the workspace). Closing it never destroys it and never
// quits: it is put away, hidden when a tray icon can bring it back and
// minimised otherwise, so the user is never stranded without a way back.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize contentSize { 1120, 690 };
    static constexpr QSize minimumContentSize { 980, 620 };

    explicit MainWindow(const QString &title, QWidget *parent = nullptr);

    // Whether a tray icon offers the way back to a hidden window.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    // Sizes the window so its content, below the menu bar, has the content
    // sizes; then centres it on the primary screen.
    void placeAtStart();
    // Hides the window, or minimises it while no tray icon exists.
    void orderOut();
    // Brings the window forward and gives it the keyboard.
    void bringForward();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_trayAvailable = false;
};
