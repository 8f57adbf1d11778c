#pragma once
// The database fields window (TfrInsFieldsForm): a tool window of the
// designer with the report's data sets above and the chosen one's fields
// below (variable categories and variables too when the report lists them).
// A field dragged from it onto the design surface becomes a text object
// showing it; the drag carries the chosen field under FieldDragMime(). The
// window keeps the height of its upper list ("SplitterPos") and its place in
// the settings, remembers the data set chosen last for the whole run, and
// rolls up to its caption bar.

#include "reportdesigner/core/FieldLists.h"

#include <QListWidget>
#include <QWidget>

#include <functional>

class QMimeData;

namespace reports {
class ReportLibrary;
}

namespace reportdesigner {

// The drag format of a field taken from the window: its text, UTF-8.
QString FieldDragMime();

class TfrInsFieldsForm : public QWidget {
public:
    TfrInsFieldsForm(reports::ReportLibrary &library, FieldSource source, QWidget *owner);
    ~TfrInsFieldsForm() override;

    // The data set chosen last, kept for the whole run.
    static QString &LastDataset();

    // The field or variable taken last from the lists.
    QString ChosenField;
    // Called after rolling up or down.
    std::function<void()> OnHeightChanged;

    // The selected data set is remembered and both lists filled again.
    void RefreshLists();
    // Back to the full height with the upper list shown.
    void Unroll();
    // Rolls up to the caption bar, or down when rolled up (a double click
    // on the caption bar).
    void ToggleRoll();
    bool RolledUp() const;
    // The result as hiding takes it.
    void TakeResult();
    // What dragging a field carries: the result taken as the drag starts.
    QMimeData *FieldDragData();

    QListWidget *DatasetsLB = nullptr;
    QWidget *Splitter = nullptr;
    QListWidget *FieldsLB = nullptr;
    const FieldLists &Lists() const { return lists_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void fillLower();
    void layOut();

    reports::ReportLibrary &library_;
    FieldLists lists_;
    int upperHeight_ = 120;
    int defaultHeight_ = 300;
    bool upperShown_ = true;
    bool splitterDown_ = false;
    int downY_ = 0;
    bool filling_ = false;
};

} // namespace reportdesigner
