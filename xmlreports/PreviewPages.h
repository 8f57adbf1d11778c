#pragma once
// The prepared pages of a report and their file (".fp3"). The whole
// prepared report is one XML document, root "preparedreport": a copy of
// every report page with its objects lives beside it (the source pages),
// each copied object has a short alias ("m1", "b3"), and a prepared object
// is an element named by its alias whose attributes hold only what differs
// from its source. Page elements from the third on can be swapped out to a
// temporary file while the report is built; a cache keeps the 50 pages
// built last. The document also keeps the outline and the anchors.
//
// Floats of the document are written with "." whatever the regional
// setting, and read with either "." or ",".

#include "xmlreports/Engine.h"
#include "xmlreports/XmlDocument.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace xmlreports {

class TfrxReportPage;
class TfrxPreviewPages;

// Aliases to source names ("Page0.Memo1") and source objects.
class TfrxDictionary {
public:
    void Clear();
    // An alias already there keeps its entry.
    void DictionaryAdd(const QString &alias, const QString &sourceName, TfrxComponent *object);
    // The alias made by CreateUniqueAlias.
    QString DictionaryAddUnique(const QString &prefix, const QString &sourceName, TfrxComponent *object);
    // Probes prefix + 10000, 5000, 2500 ... 2 (halving) down to the first
    // alias taken, then counts up from there to the first free one: gaps
    // below the largest taken probe are not reused.
    QString CreateUniqueAlias(const QString &prefix) const;
    // None, or empty, for an alias not in the dictionary (letter case ignored).
    TfrxComponent *GetObject(const QString &alias) const;
    QString GetSourceName(const QString &alias) const;
    bool Contains(const QString &alias) const;
    int Count() const { return static_cast<int>(aliases_.size()); }
    // The aliases in their sorted order, with their source names.
    std::vector<std::pair<QString, QString>> Entries() const;

private:
    struct Entry {
        QString alias;
        int source;
    };
    std::map<QString, Entry> aliases_; // by the lower-cased alias
    std::vector<std::pair<QString, TfrxComponent *>> sources_;
    // Per lower-cased prefix and probe: the number the count up from that
    // probe stopped at last. Aliases are only added, so every number below
    // it is still taken and the next count starts there (a report of
    // thousands of bands counted through them all for each new one).
    mutable std::unordered_map<QString, std::unordered_map<int, int>> countedTo_;
};

class TfrxOutline : public TfrxCustomOutline {
    TOLVANE_CLASSINFO
public:
    explicit TfrxOutline(TfrxPreviewPages *pages);
    int ItemCount() override;
    void AddItem(const QString &text, int top) override;
    void AddPageItem(const QString &text, int top) override;
    void LevelDown(int index) override;
    void LevelRoot() override;
    void LevelUp() override;
    void LevelUpFromBand() override;
    void GetItem(int index, QString &text, int &page, int &top) override;
    void ShiftItem(TfrxXMLItem *position, int top) override;
    TfrxXMLItem *CurrentOutlinePosition() override;
    TfrxOutlineMark Mark() override;
    void MoveSince(const TfrxOutlineMark &mark, int page, int delta) override;
    std::vector<TfrxXMLItem *> Since(const TfrxOutlineMark &mark) override;
    void Move(const std::vector<TfrxXMLItem *> &entries, int page, int delta) override;
    // The current entry is gone (the document was cleared or rolled back).
    void Reset()
    {
        current_ = nullptr;
        pageItems_.clear();
        pageItemSet_.clear();
    }

private:
    TfrxXMLItem *current();
    bool isPageItem(const TfrxXMLItem *item) const;
    // The entry of the page, the last one made for it; none.
    TfrxXMLItem *pageItemOf(int page) const;
    TfrxPreviewPages *store_;
    TfrxXMLItem *current_ = nullptr;
    // The pages' entries in the order made, the last the page built now.
    std::vector<TfrxXMLItem *> pageItems_;
    std::unordered_set<const TfrxXMLItem *> pageItemSet_;
};

class TfrxPreviewPages : public TfrxCustomPreviewPages {
public:
    explicit TfrxPreviewPages(TfrxReport *report);
    ~TfrxPreviewPages() override;

    int PageCount() override;
    TfrxReportPage *GetPage(int index) override;
    void GetPageSize(int index, int &width, int &height) override;
    void Clear() override;
    void Initialize() override;
    void AddObject(TfrxComponent *object) override;
    void AddPage(TfrxReportPage *page) override;
    void AddSourcePage(TfrxReportPage *page) override;
    void AddToSourcePage(TfrxComponent *object) override;
    void BeginPass() override;
    void RollBackPass() override;
    void CutObjects(int position) override;
    void Finish() override;
    // An absent l or t of the cut elements counts as 0, also for the first.
    void PasteObjects(double x, double y) override;
    void PasteObjectsMoved(double dx, double dy) override;
    int AnchorCount() override;
    void MoveAnchors(int from, int to, int fromPage, int toPage, int delta) override;
    bool BandExists(TfrxComponent *band) override;
    int CurrentPosition() override;
    void MoveObjectsBehind(int position) override;
    TfrxXMLItem *AddedItem(TfrxComponent *object) override;
    QByteArray ItemText(TfrxComponent *object) override;
    void CopyObjectsFrom(int page, const std::function<bool(const TfrxComponent *source)> &test) override;
    double LowestBandBottom() override;
    void InsertEmptyPage(int index) override;
    void DeletePage(int index) override;
    void ReplacePage(int index, TfrxReportPage *page) override;
    // Drawing, the pointer, printing and export (PreviewPagesOutput.cpp).
    // A view is drawn when it comes within 20 pixels of the canvas's visible
    // region (on a recorded picture always); a printer's canvas gets only
    // the printable views.
    void DrawPage(int index, platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                  double offsetY) override;
    bool PointerOverObject(int index, int x, int y, int button, int shift, double scale, double offsetX,
                           double offsetY, bool click, int &cursor) override;
    void AppendReport(TfrxReport *report) override;
    // Raises XmlFormatError ("Invalid file format") on a broken document;
    // what was read stays.
    void LoadFromStream(TStream &stream, bool lazy = false) override;
    void SaveToStream(TStream &stream) override;
    // As SaveToStream, asking stopped before each element written (a host
    // stopped while a large report is saved): false, with a part written,
    // when it answered true.
    bool SaveToStream(TStream &stream, const std::function<bool()> &stopped);
    bool LoadFromFile(const QString &fileName, bool exceptionIfNotFound = false) override;
    // Written whole in memory first: a failed save leaves the old file.
    void SaveToFile(const QString &fileName) override;
    // By the report's print options, or the print dialog when they say so;
    // false when the dialog was cancelled. The page cache is emptied after
    // every printed page.
    bool Print() override;
    // False also when the filter could not start (it is then not finished).
    bool Export(TfrxCustomExportFilter *filter) override;

    // Anchors: named page positions.
    void AddAnchor(const QString &text);
    // The last anchor of that text, letter case ignored; none.
    TfrxXMLItem *FindAnchor(const QString &text);
    // Its page from 1; 1 when there is none.
    int GetAnchorPage(const QString &text);
    TfrxComponent *GetSourceObject(const QString &alias) const { return dictionary_.GetObject(alias); }
    void ClearCache();
    void ClearSourcePages();
    TfrxXMLItem *CurrentPageItem();

    TfrxDictionary &AliasDictionary() { return dictionary_; }
    TfrxXMLDocument &Document() { return doc_; }
    int SourcePageCount() const { return static_cast<int>(sourcePages_.size()); }
    TfrxReportPage *SourcePages(int index) const;
    // The bytes counted since the last swap.
    std::int64_t AllocatedSize() const { return allocated_; }
    // The cached page indexes, most recent first.
    std::vector<int> CachedIndexes() const;
    // What the pages built from a file read met that it could not take as
    // it stands (a character XML does not allow, from a file written before
    // such were replaced), for the caller to show; emptied with the pages.
    const QStringList &ReadMessages() const { return readMessages_; }

private:
    TfrxXMLItem *pagesItem();
    TfrxXMLItem *rootItem(const char *name) { return doc_.Root()->FindItem(name); }
    void writeObject(TfrxComponent *object, TfrxXMLItem *parent);
    // The attributes of the prepared object for an object of a template.
    QByteArray itemText(TfrxComponent *current, TfrxComponent *source);
    void registerCopy(TfrxComponent *object, TfrxComponent *copy, int sourceIndex);
    void copyTree(TfrxComponent *from, TfrxComponent *to, int sourceIndex);
    void rebuildObjects(TfrxXMLItem *element, TfrxComponent *parent, class TfrxXMLSerializer &serializer);
    std::unique_ptr<TfrxReportPage> buildPage(int index);
    void writePageWhole(TfrxXMLItem *element, TfrxReportPage *page);
    bool useFileCache() const;

    TfrxDictionary dictionary_;
    TfrxXMLDocument doc_;
    std::vector<std::unique_ptr<TfrxReportPage>> sourcePages_;
    std::vector<std::pair<int, std::unique_ptr<TfrxReportPage>>> cache_;
    int firstPassPage_ = -1;
    int firstPassObjects_ = 0;
    std::int64_t allocated_ = 0;
    // The Windows-1251 bytes of each alias written as an element's name,
    // shared by all its elements rather than made anew for each.
    QHash<QString, QByteArray> aliasBytes_;
    QStringList readMessages_;
};

// The page cache's size.
inline constexpr int kPageCacheSize = 50;
// Without the file cache the built pages stay in memory up to this many
// times MaxMemSize; beyond it they go to the temporary file all the same.
inline constexpr int kInMemoryPagesFactor = 8;

} // namespace xmlreports
