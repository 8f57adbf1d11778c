// The strip decoders: which rows are taken, the strips read for them, the
// samples turned into the bitmap's pixels, and the LZW, Deflate and
// PackBits codes.

#include "raster/TiffDecoders.h"

#include "raster/TiffReader.h"

#include "mapdata/VykFunctions.h"
#include "platform/imaging/Premultiplied.h"

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <limits>
#include <new>

namespace raster {

namespace {

// ---- the page's strips -----------------------------------------------------------

struct Strips {
    std::int64_t imageWidth = 0, imageLength = 0;
    std::int64_t rowsPerStrip = 0;
    std::int64_t rowBytes = 0;        // R: one row of the file (of one plane, for planes)
    std::int64_t stripsPerPlane = 0;  // strips of a plane (of the page, when the samples lie together)
    std::vector<std::uint32_t> offsets, counts;
};

// The bits of a pixel in a row of the file: of all its samples, or of the
// one sample a plane holds.
int rowPixelBits(const TTIFFIFD &page)
{
    return page.Planar() ? page.BitsPerSample() : page.BitsPerSample() * page.SamplesPerPixel();
}

Strips stripsOf(const TTIFFIFD &page)
{
    Strips s;
    std::vector<std::uint32_t> v;
    if (page.GetTag(tagImageWidth, v) == 0 || v.empty())
        throw TiffError(tiffStructureErrorText());
    s.imageWidth = v.front();
    s.imageLength = page.tagValue(tagImageLength, 0);
    const std::int64_t n = page.GetTag(tagStripOffsets, s.offsets);
    // RATIONAL tables give two values an entry: the two tables must still
    // pair up.
    if (n <= 0 || page.GetTag(tagStripByteCounts, s.counts) != n || s.counts.size() != s.offsets.size() ||
        page.GetTag(tagRowsPerStrip, v) != 1 || v.front() == 0)
        throw TiffError(tiffStructureErrorText());
    // A single strip often counts 2^32 - 1 rows: the strip holds no more
    // rows than the picture.
    s.rowsPerStrip = std::min<std::int64_t>(v.front(), std::max<std::int64_t>(s.imageLength, 1));
    s.rowBytes = (s.imageWidth * rowPixelBits(page) + 7) / 8;
    // The strips of the planes follow one another: those of the first
    // sample, then of the second ...
    s.stripsPerPlane = page.Planar() ? std::max<std::int64_t>((s.imageLength + s.rowsPerStrip - 1) / s.rowsPerStrip, 1)
                                     : static_cast<std::int64_t>(s.offsets.size());
    return s;
}

// ---- pixels ---------------------------------------------------------------------

// How the samples of a page become the bitmap's pixels.
struct Layout {
    int photometric = 0;
    int bits = 0;           // bits of a sample in the file
    int samples = 1;        // samples of a pixel in the file
    int colour = 1;         // its colour samples, the first ones
    int alpha = -1;         // its alpha sample; -1 none
    bool associated = false; // the colour samples premultiplied by it
    int outBits = 0;        // bits per pixel in the bitmap
    int sampleBytes = 0;    // bytes of a sample in the file; 0 for bit-packed samples
    bool planar = false;
};

Layout layoutOf(const TTIFFIFD &page)
{
    Layout l;
    l.photometric = page.Photometric();
    l.bits = page.BitsPerSample();
    l.samples = page.SamplesPerPixel();
    l.colour = page.ColourSamples();
    l.alpha = page.AlphaSample();
    l.associated = page.AlphaAssociated();
    l.planar = page.Planar();
    l.sampleBytes = l.bits >= 8 ? l.bits / 8 : 0;
    switch (l.photometric) {
    case phRgb:
    case phCieLab:
        l.outBits = 24;
        break;
    case phSeparated:
        l.outBits = 32;
        break;
    default:
        // 16-bit grey keeps the high byte of each sample.
        l.outBits = l.bits == 16 ? 8 : l.bits;
        break;
    }
    return l;
}

// Undoes horizontal differencing (each sample, of 1 or 2 bytes little-endian,
// has the one `distance` samples before it added) over a row handed on in
// pieces of any length: the running sums and the place in the pixel are
// carried from piece to piece, so that the bytes before a window need not be
// kept (only summed), and bytes of zeros (those a strip did not hold) repeat
// the last pixel.
class Undifferencing {
public:
    Undifferencing(int distance, int sampleBytes)
        : last_(static_cast<size_t>(distance), 0), distance_(distance), sampleBytes_(sampleBytes)
    {
    }
    void restart()
    {
        std::fill(last_.begin(), last_.end(), 0u);
        phase_ = 0;
    }
    // The next n bytes of the row, only summed.
    void add(const std::uint8_t *in, std::int64_t n) { run<false>(in, nullptr, n); }
    // The next n bytes of the row from `in`, undone into `out` (which may be `in`).
    void undo(const std::uint8_t *in, std::uint8_t *out, std::int64_t n) { run<true>(in, out, n); }
    // Completes a pixel cut short by the strip's end with zeros.
    void finishPixel()
    {
        static constexpr std::uint8_t zero = 0;
        while (phase_ != 0)
            run<false>(&zero, nullptr, 1);
    }

private:
    template <bool Store>
    void run(const std::uint8_t *in, std::uint8_t *out, std::int64_t n)
    {
        std::int64_t k = 0;
        if (sampleBytes_ == 1) {
            // Up to a pixel's first sample, the whole pixels with the sums
            // held in registers, then what is left.
            for (; k < n && phase_ != 0; ++k)
                step8<Store>(in, out, k);
            if (!Store && (distance_ == 3 || distance_ == 4 || distance_ == 1))
                k = sumBlocks(in, k, n);
            if (distance_ == 3)
                k = pixels8<Store, 3>(in, out, k, n);
            else if (distance_ == 4)
                k = pixels8<Store, 4>(in, out, k, n);
            else if (distance_ == 1)
                k = pixels8<Store, 1>(in, out, k, n);
            for (; k < n; ++k)
                step8<Store>(in, out, k);
            return;
        }
        // Two bytes a sample: the low byte's carry goes into the high byte.
        for (; k < n; ++k) {
            unsigned &sum = last_[size_t(phase_ / 2)];
            if (phase_ % 2 == 0) {
                const unsigned t = (sum & 0xFF) + in[k];
                low_ = t & 0xFF;
                carry_ = t >> 8;
                if (Store)
                    out[k] = static_cast<std::uint8_t>(t);
            } else {
                const unsigned h = ((sum >> 8) + in[k] + carry_) & 0xFF;
                sum = h << 8 | low_;
                if (Store)
                    out[k] = static_cast<std::uint8_t>(h);
            }
            phase_ = phase_ + 1 == 2 * distance_ ? 0 : phase_ + 1;
        }
    }

    template <bool Store>
    void step8(const std::uint8_t *in, std::uint8_t *out, std::int64_t k)
    {
        unsigned &sum = last_[size_t(phase_)];
        sum = (sum + in[k]) & 0xFF;
        if (Store)
            out[k] = static_cast<std::uint8_t>(sum);
        phase_ = phase_ + 1 == distance_ ? 0 : phase_ + 1;
    }

    // Only the sums of one-byte samples, 48 bytes (whole pixels of 1, 3 or
    // 4 samples) at a time: a byte sum for each place in the block (the
    // sums are kept to a byte anyway), which the compiler keeps in vector
    // registers, folded into the pixel's sums at the end; where the blocks
    // end.
    std::int64_t sumBlocks(const std::uint8_t *in, std::int64_t k, std::int64_t n)
    {
        constexpr int kBlock = 48;
        std::uint8_t place[kBlock] = {};
        for (; k + kBlock <= n; k += kBlock)
            for (int i = 0; i < kBlock; ++i)
                place[i] = static_cast<std::uint8_t>(place[i] + in[k + i]);
        for (int i = 0; i < kBlock; ++i)
            last_[size_t(i % distance_)] += place[i];
        for (unsigned &sum : last_)
            sum &= 0xFF;
        return k;
    }

    // Whole pixels of D one-byte samples from k; where they end. Each
    // sample's sum a variable of its own, so that the compiler keeps the
    // sums in registers rather than in memory, which would make every byte
    // wait for the store of the pixel before.
    template <bool Store, int D>
    std::int64_t pixels8(const std::uint8_t *in, std::uint8_t *out, std::int64_t k, std::int64_t n)
    {
        static_assert(D >= 1 && D <= 4);
        // Sums wrap around as bytes do: only their low bytes are kept.
        unsigned s0 = last_[0], s1 = D > 1 ? last_[1] : 0, s2 = D > 2 ? last_[2] : 0, s3 = D > 3 ? last_[3] : 0;
        auto step = [&](unsigned &sum, std::int64_t at) {
            sum += in[at];
            if (Store)
                out[at] = static_cast<std::uint8_t>(sum);
        };
        for (; k + D <= n; k += D) {
            step(s0, k);
            if constexpr (D > 1)
                step(s1, k + 1);
            if constexpr (D > 2)
                step(s2, k + 2);
            if constexpr (D > 3)
                step(s3, k + 3);
        }
        last_[0] = s0 & 0xFF;
        if constexpr (D > 1)
            last_[1] = s1 & 0xFF;
        if constexpr (D > 2)
            last_[2] = s2 & 0xFF;
        if constexpr (D > 3)
            last_[3] = s3 & 0xFF;
        return k;
    }

    std::vector<unsigned> last_;
    int distance_;
    int sampleBytes_;
    int phase_ = 0; // the byte's place in its pixel
    unsigned low_ = 0, carry_ = 0;
};

// Keeps the last byte of every group of `reduce` bytes (the high byte of a
// little-endian 16-bit sample), front to back in place.
void reduceSamples(std::uint8_t *p, std::int64_t groups, int reduce)
{
    if (reduce <= 1)
        return;
    for (std::int64_t k = 0; k < groups; ++k)
        p[k] = p[k * reduce + reduce - 1];
}

// The window's pixels (already reduced) into the bitmap's order: RGB and
// CIELab to blue, green, red; CMYK to blue, green, red and 0.
void toBitmapOrder(std::uint8_t *p, std::int64_t pixels, const Layout &l)
{
    if (l.photometric == phRgb || l.photometric == phCieLab) {
        for (std::int64_t k = 0; k < pixels; ++k)
            std::swap(p[3 * k], p[3 * k + 2]);
    } else if (l.photometric == phSeparated) {
        for (std::int64_t k = 0; k < pixels; ++k) {
            std::uint8_t *q = p + 4 * k;
            const auto bgr = VykFunctions::InvertColorBytes({q[2], q[1], q[0]}, q[3]);
            q[0] = bgr[0];
            q[1] = bgr[1];
            q[2] = bgr[2];
            q[3] = 0;
        }
    }
}

// Shifts `bytes` bytes left by `shift` bits, each byte taking the high bits
// of the next (the byte after the last reads as 0).
void shiftLeft(std::uint8_t *p, std::int64_t bytes, int shift)
{
    if (shift == 0)
        return;
    for (std::int64_t k = 0; k < bytes; ++k) {
        const unsigned next = k + 1 < bytes ? p[k + 1] : 0;
        p[k] = static_cast<std::uint8_t>(p[k] << shift | next >> (8 - shift));
    }
}

// Copies the first `available` bytes of a converted row into a bitmap row:
// the window's bytes, the rest of the row zero.
void copyRow(Dib &bitmap, int j, const std::uint8_t *from, std::int64_t available)
{
    const std::int64_t used = std::min(available, (std::int64_t(bitmap.width()) * bitmap.bitCount() + 7) / 8);
    std::uint8_t *to = bitmap.row(j);
    if (used > 0)
        std::memcpy(to, from, static_cast<size_t>(used));
    std::memset(to + std::max<std::int64_t>(used, 0), 0, static_cast<size_t>(bitmap.stride() - std::max<std::int64_t>(used, 0)));
}

// Keeps the colour samples and the alpha sample of `pixels` pixels of
// `samples` one-byte samples (front to back in place): the colour ones
// packed from the row's start (straight colours, where the page stores
// them premultiplied), the alpha ones into `alpha`.
void splitSamples(std::uint8_t *p, std::int64_t pixels, const Layout &l, std::uint8_t *alpha)
{
    if (l.alpha >= 0 && alpha)
        for (std::int64_t k = 0; k < pixels; ++k)
            alpha[k] = p[k * l.samples + l.alpha];
    if (l.alpha >= 0 && l.associated && (l.photometric == phRgb || l.photometric == phBlackIsZero))
        for (std::int64_t k = 0; k < pixels; ++k) {
            std::uint8_t *q = p + k * l.samples;
            for (int c = 0; c < l.colour; ++c)
                q[c] = static_cast<std::uint8_t>(platform::imaging::straightSample(q[c], q[l.alpha]));
        }
    if (l.samples == l.colour)
        return;
    for (std::int64_t k = 0; k < pixels; ++k)
        for (int c = 0; c < l.colour; ++c)
            p[k * l.colour + c] = p[k * l.samples + c];
}

// ---- strip input --------------------------------------------------------------------

// The bytes with the order of the bits of each turned round (a page of
// FillOrder 2 stores them from the least significant bit).
void reverseBits(std::uint8_t *p, std::int64_t n)
{
    static const auto table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int i = 0; i < 8; ++i)
                r |= ((v >> i) & 1) << (7 - i);
            t[static_cast<size_t>(v)] = static_cast<std::uint8_t>(r);
        }
        return t;
    }();
    for (std::int64_t k = 0; k < n; ++k)
        p[k] = table[p[k]];
}

// The bytes of one strip, handed out in pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next piece; false when the strip has no more bytes.
    virtual bool refill(const std::uint8_t *&begin, const std::uint8_t *&end) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t *data, std::int64_t size) : data_(data), size_(std::max<std::int64_t>(size, 0)) {}
    bool refill(const std::uint8_t *&begin, const std::uint8_t *&end) override
    {
        if (given_ || size_ == 0)
            return false;
        given_ = true;
        begin = data_;
        end = data_ + size_;
        return true;
    }

private:
    const std::uint8_t *data_;
    std::int64_t size_;
    bool given_ = false;
};

// A strip read from the stream as it is decoded, in pieces of 256 KB, never
// past the file's end: a strip that is not wholly in the file ends where
// the file does. The bits of its bytes are turned round where the page
// stores them from the least significant (before decoding, as the bytes
// stored are those turned round).
class StreamSource : public ByteSource {
public:
    StreamSource(TiffStream &stream, std::int64_t offset, std::int64_t count, bool reversed = false)
        : stream_(stream), pos_(offset), left_(std::clamp<std::int64_t>(stream.size() - offset, 0, count)),
          reversed_(reversed)
    {
    }
    bool refill(const std::uint8_t *&begin, const std::uint8_t *&end) override
    {
        if (left_ <= 0)
            return false;
        const std::int64_t n = std::min<std::int64_t>(left_, kPiece);
        buffer_.resize(static_cast<size_t>(n));
        const std::int64_t got = stream_.readAt(pos_, reinterpret_cast<char *>(buffer_.data()), n);
        if (got <= 0) {
            left_ = 0;
            return false;
        }
        pos_ += got;
        left_ -= got;
        if (reversed_)
            reverseBits(buffer_.data(), got);
        begin = buffer_.data();
        end = begin + got;
        return true;
    }

private:
    static constexpr std::int64_t kPiece = 256 * 1024;
    TiffStream &stream_;
    std::int64_t pos_;
    std::int64_t left_;
    bool reversed_;
    std::vector<std::uint8_t> buffer_;
};

// ---- decoders that hand out a strip's bytes as asked -------------------------------

class StripDecoder {
public:
    explicit StripDecoder(ByteSource &source) : source_(source) {}
    virtual ~StripDecoder() = default;
    // The next decoded bytes where the decoder holds them, at most `max`,
    // valid until the decoder is called again; 0 only at the strip's end.
    virtual std::int64_t view(const std::uint8_t *&p, std::int64_t max) = 0;
    // Up to n decoded bytes into out; fewer only at the strip's end.
    virtual std::int64_t read(std::uint8_t *out, std::int64_t n)
    {
        return feed(n, [out](const std::uint8_t *p, std::int64_t k, std::int64_t done) {
            std::memcpy(out + done, p, static_cast<size_t>(k));
        });
    }
    // Decodes n bytes and drops them; fewer only at the strip's end.
    std::int64_t skip(std::int64_t n)
    {
        return feed(n, [](const std::uint8_t *, std::int64_t, std::int64_t) {});
    }
    // Hands the next n decoded bytes (fewer only at the strip's end) to
    // use(bytes, count, bytes handed before) piece by piece; the bytes handed.
    template <class Use>
    std::int64_t feed(std::int64_t n, Use use)
    {
        std::int64_t done = 0;
        while (done < n) {
            const std::uint8_t *p = nullptr;
            const std::int64_t got = view(p, n - done);
            if (got == 0)
                break;
            use(p, got, done);
            done += got;
        }
        return done;
    }

protected:
    // The next input byte, or -1 at the strip's end.
    int nextByte()
    {
        if (p_ == end_ && !source_.refill(p_, end_))
            return -1;
        return *p_++;
    }
    ByteSource &source_;
    const std::uint8_t *p_ = nullptr;
    const std::uint8_t *end_ = nullptr;
};

// The strings of the codes are not kept in the table: each is where it was
// last written in the decoded bytes since the last clear code (the
// history), and a new code's string is the previous code's string there
// plus the byte after it, so that a code's string is one copy.
class LzwDecoder : public StripDecoder {
public:
    explicit LzwDecoder(ByteSource &source) : StripDecoder(source) {}

    std::int64_t view(const std::uint8_t *&p, std::int64_t max) override
    {
        if (outAt_ == histEnd_)
            decode(std::min<std::int64_t>(max, kPiece));
        const std::int64_t k = std::min<std::int64_t>(max, static_cast<std::int64_t>(histEnd_ - outAt_));
        p = history_.data() + outAt_;
        outAt_ += static_cast<size_t>(k);
        return k;
    }

private:
    static constexpr int kClear = 256, kEnd = 257, kFirst = 258, kEntries = 4096;
    // Decoded at a time as asked; the copies of strings may write this far
    // past their end.
    static constexpr std::int64_t kPiece = 64 * 1024;
    static constexpr size_t kSlack = 16;

    // Decodes codes until `want` bytes wait to be handed out, or to the end.
    void decode(std::int64_t want)
    {
        while (static_cast<std::int64_t>(histEnd_ - outAt_) < want && !ended_) {
            const int code = readCode();
            if (code == kEnd) {
                ended_ = true;
                break;
            }
            if (code == kClear) {
                next_ = kFirst;
                width_ = 9;
                old_ = -1;
                histStart_ = histEnd_;
                continue;
            }
            // A strip that does not begin with a clear code starts from the
            // table as a clear code leaves it.
            if (old_ < 0 ? code >= next_ : (code > next_ || next_ >= kEntries))
                throw TiffError(tiffCompressionErrorText());
            int length = 1;
            if (code < 256) {
                makeRoom(1);
                history_[histEnd_] = static_cast<std::uint8_t>(code);
            } else if (code < next_) {
                length = length_[code];
                makeRoom(static_cast<size_t>(length));
                copy(history_.data() + histStart_ + offset_[code], history_.data() + histEnd_, length);
            } else {
                // The code being defined: the previous string and its own
                // first byte, which the copy reaches as it writes it.
                length = lastLength_ + 1;
                makeRoom(static_cast<size_t>(length));
                const std::uint8_t *from = history_.data() + histStart_ + lastOffset_;
                std::uint8_t *to = history_.data() + histEnd_;
                if (lastLength_ >= static_cast<int>(kSlack))
                    copy(from, to, length);
                else
                    for (int k = 0; k < length; ++k)
                        to[k] = from[k];
            }
            if (old_ >= 0) {
                offset_[next_] = lastOffset_;
                length_[next_] = static_cast<std::uint16_t>(lastLength_ + 1);
                // One code early, as TIFF's LZW switches.
                if (next_ == 510)
                    width_ = 10;
                else if (next_ == 1022)
                    width_ = 11;
                else if (next_ == 2046)
                    width_ = 12;
                ++next_;
            }
            lastOffset_ = static_cast<std::uint32_t>(histEnd_ - histStart_);
            lastLength_ = length;
            histEnd_ += static_cast<size_t>(length);
            old_ = code;
        }
    }

    // Copies `length` bytes in pieces of 16, up to 15 bytes past the end,
    // reading as far past the source's: the source ends before `to`, or
    // (the code being defined) at least 16 bytes before it.
    // Each piece is read whole before it is written: its bytes past the
    // source's end may be the destination's first.
    static void copy(const std::uint8_t *from, std::uint8_t *to, int length)
    {
        for (int k = 0; k < length; k += static_cast<int>(kSlack)) {
            std::uint8_t piece[kSlack];
            std::memcpy(piece, from + k, kSlack);
            std::memcpy(to + k, piece, kSlack);
        }
    }

    // Room for `length` more bytes and the slack: the bytes handed out and
    // the history before the last clear code dropped first.
    void makeRoom(size_t length)
    {
        if (histEnd_ + length + kSlack <= history_.size())
            return;
        const size_t keep = std::min(outAt_, histStart_);
        if (keep > 0) {
            std::memmove(history_.data(), history_.data() + keep, histEnd_ - keep);
            outAt_ -= keep;
            histStart_ -= keep;
            histEnd_ -= keep;
        }
        if (histEnd_ + length + kSlack > history_.size())
            history_.resize(std::max({history_.size() * 2, histEnd_ + length + kSlack, size_t(kPiece) + kSlack}));
    }

    // Codes most significant bit first across the bytes, read into a
    // 64-bit buffer 6 or 7 bytes at a time; at the input's end the code is
    // the end code.
    int readCode()
    {
        if (held_ < width_ && !refill())
            return kEnd;
        const int code = static_cast<int>(bits_ >> (64 - width_));
        bits_ <<= width_;
        held_ -= width_;
        return code;
    }

    bool refill()
    {
        if (end_ - p_ >= 8) {
            // The bits below the ones taken are those of the bytes that
            // follow, which the next refill puts in the same places.
            std::uint64_t v = 0;
            for (int k = 0; k < 8; ++k)
                v = v << 8 | p_[k];
            bits_ |= v >> held_;
            const int bytes = (63 - held_) >> 3;
            p_ += bytes;
            held_ += 8 * bytes;
            return true;
        }
        while (held_ < width_) {
            const int b = nextByte();
            // A code cut short by the strip's end ends it.
            if (b < 0)
                return false;
            bits_ |= static_cast<std::uint64_t>(b) << (56 - held_);
            held_ += 8;
        }
        return true;
    }

    std::uint32_t offset_[kEntries]; // from histStart_
    std::uint16_t length_[kEntries];
    int next_ = kFirst;
    int width_ = 9;
    int old_ = -1;
    std::uint32_t lastOffset_ = 0; // the previous code's string, from histStart_
    int lastLength_ = 0;
    std::uint64_t bits_ = 0;
    int held_ = 0;
    bool ended_ = false;
    // The decoded bytes: those not yet handed out from outAt_, the history
    // since the last clear code from histStart_, their end at histEnd_.
    std::vector<std::uint8_t> history_;
    size_t outAt_ = 0, histStart_ = 0, histEnd_ = 0;
};

class PackBitsDecoder : public StripDecoder {
public:
    using StripDecoder::StripDecoder;

    std::int64_t view(const std::uint8_t *&p, std::int64_t max) override
    {
        p = scratch_;
        return read(scratch_, std::min<std::int64_t>(max, sizeof scratch_));
    }

    std::int64_t read(std::uint8_t *out, std::int64_t n) override
    {
        std::int64_t o = 0;
        while (o < n) {
            if (literal_ > 0) {
                const int b = nextByte();
                if (b < 0)
                    break;
                out[o++] = static_cast<std::uint8_t>(b);
                --literal_;
            } else if (repeat_ > 0) {
                const std::int64_t k = std::min<std::int64_t>(repeat_, n - o);
                std::memset(out + o, value_, static_cast<size_t>(k));
                o += k;
                repeat_ -= static_cast<int>(k);
            } else {
                const int c = nextByte();
                if (c < 0)
                    break;
                const int control = static_cast<std::int8_t>(c);
                if (control >= 0) {
                    literal_ = control + 1;
                } else if (control != -128) {
                    const int b = nextByte();
                    if (b < 0)
                        break;
                    value_ = static_cast<std::uint8_t>(b);
                    repeat_ = 1 - control;
                }
            }
        }
        return o;
    }

private:
    int literal_ = 0;
    int repeat_ = 0;
    std::uint8_t value_ = 0;
    std::uint8_t scratch_[16384];
};

// Deflate strips (zlib's format, as TIFF's Compression 8 and 32946 store
// them), inflated as asked.
class DeflateDecoder : public StripDecoder {
public:
    explicit DeflateDecoder(ByteSource &source) : StripDecoder(source), out_(kPiece)
    {
        if (inflateInit(&z_) != Z_OK)
            throw TiffError(tiffCompressionErrorText());
    }
    ~DeflateDecoder() override { inflateEnd(&z_); }
    DeflateDecoder(const DeflateDecoder &) = delete;
    DeflateDecoder &operator=(const DeflateDecoder &) = delete;

    std::int64_t view(const std::uint8_t *&p, std::int64_t max) override
    {
        if (at_ == end_)
            inflateMore();
        const std::int64_t k = std::min<std::int64_t>(max, static_cast<std::int64_t>(end_ - at_));
        p = out_.data() + at_;
        at_ += static_cast<size_t>(k);
        return k;
    }

private:
    static constexpr uInt kPiece = 64 * 1024;

    // The next piece of output; none at the stream's end, or where the strip
    // ends before it (a strip cut short ends where the file does).
    void inflateMore()
    {
        at_ = end_ = 0;
        while (end_ == 0 && !ended_) {
            if (z_.avail_in == 0) {
                const std::uint8_t *begin = nullptr, *end = nullptr;
                if (!source_.refill(begin, end)) {
                    ended_ = true;
                    break;
                }
                z_.next_in = const_cast<Bytef *>(begin);
                z_.avail_in = static_cast<uInt>(end - begin);
            }
            z_.next_out = out_.data();
            z_.avail_out = kPiece;
            const int r = inflate(&z_, Z_NO_FLUSH);
            end_ = kPiece - z_.avail_out;
            if (r == Z_STREAM_END)
                ended_ = true;
            else if (r != Z_OK && r != Z_BUF_ERROR)
                throw TiffError(tiffCompressionErrorText());
        }
    }

    z_stream z_{};
    std::vector<std::uint8_t> out_;
    size_t at_ = 0, end_ = 0;
    bool ended_ = false;
};

std::int64_t saturatingProduct(std::int64_t a, std::int64_t b)
{
    const __int128 p = static_cast<__int128>(a) * b;
    return p > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(p);
}

// ---- the rows of a window -------------------------------------------------------

// Where the window lies in a row of the file (of the page, or of one
// plane).
struct RowSpan {
    std::int64_t lead = 0;    // bytes of the row before the window's first
    std::int64_t bytes = 0;   // the bytes the window's pixels lie in
    int shift = 0;            // bits of the first byte before the window's first pixel
};

RowSpan rowSpan(const Strips &s, const DecodeWindow &w, int pixelBits)
{
    RowSpan r;
    const std::int64_t needed = std::min(s.rowBytes, ((w.left + w.width) * pixelBits + 7) / 8);
    r.lead = w.left * pixelBits / 8;
    r.bytes = std::max<std::int64_t>(needed - r.lead, 0);
    r.shift = pixelBits < 8 ? static_cast<int>(w.left * pixelBits % 8) : 0;
    return r;
}

// The window's bytes of the rows of one plane (or of the page, when its
// samples lie together), asked for in the order of the rows.
class PlaneRows {
public:
    virtual ~PlaneRows() = default;
    // The window's bytes of picture row y into out (RowSpan::bytes of
    // them); the bytes the file held. What it does not hold is zero (the
    // last pixel repeated, for differenced rows).
    virtual std::int64_t read(std::int64_t y, std::uint8_t *out) = 0;
};

// Uncompressed rows are read straight from the file, without a strip
// buffer.
class UncompressedRows : public PlaneRows {
public:
    UncompressedRows(const TTIFFIFD &page, const Strips &s, std::int64_t firstStrip, const RowSpan &span)
        : stream_(page.Stream()), s_(s), first_(firstStrip), span_(span), reversed_(page.BitsReversed())
    {
    }
    std::int64_t read(std::int64_t y, std::uint8_t *out) override
    {
        std::fill(out, out + span_.bytes, std::uint8_t(0));
        const std::int64_t strip = y / s_.rowsPerStrip, k = first_ + strip;
        if (strip >= s_.stripsPerPlane || k >= static_cast<std::int64_t>(s_.offsets.size()))
            return 0;
        // A damaged header can give rows so long that the place overflows;
        // such a row lies past the file's end.
        std::int64_t at = 0;
        if (__builtin_mul_overflow(y - strip * s_.rowsPerStrip, s_.rowBytes, &at) ||
            __builtin_add_overflow(at, s_.offsets[size_t(k)] + span_.lead, &at))
            at = std::numeric_limits<std::int64_t>::max();
        // Nothing past the file's end is asked for.
        const std::int64_t inFile = std::clamp<std::int64_t>(stream_.size() - at, 0, span_.bytes);
        const std::int64_t got =
            std::max<std::int64_t>(inFile > 0 ? stream_.readAt(at, reinterpret_cast<char *>(out), inFile) : 0, 0);
        if (reversed_)
            reverseBits(out, got);
        return got;
    }

private:
    TiffStream &stream_;
    const Strips &s_;
    std::int64_t first_;
    RowSpan span_;
    bool reversed_;
};

// Compressed rows: each strip that holds a row asked for is decoded as far
// as that row, row by row (so a strip of any size takes the memory of a
// row, and LZW's history at most the strings of one table); horizontal
// differencing is undone as the bytes come out of the decoder, the bytes
// before the window only summed.
template <class Decoder>
class CompressedRows : public PlaneRows {
public:
    CompressedRows(const TTIFFIFD &page, const Strips &s, std::int64_t firstStrip, const RowSpan &span, bool undo,
                   int distance, int sampleBytes)
        : stream_(page.Stream()), s_(s), first_(firstStrip), span_(span), undo_(undo), reversed_(page.BitsReversed()),
          sums_(distance, sampleBytes)
    {
    }
    std::int64_t read(std::int64_t y, std::uint8_t *out) override
    {
        const std::int64_t strip = y / s_.rowsPerStrip, k = first_ + strip;
        std::int64_t got = 0;
        sums_.restart();
        if (strip < s_.stripsPerPlane && k < static_cast<std::int64_t>(s_.offsets.size())) {
            if (strip != strip_ || y < next_) {
                decoder_.reset();
                source_ = std::make_unique<StreamSource>(stream_, s_.offsets[size_t(k)], s_.counts[size_t(k)],
                                                         reversed_);
                decoder_ = std::make_unique<Decoder>(*source_);
                strip_ = strip;
                consumed_ = 0;
                ended_ = false;
            }
            next_ = y + 1;
            if (!ended_) {
                const std::int64_t start = saturatingProduct(y - strip * s_.rowsPerStrip, s_.rowBytes);
                const std::int64_t gap = start - consumed_;
                ended_ = decoder_->skip(gap) < gap;
                consumed_ = start;
                if (!ended_) {
                    ended_ = undo_ ? !leadThroughSums() : decoder_->skip(span_.lead) < span_.lead;
                    consumed_ += span_.lead;
                }
                if (!ended_) {
                    got = undo_ ? decoder_->feed(span_.bytes,
                                                 [&](const std::uint8_t *q, std::int64_t n, std::int64_t done) {
                                                     sums_.undo(q, out + done, n);
                                                 })
                                : decoder_->read(out, span_.bytes);
                    consumed_ += got;
                    ended_ = got < span_.bytes;
                }
            }
        }
        // What the strip does not hold reads as 0.
        std::fill(out + got, out + span_.bytes, std::uint8_t(0));
        if (undo_)
            sums_.undo(out + got, out + got, span_.bytes - got);
        return got;
    }

private:
    // The bytes before the window only summed; false at the strip's end.
    bool leadThroughSums()
    {
        const bool whole = decoder_->feed(span_.lead, [&](const std::uint8_t *q, std::int64_t n, std::int64_t) {
            sums_.add(q, n);
        }) == span_.lead;
        if (!whole)
            sums_.finishPixel();
        return whole;
    }

    TiffStream &stream_;
    const Strips &s_;
    std::int64_t first_;
    RowSpan span_;
    bool undo_;
    bool reversed_;
    Undifferencing sums_;
    std::unique_ptr<StreamSource> source_;
    std::unique_ptr<Decoder> decoder_;
    std::int64_t strip_ = -1;     // the strip being decoded
    std::int64_t next_ = 0;       // the row after the last one read
    std::int64_t consumed_ = 0;   // bytes of the strip decoded so far
    bool ended_ = false;          // the strip holds no more
};

enum class Coding { None, Lzw, PackBits, Deflate };

std::unique_ptr<PlaneRows> rowsOf(Coding coding, const TTIFFIFD &page, const Strips &s, std::int64_t firstStrip,
                                  const RowSpan &span, bool undo, int distance, int sampleBytes)
{
    switch (coding) {
    case Coding::Lzw:
        return std::make_unique<CompressedRows<LzwDecoder>>(page, s, firstStrip, span, undo, distance, sampleBytes);
    case Coding::PackBits:
        return std::make_unique<CompressedRows<PackBitsDecoder>>(page, s, firstStrip, span, undo, distance,
                                                                 sampleBytes);
    case Coding::Deflate:
        return std::make_unique<CompressedRows<DeflateDecoder>>(page, s, firstStrip, span, undo, distance,
                                                                sampleBytes);
    case Coding::None:
    default:
        return std::make_unique<UncompressedRows>(page, s, firstStrip, span);
    }
}

// Every row the target takes, from the planes its pixels lie in, turned
// into the bitmap's layout. With `quietRows` an error inside the rows ends
// the decoding (false), the rows made kept; errors of the page's tags pass
// on all the same.
bool decodeWith(Coding coding, const TTIFFIFD &page, const DecodeWindow &window, RowTarget &target,
                bool quietRows = false)
{
    const Layout l = layoutOf(page);
    const bool colour = l.photometric == phRgb || l.photometric == phCieLab || l.photometric == phSeparated;
    // Colour samples of 8 or 16 bits only; samples of fewer bits than a
    // byte only one a pixel.
    if ((colour && l.bits != 8 && l.bits != 16) || (l.bits < 8 && l.samples != 1) || l.bits > 16 || l.bits <= 0)
        throw TiffError(tiffKindText(QStringLiteral("%1 на отсчёт").arg(tiffBitsText(l.bits))));
    const Strips s = stripsOf(page);
    // Horizontal differencing is undone where the page says so (samples of
    // whole bytes; compressed strips only, as the encoders difference them).
    const bool undo = coding != Coding::None && page.tagValue(tagPredictor, 1) == 2 && l.sampleBytes > 0;
    const RowSpan span = rowSpan(s, window, rowPixelBits(page));
    // The samples each reader gives: all of them, or those of one plane
    // (the colour ones and alpha; other extra samples are not read).
    std::vector<int> planes;
    if (l.planar) {
        for (int c = 0; c < l.colour; ++c)
            planes.push_back(c);
        if (l.alpha >= 0)
            planes.push_back(l.alpha);
    } else {
        planes.push_back(-1);
    }
    std::vector<std::unique_ptr<PlaneRows>> readers;
    for (const int p : planes)
        readers.push_back(rowsOf(coding, page, s, p < 0 ? 0 : p * s.stripsPerPlane, span, undo,
                                 l.planar ? 1 : l.samples, std::max(l.sampleBytes, 1)));
    // The row of the window's pixels, their samples together; and 8 bytes
    // more that the shift and the reduction may read.
    std::vector<std::uint8_t> row, plane, alpha;
    try {
        row.resize(static_cast<size_t>((l.planar ? window.width * l.samples * l.sampleBytes : span.bytes) + 8));
        if (l.planar)
            plane.resize(static_cast<size_t>(span.bytes + 8));
        if (l.alpha >= 0)
            alpha.resize(static_cast<size_t>(window.width));
    } catch (const std::exception &) {
        throw TiffError(tiffFormatErrorText());
    }
    bool whole = true;
    auto decodeRow = [&](std::int64_t k) {
        const std::int64_t y = window.top + target.row(k);
        bool held = true;
        if (!l.planar) {
            held = readers.front()->read(y, row.data()) >= span.bytes;
        } else {
            // Each plane's samples into their places among the pixel's.
            std::fill(row.begin(), row.end(), std::uint8_t(0));
            for (size_t i = 0; i < planes.size(); ++i) {
                held = readers[i]->read(y, plane.data()) >= span.bytes && held;
                const std::int64_t at = std::int64_t(planes[i]) * l.sampleBytes;
                const std::int64_t step = std::int64_t(l.samples) * l.sampleBytes;
                for (std::int64_t x = 0; x < window.width; ++x)
                    std::memcpy(row.data() + x * step + at, plane.data() + x * l.sampleBytes,
                                static_cast<size_t>(l.sampleBytes));
            }
        }
        whole = whole && held;
        std::uint8_t *p = row.data();
        std::int64_t bytes = 0;
        if (l.sampleBytes > 0) {
            reduceSamples(p, window.width * l.samples, l.sampleBytes);
            splitSamples(p, window.width, l, alpha.empty() ? nullptr : alpha.data());
            toBitmapOrder(p, window.width, l);
            bytes = window.width * l.outBits / 8;
        } else {
            std::fill(row.begin() + span.bytes, row.end(), std::uint8_t(0));
            shiftLeft(p, span.bytes + 1, span.shift);
            bytes = span.bytes;
        }
        target.put(k, p, bytes, alpha.empty() ? nullptr : alpha.data(), held);
    };
    const std::int64_t n = target.count();
    for (std::int64_t k = 0; k < n; ++k) {
        if (!quietRows) {
            decodeRow(k);
            continue;
        }
        try {
            decodeRow(k);
        } catch (const std::exception &) {
            return false;
        }
    }
    return whole;
}

// A bitmap's rows: the window rows taken for its height, each copied into
// its row.
class BitmapTarget : public RowTarget {
public:
    BitmapTarget(Dib &bitmap, const DecodeWindow &window, std::vector<bool> *held)
        : bitmap_(bitmap), rows_(takenRows(window.height, bitmap.height())), held_(held)
    {
        if (held_)
            held_->assign(static_cast<size_t>(std::max(bitmap.height(), 0)), false);
    }
    std::int64_t count() const override { return static_cast<std::int64_t>(rows_.size()); }
    std::int64_t row(std::int64_t k) const override { return rows_[size_t(k)]; }
    void put(std::int64_t k, const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *alpha,
             bool held) override
    {
        copyRow(bitmap_, static_cast<int>(k), pixels, bytes);
        if (alpha && bitmap_.hasAlpha())
            std::memcpy(bitmap_.alphaRow(static_cast<int>(k)), alpha, static_cast<size_t>(bitmap_.width()));
        if (held_ && held)
            (*held_)[size_t(k)] = true;
    }

private:
    Dib &bitmap_;
    std::vector<std::int64_t> rows_;
    std::vector<bool> *held_;
};

bool decodeIntoBitmap(Coding coding, const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                      std::vector<bool> *rowsHeld)
{
    BitmapTarget target(bitmap, window, rowsHeld);
    // An error inside the rows of uncompressed strips ends the decoding; the
    // rows made stay.
    return decodeWith(coding, page, window, target, coding == Coding::None);
}

} // namespace

bool rowTaken(std::int64_t i, std::int64_t j, std::int64_t windowHeight, std::int64_t bitmapHeight)
{
    // j / i <= bitmapHeight / windowHeight, in whole numbers.
    return i == 0 || j == 0 || static_cast<__int128>(j) * windowHeight <= static_cast<__int128>(i) * bitmapHeight;
}

std::vector<std::int64_t> takenRows(std::int64_t windowHeight, std::int64_t bitmapHeight)
{
    std::vector<std::int64_t> rows;
    if (bitmapHeight <= 0 || windowHeight <= 0)
        return rows;
    rows.reserve(static_cast<size_t>(std::min(bitmapHeight, windowHeight)));
    // Row j is the first row at or after the one taken before it where
    // j / i <= bitmapHeight / windowHeight: i = ceil(j * windowHeight /
    // bitmapHeight). Found directly, not by visiting every row of the
    // window, which a page may count in billions.
    std::int64_t i = 0;
    for (std::int64_t j = 0; j < bitmapHeight; ++j) {
        if (j > 0) {
            const __int128 n = static_cast<__int128>(j) * windowHeight;
            i = std::max<std::int64_t>(i + 1, static_cast<std::int64_t>((n + bitmapHeight - 1) / bitmapHeight));
        }
        if (i >= windowHeight)
            break;
        rows.push_back(i);
    }
    return rows;
}


bool decodeRows(const TTIFFIFD &page, const DecodeWindow &window, RowTarget &target)
{
    switch (page.Compression()) {
    case 1: return decodeWith(Coding::None, page, window, target, true);
    case 5: return decodeWith(Coding::Lzw, page, window, target);
    case 8:
    case 32946: return decodeWith(Coding::Deflate, page, window, target);
    case 32773: return decodeWith(Coding::PackBits, page, window, target);
    default: return false;
    }
}

bool DecodeUncompressedRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                              std::vector<bool> *rowsHeld)
{
    return decodeIntoBitmap(Coding::None, page, bitmap, window, rowsHeld);
}

bool DecodeLzwRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window, std::vector<bool> *rowsHeld)
{
    return decodeIntoBitmap(Coding::Lzw, page, bitmap, window, rowsHeld);
}

bool DecodePackBitsRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                          std::vector<bool> *rowsHeld)
{
    return decodeIntoBitmap(Coding::PackBits, page, bitmap, window, rowsHeld);
}

bool DecodeDeflateRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                         std::vector<bool> *rowsHeld)
{
    return decodeIntoBitmap(Coding::Deflate, page, bitmap, window, rowsHeld);
}

// ---- one strip in memory -----------------------------------------------------------

std::int64_t LzwDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out, std::int64_t capacity)
{
    MemorySource source(in, inLength);
    LzwDecoder decoder(source);
    return decoder.read(out, capacity);
}

std::int64_t PackBitsDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out,
                                 std::int64_t capacity)
{
    MemorySource source(in, inLength);
    PackBitsDecoder decoder(source);
    return decoder.read(out, capacity);
}

std::int64_t DeflateDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out,
                                std::int64_t capacity)
{
    MemorySource source(in, inLength);
    DeflateDecoder decoder(source);
    return decoder.read(out, capacity);
}

} // namespace raster