// The captions and hints the designer's windows show: every menu item, tool
// button, check box, group and page of the designer window and of each of
// its dialogs has its text from the library's texts, and a label whose text
// marks a mnemonic ("&Ширина, мм") names the control it leads to, so that the
// "&" is shown as the underline of its letter, not as it stands.

#include "reportdesigner/AboutForm.h"
#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/DictionaryEditor.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/FieldsWindow.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reportdesigner/OptionsDialogs.h"
#include "reportdesigner/PageForm.h"
#include "reportdesigner/SyntaxMemoWidget.h"
#include "reportdesigner/TemplateDialogs.h"
#include "reportdesigner/TextEditors.h"
#include "reportdesigner/core/DictionaryEditorModel.h"
#include "reportdesigner/core/FieldLists.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportPrinter.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace reportdesigner;

QString nameOf(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
}

// The items of a menu and of its sub-menus without a caption.
void missingInMenu(const QMenu &menu, QStringList &missing)
{
    for (const QAction *a : menu.actions()) {
        if (a->isSeparator())
            continue;
        if (a->text().isEmpty())
            missing << QStringLiteral("%1 in %2").arg(nameOf(a), nameOf(&menu));
        if (a->menu())
            missingInMenu(*a->menu(), missing);
    }
}

// What of a window shows no text where the user reads one: menu items,
// tool buttons without a hint, buttons, check boxes and radio buttons
// without a caption or a picture, untitled groups and pages, and labels
// that show their "&".
QStringList missingTexts(const QWidget &window)
{
    QStringList missing;
    if (window.isWindow() && !qobject_cast<const QMenu *>(&window) && window.windowTitle().isEmpty())
        missing << QStringLiteral("the title of ") + nameOf(&window);
    for (const QMenuBar *bar : window.findChildren<QMenuBar *>())
        for (const QAction *a : bar->actions())
            if (a->menu())
                missingInMenu(*a->menu(), missing);
    for (const QMenu *menu : window.findChildren<QMenu *>())
        if (!qobject_cast<QMenuBar *>(menu->parent()))
            missingInMenu(*menu, missing);
    // Every button of a toolbar explains itself (the line styles and the
    // colours of the drop-downs show what they choose).
    for (const QWidget *w : window.findChildren<QWidget *>())
        if (auto *speed = dynamic_cast<const reports::TfrSpeedButton *>(w);
            speed && dynamic_cast<const reports::TfrToolBar *>(w->parentWidget()) && speed->toolTip().isEmpty() &&
            speed->Caption().isEmpty())
            missing << QStringLiteral("the hint of ") + nameOf(w);
    for (const QAbstractButton *b : window.findChildren<QAbstractButton *>()) {
        // Arrows (spin buttons, the tab bar's scroll buttons) are their own
        // picture.
        if (auto *tool = qobject_cast<const QToolButton *>(b);
            tool && (tool->arrowType() != Qt::NoArrow || qobject_cast<const QTabBar *>(tool->parent())))
            continue;
        if (b->text().isEmpty() && b->icon().isNull() && b->toolTip().isEmpty())
            missing << QStringLiteral("the caption of ") + nameOf(b);
    }
    // A group without a title inside a titled one only frames part of it.
    const auto insideTitledGroup = [](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *g = qobject_cast<const QGroupBox *>(p); g && !g->title().isEmpty())
                return true;
        return false;
    };
    for (const QGroupBox *g : window.findChildren<QGroupBox *>())
        if (g->title().isEmpty() && !insideTitledGroup(g))
            missing << QStringLiteral("the title of ") + nameOf(g);
    for (const QTabWidget *t : window.findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabText(i).isEmpty())
                missing << QStringLiteral("page %1 of %2").arg(i).arg(nameOf(t));
    for (const QLabel *l : window.findChildren<QLabel *>()) {
        const QString text = l->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size() && text[amp + 1] != u'&' && l->textFormat() != Qt::RichText &&
            !l->buddy())
            missing << QStringLiteral("the mnemonic of %1 (\"%2\")").arg(nameOf(l), text);
    }
    return missing;
}

// A report of one page with a band of each kind the band dialogs edit, a
// text and a picture, as the library's current report.
class WindowTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\WindowTextsTest"));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        int top = 20;
        for (int type : {reports::btMasterData, reports::btGroupHeader, reports::btCrossData}) {
            auto band = std::make_unique<reports::BandView>();
            band->Name = QStringLiteral("Band%1").arg(type);
            band->SetBandType(type);
            band->SetBounds(0, top, 700, 30);
            page->Add(std::move(band));
            top += 40;
        }
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(40, 28, 80, 16);
        page->Add(std::move(memo));
        report_.Pages.push_back(std::move(page));
        library_.State.CurrentReport = &report_;
    }
    void TearDown() override { library_.State.CurrentReport = nullptr; }

    reports::DataDictionary *dictionary() { return dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get()); }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    testsupport::TempFolder folder_;
};

TEST_F(WindowTextsTest, EveryControlOfTheDesignerShowsItsText)
{
    testsupport::ScriptedAnswers answers;
    QStringList missing;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.show();
        QApplication::processEvents();
        missing = missingTexts(w);
        // The object pop-up as it opens on a selected text object.
        w.SelectObject(QStringLiteral("Memo1"));
        w.Editors().Popup1Popup();
        for (const QString &m : missingTexts(*w.Editors().Popup1))
            missing << m;
        if (TfrInspForm *inspector = w.Editors().Inspector())
            for (const QString &m : missingTexts(*inspector))
                missing << QStringLiteral("inspector: ") + m;
        w.ExitBClick();
        return w.result();
    });
    report_.DesignReport();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

TEST_F(WindowTextsTest, EveryDialogOfTheDesignerShowsItsTexts)
{
    reports::Page *page = report_.Pages.front().get();
    std::array<bool, kBandTypeCount> allTypes{};
    allTypes.fill(true);
    DictionaryEditorModel model(*dictionary());
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"page options", [&] { return std::make_unique<TfrPgoptForm>(reports::ReportPrinter(library_)); }},
        {"report options", [&] { return std::make_unique<TfrDocOptForm>(QStringList{QStringLiteral("Принтер")}); }},
        {"designer options", [&] { return std::make_unique<TfrDesOptionsForm>(library_); }},
        {"band types", [&] { return std::make_unique<TfrBandTypesForm>(allTypes); }},
        {"band data source", [&] { return std::make_unique<TfrBandEditorForm>(dictionary()); }},
        {"cross band data sources", [&] { return std::make_unique<TfrVBandEditorForm>(dictionary(), page); }},
        {"group", [&] { return std::make_unique<TfrGroupEditorForm>(nullptr); }},
        {"new report", [&] { return std::make_unique<TfrTemplForm>(report_, folder_.path()); }},
        {"new template", [&] { return std::make_unique<TfrTemplNewForm>(); }},
        {"picture", [&] { return std::make_unique<TfrGEditorForm>(); }},
        {"restrictions", [&] { return std::make_unique<TfrRestrictionsForm>(); }},
        {"tag", [&] { return std::make_unique<TfrAttrEditorForm>(library_); }},
        {"highlight", [&] { return std::make_unique<TfrHilightForm>(library_); }},
        {"about", [&] { return std::make_unique<TfrAboutForm>(); }},
        {"dictionary", [&] { return std::make_unique<TfrDictForm>(library_, *dictionary()); }},
        {"variables", [&] { return std::make_unique<TfrVaredForm>(model); }},
        {"expression", [&] { return std::make_unique<TfrExprForm>(library_); }},
        {"field picker", [&] { return std::make_unique<TfrFieldsForm>(library_); }},
        {"variable picker", [&] { return std::make_unique<TfrVarForm>(library_); }},
        {"function picker", [&] { return std::make_unique<TfrFuncForm>(library_); }},
        {"function arguments",
         [&] {
             return std::make_unique<TfrFuncArgForm>(library_, QStringLiteral("FORMATFLOAT"),
                                                     QStringLiteral("FORMATFLOAT(<Формат>, <Число>)"),
                                                     QStringLiteral("Число по формату"));
         }},
        {"field wizard", [&] { return std::make_unique<TfrInsertFieldsForm>(library_); }},
        {"fields window",
         [&] { return std::make_unique<TfrInsFieldsForm>(library_, DictionarySource(dictionary(), false), nullptr); }},
        {"inspector", [&] { return std::make_unique<TfrInspForm>(); }},
        {"text editor", [&] { return std::make_unique<TfrEditorForm>(library_, nullptr); }},
        {"plain text editor", [&] { return std::make_unique<TfrEditorForm1>(library_, nullptr); }},
        {"search", [&] { return std::make_unique<TSynMemoSearch>(); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window = w.make();
        window->show();
        QApplication::processEvents();
        const QStringList missing = missingTexts(*window);
        EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
        window->close();
    }
}

} // namespace
