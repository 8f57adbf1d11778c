#pragma once
// The pictures of a GIF as the file states them. Qt's reader reports a
// delay below 20 ms as 100 ms (as browsers play them), and an animation
// played frame by frame needs the stored value, 0 included; it also draws a
// picture whose data the file cuts short with its missing rows black,
// without a word.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace platform::imaging {

// Milliseconds per frame, in frame order; empty for bytes that are no GIF.
// A file cut short gives the delays of its whole frames.
std::vector<int> gifFrameDelays(const QByteArray &bytes);

// False when the file ends inside the data of picture `page` (from 0): its
// descriptor, colour table or coded rows. True for bytes that are no GIF or
// end before that picture begins (the reader refuses those by itself).
bool gifPictureHeld(QByteArrayView bytes, int page);

} // namespace platform::imaging
