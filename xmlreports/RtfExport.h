#pragma once
// The RTF export of prepared pages: every page is laid onto the grid of
// the export matrix (ExportMatrix.h), one page below the other, and each
// grid row becomes a table row whose cells carry text, a background colour
// and borders; what cells cannot hold (pictures, slanting lines, turned
// texts, figures) goes beside the table as shapes placed where the page
// shows them, so that no line sharing their place is lost and no picture
// is cut. The document is 8-bit text (Windows-1251
// for the texts and font names, "\ansi" with no code page named, as the
// format's readers of this library expect), lines ended by CR LF.
//
// What the export reaches outside itself is replaceable: the clock of
// "\creatim" (platform::Clock), the shell that opens the written file
// (ShellOpen), the options window and the save dialog
// (platform::UserAnswers). With an output stream set nothing is asked and
// no file is opened. The document is written in pieces: to the stream, or
// to a save file that replaces the named file only when written whole.

#include "xmlreports/ExportFilter.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

namespace xmlreports {

class TfrxIEMatrix;
class TfrxIEMObject;
class TfrxIEMStyle;
class ProgressWindow;

// What the options window shows and gives back.
struct RtfExportChoices {
    // Page range: 0 all pages, 1 the current page, 2 the page numbers.
    int range = 0;
    QString pageNumbers;
    bool pictures = true;
    bool pageBreaks = true;
    bool wysiwyg = true;
    bool openAfter = false;
    // Whether the "open after export" switch is offered at all.
    bool openOffered = true;
};

class TfrxRTFExport : public TfrxCustomExportFilter {
    TOLVANE_CLASSINFO
public:
    explicit TfrxRTFExport(TComponent *owner = nullptr);
    // A filter of the library: on its export list, with its texts, windows
    // and opener.
    explicit TfrxRTFExport(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxRTFExport() override;

    bool ExportPageBreaks = true;
    bool ExportPictures = true;
    bool OpenAfterExport = false;
    bool Wysiwyg = true;
    QString Creator;

    QString Description() const override;
    // OK at once with an output stream; otherwise the options window and
    // the save dialog.
    int ShowModal() override;
    // False when there is neither a file name nor an output stream.
    bool Start() override;
    void ExportObject(TfrxComponent *object) override;
    // Writes the document; errors go by the report's silent mode.
    void Finish() override;
    void FinishPage(TfrxComponent *page, int index) override;
    void StartPage(TfrxComponent *page, int index) override;
    // The pages started since the last Start.
    int PagesStarted() const { return pagesStarted_; }

    // The options window is the library's RtfOptionsWindow, installed by
    // the widgets layer; without one the choices stand as given (OK).

private:
    void setDefaults();
    // The filter's library, else that of the report it exports.
    XmlReportLibrary *workingLibrary() const;
    QString text(const char *key) const;
    void writeDocument(QByteArray &out);
    void firstPass();
    // A page's section in twips: paper, margins as written, and the height
    // its table may take.
    struct PageBox {
        qint64 width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
        qint64 tableHeight = 0;
    };
    PageBox pageBox(int page) const;
    void writeSection(QByteArray &out, int page);
    void writeRows(QByteArray &out);
    // The page's drawings as shapes placed from the paragraph that holds
    // them, which stands at the page's origin.
    QByteArray drawingsOfPage(int page, double originX, double originY);
    QString colorIndex(int color);
    QString fontIndex(const QString &name, int charset);
    QByteArray colorNumber(int color);
    // The controls a style's cells write: shading, alignments, borders and
    // the font and paragraph parts of its text.
    struct StyleText {
        QByteArray shading, vAlign, borders;
        bool textReady = false;
        QByteArray align, font, fontSize, fontRest, paragraph;
    };
    const StyleText &styleText(const TfrxIEMStyle &style);
    const StyleText &textStyleText(const TfrxIEMStyle &style);
    void rewriteRich(TfrxIEMObject &object);
    bool isBackground(const TfrxIEMObject *object) const;
    void freeWorkingState();

    std::unique_ptr<TfrxIEMatrix> matrix_;
    QStringList fontNames_, fontCharsets_, colors_;
    QHash<int, QByteArray> colorNumbers_;
    std::unordered_map<const TfrxIEMStyle *, StyleText> styleTexts_;
    std::unique_ptr<ProgressWindow> progress_;
    // Takes the document's bytes written so far while Finish writes.
    std::function<void(const QByteArray &)> flush_;
    int pagesStarted_ = 0;
};

// The text builders of the document, for the export and its tests.
namespace rtf {
// "\redR\greenG\blueB;" of a stored colour (system colours resolved).
QString ColorText(int color);
// Backslashes doubled, braces escaped, CR LF to "\line" CR LF.
QString EscapeRTF(const QString &text);
QString AlignControl(int hAlign);
QString VAlignControl(int vAlign);
// Italic, bold, underline in that order.
QString FontStyleControls(int fontStyle);
// The characters the page-number field takes: digits, ",", "-" and
// backspace.
bool PageNumberKeyAllowed(QChar key);
// The choices to the filter's page range: (current page, page numbers).
void ApplyRangeChoice(const RtfExportChoices &choices, bool &currentPage, QString &pageNumbers);
} // namespace rtf

} // namespace xmlreports
