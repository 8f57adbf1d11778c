/*
 * Runs the floating fields window: a tool window with a data set list, then a hand-drawn splitter,
 * then a field list, all filled from the lists_ object it owns. Row changes go to lists_, and the
 * chosen field is taken from lists_ into ChosenField on a double click, at each drag start and
 * whenever the window hides. The window can roll up to its caption and unroll again. Size and
 * splitter position are restored on construction and saved on each hide. LastDataset is shared by
 * all instances and chooses the data set on each fill.
 */
#include "reportdesigner/FieldsWindow.h"

#include "reportdesigner/ListIcons.h"

#include "platform/ui/FormClass.h"
#include "reportdesigner/DesignerSettings.h"
#include "reports/language/ResourceTexts.h"
#include "reports/output/Docking.h"
#include "reports/ui/DockWidgets.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace reportdesigner {

namespace {

// The lower list: what it drags is the chosen field, taken as the drag
// starts so the surface reads it on the drop.
class FieldListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    // mimeData calls this when a drag starts; when it is unset, the drag carries an empty
    // QMimeData.
    std::function<QMimeData *()> DragData;

protected:
    QStringList mimeTypes() const override { return {FieldDragMime()}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &) const override
    {
        return DragData ? DragData() : new QMimeData;
    }
};

} // namespace

QString FieldDragMime()
{
    // mimeTypes lists this type and FieldDragData stores the field under it, so a drop target must
    // accept this type.
    return QStringLiteral("application/x-tolvane-report-field");
}

QString &TfrInsFieldsForm::LastDataset()
{
    // A function-local static: every window shares one remembered data set for the life of the
    // program.
    static QString last;
    return last;
}

TfrInsFieldsForm::TfrInsFieldsForm(reports::ReportLibrary &library, FieldSource source, QWidget *owner)
    : QWidget(owner, Qt::Tool), library_(library), lists_(std::move(source))
{
    setObjectName(QStringLiteral("frInsFieldsForm"));
    platform::setFormClass(this, "TfrInsFieldsForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(reports::GetResourceText(53450));
    DatasetsLB = new QListWidget(this);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    DatasetsLB->setIconSize(QSize(16, 16));
    Splitter = new QWidget(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setCursor(Qt::SplitVCursor);
    Splitter->installEventFilter(this);
    auto *fields = new FieldListBox(this);
    fields->DragData = [this] { return FieldDragData(); };
    FieldsLB = fields;
    FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
    FieldsLB->setIconSize(QSize(16, 16));
    FieldsLB->setDragEnabled(true);
    FieldsLB->setDragDropMode(QAbstractItemView::DragOnly);
    // filling_ mutes both handlers while fill and fillLower rebuild the lists, so clearing and
    // refilling never pass passing rows to lists_.
    connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_)
            return;
        lists_.SelectUpper(row);
        fillLower();
    });
    connect(FieldsLB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_)
            lists_.SelectLower(row);
    });
    // A double click takes the field as closing the window would.
    connect(FieldsLB, &QListWidget::itemDoubleClicked, this, [this] { TakeResult(); });

    resize(170, 300);
    reports::RestoreFormSettings(library_, this);
    // The splitter position defaults to 120 pixels when nothing was saved.
    upperHeight_ = reports::docking::ReadIntSetting(library_, FieldsWindowSection(), QStringLiteral("SplitterPos"), 120);
    // A restored height under 30 cannot serve as the unroll height, so 300 is used: a saved height
    // of 250 unrolls to 250, while 0 unrolls to 300.
    defaultHeight_ = height() < 30 ? 300 : height();
    // Saved rolled up: the upper list stays hidden until unrolled.
    upperShown_ = height() >= 20;
    layOut();
}

TfrInsFieldsForm::~TfrInsFieldsForm() = default;

void TfrInsFieldsForm::layOut()
{
    const int w = width(), h = height();
    DatasetsLB->setVisible(upperShown_);
    Splitter->setVisible(upperShown_);
    int top = 0;
    if (upperShown_) {
        // A splitter dragged above the top is clamped to zero. The field list takes the remaining
        // height, which is also never negative.
        upperHeight_ = std::max(0, upperHeight_);
        DatasetsLB->setGeometry(0, 0, w, upperHeight_);
        Splitter->setGeometry(0, upperHeight_, w, 2);
        top = upperHeight_ + 2;
    }
    FieldsLB->setGeometry(0, top, w, std::max(0, h - top));
}

void TfrInsFieldsForm::resizeEvent(QResizeEvent *)
{
    layOut();
}

void TfrInsFieldsForm::fill()
{
    lists_.Fill(LastDataset());
    filling_ = true;
    DatasetsLB->clear();
    const QIcon dataset = ListIconPicture(ListIcon::Dataset), category = ListIconPicture(ListIcon::Category);
    for (const FieldEntry &e : lists_.Upper())
        new QListWidgetItem(e.Variable ? category : dataset, e.Name, DatasetsLB);
    // UpperIndex is made current while the handlers are muted, so fillLower is called explicitly
    // afterwards.
    DatasetsLB->setCurrentRow(lists_.UpperIndex());
    filling_ = false;
    fillLower();
}

void TfrInsFieldsForm::fillLower()
{
    filling_ = true;
    FieldsLB->clear();
    const QIcon field = ListIconPicture(ListIcon::Field), variable = ListIconPicture(ListIcon::Variable);
    for (const FieldEntry &e : lists_.Lower())
        new QListWidgetItem(e.Variable ? variable : field, e.Name, FieldsLB);
    filling_ = false;
}

void TfrInsFieldsForm::RefreshLists()
{
    // The current data set's name is stored first, so that the refill keeps it chosen.
    if (!lists_.Upper().empty() && lists_.UpperIndex() >= 0)
        LastDataset() = lists_.Upper()[lists_.UpperIndex()].Name;
    fill();
}

void TfrInsFieldsForm::TakeResult()
{
    lists_.TakeResult(LastDataset(), ChosenField);
}

QMimeData *TfrInsFieldsForm::FieldDragData()
{
    TakeResult();
    auto *data = new QMimeData;
    // The field is taken as the drag starts, and the drop reads ChosenField as UTF-8 under
    // FieldDragMime.
    data->setData(FieldDragMime(), ChosenField.toUtf8());
    return data;
}

bool TfrInsFieldsForm::RolledUp() const
{
    // 30 pixels or less counts as rolled up, the same threshold the constructor uses for
    // defaultHeight_.
    return height() <= 30;
}

void TfrInsFieldsForm::Unroll()
{
    upperShown_ = true;
    resize(width(), defaultHeight_);
    layOut();
    if (OnHeightChanged)
        OnHeightChanged();
}

void TfrInsFieldsForm::ToggleRoll()
{
    if (RolledUp()) {
        Unroll();
        return;
    }
    upperShown_ = false;
    // The upper list is hidden first, so that layOut gives whatever height remains to the field
    // list. OnHeightChanged, when set, hears of the change after the new layout.
    resize(width(), 0);
    layOut();
    if (OnHeightChanged)
        OnHeightChanged();
}

void TfrInsFieldsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}

void TfrInsFieldsForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    reports::SaveFormSettings(library_, this);
    // While rolled up the upper list is hidden and its height means nothing, so the last splitter
    // height is saved instead.
    reports::docking::WriteIntSetting(library_, FieldsWindowSection(), QStringLiteral("SplitterPos"),
                                      upperShown_ ? DatasetsLB->height() : upperHeight_);
    // Hiding takes the result, so closing the window yields the chosen field just as a double
    // click would.
    TakeResult();
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
}

bool TfrInsFieldsForm::event(QEvent *event)
{
    // A double click on the caption bar, where the platform reports it.
    if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
        ToggleRoll();
        return true;
    }
    return QWidget::event(event);
}

bool TfrInsFieldsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Splitter) {
        // The splitter hears other events too: the event is a mouse event in
        // the mouse cases only.
        const auto mouseY = [event] { return static_cast<QMouseEvent *>(event)->position().toPoint().y(); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            splitterDown_ = true;
            downY_ = mouseY();
            return true;
        case QEvent::MouseMove:
            if (splitterDown_) {
                // The mouse position is relative to the splitter, which moves with each layout.
                // Example: a press at y=1 followed by a move to y=11 grows the upper list by 10;
                // the splitter then moves down 10, so the mouse is back at y=1 and the next move
                // adds only its own travel.
                upperHeight_ += mouseY() - downY_;
                layOut();
            }
            return true;
        case QEvent::MouseButtonRelease: splitterDown_ = false; return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reportdesigner
