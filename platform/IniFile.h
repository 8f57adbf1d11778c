#pragma once
// Ini files of the system (language files, "VYK.INI", table descriptions):
// Windows-1251 text, sections and keys compared without regard to case, keys
// that may hold "." and "[ ]" (as in "nFileOpen.Caption" or "Tabs[0]").
// Values are read as the Windows profile routines do: the text after the first
// "=", with surrounding blanks removed and one pair of enclosing quotes dropped.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace platform {

class IniFile {
public:
    // Loads the file when it exists; a missing file reads as empty.
    explicit IniFile(QString fileName);

    const QString &fileName() const { return fileName_; }

    QString readString(QStringView section, QStringView key, const QString &def) const;
    // Whole numbers in decimal or with a "$"/"0x" hexadecimal prefix; anything
    // else gives the default.
    int readInteger(QStringView section, QStringView key, int def) const;
    bool readBool(QStringView section, QStringView key, bool def) const;

    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;
    QStringList sections() const;
    QStringList sectionKeys(QStringView section) const;

    // Changes are written to the file at once, as the profile routines do; the
    // result is false when the file could not be written (the old file stays).
    bool writeString(QStringView section, QStringView key, const QString &value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    bool eraseSection(QStringView section);
    bool deleteKey(QStringView section, QStringView key);

    // Parses ini text already in memory (used by the loader and by tests).
    void parse(const QString &text);
    QString text() const;

private:
    struct Entry {
        QString key;   // empty for a line that is not key=value (kept as it was)
        QString value; // or the raw line
    };
    // The sections and keys by name: a language file holds thousands of keys,
    // each read by name. An open table of at least twice as many slots as
    // names, each the hash of a name in any case and the position of the
    // first of that name.
    struct NameRef {
        std::size_t hash;
        std::size_t pos; // none: a free slot
    };
    using NameIndex = std::vector<NameRef>;
    struct Section {
        QString name;
        std::vector<Entry> entries;
        NameIndex keys; // of the entries
    };

    const Section *findSection(QStringView name) const;
    Section *findSection(QStringView name);
    const Entry *findEntry(QStringView section, QStringView key) const;
    // The position of the first name (nameAt(position)) that is the same in
    // any case; none: the largest size_t.
    template <typename NameAt>
    static std::size_t lookUp(const NameIndex &index, QStringView name, NameAt nameAt);
    // An index of the names at the positions given, in their order.
    template <typename NameAt>
    static NameIndex makeIndex(const std::vector<std::size_t> &positions, NameAt nameAt);
    // The position of the key's entry in the section, or none.
    static std::size_t keyPos(const Section &section, QStringView key);
    static void indexKeys(Section &section);
    void indexSections();
    bool save() const;

    QString fileName_;
    std::vector<Entry> preamble_; // lines before the first section
    std::vector<Section> sections_;
    NameIndex sectionIndex_; // of sections_
};

} // namespace platform
