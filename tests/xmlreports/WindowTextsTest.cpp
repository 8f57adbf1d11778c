// The library's two text tables hold every key its windows and messages
// name, in the words the library gives them; every window of the library,
// made on the offscreen platform, shows words and never a bare key.

#include "ReportTestClasses.h"

#include "platform/classlib/Streams.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/ReportDialogs.h"
#include "xmlreports/ui/ReportForms.h"
#include "xmlreports/ui/RtfExportDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace xmlreports;

namespace {

// "a-b" as the keys a to b, anything else as itself.
QStringList expand(std::initializer_list<const char *> keys)
{
    QStringList out;
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        // The pattern is anchored at both ends, so only a whole "digits-digits" entry is read as a
        // range; "8800-8802" expands, while a key such as "zmPageWidth" or "1-9a" is kept as
        // written.
        const QRegularExpressionMatch range = QRegularExpression(QStringLiteral("^(\\d+)-(\\d+)$")).match(k);
        if (!range.hasMatch()) {
            out << k;
            continue;
        }
        // Both bounds are inclusive, so "8800-8802" yields 8800, 8801 and 8802. A reversed range
        // such as "5-3" yields nothing because the condition fails at once. A bound too large for
        // int converts to 0.
        for (int n = range.captured(1).toInt(); n <= range.captured(2).toInt(); ++n)
            out << QString::number(n);
    }
    // Keys keep the order of the list, with each range expanded where it stands, so a failing
    // check names keys in table order.
    return out;
}

// The library's table, key by key in its order.
const QStringList &libraryKeys()
{
    // The static local is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid for every test that holds it.
    static const QStringList keys = expand({
        "1-9",           "100-142",          "150-152",           "zmPageWidth",       "zmWholePage",
        "200-212",       "ppAll",            "ppOdd",             "ppEven",            "300-305",
        "400-414",       "500-510",          "mbConfirm",         "mbError",           "mbInfo",
        "xrCantFindClass", "xrBadReference", "prVirtual",      "prDefault",         "prCustom",          "enUnconnHeader",
        "enUnconnGroup", "enUnconnGFooter",  "enBandPos",         "dbNotConn",         "dbFldNotFound",
        "clDSNotIncl",   "clUnknownVar",     "clScrError",        "clDSNotExist",      "clErrors",
        "clExprError",   "clFP3files",       "clSaving",          "clCancel",          "clClose",
        "clPrinting",    "clLoading",        "clPageOf",          "clFirstPass",       "clNoPrinters",
        "clDecompressError", "crFillMx",     "crBuildMx",         "prRunningFirst",    "prRunning",
        "prPrinting",    "prExporting",      "uCm",               "uInch",             "uPix",
        "uChar",         "SLangNotFound",    "SInvalidLanguage",  "SIdRedeclared",     "SUnknownType",
        "SIncompatibleTypes", "SIdUndeclared", "SClassRequired",  "SIndexRequired",    "SStringError",
        "SClassError",   "SArrayRequired",   "SVarRequired",      "SNotEnoughParams",  "STooManyParams",
        "SLeftCantAssigned", "SForError",    "SEventError",
    });
    // Both tests and the bare-key check share this one list, so a key added here is checked both
    // for its text and for never appearing on a window.
    return keys;
}

// The export table.
const QStringList &exportKeys()
{
    // Built once like the library list; its ranges and names are expanded by the same rule.
    static const QStringList keys = expand({
        "8000-8010",      "8100-8106",       "8200-8211",         "8300-8326",         "8400-8411",
        "8500-8505",      "8600-8606",       "8700-8708",         "RTFexport",         "BMPexport",
        "JPEGexport",     "TIFFexport",      "TextExport",        "XlsOLEexport",      "HTMLexport",
        "XlsXMLexport",   "PDFexport",       "ProgressWait",      "ProgressRows",      "ProgressColumns",
        "ProgressStyles", "ProgressObjects", "TIFFexportFilter",  "BMPexportFilter",   "JPEGexportFilter",
        "HTMLNavFirst",   "HTMLNavPrev",     "HTMLNavNext",       "HTMLNavLast",       "HTMLNavRefresh",
        "HTMLNavPrint",   "HTMLNavTotal",    "8800-8802",         "SimpleTextExport",  "8850-8853",
        "CSVExport",      "8900-8924",       "EmailExport",       "ZeraDuvozoFile",    "GifexportFilter",
        "GIFexport",
    });
    return keys;
}

// The keys a table's text defines (lines "key=text" with both parts).
QSet<QString> keysOf(const QString &table)
{
    // Only the keys are gathered, not their texts, so a key defined twice counts once.
    QSet<QString> keys;
    // The alternation tries "\r\n" first, so a CRLF ending is one break rather than two. Line
    // endings of any of the three kinds give the same keys.
    for (const QString &line : table.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // Only the first '=' splits the line, so a text that itself contains '=' keeps its key.
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 demands a non-empty key and eq < size - 1 demands at least one character of text.
        // "1=OK" gives "1", while "1=" and "=OK" give nothing. The key is not trimmed, so "1 =OK"
        // gives "1 ".
        if (eq > 0 && eq < line.size() - 1)
            keys.insert(line.left(eq).toUpper());
    }
    // Keys are upper-cased so that a lookup which also upper-cases ignores case.
    return keys;
}

} // namespace

TEST(ReportTexts, EveryKeyOfBothTablesHasItsText)
{
    xmltest::TestLibrary lib;
    // The struct keeps the table's text by value, but the key list by reference to the static
    // list, which outlives the loop.
    const struct {
        const char *table;
        QString text;
        const QStringList &keys;
    } tables[] = {{"library", LibraryTextTable(), libraryKeys()}, {"export", ExportTextTable(), exportKeys()}};
    for (const auto &t : tables) {
        const QSet<QString> defined = keysOf(t.text);
        for (const QString &key : t.keys) {
            // The key is upper-cased to match keysOf, so "mbError" is found if the table writes it
            // in any case.
            EXPECT_TRUE(defined.contains(key.toUpper())) << t.table << " table lacks " << key.toStdString();
            // The check treats a lookup that hands back the key itself as having no text.
            EXPECT_NE(lib.Resources.Get(key), key) << key.toStdString();
        }
    }
}

// The words the library gives its texts (not the table's own entries read
// back).
TEST(ReportTexts, TextsInTheLibrarysWords)
{
    // Each expected text is compared with the library's lookup, so a change to either the table or
    // the lookup path shows here.
    xmltest::TestLibrary lib;
    const struct {
        const char *key;
        const char *words;
    } texts[] = {
        {"1", "ОК"},
        {"2", "Відмова"},
        {"9", "Введіть номери й/або діапазони сторінок, розділені комами. Наприклад, 1,3,5-12"},
        {"mbError", "Помилка"},
        {"mbConfirm", "Підтвердження"},
        {"mbInfo", "Інформація"},
        {"xrCantFindClass", "Не вдалося знайти клас"},
        {"prDefault", "За замовчуванням"},
        {"prVirtual", "Віртуальний"},
        {"prCustom", "Користувацький"},
        {"clUnknownVar", "Невідома змінна або поле БД:"},
        {"clScrError", "Помилка в скрипті %s: %s"},
        {"clDSNotExist", "Набір даних \"%s\" не знайдений"},
        {"clErrors", "Були виявлені наступні помилки:"},
        {"clExprError", "Помилка у вираженні"},
        {"clDecompressError", "Помилка розпакування даних"},
        {"clFP3files", "Готовий звіт"},
        {"clSaving", "Зберігається файл..."},
        {"clCancel", "Відмова"},
        {"clClose", "Закрити"},
        {"clLoading", "Завантажується файл..."},
        {"clNoPrinters", "У вашій системі не встановлено принтерів"},
        {"clPageOf", "Сторінка %d з %d"},
        {"prRunningFirst", "Перший прохід: сторінка %d"},
        {"prRunning", "Готується сторінка %d"},
        {"prPrinting", "Друкується сторінка %d"},
        {"prExporting", "Експорт сторінки %d"},
        {"uCm", "см"},
        {"uInch", "in"},
        {"SLangNotFound", "Мову '%s' не знайдено"},
        {"SIdUndeclared", "Невизначений ідентифікатор:"},
        {"8500", "Експорт в RTF (табличний)"},
        {"8501", "Картинки"},
        {"8502", "WYSIWYG"},
        {"8503", "Відкрити після експорту"},
        {"8504", "Файл RTF (*.rtf)|*.rtf"},
        {"8505", ".rtf"},
        {"RTFexport", "Документ Word (табличний)"},
    };
    // Keys are plain ASCII and read as Latin-1; the expected words are UTF-8 literals and must be
    // read as such to compare equal.
    for (const auto &t : texts)
        EXPECT_EQ(lib.Resources.Get(QString::fromLatin1(t.key)), QString::fromUtf8(t.words)) << t.key;
}

// The library's own messages speak its table's language: the platform's
// conversion errors (English) in the table's words wherever they stand in a
// message, other messages as they are.
TEST(ReportTexts, ConversionErrorsInTheTablesLanguage)
{
    // The cases cover each conversion phrase alone, one inside a longer message, two joined by
    // CRLF, a message with no such phrase, and the empty message.
    xmltest::TestLibrary lib;
    const struct {
        const char *message;
        const char *shown;
    } cases[] = {
        {"'x41' is not a valid integer value", "'x41' не є цілим числом"},
        {"'1,2.3' is not a valid floating point value", "'1,2.3' не є дійсним числом"},
        {"'31.02.2024' is not a valid date", "'31.02.2024' не є датою"},
        {"'25:00' is not a valid time", "'25:00' не є часом"},
        {"'вчора о п'ятій' is not a valid date and time", "'вчора о п'ятій' не є датою і часом"},
        {"'haMiddle' is not a valid TfrxHAlign value", "'haMiddle' не є допустимим значенням TfrxHAlign"},
        // Quoted within a longer message; two in one.
        {"Помилка в скрипті Report: 'abc' is not a valid integer value",
         "Помилка в скрипті Report: 'abc' не є цілим числом"},
        {"'a' is not a valid integer value\r\n'b' is not a valid floating point value",
         "'a' не є цілим числом\r\n'b' не є дійсним числом"},
        {"Printer selected is not valid", "Printer selected is not valid"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryMessage(&lib, QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
    // The words are the table's: a language that changes them changes the
    // message.
    lib.Resources.SetText(QStringLiteral("cvNotInteger"), QStringLiteral("%s: no integer"));
    EXPECT_EQ(LibraryMessage(&lib, QStringLiteral("'x41' is not a valid integer value")), QStringLiteral("x41: no integer"));
    // With no library there is no table to use, so the message comes back unchanged.
    EXPECT_EQ(LibraryMessage(nullptr, QStringLiteral("'x41' is not a valid integer value")),
              QStringLiteral("'x41' is not a valid integer value"));
}

// A template whose values do not convert lists them in the table's
// language (the reader's errors, a character reference that is none);
// so does the report's own error list.
TEST(ReportTexts, LoadErrorsInTheTablesLanguage)
{
    // Each test builds its own library, so the text changed in the previous test does not carry
    // over.
    xmltest::TestLibrary lib;
    TfrxReport report(lib);
    // Silent mode is set before loading; the test then reads the problems from Errors() instead of
    // any window.
    report.EngineOptions()->NewSilentMode = simSilent;
    // The template has three faulty values: LeftMargin "x5", a character reference "&#x4G;" whose
    // G is not hexadecimal, and HAlign "haMiddle".
    platform::classlib::TMemoryStream in(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\">"
        "<TfrxReportPage Name=\"Page1\" LeftMargin=\"x5\"><TfrxReportTitle Name=\"RT1\" Height=\"40\">"
        "<TfrxMemoView Name=\"M1\" Width=\"30\" Height=\"20\" Text=\"&#x4G;B\" HAlign=\"haMiddle\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>");
    report.LoadFromStream(in);
    // The list is copied and sorted so that the order in which the reader meets the faults does
    // not matter. The expected list is already in that order, since "'" sorts before "M".
    QStringList errors = report.Errors();
    errors.sort();
    EXPECT_EQ(errors, QStringList({QString::fromUtf8("'haMiddle' не є допустимим значенням TfrxHAlign"),
                                   QString::fromUtf8("'x5' не є дійсним числом"),
                                   QString::fromUtf8("M1.Text: «&#x4G;» не є допустимим посиланням XML і залишено "
                                                     "в тексті як є")}))
        << errors.join(u'\n').toStdString();
    // Clearing the list that Errors() returns leaves only the next error to compare; the
    // single-element expectation below relies on that.
    report.Errors().clear();
    // An error added directly is put into the table's language in the same way as one found while
    // loading.
    report.AddError(QStringLiteral("'7a' is not a valid integer value"));
    EXPECT_EQ(report.Errors(), QStringList{QString::fromUtf8("'7a' не є цілим числом")});
}

// The messages the library adds come from its table, in its language.
TEST(ReportTexts, TheLibrarysOwnMessagesAreInItsTable)
{
    xmltest::TestLibrary lib;
    const struct {
        const char *key;
        const char *words;
    } texts[] = {
        {"clSubOwnPage", "Підзвіт %s показує сторінку %s, на якій лежить"},
        {"clSubBuiltPage", "Підзвіт %s показує сторінку %s, яка вже будується"},
        {"clBuildingLoad", "Звіт будується: завантажити або очистити його зараз не можна"},
        {"clBuildingObjects", "Звіт будується: його об'єкти зараз не можна видалити або завантажити знову"},
        {"clCreateFileError", "Не вдається створити файл «%s»"},
        {"clWriteFileError", "Не вдається записати файл «%s»"},
        {"clTempFileError", "Не вдається створити тимчасовий файл у папці «%s»"},
    };
    // These texts come from the table like any other key, so the exception checks below depend on
    // them.
    for (const auto &t : texts)
        EXPECT_EQ(lib.Resources.Get(QString::fromLatin1(t.key)), QString::fromUtf8(t.words)) << t.key;
    // A template saved where no file can be made says so in those words.
    TfrxReport report(lib);
    // SaveToFile must throw a std::exception; reaching ADD_FAILURE means the save did not fail.
    try {
        report.SaveToFile(QStringLiteral("/nonexistent-folder/отчёт.fr3"));
        ADD_FAILURE() << "saved";
    } catch (const std::exception &e) {
        // what() carries UTF-8, and the path, Cyrillic name included, is placed into
        // clCreateFileError's %s unchanged.
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Не вдається створити файл «/nonexistent-folder/отчёт.fr3»"));
    }
    try {
        // A temporary-name request in a folder that does not exist must throw with clTempFileError
        // filled with the folder.
        MakeTempFileNameIn(QStringLiteral("/nonexistent-folder"), &lib);
        ADD_FAILURE() << "made";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Не вдається створити тимчасовий файл у папці «/nonexistent-folder»"));
    }
}

// The preview window's captions and hints, button by button.
TEST(ReportTexts, ThePreviewWindowInTheLibrarysWords)
{
    xmltest::TestLibrary lib;
    // The form is built from the library alone, with no report, so only its fixed captions are
    // checked.
    ui::TfrxPreviewForm form(lib);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Попередній перегляд"));
    const struct {
        int control;
        const char *caption, *hint;
    } buttons[] = {
        {PrintB, "Друк", "Друк"},
        {OpenB, "Відкрити", "Відкрити"},
        {SaveB, "Зберегти", "Зберегти"},
        {ExportB, "Експорт", "Експорт"},
        {FindB, "Знайти", "Знайти"},
        {ZoomWholePageB, "Цілком", "Сторінка цілком"},
        {ZoomPageWidthB, "По ширині", "По ширині"},
        {Zoom100B, "100%", "100%"},
        {Zoom50B, "Дві сторінки", "Дві сторінки"},
        {PageSettingsB, "Поля", "Властивості сторінки"},
        {OutlineB, "Дерево", "Дерево звіту"},
        {HandToolB, "Рука", "Рука"},
        {ZoomToolB, "Лупа", "Лупа"},
        {NewPageB, "Додати", "Додати сторінку"},
        {DelPageB, "Видалити", "Видалити сторінку"},
        {DesignerB, "Виправлення", "Редагувати сторінку"},
        {FirstB, "Перша", "На першу сторінку"},
        {PriorB, "Попередня", "На попередню сторінку"},
        {NextB, "Наступна", "На наступну сторінку"},
        {LastB, "Остання", "На останню сторінку"},
        {FullScreenBtn, "Full Screen", "Full Screen"},
        {PdfB, "Export to PDF", "Export to PDF"},
        {EmailB, "Send by E-mail", "Send by E-mail"},
    };
    // Controls is indexed by the button constants, so each row checks the button it names.
    for (const auto &b : buttons) {
        // A button without a caption of its own shows its hint.
        EXPECT_EQ(form.Controls[b.control]->text(), QString::fromUtf8(b.caption)) << b.control;
        EXPECT_EQ(form.Controls[b.control]->toolTip(), QString::fromUtf8(b.hint)) << b.control;
    }
    // The zoom box and page field carry only hints, and the cancel button only a caption, so each
    // is checked on the property it has.
    EXPECT_EQ(form.ZoomCB->toolTip(), QStringLiteral("Масштаб"));
    EXPECT_EQ(form.PageE->toolTip(), QStringLiteral("Номер сторінки"));
    EXPECT_EQ(form.CancelB->text(), QStringLiteral("Відмова"));
}

namespace {

// Every caption, title, hint and list item a window shows, its menus' too.
QStringList shownTexts(QWidget &window)
{
    // The window title starts the list; every other text is appended after it.
    QStringList texts{window.windowTitle()};
    // A std::function is used so that the lambda can call itself through the captured reference to
    // walk submenus, which a plain auto lambda cannot do.
    std::function<void(const QList<QAction *> &)> actions = [&](const QList<QAction *> &list) {
        for (QAction *a : list) {
            texts << a->text() << a->toolTip();
            // Submenus are walked depth first; a menu that contained itself would recurse without
            // end.
            if (a->menu())
                actions(a->menu()->actions());
        }
    };
    // findChildren returns all descendants, not just direct children; the window is added in front
    // so that its own hint and actions count too.
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    widgets.prepend(&window);
    for (QWidget *w : widgets) {
        texts << w->toolTip();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        actions(w->actions());
    }
    // In Qt a null QString compares equal to an empty one, so this drops every empty text and
    // unset properties are not tested as keys.
    texts.removeAll(QString());
    return texts;
}

} // namespace

TEST(ReportWindows, NoWindowShowsABareKey)
{
    xmltest::TestLibrary lib;
    // Both tables' keys go into one set, so a window showing a key from either table fails.
    QSet<QString> named;
    for (const QStringList *keys : {&libraryKeys(), &exportKeys()})
        for (const QString &key : *keys)
            named.insert(key);
    // Any text made only of digits counts as a bare key, even one outside both tables; "100%"
    // passes because of its percent sign.
    const QRegularExpression number(QStringLiteral("^\\d+$"));

    TfrxReport report(lib);
    TfrxRTFExport filter(lib); // on the preview's export list
    // The report needs preview pages attached before the preview form is given it, or the form
    // would have no pages to show.
    report.AttachEngine(nullptr, std::make_unique<TfrxPreviewPages>(&report));
    const struct {
        const char *name;
        // Each entry is a factory, so each window is built inside the loop and destroyed before
        // the next one is made.
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"TfrxPreviewForm",
         [&] {
             auto form = std::make_unique<ui::TfrxPreviewForm>(lib);
             // The report is set before ApplyPreviewOptions, so the options are applied with a
             // report in place.
             form->Preview->SetReport(&report);
             form->ApplyPreviewOptions();
             return std::unique_ptr<QWidget>(std::move(form));
         }},
        {"TfrxPrintDialog", [&] { return std::make_unique<ui::TfrxPrintDialog>(lib); }},
        {"TfrxSearchDialog", [&] { return std::make_unique<ui::TfrxSearchDialog>(lib); }},
        {"TfrxPageSettingsForm", [&] { return std::make_unique<ui::TfrxPageSettingsForm>(lib); }},
        {"TfrxRTFExportDialog", [&] { return std::make_unique<ui::TfrxRTFExportDialog>(lib); }},
        {"TfrxProgress", [&] { return std::make_unique<ui::TfrxProgress>(lib.Resources); }},
        {"TfrxPasswordForm", [&] { return std::make_unique<ui::TfrxPasswordForm>(lib.Resources); }},
    };
    for (const auto &w : windows) {
        // The window lives only for this iteration; the unique_ptr destroys it before the next
        // factory runs.
        const std::unique_ptr<QWidget> window = w.make();
        for (const QString &text : shownTexts(*window))
            EXPECT_FALSE(number.match(text).hasMatch() || named.contains(text))
                << w.name << " shows the key " << text.toStdString();
    }
    // A dialog page's form shows its page's captions only.
    ui::TfrxDialogForm form;
    // ASSERT rather than EXPECT ends the test here, because the next line dereferences the widget.
    ASSERT_NE(form.widget(), nullptr);
    for (const QString &text : shownTexts(*form.widget()))
        EXPECT_FALSE(number.match(text).hasMatch() || named.contains(text)) << text.toStdString();
}
