/*
 * Copies selected objects into per-object byte records kept in one run-wide DesignerClipboard,
 * offers them packed with length prefixes to the system clipboard, and pastes them back onto the
 * shown page. Paste reads every record twice: first to find the block's top-left, then to add the
 * objects shifted to the grid-aligned visible corner or onto a selected band's top.
 * placePastedBands then moves pasted bands below the page's own bands when they overlap. If that
 * pushes one past the page's foot, the whole paste is removed again and the refusal is shown.
 */
#include "reportdesigner/core/Clipboard.h"

#include "platform/gdi/Clipboard.h"
#include "reportdesigner/core/BandRules.h"
#include "reportdesigner/core/Formatting.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/BandLayout.h"
#include "reports/model/ReportStreams.h"

#include <QBuffer>

#include <algorithm>
#include <climits>

namespace reportdesigner {

namespace {

// The object flag bit that marks a class a page may hold only once. pageHasOnePerPage tests it
// against the page's objects of the same type and class.
constexpr quint16 kOnePerPage = 0x2000;

// Band types a page may hold many of: the data bands with their headers and
// footers, the group bands and the child band.
bool bandMayRepeat(int type)
{
    return (type >= 4 && type <= 12) || type == 16 || type == 17 || type == reports::btChild;
}

std::vector<TfrView *> selectedViews(TfrPage &page)
{
    std::vector<TfrView *> out;
    for (auto &o : page.Objects)
        if (o->Selected)
            out.push_back(o.get());
    return out;
}

// True when the page already has an object with the same type byte and class name that carries the
// one-per-page flag. The flag is read from the page's object, not from the record being pasted.
bool pageHasOnePerPage(const TfrPage &page, int type, const QString &className)
{
    return std::any_of(page.Objects.begin(), page.Objects.end(), [&](const auto &o) {
        return o->ObjectType == type && o->ClassName() == className && (o->Flags & kOnePerPage);
    });
}

bool pageHasBandType(const TfrPage &page, int bandType)
{
    return std::any_of(page.Objects.begin(), page.Objects.end(), [&](const auto &o) {
        const TfrBandView *b = AsBand(o.get());
        return b && b->GetBandType() == bandType;
    });
}

// The first two fields of a record, read without building the object. Type stays -1 when the
// record is too short to hold them, and PasteClipboard then skips that record.
struct RecordHead {
    int Type = -1;
    QString ClassName;
};

RecordHead headOf(const QByteArray &record)
{
    QBuffer in;
    in.setData(record);
    in.open(QIODevice::ReadOnly);
    try {
        RecordHead head;
        head.Type = reports::ReadStreamByte(in);
        head.ClassName = reports::ReadStreamString(in);
        return head;
    } catch (const reports::StreamReadError &) {
        return {};
    }
}

// Floor division: a scroll offset on the grid.
int gridSteps(int distance, int grid)
{
    // Only called with a positive distance, where integer division truncates just as floor does. A
    // zero or negative grid gives no offset. For example, distance 37 with grid 8 gives 4 steps,
    // which is 32 pixels.
    return grid > 0 ? distance / grid : 0;
}

// Bands pasted onto the page's bands (at the band selected, or at the
// visible top-left) go below the lowest of them, with everything pasted
// along, as it was laid out: lying on another band, a band takes that
// band's objects or gives it its own. Past the page's foot nothing is
// pasted: the refusal, or none.
reports::BandRefusal placePastedBands(DesignController &controller, TfrPage &page, const std::vector<TfrView *> &pasted)
{
    reports::BandRefusal refusal;
    // Only pages of type 0 lay out bands here; every other page type returns the empty refusal.
    if (page.PageType != 0)
        return refusal;
    const auto isPasted = [&](const TfrView *v) { return std::find(pasted.begin(), pasted.end(), v) != pasted.end(); };
    // pastedTop is the highest top among the pasted row bands. reach is the lowest bottom among
    // the page's own row bands, with a negative height counted as zero.
    int pastedTop = INT_MAX, reach = INT_MIN;
    bool onto = false;
    for (const TfrView *v : pasted)
        if (reports::IsRowBand(v))
            pastedTop = std::min(pastedTop, v->Top);
    // No row band among the pasted objects means there is nothing to place.
    if (pastedTop == INT_MAX)
        return refusal;
    for (const auto &o : page.Objects) {
        if (!reports::IsRowBand(o.get()) || isPasted(o.get()))
            continue;
        reach = std::max(reach, o->Top + std::max(o->Height, 0));
        // The overlap test is closed at both ends, so bands that only meet at an edge count as
        // lying on each other.
        for (const TfrView *v : pasted)
            if (reports::IsRowBand(v) && v->Top <= o->Top + std::max(o->Height, 0)
                && o->Top <= v->Top + std::max(v->Height, 0))
                onto = true;
    }
    // Pasted bands clear of all existing bands keep the places they were pasted at.
    if (!onto)
        return refusal;
    // Below the lowest band by a unit: an object on the line between two
    // bands would belong to both.
    const int delta = reach + 1 - pastedTop;
    // Every pasted object moves by the same delta, bands or not, so the pasted layout is kept. For
    // example, existing bands reaching 200 and a pasted top of 120 give a delta of 81, and the top
    // pasted band then starts at 201.
    for (TfrView *v : pasted)
        v->Top += delta;
    // The foot is the surface height, which is three page heights when the height is unlimited.
    const int bottom = controller.SurfaceSize().height();
    for (const TfrView *v : pasted)
        if (reports::IsRowBand(v) && v->Top + std::max(v->Height, 0) > bottom) {
            refusal.reason = reports::BandRefusal::PastPage;
            refusal.band = static_cast<const TfrBandView *>(v);
            break;
        }
    return refusal;
}

} // namespace

DesignerClipboard &DesignerClipboard::Instance()
{
    // A function-local static, made on first use and kept for the run, so every designer shares
    // one clipboard.
    static DesignerClipboard clipboard;
    return clipboard;
}

QByteArray ClipboardRecordOf(TfrView &view)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // The type byte and the class name come first, so headOf and ViewOfClipboardRecord can
    // identify and create the object before reading its body.
    reports::WriteStreamByte(out, view.ObjectType);
    reports::WriteStreamString(out, view.ClassName());
    reports::StreamContext &stream = view.Library().Stream;
    reports::StreamVersionScope keep(stream);
    stream.Version = 25;
    // PreparedMode is cleared on the copied object itself, not on a copy, before it is saved.
    view.PreparedMode = false;
    view.SaveToStream(out);
    return bytes;
}

std::unique_ptr<TfrView> ViewOfClipboardRecord(const QByteArray &record, reports::ReportLibrary &library)
{
    QBuffer in;
    in.setData(record);
    in.open(QIODevice::ReadOnly);
    reports::BuildState &state = library.State;
    // The library's class-error state is saved before reading, so it can be put back as it was
    // when the record fails.
    const bool classError = state.ClassErrorFlag;
    const QString classErrorText = state.ClassErrorText;
    try {
        const int type = reports::ReadStreamByte(in);
        const QString className = reports::ReadStreamString(in);
        std::unique_ptr<TfrView> view = reports::CreateViewOfType(type, className, library);
        if (!view)
            return nullptr;
        reports::StreamVersionScope keep(library.Stream);
        library.Stream.Version = 25;
        view->LoadFromStream(in);
        return view;
    } catch (const reports::EClassNotFound &) {
    } catch (const reports::StreamReadError &) {
    }
    // A record that cannot be pasted is no error of the report.
    state.ClassErrorFlag = classError;
    state.ClassErrorText = classErrorText;
    return nullptr;
}

QByteArray PackClipboardRecords(const std::vector<QByteArray> &records)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (const QByteArray &r : records) {
        // Each record follows its length, written as an integer; UnpackClipboardRecords reads the
        // same framing back.
        reports::WriteStreamInteger(out, static_cast<qint32>(r.size()));
        out.write(r);
    }
    return bytes;
}

std::vector<QByteArray> UnpackClipboardRecords(const QByteArray &bytes)
{
    std::vector<QByteArray> records;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    try {
        // Reads length-prefixed records until the buffer ends. A negative length or a short read
        // discards everything read so far, so a damaged buffer yields no records rather than some
        // of them. An empty buffer gives an empty list.
        while (!in.atEnd()) {
            const qint32 n = reports::ReadStreamInteger(in);
            if (n < 0)
                return {};
            records.push_back(reports::ReadStreamBytes(in, n));
        }
    } catch (const reports::StreamReadError &) {
        return {};
    }
    return records;
}

void CopySelection(DesignController &controller)
{
    TfrPage *page = controller.ShownPage();
    if (!page)
        return;
    DesignerClipboard &clipboard = DesignerClipboard::Instance();
    // A copy always replaces the clipboard's content, so copying with nothing selected empties it.
    clipboard.Clear();
    QImage picture;
    for (TfrView *v : selectedViews(*page)) {
        clipboard.Records.push_back(ClipboardRecordOf(*v));
        // Only the first picture object in list order supplies the image offered beside the
        // records.
        if (auto *p = dynamic_cast<TfrPictureView *>(v); p && picture.isNull())
            picture = p->Picture.image;
    }
    // The system clipboard is set only when at least one record was made; an empty copy leaves it
    // untouched.
    if (clipboard.CanPaste())
        platform::clipboard().setData(QString::fromLatin1(kDesignerClipboardFormat),
                                      PackClipboardRecords(clipboard.Records), picture);
}

void CutSelection(DesignController &controller)
{
    // Without a page or a selection, cut returns before copying, so an empty cut leaves the
    // clipboard as it was.
    if (!controller.ShownPage() || controller.SelectedCount() == 0)
        return;
    CopySelection(controller);
    DeleteSelection(controller);
}

std::vector<TfrView *> PasteClipboard(DesignController &controller, UndoHistory &history, const QPoint &surfaceOrigin)
{
    std::vector<TfrView *> pasted;
    TfrPage *page = controller.ShownPage();
    const DesignerClipboard &clipboard = DesignerClipboard::Instance();
    if (!page || (controller.Restrictions() & drDontCreateObj) || !clipboard.CanPaste())
        return pasted;
    reports::ReportLibrary &library = page->Library();

    // The first selected band in list order, if there is one, gives every pasted object its top.
    TfrBandView *target = nullptr;
    for (auto &o : page->Objects)
        if (o->Selected && AsBand(o.get())) {
            target = AsBand(o.get());
            break;
        }
    const int targetTop = target ? target->Top : 0;
    // Unselecting before anything is added means only the pasted objects end up selected, and
    // AdoptSelection counts them later.
    controller.UnselectAll();

    // A record is skipped when its head cannot be read or when its one-per-page class is already
    // on the page. Both passes use this same test, so they see the same records.
    const auto skipped = [&](const QByteArray &record) {
        const RecordHead head = headOf(record);
        return head.Type < 0 || pageHasOnePerPage(*page, head.Type, head.ClassName);
    };

    // First pass: the top-left of what is pasted.
    int mx = 32767, my = 32767;
    // mx and my start at 32767 and take the least Left and Top of the records that can be read.
    for (const QByteArray &record : clipboard.Records) {
        if (skipped(record))
            continue;
        // The object made here is only measured, and it is destroyed at the end of this block.
        if (std::unique_ptr<TfrView> v = ViewOfClipboardRecord(record, library)) {
            mx = std::min(mx, v->Left);
            my = std::min(my, v->Top);
        }
    }

    const int gridX = controller.Options().GridSize, gridY = gridX;
    // When the surface is scrolled, the offset is the hidden part rounded down to the grid, so the
    // block lands on a grid line at the visible corner. For example, origin (-50,-20) with grid 8
    // gives dx 48 and dy 16.
    const int dx = surfaceOrigin.x() < 0 ? gridX * gridSteps(-surfaceOrigin.x(), gridX) : 0;
    const int dy = surfaceOrigin.y() < 0 ? gridY * gridSteps(-surfaceOrigin.y(), gridY) : 0;
    reports::Report *report = &controller.Report();
    for (const QByteArray &record : clipboard.Records) {
        if (skipped(record))
            continue;
        std::unique_ptr<TfrView> v = ViewOfClipboardRecord(record, library);
        if (!v)
            continue;
        if (report->FindObject(v->Name))
            v->CreateUniqueName();
        v->SetProperty(QStringLiteral("Name"), Variant(v->Name));
        // A band of a type a page holds only once is dropped when the page already has that type.
        // The test comes after naming, so the dropped object was still made and named.
        if (const TfrBandView *band = AsBand(v.get());
            band && !bandMayRepeat(band->GetBandType()) && pageHasBandType(*page, band->GetBandType()))
            continue;
        // Each object keeps its offset from the block's top-left. For example, objects at x 40 and
        // 60, with mx 40 and dx 48, land at 48 and 68.
        v->Left = v->Left + dx - mx;
        // With a target band, every object takes that band's top and loses its vertical offset.
        // placePastedBands may still move them all afterwards.
        v->Top = target ? targetTop : v->Top + dy - my;
        v->Selected = true;
        pasted.push_back(page->Add(std::move(v)));
    }
    // A refusal removes every pasted object from the page again, so the paste is all or nothing.
    // Nothing is then recorded in the undo history.
    if (const reports::BandRefusal refusal = placePastedBands(controller, *page, pasted)) {
        const QString why = BandRefusalText(refusal, controller.Options().Units);
        std::erase_if(page->Objects, [&](const auto &o) { return std::find(pasted.begin(), pasted.end(), o.get()) != pasted.end(); });
        pasted.clear();
        controller.AdoptSelection();
        controller.Host().ShowError(reports::GetResourceText(55206), why);
        return pasted;
    }
    // Band order is restored only after the paste is accepted, once the bands have their final
    // places.
    RestoreBandOrder(*page);
    controller.AdoptSelection();
    // The insertion is recorded with whatever was pasted. The report is marked modified only when
    // the list is not empty.
    history.Record(UndoKind::Inserted, *page, controller.ShownPageIndex(), pasted);
    if (!pasted.empty())
        controller.Report().Modified = true;
    return pasted;
}

} // namespace reportdesigner
