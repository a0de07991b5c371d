// The smallest Qt Widgets window of the main window's size: the baseline of
// bench/app_footprint's memory figure.

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Minimal window"));
    window.resize(1120, 690);
    window.show();
    return QApplication::exec();
}
