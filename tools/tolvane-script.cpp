// The script engine from the command line: compiles a script file in one of
// the registered languages and runs it, or prints its intermediate program;
// a compile error is printed as "line:col: message" (preceded by the unit's
// name when the error lies in an included unit).
//
// What a script can call here: Print(Value), which writes the value's text
// and a line feed, the system library and the class library's base classes.

#include "platform/TextCodec.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "script/ILParser.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "script/ScriptError.h"
#include "tools/ToolUsage.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

const char *const kUsage =
    "usage: tolvane-script [--language NAME] [--il] [--time-limit SECONDS] SCRIPT\n"
    "  Compiles the script file (Windows-1251 text) and runs it. A compile\n"
    "  error is reported as \"line:col: message\" with exit status 1, an\n"
    "  error while running as its message with exit status 2.\n"
    "  The script may call Print(Value) (the value's text and a line feed\n"
    "  on standard output), the system library's functions (Format,\n"
    "  IntToStr, Copy, DecodeDate ...) and the class library's base classes\n"
    "  (TStringList, TList, TFileStream, TMemoryStream, TfsXMLDocument ...).\n"
    "    --language NAME  the language: PascalScript (the default),\n"
    "                     D++Eviviz, ZoridEdodud or JScript; a first line\n"
    "                     \"#language NAME\" of the script overrides it\n"
    "    --il             prints the intermediate program, one tag a line,\n"
    "                     instead of running the script\n"
    "    --time-limit SECONDS  stops a script still running after SECONDS\n"
    "                     at its next statement (a loop too) or inside a\n"
    "                     long library call (a sort, a list's text ...)\n"
    "                     and says so, with exit status 2; so does a run\n"
    "                     that ends past its limit\n"
    "  Units named in a uses clause are read relative to the current folder.\n";

void print(FILE *to, const QByteArray &cp1251)
{
    const QByteArray utf8 = platform::fromCp1251(cp1251).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), to);
}

void printText(FILE *to, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), to);
}

// "unit:line:col: message", the unit only when the error lies in one; an
// error without a place (a language that is not registered) is the tool's.
void printCompileError(const script::CompileTarget &target)
{
    QByteArray where = target.ErrorUnit;
    if (!target.ErrorPosition.isEmpty())
        where += (where.isEmpty() ? "" : ":") + target.ErrorPosition;
    print(stderr, (where.isEmpty() ? QByteArray("tolvane-script") : where) + ": " + target.ErrorMessage + '\n');
}

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TObject;

void bind(script::TfsScript &s)
{
    s.AddRTTI();
    s.AddMethod("procedure Print(Value: Variant)",
                [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                    printText(stdout, m.GetParam(0).toString() + u'\n');
                    std::fflush(stdout);
                    return Variant();
                });
}

} // namespace

int main(int argc, char **argv)
{
    if (tools::asksForHelp(argc, argv))
        return tools::showUsage(kUsage);
    QString language = QStringLiteral("PascalScript");
    bool il = false;
    double timeLimit = 0;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--il") == 0) {
            il = true;
        } else if (std::strcmp(argv[i], "--language") == 0) {
            if (++i == argc)
                return tools::wrongArguments("tolvane-script", "--language needs a name", kUsage);
            language = QString::fromLocal8Bit(argv[i]);
        } else if (std::strcmp(argv[i], "--time-limit") == 0) {
            char *end = nullptr;
            timeLimit = ++i == argc ? 0 : std::strtod(argv[i], &end);
            if (i == argc || *end != '\0' || !(timeLimit > 0 && timeLimit < 1e9))
                return tools::wrongArguments("tolvane-script", "--time-limit needs a number of seconds above 0",
                                             kUsage);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return tools::wrongArguments("tolvane-script", (std::string("unknown option ") + argv[i]).c_str(),
                                         kUsage);
        } else if (file) {
            return tools::wrongArguments("tolvane-script", "one script file only", kUsage);
        } else {
            file = argv[i];
        }
    }
    if (!file)
        return tools::wrongArguments("tolvane-script", "no script file", kUsage);

    QFile in(QString::fromLocal8Bit(file));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tolvane-script: cannot read %s\n", file);
        return 1;
    }
    const QByteArray text = script::JoinScriptLines(script::SplitScriptLines(in.readAll()));

    // The tool's script library: the four languages, the system library and
    // the base classes.
    script::ScriptLibrary library;
    script::RegisterBuiltInLanguages(library);
    script::RegisterCoreModules(library);
    platform::classlib::registerClassLibrary();
    if (il) {
        script::CompileTarget target;
        try {
            script::TfsILParser parser(library, target);
            parser.SelectLanguage(language);
            if (!parser.SourceToIL(text)) {
                printCompileError(target);
                return 1;
            }
            print(stdout, parser.ILDocument().TagLines());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tolvane-script: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    script::TfsScript program(library);
    bind(program);
    program.SyntaxType = language;
    program.Lines.SetText(platform::fromCp1251(text));
    try {
        if (!program.Compile()) {
            printCompileError(program);
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvane-script: %s\n", e.what());
        return 1;
    }
    // Past the limit the script is stopped from its poll, as a host stops it.
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimit);
    if (timeLimit > 0) {
        program.OnPoll = [&program, &stopped, deadline](script::TfsScript *) {
            if (std::chrono::steady_clock::now() >= deadline) {
                stopped = true;
                program.Terminate();
            }
        };
    }
    try {
        program.Execute();
    } catch (const std::bad_alloc &) {
        // Not even the message could be made.
        std::fflush(stdout);
        std::fputs("Недостаточно памяти\n", stderr);
        return 2;
    } catch (const std::exception &e) {
        std::fflush(stdout);
        printText(stderr, QString::fromUtf8(e.what()) + u'\n');
        return 2;
    }
    // A run that ended past its limit (in a library call that finished
    // before the next statement could stop it) is no success either.
    if (timeLimit > 0 && std::chrono::steady_clock::now() >= deadline)
        stopped = true;
    if (stopped) {
        std::fflush(stdout);
        std::fprintf(stderr, "tolvane-script: the script was stopped after %g s (--time-limit)\n", timeLimit);
        return 2;
    }
    return 0;
}
