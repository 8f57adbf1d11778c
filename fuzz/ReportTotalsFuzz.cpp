// Feeds arbitrary text to the totals scanner as a footer memo's text, the
// part after the first zero byte (when there is one) as the value of a
// report variable the text may name, and the first two bytes also as the
// memo's delimiters. Scanning must end, find calls only inside the text and
// keep every found call's text a part of the memo's.

#include "fuzz/XmlReportFuzz.h"
#include "xmlreports/Aggregates.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace xmlreports;
    XmlReportLibrary &library = fuzzsupport::reportLibrary();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const QString value = zero < 0 ? QString() : QString::fromUtf8(bytes.mid(zero + 1));

    TfrxReport report(library);
    report.Variables().SetVariable(QStringLiteral("V"), platform::Variant(value));
    report.Variables().SetVariable(QStringLiteral("W"), platform::Variant(QStringLiteral("V + W")));
    auto *page = new TfrxReportPage(&report);
    auto *master = new TfrxMasterData(page);
    master->SetName(QStringLiteral("MasterData1"));
    auto *footer = new TfrxFooter(page);
    master->FooterBand = footer;
    page->HorizontalBands = {master};
    QString shown; // the memo's text as its lines give it back
    for (int delimiters = 0; delimiters < 2; ++delimiters) {
        auto *memo = new TfrxMemoView(footer);
        memo->SetText(text);
        shown = memo->Text();
        if (delimiters && text.size() >= 2)
            memo->ExpressionDelimiters = text.left(1) + u',' + text.mid(1, 1);
    }
    TfrxAggregateList list(&report);
    list.AddAggregates(page);
    for (int i = 0; i < list.Count(); ++i) {
        const QString &call = list.Items(i)->AggregateText;
        if (!shown.contains(call) && !value.contains(call) && !QStringLiteral("V + W").contains(call))
            std::abort();
    }
    return 0;
}
