#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// The PNG file of the image; nothing when the encoder fails.
std::optional<QByteArray> encodePng(const QImage &image);
