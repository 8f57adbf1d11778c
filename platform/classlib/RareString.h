#pragma once
// A string member that most objects leave empty (a script handler's name,
// a tag text): one pointer while it holds nothing, where a QString takes
// three words in every object. It reads as a const QString &, so that code
// written for a QString member reads it unchanged; a template of a hundred
// thousand text objects saves a few hundred bytes per object this way.

#include <QString>

#include <memory>

namespace platform::classlib {

class RareString {
public:
    RareString() = default;
    RareString(const QString &text) { assign(text); }
    RareString(const RareString &other) { assign(other.str()); }
    RareString(RareString &&) noexcept = default;
    RareString &operator=(const RareString &other)
    {
        if (this != &other)
            assign(other.str());
        return *this;
    }
    RareString &operator=(RareString &&) noexcept = default;
    RareString &operator=(const QString &text)
    {
        assign(text);
        return *this;
    }

    // The text; a null QString while none was given.
    const QString &str() const { return text_ ? *text_ : none(); }
    operator const QString &() const { return str(); }
    bool isEmpty() const { return str().isEmpty(); }
    bool contains(QChar c) const { return str().contains(c); }

    friend bool operator==(const RareString &a, const RareString &b) { return a.str() == b.str(); }
    friend bool operator==(const RareString &a, const QString &b) { return a.str() == b; }
    friend bool operator==(const QString &a, const RareString &b) { return a == b.str(); }

private:
    static const QString &none()
    {
        // Never freed: objects that hold a RareString may outlive the
        // end of static destruction order.
        static const QString *const empty = new QString;
        return *empty;
    }
    void assign(const QString &text)
    {
        if (text.isNull())
            text_.reset();
        else if (text_)
            *text_ = text;
        else
            text_ = std::make_unique<QString>(text);
    }
    std::unique_ptr<QString> text_;
};

} // namespace platform::classlib
