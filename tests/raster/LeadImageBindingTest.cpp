// The imaging control bound to a blob field: the blob header, a round trip
// through a dBase table's binary memo, null and plain-picture blobs, and
// the checks of the column and the data source.

#include "raster/LeadImageBlob.h"
#include "raster/LeadImageDisplay.h"

#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/imaging/ImagingErrors.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace raster;
namespace db = platform::db;
namespace img = platform::imaging;

namespace {

// Gives each pixel a different value, so a round trip that shifts, crops or swaps channels fails
// the comparison. Red peaks at 12 × 19 = 228 and green at 6 × 36 = 216, both under 256.
QImage smallGradient()
{
    QImage image(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            image.setPixel(x, y, qRgb(x * 19, y * 36, (x * y) % 256));
    return image;
}

// Encodes the picture as PNG in memory, giving blob bytes with no header in front.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A dBase table with a name and a binary memo for pictures, one record.
void makeTable(db::Table &t, const QString &folder)
{
    // The table is left open on its one posted record, whose PIC field is still null.
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("plots.dbf"));
    t.addFieldDef(QStringLiteral("NAME"), db::FieldType::String, 10);
    t.addFieldDef(QStringLiteral("PIC"), db::FieldType::Blob);
    t.createTable();
    t.open();
    t.append();
    t.fieldByName(u"NAME").setAsString(QStringLiteral("first"));
    t.post();
}

} // namespace

TEST(LeadImageBlob, HeaderIsWrittenAndSkippedWithinTheBlob)
{
    // Five payload bytes wrapped make 29, so the written header is 24 bytes: the signature, a
    // field holding 0x18, the payload size 5 in little-endian, then eight zero bytes.
    const QByteArray image("IMAGE", 5);
    const QByteArray wrapped = wrapBlobImage(image);
    EXPECT_EQ(wrapped, QByteArray("LTOCXBND\x18\0\0\0\x05\0\0\0\0\0\0\0\0\0\0\0IMAGE", 29));

    // Builds a 12-byte header whose offset-8 field is the given size, the same field that holds
    // 0x18 in a written header. blobImageBytes skips that many bytes, so header(16, "abcdXY")
    // drops the 12 header bytes and "abcd", leaving "XY".
    auto header = [](qint32 size, const QByteArray &rest) {
        QByteArray b("LTOCXBND", 8);
        b.append(QByteArray(4, '\0'));
        testsupport::putLE32(b, 8, size);
        return b + rest;
    };
    // The header size decides each result. A size past the end gives empty bytes, a negative size
    // returns the blob unchanged, and a blob without the signature, such as the plain PNG, comes
    // back whole.
    const struct {
        const char *what;
        QByteArray blob;
        QByteArray expected;
    } cases[] = {
        {"written", wrapped, image},
        {"plain picture", QByteArray("\x89PNG..", 6), QByteArray("\x89PNG..", 6)},
        {"empty", QByteArray(), QByteArray()},
        {"header of 16", header(16, QByteArray("abcdXY", 6)), QByteArray("XY", 2)},
        {"size past the end", header(0x7FFFFFFF, QByteArray("abc", 3)), QByteArray()},
        {"negative size", header(-100, QByteArray("abc", 3)), header(-100, QByteArray("abc", 3))},
        {"signature alone", QByteArray("LTOCXBND", 8), QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(blobImageBytes(c.blob), c.expected) << c.what;
}

TEST(LeadImageBinding, RoundTripThroughADBaseBinaryMemo)
{
    testsupport::TempFolder dir;
    const QString pictureFile = dir.file(QStringLiteral("p.png"));
    // The picture is saved to a file first, so Load reads a real PNG.
    ASSERT_TRUE(smallGradient().save(pictureFile));
    {
        // This scope closes the table, data source and control before the table is reopened below.
        db::Table t;
        makeTable(t, dir.path());
        db::DataSource source;
        source.setDataSet(&t);
        TLEADImageDisplay control;
        control.SetDataSource(&source);
        control.SetDataField(QStringLiteral("PIC"));
        EXPECT_FALSE(control.HasBitmap); // the field is null
        EXPECT_EQ(control.LastError, img::SUCCESS);

        // Loaded while browsing, written when the record is edited and posted.
        ASSERT_EQ(control.Load(pictureFile, 0, 0, 1), img::SUCCESS);
        // Loading while browsing only marks the control modified; the field itself changes when
        // edit and post write it.
        EXPECT_TRUE(control.DataModified());
        t.edit();
        t.post();
        EXPECT_FALSE(control.DataModified());
        // The posted blob must carry the header: the signature and 24, then at offset 12 the
        // little-endian size of what follows the header, then eight zero bytes.
        const QByteArray blob = t.fieldByName(u"PIC").asBytes();
        ASSERT_GT(blob.size(), BlobHeaderSize);
        EXPECT_EQ(blob.left(12), QByteArray("LTOCXBND\x18\0\0\0", 12));
        EXPECT_EQ(qFromLittleEndian<quint32>(blob.constData() + 12), quint32(blob.size() - BlobHeaderSize));
        EXPECT_EQ(blob.mid(16, 8), QByteArray(8, '\0'));
    }
    // A new table and control read the blob back from the file, so the checks below test what was
    // stored.
    db::Table again;
    again.setDatabaseName(dir.path());
    again.setTableName(QStringLiteral("plots.dbf"));
    again.open();
    db::DataSource source;
    source.setDataSet(&again);
    TLEADImageDisplay control;
    control.SetDataSource(&source);
    control.SetDataField(QStringLiteral("PIC"));
    ASSERT_TRUE(control.HasBitmap);
    EXPECT_EQ(control.InfoWidth, 13);
    EXPECT_EQ(control.InfoTotalPages, 1);
    // Converted to RGB32 because the loaded picture's format need not match the saved one.
    EXPECT_EQ(control.Bitmap.pixels.convertToFormat(QImage::Format_RGB32), smallGradient());
    // A picture read from the field counts as no change to write back.
    EXPECT_FALSE(control.DataModified());
}

TEST(LeadImageBinding, PlainPicturesNullsAndBadColumns)
{
    testsupport::TempFolder dir;
    db::Table t;
    makeTable(t, dir.path());
    t.edit();
    // A PNG stored without the header must still load, since blobImageBytes passes it through
    // whole.
    t.fieldByName(u"PIC").setAsBytes(png(smallGradient())); // no header
    t.post();
    t.append();
    t.post(); // a second record with a null picture
    // Back to the first record, the one holding the PNG.
    t.first();

    db::DataSource source;
    source.setDataSet(&t);
    TLEADImageDisplay control;
    control.SetProperty(QStringLiteral("DataSaveQuality"), 30);
    control.SetDataSource(&source);
    // After SetDataSource the test expects quality -5 and format 5, not the 30 set before binding.
    EXPECT_EQ(control.Property(QStringLiteral("DataSaveQuality")).toInt(), -5);
    EXPECT_EQ(control.Property(QStringLiteral("DataSaveFormat")).toInt(), 5);
    control.SetDataField(QStringLiteral("PIC"));
    ASSERT_TRUE(control.HasBitmap);
    EXPECT_EQ(control.Bitmap.pixels.convertToFormat(QImage::Format_RGB32), smallGradient());

    t.next(); // the image follows the record
    // The second record's null picture empties the control without an error.
    EXPECT_FALSE(control.HasBitmap);
    EXPECT_EQ(control.LastError, img::SUCCESS);

    // A damaged blob empties the control and tells it.
    control.SetProperty(QStringLiteral("EnableMethodErrors"), false);
    // With method errors off, the failed load sets LastError instead of raising, so posting the
    // damaged blob returns normally.
    t.edit();
    t.fieldByName(u"PIC").setAsBytes(wrapBlobImage(QByteArray("not a picture")));
    t.post();
    EXPECT_FALSE(control.HasBitmap);
    EXPECT_NE(control.LastError, img::SUCCESS);

    // A string column is refused with EInvalidFieldType, and the binding stays on PIC.
    EXPECT_THROW(control.SetDataField(QStringLiteral("NAME")), EInvalidFieldType);
    EXPECT_EQ(control.DataField(), QStringLiteral("PIC"));
}
