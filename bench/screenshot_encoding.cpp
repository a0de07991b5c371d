// How long a screenshot holds the main thread after the grab: scaling a full
// 1920 × 1080 display down to 1600 × 900, then encoding it as PNG.
#include "capture/screen/PngEncoding.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Something like a desktop: flat panels, a gradient and many small marks that
// stand in for text.
QImage desktopLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x20, 0x30, 0x50));
    gradient.setColorAt(1, QColor(0x50, 0x20, 0x40));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    painter.fillRect(QRect(100, 80, 1200, 800), QColor(0xF4, 0xF4, 0xF4));
    for (int mark = 0; mark < 20000; ++mark) {
        const int x = 120 + random.bounded(1150);
        const int y = 100 + random.bounded(760);
        painter.fillRect(QRect(x, y, 2 + random.bounded(6), 8), QColor(0x30, 0x30, 0x30));
    }
    return image;
}

void scaleAndEncodeDisplay(benchmark::State &state)
{
    const QImage display = desktopLike({ 1920, 1080 });
    for (auto _ : state) {
        const QImage scaled
            = display.scaled(1600, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto png = encodePng(scaled);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(scaleAndEncodeDisplay)->Unit(benchmark::kMillisecond);

void encodeWindow(benchmark::State &state)
{
    const QImage window = desktopLike({ 800, 600 });
    for (auto _ : state) {
        auto png = encodePng(window);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(encodeWindow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
