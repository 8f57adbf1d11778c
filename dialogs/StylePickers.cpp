/*
 * Builds the three library pickers on one shared grid dialog and the font-character picker, plus
 * free helpers for grid arithmetic, status texts and font lists. On each showing a library picker
 * keeps the caller's StyleServices, asks its subclass for a library through Library(), renders
 * every pattern into an image stored under CellRole, and CellDelegate paints those images. A click
 * fills the status panels; a double click sets FChoice, calls the Chosen hook and accepts. The
 * symbol picker fills its lists once and then redraws its characters in the font named in
 * MemoFont. Each dialog is made by its accessor on first call and reused by later calls.
 */
#include "dialogs/StylePickers.h"

#include "mapdata/ui/FormTranslation.h"
#include "mapengine/StyleRenderers.h"
#include "platform/TextCodec.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Fonts.h"
#include "platform/ui/FormClass.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dialogs::pickers {

int gridRows(int count)
{
    // Rounds up: 17 patterns over 8 columns give (17 + 7) / 8 = 3 rows; the guard keeps a large
    // negative count from giving a negative row count.
    return count <= 0 ? 0 : (count + kGridColumns - 1) / kGridColumns;
}

int cellPattern(int column, int row, int count)
{
    // Rejecting columns outside 0..7 first stops a column of 9 from wrapping into the next row's
    // patterns.
    if (column < 0 || column >= kGridColumns || row < 0)
        return -1;
    // Row-major order: column 3 of row 2 is pattern 19, and with a count of 19 that cell is empty
    // and gives -1.
    const int n = row * kGridColumns + column;
    return n < count ? n : -1;
}

QStringList patternStatus(const TVykSymbol &pattern)
{
    // Indexed by the pattern's Kind: 0 фон, 1 символ, 2 линия; a larger kind leaves the middle
    // panel empty.
    static const QString kinds[] = {QStringLiteral("фон"), QStringLiteral("символ"), QStringLiteral("линия")};
    return {QStringLiteral("%1x%2").arg(pattern.Width).arg(pattern.Height),
            pattern.Kind <= 2 ? kinds[pattern.Kind] : QString(), pattern.Name};
}

int fontRow(const QStringList &fonts, const QString &name)
{
    // Only the wanted name is trimmed; list entries are compared as they stand, and the first
    // match wins.
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < fonts.size(); ++i)
        if (platform::ansiSameText(fonts[i], wanted))
            return static_cast<int>(i);
    return -1;
}

QStringList pickerFonts()
{
    QStringList fonts = QFontDatabase::families();
    const QString symbolFont = QStringLiteral("Wingdings");
    // Added only when no family already matches case-insensitively, so the symbol font appears
    // once.
    if (fontRow(fonts, symbolFont) < 0)
        fonts << symbolFont;
    // Sorted with the platform's ANSI comparison, the same family of comparison fontRow uses to
    // find a row.
    std::sort(fonts.begin(), fonts.end(),
              [](const QString &a, const QString &b) { return platform::ansiCompareText(a, b) < 0; });
    return fonts;
}

} // namespace dialogs::pickers

using namespace dialogs::pickers;

namespace {

using platform::named;

// Filled by the accessors at the end of this file on their first call and never reset here.
TSelectLines *SelectLinesInstance = nullptr;
TSelectSymbols *SelectSymbolsInstance = nullptr;
TSelectPoints *SelectPointsInstance = nullptr;
TSelectStyles *SelectStylesInstance = nullptr;

// CellRole carries a pattern's rendered image for the delegate; CodeRole carries a symbol item's
// character, kept apart from the display text that ShowCharacters rewrites for each font.
constexpr int CellRole = Qt::UserRole + 1;
constexpr int CodeRole = Qt::UserRole + 2;

// Paints a cell's picture over its whole rectangle.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The white fill comes first so a cell without an image still shows blank.
        painter->fillRect(option.rect, Qt::white);
        const QImage cell = index.data(CellRole).value<QImage>();
        if (!cell.isNull())
            painter->drawImage(option.rect.topLeft(), cell);
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.highlight().color(), 2));
            // The selection frame is drawn 1 px inside the cell so its 2 px pen stays within the
            // rectangle.
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
    }
};

// A pattern's cell: white, the pattern's picture stretched into it.
QImage cellImage(const TVykSymbol &pattern)
{
    // An 80 × 80 bitmap, the same size as a grid section, so the image fills its cell exactly.
    platform::gdi::Bitmap bitmap(kCellSize, kCellSize);
    mapengine::DrawPatternCell(bitmap.canvas(), pattern, platform::gdi::Rect{0, 0, kCellSize, kCellSize});
    return bitmap.image();
}

} // namespace

// ---------------------------------------------------------------------------
// The library pickers

TSelectPattern::TSelectPattern(const char *name, const char *formClass, const QString &caption, bool answersOk)
    : QDialog(nullptr), answersOk_(answersOk)
{
    setObjectName(QString::fromLatin1(name));
    platform::tagForm(this, formClass, "TForm");
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rows are set per showing in PrepareToShow; only the column count is fixed here.
    DrawGrid1 = named(new QTableWidget(0, kGridColumns, this), "DrawGrid1", "TDrawGrid");
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(kCellSize);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(kCellSize);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar is always on so the width computed below stays right whatever the row count.
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DrawGrid1->setItemDelegate(new CellDelegate(DrawGrid1));
    DrawGrid1->setShowGrid(true);
    layout->addWidget(DrawGrid1);
    auto *bar = named(new QStatusBar(this), "StatusBar1", "TStatusBar");
    bar->setSizeGripEnabled(false);
    // Three panels, in the order patternStatus returns size, kind and name.
    platform::addStatusPanel(bar, QString());
    platform::addStatusPanel(bar, QString());
    platform::addStatusPanel(bar, QString(), 1);
    StatusBar1 = bar;
    layout->addWidget(bar);
    // 8 × 80 = 640 px of cells plus the scroll bar, both frames and 1 px; the height is four rows
    // plus 40 px for the status bar.
    resize(kGridColumns * kCellSize + DrawGrid1->verticalScrollBar()->sizeHint().width() + 2 * DrawGrid1->frameWidth() + 1,
           4 * kCellSize + 40);
    // The table's signals pass (row, column) while the handlers take (column, row), so the lambdas
    // swap them.
    connect(DrawGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { DrawGrid1Click(column, row); });
    connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { DrawGrid1DblClick(column, row); });
}

void TSelectPattern::PrepareToShow(const mapengine::StyleServices &styles)
{
    // Library() reads through this pointer until the next showing, so the caller must keep the
    // styles alive while the picker is open.
    styles_ = &styles;
    // Reset so that closing without a double click returns -1.
    FChoice = -1;
    const TVykSymbols &lib = Library();
    const int count = lib.count();
    DrawGrid1->clearContents();
    DrawGrid1->setRowCount(gridRows(count));
    cells_.clear();
    for (int n = 0; n < count; ++n) {
        auto *item = new QTableWidgetItem;
        item->setData(CellRole, cellImage(lib.items()[static_cast<size_t>(n)]));
        // Item n goes to row n / 8, column n % 8, the inverse of cellPattern.
        DrawGrid1->setItem(n / kGridColumns, n % kGridColumns, item);
    }
    // Clears the previous showing's status.
    for (QLabel *panel : platform::statusPanels(StatusBar1))
        panel->clear();
}

int TSelectPattern::Execute(const mapengine::StyleServices &styles, const QString &mode)
{
    // The mode stays in Hint unless a double click on a lines or fills picker replaces it with
    // "Ok".
    Hint = mode;
    PrepareToShow(styles);
    platform::execModal(*this);
    return FChoice;
}

void TSelectPattern::DrawGrid1Click(int column, int row)
{
    const TVykSymbols &lib = Library();
    const int n = cellPattern(column, row, lib.count());
    if (n < 0)
        return;
    const QStringList status = patternStatus(lib.items()[static_cast<size_t>(n)]);
    const QList<QLabel *> panels = platform::statusPanels(StatusBar1);
    // The status always holds three texts; the loop also stops at the number of panels.
    for (int i = 0; i < 3 && i < panels.size(); ++i)
        panels[i]->setText(status[i]);
}

void TSelectPattern::DrawGrid1DblClick(int column, int row)
{
    const TVykSymbols &lib = Library();
    const int n = cellPattern(column, row, lib.count());
    if (n < 0)
        return;
    FChoice = n;
    // answersOk_ is false only for the points picker, so that picker leaves Hint as the mode.
    if (answersOk_)
        Hint = QStringLiteral("Ok");
    // Chosen runs before accept, so a subclass's extra result is set by the time Execute returns.
    Chosen(lib.items()[static_cast<size_t>(n)]);
    accept();
}

TSelectLines::TSelectLines() : TSelectPattern("SelectLines", "TSelectLines", QStringLiteral("Графические примитивы линий"), true) {}

const mapengine::StyleServices &TSelectPattern::styles() const
{
    // A default StyleServices stands in before any showing, so Library() never dereferences a null
    // pointer.
    static const mapengine::StyleServices none;
    return styles_ ? *styles_ : none;
}

const TVykSymbols &TSelectLines::Library() const
{
    return styles().FLineStyles;
}

TSelectSymbols::TSelectSymbols() : TSelectPattern("SelectSymbols", "TSelectSymbols", QStringLiteral("Графические примитивы"), true) {}

const TVykSymbols &TSelectSymbols::Library() const
{
    return styles().FFillStyles;
}

void TSelectSymbols::Chosen(const TVykSymbol &pattern)
{
    // Keeps at most the first 100 characters of the name.
    FChoiceName = pattern.Name.left(100);
}

TSelectPoints::TSelectPoints() : TSelectPattern("SelectPoints", "TSelectPoints", QStringLiteral("Графические примитивы точек"), false) {}

const TVykSymbols &TSelectPoints::Library() const
{
    return styles().FPointStyles;
}

// ---------------------------------------------------------------------------
// The symbol picker

TSelectStyles::TSelectStyles() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog)
{
    // Frameless, so SpeedButton7 at the top right is the way to close with reject.
    setObjectName(QStringLiteral("SelectStyles"));
    platform::tagForm(this, "TSelectStyles", "TForm");
    setWindowTitle(QString());
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    MemoFont = named(new QPlainTextEdit(this), "MemoFont", "TMemo");
    // One text line high plus 12 px, without wrapping.
    MemoFont->setFixedHeight(MemoFont->fontMetrics().height() + 12);
    MemoFont->setLineWrapMode(QPlainTextEdit::NoWrap);
    ListVFonts = named(new QListWidget(this), "ListVFonts", "TListView");
    ListVFonts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListVFonts->setMouseTracking(true);
    ListVFonts->setMinimumWidth(220);
    left->addWidget(MemoFont);
    left->addWidget(ListVFonts);
    layout->addLayout(left);
    ListVStyle = named(new QListWidget(this), "ListVStyle", "TListView");
    ListVStyle->setViewMode(QListView::IconMode);
    ListVStyle->setResizeMode(QListView::Adjust);
    ListVStyle->setMovement(QListView::Static);
    ListVStyle->setGridSize(QSize(28, 28));
    ListVStyle->setMouseTracking(true);
    // Room for 16 of the 28 px grid cells across plus 24 px.
    ListVStyle->setMinimumWidth(16 * 28 + 24);
    auto *right = new QVBoxLayout;
    SpeedButton7 = named(new QToolButton(this), "SpeedButton7", "TSpeedButton");
    SpeedButton7->setText(QStringLiteral("✕"));
    SpeedButton7->setToolTip(QStringLiteral("Закрыть"));
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(SpeedButton7);
    right->addLayout(top);
    right->addWidget(ListVStyle);
    layout->addLayout(right, 1);
    // A child of the font list's viewport, transparent to the mouse so clicks reach the list
    // beneath; eventFilter keeps it sized to the viewport.
    BigSymbol = new QLabel(ListVFonts->viewport());
    BigSymbol->setObjectName(QStringLiteral("BigSymbol"));
    BigSymbol->setAlignment(Qt::AlignCenter);
    BigSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    BigSymbol->hide();
    ListVFonts->viewport()->installEventFilter(this);
    resize(720, 420);
    connect(ListVFonts, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { ListVFontsClick(item); });
    connect(ListVStyle, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) { ListVStyleMouseMove(item); });
    connect(ListVStyle, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { ListVStyleClick(item); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { reject(); });
}

void TSelectStyles::ShowCharacters(const QString &fontName)
{
    QFont font;
    font.setFamilies(platform::gdi::familiesForFace(fontName));
    font.setPointSize(11);
    ListVStyle->setFont(font);
    // For a face the platform reports as a symbol face, each code goes through symbolFontText
    // before it is shown; other faces show the character itself. The code under CodeRole never
    // changes, so FSymbol does not depend on the font.
    const bool symbols = platform::gdi::isSymbolFace(fontName);
    for (int i = 0; i < ListVStyle->count(); ++i) {
        QListWidgetItem *item = ListVStyle->item(i);
        const QString code(item->data(CodeRole).toChar());
        item->setText(symbols ? platform::gdi::symbolFontText(code) : code);
    }
}

void TSelectStyles::PrepareToShow()
{
    // The font list and the characters are built only on the first showing; later showings reuse
    // them.
    if (!filled_) {
        ListVFonts->addItems(pickerFonts());
        // Codes 33..222, 190 items, each one byte decoded as Windows-1251.
        for (int code = 33; code <= 222; ++code) {
            // The character as the system's files hold it: its Windows-1251 code.
            const char byte = static_cast<char>(code);
            const QChar c = platform::fromCp1251(QByteArrayView(&byte, 1)).at(0);
            auto *item = new QListWidgetItem(ListVStyle);
            item->setData(CodeRole, c);
            item->setTextAlignment(Qt::AlignCenter);
        }
        filled_ = true;
    }
    // An empty memo defaults to Wingdings before the characters are drawn and its row is looked
    // for.
    if (MemoFont->toPlainText().trimmed().isEmpty())
        MemoFont->setPlainText(QStringLiteral("Wingdings"));
    ShowCharacters(MemoFont->toPlainText().trimmed());
    QStringList fonts;
    for (int i = 0; i < ListVFonts->count(); ++i)
        fonts << ListVFonts->item(i)->text();
    // fontRow trims the memo text, so blanks typed around a name still find its row.
    const int row = fontRow(fonts, MemoFont->toPlainText());
    if (row >= 0) {
        ListVFonts->setCurrentRow(row);
        ListVFonts->scrollToItem(ListVFonts->item(row));
    }
    ListVFonts->setFocus();
    BigSymbol->hide();
    // Reset so the first hover after showing always enlarges a character.
    bigShown_ = nullptr;
}

bool TSelectStyles::Execute(const QString &mode)
{
    Hint = mode;
    PrepareToShow();
    platform::execModal(*this);
    return Hint == u"Ok";
}

void TSelectStyles::ListVFontsClick(QListWidgetItem *item)
{
    if (!item)
        return;
    MemoFont->setPlainText(item->text());
    ShowCharacters(item->text());
    BigSymbol->hide();
    bigShown_ = nullptr;
}

void TSelectStyles::ListVStyleMouseMove(QListWidgetItem *item)
{
    // Hovering first brings the memo and characters in line with the selected font, so the
    // enlarged character uses that font.
    if (QListWidgetItem *font = ListVFonts->currentItem(); font && font->isSelected()) {
        if (MemoFont->toPlainText() != font->text()) {
            MemoFont->setPlainText(font->text());
            ShowCharacters(font->text());
        }
    }
    // Hovering the same item again does nothing; a font click or a new showing clears bigShown_.
    if (!item || item == bigShown_)
        return;
    QFont big = ListVStyle->font();
    big.setPointSize(64);
    BigSymbol->setFont(big);
    BigSymbol->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    BigSymbol->setText(item->text());
    BigSymbol->show();
    BigSymbol->raise();
    bigShown_ = item;
}

bool TSelectStyles::eventFilter(QObject *watched, QEvent *event)
{
    // The enlarged character covers the font list, centred in it.
    if (watched == ListVFonts->viewport() && event->type() == QEvent::Resize)
        BigSymbol->setGeometry(ListVFonts->viewport()->rect());
    return QDialog::eventFilter(watched, event);
}

void TSelectStyles::ListVStyleClick(QListWidgetItem *item)
{
    QListWidgetItem *font = ListVFonts->currentItem();
    // The dialog closes either way; the font (capped at 255 characters), the character and "Ok"
    // are recorded only with a selected font and a clicked item.
    if (font && font->isSelected() && item) {
        FFontName = font->text().left(255);
        FSymbol = item->data(CodeRole).toChar();
        Hint = QStringLiteral("Ok");
    }
    accept();
}

// ---------------------------------------------------------------------------

TSelectLines *SelectLines()
{
    // Made on first call; later calls return the same picker.
    if (!SelectLinesInstance)
        SelectLinesInstance = new TSelectLines;
    return SelectLinesInstance;
}

TSelectSymbols *SelectSymbols()
{
    if (!SelectSymbolsInstance)
        SelectSymbolsInstance = new TSelectSymbols;
    return SelectSymbolsInstance;
}

TSelectPoints *SelectPoints()
{
    if (!SelectPointsInstance) {
        SelectPointsInstance = new TSelectPoints;
        // Only the points picker has its form translated, once, by object name on creation.
        VykFunctions::TranslateForm(SelectPointsInstance->objectName());
    }
    return SelectPointsInstance;
}

TSelectStyles *SelectStyles()
{
    if (!SelectStylesInstance)
        SelectStylesInstance = new TSelectStyles;
    return SelectStylesInstance;
}
