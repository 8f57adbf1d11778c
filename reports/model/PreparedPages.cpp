/*
 * Keeps each output page of a build as a packed stream of prepared-mode object records and unpacks
 * it into a Page only while the page is drawn, exported or hit-tested. Add and Insert start a
 * record from a template page. ObjectsToPage reads the records back into views, and PageToObjects
 * rewrites the stream from the unpacked page, keying each text object's shown value by the
 * position its record starts at. Draw, DoClick and ExportData unpack on demand, and releasePage
 * clears the library's current page whenever it points at the page being dropped. SaveToStream and
 * LoadFromStream write and read the prepared report file, and an older form whose pages are single
 * metafiles is turned into one picture object per page.
 */
#include "reports/model/PreparedPages.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Metafile.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"

#include "platform/gdi/DesktopOpen.h"
#include <QUrl>

#include <utility>

namespace reports {

namespace {

// Hyperlink tags come from files, so only addresses of the web and of mail
// go to the shell: a tag naming a program or a script is never started.
bool openHyperlink(ReportLibrary &library, const QString &tag)
{
    const QString target = tag.trimmed();
    const QUrl url(target.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + target
                                                                                 : target,
                   QUrl::TolerantMode);
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    // The scheme is compared in lower case, so "HTTPS:" passes too.
    if (!url.isValid() || !schemes.contains(url.scheme().toLower()))
        return false;
    return ShellOpen(library, url);
}

// Sets the library's printer to the record's paper, bin and orientation and reads the metrics
// back, so the printer is left with these settings afterwards.
void computeMetrics(ReportLibrary &library, TfrEMFPage &record)
{
    Printer &printer = ReportPrinter(library);
    printer.SetPageSettings(record.PaperSize, record.PaperWidth, record.PaperHeight, record.Bin,
                            static_cast<std::uint8_t>(record.Orientation), false);
    printer.GetPageMetrics(record.Metrics);
}

void resetStream(TfrEMFPage &record, const QByteArray &data)
{
    // Shown values are keyed by positions in the old bytes, so they are dropped before the bytes
    // are replaced.
    record.Stream->Values.clear();
    record.Stream->close();
    record.Stream->setData(data);
    record.Stream->open(QIODevice::ReadWrite);
    // The position is left at the end so that objects the engine prints afterwards are appended
    // after the loaded data.
    record.Stream->seek(data.size());
}

void releasePage(ReportLibrary &library, TfrEMFPage &record)
{
    BuildState &state = library.State;
    // The build state must not keep pointing at the page that reset() is about to destroy.
    if (record.Page && state.CurrentPage == record.Page.get())
        state.CurrentPage = nullptr;
    record.Page.reset();
}

// A page's fields in a prepared report (bin and margins from version 24 on)
// and its data up to the page's end position.
QByteArray readPageRecord(QIODevice &stream, TfrEMFPage &record, int version)
{
    // An absolute stream position at which the page's data ends; SaveToStream writes it through
    // WriteEndPlaceholder and PatchEndPosition.
    const qint64 end = ReadStreamInteger(stream);
    record.PaperSize = ReadStreamWord(stream);
    record.PaperWidth = ReadStreamInteger(stream);
    record.PaperHeight = ReadStreamInteger(stream);
    record.Orientation = ReadStreamByte(stream);
    // Before version 24 there is no bin in the file, so the record gets the same -1 a new record
    // starts with, and its margins stay zero.
    record.Bin = version >= 24 ? ReadStreamInteger(stream) : -1;
    record.UseMargins = ReadStreamByte(stream) != 0;
    if (version >= 24)
        for (int &margin : record.Margins)
            margin = ReadReportUnits(stream);
    const qint64 here = stream.pos();
    // The end must lie between here and the stream's size: with here at 40 and end at 500, 460
    // bytes are read, and an end of 30 or one past the size stops the load.
    if (end < here || end > stream.size())
        throw StreamReadError();
    return ReadStreamBytes(stream, end - here);
}

} // namespace

bool ShellOpen(ReportLibrary &library, const QUrl &target)
{
    // An empty std::function tests false, so the desktop opener is used unless a ShellOpener is
    // installed.
    if (const ShellOpener &opener = library.OpenShell)
        return opener(target.toString());
    return gdi::openWithDesktop(target);
}

TfrEMFPage::TfrEMFPage() : Stream(std::make_unique<PreparedPageBuffer>())
{
    // The stream is open from the start so that the engine can append records at once.
    Stream->open(QIODevice::ReadWrite);
}

TfrEMFPages::TfrEMFPages(TfrReport &owner) : owner_(&owner) {}

TfrEMFPages::~TfrEMFPages() = default;

TfrReport *TfrEMFPages::owner() const
{
    return owner_;
}

ReportLibrary &TfrEMFPages::Library() const
{
    return owner_->Library();
}

std::unique_ptr<TfrEMFPage> TfrEMFPages::makeRecord(const reports::Page &templatePage)
{
    auto record = std::make_unique<TfrEMFPage>();
    record->PaperSize = templatePage.pgSize;
    record->PaperWidth = templatePage.pgWidth;
    record->PaperHeight = templatePage.pgHeight;
    record->Orientation = templatePage.pgOr;
    record->Bin = templatePage.pgBin;
    record->UseMargins = templatePage.UseMargins;
    record->Margins[0] = templatePage.MarginLeft;
    record->Margins[1] = templatePage.MarginTop;
    record->Margins[2] = templatePage.MarginRight;
    record->Margins[3] = templatePage.MarginBottom;
    record->Metrics = templatePage.Metrics;
    // The stream begins with the version byte that ObjectsToPage reads before the first record.
    WriteStreamByte(*record->Stream, 25);
    return record;
}

void TfrEMFPages::raiseBeginPage()
{
    const BuildState &state = Library().State;
    auto *current = dynamic_cast<TfrReport *>(state.CurrentReport);
    auto *master = dynamic_cast<TfrReport *>(state.MasterReport);
    if (current && current->OnBeginPage)
        current->OnBeginPage(state.PageNo);
    // The master report's handler is skipped when it is the current report, so no handler runs
    // twice for one page.
    if (master && master != current && master->OnBeginPage)
        master->OnBeginPage(state.PageNo);
}

void TfrEMFPages::Add(const reports::Page &templatePage)
{
    pages_.push_back(makeRecord(templatePage));
    raiseBeginPage();
}

void TfrEMFPages::Insert(int index, const Page &templatePage)
{
    // Both a negative index and one at or past the end append: with 3 pages, Insert(5) and
    // Insert(3) each add a fourth page.
    if (index < 0 || index >= Count()) {
        Add(templatePage);
        return;
    }
    pages_.insert(pages_.begin() + index, makeRecord(templatePage));
    raiseBeginPage();
}

void TfrEMFPages::Delete(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= Count())
        return;
    releasePage(Library(), *pages_[static_cast<size_t>(index)]);
    pages_.erase(pages_.begin() + index);
}

void TfrEMFPages::Clear()
{
    // Each page goes through Delete, so releasePage clears the current page when it is one of
    // these.
    while (Count() > 0)
        Delete(Count() - 1);
}

void TfrEMFPages::ObjectsToPage(int index)
{
    // Pages() uses at(), so an index out of range throws std::out_of_range.
    TfrEMFPage &record = Pages(index);
    BuildState &state = Library().State;
    // Any earlier unpacked page is dropped first, so every call builds the page afresh from the
    // bytes.
    releasePage(Library(), record);
    auto page = std::make_unique<reports::Page>(Library());
    page->ChangePaper(record.PaperSize, record.PaperWidth, record.PaperHeight, record.Bin, record.Orientation);
    page->MarginLeft = record.Margins[0];
    page->MarginTop = record.Margins[1];
    page->MarginRight = record.Margins[2];
    page->MarginBottom = record.Margins[3];
    page->UseMargins = record.UseMargins;
    state.CurrentPage = page.get();
    record.Page = std::move(page);

    StreamVersionScope keep(Library().Stream);
    // An unknown add-in class in a prepared page is no build error.
    const bool classError = state.ClassErrorFlag;
    const QString classErrorText = state.ClassErrorText;
    // A copy read through its own buffer, so the record's Stream keeps its position at the end for
    // appending.
    QByteArray data = record.Data();
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    // A damaged or foreign record ends the page where it is damaged; what
    // was read before it is shown.
    try {
        if (stream.atEnd())
            return;
        Library().Stream.Version = ReadStreamByte(stream);
        while (!stream.atEnd()) {
            // The record's start position is the key under which PageToObjects stored this
            // object's shown value.
            const qint64 at = stream.pos();
            const quint8 kind = ReadStreamByte(stream);
            // Only records of kind 10 carry a class name before the object's own data.
            const QString className = kind == 10 ? ReadStreamString(stream) : QString();
            std::unique_ptr<View> view = CreateViewOfType(kind, className, Library());
            // A kind no view can be made of ends the page; the views already added stay on it.
            if (!view)
                break;
            view->PreparedMode = true;
            view->LoadFromStream(stream);
            if (auto *memo = dynamic_cast<MemoView *>(view.get())) {
                memo->Shown = record.Stream->Values.value(at);
                // An auto-width text object is drawn once on the library's measuring bitmap before
                // the page is shown.
                if (memo->Flags & flAutoWidth)
                    memo->Draw(Library().MeasureBitmap->canvas());
            }
            record.Page->Add(std::move(view));
        }
    } catch (const std::exception &) {
    }
    state.ClassErrorFlag = classError;
    state.ClassErrorText = classErrorText;
}

void TfrEMFPages::PageToObjects(int index)
{
    TfrEMFPage &record = Pages(index);
    // Without an unpacked page the packed bytes are left as they are.
    if (!record.Page)
        return;
    StreamVersionScope keep(Library().Stream);
    // The stream is rebuilt from nothing, and its shown values are dropped with the old bytes.
    resetStream(record, QByteArray());
    Library().Stream.Version = 25;
    PreparedPageBuffer &stream = *record.Stream;
    WriteStreamByte(stream, 25);
    for (const auto &view : record.Page->Objects) {
        view->PreparedMode = true;
        // A text edited since it was shown shows no value of its own.
        if (const auto *memo = dynamic_cast<const MemoView *>(view.get());
            memo && memo->Shown.isSet() && memo->Shown.Text == memo->Memo.join(QStringLiteral("\r\n")))
            stream.Values.insert(stream.pos(), memo->Shown);
        WriteStreamByte(stream, view->ObjectType);
        if (view->ObjectType == 10)
            WriteStreamString(stream, view->ClassName());
        view->OutputMemo = view->Memo;
        view->SaveToStream(stream);
    }
}

void TfrEMFPages::Draw(int index, gdi::Canvas &canvas, const QRect &rect)
{
    BuildState &state = Library().State;
    state.DocumentMode = 1;
    TfrEMFPage &record = Pages(index);
    if ((!record.Visible && !record.Printing) || rect.isEmpty()) {
        releasePage(Library(), record);
        return;
    }
    if (!record.Page)
        ObjectsToPage(index);
    reports::Page &page = *record.Page;
    state.CurrentPage = &page;
    // A rectangle 800 wide on paper 2100 wide gives kx of about 0.381, so an object at Left 1050
    // lands 400 units right of rect.left(); a paper width of zero keeps the scale at 1.
    const double kx = record.Metrics.PaperWidth > 0 ? double(rect.width()) / record.Metrics.PaperWidth : 1.0;
    const double ky = record.Metrics.PaperHeight > 0 ? double(rect.height()) / record.Metrics.PaperHeight : 1.0;
    const bool everything = record.Printing || dynamic_cast<gdi::MetafileCanvas *>(&canvas) != nullptr;
    const std::optional<QRegion> clip = everything ? std::nullopt : canvas.clipRegion();
    for (const auto &view : page.Objects) {
        if (clip) {
            // Each object's scaled box grows by 10 units on every side (20 in width and height)
            // before it is tested against the clip.
            const QRect area(static_cast<int>(view->Left * kx) + rect.left() - 10,
                             static_cast<int>(view->Top * ky) + rect.top() - 10,
                             static_cast<int>(view->Width * kx) + 20, static_cast<int>(view->Height * ky) + 20);
            if (!clip->intersects(area))
                continue;
        }
        view->ScaleX = kx;
        view->ScaleY = ky;
        view->OffsetX = rect.left();
        view->OffsetY = rect.top();
        view->ToPrinter = record.Printing;
        view->Draw(canvas);
    }
}

void TfrEMFPages::ExportData(int index)
{
    // ObjectsToPage always unpacks afresh, and the page is released again once every object has
    // been handed over.
    ObjectsToPage(index);
    TfrEMFPage &record = Pages(index);
    for (const auto &view : record.Page->Objects)
        view->ExportData();
    releasePage(Library(), record);
}

bool TfrEMFPages::DoClick(int index, QPoint point, bool click, QString &hint, int &cursor)
{
    hint.clear();
    TfrEMFPage &record = Pages(index);
    if (!record.Page)
        ObjectsToPage(index);
    const PageMetrics &m = record.Metrics;
    double kx = 1, ky = 1;
    int ox = 0, oy = 0;
    // With UseMargins off, hit-testing maps page units into the printable width less the margins:
    // PrintWidth 2000, margins 50 and 50 and PaperWidth 2100 give kx = 1900/2100 ≈ 0.905, offset
    // by the left margin plus the metrics' OffsetX. With UseMargins on, scale 1 and offset 0 are
    // used.
    if (!record.UseMargins) {
        if (m.PaperWidth > 0)
            kx = double(m.PrintWidth - record.Margins[0] - record.Margins[2]) / m.PaperWidth;
        if (m.PaperHeight > 0)
            ky = double(m.PrintHeight - record.Margins[1] - record.Margins[3]) / m.PaperHeight;
        ox = record.Margins[0] + m.OffsetX;
        oy = record.Margins[1] + m.OffsetY;
    }
    TfrReport *report = owner();
    const auto &objects = record.Page->Objects;
    // Objects are tried from the last added to the first, so the topmost object under the point
    // takes the hit.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        View &view = **it;
        const QRectF area(view.Left * kx + ox, view.Top * ky + oy, view.Width * kx, view.Height * ky);
        if (!area.contains(point))
            continue;
        // Objects count as hyperlinks by their name beginning with "URL".
        const bool hyperlink = view.Name.startsWith(QLatin1String("URL"));
        if (click) {
            if (report && report->OnObjectClick) {
                // An exception from the handler is swallowed, so the hit still counts and the
                // hyperlink is still handled.
                try {
                    report->OnObjectClick(&view);
                } catch (...) {
                }
            }
            if (hyperlink) {
                // A tag holding "@" is given back as the hint and not opened; the result of
                // opening any other tag does not change the return value.
                if (view.Tag.contains(u'@'))
                    hint = view.Tag;
                else
                    openHyperlink(Library(), view.Tag);
            }
            return true;
        }
        if (report && report->OnMouseOverObject) {
            try {
                report->OnMouseOverObject(&view, cursor);
            } catch (...) {
            }
        }
        if (hyperlink) {
            cursor = crHandPoint;
            hint = view.Tag;
        }
        return true;
    }
    return false;
}

void TfrEMFPages::SaveToStream(QIODevice &stream)
{
    Compressor &compressor = Library().ReportCompressor;
    WriteStreamByte(stream, 25);
    // The flag byte is 1 when pages are compressed and 0 otherwise; LoadFromStream treats other
    // values as the older metafile form, except 255.
    WriteStreamByte(stream, compressor.Enabled ? 1 : 0);
    const Printer &printer = ReportPrinter(Library());
    // QStringList::value gives an empty name when the printer index is out of range.
    WriteStreamString(stream, printer.Printers.value(printer.PrinterIndex()));
    WriteStreamInteger(stream, Count());
    for (const auto &record : pages_) {
        // The reserved position is patched after the page's data with the end that readPageRecord
        // checks against the stream's size.
        const qint64 at = WriteEndPlaceholder(stream);
        WriteStreamWord(stream, static_cast<quint16>(record->PaperSize));
        WriteStreamInteger(stream, record->PaperWidth);
        WriteStreamInteger(stream, record->PaperHeight);
        WriteStreamByte(stream, static_cast<quint8>(record->Orientation));
        WriteStreamInteger(stream, record->Bin);
        WriteStreamByte(stream, record->UseMargins ? 1 : 0);
        for (int margin : record->Margins)
            WriteStreamInteger(stream, margin);
        // Only each page's data is compressed; the header and the paper fields stay plain.
        if (compressor.Enabled) {
            QByteArray data = record->Data();
            QBuffer source(&data);
            source.open(QIODevice::ReadOnly);
            QByteArray packed;
            QBuffer destination(&packed);
            destination.open(QIODevice::WriteOnly);
            compressor.Compress(source, destination);
            stream.write(packed);
        } else {
            stream.write(record->Data());
        }
        PatchEndPosition(stream, at);
    }
    TfrReport *report = owner();
    // A trailing byte of the generator version, with 88 written when there is no owner.
    WriteStreamByte(stream, report ? report->ReportGeneratorVersion : 88);
}

void TfrEMFPages::LoadFromStream(QIODevice &stream)
{
    Clear();
    try {
        const qint64 start = stream.pos();
        int version = ReadStreamByte(stream);
        // A first byte outside 24 to 31 is taken as no version at all: the stream goes back, and
        // that byte is read again as the flag, with bin and margins absent from every page.
        if (version < 24 || version > 31) {
            version = 0;
            stream.seek(start);
        }
        const quint8 flag = ReadStreamByte(stream);
        // A flag of 2 or more, other than 255, sends the whole stream from its start to the
        // metafile form; 255 counts as compressed, like 1.
        if (flag >= 2 && flag != 255) {
            stream.seek(start);
            loadMetafileForm(stream);
            return;
        }
        Compressor &compressor = Library().ReportCompressor;
        // Compressed pages can only be read back through a compressor; without
        // one they would load as blank pages and look like a good report.
        if (flag != 0 && !compressor.Enabled)
            throw PreparedFormatError();
        const QString printerName = ReadStreamString(stream);
        if (TfrReport *report = owner())
            report->SetPrinterTo(printerName);
        const qint32 count = ReadStreamInteger(stream);
        // No report has fewer than no pages: the file is damaged, not empty.
        if (count < 0)
            throw PreparedFormatError();
        for (qint32 i = 0; i < count; ++i) {
            auto record = std::make_unique<TfrEMFPage>();
            const QByteArray data = readPageRecord(stream, *record, version);
            if (flag != 0) {
                QByteArray source = data;
                QBuffer in(&source);
                in.open(QIODevice::ReadOnly);
                QByteArray unpacked;
                QBuffer out(&unpacked);
                out.open(QIODevice::WriteOnly);
                compressor.DeCompress(in, out);
                resetStream(*record, unpacked);
            } else {
                resetStream(*record, data);
            }
            // Metrics are taken from the printer after SetPrinterTo has chosen the file's printer.
            computeMetrics(Library(), *record);
            pages_.push_back(std::move(record));
        }
        const quint8 generator = ReadStreamByte(stream);
        if (TfrReport *report = owner())
            report->ReportGeneratorVersion = generator;
    } catch (...) {
        // Pages read before a failure are removed and the error goes on to the caller, so a failed
        // load leaves no pages.
        Clear();
        throw;
    }
}

void TfrEMFPages::loadMetafileForm(QIODevice &stream)
{
    StreamVersionScope keep(Library().Stream);
    // The first line of the old header names the printer.
    const QStringList lines = ReadOldMemo(stream);
    TfrReport *report = owner();
    if (!lines.isEmpty() && report)
        report->SetPrinterTo(lines.first());
    // Any bytes whose second byte is not a flag end up here: a file of this
    // form has pages, and each is a metafile, or it is no prepared report.
    const qint32 count = ReadStreamInteger(stream);
    if (count <= 0)
        throw PreparedFormatError();
    for (qint32 i = 0; i < count; ++i) {
        auto record = std::make_unique<TfrEMFPage>();
        // This form is read as version 0: no bin or margins, and the page's bytes are one picture.
        const QByteArray picture = readPageRecord(stream, *record, 0);

        PictureView view;
        // A page whose bytes do not load as a metafile picture rejects the whole file.
        if (!view.Picture.loadFromBytes(picture) || view.Picture.kind != ReportPicture::Metafile)
            throw PreparedFormatError();
        computeMetrics(Library(), *record);
        view.PreparedMode = true;
        // One picture object covering the full paper in metrics units, written as a version 25
        // stream so that ObjectsToPage unpacks it like any other page.
        view.SetBounds(0, 0, record->Metrics.PaperWidth, record->Metrics.PaperHeight);
        Library().Stream.Version = 25;
        WriteStreamByte(*record->Stream, 25);
        WriteStreamByte(*record->Stream, view.ObjectType);
        view.SaveToStream(*record->Stream);
        pages_.push_back(std::move(record));
    }
}

} // namespace reports
