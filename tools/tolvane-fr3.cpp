// tolvane-fr3: reads a report template (".fr3") with the XML report
// library and prints what it loaded.
//
//   tolvane-fr3 dump FILE.fr3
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
#include "xmlreports/Options.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Serializer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

const char kUsage[] =
    "usage: tolvane-fr3 dump FILE.fr3\n"
    "Reads a report template with the XML report library and prints the objects it loaded, one a\n"
    "line indented by level: class, name and position (left, top, width, height), the lines of text\n"
    "objects below them; then \"Errors:\" and the reading's error lines, if any. An element of a class\n"
    "the library does not register gives one error line and its objects are skipped.\n"
    "Exit status: 0 read (errors or not), 1 the file cannot be read or is no template, 2 wrong\n"
    "arguments.\n";

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

void dumpObject(const xmlreports::TfrxComponent &object, int level)
{
    const QString indent(level * 2, u' ');
    const QString name = object.Name().isEmpty() ? QStringLiteral("\"\"") : object.Name();
    print(QStringLiteral("%1%2 %3 (%4, %5, %6, %7)\n")
              .arg(indent, object.className(), name, number(object.Left()), number(object.Top()),
                   number(object.Width()), number(object.Height())));
    if (const platform::classlib::TWideStrings *lines = object.TextLines())
        for (int i = 0; i < lines->Count(); ++i)
            print(indent + QStringLiteral("  | ") + lines->Strings(i) + u'\n');
    for (const xmlreports::TfrxComponent *child : object.Objects())
        dumpObject(*child, level + 1);
}

int dump(const QString &fileName)
{
    using namespace xmlreports;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(file.errorString()));
        return 1;
    }
    TfrxXMLDocument doc;
    try {
        platform::classlib::TMemoryStream stream(file.readAll());
        doc.LoadFromStream(stream);
    } catch (const XmlFormatError &e) {
        std::fprintf(stderr, "tolvane-fr3: %s: %s\n", qPrintable(fileName), qPrintable(e.message()));
        return 1;
    }

    TfrxXMLSerializer serializer;
    std::unique_ptr<TfrxComponent> root;
    const QString rootClass = platform::fromCp1251(doc.Root()->Name);
    if (const platform::classlib::ClassInfo *cls = platform::classlib::findClass(rootClass);
        cls && cls->create() && cls->inheritsFrom(TfrxComponent::staticClassInfo())) {
        root.reset(static_cast<TfrxComponent *>(cls->create()(nullptr)));
        serializer.Owner = root.get();
        serializer.LoadObjectTree(root.get(), doc.Root());
        dumpObject(*root, 0);
    } else {
        serializer.AddError(GetReportResources().Get(QStringLiteral("xrCantFindClass")) + u' ' + rootClass);
    }
    const QStringList errors = serializer.Errors();
    if (!errors.isEmpty()) {
        print(QStringLiteral("Errors:\n"));
        for (const QString &line : errors)
            print(QStringLiteral("  ") + line + u'\n');
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (tools::asksForHelp(argc, argv))
        return tools::showUsage(kUsage);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("dump"))
        return tools::wrongArguments("tolvane-fr3", "expected: dump FILE.fr3", kUsage);
    xmlreports::LoadReportTexts();
    xmlreports::RegisterComponentClasses();
    xmlreports::RegisterDataSetClasses();
    xmlreports::RegisterOptionClasses();
    return dump(args[1]);
}
