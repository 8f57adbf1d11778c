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
    "usage: tolvane-script [--language NAME] [--il] [--time-limit SECONDS]\n"
    "                      [--memory-limit MEGABYTES] SCRIPT\n"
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
    "    --memory-limit MEGABYTES  stops a script that takes more than\n"
    "                     MEGABYTES (its strings, arrays, lists and objects)\n"
    "                     at its next statement with \"Недостаточно памяти\"\n"
    "                     and exit status 2; without it the limit is a\n"
    "                     third of the memory the process has left. A script\n"
    "                     too large to read or compile says so with status 1\n"
    "  Units named in a uses clause are read relative to the current folder.\n";

// Windows-1251 text as UTF-8, a character at a time: the error messages
// are printed so, without allocating, since the memory may have run out.
void print(FILE *to, QByteArrayView cp1251)
{
    for (const char byte : cp1251) {
        const char16_t c = platform::cp1251Char(static_cast<unsigned char>(byte)).unicode();
        if (c < 0x80) {
            std::fputc(c, to);
        } else if (c < 0x800) {
            std::fputc(0xC0 | (c >> 6), to);
            std::fputc(0x80 | (c & 0x3F), to);
        } else {
            std::fputc(0xE0 | (c >> 12), to);
            std::fputc(0x80 | ((c >> 6) & 0x3F), to);
            std::fputc(0x80 | (c & 0x3F), to);
        }
    }
}

void printText(FILE *to, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), to);
}

// A message of an exception (UTF-8) on a line of its own, after what the
// script printed.
void printError(const char *message)
{
    std::fflush(stdout);
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
}

// "unit:line:col: message", the unit only when the error lies in one; an
// error without a place (a language that is not registered) is the tool's.
void printCompileError(const script::CompileTarget &target)
{
    print(stderr, target.ErrorUnit);
    if (!target.ErrorPosition.isEmpty()) {
        if (!target.ErrorUnit.isEmpty())
            std::fputc(':', stderr);
        print(stderr, target.ErrorPosition);
    }
    if (target.ErrorUnit.isEmpty() && target.ErrorPosition.isEmpty())
        std::fputs("tolvane-script", stderr);
    std::fputs(": ", stderr);
    print(stderr, target.ErrorMessage);
    std::fputc('\n', stderr);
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

// The number after the option at argv[i] (i moves to it): above 0 and
// below `below`, else false.
bool optionNumber(int argc, char **argv, int &i, double below, double &value)
{
    if (++i == argc)
        return false;
    char *end = nullptr;
    value = std::strtod(argv[i], &end);
    return *end == '\0' && value > 0 && value < below;
}

// The status a failure has where the tool is: 1 while the script is read
// and compiled, 2 once it runs.
int failureStatus = 1;

int run(int argc, char **argv)
{
    if (tools::asksForHelp(argc, argv))
        return tools::showUsage(kUsage);
    QString language = QStringLiteral("PascalScript");
    bool il = false;
    double timeLimit = 0;
    double memoryLimit = 0;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--il") == 0) {
            il = true;
        } else if (std::strcmp(argv[i], "--language") == 0) {
            if (++i == argc)
                return tools::wrongArguments("tolvane-script", "--language needs a name", kUsage);
            language = QString::fromLocal8Bit(argv[i]);
        } else if (std::strcmp(argv[i], "--time-limit") == 0) {
            if (!optionNumber(argc, argv, i, 1e9, timeLimit))
                return tools::wrongArguments("tolvane-script", "--time-limit needs a number of seconds above 0",
                                             kUsage);
        } else if (std::strcmp(argv[i], "--memory-limit") == 0) {
            if (!optionNumber(argc, argv, i, 1e12, memoryLimit))
                return tools::wrongArguments("tolvane-script", "--memory-limit needs a number of megabytes above 0",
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
        } catch (const std::bad_alloc &) {
            throw;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tolvane-script: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    script::TfsScript program(library);
    bind(program);
    program.SyntaxType = language;
    program.MemoryLimit = static_cast<qint64>(memoryLimit * 1048576);
    program.Lines.SetText(platform::fromCp1251(text));
    try {
        if (!program.Compile()) {
            printCompileError(program);
            return 1;
        }
    } catch (const std::bad_alloc &) {
        throw;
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
    failureStatus = 2;
    try {
        program.Execute();
    } catch (const std::exception &e) {
        printError(e.what());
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

} // namespace

int main(int argc, char **argv)
{
    // Whatever runs out of memory on the way (reading a script too large,
    // a script's values still held at its error) ends with the message,
    // printed from text kept ready, and the status of where it happened.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        printError("Недостаточно памяти");
    } catch (const std::exception &e) {
        printError(e.what());
    }
    return failureStatus;
}
