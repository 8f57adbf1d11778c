#pragma once
// A report built in code for the designer's core, and a window stand-in that
// records what the controller asks of it and answers the band-type choice.

#include "reportdesigner/core/DesignController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace designtest {

using namespace reportdesigner;

struct RecordingHost : DesignerHost {
    std::optional<int> bandAnswer;
    BandTypeChoice lastChoice;
    int choices = 0;
    int repaints = 0;
    std::vector<QString> errors;
    std::vector<TfrView *> edited;
    int changesRecorded = 0;
    int insertionsRecorded = 0;
    bool modified = false;
    int popups = 0;
    int pagesChanged = 0;
    int pageOptions = 0;
    // Paints what the window would repaint, when a test sets it.
    std::function<void(int, const QRegion &)> onRepaint;
    // Takes the objects about to be deleted, as the window's history would.
    std::function<void(const std::vector<TfrView *> &)> onDeletion;

    std::optional<int> ChooseBandType(const BandTypeChoice &choice) override
    {
        ++choices;
        lastChoice = choice;
        return bandAnswer;
    }
    void RepaintPage(int limit, const QRegion &region) override
    {
        ++repaints;
        if (onRepaint)
            onRepaint(limit, region);
    }
    void SetModified(bool m) override { modified = m; }
    void RecordChange(const std::vector<TfrView *> &) override { ++changesRecorded; }
    void RecordInsertion(const std::vector<TfrView *> &) override { ++insertionsRecorded; }
    void RecordDeletion(const std::vector<TfrView *> &objects) override
    {
        if (onDeletion)
            onDeletion(objects);
    }
    void EditObject(TfrView &v, bool) override { edited.push_back(&v); }
    void ShowPopup(const QPoint &) override { ++popups; }
    void EditPageOptions() override { ++pageOptions; }
    void PagesChanged() override { ++pagesChanged; }
    void ShowError(const QString &caption, const QString &text) override { errors.push_back(caption + "|" + text); }
};

// A report of one page; objects are added in code.
class DesignFixture : public ::testing::Test {
protected:
    DesignFixture()
    {
        report.Pages.push_back(std::make_unique<TfrPage>(lib));
        report.Library().State.CurrentReport = &report;
    }
    ~DesignFixture() override
    {
        controller.reset();
        report.Library().State.CurrentReport = nullptr;
    }
    TfrPage &page(int i = 0) { return *report.Pages[i]; }
    TfrView *add(int kind, int l, int t, int w, int h, const QString &name = QString())
    {
        TfrView *v = page().Add(reports::CreateViewOfType(kind, QString(), lib));
        v->SetBounds(l, t, w, h);
        v->Name = name;
        return v;
    }
    TfrBandView *addBand(int type, int t, int h)
    {
        auto *b = static_cast<TfrBandView *>(add(gtBand, 0, t, 700, h));
        b->SetBandType(type);
        return b;
    }
    DesignController &start(bool designingTemplate = true)
    {
        controller = std::make_unique<DesignController>(report, host, designingTemplate);
        controller->Options().EditAfterInsert = false;
        return *controller;
    }
    // A drag with the left button from a to b through the given steps.
    void drag(const QPoint &a, const std::vector<QPoint> &path, unsigned mods = NoModifier)
    {
        controller->MouseMove(a, mods);
        controller->MousePress(a, MouseButton::Left, mods);
        for (const QPoint &p : path)
            controller->MouseMove(p, mods, true, true);
        controller->MouseRelease(path.empty() ? a : path.back(), MouseButton::Left, mods);
    }

    reports::ReportLibrary lib;
    TfrReport report{lib};
    RecordingHost host;
    std::unique_ptr<DesignController> controller;
};

inline ObjectBox boxOf(const TfrView &v) { return ObjectBox{v.Left, v.Top, v.Width, v.Height}; }

} // namespace designtest

namespace reportdesigner {
inline void PrintTo(const ObjectBox &b, std::ostream *os)
{
    *os << "(" << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height << ")";
}
} // namespace reportdesigner
