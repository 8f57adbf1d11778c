/*
 * Plays a picture onto an image while it is still being recorded, with one thread per band of
 * rows. start launches the bands, take appends each piece under the mutex and wakes them, drain
 * closes the list and joins the threads, and rethrow then throws a band's error. Every band reads
 * the shared piece list by index from its start, so each band plays every piece in the order
 * taken.
 */
#include "platform/gdi/PicturePlayer.h"

#include "platform/Environment.h"
#include "platform/gdi/PainterCanvas.h"

#include <algorithm>

namespace platform::gdi {

PicturePlayer::PicturePlayer(QImage &image, const Rect &logical, const DeviceMetrics &metrics)
    : image_(image), logical_(logical), metrics_(metrics)
{
    // Assigning the converted copy replaces the caller's image, since image_ refers to it.
    if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32_Premultiplied)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
}

PicturePlayer::~PicturePlayer()
{
    // Joining here stops the bands from outliving the members they use; destroying a std::thread
    // that is still joinable would end the program.
    drain();
}

bool PicturePlayer::pays()
{
    return platform::allowedProcessors() > 1;
}

void PicturePlayer::start(const Metafile &picture)
{
    // While bands are running, a further call does nothing.
    if (!threads_.empty())
        return;
    // Each band's beginPicture needs only the frame and reference; the records come later as
    // pieces.
    header_ = Metafile(picture.reference());
    header_.setFrame(picture.frame());
    // The recording keeps one processor busy: the bands take those left
    // free besides it.
    const int bands = PainterCanvas::bandCount(image_.height(), platform::freeProcessors() - 1);
    // Each band writes only its own slot, so this needs no lock; rethrow reads it only after the
    // joins.
    errors_.assign(static_cast<size_t>(bands), nullptr);
    bits_ = image_.bits(); // detached here, before the bands share the pixels
    threads_.reserve(static_cast<size_t>(bands));
    for (int band = 0; band < bands; ++band)
        threads_.emplace_back([this, band, bands] { playBand(band, bands); });
}

void PicturePlayer::take(std::shared_ptr<const RecordList> piece)
{
    {
        const std::lock_guard lock(mutex_);
        pieces_.push_back(std::move(piece));
    }
    // All bands wait on the same variable, each for its own next index, so all are woken.
    more_.notify_all();
}

void PicturePlayer::drain()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    more_.notify_all();
    for (std::thread &t : threads_)
        t.join();
    threads_.clear();
    // The pieces are the recorder's again.
    pieces_.clear();
}

void PicturePlayer::rethrow()
{
    for (const std::exception_ptr &e : errors_)
        if (e)
            std::rethrow_exception(e);
}

void PicturePlayer::playBand(int band, int bands) noexcept
{
    try {
        const int height = image_.height();
        // A view of the same pixels, so that no band copies the image.
        QImage view(bits_, image_.width(), height, image_.bytesPerLine(), image_.format());
        PainterCanvas canvas(view, metrics_);
        canvas.clipToBand(band, bands);
        const std::optional<std::size_t> depth = canvas.beginPicture(header_, logical_);
        for (std::size_t next = 0;; ++next) {
            std::shared_ptr<const RecordList> piece;
            {
                std::unique_lock lock(mutex_);
                // Pieces are not removed while bands run, so a band stops only once closed_ is set
                // and it has read every piece.
                more_.wait(lock, [&] { return next < pieces_.size() || closed_; });
                if (next >= pieces_.size())
                    break;
                piece = pieces_[next];
            }
            // A band that got no depth still takes each piece, so it keeps pace until the drain,
            // but draws nothing.
            if (depth)
                canvas.playRecords(*piece);
        }
        if (depth)
            canvas.endPicture(*depth);
    } catch (...) {
        // Catching everything keeps an error from leaving the noexcept thread function, which
        // would end the program.
        errors_[static_cast<size_t>(band)] = std::current_exception();
    }
}

} // namespace platform::gdi
