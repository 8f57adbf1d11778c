#pragma once
// Pictures for the imaging tests: a 64 x 48 pattern of 8 x 8 blocks whose
// colour tells the block, colours compared within a tolerance (a JPEG's
// error, a scaler's rounding), and a line scan whose lines are counted in
// what was drawn of it.

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace testsupport {

inline QImage blockPattern()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x / 8 * 32, y / 8 * 40, (x / 8 + y / 8) % 2 ? 255 : 0));
    return image;
}

inline bool nearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// White with black lines one pixel wide every `step` pixels from 0, 1 bit
// a pixel.
inline QImage lineGrid(int width, int height, int step)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x % step == 0 || y % step == 0 ? 1 : 0);
    return image;
}

// The lines a drawing shows within `area`: its columns (or rows) of which
// every pixel's grey is at most `grey`, neighbours counted once.
inline int darkLines(const QImage &drawn, const QRect &area, bool columns, int grey = 127)
{
    const int across = columns ? area.width() : area.height(), along = columns ? area.height() : area.width();
    int runs = 0;
    bool before = false;
    for (int a = 0; a < across; ++a) {
        bool dark = true;
        for (int b = 0; b < along && dark; ++b)
            dark = qGray(columns ? drawn.pixel(area.x() + a, area.y() + b) : drawn.pixel(area.x() + b, area.y() + a)) <=
                   grey;
        runs += dark && !before;
        before = dark;
    }
    return runs;
}

} // namespace testsupport
