/*
 * Reads and writes two small file formats that guard a layer save, and picks the work names a save
 * uses. A marker is a signature line, one tab-separated line per file (role, extension or '-',
 * name, and in six-field lines the target, size and hex SHA-1), then an end line. readMarker
 * checks each entry against the stem with nameFits and reports Whole, Cut or Foreign, and
 * markerText writes the same form. chooseWorkNames picks the lowest number from 0 to 99 whose
 * names are all absent from the folder. A patch holds size lines and length-prefixed pieces sealed
 * by a SHA-1 of everything before it; PatchBuilder writes it and readPatch accepts only text whose
 * digest and end line match.
 */
#include "mapdata/SaveMarkers.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace savemarks {

namespace {

// The first line of every marker; readMarker also uses it to tell a marker cut inside this line,
// whose text is a prefix of it, from a foreign file.
const QByteArray Signature = QByteArrayLiteral("TOLVANE LAYER SAVE");
const QByteArray EndLine = QByteArrayLiteral("end");
// A marker names at most a few files: a longer file is none.
constexpr qint64 MaxMarkerSize = 16 * 1024;

// Maps a role to the word in a marker line's first field; roleOf is its inverse, so both must use
// the same words.
const char *roleText(Role role)
{
    switch (role) {
    case Role::New: return "new";
    case Role::Part: return "part";
    case Role::Old: return "old";
    case Role::Journal: return "journal";
    }
    return "";
}

// Sets role and returns true only for a word roleText gives; otherwise role is left untouched.
bool roleOf(const QByteArray &text, Role &role)
{
    for (Role r : {Role::New, Role::Part, Role::Old, Role::Journal})
        if (text == roleText(r)) {
            role = r;
            return true;
        }
    return false;
}

// Position of an exactly matching extension in layerExts(), or -1; markers and patches store
// extensions as text and this turns them back into the index.
int extIndex(const QString &text)
{
    for (size_t k = 0; k < layerExts().size(); ++k)
        if (text == layerExts()[k])
            return static_cast<int>(k);
    return -1;
}

// Accepts only a name that is one path component: it rejects empty, '.', '..', either slash and
// NUL.
bool plainName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}

} // namespace

// Length and lowercase hex SHA-1, the same form idOfFile gives for a file holding these bytes, so
// the two compare equal.
FileId idOfBytes(const QByteArray &bytes)
{
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()};
}

FileId idOfFile(const QString &path)
{
    // Read in pieces of its own, straight from the system: the size is what
    // was read.
    const int fd = ::open(platform::NativeName(path).get(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened gives an empty FileId, as does a read error below.
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    char piece[16 * 1024];
    qint64 size = 0;
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        // A read interrupted by a signal is retried, not taken as failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return {};
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(piece, got));
        size += got;
    }
    ::close(fd);
    return {size, hash.result().toHex()};
}

// Journals must be exactly updates~.mhx with no extension; other names are the stem, a backquote
// for Old or a tilde otherwise, zero to two digits, the extension, and .part for Part, compared
// without case. For example stem a, role New and number 7 give a~7 followed by the extension.
bool nameFits(const QString &name, Role role, int ext, const QString &stem)
{
    if (!plainName(name) || stem.isEmpty())
        return false;
    if (role == Role::Journal)
        return ext < 0 && name == u"updates~.mhx";
    if (ext < 0 || ext >= static_cast<int>(layerExts().size()))
        return false;
    const QString mark = role == Role::Old ? QStringLiteral("`") : QStringLiteral("~");
    const QString tail = layerExts()[static_cast<size_t>(ext)] + (role == Role::Part ? QStringLiteral(".part") : QString());
    // Stem and tail are escaped so dots in them match literally; the digits cover the numbers 0 to
    // 99 that chooseWorkNames tries.
    const QString pattern = QStringLiteral("^") + QRegularExpression::escape(stem + mark) + QStringLiteral("[0-9]{0,2}") +
                            QRegularExpression::escape(tail) + QStringLiteral("$");
    // The forms of a layer's names come again with every entry and every
    // marker read: each is compiled once.
    thread_local QHash<QString, QRegularExpression> forms;
    auto form = forms.constFind(pattern);
    if (form == forms.constEnd()) {
        // The cache is bounded by emptying it at 64 patterns; they are compiled again on demand.
        if (forms.size() >= 64)
            forms.clear();
        form = forms.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }
    return form->match(name).hasMatch();
}

// A missing file returns the default Marker; any existing file starts as Foreign, and the state
// becomes Whole only when the signature, valid entries and a final end line are all present.
Marker readMarker(const QString &path, const QString &stem)
{
    Marker m;
    QFile f(path);
    if (!f.exists())
        return m;
    m.state = Marker::Foreign;
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxMarkerSize)
        return m;
    // Text ending in a line break splits with a last empty element: the signature, one entry and
    // end, each followed by a break, give four elements.
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || lines.front() != Signature) {
        // A marker of this version cut inside its first line.
        if (!lines.isEmpty() && lines.size() == 1 && Signature.startsWith(lines.front()))
            m.state = Marker::Cut;
        return m;
    }
    m.state = Marker::Cut;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line == EndLine) {
            // Nothing may follow the end line but the line break.
            const bool closed = i + 2 == lines.size() && lines.back().isEmpty();
            if (!closed)
                m.entries.clear();
            // With four elements and end at i = 2, 2 + 2 equals 4 and the last element is empty,
            // so the marker is Whole; any text after the break makes it Foreign.
            m.state = closed ? Marker::Whole : Marker::Foreign;
            return m;
        }
        const QList<QByteArray> fields = line.split('\t');
        // The last line of a marker cut short may be a part of one.
        if (i + 1 == lines.size())
            break;
        Entry e;
        // Three fields give role, extension and name; six add target, size and digest, as
        // markerText writes them.
        if (fields.size() != 3 && fields.size() != 6) {
            m.state = Marker::Foreign;
            break;
        }
        const QString extText = QString::fromUtf8(fields[1]);
        // An unknown extension also gives -1, but it is rejected below because its text is not
        // '-'.
        e.ext = extText == u"-" ? -1 : extIndex(extText);
        e.name = QString::fromUtf8(fields[2]);
        bool valid = roleOf(fields[0], e.role) && (e.ext >= 0 || extText == u"-") && nameFits(e.name, e.role, e.ext, stem);
        if (valid && fields.size() == 6) {
            e.target = QString::fromUtf8(fields[3]);
            bool sizeOk = false;
            e.id.size = fields[4].toLongLong(&sizeOk);
            e.id.digest = fields[5];
            // Six-field lines need a layer extension, a target equal without case to stem plus
            // that extension, a parsed size of zero or more, and a 40-character digest, the length
            // of a hex SHA-1.
            valid = sizeOk && e.id.size >= 0 && e.ext >= 0 && plainName(e.target) &&
                    e.target.compare(stem + layerExts()[static_cast<size_t>(e.ext)], Qt::CaseInsensitive) == 0 &&
                    e.id.digest.size() == 40;
        }
        // A save names each file once, and one file of each kind per layer file.
        for (const Entry &other : m.entries)
            if (other.name.compare(e.name, Qt::CaseInsensitive) == 0 || (other.role == e.role && other.ext == e.ext))
                valid = false;
        // One bad line makes the whole marker Foreign and stops the reading.
        if (!valid) {
            m.state = Marker::Foreign;
            break;
        }
        m.entries.push_back(e);
    }
    // A Cut or Foreign marker returns no entries, so callers never act on half of a save.
    if (m.state != Marker::Whole)
        m.entries.clear();
    return m;
}

// Entries are written as given, with the six-field form exactly when the target is not empty; none
// of readMarker's checks are made here.
QByteArray markerText(const std::vector<Entry> &entries)
{
    // Appended piece by piece into one buffer.
    QByteArray text;
    text.reserve(Signature.size() + EndLine.size() + 2 + 128 * qsizetype(entries.size()));
    text.append(Signature).append('\n');
    for (const Entry &e : entries) {
        text.append(roleText(e.role)).append('\t');
        if (e.ext >= 0)
            text.append(layerExts()[static_cast<size_t>(e.ext)].toUtf8());
        else
            text.append('-');
        text.append('\t').append(e.name.toUtf8());
        if (!e.target.isEmpty())
            text.append('\t')
                .append(e.target.toUtf8())
                .append('\t')
                .append(QByteArray::number(e.id.size))
                .append('\t')
                .append(e.id.digest);
        text.append('\n');
    }
    return text.append(EndLine).append('\n');
}

namespace {

// The names of a number's marks, and the file names to look for.
QStringList workNames(const QString &folder, const QString &stem, int number, WorkNames &w)
{
    // Number 0 has no digits, so its names are the plain stem~ and stem` forms.
    const QString tag = number == 0 ? QString() : QString::number(number);
    QStringList tried;
    for (size_t k = 0; k < layerExts().size(); ++k) {
        // tried holds the fresh then the old name of each extension, in the order the paths in w
        // are filled.
        tried << stem + u'~' + tag + layerExts()[k] << stem + u'`' + tag + layerExts()[k];
        w.fresh[k] = platform::joinPath(folder, tried[tried.size() - 2]);
        w.old[k] = platform::joinPath(folder, tried.back());
    }
    // The part name comes from the fresh name of extension index 2.
    w.part = w.fresh[2] + QStringLiteral(".part");
    tried << platform::extractFileName(w.part);
    return tried;
}

} // namespace

// The folder '.' only builds paths in a WorkNames that is thrown away; just the file names of
// number 0 are kept.
QStringList plainWorkNames(const QString &stem)
{
    WorkNames w;
    return workNames(QStringLiteral("."), stem, 0, w);
}

// The first number whose names are all free is stored in names; false means all 100 are taken.
// plainFree, when set, answers for number 0 without reading the folder.
bool chooseWorkNames(const QString &folder, const QString &stem, WorkNames &names, std::optional<bool> plainFree)
{
    for (int number = 0; number <= 99; ++number) {
        WorkNames w;
        const QStringList tried = workNames(folder, stem, number, w);
        // The folder is read once for all the names of a number.
        bool free = true;
        if (number == 0 && plainFree)
            free = *plainFree;
        else if (const std::optional<std::vector<bool>> taken = platform::namesInFolder(folder, tried))
            free = std::none_of(taken->begin(), taken->end(), [](bool t) { return t; });
        else
            for (const QString &path : {w.fresh[0], w.old[0], w.fresh[1], w.old[1], w.fresh[2], w.old[2], w.part})
                free = free && platform::findExistingPath(path).isEmpty();
        if (free) {
            names = w;
            return true;
        }
    }
    return false;
}

} // namespace savemarks

namespace savemarks {

namespace {
const QByteArray PatchSignature = QByteArrayLiteral("TOLVANE LAYER PATCH\n");
} // namespace

// Writes the signature, the snapshots line when asked, and one size line per pair of extension
// index and size; pieces follow through piece() and bytes(), and finish() seals them.
PatchBuilder::PatchBuilder(bool snapshotsFollow, const std::vector<std::pair<int, qint64>> &sizes, qint64 bytes)
{
    // Room for the lines of the sizes and of a few pieces besides the bytes.
    text_.reserve(PatchSignature.size() + 128 * qsizetype(sizes.size() + 16) + bytes);
    text_.append(PatchSignature);
    if (snapshotsFollow)
        text_.append("snapshots\tfollow\n");
    for (const auto &[ext, size] : sizes)
        text_.append("size\t").append(layerExts()[static_cast<size_t>(ext)].toUtf8()).append('\t')
            .append(QByteArray::number(size)).append('\n');
}

// The bytes appended since the open piece's header must number its declared length, else sound_
// turns false for good: a length of 5 with bytes starting at offset 40 needs text_.size() to be 45
// here.
bool PatchBuilder::closePiece()
{
    if (pieces_.empty())
        return true;
    const Open &p = pieces_.back();
    sound_ = sound_ && text_.size() - p.at == p.length;
    text_.append('\n');
    return sound_;
}

void PatchBuilder::piece(int ext, qint64 pos, qint64 length)
{
    // The previous piece is closed first because its length is measured against the current end of
    // text_.
    closePiece();
    text_.append("piece\t").append(layerExts()[static_cast<size_t>(ext)].toUtf8()).append('\t');
    text_.append(QByteArray::number(pos)).append('\t').append(QByteArray::number(length)).append('\n');
    pieces_.push_back({ext, pos, length, text_.size()});
}

// On false nothing is handed out. On true, pieces hold fromRawData views into text's buffer, so
// they stay valid only while text lives unchanged.
bool PatchBuilder::finish(QByteArray &text, std::vector<Piece> &pieces)
{
    if (!closePiece())
        return false;
    // The digest covers every byte before the sha1 line, which readPatch recomputes with
    // text.left(at).
    const QByteArray digest = QCryptographicHash::hash(text_, QCryptographicHash::Sha1).toHex();
    text_.append("sha1\t").append(digest).append("\nend\n");
    text = std::move(text_);
    pieces.clear();
    for (const Open &p : pieces_)
        pieces.push_back({p.ext, p.pos, QByteArray::fromRawData(text.constData() + p.at, p.length)});
    return true;
}

// Each declared length is the size of the bytes appended right after, so every piece closes sound;
// finish's views are dropped.
QByteArray patchText(const std::vector<Piece> &pieces, bool snapshotsFollow,
                     const std::vector<std::pair<int, qint64>> &sizes)
{
    qint64 bytes = 0;
    for (const Piece &p : pieces)
        bytes += p.bytes.size();
    PatchBuilder b(snapshotsFollow, sizes, bytes);
    for (const Piece &p : pieces) {
        b.piece(p.ext, p.pos, p.bytes.size());
        b.bytes().append(p.bytes);
    }
    QByteArray text;
    std::vector<Piece> views;
    b.finish(text, views);
    return text;
}

// Parses in the order PatchBuilder writes and returns nullopt on any bad header, a piece running
// past the end or lacking its line break, a digest mismatch, or text after the end line.
std::optional<Patch> readPatch(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = f.readAll();
    if (!text.startsWith(PatchSignature))
        return std::nullopt;
    Patch patch;
    std::vector<Piece> &pieces = patch.pieces;
    qsizetype at = PatchSignature.size();
    static const QByteArray follow = QByteArrayLiteral("snapshots\tfollow\n");
    if (text.mid(at, follow.size()) == follow) {
        patch.snapshotsFollow = true;
        at += follow.size();
    }
    // Size lines come before any piece; each needs three fields, a known extension and a size of
    // zero or more.
    while (text.mid(at, 5) == "size\t") {
        const qsizetype eol = text.indexOf('\n', at);
        if (eol < 0)
            return std::nullopt;
        const QList<QByteArray> parts = text.mid(at, eol - at).split('\t');
        bool ok = false;
        const int ext = parts.size() == 3 ? extIndex(QString::fromUtf8(parts[1])) : -1;
        const qint64 size = parts.size() == 3 ? parts[2].toLongLong(&ok) : -1;
        if (ext < 0 || !ok || size < 0)
            return std::nullopt;
        patch.sizes.emplace_back(ext, size);
        at = eol + 1;
    }
    for (;;) {
        const qsizetype eol = text.indexOf('\n', at);
        if (eol < 0)
            return std::nullopt;
        const QList<QByteArray> parts = text.mid(at, eol - at).split('\t');
        if (parts.size() == 2 && parts[0] == "sha1") {
            if (QCryptographicHash::hash(text.left(at), QCryptographicHash::Sha1).toHex() != parts[1] ||
                text.mid(eol + 1) != "end\n")
                return std::nullopt;
            return patch;
        }
        if (parts.size() != 4 || parts[0] != "piece")
            return std::nullopt;
        Piece p;
        p.ext = extIndex(QString::fromUtf8(parts[1]));
        bool posOk = false, lengthOk = false;
        p.pos = parts[2].toLongLong(&posOk);
        const qint64 length = parts[3].toLongLong(&lengthOk);
        // A header ending at eol = 50 with length 3 puts the bytes at 51 to 53 and needs a line
        // break at 54, so the text must be at least 55 bytes long.
        if (p.ext < 0 || !posOk || !lengthOk || p.pos < 0 || length < 0 || eol + 1 + length + 1 > text.size() ||
            text[eol + 1 + length] != '\n')
            return std::nullopt;
        p.bytes = text.mid(eol + 1, length);
        pieces.push_back(std::move(p));
        // Skips the bytes and their closing line break to reach the next header.
        at = eol + 1 + length + 1;
    }
}

} // namespace savemarks
