#pragma once
// What the report talks to while it builds, shows, prints and exports: the
// engine, the prepared pages and their outline, each through an abstract
// base, so that the classes that do the work (the engine, the prepared
// pages) can be replaced. A report without them builds nothing.

#include "platform/Variant.h"
#include "platform/classlib/Classes.h"

#include <QString>

#include <vector>

namespace xmlreports {

using platform::Variant;
using platform::classlib::TObject;
using platform::classlib::TPersistent;

class TfrxComponent;
class TfrxReport;
class TfrxCustomPreviewPages;
class TfrxCustomExportFilter;

class TfrxCustomEngine : public TPersistent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomEngine(TfrxReport *report) : report_(report) {}
    TfrxReport *Report() const { return report_; }
    TfrxCustomPreviewPages *PreviewPages = nullptr;

    // Objects whose EngineNotify the engine calls while it runs.
    std::vector<TfrxComponent *> NotifyList;
    bool Running = false;
    // The current line, and the line counted through the whole report.
    int CurLine = 0;
    int CurLineThrough = 0;

    int CurColumn = 0;
    int CurVColumn = 0;
    double CurX = 0;
    double CurY = 0;
    bool FinalPass = false;
    double PageHeight = 0;
    double PageWidth = 0;
    double StartDate = 0;
    double StartTime = 0;
    int TotalPages = 0;
    // The report's EngineOptions.DoublePass.
    bool DoublePass() const;

    // Builds the prepared pages; false when the run did not finish.
    virtual bool Run() = 0;
    // SUM, AVG, MIN, MAX and COUNT of the expression over the band's rows.
    virtual Variant GetAggregateValue(const QString &name, const QString &expression, TfrxComponent *band,
                                      int flags) = 0;
    // Sets the report's Terminated.
    void StopReport();

private:
    TfrxReport *report_;
};

class TfrxCustomOutline : public TPersistent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomOutline(TfrxCustomPreviewPages *pages) : pages_(pages) {}
    TfrxCustomPreviewPages *PreviewPages() const { return pages_; }

private:
    TfrxCustomPreviewPages *pages_;
};

class TfrxCustomPreviewPages : public TObject {
public:
    explicit TfrxCustomPreviewPages(TfrxReport *report) : report_(report) {}
    TfrxReport *Report() const { return report_; }
    TfrxCustomEngine *Engine = nullptr;
    TfrxCustomOutline *Outline = nullptr;
    // The page being made and the first page of the current report part.
    int CurPage = 0;
    int FirstPage = 0;

    virtual void Clear() = 0;
    virtual int Count() const = 0;
    // Prints the pages (the printer and the page choice are the pages' own);
    // false when printing did not take place.
    virtual bool Print() = 0;
    // Hands the pages to the filter in its call order; false when the filter
    // refused or failed.
    virtual bool Export(TfrxCustomExportFilter *filter) = 0;

private:
    TfrxReport *report_;
};

} // namespace xmlreports
