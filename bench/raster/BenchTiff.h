#pragma once
// The end of a benchmark's TIFF file, written by hand: the directory (its
// entries given in ascending order of tags, arrays after it) and its place
// in the header.

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bench {

inline void put16(QByteArray &b, std::uint16_t v)
{
    b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
}
inline void put32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct TiffEntry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

// The directory written at the file's end (where the file stands when it is
// made): its entries (a value that names an array is the place array()
// gave it, asked for in the order the arrays are written), then the arrays
// (the SHORT values first, then the LONG arrays), and the header pointed at
// it.
class TiffDirectory {
public:
    TiffDirectory(QFile &f, std::uint16_t entries) : f_(f), at_(static_cast<std::uint32_t>(f.pos())), entries_(entries)
    {
        arrays_ = at_ + 2 + entries * 12 + 4;
    }
    // The place of the next array of `bytes` bytes.
    std::uint32_t array(std::uint32_t bytes)
    {
        const std::uint32_t place = arrays_ + used_;
        used_ += bytes;
        return place;
    }
    void write(std::initializer_list<TiffEntry> entries, const std::vector<std::uint16_t> &shorts,
               const std::vector<std::vector<std::uint32_t>> &longs)
    {
        QByteArray d;
        put16(d, entries_);
        for (const TiffEntry &e : entries) {
            put16(d, e.tag);
            put16(d, e.type);
            put32(d, e.count);
            put32(d, e.value);
        }
        put32(d, 0);
        for (const std::uint16_t s : shorts)
            put16(d, s);
        for (const std::vector<std::uint32_t> &array : longs)
            for (const std::uint32_t v : array)
                put32(d, v);
        f_.write(d);
        f_.seek(4);
        QByteArray at;
        put32(at, at_);
        f_.write(at);
    }

private:
    QFile &f_;
    std::uint32_t at_, arrays_ = 0, used_ = 0;
    std::uint16_t entries_;
};

} // namespace bench
