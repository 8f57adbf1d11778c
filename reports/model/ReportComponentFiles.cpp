// The report component's file half: templates (".frf"), template files
// (".frt"), prepared reports (".frp"), the XML form (".fr3") and the form
// storage, with the pages section, page headers and report information of
// the template stream.

#include "reports/model/ReportComponent.h"

#include "platform/Environment.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Bitmap.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"
#include "reports/language/ResourceTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace reports {

namespace {

// The report dialogs' password window, where no other prompt was installed.
std::optional<QString> askPassword(ReportLibrary &library)
{
    // Returns nullopt when the dialog reports a cancel, so the caller can tell a refused prompt
    // from an empty password.
    QString password;
    if (!reportDialogs(library).AskPassword(password))
        return std::nullopt;
    return password;
}

// A template stream that cannot be taken as a template.
class FormatError : public std::runtime_error {
public:
    // Every format check in this file throws this type; the loaders catch std::exception, so it is
    // handled there like any other read failure.
    FormatError() : std::runtime_error("template format") {}
};

void showError(const QString &text)
{
    // Shown as an error message with only an OK button; its caption is a resource text.
    platform::answers().messageDlg(text, platform::MsgType::Error, platform::mbOK, GetResourceText(55206));
}

QString virtualPrinterName()
{
    return GetResourceText(55007);
}

QString uniquePageName(const Report &report)
{
    // Tries Page1, Page2 and so on in turn, and returns the first name that no page carries,
    // compared through ansiSameText. For example, with pages Page1 and Page3 the result is Page2.
    // After 10000 taken names it gives up with an empty string.
    for (int i = 1; i <= 10000; ++i) {
        const QString name = QStringLiteral("Page") + QString::number(i);
        bool used = false;
        for (const auto &page : report.Pages)
            used = used || platform::ansiSameText(page->Name, name);
        if (!used)
            return name;
    }
    return QString();
}

// An end position that lies behind the reading position or past the stream.
qint64 checkedEnd(QIODevice &stream, qint64 end)
{
    // The end must not lie before the current position, so end minus pos is never negative, and it
    // must lie inside the stream.
    if (end < stream.pos() || end > stream.size())
        throw FormatError();
    return end;
}

} // namespace

double NowAsDays()
{
    // Counts days from 30 December 1899: midnight on 1 January 1900 gives 2.0, and noon that day
    // gives 2.5. The millisecond difference is divided by the 86400000 milliseconds of a day.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime now = platform::currentDateTime();
    const QDateTime local(now.date(), now.time());
    return epoch.msecsTo(local) / 86400000.0;
}

void Page::CreateUniqueName(const Report &report)
{
    const QString name = uniquePageName(report);
    // An empty result keeps the page's current name instead of clearing it.
    if (!name.isEmpty())
        Name = name;
}

Page *AddTemplatePage(TfrReport &report)
{
    auto page = std::make_unique<Page>(report.Library());
    // A negative default paper size leaves the new page's own paper unchanged.
    const int paper = DefaultPaperSize(report.Library());
    if (paper >= 0)
        page->ChangePaper(paper, 0, 0, -1, 0);
    // The name is computed before the push, so the new page is not counted among the used names.
    page->Name = uniquePageName(report);
    report.Pages.push_back(std::move(page));
    return report.Pages.back().get();
}

DataDictionary *FileDictionary(const TfrReport &report)
{
    // Null when the report's dictionary is of another type; callers then read or write a throwaway
    // DataDictionary instead.
    return dynamic_cast<DataDictionary *>(report.Dictionary.get());
}

namespace {

void toOneEmptyPage(TfrReport &report)
{
    report.Library().State.CurrentPage = nullptr;
    report.Pages.clear();
    AddTemplatePage(report);
}

void readPageHeader(TfrReport &report, QIODevice &stream, Page &page);
void writePageHeader(QIODevice &stream, const Page &page);
void readReportInfo(TfrReport &report, QIODevice &stream);
void writeReportInfo(TfrReport &report, QIODevice &stream);

} // namespace

// ---------------------------------------------------------------------------
// Page header

namespace {

void readPageHeader(TfrReport &report, QIODevice &stream, Page &page)
{
    // The layout depends on the stream version. Before 23, six bytes follow the orientation. From
    // 24, a paper bin and the name, caption and window fields are stored. Below 24, the name is
    // made up.
    const int v = report.Library().Stream.Version;
    qint32 size = ReadStreamInteger(stream);
    // A leading -1 marks the header whose script memo comes last, and the real paper size follows
    // it; writePageHeader always writes this mark.
    const bool marked = size == -1;
    if (marked)
        size = ReadStreamInteger(stream);
    const qint32 width = ReadStreamInteger(stream);
    const qint32 height = ReadStreamInteger(stream);
    page.MarginLeft = ReadReportUnits(stream);
    page.MarginTop = ReadReportUnits(stream);
    page.MarginRight = ReadReportUnits(stream);
    page.MarginBottom = ReadReportUnits(stream);
    const quint8 orientation = ReadStreamByte(stream);
    if (v < 23)
        SkipStreamBytes(stream, 6);
    const qint32 bin = v >= 24 ? ReadStreamInteger(stream) : -1;
    page.PrintToPrevPage = ReadStreamWord(stream) != 0;
    page.UseMargins = ReadStreamWord(stream) != 0;
    page.ColCount = ReadReportUnits(stream, kMaxReportSpacing);
    page.ColGap = ReadReportUnits(stream);
    if (v >= 24) {
        page.PageType = ReadStreamByte(stream);
        page.Name = ReadStreamString(stream);
        const quint8 border = ReadStreamByte(stream);
        // Stored border values 0 and 1 become styles 3 and 2; any other value is taken as it is.
        page.BorderStyle = border == 0 ? 3 : border == 1 ? 2 : border;
        page.Caption = ReadStreamString(stream);
        page.Color = static_cast<std::uint32_t>(ReadStreamInteger(stream));
        page.WindowLeft = ReadReportUnits(stream);
        page.WindowTop = ReadReportUnits(stream);
        page.WindowWidth = ReadReportUnits(stream);
        page.WindowHeight = ReadReportUnits(stream);
        // A nonzero position byte maps to 4 and zero maps to 0; writing stores the value itself,
        // so 4 reads back as 4.
        page.Position = ReadStreamByte(stream) != 0 ? 4 : 0;
    } else {
        page.PageType = 0;
        page.Name = uniquePageName(report);
    }
    if (marked)
        page.Script = ReadMemo(stream);
    // Reading fits nothing to the printer: the page keeps its paper.
    page.KeepPaper(size, width, height, bin, orientation);
}

void writePageHeader(QIODevice &stream, const Page &page)
{
    // Fields go in the order readPageHeader expects for version 24 and later. They start with the
    // -1 mark, so the script memo is written last.
    WriteStreamInteger(stream, -1);
    WriteStreamInteger(stream, page.pgSize);
    WriteStreamInteger(stream, page.pgWidth);
    WriteStreamInteger(stream, page.pgHeight);
    WriteStreamInteger(stream, page.MarginLeft);
    WriteStreamInteger(stream, page.MarginTop);
    WriteStreamInteger(stream, page.MarginRight);
    WriteStreamInteger(stream, page.MarginBottom);
    WriteStreamByte(stream, static_cast<quint8>(page.pgOr));
    WriteStreamInteger(stream, page.pgBin);
    WriteStreamWord(stream, page.PrintToPrevPage ? 1 : 0);
    WriteStreamWord(stream, page.UseMargins ? 1 : 0);
    WriteStreamInteger(stream, page.ColCount);
    WriteStreamInteger(stream, page.ColGap);
    WriteStreamByte(stream, static_cast<quint8>(page.PageType));
    WriteStreamString(stream, page.Name);
    WriteStreamByte(stream, static_cast<quint8>(page.BorderStyle));
    WriteStreamString(stream, page.Caption);
    WriteStreamInteger(stream, static_cast<qint32>(page.Color));
    WriteStreamInteger(stream, page.WindowLeft);
    WriteStreamInteger(stream, page.WindowTop);
    WriteStreamInteger(stream, page.WindowWidth);
    WriteStreamInteger(stream, page.WindowHeight);
    WriteStreamByte(stream, static_cast<quint8>(page.Position));
    WriteMemo(stream, page.Script);
}

} // namespace

// ---------------------------------------------------------------------------
// Pages section

void LoadTemplatePages(TfrReport &report, QIODevice &stream)
{
    ReportLibrary &library = report.Library();
    BuildState &state = library.State;
    const int v = library.Stream.Version;
    // The report is cleared before reading; callers that must be able to go back hold the old
    // state in a KeptTemplate beforehand.
    report.Clear();
    // Objects of older versions take made-up names, unique over the objects
    // read before them.
    ObjectNameIndex names;
    // The name index is swapped in for this load only; the scope guard puts the outer one back on
    // every exit, including a thrown FormatError.
    ObjectNameIndex *const outer = std::exchange(report.ReadingNames, &names);
    const auto restore = qScopeGuard([&] { report.ReadingNames = outer; });
    report.PrintToDefault = ReadStreamWord(stream) != 0;
    report.DoublePass = ReadStreamWord(stream) != 0;
    QString printer = ReadStringOfVersion(stream, library.Stream);
    // A name made of the single character 1 stands for the virtual printer, whose name is a
    // resource text; SaveTemplatePages writes the same substitute.
    if (printer == QString(QChar(1)))
        printer = virtualPrinterName();
    report.SetPrinterTo(printer);

    // Each record starts with a marker byte: 255 is a page header, 254 the dictionary, 253 and 252
    // end the section, and 0 to 10 an object of that kind. Any other value fails the whole load
    // with FormatError.
    while (!stream.atEnd()) {
        const qint64 objectStart = stream.pos();
        const quint8 marker = ReadStreamByte(stream);
        if (marker == 255) {
            auto page = std::make_unique<Page>(library);
            report.Pages.push_back(std::move(page));
            readPageHeader(report, stream, *report.Pages.back());
            continue;
        }
        if (marker == 254) {
            if (DataDictionary *dictionary = FileDictionary(report)) {
                dictionary->LoadFromStream(stream);
            } else {
                // Read into a temporary so that the stream still moves past the dictionary's
                // bytes.
                DataDictionary passedBy(library);
                passedBy.LoadFromStream(stream);
            }
            continue;
        }
        if (marker == 253) {
            // No add-in data hook is installed here: its section is passed by.
            ReadStreamByte(stream);
            break;
        }
        if (marker == 252)
            break;
        if (marker > 10)
            throw FormatError();

        int kind = marker;
        QString className;
        bool framedMemo = false;
        if (kind == 10) {
            className = ReadStringOfVersion(stream, library.Stream);
            const QString upper = className.toUpper();
            // Two lookup control class names are read as TfrDBLookupControl. A framed memo is
            // loaded as a kind 0 object, and its trailing eight bytes are skipped after loading.
            if (upper == QLatin1String("TFRBDELOOKUPCONTROL") || upper == QLatin1String("TFRIBXLOOKUPCONTROL")) {
                className = QStringLiteral("TfrDBLookupControl");
            } else if (upper == QLatin1String("TFRFRAMEDMEMOVIEW")) {
                kind = 0;
                framedMemo = true;
            }
        }
        const quint8 pageIndex = ReadStreamByte(stream);
        // Pages are saved before any object, so an object's page index must name a page already
        // read. The index is stored as one byte.
        if (pageIndex >= report.Pages.size())
            throw FormatError();
        Page &page = *report.Pages[pageIndex];
        state.CurrentPage = &page;
        bool haveEnd = false;
        qint64 end = 0;
        // An end position must lie past the object's start: one that points
        // back would read the same bytes again without end.
        auto goToEnd = [&]() {
            // For example, an object starting at 100 whose stored end is 100 or 40 fails here
            // instead of looping.
            if (end <= objectStart || end > stream.size())
                throw FormatError();
            stream.seek(end);
        };
        try {
            std::unique_ptr<View> view = CreateViewOfType(kind, className, library);
            // From version 24 on, each object carries its end position, which SaveTemplatePages
            // writes through WriteEndPlaceholder.
            if (v >= 24) {
                end = ReadStreamInteger(stream);
                haveEnd = true;
            }
            if (!view)
                throw FormatError();
            view->LoadFromStream(stream);
            view->SetProperty(QStringLiteral("Name"), Variant(view->Name));
            if (framedMemo)
                SkipStreamBytes(stream, 8);
            page.Add(std::move(view));
        } catch (const std::exception &) {
            // The object is left out: the report is read in part.
            report.LoadedInPart = true;
            // A FormatError for an unknown view lands here too. Before version 24 nothing tells
            // where the object ends, so reading goes on from wherever the failed load stopped.
            if (v < 24)
                continue;
            // When creating the view threw, the end position has not been read yet.
            if (!haveEnd)
                end = ReadStreamInteger(stream);
            haveEnd = true;
        }
        // A loaded object is also moved to its stored end, so bytes the view did not read are
        // skipped.
        if (haveEnd)
            goToEnd();
    }
    // With classes missing, AfterLoad runs on no object at all; loadTemplate and LoadTemplate
    // report the missing classes.
    if (state.ClassErrorFlag)
        return;
    for (const auto &page : report.Pages)
        for (const auto &view : page->Objects)
            view->AfterLoad();
}

void SaveTemplatePages(TfrReport &report, QIODevice &stream)
{
    const auto &pages = report.Pages;
    WriteStreamWord(stream, report.PrintToDefault ? 1 : 0);
    WriteStreamWord(stream, report.DoublePass ? 1 : 0);
    WriteStreamString(stream, report.PrnName == virtualPrinterName() ? QString(QChar(1)) : report.PrnName);
    // All page headers go first, so every object's page index refers to a page the loader has
    // already created.
    for (const auto &page : pages) {
        WriteStreamByte(stream, 255);
        writePageHeader(stream, *page);
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const auto &view : pages[p]->Objects) {
            WriteStreamByte(stream, view->ObjectType);
            if (view->ObjectType == 10)
                WriteStreamString(stream, view->ClassName());
            WriteStreamByte(stream, static_cast<quint8>(p));
            // The end position is reserved here and filled in once the view is written, giving the
            // loader the place to resume after a failed object.
            const qint64 at = WriteEndPlaceholder(stream);
            view->PreparedMode = false;
            view->SaveToStream(stream);
            PatchEndPosition(stream, at);
        }
    }
    WriteStreamByte(stream, 254);
    // Without a DataDictionary an empty one is written, so the 254 record always carries a
    // dictionary body.
    if (const DataDictionary *dictionary = FileDictionary(report))
        dictionary->SaveToStream(stream);
    else
        DataDictionary(report.Library()).SaveToStream(stream);
}

// ---------------------------------------------------------------------------
// Report information

namespace {

void readReportInfo(TfrReport &r, QIODevice &stream)
{
    // Fields are read in exactly the order writeReportInfo writes them; the password is stored hex
    // encoded and decoded here.
    r.ReportComment = ReadInfoString(stream);
    r.ReportName = ReadInfoString(stream);
    r.ReportAutor = ReadInfoString(stream);
    r.ReportVersionMajor = ReadInfoString(stream);
    r.ReportVersionMinor = ReadInfoString(stream);
    r.ReportVersionRelease = ReadInfoString(stream);
    r.ReportVersionBuild = ReadInfoString(stream);
    r.ReportPassword = HexToStr(ReadInfoString(stream));
    r.ReportGeneratorVersion = ReadStreamByte(stream);
    r.ReportPasswordFlag = ReadStreamByte(stream);
    r.ReportCreateDate = ReadStreamReal(stream);
    r.ReportLastChange = ReadStreamReal(stream);
}

void writeReportInfo(TfrReport &r, QIODevice &stream)
{
    WriteInfoString(stream, r.ReportComment);
    WriteInfoString(stream, r.ReportName);
    WriteInfoString(stream, r.ReportAutor);
    WriteInfoString(stream, r.ReportVersionMajor);
    WriteInfoString(stream, r.ReportVersionMinor);
    WriteInfoString(stream, r.ReportVersionRelease);
    WriteInfoString(stream, r.ReportVersionBuild);
    WriteInfoString(stream, StrToHex(r.ReportPassword));
    WriteStreamByte(stream, r.ReportGeneratorVersion);
    WriteStreamByte(stream, r.ReportPasswordFlag);
    WriteStreamReal(stream, r.ReportCreateDate);
    WriteStreamReal(stream, r.ReportLastChange);
}

} // namespace

// ---------------------------------------------------------------------------
// Template stream

namespace {

// What loading a template replaces, kept until the template is read whole:
// a load that reads nothing leaves the report as it was (the very page and
// object records, which a designer shows, the dictionary, the information
// and the printer), so that no save writes another report over the file it
// came from.
class KeptTemplate {
public:
    // Takes the pages out of the report, leaving it with none, and copies the printer settings.
    // The report information is serialized into info_ with writeReportInfo, so restore reads it
    // back with the matching routine.
    explicit KeptTemplate(TfrReport &report)
        : report_(report), pages_(std::exchange(report.Pages, {})), printToDefault_(report.PrintToDefault),
          doublePass_(report.DoublePass), prnName_(report.PrnName),
          printerIndex_(ReportPrinter(report.Library()).PrinterIndex())
    {
        // The lists as they are: the dictionary's stream turns over a list
        // whose first entry is no category.
        if (const DataDictionary *dictionary = FileDictionary(report)) {
            // Only a DataDictionary is copied; with another dictionary type, restore leaves the
            // dictionary cleared.
            dictionary_.emplace(report.Library(), &report);
            copyDictionary(*dictionary, *dictionary_);
        }
        QBuffer buffer(&info_);
        buffer.open(QIODevice::WriteOnly);
        writeReportInfo(report, buffer);
    }
    void restore()
    {
        // The current page may point into the pages a failed load built, so it is dropped before
        // the kept pages are moved back.
        report_.Library().State.CurrentPage = nullptr;
        report_.Pages = std::move(pages_);
        report_.PrintToDefault = printToDefault_;
        report_.DoublePass = doublePass_;
        report_.PrnName = prnName_;
        Printer &printer = ReportPrinter(report_.Library());
        // The printer index is set again only when the load changed it.
        if (printer.PrinterIndex() != printerIndex_)
            printer.SetPrinterIndex(printerIndex_);
        report_.Dictionary->Clear();
        if (DataDictionary *dictionary = FileDictionary(report_); dictionary && dictionary_)
            copyDictionary(*dictionary_, *dictionary);
        QBuffer buffer(&info_);
        buffer.open(QIODevice::ReadOnly);
        readReportInfo(report_, buffer);
    }

private:
    TfrReport &report_;
    std::vector<std::unique_ptr<Page>> pages_;
    bool printToDefault_, doublePass_;
    QString prnName_;
    int printerIndex_;
    std::optional<DataDictionary> dictionary_;
    QByteArray info_;

    // The four lists are assigned member by member from one in-memory dictionary to the other, not
    // passed through a stream.
    static void copyDictionary(const DataDictionary &from, DataDictionary &to)
    {
        to.Variables.Assign(from.Variables);
        to.FieldAliases.Assign(from.FieldAliases);
        to.BandDatasources.Assign(from.BandDatasources);
        to.DisabledDatasets = from.DisabledDatasets;
    }
};

// Whether the stream holds an XML document (the other library's template,
// ".fr3"): after a byte order mark and blanks, a "<".
bool holdsXml(QIODevice &stream)
{
    // peek does not move the position, so the template reader still starts at the first byte.
    const QByteArray head = stream.peek(256);
    // For example, a UTF-8 byte order mark, CR and LF, then "<?xml" gives i = 3, then 5, and the
    // result is true.
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}

QString quotedName(const QString &fileName)
{
    return u'"' + QDir::toNativeSeparators(fileName) + u'"';
}

// Why a template was not read, said once: the format message, with the
// file's name when a file was read.
void refuseTemplate(const QString &fileName, bool xml)
{
    // A load from a bare stream has no file name and shows only the resource message.
    if (fileName.isEmpty())
        showError(GetResourceText(55345));
    else if (xml)
        showError(QStringLiteral("Файл %1 — шаблон XML (.fr3) другой библиотеки отчётов, его строит программа "
                                 "tolvane-fr3. Отчёты программы и дизайнер читают шаблоны .frf: файл не открыт и "
                                 "остаётся как был.")
                      .arg(quotedName(fileName)));
    else
        showError(GetResourceText(55345) +
                  QStringLiteral(": файл %1 не открыт и остаётся как был.").arg(quotedName(fileName)));
}

} // namespace

bool TfrReport::LoadFromStream(QIODevice &stream)
{
    // No file name is passed, so refusals show only the short message and no in-part notice is
    // shown.
    return loadTemplate(stream, QString());
}

bool TfrReport::loadTemplate(QIODevice &stream, const QString &fileName)
{
    BuildState &state = Library().State;
    ReportPrinter(Library());
    state.DocumentMode = 0;
    state.CurrentReport = this;
    LoadedInPart = false;
    // Nothing is changed before the stream is known to be a template.
    if (stream.atEnd()) {
        if (!fileName.isEmpty())
            refuseTemplate(fileName, false);
        return false;
    }
    if (holdsXml(stream)) {
        refuseTemplate(fileName, true);
        return false;
    }
    StreamVersionScope keepVersion(Library().Stream);
    // Remembered so that a template without a version byte can be read again from its start.
    const qint64 start = stream.pos();
    int version = 0;
    try {
        version = ReadStreamByte(stream);
    } catch (const StreamReadError &) {
        refuseTemplate(fileName, false);
        return false;
    }
    // A first byte of 20 or less is taken as no version byte: the stream is read from its start as
    // version 21.
    if (version <= 20) {
        version = 21;
        stream.seek(start);
    }
    // StreamVersionScope puts the previous version back when this function returns, on every path.
    Library().Stream.Version = version;
    state.ClassErrorFlag = false;
    state.ClassErrorText.clear();
    // Versions above 25 are refused before anything of the report is touched.
    if (version > 25) {
        refuseTemplate(fileName, false);
        return false;
    }
    // The report changes only from here on, and every failure after this point restores what kept
    // holds.
    KeptTemplate kept(*this);
    Dictionary->Clear();
    try {
        LoadTemplatePages(*this, stream);
        // SaveToStream ends the pages with marker 252 and then writes the information. A stream
        // that ends right after the pages gets the information reset instead.
        if (!stream.atEnd())
            readReportInfo(*this, stream);
        else
            ResetReportInfo();
    } catch (const std::exception &) {
        // The class error state and the in-part flag are cleared, so a refused template leaves no
        // missing-class report behind.
        state.ClassErrorFlag = false;
        state.ClassErrorText.clear();
        LoadedInPart = false;
        kept.restore();
        refuseTemplate(fileName, false);
        return false;
    }
    // The information after the pages is read also when add-in classes were
    // missing, so a save does not lose the report's name or its password.
    if (ReportPasswordFlag && !dynamic_cast<QBuffer *>(&stream)) {
        // A password hook installed on the library takes precedence over the dialog. The prompt is
        // skipped for QBuffer streams, so snapshots and form storage load without it.
        const std::optional<QString> answer = Library().AskPassword ? Library().AskPassword() : askPassword(Library());
        // A cancelled prompt or a wrong password restores the report and returns false with no
        // message.
        if (!answer || *answer != ReportPassword) {
            state.ClassErrorFlag = false;
            state.ClassErrorText.clear();
            LoadedInPart = false;
            kept.restore();
            return false;
        }
    }
    // A file read in part takes no name: a save would write the rest away.
    const QString inPart = fileName.isEmpty() || !LoadedInPart
                               ? QString()
                               : QStringLiteral("Файл %1 прочитан не весь: отчёт открыт без имени, чтобы при "
                                                "сохранении не записать его поверх этого файла.")
                                     .arg(quotedName(fileName));
    // Missing classes still count as a successful load; the message lists them, followed by the
    // in-part notice when there is one.
    if (state.ClassErrorFlag) {
        showError(QStringLiteral("Report contains the following non-plugged components:\r") + state.ClassErrorText +
                  QStringLiteral("You must include these components into your project.") +
                  (inPart.isEmpty() ? QString() : QStringLiteral("\r\r") + inPart));
    } else if (!inPart.isEmpty()) {
        showError(inPart);
    }
    return true;
}

void TfrReport::SaveToStream(QIODevice &stream)
{
    Library().State.CurrentReport = this;
    if (WritingFR3) {
        // In FR3 mode the XML writer produces the whole stream and its returned list is kept in
        // FR3Unconverted. No version byte, end marker or information is written.
        FR3Unconverted = SaveToFR3Stream(*this, stream);
        return;
    }
    StreamVersionScope keep(Library().Stream);
    // Always written as version 25, the highest version loadTemplate accepts.
    Library().Stream.Version = 25;
    WriteStreamByte(stream, 25);
    SaveTemplatePages(*this, stream);
    // Marker 252 ends the pages section, so loadTemplate goes on to read the information.
    WriteStreamByte(stream, 252);
    // Both values are stamped before the information is written, so the saved last change is the
    // time of this save.
    ReportGeneratorVersion = 88;
    ReportLastChange = NowAsDays();
    writeReportInfo(*this, stream);
}

// lastChange_ is taken before SaveToStream stamps the current time into the report.
TemplateSnapshot::TemplateSnapshot(TfrReport &report) : report_(report), lastChange_(report.ReportLastChange)
{
    for (const auto &page : report.Pages) {
        // One list of object IDs per page, in object order, so Restore can hand the IDs back by
        // position.
        ids_.emplace_back();
        for (const auto &view : page->Objects)
            ids_.back().push_back(view->ID);
    }
    QBuffer buffer(&bytes_);
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
}

void TemplateSnapshot::Restore()
{
    if (bytes_.isEmpty())
        return;
    QBuffer buffer(&bytes_);
    buffer.open(QIODevice::ReadOnly);
    // Loading from a QBuffer asks for no password. A failed load leaves the report as it was, and
    // the IDs untouched.
    if (!report_.LoadFromStream(buffer))
        return;
    // Saving stamped the time: the template was not changed.
    report_.ReportLastChange = lastChange_;
    // IDs are put back only where the structure matches. A different page count skips all of them;
    // a different object count on one page skips that page, as when an object was left out during
    // the load.
    if (report_.Pages.size() != ids_.size())
        return;
    for (size_t p = 0; p < ids_.size(); ++p) {
        auto &objects = report_.Pages[p]->Objects;
        if (objects.size() == ids_[p].size())
            for (size_t i = 0; i < objects.size(); ++i)
                objects[i]->ID = ids_[p][i];
    }
}

bool TfrReport::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // Fails quietly, with no message, when the path is not a regular file or cannot be opened.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (!loadTemplate(file, fileName))
        return false;
    // A file read in part gets a resource text as its name, so a later save does not go to the
    // file it came from.
    FileName = LoadedInPart ? GetResourceText(55209) : fileName;
    return true;
}

namespace {

bool saveThrough(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    // The whole output is built in memory first, so a writer that throws leaves the file
    // untouched; the result is that of writeFileAtomically.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return platform::writeFileAtomically(fileName, bytes);
}

} // namespace

bool TfrReport::SaveToFile(const QString &fileName)
{
    return saveThrough(fileName, [this](QIODevice &s) { SaveToStream(s); });
}

// ---------------------------------------------------------------------------
// Template files

namespace {

// A template file's picture: the stream's picture kind, an end position and
// the picture's own file bytes, as a picture object stores it.
void writeTemplatePicture(QIODevice &stream, const ReportPicture &picture)
{
    const QByteArray bytes = picture.fileBytes();
    // Bitmap, metafile, icon and JPEG map to 1 to 4, and any other kind maps to 0.
    const quint8 kind = picture.kind == ReportPicture::Bitmap     ? 1
                        : picture.kind == ReportPicture::Metafile ? 2
                        : picture.kind == ReportPicture::Icon     ? 3
                        : picture.kind == ReportPicture::Jpeg     ? 4
                                                                  : 0;
    WriteStreamByte(stream, kind);
    const qint64 at = WriteEndPlaceholder(stream);
    stream.write(bytes);
    PatchEndPosition(stream, at);
}

void readTemplatePicture(QIODevice &stream, ReportPicture *picture)
{
    // The picture kind byte is read and not used here.
    ReadStreamByte(stream);
    // The stored end bounds the picture bytes: at position 40 with end 1040, exactly 1000 bytes
    // are read.
    const qint64 end = checkedEnd(stream, ReadStreamInteger(stream));
    const QByteArray bytes = ReadStreamBytes(stream, end - stream.pos());
    // Without a picture, the bytes are still read, so the stream moves past them.
    if (picture)
        picture->loadFromBytes(bytes);
}

} // namespace

bool TfrReport::SaveTemplate(const QString &fileName, const QStringList &description, const ReportPicture *picture)
{
    // The layout is the description memo, then an end position pointing at the pages section, then
    // a flag byte followed by the picture when the flag is 1, then the pages section. The pages
    // section has no version byte, end marker or report information.
    return saveThrough(fileName, [&](QIODevice &s) {
        StreamVersionScope keep(Library().Stream);
        // No version byte is written, so LoadTemplate assumes 25 as well.
        Library().Stream.Version = 25;
        Library().State.CurrentReport = this;
        WriteMemo(s, description);
        const qint64 at = WriteEndPlaceholder(s);
        if (picture && !picture->isEmpty()) {
            WriteStreamByte(s, 1);
            writeTemplatePicture(s, *picture);
        } else {
            WriteStreamByte(s, 0);
        }
        PatchEndPosition(s, at);
        SaveTemplatePages(*this, s);
    });
}

bool TfrReport::LoadTemplate(const QString &fileName, QStringList *description, ReportPicture *picture,
                             bool withPages)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    StreamVersionScope keep(Library().Stream);
    Library().Stream.Version = 25;
    BuildState &state = Library().State;
    state.CurrentReport = this;
    // Stays empty until the pages are about to be read, so a failure before that has nothing of
    // the report to restore.
    std::optional<KeptTemplate> kept;
    try {
        const QStringList lines = ReadMemo(file);
        const qint64 pagesAt = ReadStreamInteger(file);
        // Without pages, only the description and picture are read and the report itself is not
        // touched. The picture is cleared first, so a template without one leaves it empty.
        if (!withPages) {
            if (description)
                *description = lines;
            if (picture)
                picture->clear();
            if (ReadStreamByte(file) == 1)
                readTemplatePicture(file, picture);
            return true;
        }
        // The stored pages position must lie at or after the header just read and inside the file.
        if (pagesAt < file.pos() || pagesAt > file.size())
            throw FormatError();
        file.seek(pagesAt);
        state.ClassErrorFlag = false;
        state.ClassErrorText.clear();
        LoadedInPart = false;
        // A template file that cannot be read leaves the report as it was.
        kept.emplace(*this);
        Dictionary->Clear();
        LoadTemplatePages(*this, file);
    } catch (const std::exception &) {
        state.ClassErrorFlag = false;
        state.ClassErrorText.clear();
        if (kept)
            kept->restore();
        showError(GetResourceText(55345) +
                  QStringLiteral(": файл %1 не открыт и остаётся как был.").arg(quotedName(fileName)));
        return false;
    }
    // Missing classes are reported, but the load still returns true.
    if (state.ClassErrorFlag)
        showError(QStringLiteral("Report contains the following non-plugged components:\r") + state.ClassErrorText +
                  QStringLiteral("You must include these components into your project."));
    return true;
}

// ---------------------------------------------------------------------------
// Prepared reports and the XML form

bool TfrReport::LoadPreparedReport(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The report information is reset before the prepared pages are read, even when the load then
    // fails.
    ResetReportInfo();
    bool ok = true;
    try {
        EMFPages->LoadFromStream(file);
    } catch (const std::exception &) {
        showError(GetResourceText(55345));
        ok = false;
    }
    // Rebuilding is switched off whether or not the pages were read.
    CanRebuild = false;
    return ok;
}

bool TfrReport::SavePreparedReport(const QString &fileName)
{
    return saveThrough(fileName, [this](QIODevice &s) { EMFPages->SaveToStream(s); });
}

bool TfrReport::SaveToFR3File(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Keeps the directory and replaces only the last extension with .fr3: "/a/b/sales.v2.frf"
    // becomes "/a/b/sales.v2.fr3".
    const QString name = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".fr3");
    FR3Unconverted.clear();
    // SaveToStream checks this flag and hands the stream to the XML writer; the flag is cleared
    // again even when saving throws.
    WritingFR3 = true;
    bool ok = false;
    try {
        ok = saveThrough(name, [this](QIODevice &s) { SaveToStream(s); });
    } catch (...) {
        WritingFR3 = false;
        throw;
    }
    WritingFR3 = false;
    return ok;
}

void ApplyBandAligns(TfrReport &report)
{
    BuildState &state = report.Library().State;
    for (const auto &page : report.Pages) {
        for (const auto &view : page->Objects) {
            // Objects without a band alignment are skipped. Each other object is drawn on the
            // measuring bitmap's canvas with its page made current, and CurrentPage is left on the
            // last such page.
            if (view->BandAlign == baNone)
                continue;
            state.CurrentPage = page.get();
            view->Draw(report.Library().MeasureBitmap->canvas());
        }
    }
}

} // namespace reports

namespace reports {

// This system keeps no templates in form files: the form storage is written
// as the bare version, and a stored template is read if one is there.
void TfrReport::WriteReportForm(QIODevice &stream)
{
    // The version integer is always written. The length-prefixed template follows only when
    // StoreInDFM is set, so ReadReportForm must see the same flag.
    WriteStreamInteger(stream, 25);
    if (StoreInDFM) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        SaveToStream(buffer);
        WriteStreamInteger(stream, static_cast<qint32>(bytes.size()));
        stream.write(bytes);
    }
}

void TfrReport::ReadReportForm(QIODevice &stream)
{
    // The version integer is read and not checked.
    ReadStreamInteger(stream);
    if (!StoreInDFM)
        return;
    const qint32 n = ReadStreamInteger(stream);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(ReadStreamBytes(stream, n));
    buffer->open(QIODevice::ReadOnly);
    // The bytes are kept until Loaded reads them; they are not read as a template here.
    DFMStream = std::move(buffer);
}

void TfrReport::Loaded()
{
    if (!DFMStream)
        return;
    // The load goes through a QBuffer, so no password is asked and a refusal shows only the short
    // message. The stored bytes are dropped afterwards, whatever the result.
    LoadFromStream(*DFMStream);
    DFMStream.reset();
}

} // namespace reports
