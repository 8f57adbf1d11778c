#pragma once
// An open-addressing hash table of small slots (a pointer, an index) whose
// keys live elsewhere: a component's name, a list's item. A slot takes 8
// bytes or less where a hash of key-and-value nodes takes some 45 an entry,
// which counts for an index of a hundred thousand components. The caller
// hashes and compares: find and erase take the key's hash and a test of a
// slot, insert and growth a function giving a stored slot's hash.
//
// Linear probing at most three quarters full (a slot that can carry a
// few bits of its key's hash spares the caller most of its comparisons);
// erased slots become markers that probes pass over, and are cleared when
// the table is rebuilt.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::classlib {

// Traits: static Slot empty(), static Slot gone() (the marker of an erased
// slot), two values no stored slot ever takes.
template <class Slot, class Traits>
class ProbeTable {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear()
    {
        slots_.reset();
        mask_ = 0;
        count_ = gone_ = 0;
    }

    // The first stored slot of that hash the test accepts; empty() when
    // none does.
    template <class Test>
    Slot find(size_t hash, Test accepts) const
    {
        const size_t i = indexOf(hash, accepts);
        return i == npos ? Traits::empty() : slots_[i];
    }

    // Calls visit with every stored slot of that hash (and of others that
    // probe the same way) until it returns false.
    template <class Visit>
    void visit(size_t hash, Visit each) const
    {
        if (count_ == 0)
            return;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot s = slots_[i];
            if (s == Traits::empty() || (s != Traits::gone() && !each(s)))
                return;
        }
    }

    // Stores the slot (it may equal one stored already).
    template <class HashOf>
    void insert(size_t hash, Slot value, HashOf hashOf)
    {
        if ((size_t(count_) + gone_ + 1) * 4 > capacity() * 3)
            rebuild(hashOf);
        size_t i = hash & mask_;
        while (slots_[i] != Traits::empty() && slots_[i] != Traits::gone())
            i = (i + 1) & mask_;
        if (slots_[i] == Traits::gone())
            --gone_;
        slots_[i] = value;
        ++count_;
    }

    // Room for that many slots in all without a rebuild: a caller that
    // knows how many are coming spares the rebuilds on the way, each of
    // which asks the hash of every slot again.
    template <class HashOf>
    void reserve(size_t count, HashOf hashOf)
    {
        if ((count + 1) * 4 > capacity() * 3)
            rebuild(hashOf, count);
    }

    // Erases the first stored slot of that hash the test accepts; whether
    // there was one.
    template <class Test>
    bool erase(size_t hash, Test accepts)
    {
        const size_t i = indexOf(hash, accepts);
        if (i == npos)
            return false;
        --count_;
        if (count_ == 0) {
            clear();
        } else if (slots_[(i + 1) & mask_] == Traits::empty()) {
            // No probe runs past here: this slot and the markers just
            // before it can be empty again.
            slots_[i] = Traits::empty();
            for (size_t j = (i - 1) & mask_; slots_[j] == Traits::gone(); j = (j - 1) & mask_) {
                slots_[j] = Traits::empty();
                --gone_;
            }
        } else {
            slots_[i] = Traits::gone();
            ++gone_;
        }
        return true;
    }

    // Changes a stored slot in place (a slot whose hash stays the same).
    template <class Test>
    bool replace(size_t hash, Test accepts, Slot value)
    {
        const size_t i = indexOf(hash, accepts);
        if (i == npos)
            return false;
        slots_[i] = value;
        return true;
    }

private:
    static constexpr size_t npos = SIZE_MAX;

    // Where the first stored slot of that hash the test accepts lies; npos
    // when none does.
    template <class Test>
    size_t indexOf(size_t hash, Test accepts) const
    {
        if (count_ == 0)
            return npos;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot s = slots_[i];
            if (s == Traits::empty())
                return npos;
            if (s != Traits::gone() && accepts(s))
                return i;
        }
    }

    size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

    // Twice the slots stored after one more, markers left out: a table
    // rebuilt for its markers then takes a quarter of its size in changes
    // before it is rebuilt again.
    template <class HashOf>
    void rebuild(HashOf hashOf, size_t atLeast = 0)
    {
        size_t wanted = 8;
        while (wanted < (size_t(count_) + 1) * 2 || (atLeast + 1) * 4 > wanted * 3)
            wanted *= 2;
        std::unique_ptr<Slot[]> old = std::move(slots_);
        const size_t oldCapacity = old ? mask_ + 1 : 0;
        slots_ = std::make_unique<Slot[]>(wanted);
        for (size_t i = 0; i < wanted; ++i)
            slots_[i] = Traits::empty();
        mask_ = wanted - 1;
        gone_ = 0;
        for (size_t i = 0; i < oldCapacity; ++i) {
            const Slot s = old[i];
            if (s == Traits::empty() || s == Traits::gone())
                continue;
            size_t j = hashOf(s) & mask_;
            while (slots_[j] != Traits::empty())
                j = (j + 1) & mask_;
            slots_[j] = s;
        }
    }

    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t gone_ = 0;
};

} // namespace platform::classlib
