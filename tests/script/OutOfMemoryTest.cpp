// A script that takes all the memory there is: each run in a child process
// whose memory is bounded (several bounds, since where the memory runs out
// decides what is left for the error's way out).

#include "CoreModules.h"
#include "support/MemoryLimit.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// The memory runs out while the script fills a list: the run ends with the
// library's message, the list the script made is freed before the error
// leaves the run (half the bound can be had again at once), and the script
// is freed afterwards without any more memory (its registry's entries were
// collected in a new list there, and that allocation aborted the program at
// some bounds). Every child ends by itself, never by a signal.
TEST(OutOfMemory, AScriptFillingAListEndsWithTheMessageAndReleasesIt)
{
    // Lines of about two hundred characters: the memory runs out soon.
    const QString program = QStringLiteral(
        "var L: TStringList; i: Integer; s: String;\nbegin\n  s := 'some text that is not short ';\n"
        "  s := s + s + s + s + s + s + s;\n  L := TStringList.Create;\n"
        "  for i := 1 to 100000000 do L.Add(s + IntToStr(i));\n  Print('done');\nend.");
    for (const std::uint64_t megabytes : {40, 48, 64, 80, 112, 160}) {
        const std::uint64_t bound = megabytes << 20;
        const int status = testsupport::runWithMemoryLimit(bound, [&program, bound] {
            {
                scripttest::PrintingScript s;
                if (s.run(program) != QStringLiteral("error: Недостаточно памяти"))
                    return 10;
                try {
                    ::operator delete(::operator new(bound / 2));
                } catch (const std::bad_alloc &) {
                    return 11;
                }
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << megabytes << " MB";
    }
}

} // namespace
