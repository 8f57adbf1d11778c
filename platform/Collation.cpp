#include "platform/Collation.h"

#include "platform/TextCodec.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <climits>

namespace platform {

namespace {

// ICU's collators, opened once and only read after (ICU lets several threads
// compare with one collator): a constant of the process.
struct Collators {
    const UCollator *const noCase = open(UCOL_SECONDARY);
    const UCollator *const withCase = open(UCOL_TERTIARY);

    Collators() = default;
    ~Collators()
    {
        for (const UCollator *c : {noCase, withCase})
            if (c)
                ucol_close(const_cast<UCollator *>(c));
    }
    Collators(const Collators &) = delete;
    Collators &operator=(const Collators &) = delete;

    static UCollator *open(UColAttributeValue strength)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Ukrainian: Russian's order with the Ukrainian letters in place.
        UCollator *c = ucol_open("uk", &status);
        if (U_FAILURE(status)) {
            if (c)
                ucol_close(c);
            return nullptr;
        }
        // The locale puts Cyrillic before the other scripts; the platform's
        // comparison keeps the common order of the scripts (Latin first).
        const std::array<int32_t, 1> none{UCOL_REORDER_CODE_NONE};
        ucol_setReorderCodes(c, none.data(), static_cast<int32_t>(none.size()), &status);
        ucol_setStrength(c, strength);
        if (U_FAILURE(status)) {
            ucol_close(c);
            return nullptr;
        }
        return c;
    }
};

const Collators &collators()
{
    static const Collators held;
    return held;
}

int collationSign(UCollationResult r)
{
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// ICU counts a text's length in 32 bits; a longer one is left to the codes.
bool tooLong(qsizetype length)
{
    return length > INT32_MAX / 4;
}

int collateWith(const UCollator *c, QStringView a, QStringView b)
{
    if (!c || tooLong(a.size()) || tooLong(b.size()))
        return 0;
    return collationSign(
        ucol_strcoll(c, a.utf16(), static_cast<int32_t>(a.size()), b.utf16(), static_cast<int32_t>(b.size())));
}

} // namespace

int collateText(QStringView a, QStringView b)
{
    const int codes = compareTextCodes(a, b);
    if (codes == 0)
        return 0;
    const int letters = collateWith(collators().noCase, a, b);
    return letters != 0 ? letters : codes;
}

int collateStr(QStringView a, QStringView b)
{
    const int codes = a.compare(b, Qt::CaseSensitive);
    if (codes == 0)
        return 0;
    const int letters = collateWith(collators().withCase, a, b);
    return letters != 0 ? letters : (codes < 0 ? -1 : 1);
}

void sortTexts(QStringList &texts)
{
    std::stable_sort(texts.begin(), texts.end(), TextLess());
}

QByteArray collationKey(QStringView text)
{
    const UCollator *c = collators().noCase;
    if (!c || tooLong(text.size()))
        return {};
    QByteArray key(static_cast<qsizetype>(text.size()) * 3 + 16, Qt::Uninitialized);
    for (;;) {
        const int32_t needed = ucol_getSortKey(c, text.utf16(), static_cast<int32_t>(text.size()),
                                               reinterpret_cast<uint8_t *>(key.data()),
                                               static_cast<int32_t>(key.size()));
        if (needed <= key.size()) {
            // The key ends with a zero byte, which is not part of its order.
            key.truncate(needed > 0 ? needed - 1 : 0);
            return key;
        }
        key.resize(needed);
    }
}

int collateUtf8(const char *a, int lengthA, const char *b, int lengthB)
{
    const UCollator *c = collators().noCase;
    if (!c)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a, lengthA, b, lengthB, &status);
    return U_FAILURE(status) ? 0 : collationSign(r);
}

bool collationAvailable()
{
    return collators().noCase != nullptr;
}

} // namespace platform
