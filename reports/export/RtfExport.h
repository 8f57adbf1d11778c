#pragma once
// The RTF export: the text export's lines written as paragraphs with tab
// stops or as table rows, with font, size, style and colour per piece, and
// (with ExportBitmaps) every object the lines cannot hold as a shape behind
// the text: pictures, barcodes, figures, rich texts and upright texts as
// pictures (a metafile that draws the object's bitmap), lines and diagonals
// as line shapes. A page with drawings keeps its lines' places down the
// page.

#include "reports/export/TextExport.h"

#include <QByteArray>

namespace reports {

class TfrRTFExport : public TfrTextExport {
public:
    // Registered as the RTF filter.
    explicit TfrRTFExport(ReportLibrary &library);
    ~TfrRTFExport() override;

    // On unless asked off: the pictures, barcodes, figures and lines of a
    // page are no less the report than its texts.
    bool ExportBitmaps = true;
    bool ConvertToTable = false;

    int ShowModal() override;
    void OnBeginDoc() override;
    void OnData(int x, int y, View *view) override;
    // An upright text drawn as a picture gives no lines.
    void OnText(const QRect &drawRect, int x, int y, const QString &text, int frameTyp, View *view) override;
    void OnEndPage() override;
    void OnEndDoc() override;

    // Report units to twips at the export's scale, on the page being
    // written narrowed to the paper's text width where it would run past it.
    int twips(double x) const;
    // A text as RTF: "\", "{" and "}" escaped, the Windows code page's
    // letters as \'hh, anything else as \uN?.
    static QByteArray escape(const QString &text);
private:
    // An object drawn beside the text: its box in report units, and its
    // bitmap file and pixel size, or the line it is.
    struct Picture {
        int x, y, w, h, pw, ph;
        QByteArray bmp;
        bool line = false, rising = false;
        std::uint32_t color = 0;
        float width = 1;
    };
    int fontIndex(const QString &name);
    int colorIndex(std::uint32_t color);

    // The part of the positions a page keeps so that it stays within the
    // paper's text width (1: all of them).
    double fitOfPage() const;

    bool registered_ = false;
    bool pageWritten_ = false;
    // The paper of the report's first page and its margins (left, top,
    // right, bottom), twips; without a report page no paper and margins of
    // 600.
    int paperWidth_ = 0, paperHeight_ = 0;
    int margins_[4] = {600, 600, 600, 600};
    double fit_ = 1;
    QStringList fonts_;
    std::vector<std::uint32_t> colors_;
    std::vector<Picture> pictures_;
    QByteArray body_;
};

} // namespace reports
