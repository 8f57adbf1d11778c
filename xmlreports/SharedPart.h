#pragma once
// A part of a report object (its font, frame, highlight, display format)
// that objects share until one of them changes it: a template of a hundred
// thousand text objects holds one default highlight, not a hundred thousand.
// Reading goes through Get(), which copies nothing; changing goes through
// Own(), which first gives the object a copy of its own when it has none
// (it read the class's default, or shares the part with others). A pointer
// Own() returned stays the object's until ShareWith() lets it go.

namespace xmlreports {

// A part copied whole into another; a class whose Assign leaves something
// out has an overload of its own.
template <class T>
void CopyPart(T &to, const T &from)
{
    to.Assign(&from);
}

// T: a class-library persistent class with Assign; Default: its value for
// an object that has never changed the part.
template <class T, const T &(*Default)()>
class SharedPart {
public:
    SharedPart() = default;
    ~SharedPart() { release(); }
    SharedPart(const SharedPart &) = delete;
    SharedPart &operator=(const SharedPart &) = delete;

    const T &Get() const { return block_ ? block_->value : Default(); }
    // The object's own part; made now (as a copy of what it read) when it
    // had none. made: whether it was.
    T *Own(bool *made = nullptr)
    {
        const bool copy = !block_ || block_->refs > 1;
        if (copy) {
            auto *own = new Block;
            CopyPart(own->value, Get());
            release();
            block_ = own;
        }
        if (made)
            *made = copy;
        return &block_->value;
    }
    // Shares the other's part (its default when it has none).
    void ShareWith(const SharedPart &other)
    {
        if (other.block_ == block_)
            return;
        if (other.block_)
            ++other.block_->refs;
        release();
        block_ = other.block_;
    }
    // Whether the object has changed the part (alone or shared).
    bool Changed() const { return block_ != nullptr; }
    // The part the object holds, for bookkeeping that changes none of its
    // values; null while it reads the default.
    T *Held() const { return block_ ? &block_->value : nullptr; }
    // Shares the part kept in last when the two are equal; otherwise last
    // keeps this one. A loader keeps the last part of each kind it read, so
    // that equal parts of objects read one after another are held once.
    template <class Equal>
    void ShareEqual(SharedPart &last, Equal equal)
    {
        if (!block_ || block_ == last.block_)
            return;
        if (last.block_ && equal(last.block_->value, block_->value))
            ShareWith(last);
        else
            last.ShareWith(*this);
    }

private:
    struct Block {
        int refs = 1;
        T value;
    };
    void release()
    {
        if (block_ && --block_->refs == 0)
            delete block_;
        block_ = nullptr;
    }
    Block *block_ = nullptr;
};

} // namespace xmlreports
