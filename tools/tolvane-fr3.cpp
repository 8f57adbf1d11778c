// tolvane-fr3: reads a report template (".fr3") with the XML report
// library and prints what it loaded, or draws one of its pages; prints the
// pages of a prepared report (".fp3"); builds a template over the tables of
// a folder into a prepared report.
//
//   tolvane-fr3 dump FILE.fr3
//   tolvane-fr3 save FILE.fr3 OUT.fr3
//   tolvane-fr3 page FILE.fr3 OUT.png [--page N] [--scale S]
//   tolvane-fr3 pages FILE.fp3
//   tolvane-fr3 preview FILE.fp3 --actions LIST --shots DIR
//   tolvane-fr3 rtf FILE.fp3 -o OUT.rtf [--clock ISO-TIME]
//   tolvane-fr3 build FILE.fr3 -o OUT.fp3 [--data DIR] [--time-limit SECONDS]
//
// The tree of objects (class, name, position, the lines of text objects),
// then the error list of the reading. Only the classes the library
// registers are loaded; an element of another class is one error line and
// its subtree is skipped.

#include "platform/TextCodec.h"
#include "platform/classlib/Reflection.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/WideStrings.h"
#include "tools/ToolUsage.h"
#include "xmlreports/Component.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Options.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Service.h"
#include "platform/ui/QtUserAnswers.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/XmlReportLibrary.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "tools/ReportTables.h"

#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/ReportDialogs.h"
#include "xmlreports/ui/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QImage>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QLibraryInfo>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: tolvane-fr3 dump FILE.fr3\n"
    "       tolvane-fr3 save FILE.fr3 OUT.fr3\n"
    "       tolvane-fr3 page FILE.fr3 OUT.png [--page N] [--scale S]\n"
    "       tolvane-fr3 pages FILE.fp3\n"
    "       tolvane-fr3 preview FILE.fp3 --actions LIST --shots DIR\n"
    "       tolvane-fr3 rtf FILE.fp3 -o OUT.rtf [--clock ISO-TIME]\n"
    "       tolvane-fr3 build FILE.fr3 -o OUT.fp3 [--data DIR] [--time-limit SECONDS]\n"
    "dump: reads a report template with all the report classes and prints the objects\n"
    "it loaded, one a line indented by level: class, name and position (left, top, width, height), the\n"
    "lines of text objects below them; then \"Errors:\" and the reading's error lines, if any. An\n"
    "element of a class it does not know gives one error line and its objects are skipped.\n"
    "save: reads a report template into the library's report with all the report classes and writes\n"
    "it to OUT.fr3 as the report saves itself (the designer's form), so that a template read and\n"
    "written, or written twice, can be compared; the lines of the reading's error list go to\n"
    "standard error. OUT.fr3 is written whole or not at all, and not at all when the template cannot\n"
    "be read or has a password (none is asked for), nor over the template itself when its reading\n"
    "gave errors (what was not read would be lost).\n"
    "page: reads the template with all the report classes and draws report page N (from 1, default 1)\n"
    "as the template holds it (no data, no script) into a PNG file at S pixels per report unit\n"
    "(default 1: 96 dpi): the page background, then the bands' objects in their order. No display is\n"
    "needed.\n"
    "pages: reads a prepared report and prints each band of each page, one a line: the page number\n"
    "(from 1), the band's class and top, and the lines of the band's text objects, separated by \" / \"\n"
    "(the lines of one text object joined by \" | \").\n"
    "preview: opens a prepared report in the preview window (offscreen, 1000 x 800), runs the actions\n"
    "of LIST (separated by commas) in order and after each writes DIR/NN-ACTION.png, a picture of the\n"
    "window; the first picture (00-open.png) shows the window as it opened. Actions: wholepage,\n"
    "pagewidth, twopages, 100, zoom=TEXT (typed into the zoom box, e.g. 150%), page=N, next, prior,\n"
    "first, last, find=TEXT (from the first page, case ignored), f3, print, pagesettings, outline,\n"
    "fullscreen, pointer=X:Y (the pointer moved, no button held, to X, Y of the pages' area, so a link\n"
    "there shows its address in the status bar). pagesettings also writes a picture of the\n"
    "page-settings window (sizes in inches) before it closes unchanged. Messages the window shows go\n"
    "to standard error.\n"
    "rtf: exports a prepared report to an RTF document as the RTF export of the library writes it\n"
    "(one table, page breaks and pictures on); --clock gives the creation time it records\n"
    "(\"2026-01-31T12:30\"; default now). The file is written whole or not at all.\n"
    "build: reads the template with all the report classes, runs its script and builds it into a\n"
    "prepared report saved as OUT.fp3 (replaced only when the build succeeded). With --data each dBase\n"
    "table (.dbf) and work table (.db) of the folder DIR is a data set of the report named by its file\n"
    "name without the extension, which the template's bands and expressions find by that name. The\n"
    "lines of the error list go to standard error, and so does the name of a data band whose data set\n"
    "is in neither the template nor the folder (it prints nothing). The report's dialog pages and the\n"
    "windows its script makes ask the user on the display when there is one; with none they are\n"
    "answered as cancelled. A template with a password asks for it the same way; without the right\n"
    "one nothing is built or written. A user data set that nothing answers gives no rows, and the\n"
    "tool says so. A text object's text longer than can be laid out is built cut, as page draws it,\n"
    "with the same error line: as after any error, the build fails. SIGINT or SIGTERM stops a build\n"
    "within about a second, whatever it is doing (reading the template, building, writing the prepared\n"
    "report, waiting on a window its script shows): it fails and writes nothing.\n"
    "With --time-limit a build still running after SECONDS (the template's reading and the prepared\n"
    "report's writing count) is stopped as the progress window's cancel stops it, a script caught in a\n"
    "loop at its next statement, a window it waits on closed as cancelled; the tool then says so and\n"
    "fails, the prepared report left as it was.\n"
    "An output of build, rtf or page that names its input (by any path or link, in any letter case, with\n"
    "either separator, as the input is found) is refused.\n"
    "Exit status: 0 read (errors or not), saved, drawn or built, 1 the file cannot be read, is no\n"
    "template or prepared report or has no such page, the build failed, or the template, the PNG, the\n"
    "RTF or the prepared report cannot be written, 2 wrong arguments.\n";

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// Each object and those under it, in order; walked with a list of its own,
// not by recursion: a template may nest objects thousands deep, more than
// a smaller stack holds (the reader takes them).
void forEachObject(const xmlreports::TfrxComponent &root,
                   const std::function<void(const xmlreports::TfrxComponent &, int level)> &visit)
{
    std::vector<std::pair<const xmlreports::TfrxComponent *, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [object, level] = pending.back();
        pending.pop_back();
        visit(*object, level);
        const std::vector<xmlreports::TfrxComponent *> &children = object->Objects();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
}

void dumpObject(const xmlreports::TfrxComponent &root)
{
    forEachObject(root, [](const xmlreports::TfrxComponent &object, int level) {
        const QString indent(level * 2, u' ');
        const QString name = object.Name().isEmpty() ? QStringLiteral("\"\"") : object.Name();
        print(QStringLiteral("%1%2 %3 (%4, %5, %6, %7)\n")
                  .arg(indent, object.className(), name, number(object.Left()), number(object.Top()),
                       number(object.Width()), number(object.Height())));
        if (const platform::classlib::TWideStrings *lines = object.TextLines())
            for (int i = 0; i < lines->Count(); ++i)
                print(indent + QStringLiteral("  | ") + lines->Strings(i) + u'\n');
    });
}

// The name of the file's root element, read from its first tags only.
struct RootName : xmlreports::TfrxXMLReadHandler {
    struct Found {};
    QByteArray name;
    void BeginElement(const QByteArray &element, const QByteArray &) override
    {
        name = element;
        throw Found();
    }
    void EndElement() override {}
};

int dump(xmlreports::XmlReportLibrary &library, const QString &fileName)
{
    using namespace xmlreports;
    std::unique_ptr<platform::classlib::TFileStream> stream;
    try {
        stream = std::make_unique<platform::classlib::TFileStream>(fileName, platform::classlib::fmOpenRead |
                                                                                 platform::classlib::fmShareDenyWrite);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), e.what());
        return 1;
    }
    // The objects are made as the library's reader meets their elements,
    // as a report loads itself (save): no tree of the file is held. The
    // root's class is read first, the object to fill depends on it.
    RootName root;
    try {
        ReadXMLElements(*stream, root);
    } catch (const RootName::Found &) {
    } catch (const XmlFormatError &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(e.message()));
        return 1;
    }
    stream->SetPosition(0);

    TfrxXMLSerializer serializer(stream.get());
    serializer.Library = &library;
    std::unique_ptr<TfrxComponent> object;
    const QString rootClass = platform::fromCp1251(root.name);
    const platform::classlib::ClassInfo *cls = platform::classlib::findClass(rootClass);
    // A report is made in the library; any other root by its class.
    if (cls && cls->inheritsFrom(TfrxReport::staticClassInfo()))
        object = std::make_unique<TfrxReport>(library);
    else if (cls && cls->create() && cls->inheritsFrom(TfrxComponent::staticClassInfo()))
        object.reset(static_cast<TfrxComponent *>(cls->create()(nullptr)));
    if (object) {
        serializer.Owner = object.get();
        try {
            serializer.LoadObjectTree(object.get());
        } catch (const XmlFormatError &e) {
            std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(e.message()));
            return 1;
        }
        dumpObject(*object);
    } else {
        serializer.AddError(library.Text(QStringLiteral("xrCantFindClass")) + u' ' + rootClass);
    }
    const QStringList errors = serializer.Errors();
    if (!errors.isEmpty()) {
        print(QStringLiteral("Errors:\n"));
        for (const QString &line : errors)
            print(QStringLiteral("  ") + line + u'\n');
    }
    return 0;
}

bool sameFile(const QString &input, const QString &output);

int save(xmlreports::XmlReportLibrary &library, const QString &fileName, const QString &out)
{
    using namespace xmlreports;
    InitReportUnit(library);
    RegisterDotMatrixClasses(library);
    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    const auto fail = [](const QString &file, const QString &message) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(file), qPrintable(message));
        return 1;
    };
    try {
        if (!report.LoadFromFile(fileName, true))
            return 1;
    } catch (const XmlFormatError &e) {
        return fail(fileName, e.message());
    } catch (const std::exception &e) {
        return fail(fileName, QString::fromUtf8(e.what()));
    }
    // The load left an empty report: writing it would lose the template.
    if (report.PasswordRefused())
        return fail(fileName, QStringLiteral("the template has a password, and none is asked for here"));
    for (const QString &line : report.Errors())
        std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(line));
    // What the reading skipped is in the template alone: written over it,
    // the report would lose that for good.
    if (!report.Errors().isEmpty() && sameFile(fileName, out))
        return fail(out, QStringLiteral("the template was not read whole, and written over itself it would lose "
                                        "what was not read; give another file"));
    try {
        report.SaveToFile(out);
    } catch (const std::exception &e) {
        return fail(out, QString::fromUtf8(e.what()));
    }
    return 0;
}

void drawObjects(const xmlreports::TfrxComponent &page, platform::gdi::Canvas &canvas, double scale, double offsetX,
                 double offsetY)
{
    // In order, with a list of its own (objects may nest deeper than a
    // smaller stack holds); what lies under an object that is not drawn is
    // not drawn either.
    std::vector<xmlreports::TfrxComponent *> pending(page.Objects().rbegin(), page.Objects().rend());
    while (!pending.empty()) {
        auto *object = dynamic_cast<xmlreports::TfrxReportComponent *>(pending.back());
        pending.pop_back();
        if (!object || !object->Visible())
            continue;
        object->Draw(canvas, scale, scale, offsetX, offsetY);
        pending.insert(pending.end(), object->Objects().rbegin(), object->Objects().rend());
    }
}

int page(xmlreports::XmlReportLibrary &library, const QString &fileName, const QString &out, int number,
         double scale)
{
    using namespace xmlreports;
    InitReportUnit(library);
    RegisterDotMatrixClasses(library);
    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    try {
        if (!report.LoadFromFile(fileName, true))
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), e.what());
        return 1;
    }
    for (const QString &line : report.Errors())
        std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(line));
    int seen = 0;
    TfrxReportPage *found = nullptr;
    for (int i = 0; i < report.PageCount() && !found; ++i)
        if (auto *p = dynamic_cast<TfrxReportPage *>(report.Pages(i)); p && ++seen == number)
            found = p;
    if (!found) {
        std::fprintf(stderr, "tolvane-fr3: %s: no report page %d\n", qPrintable(fileName), number);
        return 1;
    }
    QImage image(qMax(1, qRound(found->Width() * scale)), qMax(1, qRound(found->Height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    const QStringList loadErrors = report.Errors();
    {
        platform::gdi::PainterCanvas canvas(image);
        found->DrawPageBackground(canvas, scale, scale, 0, 0);
        drawObjects(*found, canvas, scale, found->LeftMargin * fr01cm * scale, found->TopMargin * fr01cm * scale);
    }
    // What drawing found (a text too long to lay out whole).
    for (const QString &line : report.Errors())
        if (!loadErrors.contains(line))
            std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(line));
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "tolvane-fr3: %s: cannot write the picture\n", qPrintable(out));
        return 1;
    }
    return 0;
}

void textsOf(const xmlreports::TfrxComponent &band, QStringList &texts)
{
    forEachObject(band, [&](const xmlreports::TfrxComponent &object, int level) {
        const platform::classlib::TWideStrings *lines = object.TextLines();
        if (level == 0 || !lines)
            return;
        QStringList text;
        for (int i = 0; i < lines->Count(); ++i)
            text << lines->Strings(i);
        texts << text.join(QStringLiteral(" | "));
    });
}

int pages(xmlreports::XmlReportLibrary &library, const QString &fileName)
{
    using namespace xmlreports;
    InitReportUnit(library);
    RegisterDotMatrixClasses(library);
    TfrxReport report(library);
    TfrxPreviewPages prepared(&report);
    try {
        prepared.LoadFromFile(fileName, true);
        for (int i = 0; i < prepared.PageCount(); ++i) {
            TfrxReportPage *page = prepared.GetPage(i);
            for (const TfrxComponent *band : page->Objects()) {
                QStringList line{QString::number(i + 1), band->className(), number(band->Top())};
                // An object straight on a page written whole counts as a band of its own.
                if (const platform::classlib::TWideStrings *lines = band->TextLines())
                    line << lines->Text().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
                textsOf(*band, line);
                print(line.join(QStringLiteral(" / ")) + u'\n');
            }
        }
        for (const QString &message : prepared.ReadMessages())
            std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(message));
    } catch (const XmlFormatError &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), e.what());
        return 1;
    }
    return 0;
}


// ---------------------------------------------------------------- preview

// Prepared pages read from a file need no engine of their own to be shown.
struct ShowOnlyEngine : xmlreports::TfrxCustomEngine {
    using TfrxCustomEngine::TfrxCustomEngine;
    bool Run() override { return false; }
    platform::Variant GetAggregateValue(const QString &, const QString &, xmlreports::TfrxComponent *, int) override
    {
        return {};
    }
};

// The search window's answer: the action's text, from the first page. The
// page-settings window is filled, pictured and closed unchanged.
struct ScriptedSearch : xmlreports::ui::PreviewDialogs {
    QString text;
    std::function<bool(QWidget &, const QString &)> grab;
    bool AskSearch(QString &typed, bool &fromTop, bool &caseSensitive) override
    {
        typed = text;
        fromTop = true;
        caseSensitive = false;
        return true;
    }
    bool AskPageSettings(xmlreports::TfrxReportPage &page, xmlreports::TfrxReport &report, bool &) override
    {
        xmlreports::ui::TfrxPageSettingsForm form(*report.Library());
        form.Page = &page;
        form.Report = &report;
        form.FormShow();
        form.show();
        if (grab)
            grab(form, QStringLiteral("pagesettings-window"));
        form.hide();
        return false;
    }
};

bool sameStat(const QString &a, const QString &b)
{
    struct stat first = {}, second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether an output would replace the input, by whatever path (a link,
// "./", another spelling of the folder): the input is the file the loader
// opens, which it finds in any letter case and with either separator, and
// the output is taken both as written and as the system finds the name.
bool sameFile(const QString &input, const QString &output)
{
    const QString opened = platform::resolvePath(input);
    return sameStat(opened, output) || sameStat(opened, platform::resolvePath(output));
}

// An output that names the input: refused as a wrong argument (a slip of
// one letter), nothing read or written.
int refuseOverInput(const QString &out, const QString &in, const char *why)
{
    const QByteArray problem = QStringLiteral("the output %1 is %2 itself: %3; give another file")
                                   .arg(out, in, QString::fromLatin1(why))
                                   .toLocal8Bit();
    return tools::wrongArguments("tolvane-fr3", problem.constData(), kUsage);
}

// The standard buttons and texts of Qt's own windows (the input box of a
// script, the file and message windows) in the program's language rather
// than in English.
void installQtTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

// Takes every "NAME VALUE" pair after the subcommand out of the arguments;
// the last value given, or none.
std::optional<QString> takeOption(QStringList &args, QLatin1String name)
{
    std::optional<QString> value;
    for (int i = 1; i + 1 < args.size();) {
        if (args[i] != name) {
            ++i;
            continue;
        }
        value = args[i + 1];
        args.remove(i, 2);
    }
    return value;
}

int previewCommand(int argc, char **argv)
{
    using namespace xmlreports;
    using namespace xmlreports::ui;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installQtTranslations(app);
    QStringList args = app.arguments().mid(1);
    const QString actions = takeOption(args, QLatin1String("--actions")).value_or(QString());
    const QString shots = takeOption(args, QLatin1String("--shots")).value_or(QString());
    if (args.size() != 2 || args[1].startsWith(QLatin1String("--")) || shots.isEmpty())
        return tools::wrongArguments("tolvane-fr3", "expected: preview FILE.fp3 --actions LIST --shots DIR",
                                     kUsage);
    const QString file = args[1];
    // The tool's script library, which its report library is made on.
    script::ScriptLibrary scripts;
    XmlReportLibrary library(scripts);
    StartReportLibraries(library);
    if (!QDir().mkpath(shots)) {
        std::fprintf(stderr, "tolvane-fr3: cannot make the folder %s\n", qPrintable(shots));
        return 1;
    }
    TfrxReport report(library);
    // The page-settings window shows sizes in the designer's unit, read from
    // the report's settings: inches, from a file of our own rather than the
    // user's settings.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid()) {
        std::fprintf(stderr, "tolvane-fr3: cannot make a temporary folder\n");
        return 1;
    }
    report.IniFile = settingsDir.filePath(QStringLiteral("preview.ini"));
    {
        QFile ini(report.IniFile);
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Form.TfrxDesignerForm]\r\nUnits=1\r\n") < 0) {
            std::fprintf(stderr, "tolvane-fr3: cannot write %s\n", qPrintable(report.IniFile));
            return 1;
        }
    }
    auto pages = std::make_unique<TfrxPreviewPages>(&report);
    TfrxPreviewPages *prepared = pages.get();
    report.AttachEngine(std::make_unique<ShowOnlyEngine>(&report), std::move(pages));
    try {
        prepared->LoadFromFile(file, true);
    } catch (const XmlFormatError &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(file), qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(file), e.what());
        return 1;
    }
    ScriptedSearch search;
    library.PreviewDialogs = &search;
    report.PreviewOptions()->Maximized = false;
    TfrxPreviewForm form(library);
    form.resize(1000, 800);
    form.Preview->SetReport(&report);
    form.ApplyPreviewOptions();
    form.show();
    int shot = 0;
    auto grabWidget = [&](QWidget &widget, const QString &name) {
        QApplication::processEvents();
        QString safe = name;
        safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
        const QString out = QStringLiteral("%1/%2-%3.png").arg(shots).arg(shot++, 2, 10, QLatin1Char('0')).arg(safe);
        if (!widget.grab().save(out)) {
            std::fprintf(stderr, "tolvane-fr3: cannot write %s\n", qPrintable(out));
            return false;
        }
        print(out + u'\n');
        return true;
    };
    auto grab = [&](const QString &name) { return grabWidget(form, name); };
    search.grab = grabWidget;
    if (!grab(QStringLiteral("open")))
        return 1;
    TfrxPreview &preview = *form.Preview;
    for (const QString &action : actions.split(u',', Qt::SkipEmptyParts)) {
        const QString name = action.section(u'=', 0, 0).trimmed().toLower();
        const QString value = action.section(u'=', 1);
        if (name == QLatin1String("wholepage"))
            form.Controls[ZoomWholePageB]->trigger();
        else if (name == QLatin1String("pagewidth"))
            form.Controls[ZoomPageWidthB]->trigger();
        else if (name == QLatin1String("twopages"))
            form.Controls[Zoom50B]->trigger();
        else if (name == QLatin1String("100"))
            form.Controls[Zoom100B]->trigger();
        else if (name == QLatin1String("zoom")) {
            form.ZoomCB->setEditText(value);
            form.ZoomCBClick();
        } else if (name == QLatin1String("page")) {
            form.PageE->setText(value);
            form.PageEClick();
        } else if (name == QLatin1String("next"))
            preview.GoToNextPage();
        else if (name == QLatin1String("prior"))
            preview.GoToPriorPage();
        else if (name == QLatin1String("first"))
            preview.GoToFirstPage();
        else if (name == QLatin1String("last"))
            preview.GoToLastPage();
        else if (name == QLatin1String("find")) {
            search.text = value;
            form.Controls[FindB]->trigger();
        } else if (name == QLatin1String("f3"))
            preview.HandleKey(Qt::Key_F3, Qt::NoModifier);
        else if (name == QLatin1String("print"))
            form.PrintBClick();
        else if (name == QLatin1String("pagesettings"))
            form.Controls[PageSettingsB]->trigger();
        else if (name == QLatin1String("outline"))
            form.Controls[OutlineB]->trigger();
        else if (name == QLatin1String("fullscreen"))
            form.ToggleFullScreen();
        else if (name == QLatin1String("pointer")) {
            // A plain move, no button held, as the pointer over the pages
            // makes it: a link under it shows in the status bar.
            const QStringList place = value.split(u':');
            bool xOk = false, yOk = false;
            const int x = place.value(0).toInt(&xOk), y = place.value(1).toInt(&yOk);
            if (place.size() != 2 || !xOk || !yOk) {
                std::fprintf(stderr, "tolvane-fr3: a place X:Y expected in \"%s\"\n%s", qPrintable(action), kUsage);
                return 2;
            }
            QWidget *viewport = preview.Workspace->viewport();
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(viewport->mapToGlobal(QPoint(x, y))),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        } else {
            std::fprintf(stderr, "tolvane-fr3: unknown action \"%s\"\n%s", qPrintable(action), kUsage);
            return 2;
        }
        if (!grab(action))
            return 1;
    }
    library.PreviewDialogs = nullptr;
    return 0;
}

int rtf(xmlreports::XmlReportLibrary &library, const QString &fileName, const QString &out, const QDateTime &clock)
{
    using namespace xmlreports;
    InitReportUnit(library);
    RegisterDotMatrixClasses(library);
    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    TfrxPreviewPages prepared(&report);
    std::optional<platform::ScopedService<platform::Clock>> pinned;
    if (clock.isValid())
        pinned.emplace(platform::Clock(clock));
    try {
        prepared.LoadFromFile(fileName, true);
        TfrxRTFExport filter(library);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = out;
        prepared.Export(&filter);
    } catch (const XmlFormatError &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), e.what());
        return 1;
    }
    if (!report.Errors().isEmpty()) {
        std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(report.Errors().join(u'\n')));
        return 1;
    }
    return 0;
}

// SIGINT and SIGTERM stop a build, through the window events the engine
// lets run while it builds (every 50 ms at most): the build then fails
// with a message and the temporary file of swapped pages goes. A second
// signal ends the program at once.
int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &c, 1);
}

// The windows a stopped run waits on (a dialog page, a form its script shows
// modally) are closed as cancelled, so that the run goes on to its end: the
// stop reached the report, but a window waiting for the user kept the run
// alive past the time limit and the signal. Asked again every 100 ms: a
// window closed while it was being shown (its script's OnShow stopped) is
// waited on once it has been, hidden.
class CloseWaitingWindows {
public:
    CloseWaitingWindows()
    {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [] { closeAll(); });
    }
    void Start()
    {
        closeAll();
        timer_.start();
    }

private:
    static void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isModal()) {
                // Only a dialog that is shown ends its wait when it is
                // closed: one hidden while it was being shown is shown
                // again (its stopped script does nothing on it).
                if (!dialog->isVisible())
                    dialog->show();
                dialog->reject();
            }
    }
    QTimer timer_;
};

class StopOnSignal {
public:
    StopOnSignal(xmlreports::TfrxReport &report, CloseWaitingWindows &windows)
    {
        if (pipe(stopPipe) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, &report, &windows] {
            char c;
            [[maybe_unused]] const ssize_t n = read(stopPipe[0], &c, 1);
            stopped_ = true;
            report.SetTerminated(true);
            windows.Start();
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    ~StopOnSignal()
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    StopOnSignal(const StopOnSignal &) = delete;
    StopOnSignal &operator=(const StopOnSignal &) = delete;
    bool Stopped() const { return stopped_; }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    bool stopped_ = false;
};

int build(xmlreports::XmlReportLibrary &library, const QString &fileName, const QString &out,
          const QString &dataFolder, double timeLimit)
{
    using namespace xmlreports;
    // The whole start of the program's report libraries: the script may make
    // windows and the report's dialog pages are shown.
    ui::StartReportLibraries(library);
    // On a display its windows ask the user; offscreen they are answered as
    // cancelled.
    platform::QtUserAnswers asking;
    std::optional<platform::ScopedService<platform::UserAnswers>> answers;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        answers.emplace(asking);
    if (!dataFolder.isEmpty() && !QFileInfo(dataFolder).isDir()) {
        std::fprintf(stderr, "tolvane-fr3: %s: no such folder\n", qPrintable(dataFolder));
        return 1;
    }
    // The data sets are there before the template, whose data sets and
    // bands look them up by name while it loads.
    std::optional<tools::FolderDataSets> tables;
    if (!dataFolder.isEmpty())
        tables.emplace(library, dataFolder);
    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    const auto fail = [&](const QString &message) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(message));
        return 1;
    };
    // A signal or the time limit stops whatever runs from here on: the
    // template's reading, the build or the saving of the prepared report.
    CloseWaitingWindows waiting;
    const StopOnSignal stop(report, waiting);
    // Past the limit the run is stopped as the cancel of its progress
    // window stops a build, and so is whatever of it still runs afterwards
    // (the event procedures called as the pages are finished).
    bool stopped = false;
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] {
        stopped = true;
        report.SetTerminated(true);
        waiting.Start();
        limit.setInterval(100);
    });
    if (timeLimit > 0) {
        limit.setInterval(static_cast<int>(timeLimit * 1000));
        limit.start();
    }
    const auto failStopped = [&]() -> std::optional<int> {
        if (stopped)
            return fail(QStringLiteral("the build was stopped after %1 s (--time-limit)").arg(timeLimit));
        if (stop.Stopped())
            return fail(QStringLiteral("the build was stopped"));
        return std::nullopt;
    };
    try {
        if (!report.LoadFromFile(fileName, true))
            return 1;
    } catch (const XmlFormatError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        if (const auto failed = failStopped())
            return *failed;
        return fail(QString::fromUtf8(e.what()));
    }
    if (const auto failed = failStopped())
        return *failed;
    // A wrong password (or none given) leaves an empty report: nothing is
    // built from it and no prepared report written.
    if (report.PasswordRefused())
        return fail(QStringLiteral("the template has a password, and the right one was not given"));
    for (const QString &line : report.Errors())
        std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(line));
    // Every table of the folder is the report's: its bands and expressions
    // reach it by name.
    if (tables)
        for (const auto &dataSet : tables->DataSets())
            if (!report.DataSets().Find(dataSet.get()))
                report.DataSets().Add()->SetDataSet(dataSet.get());
    // A data band whose data set is in neither the template nor the folder
    // prints nothing; the build goes on, but the user learns why it is empty.
    for (TfrxComponent *object : report.AllObjects())
        if (const auto *band = dynamic_cast<const TfrxDataBand *>(object);
            band && !band->DataSet() && !band->DataSetName().isEmpty())
            std::fprintf(stderr, "tolvane-fr3: %s: the data band %s: no data set \"%s\"%s\n", qPrintable(fileName),
                         qPrintable(band->Name()), qPrintable(band->DataSetName()),
                         tables ? " in the template or the folder" : " in the template (no --data given)");
    // A user data set that nothing answers gives no rows (only the host
    // knows where they end).
    for (int i = 0; i < report.DataSets().Count(); ++i)
        if (const auto *rows = dynamic_cast<const TfrxUserDataSet *>(report.DataSets().Items(i)->DataSet());
            rows && rows->RangeEnd != reCount && !rows->OnCheckEOF)
            std::fprintf(stderr, "tolvane-fr3: %s: the data set \"%s\" gives no rows: nothing answers its end of data\n",
                         qPrintable(fileName), qPrintable(rows->UserName()));
    const bool built = report.BuildReport();
    for (const QString &line : report.Errors())
        std::fprintf(stderr, "tolvane-fr3: %s\n", qPrintable(line));
    if (const auto failed = failStopped())
        return *failed;
    auto *pages = dynamic_cast<TfrxPreviewPages *>(report.PreviewPages());
    if (!built || !pages)
        return fail(QStringLiteral("the report was not built"));
    // The stop is asked while the prepared report is written too: a run
    // stopped before the file is in its place fails and leaves the file
    // that was there (or none).
    auto lastLook = std::chrono::steady_clock::now();
    const auto stopAsked = [&] {
        if (const auto now = std::chrono::steady_clock::now(); now - lastLook >= std::chrono::milliseconds(50)) {
            lastLook = now;
            QCoreApplication::processEvents();
        }
        return stopped || stop.Stopped();
    };
    const auto cannotWrite = [&] {
        std::fprintf(stderr, "tolvane-fr3: %s: the prepared report cannot be written\n", qPrintable(out));
        return 1;
    };
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite();
    platform::classlib::TMemoryStream bytes;
    try {
        if (!pages->SaveToStream(bytes, stopAsked))
            return *failStopped();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(out), e.what());
        return 1;
    }
    const QByteArray &written = bytes.Memory();
    constexpr qsizetype kPart = 1 << 20;
    for (qsizetype at = 0; at < written.size(); at += kPart) {
        if (stopAsked())
            return *failStopped();
        const qsizetype part = std::min(kPart, written.size() - at);
        if (file.write(written.constData() + at, part) != part)
            return cannotWrite();
    }
    // Last asked with the signals held back: one that comes after the file
    // is in its place finds the run done.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    QCoreApplication::processEvents();
    if (const auto failed = failStopped())
        return *failed;
    return platform::commitWhole(file) ? 0 : cannotWrite();
}

int run(int argc, char **argv)
{
    if (tools::asksForHelp(argc, argv))
        return tools::showUsage(kUsage);
    if (argc > 1 && std::strcmp(argv[1], "preview") == 0)
        return previewCommand(argc, argv);
    // Pages are drawn with fonts but never shown; a build shows its dialog
    // pages and the windows its script makes, on the display when there is one.
    const bool building = argc > 1 && std::strcmp(argv[1], "build") == 0;
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (!building || noDisplay))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> app;
    if (building)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    installQtTranslations(*app);
    QStringList args = app->arguments().mid(1);
    // The tool's script and report libraries, ended before the application.
    script::ScriptLibrary scripts;
    xmlreports::XmlReportLibrary library(scripts);
    xmlreports::LoadReportTexts(library);
    if (!args.isEmpty() && args[0] == QLatin1String("page")) {
        bool ok = true;
        const int number = takeOption(args, QLatin1String("--page")).value_or(QStringLiteral("1")).toInt(&ok);
        bool scaleOk = true;
        const double scale = takeOption(args, QLatin1String("--scale")).value_or(QStringLiteral("1")).toDouble(&scaleOk);
        if (!ok || !scaleOk || number < 1 || !(scale > 0 && scale <= 20))
            return tools::wrongArguments("tolvane-fr3", "a page from 1 and a scale above 0 up to 20 expected", kUsage);
        if (args.size() != 3)
            return tools::wrongArguments("tolvane-fr3", "expected: page FILE.fr3 OUT.png", kUsage);
        if (sameFile(args[1], args[2]))
            return refuseOverInput(args[2], args[1], "the picture would replace the template");
        return page(library, args[1], args[2], number, scale);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("rtf")) {
        const QString out = takeOption(args, QLatin1String("-o")).value_or(QString());
        QDateTime clock;
        if (const auto time = takeOption(args, QLatin1String("--clock"))) {
            clock = QDateTime::fromString(*time, Qt::ISODate);
            if (!clock.isValid())
                return tools::wrongArguments("tolvane-fr3", "an ISO time (2026-01-31T12:30) expected after --clock",
                                             kUsage);
        }
        if (args.size() != 2 || out.isEmpty())
            return tools::wrongArguments("tolvane-fr3", "expected: rtf FILE.fp3 -o OUT.rtf", kUsage);
        if (sameFile(args[1], out))
            return refuseOverInput(out, args[1], "the document would replace the prepared report");
        return rtf(library, args[1], out, clock);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("build")) {
        const QString out = takeOption(args, QLatin1String("-o")).value_or(QString());
        const QString data = takeOption(args, QLatin1String("--data")).value_or(QString());
        double timeLimit = 0;
        if (const auto limit = takeOption(args, QLatin1String("--time-limit"))) {
            bool ok = false;
            timeLimit = limit->toDouble(&ok);
            // Within what a timer counts (about 24 days).
            if (!ok || !(timeLimit > 0 && timeLimit <= 2000000))
                return tools::wrongArguments("tolvane-fr3", "a number of seconds above 0 expected after --time-limit",
                                             kUsage);
        }
        if (args.size() != 2 || out.isEmpty())
            return tools::wrongArguments(
                "tolvane-fr3", "expected: build FILE.fr3 -o OUT.fp3 [--data DIR] [--time-limit SECONDS]", kUsage);
        if (sameFile(args[1], out))
            return refuseOverInput(out, args[1], "the prepared report would replace the template");
        return build(library, args[1], out, data, timeLimit);
    }
    if (args.size() == 2 && args[0] == QLatin1String("pages"))
        return pages(library, args[1]);
    if (!args.isEmpty() && args[0] == QLatin1String("save")) {
        if (args.size() != 3)
            return tools::wrongArguments("tolvane-fr3", "expected: save FILE.fr3 OUT.fr3", kUsage);
        return save(library, args[1], args[2]);
    }
    if (args.size() != 2 || args[0] != QLatin1String("dump"))
        return tools::wrongArguments("tolvane-fr3", "expected: dump FILE.fr3 or page FILE.fr3 OUT.png", kUsage);
    // All the report classes: a template that a report program wrote (the
    // report, its pages, bands and views) loads whole.
    xmlreports::InitReportUnit(library);
    xmlreports::RegisterDotMatrixClasses(library);
    return dump(library, args[1]);
}

} // namespace

int main(int argc, char **argv)
{
    // Whatever runs out of memory or fails on the way ends with its message,
    // printed from text kept ready (the memory may be gone), never with an
    // abort.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fputs("tolvane-fr3: Недостаточно памяти\n", stderr);
    } catch (const std::exception &e) {
        std::fputs("tolvane-fr3: ", stderr);
        std::fputs(e.what(), stderr);
        std::fputc('\n', stderr);
    }
    return 1;
}
