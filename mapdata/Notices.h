#pragma once
// What the map core has to tell the user. The core opens no window: an
// operation that meets something the user must hear of (a layer file that
// could not be written, a damaged project file, a projection refused)
// leaves its message here, and the window that called it shows the
// messages once the operation is over (mapdata/ui/ShowNotices.h).

#include <QString>

#include <vector>

namespace mapdata {

struct Notice {
    // Plain: a message box without an icon, as the program shows what an
    // operation found beside its work.
    enum Kind { Error, Warning, Information, Plain };
    Kind kind = Error;
    QString text;
    // The head of a message that gathers lines (gather), else empty.
    QString head;
    bool operator==(const Notice &) const = default;
};

class Notices {
public:
    void error(const QString &text) { add(Notice::Error, text); }
    void warning(const QString &text) { add(Notice::Warning, text); }
    void information(const QString &text) { add(Notice::Information, text); }
    void plain(const QString &text) { add(Notice::Plain, text); }
    void add(Notice::Kind kind, const QString &text) { queued_.push_back({kind, text, {}}); }
    // A line of a message under a head: the lines of one kind and head that
    // wait together make one message (an operation on many objects says
    // what it met once, not once an object).
    void gather(Notice::Kind kind, const QString &head, const QString &line)
    {
        for (Notice &n : queued_)
            if (n.kind == kind && !n.head.isEmpty() && n.head == head) {
                n.text += u'\n' + line;
                return;
            }
        queued_.push_back({kind, head + u'\n' + line, head});
    }
    bool empty() const { return queued_.empty(); }
    // The messages left since the last call, in order.
    std::vector<Notice> take()
    {
        std::vector<Notice> out;
        out.swap(queued_);
        return out;
    }

private:
    std::vector<Notice> queued_;
};

} // namespace mapdata
