// The edit history and the designer's clipboard: steps of each kind undone
// and redone against the page's serialized bytes, the 100-step limit, steps
// of another page, records that no longer fit the page, and copy, cut and
// paste with their placement and the objects a page takes once.

#include "DesignFixture.h"

#include "platform/gdi/Clipboard.h"
#include "reportdesigner/core/Clipboard.h"
#include "reportdesigner/core/Undo.h"
#include "reports/model/ReportStreams.h"

#include <QBuffer>

using namespace designtest;

namespace {

// Every object of the page in its template record, names and list order
// included: what must come back after an undo.
QByteArray pageBytes(TfrPage &p)
{
    // Each object writes its type byte, its name and its own stream record, in list order. A
    // changed property, a rename or a reordering therefore each change the bytes.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (auto &o : p.Objects) {
        reports::WriteStreamByte(out, o->ObjectType);
        reports::WriteStreamString(out, o->Name);
        o->SaveToStream(out);
    }
    return bytes;
}

class History : public DesignFixture {
public:
    using DesignFixture::add;
    using DesignFixture::page;
    // The page holds Memo1, Line1, Memo2 and Picture1 at indexes 0 to 3, and the tests address
    // them by these indexes.
    History()
    {
        add(gtMemo, 10, 10, 50, 20, "Memo1");
        add(gtLine, 10, 40, 50, 0, "Line1");
        add(gtMemo, 10, 60, 50, 20, "Memo2");
        add(gtPicture, 10, 90, 40, 40, "Picture1");
        start();
    }
    // Returns pointers into the page's list; each stays valid only while its object remains on the
    // page.
    std::vector<TfrView *> objects(std::initializer_list<int> indexes)
    {
        std::vector<TfrView *> out;
        for (int i : indexes)
            out.push_back(page().Objects[i].get());
        return out;
    }
    // Each test owns a fresh history. Record, Undo and Redo take the page and its index, 0
    // throughout here.
    UndoHistory history;
};

// Each kind of step: done, undone, redone, undone again, the page's bytes
// compared at each point; several objects in one step.
TEST_F(History, EachKindRoundTripsUndoRedoUndo)
{
    // Deletes and changes record their objects before the edit, so their old state is kept.
    // Inserts record after it, once the new objects exist. The order step records no objects.
    struct Case {
        const char *name;
        UndoKind kind;
        std::function<std::vector<TfrView *>(History &)> before; // recorded before the edit
        std::function<void(History &)> edit;
        std::function<std::vector<TfrView *>(History &)> after; // recorded after the edit
    };
    const Case cases[] = {
        {"inserted", UndoKind::Inserted, nullptr,
         [](History &h) {
             h.add(gtMemo, 100, 100, 30, 10, "Memo9");
             h.add(gtLine, 100, 120, 30, 0, "Line9");
         },
         [](History &h) { return h.objects({4, 5}); }},
        {"deleted", UndoKind::Deleted, [](History &h) { return h.objects({1, 3}); },
         [](History &h) {
             // Index 3 goes first so that index 1 still names Line1; the other order would shift
             // Picture1 to index 2 first.
             h.page().Delete(3);
             h.page().Delete(1);
         },
         nullptr},
        {"changed", UndoKind::Changed, [](History &h) { return h.objects({0, 2}); },
         [](History &h) {
             h.page().Objects[0]->Left = 77;
             h.page().Objects[2]->Memo = QStringList{"changed"};
             h.page().Objects[2]->FrameTyp = 15;
         },
         nullptr},
        {"order", UndoKind::Reordered, [](History &) { return std::vector<TfrView *>{}; },
         [](History &h) {
             // Moving Memo1 from the front to the back changes only the order, which pageBytes
             // sees through its write order.
             auto first = std::move(h.page().Objects[0]);
             h.page().Objects.erase(h.page().Objects.begin());
             h.page().Objects.push_back(std::move(first));
         },
         nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Trimming back to the four fixture objects and clearing the history keep each case
        // independent of the one before.
        while (page().Objects.size() > 4)
            page().Delete(4);
        history.Clear();
        const QByteArray start = pageBytes(page());
        // Record returns whether a step was stored.
        if (k.before)
            ASSERT_TRUE(history.Record(k.kind, page(), 0, k.before(*this)));
        k.edit(*this);
        if (k.after)
            ASSERT_TRUE(history.Record(k.kind, page(), 0, k.after(*this)));
        const QByteArray done = pageBytes(page());
        ASSERT_NE(done, start);
        // Undo, redo and undo must each land on the exact bytes, names and order included. After
        // the second undo the step sits on the redo side only.
        ASSERT_TRUE(history.Undo(page(), 0));
        EXPECT_EQ(pageBytes(page()), start);
        ASSERT_TRUE(history.Redo(page(), 0));
        EXPECT_EQ(pageBytes(page()), done);
        ASSERT_TRUE(history.Undo(page(), 0));
        EXPECT_EQ(pageBytes(page()), start);
        EXPECT_FALSE(history.CanUndo());
        EXPECT_TRUE(history.CanRedo());
    }
}

// A sequence of edits, then all undone and all redone: each step's
// snapshot comes back in turn.
TEST_F(History, UndoAndRedoWalkBackAndForthThroughASequence)
{
    std::vector<QByteArray> snapshots{pageBytes(page())};
    // Records before or after the edit according to recordAfter, then pushes the page's bytes, so
    // snapshots[i] is the page after i steps.
    const auto step = [&](UndoKind kind, std::vector<TfrView *> before, const std::function<void()> &edit,
                          bool recordAfter = false) {
        if (!recordAfter)
            history.Record(kind, page(), 0, before);
        edit();
        // After an insert the new object is the last in the list.
        if (recordAfter)
            history.Record(kind, page(), 0, {page().Objects.back().get()});
        snapshots.push_back(pageBytes(page()));
    };
    step(UndoKind::Inserted, {}, [&] { add(gtMemo, 200, 10, 40, 20, "Memo3"); }, true);
    step(UndoKind::Changed, objects({0, 4}), [&] {
        static_cast<TfrMemoView *>(page().Objects[0].get())->Font.Style |= 2;
        page().Objects[4]->FrameTyp = 15;
    });
    step(UndoKind::Changed, objects({0, 1, 2}), [&] {
        for (int i : {0, 1, 2})
            page().Objects[i]->Left = 0;
    });
    step(UndoKind::Reordered, {}, [&] { std::swap(page().Objects[1], page().Objects[3]); });
    step(UndoKind::Deleted, objects({2}), [&] { page().Delete(2); });
    // Five steps make six snapshots. Undoing walks from snapshots[4] down to [0], and redoing
    // climbs back to [5].
    const int n = static_cast<int>(snapshots.size()) - 1;
    for (int i = n - 1; i >= 0; --i) {
        ASSERT_TRUE(history.Undo(page(), 0));
        EXPECT_EQ(pageBytes(page()), snapshots[i]) << "after undo to step " << i;
    }
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(history.Redo(page(), 0));
        EXPECT_EQ(pageBytes(page()), snapshots[i]) << "after redo to step " << i;
    }
}

TEST_F(History, TheHundredAndFirstStepDropsTheOldest)
{
    TfrView *memo = page().Objects[0].get();
    std::vector<QByteArray> snapshots{pageBytes(page())};
    // 101 changes of Left, each recorded before it is made, so snapshots[i] holds Left = i.
    for (int i = 1; i <= 101; ++i) {
        history.Record(UndoKind::Changed, page(), 0, {memo});
        memo->Left = i;
        snapshots.push_back(pageBytes(page()));
    }
    // With only 100 steps kept, the one holding the original state is gone, so 100 undos stop at
    // Left = 1, which is snapshots[1].
    EXPECT_EQ(history.UndoSteps().Length(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(history.Undo(page(), 0));
    EXPECT_FALSE(history.CanUndo());
    // The state after the first step, not the one before it.
    EXPECT_EQ(pageBytes(page()), snapshots[1]);
}

TEST_F(History, AStepOfAnotherPageWaits)
{
    history.Record(UndoKind::Changed, page(), 0, objects({0}));
    // Undo asks for page 1 while the step belongs to page 0; it returns false and leaves the step
    // waiting for its own page.
    EXPECT_FALSE(history.Undo(page(), 1));
    EXPECT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(History, ObjectsMarkedNotToBeRecordedAreLeftOut)
{
    // This flag bit marks the object as one the history does not record.
    page().Objects[1]->Flags |= 0x4000;
    // A step whose only object is left out is not stored at all, and Record returns false.
    EXPECT_FALSE(history.Record(UndoKind::Changed, page(), 0, objects({1})));
    EXPECT_FALSE(history.CanUndo());
    // With Memo1 and Line1 the step keeps a single record, Memo1's, identified by its ID.
    ASSERT_TRUE(history.Record(UndoKind::Deleted, page(), 0, objects({0, 1})));
    ASSERT_EQ(history.UndoSteps().Last().Records.size(), 1u);
    EXPECT_EQ(history.UndoSteps().Last().Records[0].ID, page().Objects[0]->ID);
}

// Switching undo off forgets the history; a step whose objects went while
// nothing was recorded (a page cleared by its type change, a build that
// reloaded new objects) is skipped, not applied to whatever stands there.
TEST_F(History, StepsThatNoLongerFitThePageAreSkipped)
{
    history.Record(UndoKind::Changed, page(), 0, objects({0}));
    // Disabling empties the history and makes Record refuse steps until it is enabled again.
    history.SetDisabled(true);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Record(UndoKind::Changed, page(), 0, objects({0})));
    history.SetDisabled(false);

    // Recorded, then the page cleared behind the history's back.
    add(gtMemo, 5, 5, 5, 5, "Memo7");
    history.Record(UndoKind::Inserted, page(), 0, {page().Objects.back().get()});
    history.Record(UndoKind::Changed, page(), 0, objects({2}));
    // Clear removes the objects both steps refer to, and a new line takes their place.
    page().Clear();
    add(gtLine, 1, 2, 3, 4, "Other");
    const QByteArray other = pageBytes(page());
    // Both undos report success, yet the bytes stay those of the cleared page: neither step
    // touches what now stands there.
    EXPECT_TRUE(history.Undo(page(), 0));
    EXPECT_TRUE(history.Undo(page(), 0));
    EXPECT_EQ(pageBytes(page()), other);
}

// ---------------------------------------------------------------------------
// The clipboard

class Clip : public History {
protected:
    Clip()
    {
        // The designer clipboard is one shared instance, so it is emptied on entering and leaving
        // each test to keep records from passing between tests.
        DesignerClipboard::Instance().Clear();
        // The memory clipboard serves as the system text clipboard for as long as the fixture
        // lives.
        clipboardGuard = std::make_unique<platform::ScopedService<platform::TextClipboard>>(system);
    }
    ~Clip() override { DesignerClipboard::Instance().Clear(); }
    void select(std::initializer_list<int> indexes)
    {
        // UnselectAll drops the old selection, and AdoptSelection then reads the objects' Selected
        // flags into the controller.
        controller->UnselectAll();
        for (int i : indexes)
            page().Objects[i]->Selected = true;
        controller->AdoptSelection();
    }
    platform::MemoryClipboard system;
    std::unique_ptr<platform::ScopedService<platform::TextClipboard>> clipboardGuard;
};

TEST_F(Clip, ATextObjectsRecordBeginsWithTypeAndClassName)
{
    select({0});
    CopySelection(*controller);
    ASSERT_EQ(DesignerClipboard::Instance().Records.size(), 1u);
    const QByteArray record = DesignerClipboard::Instance().Records[0];
    // A record opens with a fixed three-byte header, then the class name and a zero byte.
    const QByteArray prefix = QByteArray::fromHex("000b00") + "TfrMemoView" + QByteArray(1, '\0');
    EXPECT_EQ(record.left(prefix.size()), prefix);
    // The object's own record follows.
    QByteArray own;
    QBuffer out(&own);
    out.open(QIODevice::WriteOnly);
    page().Objects[0]->SaveToStream(out);
    // The rest of the record is exactly what SaveToStream writes for the object.
    EXPECT_EQ(record.mid(prefix.size()), own);
    // The system clipboard holds the same records under the designer's format.
    const auto packed = UnpackClipboardRecords(system.data(QString::fromLatin1(kDesignerClipboardFormat)));
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0], record);
}

TEST_F(Clip, ACopiedPictureGoesToTheSystemClipboardAsAPicture)
{
    auto *picture = static_cast<TfrPictureView *>(page().Objects[3].get());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A bitmap picture in the selection puts its 4 by 3 image on the system clipboard, even when a
    // memo is selected with it.
    picture->Picture.kind = reports::ReportPicture::Bitmap;
    picture->Picture.image = image;
    select({0, 3});
    CopySelection(*controller);
    EXPECT_EQ(system.image().size(), QSize(4, 3));
}

TEST_F(Clip, CutThenUndoPutsTheObjectsBackAtTheirPlaces)
{
    const QByteArray before = pageBytes(page());
    select({1, 3});
    // The host's deletion callback records the step while the objects about to go are still on the
    // page. The cut leaves Memo1 and Memo2 and an empty selection.
    host.onDeletion = [this](const std::vector<TfrView *> &going) {
        history.Record(UndoKind::Deleted, page(), 0, going);
    };
    CutSelection(*controller);
    EXPECT_EQ(page().Objects.size(), 2u);
    EXPECT_EQ(controller->SelectedCount(), 0);
    ASSERT_TRUE(history.Undo(page(), 0));
    EXPECT_EQ(pageBytes(page()), before);
    // Undo restores the page but not the clipboard, which still holds both records.
    EXPECT_EQ(DesignerClipboard::Instance().Records.size(), 2u);
}

TEST_F(Clip, PastePlacesAtTheVisibleTopLeftOnTheGrid)
{
    struct Case {
        const char *name;
        QPoint origin;
        QPoint expected; // of the top-left object
    };
    // Objects copied at (10, 10) and (10, 40): mx = 10, my = 10.
    const Case cases[] = {{"not scrolled", QPoint(0, 0), QPoint(0, 0)},
                          {"scrolled 100 right and 30 down, grid 8", QPoint(-100, -30), QPoint(96, 24)},
                          {"scrolled by whole steps", QPoint(-16, -8), QPoint(16, 8)}};
    select({0, 1});
    CopySelection(*controller);
    controller->Options().GridSize = 8;
    // An origin of (-100, -30) shows page point (100, 30), which the grid of 8 lowers to (96, 24);
    // (16, 8) already lies on the grid. The second object keeps its 30-pixel offset from the
    // first.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each pass pastes another copy, and that copy becomes the selection.
        const auto pasted = PasteClipboard(*controller, history, k.origin);
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ(QPoint(pasted[0]->Left, pasted[0]->Top), k.expected);
        EXPECT_EQ(QPoint(pasted[1]->Left, pasted[1]->Top), k.expected + QPoint(0, 30));
        EXPECT_EQ(controller->SelectedCount(), 2);
    }
}

TEST_F(Clip, PasteRenamesDuplicatesAndTakesASelectedBandsTop)
{
    select({0, 1});
    CopySelection(*controller);
    TfrBandView *band = addBand(reports::btMasterData, 300, 40);
    controller->UnselectAll();
    band->Selected = true;
    controller->AdoptSelection();
    // With a band selected, each pasted object takes the band's top, 300, and gets a new name
    // because Memo1 and Line1 are already on the page.
    const auto pasted = PasteClipboard(*controller, history);
    ASSERT_EQ(pasted.size(), 2u);
    for (TfrView *v : pasted) {
        EXPECT_EQ(v->Top, 300);
        EXPECT_NE(v->Name, "Memo1");
        EXPECT_NE(v->Name, "Line1");
        EXPECT_FALSE(v->Name.isEmpty());
    }
    // Recorded as inserted: one undo takes both away.
    const int firstID = pasted[0]->ID, secondID = pasted[1]->ID;
    // The paste is one Inserted step: a single undo removes both copies and leaves the four
    // objects and the band.
    ASSERT_TRUE(history.Undo(page(), 0));
    EXPECT_EQ(page().FindObjectByID(firstID), -1);
    EXPECT_EQ(page().FindObjectByID(secondID), -1);
    EXPECT_EQ(page().Objects.size(), 5u);
}

// A band a page holds once is dropped when the page has one; data bands and
// child bands may repeat; the rest is pasted.
TEST_F(Clip, BandsAPageHoldsOnceAreDroppedWhenPresent)
{
    // The page is rebuilt with a page header, a master data band, a child band and a memo, and all
    // four are copied.
    page().Clear();
    addBand(reports::btPageHeader, 0, 40);
    addBand(reports::btMasterData, 60, 20);
    addBand(reports::btChild, 100, 20);
    add(gtMemo, 10, 10, 50, 20, "Memo1");
    select({0, 1, 2, 3});
    CopySelection(*controller);
    const auto pasted = PasteClipboard(*controller, history);
    std::vector<int> types;
    int memos = 0;
    for (TfrView *v : pasted) {
        if (const TfrBandView *b = AsBand(v))
            types.push_back(b->GetBandType());
        else
            ++memos;
    }
    // Pasting onto the same page drops the page header, which the page already has; the data and
    // child bands and the memo come in.
    EXPECT_EQ(types, (std::vector<int>{reports::btMasterData, reports::btChild}));
    EXPECT_EQ(memos, 1);
    // The bands stay first in the list.
    for (size_t i = 0; i < page().Objects.size(); ++i)
        if (i > 0 && IsBand(page().Objects[i].get()))
            EXPECT_TRUE(IsBand(page().Objects[i - 1].get())) << i;
}

TEST_F(Clip, AOnePerPageObjectIsSkippedSilently)
{
    select({0});
    CopySelection(*controller);
    // The flag bit, set on the original after copying, marks it as one per page. Because the page
    // holds it, the paste returns nothing and records no step.
    page().Objects[0]->Flags |= 0x2000;
    EXPECT_TRUE(PasteClipboard(*controller, history).empty());
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(Clip, NoPasteWhenCreatingIsRestricted)
{
    select({0});
    CopySelection(*controller);
    // With drDontCreateObj in force, the paste adds nothing.
    controller->SetRestrictions(drDontCreateObj);
    EXPECT_TRUE(PasteClipboard(*controller, history).empty());
}

// The clipboard outlives the designer: copy, close, open another, paste.
TEST_F(Clip, CopyCloseReopenPaste)
{
    select({0, 2});
    CopySelection(*controller);
    // Destroying the controller closes the first designer; the clipboard instance keeps its
    // records.
    controller.reset();
    reports::ReportLibrary otherLib;
    TfrReport other(otherLib);
    other.Pages.push_back(std::make_unique<TfrPage>(otherLib));
    // The second report gets its own library and an empty page, and the library's current report
    // points at it until it is cleared at the end.
    otherLib.State.CurrentReport = &other;
    RecordingHost otherHost;
    DesignController second(other, otherHost, true);
    UndoHistory secondHistory;
    const auto pasted = PasteClipboard(second, secondHistory);
    ASSERT_EQ(pasted.size(), 2u);
    // The new page has no objects, so the names are kept, and the 50-pixel gap between Memo1 and
    // Memo2 survives.
    EXPECT_EQ(pasted[0]->Name, "Memo1");
    EXPECT_EQ(pasted[1]->Name, "Memo2");
    EXPECT_EQ(pasted[1]->Top - pasted[0]->Top, 50);
    // Pasted objects belong to the library of the report they land in.
    EXPECT_EQ(&pasted[0]->Library(), &otherLib);
    // Cleared before the locals are destroyed in reverse order, other before otherLib, so the
    // library never points at a destroyed report.
    otherLib.State.CurrentReport = nullptr;
}

TEST(ClipboardRecords, DamagedRecordsPasteNothing)
{
    reports::ReportLibrary lib;
    // A record holding the header and no class name gives no object.
    EXPECT_EQ(ViewOfClipboardRecord(QByteArray::fromHex("000b00"), lib), nullptr);
    // An add-in class nobody registered.
    EXPECT_EQ(ViewOfClipboardRecord(QByteArray::fromHex("0a0300") + "Foo" + QByteArray(1, '\0'), lib), nullptr);
    EXPECT_FALSE(lib.State.ClassErrorFlag);
    // A malformed packed buffer unpacks to no records at all, not to a partial list.
    EXPECT_TRUE(UnpackClipboardRecords(QByteArray::fromHex("10000000ab")).empty());
}

} // namespace
