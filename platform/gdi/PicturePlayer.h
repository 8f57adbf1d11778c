#pragma once
// A picture played onto an image while it is recorded: the pieces a
// MetafileCanvas hands on (streamTo) are played in order by threads of the
// player's own, in bands of rows as PainterCanvas::playInBands plays a whole
// picture, so that recording and playing run at the same time instead of one
// after the other. Every band plays every record clipped to its rows, so the
// pixels are those of playInBands with the finished picture.

#include "platform/gdi/Metafile.h"

#include <QImage>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gdi {

class PicturePlayer : public RecordSink {
public:
    // Plays into a logical rectangle of the image (converted to 32 bits when
    // it has another format), which must live until the drain.
    PicturePlayer(QImage &image, const Rect &logical, const DeviceMetrics &metrics = screenMetrics());
    ~PicturePlayer() override;
    PicturePlayer(const PicturePlayer &) = delete;
    PicturePlayer &operator=(const PicturePlayer &) = delete;

    // Whether playing beside the recording can pay: the process may run on
    // more than one processor.
    static bool pays();

    // The bands start on the picture's frame and reference device; its
    // records come as pieces. Before the first piece, once.
    void start(const Metafile &picture);
    void take(std::shared_ptr<const RecordList> piece) override;
    // Waits for the bands to play every piece and end the picture.
    void drain() override;
    // After the drain: the first error of a band, thrown here.
    void rethrow();

private:
    void playBand(int band, int bands) noexcept;

    QImage &image_;
    uchar *bits_ = nullptr;
    Rect logical_;
    DeviceMetrics metrics_;
    Metafile header_; // the picture's frame and reference, without records
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<std::shared_ptr<const RecordList>> pieces_;
    bool closed_ = false;
    std::vector<std::thread> threads_;
    std::vector<std::exception_ptr> errors_;
};

} // namespace platform::gdi
