#pragma once
// The designer's flat combo boxes: a plain one with a read-only switch, and
// the font box that lists the installed fonts (through the replaceable font
// enumerator) with the five most recently chosen on top and shows a large
// sample of the font under the pointer while its list is open.

#include "reportdesigner/core/FormattingControls.h"

#include <QComboBox>

#include <functional>

class QLabel;

namespace reportdesigner {

class TfrCustomComboBox : public QComboBox {
public:
    static constexpr int ButtonWidth = 11;

    explicit TfrCustomComboBox(QWidget *parent = nullptr);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // The list opened over the box last time (no room below it).
    bool ListUpward() const { return upward_; }
    // Where the list opens now, in screen pixels.
    DropDownPlacement ListPlacement() const;

    void showPopup() override;
    // A double click in the edit part.
    std::function<void()> OnDblClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Pixels left free at the left of the edit part for a picture.
    int editOffset_ = 0;
    virtual void drawPicture(QPainter &, const QRect &) {}
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void placeEdit();

private:
    bool readOnly_ = false;
    bool mouseIn_ = false;
    bool upward_ = false;
};

class TfrComboBox : public TfrCustomComboBox {
public:
    using TfrCustomComboBox::TfrCustomComboBox;
};

// The large sample of a font beside the open font list.
class TfrFontPreview : public QWidget {
public:
    explicit TfrFontPreview(QWidget *owner);
    void ShowFont(const QString &name);
    QLabel *Panel = nullptr;
};

class TfrFontComboBox : public TfrCustomComboBox {
public:
    explicit TfrFontComboBox(QWidget *parent = nullptr);
    ~TfrFontComboBox() override;

    bool ShowMRU() const { return model_.ShowMRU; }
    void SetShowMRU(bool on) { model_.ShowMRU = on; }
    QString MRURegKey() const { return model_.RegKey(); }
    // An empty key sets the default again.
    void SetMRURegKey(const QString &key) { model_.SetRegKey(key); }
    // Fired by the user's choice only, not while the list is filled.
    std::function<void()> OnClick;

    // Lists the fonts again; the first item is selected when the text names
    // none of them.
    void FillFontList();
    const FontListModel &Model() const { return model_; }
    // The user chose the item (the list closed on it): it becomes the most
    // recent font, and OnClick fires.
    void ChooseItem(int index);
    TfrFontPreview *Preview() const { return preview_; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void drawPicture(QPainter &painter, const QRect &area) override;

private:
    void loadItems();
    FontListModel model_;
    TfrFontPreview *preview_ = nullptr;
    bool updating_ = false;
};

// The TrueType mark drawn before a scalable font's name.
QPixmap TrueTypeMark();

} // namespace reportdesigner
