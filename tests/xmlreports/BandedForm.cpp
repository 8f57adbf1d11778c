/*
 * Reshapes a loaded report into the nested form. nestInBands moves each non-band object of a page
 * under the band whose vertical span holds its top. toAngleReferences rewrites brackets nested
 * inside brackets as angle brackets. adoptBandedForm runs nestInBands on each report page first,
 * then rewrites every memo's text.
 */
#include "BandedForm.h"

#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"

#include <vector>

namespace xmltest {

using namespace xmlreports;

void nestInBands(TfrxComponent &page)
{
    std::vector<TfrxBand *> bands;
    std::vector<TfrxComponent *> views;
    for (TfrxComponent *o : page.Objects()) {
        if (auto *band = dynamic_cast<TfrxBand *>(o))
            bands.push_back(band);
        else
            views.push_back(o);
    }
    // The first band in page order whose span holds the top wins; an object in no band stays on
    // the page.
    for (TfrxComponent *view : views)
        for (TfrxBand *band : bands)
            if (view->Top() >= band->Top() && view->Top() < band->Top() + band->Height()) {
                view->SetParent(band);
                // The top becomes relative to the band: a band at 30 and an object at 40 gives 10.
                view->SetTop(view->Top() - band->Top());
                break;
            }
}

QString toAngleReferences(const QString &text)
{
    QString out;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (quoted) {
            quoted = c != u'\'';
            out += c;
        } else if (c == u'[') {
            // "[F([A])]" becomes "[F(<A>)]": only the outer pair keeps square brackets.
            out += depth++ ? u'<' : u'[';
        } else if (c == u']' && depth > 0) {
            out += --depth ? u'>' : u']';
        } else {
            // A quote opens quoted text only inside brackets, and that text is copied unchanged up
            // to the closing quote.
            quoted = depth > 0 && c == u'\'';
            out += c;
        }
    }
    return out;
}

void adoptBandedForm(TfrxComponent &report)
{
    for (TfrxComponent *page : report.Objects())
        if (dynamic_cast<TfrxReportPage *>(page))
            nestInBands(*page);
    for (TfrxComponent *o : report.AllObjects())
        if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(o))
            memo->Memo()->SetText(toAngleReferences(memo->Memo()->Text()));
}

} // namespace xmltest
