// The report library's windows on the offscreen platform: the progress
// window during a build, the password window through the answers service,
// the dialog page's form.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "script/Languages.h"
#include "support/ScriptedAnswers.h"
#include "xmlreports/Bands.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/ReportForms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

using namespace xmlreports;
using namespace xmlreports::ui;

namespace {


// An engine whose run is the test's, and prepared pages that count what
// they are asked for.
struct FakeEngine : TfrxCustomEngine {
    using TfrxCustomEngine::TfrxCustomEngine;
    std::function<bool()> run;
    bool Run() override { return run ? run() : true; }
    Variant GetAggregateValue(const QString &, const QString &, TfrxComponent *, int) override
    {
        return Variant::null();
    }
};

struct FakePages : TfrxPreviewPages {
    using TfrxPreviewPages::TfrxPreviewPages;
    int cleared = 0, printed = 0;
    TfrxCustomExportFilter *exported = nullptr;
    void Clear() override { ++cleared; }
    bool Print() override { return ++printed > 0; }
    bool Export(TfrxCustomExportFilter *filter) override
    {
        exported = filter;
        return true;
    }
};

struct NullFilter : TfrxCustomExportFilter {
    void ExportObject(TfrxComponent *) override {}
};

TfrxProgress *openProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<TfrxProgress *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

TEST(ReportForms, CancelInTheProgressWindowStopsTheBuild)
{
    xmltest::TestLibrary lib;
    InstallReportForms(lib);
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    TfrxReport report(lib);
    report.OldStyleProgress = true;
    report.EngineOptions()->NewSilentMode = simSilent;
    auto engine = std::make_unique<FakeEngine>(&report);
    FakeEngine *e = engine.get();
    auto pages = std::make_unique<FakePages>(&report);
    FakePages *p = pages.get();
    report.AttachEngine(std::move(engine), std::move(pages));
    bool sawWindow = false, ownerDisabled = false;
    e->run = [&] {
        report.StartProgress(0);
        TfrxProgress *progress = openProgress();
        sawWindow = progress != nullptr;
        if (!progress)
            return false;
        ownerDisabled = !owner.isEnabled();
        EXPECT_FALSE(progress->Bar()->isVisible());
        EXPECT_EQ(progress->MessageLabel()->y(), 35);
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        report.ReportProgress(0, 1);
        EXPECT_FALSE(progress->isVisible());
        report.StopProgress(0);
        return !report.Terminated();
    };
    EXPECT_FALSE(report.BuildReport());
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(report.Terminated());
    EXPECT_EQ(openProgress(), nullptr);
    EXPECT_TRUE(owner.isEnabled());

    // The prepared pages print and export for the report.
    NullFilter filter;
    EXPECT_TRUE(report.Print());
    EXPECT_TRUE(report.Export(&filter));
    EXPECT_EQ(p->printed, 1);
    EXPECT_EQ(p->exported, &filter);
    EXPECT_EQ(p->cleared, 1);
}

TEST(ReportForms, ProgressBarAndLabel)
{
    xmltest::TestLibrary lib;
    TfrxProgress progress(lib.Resources);
    progress.Execute(2, QStringLiteral("Page 1"), true, false);
    EXPECT_EQ(progress.MessageLabel()->y(), 15);
    EXPECT_EQ(progress.MessageLabel()->text(), QStringLiteral("Page 1"));
    EXPECT_FALSE(progress.CancelButton()->isVisible());
    progress.Tick();
    progress.Tick();
    EXPECT_EQ(progress.Bar()->value(), 2);
    progress.Tick(); // at the maximum it stays
    EXPECT_EQ(progress.Bar()->value(), 2);
    EXPECT_EQ(progress.size(), QSize(271, 101));
}

TEST(ReportForms, PasswordWindowAsksThroughTheAnswers)
{
    xmltest::TestLibrary lib;
    testsupport::ScriptedAnswers answers;
    QString caption, prompt;
    answers.dialog([&](QDialog &d) {
        auto &form = dynamic_cast<TfrxPasswordForm &>(d);
        caption = form.windowTitle();
        prompt = form.PasswordL->text();
        EXPECT_EQ(form.PasswordE->echoMode(), QLineEdit::Password);
        form.PasswordE->setText(QStringLiteral("abc"));
        return 1;
    });
    answers.dialog([](QDialog &) { return 2; });
    QString typed;
    EXPECT_TRUE(AskPassword(lib.Resources, typed));
    EXPECT_EQ(typed, QStringLiteral("abc"));
    EXPECT_EQ(caption, GetResourceTextById(lib.Resources, 5000));
    EXPECT_NE(caption, QStringLiteral("5000"));
    EXPECT_EQ(prompt, GetResourceTextById(lib.Resources, 5001));
    typed.clear();
    EXPECT_FALSE(AskPassword(lib.Resources, typed));
    EXPECT_TRUE(typed.isEmpty());
}

TEST(ReportForms, DialogFormSettingsAndClosing)
{
    TfrxDialogForm designed;
    EXPECT_EQ(designed.Caption(), QStringLiteral(" "));
    EXPECT_EQ(designed.widget()->size(), QSize(115, 59));
    EXPECT_EQ(designed.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(designed.KeyPreview());
    // Closing is refused until the user of the form says otherwise.
    EXPECT_FALSE(designed.CloseQuery());
    designed.OnCloseQuery = nullptr;
    EXPECT_TRUE(designed.CloseQuery());

    TfrxDialogForm bare(TfrxDialogForm::kBareTag);
    EXPECT_NE(bare.Caption(), QStringLiteral(" "));
    EXPECT_NE(bare.widget()->size(), QSize(115, 59));
    EXPECT_NE(bare.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(bare.KeyPreview());
    EXPECT_FALSE(bare.CloseQuery());
}

// A dialog page's form sees each key before the control that has the
// focus, the arrow and Tab keys among them: a key it empties never reaches
// the control (Tab then leaves the focus where it is); the others go on to
// the control, Tab moving the focus on. Each key is seen once, also when the
// control passes it on to the form.
TEST(ReportForms, DialogFormSeesKeysBeforeItsControls)
{
    TfrxDialogForm form;
    form.SetBounds(0, 0, 300, 200);
    auto *edit = new platform::forms::TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 100, 24);
    auto *button = new platform::forms::TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 50, 100, 24);
    QStringList seen;
    int swallow = -1;
    form.OnKeyDown = [&](platform::classlib::TObject *, int &key, int) {
        seen << QStringLiteral("form %1").arg(key);
        if (key == swallow)
            key = 0;
    };
    edit->OnKeyDown = [&](platform::classlib::TObject *, int &key, int) { seen << QStringLiteral("edit %1").arg(key); };
    QWidget *window = form.widget();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *line = static_cast<QLineEdit *>(edit->widget());

    const struct {
        Qt::Key key;
        int code;
        bool swallowed;
        QWidget *focusAfter; // the widget with the focus afterwards
        const char *text;    // the edit's text afterwards
    } cases[] = {
        {Qt::Key_Tab, 9, true, line, ""},
        {Qt::Key_Left, 37, true, line, ""},
        {Qt::Key_Down, 40, false, line, ""},
        {Qt::Key_A, 'A', true, line, ""},
        {Qt::Key_A, 'A', false, line, "a"},
        {Qt::Key_Tab, 9, false, button->widget(), "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(c.swallowed).toStdString());
        line->setFocus();
        ASSERT_TRUE(line->hasFocus());
        seen.clear();
        swallow = c.swallowed ? c.code : -1;
        QTest::keyClick(QApplication::focusWidget(), c.key);
        const QStringList expected = c.swallowed ? QStringList{QStringLiteral("form %1").arg(c.code)}
                                                 : QStringList{QStringLiteral("form %1").arg(c.code),
                                                               QStringLiteral("edit %1").arg(c.code)};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
        EXPECT_EQ(line->text(), QString::fromLatin1(c.text));
    }

    // A key the focused button passes on reaches the form once.
    button->widget()->setFocus();
    seen.clear();
    swallow = -1;
    QTest::keyClick(button->widget(), Qt::Key_F5);
    EXPECT_EQ(seen, QStringList{QStringLiteral("form 116")});
    window->hide();
}

TEST(ReportForms, ShowReportBuildsWhenTheTimerTicks)
{
    xmltest::TestLibrary lib;
    int built = 0;
    {
        TfrxReport report(lib);
        report.OnBeginDoc = [&](TfrxReport *) { ++built; };
        report.ShowReport();
        EXPECT_EQ(built, 0); // the preview first
        QTest::qWait(200);
        EXPECT_EQ(built, 1);
        // A report freed before its timer ticks is not built afterwards.
        report.ShowReport();
    }
    QTest::qWait(200);
    EXPECT_EQ(built, 1);
}

// A report script caught in a loop (one that would run for half a minute)
// is stopped by the report's ways to stop a build, coming from another event
// while it runs: the cancel of the progress window, the report's Terminated
// (what the preview's cancel sets) and the engine's StopReport. The loop
// stops at its next statement, whether it runs in the main program or in a
// band's event procedure: what follows it never runs, and the build ends.
TEST(ReportForms, WaysToStopABuildStopALoopingScript)
{
    xmltest::TestLibrary lib;
    InstallReportForms(lib);
    enum Stop { CancelProgress, ReportTerminated, EngineStopReport };
    struct Case {
        const char *name;
        Stop stop;
        bool inMain;
    } const cases[] = {
        {"the progress window's cancel, in an event procedure", CancelProgress, false},
        {"Terminated, in the main program", ReportTerminated, true},
        {"Terminated, in an event procedure", ReportTerminated, false},
        {"StopReport, in the main program", EngineStopReport, true},
        {"StopReport, in an event procedure", EngineStopReport, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report(lib);
        report.OldStyleProgress = true;
        report.EngineOptions()->NewSilentMode = simSilent;
        auto *page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto *data = new TfrxMasterData(page);
        data->SetName(QStringLiteral("Data"));
        data->SetBounds(0, 0, 100, 10);
        data->SetRowCount(3);
        data->OnBeforePrint = QStringLiteral("DataBefore");
        const QString loop = QStringLiteral("  while Now < Deadline do ;\r\n");
        report.ScriptText()->SetText(QStringLiteral("var Deadline: TDateTime; After, Before: Integer;\r\n"
                                                    "procedure DataBefore(Sender: TfrxComponent);\r\n"
                                                    "begin\r\n"
                                                    "  Before := Before + 1;\r\n") +
                                     (c.inMain ? QString() : loop) +
                                     QStringLiteral("  After := After + 1;\r\n"
                                                    "end;\r\n"
                                                    "begin\r\n"
                                                    "  Deadline := Now + 30 / 86400;\r\n") +
                                     (c.inMain ? loop : QString()) + QStringLiteral("end."));
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            switch (c.stop) {
            case CancelProgress:
                if (TfrxProgress *progress = openProgress())
                    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
                break;
            case ReportTerminated: report.SetTerminated(true); break;
            case EngineStopReport: report.Engine()->StopReport(); break;
            }
        });
        // The stop comes once the loop is reached: a build that takes longer
        // than the timer to reach the band (a loaded machine) would otherwise
        // be stopped before the event procedure runs.
        bool timed = false;
        if (c.inMain)
            stop.start(100);
        else
            report.OnBeforePrint = [&](TfrxComponent *object) {
                if (object == data && !timed) {
                    timed = true;
                    stop.start(100);
                }
            };
        const auto started = std::chrono::steady_clock::now();
        report.BuildReport();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the loop ran to its end";
        EXPECT_TRUE(report.Terminated());
        EXPECT_EQ(report.Calc(QStringLiteral("Before")), Variant(c.inMain ? 0 : 1));
        EXPECT_EQ(report.Calc(QStringLiteral("After")), Variant(0));
        EXPECT_FALSE(report.Engine()->Running);
        EXPECT_EQ(openProgress(), nullptr);
    }
}
