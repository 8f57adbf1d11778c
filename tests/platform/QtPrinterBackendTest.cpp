// The platform's printers over Qt Print Support, as far as this machine has
// any: the list and the selection agree, and a selected printer reports
// settings and device capabilities the report printer can use; the print
// jobs a job of mixed papers goes to the print system as.

#include "platform/ui/CupsJobs.h"
#include "platform/ui/QtPrinterBackend.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

TEST(QtPrinterBackend, ListsThePrintSystemsPrinters)
{
    platform::QtPrinterBackend printers;
    const QStringList names = printers.printers();
    if (names.isEmpty()) {
        EXPECT_EQ(printers.printerIndex(), -1);
        EXPECT_FALSE(printers.deviceMode().has_value());
        return;
    }
    ASSERT_GE(printers.printerIndex(), 0);
    EXPECT_EQ(printers.deviceName(), names[printers.printerIndex()]);
    const auto mode = printers.deviceMode();
    ASSERT_TRUE(mode.has_value());
    EXPECT_GT(mode->paperSize, 0);
    const platform::PrinterCaps caps = printers.caps();
    EXPECT_GT(caps.logPixelsX, 0);
    EXPECT_GE(caps.physicalWidth, caps.pageWidth);

    // A new paper and orientation reach the device.
    platform::DeviceMode a5 = *mode;
    a5.paperSize = 11;
    a5.orientation = 2;
    printers.setDeviceMode(a5);
    const auto changed = printers.deviceMode();
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->orientation, 2);
}

TEST(QtPrinterBackend, EveryStandardPaperComesBackAsItsCodeFromQtsPageSize)
{
    // Back as its own code, or as another code of the same size (Letter is
    // 1, 2 and 18; A4 is 9 and 10): never as a paper of another size.
    for (const platform::PaperSizeRow &row : platform::paperSizeTable()) {
        if (row.code == 256)
            continue;
        SCOPED_TRACE(row.code);
        const platform::Paper back = platform::paperOfPageSize(platform::pageSizeOfPaper({row.code, 0, 0}));
        const platform::PaperSizeRow *same = platform::findPaperSize(back.code);
        ASSERT_TRUE(same && back.code != 256);
        EXPECT_NEAR(same->width, row.width, platform::kPaperSizeTolerance);
        EXPECT_NEAR(same->height, row.height, platform::kPaperSizeTolerance);
        EXPECT_NEAR(back.width, row.width, platform::kPaperSizeTolerance);
        EXPECT_NEAR(back.length, row.height, platform::kPaperSizeTolerance);
    }
    const struct {
        int width, height, code;
    } sizes[] = {{2100, 2970, 9}, {2970, 2100, 9}, {2104, 2966, 9}, {2159, 2794, 1}, {1480, 2100, 11},
                 {2106, 2970, 256}, {1000, 1500, 256}};
    for (const auto &s : sizes)
        EXPECT_EQ(platform::paperCodeOfSize(s.width, s.height), s.code) << s.width << "x" << s.height;
    // A user size keeps its width and length both ways.
    const platform::Paper user = platform::paperOfPageSize(platform::pageSizeOfPaper({256, 1000, 1500}));
    EXPECT_EQ(user.code, 256);
    EXPECT_EQ(user.width, 1000);
    EXPECT_EQ(user.length, 1500);
}

TEST(QtPrinterBackend, DuplexCodesAreQtsModes)
{
    const struct {
        int code;
        QPrinter::DuplexMode mode;
    } pairs[] = {{1, QPrinter::DuplexNone}, {2, QPrinter::DuplexLongSide}, {3, QPrinter::DuplexShortSide}};
    for (const auto &p : pairs) {
        EXPECT_EQ(platform::duplexModeOf(p.code), p.mode) << p.code;
        EXPECT_EQ(platform::duplexOf(p.mode), p.code) << p.code;
    }
    EXPECT_EQ(platform::duplexOf(QPrinter::DuplexAuto), 1);
    EXPECT_EQ(platform::duplexModeOf(4), QPrinter::DuplexNone);
}

TEST(QtPrinterBackend, JobIntoAFileEndsOnce)
{
    testsupport::TempFolder dir;
    const QString pdf = dir.file(QStringLiteral("job.prn"));
    platform::QtPrinterBackend printers;
    EXPECT_FALSE(printers.endDoc()); // no job
    ASSERT_TRUE(printers.setOutputFile(pdf));
    QPaintDevice *device = printers.beginDoc(QStringLiteral("Отчёт"));
    ASSERT_NE(device, nullptr);
    {
        QPainter painter(device);
        painter.drawLine(0, 0, 100, 100);
        // Still painting: the job cannot be handed over yet.
        EXPECT_FALSE(printers.endDoc());
    }
    EXPECT_TRUE(printers.endDoc());
    EXPECT_FALSE(printers.endDoc()); // once
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-"); // a ".prn" file holds PDF
}

// A job's sheets go as one print job per run of one paper and orientation;
// collated copies of several print jobs send the runs again for each copy.
TEST(QtPrinterBackend, MixedSheetsGoAsOnePrintJobARun)
{
    using platform::CupsJob;
    using platform::CupsSheet;
    const CupsSheet a5{QStringLiteral("A5"), false}, a4{QStringLiteral("A4"), false}, a4l{QStringLiteral("A4"), true};
    const struct {
        const char *what;
        std::vector<CupsSheet> sheets;
        int copies;
        bool collate;
        std::vector<CupsJob> jobs;
    } cases[] = {
        {"nothing", {}, 1, true, {}},
        {"one paper", {a4, a4, a4}, 2, true, {{1, 3, a4, 2, true}}},
        {"runs", {a5, a4, a4, a4l, a4}, 1, true, {{1, 1, a5, 1, true}, {2, 3, a4, 1, true}, {4, 4, a4l, 1, true},
                                                 {5, 5, a4, 1, true}}},
        {"collated copies", {a5, a4}, 2, true, {{1, 1, a5, 1, true}, {2, 2, a4, 1, true}, {1, 1, a5, 1, true},
                                               {2, 2, a4, 1, true}}},
        {"uncollated copies", {a5, a4}, 2, false, {{1, 1, a5, 2, false}, {2, 2, a4, 2, false}}},
        {"no copies", {a5}, 0, true, {{1, 1, a5, 1, true}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::planCupsJobs(c.sheets, c.copies, c.collate), c.jobs) << c.what;
}
