#pragma once
// Dot-matrix reports: pages and objects laid out on a grid of character
// cells (9.6 report units wide, 17 high) instead of free positions, each
// with one fixed-pitch font whose style comes from a set of printer font
// styles. Lines run through the middle of a cell. The system has no
// dot-matrix printer driver: these objects load, save, draw and compare
// like any other.

#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"

namespace xmlreports {

enum TfrxDMPFontStyle {
    fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, fsx15cpi
};
// Bits of TfrxDMPFontStyle (nine, stored in 16 bits).
using TfrxDMPFontStyles = int;

// The grid snapping rules. R rounds halves to even, T cuts toward zero.
namespace dmp {
double Round(double value, double cell);
double Trunc(double value, double cell);
// A text object's Left: cut with right alignment, else rounded.
double MemoLeft(double value, TfrxAlign align);
// A line's Left lies half a cell into the cell: cut (+4.8, or -4.8 for a
// negative value), or with right alignment rounded less 4.8 (which does
// not give back a value it produced: alignment places such lines anew).
double LineLeft(double value, TfrxAlign align);
double LineTop(double value);
double LineWidth(double value, TfrxAlign align);
// "Courier New" 12 with bold, italic and underline from the styles.
void ResetFont(TFont &font, TfrxDMPFontStyles styles);
} // namespace dmp

class TfrxDMPPage : public TfrxReportPage {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDMPPage(TComponent *owner = nullptr);
    TfrxDMPFontStyles FontStyle() const { return fontStyle_; }
    // The page font follows; every object with ParentFont on takes it.
    void SetFontStyle(TfrxDMPFontStyles styles);
    // The paper snapped to whole cells.
    void ApplyPaperHeight(double value) override;
    void ApplyPaperWidth(double value) override;
    void ApplyPaperSize(int value) override;
    // Margins of one cell; the printer's paper cut to whole cells.
    void SetDefaults() override;

private:
    void snapPaper(bool cut);
    TfrxDMPFontStyles fontStyle_ = 0;
};

// Text in the page's fixed-pitch font, one character a cell: no font,
// colour, gaps, spacing or rotation of its own.
class TfrxDMPMemoView : public TfrxCustomMemoView {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDMPMemoView(TComponent *owner = nullptr);
    TfrxDMPFontStyles FontStyle() const { return fontStyle_; }
    // Turns ParentFont off and resets the font to the styles.
    void SetFontStyle(TfrxDMPFontStyles styles);
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    // On a dot-matrix page the page's font style comes along.
    void SetParentFont(bool on) override;
    QString DifferenceText(const TfrxComponent *reference) const override;
    // Half a cell wider on each side: the frame surrounds the characters
    // rather than cutting through them.
    void DrawFrame() override;
    // Whole lines and whole characters.
    double CalcHeight() override;
    double CalcWidth() override;

private:
    void resetFont();
    TfrxDMPFontStyles fontStyle_ = 0;
};

class TfrxDMPLineView : public TfrxCustomLineView {
    TOLVANE_CLASSINFO
public:
    using TfrxCustomLineView::TfrxCustomLineView;
    TfrxDMPFontStyles FontStyle() const { return fontStyle_; }
    void SetFontStyle(TfrxDMPFontStyles styles);
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    // On a dot-matrix page the page's font style comes along.
    void SetParentFont(bool on) override;
    QString DifferenceText(const TfrxComponent *reference) const override;

private:
    TfrxDMPFontStyles fontStyle_ = 0;
};

// A printer command held on the page.
class TfrxDMPCommand : public TfrxView {
    TOLVANE_CLASSINFO
public:
    using TfrxView::TfrxView;
    QString Command;
    void SetLeft(double value) override;
    void SetTop(double value) override;
    QString DifferenceText(const TfrxComponent *reference) const override;
};

class XmlReportLibrary;
// The start of the dot-matrix unit: the page class by name, the objects in
// the library's object registry (text, line and command: image indexes 2, 5
// and 53), each once however often it runs.
void RegisterDotMatrixClasses(XmlReportLibrary &library);

} // namespace xmlreports
