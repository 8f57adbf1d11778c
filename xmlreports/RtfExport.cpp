#include "xmlreports/RtfExport.h"

#include "platform/Environment.h"
#include "platform/Rounding.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserAnswers.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "platform/gdi/CodecSupport.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/RtfShapes.h"
#include "platform/gdi/SystemColors.h"
#include "xmlreports/ExportMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace xmlreports {

using namespace platform::classlib;

namespace {

// The document is handed out in pieces of about this size.
constexpr qsizetype kFlushSize = 1 << 16;

// Report units are pixels of 96 per inch, the document's twips 1/1440 inch.
constexpr double kTwipsPerPixel = 1440.0 / 96;
constexpr double kTwipsPerMm = 1440.0 / 25.4;

// A paragraph of the least height, outside any table.
constexpr char kShortParagraph[] = "\\pard\\plain\\fs2\\sl-2\\slmult0";
// Twips kept free at every page's foot for the short paragraph that ends a
// section or the document (a reader gives it a line of a 1-point font).
constexpr qint64 kFootReserve = 60;


// Rounded to the nearest whole number, halves to even, as decimal text.
QByteArray RB(double value) { return QByteArray::number(platform::roundHalfEven(value)); }

// Text as the document holds it: ASCII as it stands, every other character
// as its Unicode number (\uN, the 16-bit code unit as a signed number)
// followed by its Windows-1251 byte, which readers without Unicode show
// instead ("?" where the code page has none).
QByteArray bytes(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
            continue;
        }
        out += "\\u";
        out += QByteArray::number(static_cast<qint16>(u));
        const int standIn = platform::cp1251Byte(c);
        out += standIn >= 0 ? static_cast<char>(standIn) : '?';
    }
    return out;
}

// A line: the text and CR LF; nothing at all for an empty text.
void writeLine(QByteArray &out, const QString &s)
{
    if (s.isEmpty())
        return;
    out += bytes(s);
    out += "\r\n";
}

void writeLine(QByteArray &out, const QByteArray &s)
{
    if (s.isEmpty())
        return;
    out += s;
    out += "\r\n";
}

// The extension replaced (or added): the part after the name's last dot.
QString changeFileExt(const QString &path, const QString &ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

// The lines as one text, each line ended by CR LF, and back.
QString linesText(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList textLines(QString text)
{
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

bool isBlank(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 32; });
}

} // namespace

namespace rtf {

QString ColorText(int color)
{
    // A system colour is shown as the colour it stands for, not as its
    // index in the low byte.
    const platform::gdi::Color c = platform::gdi::resolveColor(static_cast<std::uint32_t>(color));
    return QStringLiteral("\\red%1\\green%2\\blue%3;")
        .arg(platform::gdi::redOf(c))
        .arg(platform::gdi::greenOf(c))
        .arg(platform::gdi::blueOf(c));
}

QString EscapeRTF(const QString &s)
{
    QString out = s;
    out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    out.replace(QStringLiteral("{"), QStringLiteral("\\{"));
    out.replace(QStringLiteral("}"), QStringLiteral("\\}"));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\\line\r\n"));
    return out;
}

QString AlignControl(int hAlign)
{
    switch (hAlign) {
    case haRight:
        return QStringLiteral("\\qr");
    case haCenter:
        return QStringLiteral("\\qc");
    default:
        return QStringLiteral("\\ql");
    }
}

QString VAlignControl(int vAlign)
{
    switch (vAlign) {
    case vaBottom:
        return QStringLiteral("\\clvertalb");
    case vaCenter:
        return QStringLiteral("\\clvertalc");
    default:
        return QStringLiteral("\\clvertalt");
    }
}

QString FontStyleControls(int fontStyle)
{
    QString out;
    if (fontStyle & (1 << fsItalic))
        out += QStringLiteral("\\i");
    if (fontStyle & (1 << fsBold))
        out += QStringLiteral("\\b");
    if (fontStyle & (1 << fsUnderline))
        out += QStringLiteral("\\ul");
    return out;
}

bool PageNumberKeyAllowed(QChar key)
{
    return key == QChar(8) || key == u',' || key == u'-' || (key >= u'0' && key <= u'9');
}

void ApplyRangeChoice(const RtfExportChoices &choices, bool &currentPage, QString &pageNumbers)
{
    pageNumbers.clear();
    currentPage = false;
    if (choices.range == 1)
        currentPage = true;
    else if (choices.range == 2)
        pageNumbers = choices.pageNumbers;
}

} // namespace rtf

TfrxRTFExport::TfrxRTFExport(TComponent *owner) : TfrxCustomExportFilter(owner)
{
    setDefaults();
}

TfrxRTFExport::TfrxRTFExport(XmlReportLibrary &library, TComponent *owner) : TfrxCustomExportFilter(library, owner)
{
    setDefaults();
}

void TfrxRTFExport::setDefaults()
{
    ShowDialog = true;
    Creator = QStringLiteral("Tolvane");
    FilterDesc = text("8504");
    DefaultExt = text("8505");
}

TfrxRTFExport::~TfrxRTFExport() = default;

XmlReportLibrary *TfrxRTFExport::workingLibrary() const
{
    if (XmlReportLibrary *own = Library())
        return own;
    return Report ? Report->Library() : nullptr;
}

QString TfrxRTFExport::text(const char *key) const
{
    return LibraryText(workingLibrary(), QString::fromLatin1(key));
}

QString TfrxRTFExport::Description() const { return text("RTFexport"); }

int TfrxRTFExport::ShowModal()
{
    constexpr int mrOk = 1, mrCancel = 2;
    if (Stream)
        return mrOk;
    RtfExportChoices choices;
    choices.openOffered = !Slave;
    if (Slave)
        OpenAfterExport = false;
    QString saveName = FileName;
    if (FileName.isEmpty() && !Slave && Report)
        saveName = changeFileExt(QFileInfo(Report->FileName()).fileName(), DefaultExt);
    choices.pictures = ExportPictures;
    choices.pageBreaks = ExportPageBreaks;
    choices.wysiwyg = Wysiwyg;
    choices.openAfter = OpenAfterExport;
    if (!PageNumbers.isEmpty()) {
        choices.pageNumbers = PageNumbers;
        choices.range = 2;
    }
    if (XmlReportLibrary *library = workingLibrary();
        library && library->RtfOptionsWindow && !library->RtfOptionsWindow(choices))
        return mrCancel;
    rtf::ApplyRangeChoice(choices, CurPage, PageNumbers);
    ExportPictures = choices.pictures;
    ExportPageBreaks = choices.pageBreaks;
    Wysiwyg = choices.wysiwyg;
    OpenAfterExport = choices.openAfter && choices.openOffered;
    if (Slave) {
        FileName = changeFileExt(MakeTempFileName(workingLibrary()), DefaultExt);
        return mrOk;
    }
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.filter = FilterDesc;
    request.defaultExt = DefaultExt.startsWith(u'.') ? DefaultExt.mid(1) : DefaultExt;
    request.fileName = saveName;
    if (!DefaultPath.isEmpty())
        request.initialDir = DefaultPath;
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return mrCancel;
    FileName = answer.files.first();
    return mrOk;
}

bool TfrxRTFExport::Start()
{
    if (FileName.isEmpty() && !Stream)
        return false;
    if (!FileName.isEmpty() && !FileName.contains(u'/') && !DefaultPath.isEmpty())
        FileName = DefaultPath + u'/' + FileName;
    freeWorkingState();
    matrix_ = std::make_unique<TfrxIEMatrix>(workingLibrary());
    matrix_->ShowProgress = ShowProgress;
    matrix_->Tolerance = Wysiwyg ? 0.5 : 10;
    matrix_->RotatedAsPicture = true;
    matrix_->KeepRichText = true;
    matrix_->RichAsPlainMemo = false;
    matrix_->AddBackground = true;
    matrix_->CropBackground = true;
    matrix_->StripTags = true;
    matrix_->BackgroundAsPicture = false;
    matrix_->KeepPageBackground = false;
    matrix_->BackgroundGate = ExportNotPrintable;
    matrix_->FloatDrawings = true;
    pagesStarted_ = 0;
    return true;
}

void TfrxRTFExport::ExportObject(TfrxComponent *object)
{
    auto *view = dynamic_cast<TfrxView *>(object);
    if (!matrix_ || !view)
        return;
    if (dynamic_cast<TfrxCustomMemoView *>(view) || ExportPictures)
        matrix_->AddView(view);
}

void TfrxRTFExport::StartPage(TfrxComponent *, int) { ++pagesStarted_; }

void TfrxRTFExport::FinishPage(TfrxComponent *page, int index)
{
    auto *p = dynamic_cast<TfrxReportPage *>(page);
    if (!matrix_ || !p)
        return;
    // A mirrored page with an odd index was placed by its right margin: its
    // section has the margins swapped too.
    // The sheet's size from its millimetres: the page's own width and
    // height are whole pixels, up to half a pixel off.
    const bool mirrored = p->MirrorMargins && index % 2 == 1;
    matrix_->AddPageInfo(p->Orientation(), p->PaperWidth() * fr01cm, p->PaperHeight() * fr01cm,
                         mirrored ? p->RightMargin : p->LeftMargin,
                         p->TopMargin, mirrored ? p->LeftMargin : p->RightMargin, p->BottomMargin);
}

void TfrxRTFExport::freeWorkingState()
{
    if (matrix_)
        matrix_->ClearMatrix();
    matrix_.reset();
    fontNames_.clear();
    fontCharsets_.clear();
    colors_.clear();
    colorNumbers_.clear();
    styleTexts_.clear();
    progress_.reset();
}

void TfrxRTFExport::Finish()
{
    // Nothing started (Start failed or never ran): nothing to write.
    if (!matrix_)
        return;
    struct Cleanup {
        TfrxRTFExport *self;
        ~Cleanup() { self->freeWorkingState(); }
    } cleanup{this};
    matrix_->BuildGrid();
    if (XmlReportLibrary *library = workingLibrary(); ShowProgress && library)
        if (ReportWindows *windows = library->Windows)
            progress_ = windows->MakeProgress();
    try {
        // The document goes out in pieces as it is written: a whole one
        // in memory would cost more than writing it. A file is replaced
        // only when written whole; a failed save keeps the old one.
        std::unique_ptr<QSaveFile> file;
        const auto cannotWrite = [this] {
            return ReportException(LibraryFormat(workingLibrary(), QStringLiteral("clWriteFileError"), {FileName}));
        };
        if (Stream) {
            flush_ = [this](const QByteArray &bytes) { Stream->WriteBytes(bytes); };
        } else {
            file = std::make_unique<QSaveFile>(FileName);
            if (!file->open(QIODevice::WriteOnly))
                throw cannotWrite();
            flush_ = [&](const QByteArray &bytes) {
                if (file->write(bytes) != bytes.size())
                    throw cannotWrite();
            };
        }
        QByteArray document;
        document.reserve(kFlushSize * 2);
        writeDocument(document);
        flush_(document);
        flush_ = nullptr;
        if (file) {
            if (!platform::commitWhole(*file))
                throw cannotWrite();
            if (OpenAfterExport && !Slave)
                ShellOpen(workingLibrary(), QFileInfo(FileName).absoluteFilePath());
        }
    } catch (const std::exception &e) {
        flush_ = nullptr;
        const QString message = QString::fromUtf8(e.what());
        const TfrxSilentMode mode = Report ? Report->EngineOptions()->NewSilentMode : simMessageBoxes;
        if (mode == simReThrow)
            throw;
        if (mode == simSilent) {
            if (Report)
                Report->AddError(message);
        } else {
            ErrorMessageBox(workingLibrary(), message);
        }
    }
}

QString TfrxRTFExport::colorIndex(int color)
{
    // Each colour value is formatted and looked up once; the list only
    // grows, so a number once given stays right.
    if (const auto it = colorNumbers_.constFind(color); it != colorNumbers_.cend())
        return QString::fromLatin1(it.value());
    const QString entry = rtf::ColorText(color);
    qsizetype i = colors_.indexOf(entry);
    if (i < 0) {
        colors_.append(entry);
        i = colors_.size() - 1;
    }
    const QByteArray number = QByteArray::number(i + 1);
    colorNumbers_.insert(color, number);
    return QString::fromLatin1(number);
}

QByteArray TfrxRTFExport::colorNumber(int color)
{
    if (const auto it = colorNumbers_.constFind(color); it != colorNumbers_.cend())
        return it.value();
    return colorIndex(color).toLatin1();
}

QString TfrxRTFExport::fontIndex(const QString &name, int charset)
{
    // The text goes out in Windows-1251: a font of the default character set
    // is declared Cyrillic, so that no reader guesses its own default.
    if (charset == platform::gdi::DEFAULT_CHARSET)
        charset = platform::gdi::RUSSIAN_CHARSET;
    qsizetype i = fontNames_.indexOf(name);
    if (i < 0) {
        fontNames_.append(name);
        fontCharsets_.append(QString::number(charset));
        i = fontNames_.size() - 1;
    }
    return QString::number(i);
}

const TfrxRTFExport::StyleText &TfrxRTFExport::styleText(const TfrxIEMStyle &style)
{
    // Every cell of a style writes the same controls: made once a style.
    auto it = styleTexts_.find(&style);
    if (it != styleTexts_.end())
        return it->second;
    StyleText t;
    QByteArray side = "\\brdrs\\brdrw" + RB(static_cast<double>(style.FrameWidth) * 20) + "\\brdrcf" +
                      colorNumber(style.FrameColor);
    if (style.FrameStyle == fsDouble)
        side += "\\brdrdashdd";
    else if (style.FrameStyle != fsSolid)
        side += "\\brdrdashsm";
    if (style.FrameTyp & ftTop)
        t.borders += "\\clbrdrt" + side;
    if (style.FrameTyp & ftLeft)
        t.borders += "\\clbrdrl" + side;
    if (style.FrameTyp & ftBottom)
        t.borders += "\\clbrdrb" + side;
    if (style.FrameTyp & ftRight)
        t.borders += "\\clbrdrr" + side;
    if ((platform::gdi::resolveColor(static_cast<std::uint32_t>(style.Color)) & 0xFFFFFF) != 0xFFFFFF)
        t.shading = "\\clcbpat" + colorNumber(style.Color);
    t.vAlign = rtf::VAlignControl(style.VAlign).toLatin1();
    return styleTexts_.emplace(&style, std::move(t)).first->second;
}

const TfrxRTFExport::StyleText &TfrxRTFExport::textStyleText(const TfrxIEMStyle &style)
{
    // The font and paragraph parts only for styles of text cells, whose
    // fonts the first pass listed.
    StyleText &t = const_cast<StyleText &>(styleText(style));
    if (t.textReady)
        return t;
    t.textReady = true;
    t.align = rtf::AlignControl(style.HAlign).toLatin1();
    const TFont &font = *style.Font();
    t.font = "\\f" + fontIndex(font.Name(), style.Charset).toLatin1() + "\\fs";
    t.fontSize = QByteArray::number(font.Size() * 2);
    t.fontRest = rtf::FontStyleControls(font.Style()).toLatin1() + "\\cf" + colorNumber(font.Color());
    const qint64 e = platform::roundHalfEven(style.CharSpacing * 15);
    t.paragraph = "\\sb" + RB(style.GapY * 14.1) + "\\li" + RB(style.GapX / 2 * 15.05) + "\\fi" +
                  RB(style.ParagraphGap * 15.05) + "\\expnd" + QByteArray::number(e / 5) + "\\expndtw" +
                  QByteArray::number(e) + "\\sl" + RB((font.Size() + style.LineSpacing - 2) * 14.1) + "\\slmult0";
    if (style.WordBreak)
        t.paragraph += "\\hyphauto1\\hyphcaps1";
    return t;
}

bool TfrxRTFExport::isBackground(const TfrxIEMObject *object) const
{
    const TfrxIEMObject *background = matrix_->PlacementCount() > 0 ? matrix_->GetObject(0) : nullptr;
    for (const TfrxIEMObject *o = object; o; o = o->Parent)
        if (o == background)
            return true;
    return false;
}

void TfrxRTFExport::firstPass()
{
    TfrxIEMatrix &m = *matrix_;
    for (int r = 0; r < m.RowCount(); ++r) {
        for (int c = 0; c < m.ColumnCount(); ++c) {
            TfrxIEMObject *obj = m.GetCellObject(c, r);
            if (!obj || obj->RowMark == -1)
                continue;
            obj->RowMark = -1;
            const TfrxIEMStyle &style = *obj->Style;
            colorIndex(style.Color);
            colorIndex(style.FrameColor);
            if (obj->IsRich) {
                rewriteRich(*obj);
            } else if (obj->IsText) {
                colorIndex(style.Font()->Color());
                fontIndex(style.Font()->Name(), style.Charset);
            }
        }
    }
}

TfrxRTFExport::PageBox TfrxRTFExport::pageBox(int page) const
{
    const TfrxIEMatrix &m = *matrix_;
    PageBox box;
    box.width = platform::roundHalfEven(m.PageWidth(page) * kTwipsPerPixel);
    box.height = platform::roundHalfEven(m.PageHeight(page) * kTwipsPerPixel);
    box.left = platform::roundHalfEven(m.PageLMargin(page) * kTwipsPerMm);
    box.right = platform::roundHalfEven(m.PageRMargin(page) * kTwipsPerMm);
    box.top = platform::roundHalfEven(m.PageTMargin(page) * kTwipsPerMm);
    const qint64 bottom = platform::roundHalfEven(m.PageBMargin(page) * kTwipsPerMm);
    // The short paragraphs that end a section and the document sit in the
    // reserve, taken from the bottom margin as far as it reaches and from
    // the table's height beyond.
    box.bottom = std::max<qint64>(0, bottom - kFootReserve);
    box.tableHeight = box.height - box.top - std::max(bottom, kFootReserve);
    return box;
}

void TfrxRTFExport::writeSection(QByteArray &out, int page)
{
    const PageBox box = pageBox(page);
    // A section after a break starts from the defaults, not from the
    // settings of the section before (a portrait page after a landscape one
    // would stay landscape).
    writeLine(out, (page > 0 ? QByteArray("\\sectd") : QByteArray()) + "\\pgwsxn" + QByteArray::number(box.width) +
                       "\\pghsxn" + QByteArray::number(box.height) + "\\marglsxn" + QByteArray::number(box.left) +
                       "\\margrsxn" + QByteArray::number(box.right) + "\\margtsxn" + QByteArray::number(box.top) +
                       "\\margbsxn" + QByteArray::number(box.bottom));
    if (matrix_->PageOrientation(page) == poLandscape)
        writeLine(out, QStringLiteral("\\lndscpsxn"));
}

void TfrxRTFExport::writeDocument(QByteArray &out)
{
    firstPass();
    writeLine(out, QStringLiteral("{\\rtf1\\ansi"));
    // The tables' lines are cut at 254 characters as written (a name
    // outside ASCII takes more than one).
    auto writeTable = [&](QByteArray line, const QStringList &entries) {
        for (const QString &text : entries) {
            const QByteArray entry = bytes(text);
            if (line.size() + entry.size() > 254) {
                writeLine(out, line);
                line = entry;
            } else {
                line += entry;
            }
        }
        writeLine(out, line + '}');
    };
    QStringList fonts;
    for (int i = 0; i < fontNames_.size(); ++i)
        fonts << QStringLiteral("{\\f%1\\fcharset%2 %3}").arg(i).arg(fontCharsets_[i], fontNames_[i]);
    writeTable("{\\fonttbl", fonts);
    writeTable("{\\colortbl;", colors_);
    const QDateTime now = platform::currentDateTime();
    const QString title = Report ? Report->ReportOptions()->Name : QString();
    writeLine(out, QStringLiteral("{\\info{\\title ") + title + QStringLiteral("}{\\author ") + Creator +
                       QStringLiteral("}{\\creatim\\yr") + now.toString(QStringLiteral("yyyy")) +
                       QStringLiteral("\\mo") + now.toString(QStringLiteral("MM")) + QStringLiteral("\\dy") +
                       now.toString(QStringLiteral("dd")) + QStringLiteral("\\hr") +
                       now.toString(QStringLiteral("hh")) + QStringLiteral("\\min") +
                       now.toString(QStringLiteral("mm")) + QStringLiteral("}}"));
    if (progress_)
        progress_->Execute(matrix_->RowCount() - 1, text("ProgressWait"), true, true);
    writeSection(out, 0);
    writeRows(out);
    // A reader ends the document with a paragraph after the last table: a
    // short one, which the foot reserve holds, so that a last page filled
    // to its bottom margin is not followed by an empty one.
    writeLine(out, QByteArray(kShortParagraph) + "\\par");
    writeLine(out, QStringLiteral("}"));
}

void TfrxRTFExport::writeRows(QByteArray &out)
{
    TfrxIEMatrix &m = *matrix_;
    const int rowsEnd = m.RowCount() - 1; // the last y position only closes the last row
    const int pageCount = std::max(1, m.PageRecordCount());
    int position = 0;
    bool cancelled = false;
    int r = 0;
    for (int page = 0; page < pageCount && !cancelled; ++page) {
        // The page's rows: from the bottom of the page before to its own
        // (the last page takes what is left).
        const int firstRow = r;
        const double pageTop = page > 0 ? m.PageBottom(page - 1) : 0;
        while (r < rowsEnd && (page + 1 == pageCount || m.RowTop(r) < m.PageBottom(page)))
            ++r;
        const int endRow = r;
        const bool ownSection = ExportPageBreaks && m.PageRecordCount() > 0;
        if (page > 0 && ownSection) {
            // The section ends in a short paragraph of its own: ending it in
            // the table's last paragraph puts that paragraph, in some
            // readers, into the first cell of the next page's table.
            writeLine(out, QByteArray(kShortParagraph) + "\\sect");
            writeSection(out, page);
        }
        const PageBox box = pageBox(ownSection ? page : 0);

        // The page's origin: its margins, as the prepared pages placed it
        // (a page of its own each, or one after the other without breaks).
        const double originX = m.PageLMargin(page) * fr01cm;
        double originY = ownSection || page == 0 ? pageTop + m.PageTMargin(page) * fr01cm : pageTop;
        // Content the page holds outside its margins starts the table there;
        // the background, laid under all pages, ends where the page's
        // content ends.
        double rowLeft = originX, contentRight = originX;
        for (int row = firstRow; row < endRow; ++row)
            for (int c = 0; c + 1 < m.ColumnCount(); ++c) {
                const TfrxIEMObject *obj = m.GetCellObject(c, row);
                if (obj && !isBackground(obj)) {
                    rowLeft = std::min(rowLeft, obj->Left);
                    originY = std::min(originY, obj->Top);
                    contentRight = std::max(contentRight, obj->Left + obj->Width);
                }
            }
        // A section whose first paragraph is in a table keeps the page
        // settings of the section before in some readers (a landscape page
        // comes out portrait): a short paragraph, outside the table, opens
        // it. It holds the page's drawings, placed from it as on the page.
        const QByteArray drawings = drawingsOfPage(page, originX, originY);
        if ((page > 0 && ownSection) || !drawings.isEmpty())
            writeLine(out, "{" + QByteArray(kShortParagraph) + drawings + "\\par}");
        const qint64 rowLeftTw = platform::roundHalfEven((rowLeft - originX) * kTwipsPerPixel);
        const qint64 contentRightTw = platform::roundHalfEven((contentRight - originX) * kTwipsPerPixel);
        const QByteArray rowStart =
            "\\trgaph15" + (rowLeftTw != 0 ? "\\trleft" + QByteArray::number(rowLeftTw) : QByteArray());
        // Twips below the page's origin: every row ends where the next one
        // begins, whatever the rounding.
        auto twipsAt = [&](double y) { return platform::roundHalfEven((y - originY) * kTwipsPerPixel); };
        auto writeRow = [&](const QByteArray &rowDef, const QByteArray &cells) {
            writeLine(out, "\\trowd" + rowDef + "\\pard\\intbl");
            out += cells;
            writeLine(out, "\\pard\\intbl{\\trowd" + rowDef + "\\row}");
        };
        qint64 written = 0;
        for (int row = firstRow; row < endRow; ++row) {
            if (progress_) {
                progress_->SetPosition(++position);
                if (progress_->Terminated()) {
                    cancelled = true;
                    break;
                }
            }
            if (m.RowTop(row + 1) <= originY)
                continue; // the gap above the page's content: the margin
            const qint64 top = twipsAt(std::max(m.RowTop(row), originY));
            qint64 bottom = twipsAt(m.RowTop(row + 1));
            if (ownSection) {
                // Nothing reaches below the page's text: a reader would
                // carry it to a page of its own.
                if (top >= box.tableHeight)
                    break;
                bottom = std::min(bottom, box.tableHeight);
            }
            const qint64 h = bottom - top;
            if (h <= 0)
                continue;
            const QByteArray emptySize = QByteArray::number(std::min<qint64>(h / 15, 20));
            QByteArray rowDef = "\\trrh-" + QByteArray::number(h) + rowStart;
            QByteArray cells;
            for (int c = 0; c + 1 < m.ColumnCount(); ++c) {
                const int index = m.CellPlacementAt(c, row);
                TfrxIEMObject *obj = m.GetObject(index);
                if (!obj)
                    continue;
                int column = 0, objRow = 0, columnSpan = 1, rowSpan = 1;
                m.GetObjectPlace(index, column, objRow, columnSpan, rowSpan);
                qint64 right = platform::roundHalfEven((obj->Left + obj->Width - originX) * kTwipsPerPixel);
                if (right <= rowLeftTw)
                    continue; // left of the page's table: the margin's background
                if (isBackground(obj)) {
                    if (platform::roundHalfEven((obj->Left - originX) * kTwipsPerPixel) >= contentRightTw)
                        continue;
                    right = std::min(right, contentRightTw);
                }
                const StyleText &style = styleText(*obj->Style);
                const QByteArray cellx = "\\cltxlrtb\\cellx" + QByteArray::number(right);
                // A vertical merge stays within the page's table; an object
                // reaching over from the page before (the background) begins
                // anew.
                const bool fresh = obj->RowMark == -1 || obj->RowMark - 1 < firstRow;
                if (fresh) {
                    if (objRow + rowSpan - 1 > row && row + 1 < endRow)
                        rowDef += "\\clvmgf";
                    rowDef += style.shading + style.vAlign + style.borders + cellx;
                    if (obj->RowMark != -1) {
                        cells += "{\\fs" + emptySize + "\\cell}";
                    } else if (obj->IsText) {
                        const StyleText &text = textStyleText(*obj->Style);
                        // Rich text goes in as its lines hold it; a plain
                        // text without its last line end.
                        QString body = obj->IsRich ? linesText(obj->Lines) : obj->Lines.join(QStringLiteral("\r\n"));
                        if (!obj->IsRich) {
                            body.remove(QChar(1));
                            body = rtf::EscapeRTF(body);
                        }
                        cells += text.align + '{' + text.font + (obj->Lines.isEmpty() ? emptySize : text.fontSize) +
                                 text.fontRest;
                        if (!isBlank(body))
                            cells += text.paragraph;
                        cells += ' ' + bytes(body) + "\\cell}";
                    }
                    obj->RowMark = row + 1;
                } else if (rowSpan > 1 && obj->RowMark != row + 1) {
                    rowDef += "\\clvmrg" + style.borders + cellx;
                    cells += "{\\fs" + emptySize + "\\cell}";
                    obj->RowMark = row + 1;
                }
            }
            if (cells.isEmpty())
                continue;
            if (top > written) {
                // Rows that hold nothing keep their height: an empty one,
                // as wide as the rows with content (a wider one made
                // readers stretch the other rows' last cells, and the
                // borders on them, to its width).
                const qint64 gap = top - written;
                writeRow("\\trrh-" + QByteArray::number(gap) + rowStart + "\\cltxlrtb\\cellx" +
                             QByteArray::number(std::max(contentRightTw, rowLeftTw + 1)),
                         "{\\fs" + QByteArray::number(std::min<qint64>(gap / 15, 20)) + "\\cell}");
            }
            writeRow(rowDef, cells);
            written = bottom;
            if (flush_ && out.size() >= kFlushSize) {
                flush_(out);
                out.resize(0);
            }
        }
    }
}

QByteArray TfrxRTFExport::drawingsOfPage(int page, double originX, double originY)
{
    QByteArray out;
    int z = 0;
    auto tw = [](double pixels) { return static_cast<int>(platform::roundHalfEven(pixels * kTwipsPerPixel)); };
    for (const TfrxIEMDrawing &d : matrix_->Drawings()) {
        if (d.Page != page && !(page + 1 == std::max(1, matrix_->PageRecordCount()) && d.Page > page))
            continue;
        platform::gdi::rtf::ShapeBox box{tw(d.Left - originX), tw(d.Top - originY), tw(d.Width), tw(d.Height), true};
        if (d.Line) {
            out += platform::gdi::rtf::LineShape(box, d.Rising,
                                                 platform::gdi::resolveColor(static_cast<std::uint32_t>(d.Color)),
                                                 tw(d.LineWidth), z++);
        } else if (!d.Picture.isNull()) {
            const platform::gdi::codec::Dib dib = platform::gdi::codec::encodeDib(d.Picture);
            QByteArray file = "BM";
            const std::uint32_t size = static_cast<std::uint32_t>(14 + dib.header.size() + dib.bits.size());
            for (int i = 0; i < 4; ++i)
                file += static_cast<char>((size >> (8 * i)) & 0xFF);
            const std::uint32_t offset = static_cast<std::uint32_t>(14 + dib.header.size());
            file += QByteArray(4, '\0');
            for (int i = 0; i < 4; ++i)
                file += static_cast<char>((offset >> (8 * i)) & 0xFF);
            file += dib.header + dib.bits;
            out += platform::gdi::rtf::PictureShape(box, file, d.Picture.width(), d.Picture.height(),
                                                    static_cast<int>(platform::roundHalfEven(d.Width * 2540 / 96)),
                                                    static_cast<int>(platform::roundHalfEven(d.Height * 2540 / 96)), z++);
        }
    }
    return out;
}

void TfrxRTFExport::rewriteRich(TfrxIEMObject &object)
{
    QString s = linesText(object.Lines);
    const int charset = object.Style->Charset;
    // Replaces each control of the table in the body (after `bodyStart`)
    // by the document's number, every body position once.
    auto renumber = [&](qsizetype bodyStart, const std::vector<std::pair<QString, QString>> &controls) {
        QString body = s.mid(bodyStart);
        std::vector<bool> done(static_cast<size_t>(body.size()) + 1, false);
        for (const auto &[from, to] : controls) {
            QString result;
            std::vector<bool> resultDone;
            qsizetype i = 0;
            while (i < body.size()) {
                const bool fits = !done[static_cast<size_t>(i)] && body.mid(i, from.size()) == from &&
                                  !(i + from.size() < body.size() && body[i + from.size()].isDigit());
                if (fits) {
                    result += to;
                    resultDone.insert(resultDone.end(), static_cast<size_t>(to.size()), true);
                    i += from.size();
                } else {
                    result += body[i];
                    resultDone.push_back(done[static_cast<size_t>(i)]);
                    ++i;
                }
            }
            resultDone.push_back(false);
            body = result;
            done = resultDone;
        }
        s = s.left(bodyStart) + body;
    };
    const qsizetype fonts = s.indexOf(QStringLiteral("{\\fonttbl"));
    if (fonts >= 0) {
        s = s.mid(fonts + 8);
        const qsizetype end = s.indexOf(QStringLiteral("}}"));
        if (end >= 0) {
            std::vector<std::pair<QString, QString>> controls;
            qsizetype i = 0;
            while (true) {
                const qsizetype open = s.indexOf(u'{', i);
                if (open < 0 || open > end)
                    break;
                const qsizetype close = s.indexOf(u'}', open);
                const QString entry = s.mid(open + 1, close - open - 2);
                const qsizetype blank = entry.indexOf(u' ');
                const QString name = blank >= 0 ? entry.mid(blank + 1) : QString();
                const qsizetype f = entry.indexOf(QStringLiteral("\\f"));
                if (f >= 0) {
                    qsizetype stop = f + 2;
                    while (stop < entry.size() && entry[stop] != u'\\' && entry[stop] != u' ')
                        ++stop;
                    controls.emplace_back(entry.mid(f, stop - f), QStringLiteral("\\f") + fontIndex(name, charset));
                }
                i = close + 1;
            }
            renumber(end + 2, controls);
            s = s.mid(end + 2);
        }
    }
    const qsizetype table = s.indexOf(QStringLiteral("{\\colortbl"));
    if (table >= 0) {
        s = s.mid(table + 11);
        const qsizetype end = s.indexOf(QStringLiteral(";}"));
        if (end >= 0) {
            std::vector<std::pair<QString, QString>> controls;
            qsizetype i = 0;
            int k = 1;
            while (true) {
                const qsizetype from = s.indexOf(u'\\', i);
                if (from < 0 || from > end)
                    break;
                const qsizetype semi = s.indexOf(u';', from);
                const QString entry = s.mid(from, semi - from + 1);
                qsizetype at = colors_.indexOf(entry);
                if (at < 0) {
                    colors_.append(entry);
                    at = colors_.size() - 1;
                }
                controls.emplace_back(QStringLiteral("\\cf%1").arg(k++),
                                      QStringLiteral("\\cf") + QString::number(at + 1));
                i = semi + 1;
            }
            renumber(end + 2, controls);
            s = s.mid(end + 2);
        }
    }
    const qsizetype sheet = s.indexOf(QStringLiteral("{\\stylesheet"));
    if (sheet >= 0) {
        s = s.mid(sheet + 12);
        const qsizetype end = s.indexOf(QStringLiteral("}}"));
        if (end >= 0)
            s = s.mid(end + 2);
    }
    s.remove(QStringLiteral("\\pard"));
    if (s.size() >= 4)
        s.remove(s.size() - 4, 3);
    object.Lines = textLines(s);
}

const ClassInfo &TfrxRTFExport::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxRTFExport::ExportPageBreaks>("ExportPageBreaks", tiBoolean).defaultsTo(1),
        field<&TfrxRTFExport::ExportPictures>("ExportPictures", tiBoolean).defaultsTo(1),
        field<&TfrxRTFExport::OpenAfterExport>("OpenAfterExport", tiBoolean).defaultsTo(0),
        field<&TfrxRTFExport::Wysiwyg>("Wysiwyg", tiBoolean),
        field<&TfrxRTFExport::Creator>("Creator", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxRTFExport, TfrxCustomExportFilter>("TfrxRTFExport", props);
    return info;
}

} // namespace xmlreports
