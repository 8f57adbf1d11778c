/*
 * Builds the font box's list and keeps its five most recent fonts in the current user's settings
 * store, maps colour selector tags to colours and back, and works out where drop-down lists and
 * the font sample open on screen. FontListModel::Fill builds items_ and recent_ from the
 * enumerator and the store, and Choose then reorders the front of that list and rewrites the store
 * through write(), so Fill is meant to run before Choose.
 */
#include "reportdesigner/core/FormattingControls.h"

#include "platform/Collation.h"
#include "platform/NameTables.h"
#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "reports/model/ReportObjects.h"

#include <algorithm>

namespace reportdesigner {

using platform::gdi::FontFamily;

QString DefaultRecentFontsKey()
{
    return QStringLiteral("\\Software\\ZeraDuvozo\\MRUFont");
}

void FontListModel::SetRegKey(const QString &key)
{
    regKey_ = key.isEmpty() ? DefaultRecentFontsKey() : key;
}

// Exact, case-sensitive match returning the first hit; because the recent fonts sit at the front,
// a recent font is found in the recent block before its sorted copy.
int FontListModel::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void FontListModel::Fill(const platform::gdi::FontEnumerator &fonts)
{
    // Printer fonts are appended after the screen fonts, so with the stable sort a name listed by
    // both keeps the screen entry first.
    std::vector<FontFamily> all = fonts.screenFonts();
    try {
        const std::vector<FontFamily> printer = fonts.printerFonts();
        all.insert(all.end(), printer.begin(), printer.end());
    } catch (...) {
        // A printer that cannot list its fonts adds none.
    }
    // Sorted without letter case, each name once (the first type found).
    std::stable_sort(all.begin(), all.end(), [](const FontFamily &a, const FontFamily &b) {
        return platform::collateText(a.name, b.name) < 0;
    });
    items_.clear();
    // Duplicates are caught only against the previous item, which relies on the sort putting equal
    // names next to each other.
    for (const FontFamily &f : all)
        if (items_.empty() || !platform::ansiSameText(items_.back().name, f.name))
            items_.push_back(f);
    // recent_ is reset before the ShowMRU check, so a list without the recent block counts none.
    recent_ = 0;
    if (!ShowMRU)
        return;
    auto &store = platform::Registry::instance();
    const auto root = platform::RegRoot::CurrentUser;
    store.createKey(root, regKey_);
    // Slots are read from the last to the first and each kept font is inserted at the front, so
    // slot 0 ends up first: with Font0 and Font1 both valid, Font1 goes in, then Font0 before it.
    for (int n = kMaxRecent - 1; n >= 0; --n) {
        const QString font = QStringLiteral("Font%1").arg(n), type = QStringLiteral("FontType%1").arg(n);
        QString name;
        quint32 fontType = 0;
        try {
            name = store.readString(root, regKey_, font).value_or(QString());
            fontType = store.readInteger(root, regKey_, type).value_or(0);
        } catch (const platform::RegistryError &) {
            name.clear();
        }
        // A stored name is kept only if it first occurs below the recent block; -1 (missing, empty
        // or unreadable) or an index inside the block (a duplicate slot) clears that slot in the
        // store instead.
        const int at = name.isEmpty() ? -1 : IndexOf(name);
        if (at >= recent_) {
            items_.insert(items_.begin(), FontFamily{name, static_cast<int>(fontType)});
            ++recent_;
        } else {
            store.writeString(root, regKey_, font, QString());
            store.writeValue(root, regKey_, type, platform::Registry::Value(quint32(0)));
        }
    }
}

int FontListModel::Choose(int index)
{
    // Index 0 is already the most recent font, and with ShowMRU off there is no recent block, so
    // the index comes back unchanged; an out-of-range index also changes nothing.
    if (index <= 0 || index >= static_cast<int>(items_.size()) || !ShowMRU)
        return index;
    const FontFamily chosen = items_[index];
    const int first = IndexOf(chosen.name);
    // The name first occurring at or after recent_ means it is not yet recent. With five recent,
    // the insert shifts the oldest to index 5, which is erased, leaving the sorted copies
    // untouched.
    if (first >= recent_) {
        items_.insert(items_.begin(), chosen);
        if (recent_ == kMaxRecent)
            items_.erase(items_.begin() + kMaxRecent); // the oldest recent font
        else
            ++recent_;
    } else {
        // Already recent: its entry moves to the top and the block keeps its size.
        items_.erase(items_.begin() + first);
        items_.insert(items_.begin(), chosen);
    }
    write();
    // The chosen font is now the first item.
    return 0;
}

void FontListModel::write() const
{
    auto &store = platform::Registry::instance();
    const auto root = platform::RegRoot::CurrentUser;
    // All five slots are written; those past recent_ get an empty name, which Fill treats as no
    // font.
    for (int n = 0; n < kMaxRecent; ++n) {
        const bool recent = n < recent_;
        store.writeString(root, regKey_, QStringLiteral("Font%1").arg(n), recent ? items_[n].name : QString());
        store.writeValue(root, regKey_, QStringLiteral("FontType%1").arg(n),
                         platform::Registry::Value(quint32(recent ? items_[n].type : 0)));
    }
}

std::uint32_t SelectorColor(int tag)
{
    const auto table = platform::colorNames();
    if (tag >= 0 && tag < 16)
        return static_cast<std::uint32_t>(table[tag].value);
    return reports::clNone;
}

int SelectorButtonFor(std::uint32_t color)
{
    // The first matching tag wins; clNone yields 16 only when no table colour equals it.
    for (int tag = 0; tag < 16; ++tag)
        if (SelectorColor(tag) == color)
            return tag;
    return color == reports::clNone ? 16 : -1;
}

DropDownPlacement PlaceDropDown(const QRect &box, int itemHeight, int dropDownCount, int itemCount,
                                const QRect &screen)
{
    DropDownPlacement p;
    const int rows = std::min(dropDownCount, itemCount);
    // At most dropDownCount rows are shown, at least one item's height, plus 4: itemHeight 16 with
    // 8 of 20 items gives 16 * 8 + 4 = 132.
    const int height = rows > 0 ? itemHeight * rows + 4 : itemHeight + 4;
    // QRect's bottom is inclusive, so bottom() + 1 starts the list just under the box.
    p.Rect = QRect(box.left(), box.bottom() + 1, box.width() - 1, height);
    if (p.Rect.bottom() > screen.bottom()) {
        // Over the box, two pixels higher still.
        p.Rect.moveTop(box.top() - height - 2);
        p.Upward = true;
    }
    return p;
}

QRect PlaceFontPreview(const QRect &box, const QSize &preview, bool upward, const QRect &screen)
{
    // The horizontal and vertical moves are independent; an upward list puts the sample's bottom
    // one pixel above the box.
    QRect r(QPoint(box.right() + 1, box.bottom() + 1), preview);
    if (r.right() > screen.right())
        r.moveLeft(box.left() - 1 - preview.width());
    if (upward)
        r.moveBottom(box.top() - 1);
    return r;
}

} // namespace reportdesigner
