#include "platform/IniFile.h"

#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Over the characters as the comparison of names sees them: the same for
// names that are the same in any case. An ASCII character is taken without
// the bit that tells the cases of its letters apart (a coarser likeness than
// the comparison's, as a hash may be).
std::size_t nameHash(QStringView name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : name) {
        const char16_t u = c.unicode() < 0x80 ? char16_t(c.unicode() & ~0x20) : ansiUpperChar(c).unicode();
        h = (h ^ u) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

QStringView unquotedView(QStringView value)
{
    QStringView v = value.trimmed();
    if (v.size() >= 2 && ((v.front() == u'"' && v.back() == u'"') || (v.front() == u'\'' && v.back() == u'\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}

QString unquote(const QString &value)
{
    const QStringView v = unquotedView(value);
    // A value read as it stands shares the stored text.
    return v.size() == value.size() ? value : v.toString();
}

} // namespace

template <typename NameAt>
std::size_t IniFile::lookUp(const NameIndex &index, QStringView name, NameAt nameAt)
{
    if (index.empty())
        return kNone;
    const std::size_t hash = nameHash(name);
    const std::size_t mask = index.size() - 1;
    for (std::size_t i = hash & mask; index[i].pos != kNone; i = (i + 1) & mask) {
        if (index[i].hash != hash)
            continue;
        // Most names are asked for as they are written.
        const QStringView found = nameAt(index[i].pos);
        if (found == name || ansiSameText(found, name))
            return index[i].pos;
    }
    return kNone;
}

template <typename NameAt>
IniFile::NameIndex IniFile::makeIndex(const std::vector<std::size_t> &positions, NameAt nameAt)
{
    if (positions.empty())
        return {};
    std::size_t size = 8;
    while (size < 2 * positions.size())
        size *= 2;
    NameIndex index(size, NameRef{0, kNone});
    const std::size_t mask = size - 1;
    for (const std::size_t pos : positions) {
        const QStringView name = nameAt(pos);
        const std::size_t hash = nameHash(name);
        std::size_t i = hash & mask;
        // A later name of the same spelling in any case is never read.
        while (index[i].pos != kNone && !(index[i].hash == hash && ansiSameText(nameAt(index[i].pos), name)))
            i = (i + 1) & mask;
        if (index[i].pos == kNone)
            index[i] = {hash, pos};
    }
    return index;
}

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName))
{
    // No name is no file (and no warning of the file engine's).
    if (fileName_.isEmpty())
        return;
    QFile f(resolvePath(fileName_));
    if (f.open(QIODevice::ReadOnly))
        parse(fromCp1251(f.readAll()));
}

void IniFile::parse(const QString &text)
{
    preamble_.clear();
    sections_.clear();
    const QStringView all(text);
    // The lines of a section are gathered here, sized once for the whole
    // text, and moved to it at its end in a vector of their number: no
    // vector is grown line by line.
    std::vector<Entry> lines;
    lines.reserve(static_cast<std::size_t>(all.count(u'\n')) + 1);
    auto endSection = [&lines, this] {
        auto &entries = sections_.empty() ? preamble_ : sections_.back().entries;
        entries.reserve(lines.size());
        std::move(lines.begin(), lines.end(), std::back_inserter(entries));
        lines.clear();
    };
    // Lines end at "\n"; a "\r" before it belongs to the line end.
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        QStringView line = all.mid(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (last && line.isEmpty())
            break;
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            endSection();
            sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed().toString(), {}, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        const QStringView key = eq > 0 ? line.left(eq).trimmed() : QStringView();
        // A line without a key (blanks before its "=") is kept as it was.
        if (key.isEmpty() || trimmed.startsWith(u';'))
            lines.push_back(Entry{QString(), line.toString()});
        else
            lines.push_back(Entry{key.toString(), line.mid(eq + 1).toString()});
    }
    endSection();
    for (Section &s : sections_)
        indexKeys(s);
    indexSections();
}

void IniFile::indexKeys(Section &section)
{
    std::vector<std::size_t> keyed;
    keyed.reserve(section.entries.size());
    for (std::size_t i = 0; i < section.entries.size(); ++i)
        if (!section.entries[i].key.isEmpty())
            keyed.push_back(i);
    section.keys = makeIndex(keyed, [&section](std::size_t pos) { return QStringView(section.entries[pos].key); });
}

void IniFile::indexSections()
{
    std::vector<std::size_t> all(sections_.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    sectionIndex_ = makeIndex(all, [this](std::size_t pos) { return QStringView(sections_[pos].name); });
}

QString IniFile::text() const
{
    // Sized once: a language file is long, its text is not grown line by line.
    qsizetype size = 0;
    auto measure = [&size](const std::vector<Entry> &entries) {
        for (const Entry &e : entries)
            size += (e.key.isEmpty() ? 0 : e.key.size() + 1) + e.value.size() + 2;
    };
    measure(preamble_);
    for (const Section &s : sections_) {
        size += s.name.size() + 4;
        measure(s.entries);
    }
    QString out;
    out.reserve(size);
    auto put = [&out](const std::vector<Entry> &entries) {
        for (const Entry &e : entries) {
            if (!e.key.isEmpty()) {
                out += e.key;
                out += u'=';
            }
            out += e.value;
            out += QLatin1String("\r\n");
        }
    };
    put(preamble_);
    for (const Section &s : sections_) {
        out += u'[';
        out += s.name;
        out += QLatin1String("]\r\n");
        put(s.entries);
    }
    return out;
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    const std::size_t i =
        lookUp(sectionIndex_, name, [this](std::size_t pos) { return QStringView(sections_[pos].name); });
    return i == kNone ? nullptr : &sections_[i];
}

IniFile::Section *IniFile::findSection(QStringView name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

std::size_t IniFile::keyPos(const Section &section, QStringView key)
{
    return lookUp(section.keys, key, [&section](std::size_t pos) { return QStringView(section.entries[pos].key); });
}

const IniFile::Entry *IniFile::findEntry(QStringView section, QStringView key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const std::size_t i = keyPos(*s, key);
    return i == kNone ? nullptr : &s->entries[i];
}

QString IniFile::readString(QStringView section, QStringView key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? unquote(e->value) : def;
}

int IniFile::readInteger(QStringView section, QStringView key, int def) const
{
    // Read in place: no copy of the text is made for its number.
    const Entry *e = findEntry(section, key);
    const QStringView v = e ? unquotedView(e->value).trimmed() : QStringView();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int result = 0;
    if (v.startsWith(u'$'))
        result = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        result = v.mid(2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : def;
}

bool IniFile::readBool(QStringView section, QStringView key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(QStringView section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(QStringView section, QStringView key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::sectionKeys(QStringView section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

bool IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section.toString(), {}, {}});
        s = &sections_.back();
        indexSections();
    }
    if (const std::size_t i = keyPos(*s, key); i != kNone) {
        s->entries[i].value = value;
    } else {
        // New keys go after the last key of the section, before trailing blank lines.
        auto pos = s->entries.end();
        while (pos != s->entries.begin() && std::prev(pos)->key.isEmpty() &&
               std::prev(pos)->value.trimmed().isEmpty())
            --pos;
        s->entries.insert(pos, Entry{key.toString(), value});
        indexKeys(*s);
    }
    return save();
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseSection(QStringView section)
{
    std::erase_if(sections_, [&](const Section &s) { return ansiSameText(s.name, section); });
    indexSections();
    return save();
}

bool IniFile::deleteKey(QStringView section, QStringView key)
{
    if (Section *s = findSection(section)) {
        std::erase_if(s->entries, [&](const Entry &e) { return !e.key.isEmpty() && ansiSameText(e.key, key); });
        indexKeys(*s);
    }
    return save();
}

bool IniFile::save() const
{
    return writeFileAtomically(resolvePath(fileName_), toCp1251(text()));
}

} // namespace platform
