// Feeds arbitrary bytes to the report as a template: the load with its
// password check (asked of no one: a protected template is cleared), the
// kept settings and the error report in silent mode; what loaded is written
// back and read again.

#include "fuzz/XmlReportFuzz.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlDocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace xmlreports;
    XmlReportLibrary &library = fuzzsupport::reportLibrary();
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(text);
    try {
        report.LoadFromStream(stream);
    } catch (const std::exception &) {
        // A broken document raises after the report restored its settings.
    }
    platform::classlib::TMemoryStream out;
    report.SaveToStream(out);
    out.SetPosition(0);
    TfrxReport again(library);
    again.EngineOptions()->NewSilentMode = simSilent;
    again.LoadFromStream(out);
    return 0;
}
