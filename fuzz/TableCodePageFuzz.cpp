// Lays a table and the ".cpg" beside it out as the input gives them and
// decides the code page of the table's texts as every handle that opens it
// does: from the ".cpg", and without one from the header's code page byte
// and the texts themselves (the UTF-8 guess). What must hold whatever the
// bytes:
// - a ".cpg" naming Windows-1251 is followed, whatever the texts;
// - the table opened reads its texts in the code page decided;
// - a text written into the table is written in that code page, so that the
//   table is taken for the same code page afterwards (an edit never leaves
//   a table of two code pages).
//
// Input: bytes 0-1 (little-endian) the length of the ".cpg" file's bytes,
// byte 2 whether there is a ".cpg" at all (bit 0), then the ".cpg" bytes and
// the table's bytes.

#include "FuzzSupport.h"
#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/DbfFile.h"

#include <cstdlib>
#include <optional>

using namespace platform::db;

namespace {

// Records looked at per input, so that a header claiming millions stays quick.
constexpr int kMaxRecords = 4096;

const QString &folder()
{
    static const QString path = fuzzsupport::scratchPath("table_code_page");
    return path;
}

void check(bool holds, const char *what)
{
    if (!holds) {
        fprintf(stderr, "table_code_page: %s\n", what);
        abort();
    }
}

void decide(const QByteArray &cpg, bool withCpg, const QByteArray &table)
{
    fuzzsupport::emptyFolder(folder());
    const QString dbfPath = folder() + QStringLiteral("/t.dbf");
    if (!fuzzsupport::writeFile(dbfPath, table))
        return;
    if (withCpg && !fuzzsupport::writeFile(folder() + QStringLiteral("/t.cpg"), cpg))
        return;
    const dbf::CodePage named = dbf::codePageOfName(cpg);
    const dbf::CodePage page = tableCodePage(dbfPath, true);
    if (withCpg && named.known && !named.name.isEmpty() && named.encoding == dbf::TextEncoding::Windows1251)
        check(page.encoding == dbf::TextEncoding::Windows1251 && !page.contradicted,
              "a .cpg naming Windows-1251 was not followed");
    const dbf::TextEncoding decided = tableCodePage(dbfPath).encoding;

    std::unique_ptr<DbfFile> file = DbfFile::open(dbfPath);
    check(file->encoding() == decided, "the open table reads another code page than the one decided");
    const int n = std::min(file->recordCount(), kMaxRecords);
    const int fields = static_cast<int>(file->fieldDefs().size());
    for (int r = 1; r <= n; ++r)
        for (int i = 0; i < fields; ++i)
            file->value(r, i);

    // A text written into the first character field of the first record.
    if (n < 1 || !file->canWrite())
        return;
    std::optional<int> textField;
    for (int i = 0; i < fields && !textField; ++i)
        if (file->header().fields[static_cast<size_t>(i)].type == 'C')
            textField = i;
    if (!textField)
        return;
    std::vector<std::optional<QVariant>> changes(static_cast<size_t>(fields));
    changes[static_cast<size_t>(*textField)] = QVariant(QStringLiteral("Садовая ТАК"));
    try {
        file->update(1, changes);
    } catch (const DbError &) {
        return; // it does not fit, or the code page lacks a letter
    }
    file.reset();
    check(tableCodePage(dbfPath).encoding == decided, "a text written into the table changed its code page");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const fuzzsupport::TwoFiles files = fuzzsupport::splitTwo(data, size, 3);
    try {
        decide(files.first, (data[2] & 1) != 0, files.second);
    } catch (const DbError &) {
        // A file that is no table.
    }
    return 0;
}
