#pragma once
// A string member that most objects leave at its default (a text object's
// style name, its expression delimiters): one pointer while it holds the
// default, where a QString takes three words in every object. It reads as
// a const QString &, so that code written for a QString member reads it
// unchanged; a template of a hundred thousand text objects saves a few
// megabytes this way.

#include <QString>

#include <memory>
#include <type_traits>

namespace platform::classlib {

// A null QString, the default of a RareString.
inline const QString &noString()
{
    // Never freed: objects that hold a RareString may outlive the end of
    // static destruction order.
    static const QString *const none = new QString;
    return *none;
}

// Default: the value read while the member holds its default.
template <const QString &(*Default)()>
class BasicRareString {
public:
    BasicRareString() = default;
    BasicRareString(const QString &text) { assign(text); }
    BasicRareString(const BasicRareString &other) { assign(other.str()); }
    BasicRareString(BasicRareString &&) noexcept = default;
    BasicRareString &operator=(const BasicRareString &other)
    {
        if (this != &other)
            assign(other.str());
        return *this;
    }
    BasicRareString &operator=(BasicRareString &&) noexcept = default;
    BasicRareString &operator=(const QString &text)
    {
        assign(text);
        return *this;
    }

    const QString &str() const { return text_ ? *text_ : Default(); }
    operator const QString &() const { return str(); }
    bool isEmpty() const { return str().isEmpty(); }

    friend bool operator==(const BasicRareString &a, const BasicRareString &b) { return a.str() == b.str(); }
    friend bool operator==(const BasicRareString &a, const QString &b) { return a.str() == b; }

private:
    void assign(const QString &text)
    {
        // The default itself (null or not alike) needs no string of its own.
        const QString &fallback = Default();
        if (text.isNull() == fallback.isNull() && text == fallback)
            text_.reset();
        else if (text_)
            *text_ = text;
        else
            text_ = std::make_unique<QString>(text);
    }
    std::unique_ptr<QString> text_;
};

using RareString = BasicRareString<&noString>;

template <class T>
inline constexpr bool isRareString = false;
template <const QString &(*Default)()>
inline constexpr bool isRareString<BasicRareString<Default>> = true;

} // namespace platform::classlib
