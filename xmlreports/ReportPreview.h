#pragma once
// What printing and export of the prepared pages ask of the windows around
// them, through small interfaces the widgets layer implements: the preview
// a report shows its pages in (locked while the pages print or export,
// moved to a page a hyperlink names, told of a build's start, pages and end) and the print dialog's answer. Without
// them the pages print and export headless.

#include <QString>

namespace xmlreports {

// The preview control showing a report's prepared pages.
class ReportPreview {
public:
    virtual ~ReportPreview() = default;
    // No drawing until Unlock (the pages are being printed or exported).
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Draws the pages again.
    virtual void Refresh() = 0;
    // Shows the page (from 1); at the position (report units from the
    // page's top).
    virtual void SetPageNo(int page) = 0;
    virtual void GoToPosition(int page, int top) = 0;
    virtual void HideBusyMessage() = 0;
    // The status text (the address under the pointer, for one).
    virtual void SetStatusText(const QString &text) = 0;
    // The report being built: started, the page of this index begun,
    // finished (kind 0, running, only). A preview that only shows pages
    // built before needs none of them.
    virtual void ProgressStarted(int /*kind*/, int /*value*/) {}
    virtual void ProgressStep(int /*kind*/, int /*index*/) {}
    virtual void ProgressStopped(int /*kind*/, int /*value*/) {}
};

// What to print, as the print dialog shows it and as the user leaves it.
struct PrintChoice {
    enum Range { All, CurrentPage, Pages };
    int Copies = 1;
    bool Collate = true;
    Range PageRange = All;
    QString PageNumbers; // the list typed, for Pages
    int PrintPages = 0;  // 0 all, 1 odd, 2 even
    bool Reverse = false;
};

} // namespace xmlreports
