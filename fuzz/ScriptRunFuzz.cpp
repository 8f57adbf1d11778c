// Compiles and runs arbitrary scripts in each of the four languages, with
// the system library and the class library's base classes reachable (lists,
// string lists, streams in memory, the XML document), as a host runs them:
// under a time limit of a second, a cap of 200,000 statements and a memory
// budget of 64 MB, so that what a hostile program can make the engine do
// (abort, crash, run past its limits, call itself without end) is found.
// Byte 2 chooses the language (and, with bit 2, characters 128 to 255 in
// identifiers); the rest is two files (FuzzSupport.h): the text every unit
// of a uses clause gets, and the script. Nothing reaches the disk: the
// members that read or write files are refused, and what a script made and
// left is freed after its run, as a host frees it.

#include "FuzzSupport.h"
#include "platform/TextCodec.h"
#include "platform/UserAnswers.h"
#include "platform/classlib/Graphics.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "script/ScriptError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace {

// The messages a script shows are answered without a word.
class QuietAnswers : public platform::UnattendedAnswers {
public:
    int messageBox(const QString &, platform::MsgType, unsigned, const QString &) override { return platform::mrOk; }
};

using platform::classlib::ClassInfo;
using platform::classlib::TObject;

// The file members of the base classes answer with an error.
void refuseFiles(script::TfsScript &program)
{
    static const char *const members[][2] = {
        {"TStrings", "LoadFromFile"},       {"TStrings", "SaveToFile"},       {"TMemoryStream", "LoadFromFile"},
        {"TMemoryStream", "SaveToFile"},    {"TfsXMLDocument", "LoadFromFile"}, {"TfsXMLDocument", "SaveToFile"},
        {"TFileStream", "Create"},
    };
    for (const auto &m : members) {
        script::TfsClassVariable *entry = program.FindClass(m[0]);
        auto *member = entry ? dynamic_cast<script::TfsMethodHelper *>(entry->Find(m[1])) : nullptr;
        if (!member)
            __builtin_trap(); // the class library changed: refuse the new way in too
        member->OnCall = [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &) -> platform::Variant {
            throw script::ScriptError(QStringLiteral("no files while fuzzing"));
        };
        member->OnCallArray = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The target's script library: the grammars read and the modules listed
    // once for every input.
    static script::ScriptLibrary library;
    static const bool registered = (script::RegisterBuiltInLanguages(library), script::RegisterCoreModules(library),
                                    platform::classlib::registerClassLibrary(), true);
    (void)registered;
    static QuietAnswers quiet;
    static const platform::ScopedService<platform::UserAnswers> answers(quiet);
    if (size < 3)
        return 0;
    static const QString languages[] = {QStringLiteral("PascalScript"), QStringLiteral("D++Eviviz"),
                                        QStringLiteral("ZoridEdodud"), QStringLiteral("JScript")};
    const auto files = fuzzsupport::splitTwo(data, size, 3);

    script::TfsScript program(library);
    program.AddRTTI();
    refuseFiles(program);
    program.AddMethod("procedure Print(Value: Variant)",
                      [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                          (void)m.GetParam(0).toString();
                          return platform::Variant();
                      });
    program.SyntaxType = languages[data[2] & 3];
    program.ExtendedChars = (data[2] & 4) != 0;
    program.OnGetUnit = [&files](const QByteArray &, QByteArray &text) { text = files.first; };
    program.MemoryLimit = qint64(64) << 20;
    program.Lines.SetText(platform::fromCp1251(files.second));
    if (!program.Compile()) {
        if (program.ErrorMessage.isEmpty())
            __builtin_trap(); // a failure must say what
        return 0;
    }
    int steps = 0;
    program.OnRunLine = [&](script::TfsScript *, const QByteArray &, const QByteArray &) {
        if (++steps > 200000)
            program.Terminate();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    program.OnPoll = [&](script::TfsScript *) {
        if (std::chrono::steady_clock::now() >= deadline)
            program.Terminate();
    };
    try {
        program.Execute();
    } catch (const std::exception &) {
        // run-time errors are the script's
    }
    // Stopped within its limit, give or take what the sanitizers cost.
    if (std::chrono::steady_clock::now() - deadline > std::chrono::seconds(9))
        __builtin_trap();
    program.ReleaseMadeObjects();
    return 0;
}
