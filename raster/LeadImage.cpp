// The imaging control's core: state, error convention, loads, save, the
// image operations and the published properties.

#include "raster/LeadImage.h"

#include "platform/imaging/ImagingErrors.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace raster {

namespace img = platform::imaging;

namespace {

// The control whose library operation is running. statusCallback reads it, because the library
// calls that without a control; pushActive and popActive set it and put the previous one back.
TLEADImage *activeImage = nullptr;
// Set when progress events are switched off during an operation (SetProperty). The next status
// callback, load block or save progress call turns it into aborted and answers failure.
bool abortRequested = false;
// Raised once an abort has been honoured; cleared when a load, save or processing starts, and read
// by EndProcessing and loadCommon to undo or drop the result.
bool aborted = false;

// The published properties other than the class library's own and the
// events, with the values the control starts with (a name not listed
// starts at 0).
const QStringList &publishedNames()
{
    // One string split on blanks; each name becomes a key of the property map, so SetProperty
    // refuses any name that is not listed.
    static const QStringList names = QStringLiteral(
        "AutoAnimate AutoAnimationLoop AutoFloater AutoRepaint AutoScroll AutoSetRects AutoSize BackColor "
        "BackErase BackgroundImageHeight BackgroundImageLeft BackgroundImageTop BackgroundImageWidth "
        "BitonalScaling BitmapDataPath CenterImage DataField DataLoadBits DataSaveBits DataSaveFormat "
        "DataSaveQuality DataSource DropAutoLoad DropFilesAllowed DrawMode DrawFillColor DrawFillStyle "
        "DrawPenColor DrawPenStyle DrawPenWidth DrawPersistence EffectDelay EffectGrain EnableFloater "
        "EnableMethodErrors EnableProgressEvent EnableZoomInRect FrameColor FrameInnerHiliteColor "
        "FrameInnerShadowColor FrameInnerStyle FrameInnerThickness FrameOuterHiliteColor FrameOuterShadowColor "
        "FrameOuterStyle FrameOuterThickness FrameThickness GradientEndColor GradientStartColor GradientSteps "
        "GradientStyle HScrollStep MagGlassPaintPalette MagGlassBitonalScaling MagGlassPaintDither "
        "MagGlassPaintScaling MagGlassPointer PaintContrast PaintDither PaintEffect PaintGamma PaintIntensity "
        "PaintMaxPasses PaintNotificationDelay PaintPalette PaintRgnOnly PaintScaling PaintSizeMode "
        "PaintSizeUseDPI PaintWhileLoad PaintZoomFactor PanWinBitonalScaling PanWinHeight PanWinIcon "
        "PanWinPaintPalette PanWinPaintDither PanWinPaintScaling PanWinPointer PanWinRectColor PanWinSysMenu "
        "PanWinTitle PanWinWidth PanWinX PanWinY PatternBackColor PatternForeColor PatternStyle ReadOnly "
        "RefBitmap ShadowColor ShadowXDepth ShadowYDepth ShapeLeft ShapeTop ShapeWidth ShapeHeight "
        "ShapeBackgroundStyle ShapeBorderColor ShapeBorderStyle ShapeBorderThickness ShapeInnerBandHiliteColor "
        "ShapeInnerBandShadowColor ShapeInnerBandStyle ShapeInnerBandThickness ShapeOuterBandHiliteColor "
        "ShapeOuterBandShadowColor ShapeOuterBandStyle ShapeOuterBandThickness TextAlign TextAngle TextLeft "
        "TextTop TextWidth TextHeight TextFont TextStyle TextWordWrap TextHiliteColor TransitionEffect "
        "TransitionStyle Transparent TransparentColor UseTransparentColor VScrollStep WandColor WandSize "
        "EnableKeyboard EnableScroll PDFXResolution PDFYResolution PDFDisplayDepth PDFTextAlpha "
        "PDFGraphicsAlpha PDFUseLibFonts RasterizeViewportWidth RasterizeViewportHeight RasterizeViewMode "
        "EnableOLEDragMethod EffectSpeed EffectCycles")
                                          .split(QLatin1Char(' '));
    return names;
}

// Every listed name starts at 0, and the table then overrides some of them; a later entry for the
// same name would win.
std::map<QString, QVariant> initialValues()
{
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);
    std::map<QString, QVariant> v;
    for (const QString &name : publishedNames())
        v[name] = 0;
    const std::pair<const char *, QVariant> set[] = {
        {"AutoFloater", true}, {"AutoRepaint", true}, {"AutoScroll", true}, {"AutoSetRects", true},
        {"BackColor", QVariant::fromValue(qRgb(240, 240, 240))}, {"DataLoadBits", 24}, {"DataSaveBits", 24},
        {"DataSaveFormat", 5}, {"DataSaveQuality", -1}, {"DropAutoLoad", true}, {"DrawPenWidth", 1},
        {"EffectGrain", 5}, {"EnableMethodErrors", true}, {"EnableZoomInRect", true},
        {"FrameInnerHiliteColor", white}, {"FrameOuterHiliteColor", white}, {"FrameInnerShadowColor", grey},
        {"FrameOuterShadowColor", grey}, {"GradientStartColor", qRgb(0, 0, 255)}, {"GradientSteps", 16},
        {"GradientStyle", 1000}, {"HScrollStep", 10}, {"VScrollStep", 10}, {"MagGlassPaintScaling", psResample},
        {"PaintEffect", 1000}, {"TransitionEffect", 1000}, {"PaintGamma", 100}, {"PaintMaxPasses", 1},
        {"PaintZoomFactor", 100}, {"PanWinWidth", 150}, {"PanWinHeight", 150}, {"PanWinPaintScaling", psResample},
        {"PanWinRectColor", 255}, {"PanWinSysMenu", true}, {"PanWinTitle", QStringLiteral("Pan Window")},
        {"ShapeInnerBandHiliteColor", white}, {"ShapeOuterBandHiliteColor", white},
        {"ShapeInnerBandShadowColor", grey}, {"ShapeOuterBandShadowColor", grey}, {"TextHiliteColor", white},
        {"EnableKeyboard", true}, {"EnableScroll", true}, {"PDFXResolution", 96}, {"PDFYResolution", 96},
        {"PDFDisplayDepth", 24}, {"PDFTextAlpha", 4}, {"PDFGraphicsAlpha", 1}, {"PDFUseLibFonts", -1},
        {"RasterizeViewportWidth", 640}, {"RasterizeViewportHeight", 480}, {"RasterizeViewMode", 1},
    };
    for (const auto &[name, value] : set)
        v[QString::fromLatin1(name)] = value;
    return v;
}

// True when v lies in any of the closed ranges, bounds included.
bool inRanges(int v, std::initializer_list<std::pair<int, int>> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [v](auto r) { return v >= r.first && v <= r.second; });
}

// The codes that PaintEffect and TransitionEffect accept: 2554 passes, while 2555 and 1002 do not.
bool isEffectCode(int v)
{
    return inRanges(v, {{1000, 1001}, {2000, 2554}, {3000, 3005}, {4000, 4029}, {5000, 5263}, {6000, 6525},
                        {7000, 7263}, {8000, 8259}, {9000, 9001}, {10000, 10003}, {11000, 11006},
                        {12000, 12009}, {13000, 13007}, {14000, 14007}, {15000, 15035}, {16000, 16035}});
}

// The codes that GradientStyle accepts, by the same inclusive ranges.
bool isGradientCode(int v)
{
    return inRanges(v, {{1000, 1015}, {2000, 2007}, {3000, 3001}, {4000, 4001}, {5000, 5007}});
}

} // namespace

TLEADImage::TLEADImage(QObject *owner) : Owner(owner), properties_(initialValues())
{
}

TLEADImage::~TLEADImage()
{
    // A control freed inside its own operation leaves the stack as it was.
    if (statusInstalled_)
        popActive();
}

TLEADImage *TLEADImage::ActiveImage()
{
    return activeImage;
}

bool TLEADImage::AbortRequested()
{
    return abortRequested;
}

bool TLEADImage::Aborted()
{
    return aborted;
}

// ---- error convention ---------------------------------------------------------------

void TLEADImage::Raise(const QString &message, int code, ELEADImageError::Kind kind)
{
    throw ELEADImageError(message, code, kind);
}

// LastError always takes the code. A failure raises only when the caller asks and
// EnableMethodErrors is on; otherwise the code is returned for the caller to test. The struct-size
// error is reported under its other code.
int TLEADImage::CheckResult(const QString &name, int code, bool raise)
{
    if (code == img::ERROR_INV_STRUCT_SIZE)
        code = img::ERROR_STRUCT_SIZE_REPORTED;
    LastError = code;
    if (code != img::SUCCESS && EnableMethodErrors() && raise)
        Raise(QStringLiteral("%1 \nError code: %2\n%3: %4 ").arg(Name).arg(code).arg(name, img::errorText(code)), code);
    return code;
}

// Raises whatever EnableMethodErrors says.
void TLEADImage::RaiseError(const QString &name, int code)
{
    LastError = code;
    Raise(QStringLiteral("%1 \nError code: %2\n%3: %4 ").arg(Name).arg(code).arg(name, img::errorText(code)), code);
}

// Refuses a new operation while the window animates, while pixels are lent (an operation in
// progress or GetBitmapDC), or while a status callback is installed; the last two raise with code
// 0.
void TLEADImage::CheckBusy()
{
    if (window().animating())
        RaiseError(QStringLiteral("Animation"), img::ERROR_FEATURE_NOT_SUPPORTED);
    if (lent_ || statusInstalled_)
        RaiseError(QStringLiteral("Processing Not allowed"), 0);
}

// The busy state is always checked. A non-success code raises only when there is no bitmap;
// otherwise it clears LastError.
void TLEADImage::CheckImage(const QString &name, int code)
{
    CheckBusy();
    if (code == img::SUCCESS)
        return;
    if (!HasBitmap) {
        LastError = img::ERROR_NO_BITMAP;
        Raise(QStringLiteral("%1 \n%2: Image Not allocated.").arg(Name, name), img::ERROR_NO_BITMAP);
    }
    LastError = img::SUCCESS;
}

void TLEADImage::RaiseInvalidValue(const QString &name)
{
    LastError = img::ERROR_INV_PARAMETER;
    Raise(QStringLiteral("%1 \n %2: Invalid value passed.").arg(Name, name), img::ERROR_INV_PARAMETER);
}

// ---- callbacks -------------------------------------------------------------------------

void TLEADImage::pushActive()
{
    // Each control saves only one predecessor: a second push by the same control before its pop
    // overwrites it, so pushes and pops must pair up.
    previousActive_ = activeImage;
    activeImage = this;
}

void TLEADImage::popActive()
{
    activeImage = previousActive_;
    previousActive_ = nullptr;
}

// statusInstalled_ makes CheckBusy refuse new operations until removeStatus.
void TLEADImage::installStatus()
{
    statusInstalled_ = true;
    pushActive();
}

void TLEADImage::removeStatus()
{
    popActive();
    statusInstalled_ = false;
}

// Answers the library's progress calls. With no active control it marks the work aborted but lets
// it go on. With progress events on it only reports the percent. With them off, a pending abort
// request is answered once with failure, which stops the library.
int TLEADImage::statusCallback(int percent)
{
    TLEADImage *active = activeImage;
    if (!active) {
        abortRequested = false;
        aborted = true;
        return img::SUCCESS;
    }
    if (active->EnableProgressEvent()) {
        if (active->OnStatus)
            active->OnStatus(*active, percent);
        return img::SUCCESS;
    }
    if (abortRequested) {
        abortRequested = false;
        aborted = true;
        return img::FAILURE;
    }
    return img::SUCCESS;
}

// ---- file information and loads -----------------------------------------------------

void TLEADImage::takeInfo(const img::FileInfo &info)
{
    // Copies the library's record into the Info properties; any GIF whose page count is not 1
    // counts as animated, 0 included.
    InfoFormat = info.format;
    InfoWidth = info.width;
    InfoHeight = info.height;
    InfoBits = info.bits;
    InfoText = info.text.left(19); // the record's 20 characters
    InfoTotalPages = info.totalPages;
    InfoXRes = info.xResolution;
    InfoYRes = info.yResolution;
    InfoExtra = info.extra;
    InfoAnimated = info.format == img::FILE_GIF && info.totalPages != 1;
}

// InfoPage keeps the asked page on failure and takes the page the library reports on success; when
// the call fails, the other Info values keep their earlier values.
int TLEADImage::GetFileInfo(const QString &fileName, int page)
{
    InfoPage = page;
    img::FileInfo info;
    const int r = img::library().fileInfo(fileName, page, info);
    if (r == img::SUCCESS) {
        takeInfo(info);
        InfoPage = info.page;
    }
    return CheckResult(QStringLiteral("GetFileInfo"), r, true);
}

// Leaves no list and no current bitmap; hasList_ false is what makes BitmapListCount raise.
void TLEADImage::dropList()
{
    list_.clear();
    hasList_ = false;
    BitmapListIndex = 0;
    if (HasBitmap) {
        Bitmap = {};
        HasBitmap = false;
    }
}

void TLEADImage::ClearImage()
{
    CheckBusy();
    dropList();
    ImageEvent(1);
}

// The library calls this for each block of rows. Once pagesWanted_ pages have ended it answers
// ERROR_LOAD_ENOUGH, which loadCommon takes as success. A block that starts a picture appends it
// to the list and makes it current; a block that ends one counts the page.
int TLEADImage::loadBlock(const img::Bitmap &image, int firstRow, int rows, unsigned flags)
{
    int answer = img::SUCCESS;
    if (pagesDone_ >= pagesWanted_)
        answer = img::ERROR_LOAD_ENOUGH;
    else {
        rowCounter_ += rows;
        // The first block of a page restarts the row count, undoing the addition above.
        if ((flags & img::BLOCK_FIRST_ROW) && firstRow == 0) {
            if (OnStatus && EnableProgressEvent())
                OnStatus(*this, 0);
            rowCounter_ = rows;
        }
        const bool paintWhileLoad = Property(QStringLiteral("PaintWhileLoad")).toBool();
        // All bits of the start mask must be set, not just any one of them.
        if ((flags & img::BLOCK_IMAGE_START) == img::BLOCK_IMAGE_START) {
            HasBitmap = true;
            Bitmap = image;
            list_.push_back(image);
            if (!paintWhileLoad)
                PaletteUpdatePending = true;
            else if (LoadImageStarted)
                LoadImageStarted(*this, image);
        }
        if ((flags & img::BLOCK_IMAGE_END) == img::BLOCK_IMAGE_END) {
            ++pagesDone_;
            if (OnFilePage)
                OnFilePage(*this);
        }
        // Progress is rounded to the nearest percent: 150 rows of 400 give (15000 + 200) / 400 =
        // 38.
        if (OnStatus && EnableProgressEvent() && image.height > 0)
            OnStatus(*this, static_cast<int>((rowCounter_ * 100LL + image.height / 2) / image.height));
        if (paintWhileLoad && LoadRowsArrived)
            LoadRowsArrived(*this, image, firstRow, rows, (flags & img::BLOCK_BOTTOM_UP) != 0);
    }
    LastError = answer;
    // A pending abort request overrides the answer after LastError has been set, and this stops
    // the load.
    if (abortRequested) {
        abortRequested = false;
        aborted = true;
        return img::FAILURE;
    }
    return answer;
}

// Called by the library during a load; it also makes this control the active one. With no handler,
// a disabled one, or LoadInfo[2] left at 0, it answers 0 and leaves the request as it was.
int TLEADImage::loadInfo(img::LoadInfoRequest &request)
{
    activeImage = this;
    if (!OnLoadInfo || !EnableLoadInfo)
        return 0;
    OnLoadInfo(*this);
    if (LoadInfo[2] == 0)
        return 0;
    // The library's words 1 to 8 take the control's values in this order.
    static constexpr int order[8] = {3, 6, 4, 1, 7, 8, 5, 2};
    for (int i = 0; i < 8; ++i)
        request.words[static_cast<std::size_t>(i + 1)] = static_cast<std::uint32_t>(LoadInfo[order[i] - 1]);
    // The palette goes in from word 9 on only when LoadInfo[1] carries the palette flag.
    if (LoadInfo[1] & img::LOAD_INFO_PALETTE)
        std::copy(LoadInfoPalette.begin(), LoadInfoPalette.end(), request.words.begin() + 9);
    return img::SUCCESS;
}

// The shared load. It clears the image (raising if busy), makes this control active and installs
// its load-info callback, reads the file's information, then loads while loadBlock receives the
// rows. Whatever happens, the previous callback and active control are put back and BitmapChanged
// is raised; a failure or an abort leaves no list.
int TLEADImage::loadCommon(const QString &, const QString &fileName, const img::LoadRequest &request)
{
    ClearImage();
    loading_ = true;
    int r = img::SUCCESS;
    // Asking for 0 pages loads nothing but still reports the cleared image as changed.
    if (request.pages == 0) {
        loading_ = false;
        BitmapChanged();
        dataLinkModified();
        LastError = r;
        return r;
    }
    pushActive();
    img::LoadInfoCallback previousLoadInfo =
        img::library().setLoadInfoCallback([this](img::LoadInfoRequest &q) { return loadInfo(q); });
    img::FileInfo info;
    // A negative page asks for the information of page 0.
    r = img::library().fileInfo(fileName, std::max(0, request.page), info);
    if (r == img::SUCCESS) {
        takeInfo(info);
        hasList_ = true;
        list_.clear();
        window().resetDisplay();
        aborted = false;
        rowCounter_ = 0;
        statusInstalled_ = false;
        // -1 asks for every page the file reports: a file of 5 pages gives pagesWanted_ 5.
        pagesWanted_ = request.pages == -1 ? info.totalPages : request.pages;
        pagesDone_ = 0;
        img::LoadRequest asked = request;
        // Passes apply only when the picture is painted while it loads.
        if (Property(QStringLiteral("PaintWhileLoad")).toBool())
            asked.passes = Passes;
        r = img::library().loadFile(fileName, asked, [this](const img::Bitmap &b, int first, int rows,
                                                              unsigned flags) {
            return loadBlock(b, first, rows, flags);
        });
        if (r == img::ERROR_LOAD_ENOUGH)
            r = img::SUCCESS;
        if (aborted) {
            dropList();
            BitmapChanged();
        } else if (r == img::SUCCESS) {
            BitmapListIndex = 0;
            HasBitmap = !list_.empty();
            if (HasBitmap)
                Bitmap = list_.front();
        }
    }
    loading_ = false;
    popActive();
    // Restored after popActive, in the reverse order of setting up.
    img::library().setLoadInfoCallback(std::move(previousLoadInfo));
    if (r != img::SUCCESS)
        dropList();
    BitmapChanged();
    dataLinkModified();
    LastError = r;
    return r;
}

int TLEADImage::Load(const QString &fileName, int bits, int page, int pages)
{
    // Reports image event 5 whether or not the load succeeded.
    const int r = loadCommon(QStringLiteral("Load"), fileName, img::LoadRequest{bits, page, pages, std::nullopt});
    ImageEvent(5);
    return r;
}

int TLEADImage::LoadFileTile(const QString &fileName, int bits, int page, int pages, int col, int row, int width,
                             int height)
{
    // The window goes to the library as it is given, not clipped.
    const int r = loadCommon(QStringLiteral("LoadFileTile"), fileName,
                             img::LoadRequest{bits, page, pages, QRect(col, row, width, height)});
    ImageEvent(5);
    return r;
}

// CheckImage with SUCCESS only checks that the control is not busy. The status callback is
// installed around the library call so that statusCallback finds this control. On success, the one
// loaded picture replaces the whole list. All state is settled before CheckResult, which may
// raise.
int TLEADImage::LoadResize(const QString &fileName, int width, int height, int, int bits)
{
    CheckImage(QStringLiteral("LoadResize"), img::SUCCESS);
    ClearImage();
    Bitmap = {};
    installStatus();
    img::Bitmap loaded;
    // A bi-level picture reduced as the control's bitonal scaling paints it.
    const int bitonal = Property(QStringLiteral("BitonalScaling")).toInt();
    const img::BitonalScaling scaling = bitonal == btsFavorBlack    ? img::BitonalScaling::FavorBlack
                                        : bitonal == btsScaleToGray ? img::BitonalScaling::ScaleToGray
                                                                    : img::BitonalScaling::Normal;
    // A non-empty LoadResizeNeeded loads only that part of the picture.
    int r = LoadResizeNeeded.isEmpty()
                ? img::library().loadResize(fileName, width, height, bits, loaded, &TLEADImage::statusCallback, {},
                                            scaling)
                : img::library().loadResizedPart(fileName, width, height, LoadResizeNeeded, bits, loaded,
                                                 &TLEADImage::statusCallback, scaling);
    removeStatus();
    if (r == img::SUCCESS) {
        list_ = {loaded};
        hasList_ = true;
        BitmapListIndex = 0;
        Bitmap = loaded;
        HasBitmap = true;
        ImageEvent(5);
    }
    BitmapChanged();
    ImageEvent(1);
    return CheckResult(QStringLiteral("LoadResize"), r, true);
}

int TLEADImage::ReadLoadResolutions(const QString &fileName)
{
    std::vector<QSize> levels;
    const int r = img::library().readLoadResolutions(fileName, levels);
    if (r == img::SUCCESS) {
        // The table holds 29 levels: a file reporting more keeps the first.
        LoadResolutionCount = static_cast<int>(std::min<std::size_t>(levels.size(), MaxResolutions));
        for (int i = 0; i < LoadResolutionCount; ++i)
            levels_[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(i)];
    }
    return CheckResult(QStringLiteral("ReadLoadResolutions"), r, true);
}

int TLEADImage::SetLoadResolution(int format, int width, int height)
{
    return CheckResult(QStringLiteral("SetLoadResolution"), img::library().setLoadResolution(format, width, height),
                       true);
}

int TLEADImage::LoadResolutionWidth(int i)
{
    // An index out of range raises a Range error with code 0 and sets LastError to 0.
    if (i < 0 || i >= LoadResolutionCount) {
        LastError = 0;
        Raise(QStringLiteral("%1 \nLoadResolutionWidth[]: Index out of range.").arg(Name), 0,
              ELEADImageError::Range);
    }
    LastError = img::SUCCESS;
    return levels_[static_cast<std::size_t>(i)].width();
}

int TLEADImage::LoadResolutionHeight(int i)
{
    if (i < 0 || i >= LoadResolutionCount) {
        LastError = 0;
        Raise(QStringLiteral("%1 \nLoadResolutionHeight[]: Index out of range.").arg(Name), 0,
              ELEADImageError::Range);
    }
    LastError = img::SUCCESS;
    return levels_[static_cast<std::size_t>(i)].height();
}

int TLEADImage::BitmapListCount()
{
    // An empty list left by a load still counts, as 0; only a control with no list at all raises.
    if (!hasList_) {
        LastError = img::ERROR_NO_BITMAP;
        Raise(QStringLiteral("%1 \nBitmapListCount: No bitmap list.").arg(Name), img::ERROR_NO_BITMAP);
    }
    LastError = img::SUCCESS;
    return static_cast<int>(list_.size());
}

TLEADImageWindow &TLEADImage::window()
{
    // A single blank window stands in for every control that has none, so callers need no null
    // test.
    static TLEADImageWindow none;
    return Window ? *Window : none;
}

void TLEADImage::dataLinkModified()
{
    window().dataLinkModified();
}

void TLEADImage::SetBitmapList(const img::BitmapList *source)
{
    // A busy control refuses. A null source only clears the list; otherwise the first item of the
    // copied list becomes current.
    CheckBusy();
    dropList();
    if (source) {
        // Records share their pixels until one of them changes: a copy.
        list_ = *source;
        hasList_ = true;
        BitmapListIndex = 0;
        HasBitmap = !list_.empty();
        if (HasBitmap)
            Bitmap = list_.front();
    }
    BitmapChanged();
    dataLinkModified();
    LastError = img::SUCCESS;
}

int TLEADImage::AssignBitmap(img::Bitmap &source)
{
    // With RefBitmap on, the source's pixels are handed over and the source is emptied; with it
    // off, a deep copy is stored and the source is left as it was.
    return assignBitmap(source, Property(QStringLiteral("RefBitmap")).toBool());
}

// Replaces the current list item. Worked cases: [A,B,C] at index 0 gives [N,B,C]; at index 2, C
// goes, the index moves to 1 and N is appended, giving [A,B,N] at 2. A source of zero width or
// height only removes the item and leaves the nearest one current; an unallocated source removes
// it and leaves no current bitmap.
int TLEADImage::assignBitmap(img::Bitmap &source, bool takeOver)
{
    if (HasBitmap && Property(QStringLiteral("EnableFloater")).toBool() && window().hasRegion())
        window().freeFloater();
    if (!hasList_) {
        list_.clear();
        hasList_ = true;
        BitmapListIndex = 0;
    }
    // The current item goes; past the end, the new one is appended.
    bool append = false;
    if (BitmapListIndex >= 0 && BitmapListIndex < static_cast<int>(list_.size())) {
        list_.erase(list_.begin() + BitmapListIndex);
        if (!list_.empty() && BitmapListIndex >= static_cast<int>(list_.size())) {
            BitmapListIndex = static_cast<int>(list_.size()) - 1;
            append = true;
        }
    }
    int r = img::SUCCESS;
    const bool given = source.width != 0 && source.height != 0;
    if (given) {
        if (!img::isAllocated(&source) || source.pixels.isNull()) {
            r = img::ERROR_NO_BITMAP;
        } else {
            const img::Bitmap item = takeOver ? source : source.deepCopy();
            if (append || BitmapListIndex < 0 || BitmapListIndex >= static_cast<int>(list_.size())) {
                list_.push_back(item);
                BitmapListIndex = static_cast<int>(list_.size()) - 1;
            } else {
                list_.insert(list_.begin() + BitmapListIndex, item);
            }
            Bitmap = item;
            HasBitmap = true;
            if (takeOver)
                source = {};
        }
    }
    if (r != img::SUCCESS || !given) {
        if (r == img::SUCCESS && !list_.empty()) {
            // The clamp also covers an index that was out of range before the call.
            BitmapListIndex = std::clamp(BitmapListIndex, 0, static_cast<int>(list_.size()) - 1);
            Bitmap = list_[static_cast<std::size_t>(BitmapListIndex)];
            HasBitmap = true;
        } else if (list_.empty()) {
            hasList_ = false;
            BitmapListIndex = 0;
            Bitmap = {};
            HasBitmap = false;
        } else {
            Bitmap = {};
            HasBitmap = false;
        }
    }
    BitmapChanged();
    dataLinkModified();
    LastError = r;
    return r;
}

namespace {

// Two records are the same picture when their fields match and their pixels share QImage's cache
// key, which changes once the pixel data is changed or replaced.
bool sameRecord(const img::Bitmap &a, const img::Bitmap &b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel && a.flags == b.flags &&
           a.viewPerspective == b.viewPerspective && a.xResolution == b.xResolution &&
           a.yResolution == b.yResolution && a.pixels.cacheKey() == b.pixels.cacheKey();
}

} // namespace

// Hands out a deep copy of the current bitmap, kept in ocx_ and made again only when the current
// record no longer matches the one copied, so repeated calls on an unchanged image copy only once.
const img::Bitmap *TLEADImage::OCXBitmap()
{
    if (!HasBitmap)
        return nullptr;
    // The copy is made again once the image has changed.
    if (!ocx_ || !ocxOf_ || !sameRecord(*ocxOf_, Bitmap)) {
        ocx_ = Bitmap.deepCopy();
        ocxOf_ = Bitmap;
    }
    return &*ocx_;
}

// A null source only forgets the cached copy and leaves the image alone; otherwise the source is
// deep-copied in place of the current list item.
void TLEADImage::SetOCXBitmap(const img::Bitmap *source)
{
    CheckBusy();
    int r = img::SUCCESS;
    if (!source) {
        ocx_.reset();
        ocxOf_.reset();
    } else {
        img::Bitmap copy = *source;
        r = assignBitmap(copy, false);
        if (HasBitmap && img::isAllocated(&Bitmap))
            ImageEvent(5);
    }
    CheckResult(QStringLiteral("OCXBitmap"), r, true);
}

// For a Bitmap changed directly: it is written back into its list slot, and the floater is rebuilt
// or freed. While the window animates or pixels are lent, only LastError is set and nothing
// changes.
void TLEADImage::ImageChangedOutside()
{
    if (window().animating()) {
        LastError = img::ERROR_FEATURE_NOT_SUPPORTED;
        return;
    }
    if (lent_) {
        LastError = 0;
        return;
    }
    if (img::isAllocated(&Bitmap) && hasList_ && BitmapListIndex >= 0 &&
        BitmapListIndex < static_cast<int>(list_.size()))
        list_[static_cast<std::size_t>(BitmapListIndex)] = Bitmap;
    BitmapChanged();
    if (Property(QStringLiteral("AutoFloater")).toBool()) {
        if (Property(QStringLiteral("EnableFloater")).toBool()) {
            window().freeFloater();
            window().freeRegion();
        }
    } else {
        window().rebuildFloater();
    }
    BitmapChanged();
    dataLinkModified();
}

// ---- save ---------------------------------------------------------------------------------

img::SaveOptions TLEADImage::saveOptions(int saveMode)
{
    img::SaveOptions o;
    // -1 counts as mode 1, which sets page 2; modes 2 and 3 replace or insert at SavePage; any
    // other mode sets page 1.
    switch (saveMode == -1 ? 1 : saveMode) {
    case 1: o.page = 2; break; // appended
    case 2:
        o.flags |= img::SAVE_REPLACE_PAGE;
        o.page = SavePage;
        break;
    case 3:
        o.flags |= img::SAVE_INSERT_PAGE;
        o.page = SavePage;
        break;
    default: o.page = 1;
    }
    o.passes = Passes;
    // A SaveExtra of 0 or less leaves the library's default.
    if (SaveExtra > 0)
        o.extra = SaveExtra;
    ImageEvent(4);
    return o;
}

// The control's UseLUT choice is applied to the bitmap only for the save, and the bitmap's own
// flag is put back afterwards, also when the library throws. A failure sets LastError and raises
// only under EnableMethodErrors.
int TLEADImage::Save(const QString &fileName, int format, int bits, int qFactor, int saveMode)
{
    CheckBusy();
    if (!HasBitmap) {
        LastError = img::ERROR_NO_BITMAP;
        Raise(QStringLiteral("%1 \nSave: Image not allocated.").arg(Name), img::ERROR_NO_BITMAP);
    }
    rowCounter_ = 0;
    const bool lut = Bitmap.flags & img::BITMAP_USE_LUT;
    setLutFlag(useLut_);
    aborted = false;
    installStatus();
    const img::SaveOptions options = saveOptions(saveMode);
    int r = img::FAILURE;
    try {
        // Layered saves take precedence over the GIF and progress paths.
        if (LayeredSave && hasList_ && !list_.empty()) {
            // The first item is the picture, the others its layers.
            const img::Bitmap item = list_.front();
            const img::BitmapList layers(list_.begin() + 1, list_.end());
            r = img::library().saveBitmapWithLayers(fileName, item, format, bits, qFactor, layers, LayerTable,
                                                    options);
        } else if (format == img::FILE_GIF) {
            // An animation's frames; repeated as the control plays them.
            img::SaveOptions frames = options;
            frames.loop = Property(QStringLiteral("AutoAnimate")).toBool() &&
                          Property(QStringLiteral("AutoAnimationLoop")).toInt() == 1;
            // A GIF is written from the whole list as frames, not only from the current bitmap.
            r = img::library().saveBitmapList(fileName, list_, format, bits, qFactor, frames);
        } else if (EnableProgressEvent()) {
            // Bits 0 means the bitmap's own depth, on this path only.
            if (bits == 0)
                bits = Bitmap.bitsPerPixel;
            // Progress goes to OnStatus, and a pending abort stops the save, as in loadBlock.
            r = img::library().saveBitmap(
                fileName, Bitmap, format, bits, qFactor,
                [this](int percent) {
                    if (OnStatus && EnableProgressEvent())
                        OnStatus(*this, percent);
                    if (abortRequested) {
                        abortRequested = false;
                        aborted = true;
                        return int(img::FAILURE);
                    }
                    return int(img::SUCCESS);
                },
                options);
        } else {
            r = img::library().saveBitmap(fileName, Bitmap, format, bits, qFactor, &TLEADImage::statusCallback,
                                          options);
        }
    } catch (...) {
        removeStatus();
        setLutFlag(lut);
        throw;
    }
    removeStatus();
    // The remembered flag goes back through the property, which takes it too.
    setLutFlag(lut);
    useLut_ = lut;
    // The library writes a new file that replaces the old one only when
    // complete, so an aborted save has nothing to delete: deleting the
    // name would lose the picture that was there before.
    LastError = r;
    if (r != img::SUCCESS && EnableMethodErrors())
        Raise(QStringLiteral("%1 \nError code: %2\nSave: %3 ").arg(Name).arg(r).arg(img::errorText(r)), r);
    return r;
}

// ---- operations -----------------------------------------------------------------------

void TLEADImage::BeginProcessing(img::Bitmap &target)
{
    CheckBusy();
    lent_ = true;
    aborted = false;
    // The pixels are shared and never changed in place, so a shared copy
    // is as good as a full one.
    backup_ = target;
    installStatus();
}

// Ends the operation in a fixed order: restore on abort, remove the status callback, then update
// the window and the list. OnChange comes last, and only a completed operation fires it.
void TLEADImage::EndProcessing(img::Bitmap &target)
{
    if (aborted)
        target = backup_;
    removeStatus();
    backup_ = {};
    // LastError still holds the previous operation's code here.
    if (LastError == img::SUCCESS)
        dataLinkModified();
    if (!Property(QStringLiteral("AutoFloater")).toBool())
        window().rebuildFloater();
    // The list slot always takes Bitmap, also when the target was the floater.
    if (hasList_ && BitmapListIndex >= 0 && BitmapListIndex < static_cast<int>(list_.size()))
        list_[static_cast<std::size_t>(BitmapListIndex)] = Bitmap;
    PaletteUpdatePending = true;
    lent_ = false;
    window().imageChanged();
    if (!aborted && OnChange)
        OnChange(*this);
}

// EndProcessing runs also when the operation throws, so the control is not left busy; the
// exception then goes on.
int TLEADImage::process(img::Bitmap &target, const std::function<int()> &operation)
{
    BeginProcessing(target);
    int r;
    try {
        r = operation();
    } catch (...) {
        EndProcessing(target);
        throw;
    }
    EndProcessing(target);
    return r;
}

// Without a bitmap, ERROR_NO_BITMAP goes through CheckResult and raises under EnableMethodErrors;
// the busy check happens in BeginProcessing.
int TLEADImage::Contrast(int change)
{
    int r = img::ERROR_NO_BITMAP;
    if (HasBitmap)
        r = process(Bitmap, [&] { return img::library().changeContrast(Bitmap, change, &TLEADImage::statusCallback); });
    return CheckResult(QStringLiteral("Contrast"), r, true);
}

// Works as Contrast does, with the intensity change.
int TLEADImage::Intensity(int change)
{
    int r = img::ERROR_NO_BITMAP;
    if (HasBitmap)
        r = process(Bitmap,
                    [&] { return img::library().changeIntensity(Bitmap, change, &TLEADImage::statusCallback); });
    return CheckResult(QStringLiteral("Intensity"), r, true);
}

int TLEADImage::Rotate(int angle, unsigned flags, QRgb fillColor)
{
    CheckBusy();
    int r = img::ERROR_NO_BITMAP;
    if (HasBitmap) {
        // With a region and the floater on, the floater turns, not the image.
        const bool floater = Property(QStringLiteral("EnableFloater")).toBool() && window().hasRegion();
        if (floater) {
            floater_ = {};
            // A failed cut returns at once through CheckResult, before any rotation.
            if (const int cut = window().cutFloater(floater_); cut != img::SUCCESS)
                return CheckResult(QStringLiteral("Floater"), cut, true);
        }
        img::Bitmap &target = floater ? floater_ : Bitmap;
        // The angle comes in hundredths of a degree, so 4500 is kept as a LastRotationAngle of 45.
        // The centre is half the shown size: 641 × 480 gives 320.5, 240.
        LastRotationAngle = angle / 100.0;
        LastRotationCenterX = img::shownWidth(target) / 2.0;
        LastRotationCenterY = img::shownHeight(target) / 2.0;
        r = process(target, [&] {
            const int turned = img::library().rotate(target, angle, flags, fillColor, &TLEADImage::statusCallback);
            if (turned == img::SUCCESS)
                window().resetDisplay();
            return turned;
        });
        // The floater's return code replaces the rotation's.
        if (floater) {
            r = window().putFloaterBack(floater_);
            floater_ = {};
        }
        if (r == img::SUCCESS) {
            window().updateRegionBounds();
            ImageEvent(7);
        }
    }
    return CheckResult(QStringLiteral("Rotate"), r, true);
}

// Refused while a floater region exists. The angle is stored as given, not in Rotate's hundredths,
// and the library turns only the view perspective.
int TLEADImage::FastRotate(int angle)
{
    if (Property(QStringLiteral("EnableFloater")).toBool() && window().hasRegion())
        RaiseError(QStringLiteral("FastRotate"), img::ERROR_FEATURE_NOT_SUPPORTED);
    int r = img::ERROR_NO_BITMAP;
    if (HasBitmap) {
        LastRotationAngle = angle;
        LastRotationCenterX = img::shownWidth(Bitmap) / 2.0;
        LastRotationCenterY = img::shownHeight(Bitmap) / 2.0;
        r = process(Bitmap, [&] {
            const int turned = img::library().rotateViewPerspective(Bitmap, angle);
            if (turned == img::SUCCESS && !aborted)
                window().resetDisplay();
            return turned;
        });
        if (r == img::SUCCESS)
            ImageEvent(7);
    }
    return CheckResult(QStringLiteral("FastRotate"), r, true);
}

// Lends the current pixels; lent_ keeps other operations out until ReleaseBitmapDC. Null pixels
// give code 0 to CheckResult.
const QImage *TLEADImage::GetBitmapDC()
{
    CheckBusy();
    if (!HasBitmap) {
        LastError = img::ERROR_NO_BITMAP;
        Raise(QStringLiteral("%1 \nGetBitmapDC: Image Not allocated.").arg(Name), img::ERROR_NO_BITMAP);
    }
    int r = 0;
    if (!Bitmap.pixels.isNull()) {
        lentDc_ = &Bitmap.pixels;
        lent_ = true;
        r = img::SUCCESS;
    }
    CheckResult(QStringLiteral("GetBitmapDC"), r, true);
    return lentDc_;
}

// lent_ is cleared even when nothing was lent; an outstanding lend sets HasBitmap.
int TLEADImage::ReleaseBitmapDC()
{
    int r = 0;
    if (lentDc_) {
        lentDc_ = nullptr;
        HasBitmap = true;
        r = img::SUCCESS;
    }
    lent_ = false;
    return CheckResult(QStringLiteral("ReleaseBitmapDC"), r, true);
}

void TLEADImage::SetUseLUT(bool on)
{
    // The choice is remembered before the check, so Save applies it even if the check raises.
    useLut_ = on;
    CheckImage(QStringLiteral("UseLUT"), 0);
    setLutFlag(on);
}

// Only the current record's flag changes; the list item keeps its own.
void TLEADImage::setLutFlag(bool on)
{
    if (on)
        Bitmap.flags |= img::BITMAP_USE_LUT;
    else
        Bitmap.flags &= ~std::uint32_t(img::BITMAP_USE_LUT);
}

// ---- properties ---------------------------------------------------------------------------

QVariant TLEADImage::Property(const QString &name) const
{
    // An unknown name gives an invalid QVariant, which reads as 0 or false.
    const auto it = properties_.find(name);
    return it == properties_.end() ? QVariant() : it->second;
}

// Unknown names raise. The value is checked as an int: EffectGrain 1–256, GradientSteps 2–265,
// PaintMaxPasses 1–64, the effect codes and GradientStyle by their ranges, resolutions and
// viewport sizes not negative, and PDF depth and alpha by their listed values. A failed check
// raises before anything is stored.
void TLEADImage::SetProperty(const QString &name, const QVariant &value)
{
    const auto it = properties_.find(name);
    if (it == properties_.end())
        RaiseInvalidValue(name);
    const int v = value.toInt();
    auto invalidProperty = [&](bool withStop) {
        Raise(QStringLiteral("%1 \n%2: Invalid Property value%3").arg(Name, name, withStop ? "." : ""),
              img::ERROR_INV_PARAMETER);
    };
    if (name == QLatin1String("EffectGrain") && (v < 1 || v > 256))
        invalidProperty(true);
    if (name == QLatin1String("GradientSteps") && (v < 2 || v > 265))
        invalidProperty(true);
    if (name == QLatin1String("PaintMaxPasses") && (v < 1 || v > 64))
        invalidProperty(true);
    if ((name == QLatin1String("PaintEffect") || name == QLatin1String("TransitionEffect")) && !isEffectCode(v))
        invalidProperty(false);
    if (name == QLatin1String("GradientStyle") && !isGradientCode(v))
        invalidProperty(false);
    if ((name == QLatin1String("PDFXResolution") || name == QLatin1String("PDFYResolution") ||
         name == QLatin1String("RasterizeViewportWidth") || name == QLatin1String("RasterizeViewportHeight")) &&
        v < 0)
        RaiseInvalidValue(name);
    if (name == QLatin1String("PDFDisplayDepth") && v != 1 && v != 4 && v != 8 && v != 24)
        RaiseInvalidValue(name);
    if (name == QLatin1String("PDFTextAlpha") && v != 1 && v != 2 && v != 4)
        RaiseInvalidValue(QStringLiteral("PDFTextAlpha "));
    if (name == QLatin1String("PDFGraphicsAlpha") && v != 1 && v != 2 && v != 4)
        RaiseInvalidValue(name);
    if (name == QLatin1String("RasterizeViewMode") && (v < 0 || v > 3))
        RaiseInvalidValue(name);
    // Stored as -1 for true and 0 for false, whatever the value's type; it returns before the
    // repaint check.
    if (name == QLatin1String("PDFUseLibFonts")) {
        it->second = value.toBool() ? -1 : 0;
        return;
    }
    if (name == QLatin1String("EnableProgressEvent")) {
        // Switching progress off inside a running operation asks it to stop.
        if (value.toBool())
            abortRequested = false;
        else if (statusInstalled_ || loading_)
            abortRequested = true;
    }
    it->second = value;
    // Properties that change the look repaint at once.
    static const QStringList repainting = QStringLiteral(
        "PaintDither PaintScaling FrameInnerHiliteColor FrameInnerShadowColor FrameInnerStyle "
        "FrameOuterHiliteColor FrameOuterShadowColor FrameOuterStyle PaintRgnOnly PaintMaxPasses PaintEffect "
        "TransitionEffect")
                                              .split(QLatin1Char(' '));
    // AutoRepaint itself repaints only when it is switched on.
    if ((repainting.contains(name) && Property(QStringLiteral("AutoRepaint")).toBool()) ||
        (name == QLatin1String("AutoRepaint") && value.toBool()))
        window().invalidate();
}

} // namespace raster
