#include "reports/export/ExcelExport.h"

#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <stdexcept>

namespace reports {

namespace {

using platform::Variant;

// A failure of the program's stand-in in a guarded step is left as it is:
// the workbook goes on without that formatting.
template <class F>
void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

QString cellText(const QStringList &memo)
{
    QString text = memo.join(QStringLiteral("\n"));
    text.remove(u'\r');
    text.remove(QChar(1));
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TFrExcel

void TFrExcel::StartExcel(SpreadsheetServers &servers)
{
    Connected = false;
    try {
        Excel = servers.Create();
        Connected = Excel && Excel->Start();
    } catch (const std::exception &) {
        Connected = false;
    }
}

void TFrExcel::SetVisible(bool on)
{
    if (Connected)
        Excel->SetVisible(on);
}

QString TFrExcel::ColumnName(int n)
{
    if (n <= 26)
        return QString(QChar(64 + n));
    if (n % 26 == 0)
        return QString(QChar(63 + n / 26)) + u'Z';
    return QString(QChar(64 + n / 26)) + QChar(64 + n % 26);
}

QString TFrExcel::CellName(int column, int row)
{
    return ColumnName(column) + QString::number(row);
}

void TFrExcel::SetColumnWidth(int column, double width)
{
    if (width > 0 && width < 256 && column < 256)
        guarded([&] { Excel->SetColumnWidth(column, width); });
}

void TFrExcel::SetupPage(int orientation, const double margins[4])
{
    guarded([&] {
        Excel->SetMargins(margins[0], margins[1], margins[2], margins[3]);
        Excel->SetOrientation(orientation);
    });
}

void TFrExcel::SetupPrint(int paper, int columns, int rows)
{
    guarded([&] {
        if (paper > 0 && paper < 256)
            Excel->SetPaperSize(paper);
        Excel->SetPrintArea(CellName(1, 1) + u':' + CellName(std::max(columns, 1), std::max(rows, 1)));
        Excel->SetFitToPages(1, 0);
    });
}

void TFrExcel::SelectRange(int column, int row, int rows, int columns)
{
    column = std::min(column, 255);
    columns = std::min(columns, 255 - column);
    if (rows > 0 && columns > 0)
        guarded([&] { Excel->SelectRange(CellName(column, row), CellName(column + columns - 1, row + rows - 1)); });
}

double RowHeightPoints(double units)
{
    return platform::roundHalfEven(units / 1.32 * 4) / 4.0;
}

QString NumberFormatOfText(const QString &text)
{
    const QString t = text.trimmed();
    const QChar sep = platform::decimalSeparator();
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype decimals = 0;
    if (i < t.size() && t[i] == sep) {
        const qsizetype fracStart = ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        decimals = i - fracStart;
    }
    if (i != t.size() || intDigits + decimals == 0)
        return {};
    // The general format shows up to 11 digits of a whole number.
    const bool leadingZeros = intDigits > 1 && t[intStart] == u'0';
    if (decimals == 0 && !leadingZeros && intDigits <= 11)
        return {};
    QString format = intDigits == 0 ? QStringLiteral("#") : leadingZeros ? QString(intDigits, u'0') : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

std::optional<DateCell> DateCellOfText(const QString &text)
{
    const QString t = text.trimmed();
    double days = 0;
    try {
        days = platform::strToDateTime(t);
    } catch (const platform::ConvertError &) {
        return std::nullopt;
    }
    // Only what a pattern writes: the reading takes much more ("1.2", a
    // year of two digits) that is no date the report wrote.
    const platform::FormatSettings &settings = platform::formatSettings();
    const QString forms[] = {settings.shortDateFormat, settings.shortDateFormat + u' ' + settings.longTimeFormat,
                             settings.longTimeFormat};
    for (const QString &pattern : forms) {
        if (platform::formatDateTime(pattern, days) != t)
            continue;
        const bool timeAlone = &pattern == &forms[2];
        if (!timeAlone && days < 61)
            return std::nullopt;
        // The spreadsheet's letters: minutes are "mm" after an hour, the
        // separators stand as they are written.
        QString format = pattern;
        format.replace(QStringLiteral("nn"), QStringLiteral("mm"));
        format.replace(u'/', settings.dateSeparator);
        return DateCell{days, format};
    }
    return std::nullopt;
}

namespace {

// A pattern of the report's number formats in the spreadsheet's words: the
// digit places, the point, the thousands comma, the exponent and the
// sections stand as they are, a quoted text in double quotes, and every
// other sign quoted, so that none is taken for a code of its own.
QString spreadsheetNumberPattern(const QString &pattern)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const QString quoted = pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            out += u'"' + QString(quoted).remove(u'"') + u'"';
            i = end < 0 ? pattern.size() : end;
        } else if (QStringLiteral("0#.,;%").contains(c)) {
            out += c;
        } else if ((c == u'E' || c == u'e') && i + 1 < pattern.size() && (pattern[i + 1] == u'+' || pattern[i + 1] == u'-')) {
            out += u'E';
            out += pattern[++i];
        } else {
            out += u'"' + QString(c) + u'"';
        }
    }
    return out;
}

// A pattern of the report's dates and times in the spreadsheet's words:
// minutes are "mm" after an hour, quoted texts in double quotes, the date
// separator as it is written; month names in the interface's language.
QString spreadsheetDatePattern(const QString &pattern)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += u'"' + pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1).remove(u'"') + u'"';
            i = end < 0 ? pattern.size() : end;
        } else if (c == u'/') {
            out += platform::formatSettings().dateSeparator;
        } else if ((c == u'n' || c == u'N') && i + 1 < pattern.size() && pattern[i + 1].toLower() == u'n') {
            out += QStringLiteral("mm");
            ++i;
        } else {
            out += c;
        }
    }
    if (out.contains(QStringLiteral("mmm"), Qt::CaseInsensitive))
        out.prepend(QStringLiteral("[$-419]"));
    return out;
}

// The decimals a number shows rounded to at most `decimals` of them.
int decimalsShown(double v, int decimals)
{
    const QString fixed = QString::number(v, 'f', std::clamp(decimals, 0, 15));
    const qsizetype point = fixed.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = fixed.size();
    while (end > point + 1 && fixed[end - 1] == u'0')
        --end;
    return static_cast<int>(end - point - 1);
}

QString withDecimals(const QString &whole, int decimals)
{
    return decimals > 0 ? whole + u'.' + QString(decimals, u'0') : whole;
}

} // namespace

std::optional<ValueCell> CellOfShownValue(const ReportLibrary &library, const ShownValue &shown)
{
    if (!shown.isSet())
        return std::nullopt;
    const int format = shown.Format;
    const int category = (format >> 24) & 0x0F, kind = (format >> 16) & 0xFF, decimals = (format >> 8) & 0xFF;
    const Variant &value = shown.Value;
    double v = 0;
    try {
        if (category == 0 && !value.isNumeric())
            return std::nullopt;
        if (category == 4)
            return std::nullopt;
        v = value.toDouble();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    const bool date = value.type() == platform::VarType::Date;
    if (category == 1 || (category == 0 && !date)) {
        QString pattern;
        switch (category == 0 ? -1 : kind) {
        case 0:
            // The general format shows what it rounds to no digit.
            if (decimalsShown(v, decimals) != decimalsShown(v, 15) || std::fabs(v) >= 1e11)
                pattern = withDecimals(QStringLiteral("0"), decimalsShown(v, decimals));
            break;
        case 1:
            pattern = withDecimals(QStringLiteral("0"), decimals);
            break;
        case 2:
            pattern = withDecimals(QStringLiteral("#,##0"), decimalsShown(v, decimals));
            break;
        case 3:
            pattern = withDecimals(QStringLiteral("#,##0"), decimals);
            break;
        case 4:
            pattern = spreadsheetNumberPattern(shown.FormatText);
            break;
        default:
            // No format: the value's own digits; a long whole number
            // whole, which the general format would show with an exponent.
            if (v == std::floor(v) && std::fabs(v) >= 1e11)
                pattern = QStringLiteral("0");
            break;
        }
        return ValueCell{Variant(v), pattern};
    }
    // Dates and times: the day count, which the spreadsheet shares from
    // March 1900 on.
    const platform::FormatSettings &settings = platform::formatSettings();
    QString pattern;
    if (category == 2)
        pattern = kind == 3 ? settings.longDateFormat
                  : kind == 4 || kind >= library.DateFormats.size() ? shown.FormatText
                                                                    : library.DateFormats.at(kind);
    else if (category == 3)
        pattern = kind == 4 || kind >= library.TimeFormats.size() ? shown.FormatText : library.TimeFormats.at(kind);
    else
        pattern = v == std::floor(v) ? settings.shortDateFormat
                  : std::floor(v) == 0 ? settings.longTimeFormat
                                       : settings.shortDateFormat + u' ' + settings.longTimeFormat;
    const bool timeAlone = category == 3 || (category == 0 && std::floor(v) == 0 && v != 0);
    if (pattern.isEmpty() || (!timeAlone && v < 61))
        return std::nullopt;
    return ValueCell{Variant::date(v), spreadsheetDatePattern(pattern)};
}

std::optional<ValueCell> GroupedNumberOfText(const QString &text)
{
    const QString t = text.trimmed();
    const QChar point = platform::decimalSeparator(), group = platform::thousandSeparator();
    const auto isGroup = [&](QChar c) {
        const bool space = group == u' ' || group == QChar(0x00A0) || group == QChar(0x202F);
        return space ? c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) : c == group;
    };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (point == group || isGroup(point))
        return std::nullopt;
    QString plain;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        plain += t[i++];
    // One to three digits, not starting with a nought, then groups of three.
    const qsizetype first = i;
    while (i < t.size() && digit(t[i]) && i - first < 3)
        plain += t[i++];
    if (i == first || t[first] == u'0')
        return std::nullopt;
    int groups = 0;
    while (i + 3 < t.size() && isGroup(t[i]) && digit(t[i + 1]) && digit(t[i + 2]) && digit(t[i + 3])) {
        plain += t.mid(i + 1, 3);
        i += 4;
        ++groups;
    }
    if (groups == 0)
        return std::nullopt;
    int decimals = 0;
    if (i < t.size() && t[i] == point) {
        plain += u'.';
        for (++i; i < t.size() && digit(t[i]); ++i, ++decimals)
            plain += t[i];
        if (decimals == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    return ValueCell{Variant(plain.toDouble()), withDecimals(QStringLiteral("#,##0"), decimals)};
}

QStringList JoinAddresses(const QStringList &addresses)
{
    QStringList out;
    QString current;
    for (const QString &a : addresses) {
        if (!current.isEmpty() && current.size() + 1 + a.size() > 255) {
            out << current;
            current.clear();
        }
        current += (current.isEmpty() ? QString() : QStringLiteral(";")) + a;
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

// ---------------------------------------------------------------------------
// The filter

TfrOLEExcelExport::TfrOLEExcelExport(ReportLibrary &library) : Context(library)
{
    registered_ = RegisterExportFilter(Context, this, QStringLiteral("TfrOLEExcelExport"),
                                       QStringLiteral("Файл Excel через OLE (*.xlsx)"), QStringLiteral("*.xlsx"));
}

TfrOLEExcelExport::~TfrOLEExcelExport()
{
    if (registered_)
        UnregisterExportFilter(Context, QStringLiteral("TfrOLEExcelExport"));
}

int TfrOLEExcelExport::ShowModal()
{
    if (!ShowDialog) {
        PageRange.clear();
        return 1;
    }
    ExcelExportChoices c{ExportPictures, QString(), OpenAfterExport};
    const int result = excelExportDialogs(Context).ShowExcelExport(c);
    ExportPictures = c.ExportPictures;
    OpenAfterExport = c.OpenAfterExport;
    PageRange = c.Range;
    return result;
}

void TfrOLEExcelExport::OnBeginDoc()
{
    auto *report = dynamic_cast<TfrReport *>(Context.State.CurrentReport);
    QString range = PageRange;
    range.remove(u' ');
    pages_ = range.isEmpty() || !report ? QSet<int>() : ParsePageList(range, report->EMFPages->Count());
    // A range that names no page of the report would give an empty workbook.
    if (report)
        if (const QString none = NoPageChosen(range, report->EMFPages->Count()); !none.isEmpty())
            throw ExportRefused(none);
    matrix_ = std::make_unique<TfrIEMatrix>();
    matrix_->ShowProgress = true;
    matrix_->Dialogs = &reportDialogs(Context);
    matrix_->MaxCellHeight = 539.88;
    matrix_->Inaccuracy = Wysiwyg ? 0.5 : 10;
    OnAfterExport = [this](const QString &fileName) { DoExport(fileName); };
    excel_ = std::make_unique<TFrExcel>();
    excel_->StartExcel(spreadsheetServers(Context));
    exportPageNo_ = 0;
    firstPage_ = true;
}

void TfrOLEExcelExport::OnBeginPage()
{
    ++exportPageNo_;
    if (!firstPage_)
        return;
    firstPage_ = false;
    if (auto *report = dynamic_cast<TfrReport *>(Context.State.CurrentReport);
        report && report->EMFPages->Count() > 0) {
        const TfrEMFPage &page = (*report->EMFPages)[exportPageNo_ - 1];
        // The margins the page prints with: one it leaves at 0 is the
        // printer's unprintable one (a sheet without margins would print to
        // the paper's edge, where no printer prints). In points as the
        // report's units measure them: the row heights' 1.32 would make them
        // a thirtieth narrower than the page's, into the unprintable edge.
        const PageMetrics &m = page.Metrics;
        const int printer[4] = {m.OffsetX, m.OffsetY, m.PaperWidth - m.OffsetX - m.PrintWidth,
                                m.PaperHeight - m.OffsetY - m.PrintHeight};
        for (int i = 0; i < 4; ++i) {
            const int margin = page.Margins[i] != 0 ? page.Margins[i] : page.UseMargins ? printer[i] : 0;
            margins_[i] = std::max(0, margin) * 72.0 / kReportUnitsPerInch;
        }
        orientation_ = page.Orientation == 1 ? 2 : 1;
        paper_ = page.PaperSize;
    }
}

bool TfrOLEExcelExport::pageChosen() const
{
    return PageRange.trimmed().isEmpty() || pages_.contains(exportPageNo_);
}

void TfrOLEExcelExport::OnData(int, int, View *view)
{
    if (matrix_ && view && pageChosen())
        matrix_->AddObject(*view);
}

void TfrOLEExcelExport::OnEndPage()
{
    if (matrix_ && pageChosen())
        matrix_->AddPage();
}

void TfrOLEExcelExport::DoExport(const QString &fileName)
{
    if (!matrix_ || !excel_)
        return;
    struct Done {
        TfrOLEExcelExport *self;
        ~Done()
        {
            self->matrix_.reset();
            self->excel_.reset();
        }
    } done{this};
    if (!excel_->Connected)
        throw std::runtime_error(QStringLiteral("Не удалось запустить программу электронных таблиц").toStdString());
    matrix_->Prepare();
    fillWorkbook();
    SpreadsheetServer &x = *excel_->Excel;
    excel_->SelectRange(1, 1, 1, 1);
    guarded([&] { x.RangeSelect(); });
    if (OpenAfterExport)
        excel_->SetVisible(true);
    // Saved under a name of its own beside the file and put in its place in
    // one step only once written whole: a failed save (a full disk) leaves
    // the file that was there, or none, and is reported.
    // The name is taken free, then made anew by the writer with the
    // permissions a new file gets.
    QString written;
    {
        QTemporaryFile name(fileName + QStringLiteral(".XXXXXX"));
        if (name.open())
            written = name.fileName();
    }
    bool saved = false;
    if (!written.isEmpty())
        guarded([&] { saved = x.SaveAs(written) && QFileInfo(written).size() > 0; });
    if (saved)
        saved = std::rename(QFile::encodeName(written).constData(), QFile::encodeName(fileName).constData()) == 0;
    if (!saved && !written.isEmpty())
        QFile::remove(written);
    guarded([&] {
        x.SetDisplayAlerts(true);
        x.SetScreenUpdating(true);
        if (!OpenAfterExport)
            x.Quit();
    });
    if (!saved)
        throw std::runtime_error(QStringLiteral("Не удалось сохранить файл \"%1\"").arg(fileName).toStdString());
    // The workbook is a file: the desktop's program for it shows it.
    if (OpenAfterExport && !ShellOpen(Context, QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath())))
        platform::answers().messageDlg(QStringLiteral("Не удалось открыть файл \"%1\"").arg(fileName),
                                       platform::MsgType::Warning, platform::mbOK);
}

void TfrOLEExcelExport::fillWorkbook()
{
    TfrIEMatrix &m = *matrix_;
    TFrExcel &excel = *excel_;
    SpreadsheetServer &x = *excel.Excel;
    bool cancelled = false;
    auto phase = [&](const QString &message, int steps) {
        std::unique_ptr<ExportProgress> p = reportDialogs(Context).NewExportProgress();
        p->Start(steps, message, true, true);
        return p;
    };

    excel.SetupPage(orientation_, margins_);
    // The sheet prints as the report's page does: its paper, the cells of
    // the report only, and all of its columns across the page (without
    // this a page as wide as the paper lost its last column to a page of
    // its own).
    excel.SetupPrint(paper_, std::min(m.ColumnCount - 1, 255), m.RowCount - 1);

    // Rows: heights, grouped by height, and a manual break where a page ends.
    std::vector<std::pair<double, int>> counts; // in the order found
    std::map<double, QStringList> ranges;
    {
        auto progress = phase(QStringLiteral("Process Rows"), m.RowCount - 1);
        int page = 0, runStart = 0;
        double runHeight = -1;
        auto closeRun = [&](int last) {
            if (runStart > 0)
                ranges[runHeight] << (runStart == last ? QStringLiteral("A%1").arg(runStart)
                                                       : QStringLiteral("A%1:A%2").arg(runStart).arg(last));
        };
        int r = 1;
        for (; r < m.RowCount; ++r) {
            if (progress->Terminated()) {
                cancelled = true;
                break;
            }
            // The boundary r is the bottom of sheet row r, so the new page
            // begins on row r + 1, above which the break goes. Pages past
            // the last have no bottom: no break for them.
            if (page < m.PageCount() && m.RowTop(r) >= m.PageBottom(page)) {
                guarded([&] { x.SetPageBreak(r + 1); });
                ++page;
            }
            const double h = RowHeightPoints(m.RowTop(r) - m.RowTop(r - 1));
            auto it = std::find_if(counts.begin(), counts.end(), [h](const auto &c) { return c.first == h; });
            if (it == counts.end())
                counts.emplace_back(h, 1);
            else
                ++it->second;
            if (h != runHeight) {
                closeRun(r - 1);
                runStart = r;
                runHeight = h;
            }
            progress->Step();
        }
        closeRun(r - 1);
    }
    if (!cancelled && !counts.empty()) {
        auto progress = phase(QStringLiteral("Process Rows"), static_cast<int>(ranges.size()));
        double common = counts.front().first;
        int most = counts.front().second;
        for (const auto &c : counts)
            if (c.second > most) {
                common = c.first;
                most = c.second;
            }
        guarded([&] { x.SetRowHeight(QStringLiteral("A1:A%1").arg(m.RowCount), common); });
        for (const auto &range : ranges) {
            const double height = range.first;
            if (height != common)
                for (const QString &addresses : JoinAddresses(range.second))
                    guarded([&] { x.SetRowHeight(addresses, height); });
            progress->Step();
        }
    }

    {
        auto progress = phase(QStringLiteral("Process Columns"), m.ColumnCount - 1);
        for (int c = 1; c < m.ColumnCount && !progress->Terminated(); ++c) {
            excel.SetColumnWidth(c, (m.ColumnLeft(c) - m.ColumnLeft(c - 1)) / 8);
            progress->Step();
        }
    }

    if (!cancelled) {
        auto progress = phase(QStringLiteral("Process Styles"), m.StyleCount());
        for (int i = 0; i < m.StyleCount(); ++i) {
            if (progress->Terminated()) {
                cancelled = true;
                break;
            }
            const TfrIEMStyle &s = *m.StyleAt(i);
            SpreadsheetStyle style;
            style.Name = QStringLiteral("S%1").arg(i);
            style.Italic = s.Font.Style & 1;
            style.Bold = s.Font.Style & 2;
            style.Underline = s.Font.Style & 4;
            style.FontName = s.Font.Name;
            style.FontSize = s.Font.Size;
            style.FontColor = s.Font.Color;
            style.InteriorColor = s.Color;
            static const int horizontal[] = {-4131, -4152, -4108, -4130};
            style.HorizontalAlignment = horizontal[s.Alignment & 3];
            style.VerticalAlignment = (s.Alignment & 8) ? -4108 : (s.Alignment & 16) ? -4107 : -4160;
            guarded([&] { x.AddStyle(style); });
            QCoreApplication::processEvents();
            progress->Step();
        }
    }

    // Objects: values, pictures and the lists of styles, borders and merges.
    const int columns = std::min(m.ColumnCount, 255);
    std::vector<std::vector<Variant>> values(m.RowCount, std::vector<Variant>(columns));
    std::vector<std::pair<QString, int>> styles, borders;
    std::vector<std::pair<QString, QString>> numberFormats;
    QStringList merges;
    int pictures = 0;
    auto pastePicture = [&](const QImage &image, int ex, int ey, int dx, int dy) {
        excel.SelectRange(ex + 1, ey + 1, std::max(dy, 1), std::max(dx, 1));
        ++pictures;
        guarded([&] {
            x.PastePicture(image);
            x.SetPictureBounds(pictures, image.width() / 1.38, image.height() / 1.38);
        });
    };
    {
        auto progress = phase(QStringLiteral("Process Objects"), m.RowCount);
        for (int r = 0; r < m.RowCount; ++r) {
            for (int c = 0; c < m.ColumnCount; ++c) {
                const int e = m.CellAt(c, r);
                TfrIEMObject *obj = m.EntryObject(e);
                if (!obj || obj->Exported)
                    continue;
                obj->Exported = 1;
                int ex, ey, dx, dy;
                m.EntryCell(e, ex, ey, dx, dy);
                const bool several = dx > 1 || dy > 1;
                QString address = TFrExcel::CellName(ex + 1, ey + 1);
                if (several)
                    address += u':' + TFrExcel::CellName(ex + dx, ey + dy);
                styles.emplace_back(address, obj->StyleIndex);
                if (obj->Style && obj->Style->FrameTyp != 0)
                    borders.emplace_back(address, obj->Style->FrameTyp);
                if (several)
                    merges << address;
                const QString text = cellText(obj->Memo);
                if (ey < m.RowCount && ex < columns) {
                    Variant value{text};
                    // A value the text showed goes out as that value, in
                    // the format it was shown in.
                    const std::optional<ValueCell> shown =
                        AsText || text.isEmpty() || obj->Shown.Text.trimmed() != text.trimmed()
                            ? std::nullopt
                            : CellOfShownValue(Context, obj->Shown);
                    if (shown) {
                        value = shown->Value;
                        if (!shown->Format.isEmpty())
                            numberFormats.emplace_back(address, shown->Format);
                    } else if (!AsText && !text.isEmpty()) {
                        // A number is read with the system's separator, then
                        // with the interface's, which a report writes its
                        // numbers with (a prepared report read from its file
                        // keeps no values).
                        const auto asNumber = [&]() -> std::optional<std::pair<Variant, QString>> {
                            try {
                                return std::pair{Variant(platform::strToFloat(text)), NumberFormatOfText(text)};
                            } catch (const platform::ConvertError &) {
                            }
                            // A grouped number goes out as it is, shown as
                            // the report showed it.
                            if (const std::optional<ValueCell> grouped = GroupedNumberOfText(text))
                                return std::pair{grouped->Value, grouped->Format};
                            return std::nullopt;
                        };
                        std::optional<std::pair<Variant, QString>> number = asNumber();
                        if (!number) {
                            const platform::InterfaceNumbers numbers;
                            number = asNumber();
                        }
                        if (number) {
                            value = number->first;
                            // The cell shows the number as the report did.
                            if (!number->second.isEmpty())
                                numberFormats.emplace_back(address, number->second);
                        } else if (const std::optional<DateCell> date = DateCellOfText(text)) {
                            // A date goes out as a date, in its pattern.
                            value = Variant::date(date->Days);
                            numberFormats.emplace_back(address, date->Format);
                        }
                    }
                    values[ey][ex] = value;
                }
                if (!obj->IsText && ExportPictures && !obj->Image.isNull())
                    pastePicture(obj->Image, ex, ey, dx, dy);
            }
            progress->Step();
        }
        // A cell holds one text: an object whose every cell a later one
        // took (a text lying over a data row's texts) goes out over those
        // cells as a picture of itself, where the page has it.
        for (int e = 0; e < m.EntryCount(); ++e) {
            TfrIEMObject *obj = m.EntryObject(e);
            if (!obj || obj->Exported)
                continue;
            const bool text = obj->IsText && !cellText(obj->Memo).trimmed().isEmpty();
            if (!text && !(!obj->IsText && ExportPictures && !obj->Image.isNull()))
                continue;
            obj->Exported = 1;
            int ex, ey, dx, dy;
            m.EntryCell(e, ex, ey, dx, dy);
            pastePicture(text ? TextPicture(Context, *obj) : obj->Image, ex, ey, dx, dy);
        }
    }

    if (!cancelled) {
        auto progress = phase(QStringLiteral("Process Styles"), 3);
        // Consecutive addresses of one value, one call per joined text.
        auto apply = [](const auto &list, const auto &call) {
            size_t i = 0;
            while (i < list.size()) {
                QStringList run;
                const auto value = list[i].second;
                for (; i < list.size() && list[i].second == value; ++i)
                    run << list[i].first;
                for (const QString &addresses : JoinAddresses(run))
                    guarded([&] { call(addresses, value); });
            }
        };
        apply(styles, [&](const QString &a, int v) { x.SetStyle(a, QStringLiteral("S%1").arg(v)); });
        // The cells of one format together: a call each joined text.
        std::stable_sort(numberFormats.begin(), numberFormats.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
        apply(numberFormats, [&](const QString &a, const QString &format) { x.SetNumberFormat(a, format); });
        progress->Step();
        apply(borders, [&](const QString &a, int sides) {
            const struct {
                int side, edge;
            } edges[] = {{frftLeft, 7}, {frftRight, 10}, {frftTop, 8}, {frftBottom, 9}};
            for (const auto &s : edges)
                if (sides & s.side)
                    x.SetBorder(a, s.edge);
        });
        progress->Step();
        for (const QString &addresses : JoinAddresses(merges))
            guarded([&] { x.SetMergeCells(addresses); });
        progress->Step();
    }

    excel.SelectRange(1, 1, m.RowCount, m.ColumnCount);
    x.SetValues(values);
    x.SetWrapText();
}

SpreadsheetServers &spreadsheetServers(ReportLibrary &library)
{
    return library.Spreadsheets.get();
}

ExcelExportDialogs &excelExportDialogs(ReportLibrary &library)
{
    return library.ExcelExports.get();
}

} // namespace reports
