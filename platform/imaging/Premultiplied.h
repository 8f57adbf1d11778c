#pragma once
// Samples stored beside an associated alpha (TIFF's "premultiplied" extra
// sample) hold the colour times its opacity; the drawing lays straight
// colours over what is beneath by their alpha, so such a sample is turned
// back into the colour it stands for.

#include <algorithm>

namespace platform::imaging {

// The colour sample a premultiplied `sample` of opacity `alpha` (0..255)
// stands for: at most 255 where a file holds more than its alpha, and as
// stored where the pixel is wholly transparent (it shows nothing).
inline int straightSample(int sample, int alpha)
{
    return alpha <= 0 ? sample : std::min(255, (sample * 255 + alpha / 2) / alpha);
}

} // namespace platform::imaging
