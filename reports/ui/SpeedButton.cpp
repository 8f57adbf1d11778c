/*
 * Draws and drives the report library's tool buttons and the edit-with-button built on them. Free
 * helpers work out how many images a glyph strip holds, which image each state uses, the greyed
 * colour and where glyph and caption sit. Each button keeps one cache slot per state in `slots_`.
 * It fills a slot the first time that state is painted and gives all its slots back to the shared
 * per-size `GlyphCache` before the glyph or image count changes. Sibling buttons with the same
 * non-zero group index tell each other when one goes down, so the others rise. Mouse, enter and
 * enable events move `state_` and `mouseIn_`, and `paintEvent` draws from those.
 */
#include "reports/ui/SpeedButton.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace reports {

// Every white pixel, including the corner set here, matches the transparent colour that
// `transparentColour` reads from the bottom-left. So white parts of the icon come out transparent
// too.
QPixmap StandardGlyph(QStyle::StandardPixmap which)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QApplication::style()->standardIcon(which).paint(&p, QRect(0, 0, 16, 16));
    }
    image.setPixel(0, 15, qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

// Worked cases: 64 x 16 gives 4; 80 x 16 gives 5, which becomes 1; 50 x 16 gives nullopt, and
// `SetGlyph` then keeps the previous count.
std::optional<int> glyphCountFromSize(QSize size)
{
    if (size.height() <= 0 || size.width() <= 0 || size.width() % size.height() != 0)
        return std::nullopt;
    const int n = size.width() / size.height();
    return n < 5 ? n : 1;
}

// Any image past the strip falls back to 0. With count 2, Pressed and Exclusive both draw image 0
// and Disabled draws image 1. With count 4, Exclusive draws image 3.
int glyphImageOfState(ButtonState state, int count)
{
    int image = 0;
    switch (state) {
    case ButtonState::Up:
    case ButtonState::Inactive: image = 0; break;
    case ButtonState::Disabled: image = 1; break;
    case ButtonState::Pressed: image = count < 3 ? 0 : 2; break;
    case ButtonState::Exclusive: image = 3; break;
    }
    return image < count ? image : 0;
}

// The weights sum to 256, so white stays 255 ((77+150+29)*255/256) and black stays 0. Alpha passes
// through.
QRgb inactiveGrey(QRgb c)
{
    const int g = (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) / 256;
    return qRgba(g, g, g, qAlpha(c));
}

// Centres both parts on the cross axis, then places them along the main axis from the margin. A
// margin or spacing of -1 means "share the free room". Example: client 18 x 18, 16 x 16 glyph, no
// caption, GlyphLeft, margin -1, spacing 4. Spacing drops to 0, so margin = (18-16+1)/2 = 1 and
// the glyph goes to (1, 1) plus the client's top-left.
GlyphLayout layoutGlyphAndCaption(const QRect &client, QSize glyph, QSize caption, ButtonLayout layout,
                                  int margin, int spacing)
{
    const bool across = layout == ButtonLayout::GlyphLeft || layout == ButtonLayout::GlyphRight;
    QPoint g, t;
    if (across) {
        g.setY((client.height() - glyph.height() + 1) / 2);
        t.setY((client.height() - caption.height() + 1) / 2);
    } else {
        g.setX((client.width() - glyph.width() + 1) / 2);
        t.setX((client.width() - caption.width() + 1) / 2);
    }
    if (caption.isEmpty() || glyph.isEmpty())
        spacing = 0;
    // A default QSize is -1 x -1; clamping to zero makes a missing glyph or caption count as zero
    // length in the sums below.
    glyph = glyph.expandedTo(QSize(0, 0));
    caption = caption.expandedTo(QSize(0, 0));
    const int avail = across ? client.width() : client.height();
    const int gl = across ? glyph.width() : glyph.height();
    const int tl = across ? caption.width() : caption.height();
    if (margin == -1) {
        if (spacing == -1) {
            margin = (avail - (gl + tl)) / 3;
            spacing = margin;
        } else {
            margin = (avail - (gl + spacing + tl) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (avail - (margin + gl) - tl) / 2;
    }
    switch (layout) {
    case ButtonLayout::GlyphLeft:
        g.setX(margin);
        t.setX(g.x() + glyph.width() + spacing);
        break;
    case ButtonLayout::GlyphRight:
        g.setX(client.width() - margin - glyph.width());
        t.setX(g.x() - spacing - caption.width());
        break;
    case ButtonLayout::GlyphTop:
        g.setY(margin);
        t.setY(g.y() + glyph.height() + spacing);
        break;
    case ButtonLayout::GlyphBottom:
        g.setY(client.height() - margin - glyph.height());
        t.setY(g.y() - spacing - caption.height());
        break;
    }
    return {g + client.topLeft(), QRect(t + client.topLeft(), caption)};
}

// Built on first use; every button shares this one instance.
GlyphCache &GlyphCache::instance()
{
    static GlyphCache cache;
    return cache;
}

bool GlyphCache::hasList(QSize size) const
{
    return std::any_of(lists_.begin(), lists_.end(), [&](const List &l) { return l.size == size; });
}

// Returns the first free slot of the list for this size, making the list if needed, or appends a
// new empty pixmap slot.
int GlyphCache::allocate(QSize size)
{
    auto it = std::find_if(lists_.begin(), lists_.end(), [&](const List &l) { return l.size == size; });
    if (it == lists_.end()) {
        lists_.push_back(List{size, {}, {}});
        it = lists_.end() - 1;
    }
    for (size_t i = 0; i < it->used.size(); ++i)
        if (!it->used[i]) {
            it->used[i] = true;
            return static_cast<int>(i);
        }
    it->used.push_back(true);
    it->images.emplace_back();
    return static_cast<int>(it->used.size() - 1);
}

// Unknown sizes and out-of-range slots are ignored. When the last slot is freed the list is
// removed, so slot numbering for that size restarts from 0.
void GlyphCache::release(QSize size, int slot)
{
    auto it = std::find_if(lists_.begin(), lists_.end(), [&](const List &l) { return l.size == size; });
    if (it == lists_.end() || slot < 0 || slot >= static_cast<int>(it->used.size()))
        return;
    it->used[static_cast<size_t>(slot)] = false;
    it->images[static_cast<size_t>(slot)] = QPixmap();
    if (std::none_of(it->used.begin(), it->used.end(), [](bool u) { return u; }))
        lists_.erase(it);
}

// The slot must have been allocated for this size and not released since; `at` throws on a slot
// past the list.
QPixmap &GlyphCache::image(QSize size, int slot)
{
    auto it = std::find_if(lists_.begin(), lists_.end(), [&](const List &l) { return l.size == size; });
    return it->images.at(static_cast<size_t>(slot));
}

TfrSpeedButton::TfrSpeedButton(QWidget *parent) : QWidget(parent)
{
    // The default size is 22 x 22. `paintEvent` covers the whole rectangle, so Qt need not erase
    // it first. Tracking gives move events with no button held.
    resize(22, 22);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TfrSpeedButton::~TfrSpeedButton() { releaseImages(); }

void TfrSpeedButton::releaseImages()
{
    if (glyph_.isNull())
        return;
    // This must use the same size as `stateImage`, so it has to run before `glyph_` or
    // `numGlyphs_` change. Otherwise the slots would be looked for in the wrong list.
    const QSize size(glyph_.width() / std::max(1, numGlyphs_), glyph_.height());
    for (int &slot : slots_) {
        if (slot >= 0)
            GlyphCache::instance().release(size, slot);
        slot = -1;
    }
}

void TfrSpeedButton::SetAllowAllUp(bool value)
{
    if (allowAllUp_ == value)
        return;
    allowAllUp_ = value;
    notifyGroup();
}

void TfrSpeedButton::SetGroupIndex(int value)
{
    if (groupIndex_ == value)
        return;
    groupIndex_ = value;
    notifyGroup();
}

// A button in group 0 can never be down. A down button whose group does not allow all up ignores
// `SetDown`; only `groupNotice` raises it.
void TfrSpeedButton::SetDown(bool value)
{
    if (groupIndex_ == 0)
        value = false;
    if (value == down_ || (down_ && !allowAllUp_))
        return;
    down_ = value;
    state_ = value ? ButtonState::Exclusive : ButtonState::Up;
    update();
    if (value)
        notifyGroup();
}

// Only children of the same parent are told, and only when this button is in a group.
void TfrSpeedButton::notifyGroup()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    for (QObject *child : parentWidget()->children())
        if (auto *other = dynamic_cast<TfrSpeedButton *>(child); other && other != this)
            other->groupNotice(this);
}

// Only a sibling that is down raises this one. Copying AllowAllUp keeps the flag the same across
// the group, which is why `SetAllowAllUp` and `SetGroupIndex` also notify.
void TfrSpeedButton::groupNotice(TfrSpeedButton *sender)
{
    if (sender->groupIndex_ != groupIndex_)
        return;
    if (sender->down_ && down_) {
        down_ = false;
        state_ = ButtonState::Up;
        update();
    }
    allowAllUp_ = sender->allowAllUp_;
}

void TfrSpeedButton::SetFlat(bool value)
{
    if (flat_ != value) {
        flat_ = value;
        update();
    }
}

void TfrSpeedButton::SetGrayedInactive(bool value)
{
    if (grayedInactive_ != value) {
        grayedInactive_ = value;
        update();
    }
}

void TfrSpeedButton::SetGlyph(const QPixmap &glyph)
{
    // Old slots are freed under the old size before the new glyph changes that size.
    releaseImages();
    glyph_ = glyph;
    if (const auto n = glyphCountFromSize(glyph.size()))
        numGlyphs_ = *n;
    update();
}

void TfrSpeedButton::SetNumGlyphs(int value)
{
    // Out-of-range values are clamped, e.g. 7 becomes 4 and 0 becomes 1. Equal values leave the
    // cache alone.
    value = std::clamp(value, 1, 4);
    if (value == numGlyphs_)
        return;
    releaseImages();
    numGlyphs_ = value;
    update();
}

void TfrSpeedButton::SetLayout(ButtonLayout value)
{
    if (layout_ != value) {
        layout_ = value;
        update();
    }
}

void TfrSpeedButton::SetMargin(int value)
{
    // Values below -1 are ignored; -1 asks the layout for an automatic margin.
    if (value >= -1 && value != margin_) {
        margin_ = value;
        update();
    }
}

void TfrSpeedButton::SetSpacing(int value)
{
    if (value != spacing_) {
        spacing_ = value;
        update();
    }
}

void TfrSpeedButton::SetCaption(const QString &text)
{
    caption_ = text;
    update();
}

ButtonState TfrSpeedButton::PaintState() const
{
    // Disabled takes precedence over the greyed inactive look, and that over the stored state.
    if (!isEnabled())
        return ButtonState::Disabled;
    if (flat_ && grayedInactive_ && !mouseIn_)
        return ButtonState::Inactive;
    return state_;
}

QColor TfrSpeedButton::transparentColour() const
{
    // The bottom-left pixel of the bitmap, as the class library took it.
    const QImage image = glyph_.toImage();
    // A null glyph gives an invalid colour.
    return image.isNull() ? QColor() : image.pixelColor(0, image.height() - 1);
}

// Builds a state's image once and keeps it in its cache slot. Later calls, even after a palette
// change, return the stored pixmap until the slots are released.
const QPixmap &TfrSpeedButton::stateImage(ButtonState state)
{
    static const QPixmap none;
    if (glyph_.isNull())
        return none;
    const int count = std::max(1, numGlyphs_);
    const QSize size(glyph_.width() / count, glyph_.height());
    // `slots_` is indexed by the enum values 0 to 4, one slot per state.
    int &slot = slots_[static_cast<int>(state)];
    if (slot >= 0)
        return GlyphCache::instance().image(size, slot);
    slot = GlyphCache::instance().allocate(size);
    QPixmap &target = GlyphCache::instance().image(size, slot);

    const int index = glyphImageOfState(state, count);
    QImage image = glyph_.toImage().copy(index * size.width(), 0, size.width(), size.height()).convertToFormat(
        QImage::Format_ARGB32);
    const QRgb clear = transparentColour().rgb();
    const QRgb face = palette().color(QPalette::Button).rgb();
    const QRgb shadow = palette().color(QPalette::Dark).rgb();
    const QRgb light = palette().color(QPalette::Light).rgb();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // Only a single-image glyph is embossed; a strip of two or more brings its own disabled image
    // at index 1.
    if (state == ButtonState::Disabled && count == 1) {
        // Embossed: the shape in highlight one pixel down-right, then in shadow.
        for (int pass = 0; pass < 2; ++pass) {
            const int d = pass == 0 ? 1 : 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if ((image.pixel(x, y) | 0xff000000) != (clear | 0xff000000) && x + d < size.width() &&
                        y + d < size.height())
                        out.setPixel(x + d, y + d, pass == 0 ? light : shadow);
        }
    } else {
        // Pixels in the transparent colour stay clear. A disabled strip image maps each pixel to
        // shadow or highlight by its grey level. The inactive look greys every pixel except those
        // in the button face colour.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = image.pixel(x, y) | 0xff000000;
                if (p == (clear | 0xff000000))
                    continue;
                QRgb c = p;
                if (state == ButtonState::Disabled)
                    c = qGray(p) < 128 ? shadow : light;
                else if (state == ButtonState::Inactive && p != (face | 0xff000000))
                    c = inactiveGrey(p);
                out.setPixel(x, y, c);
            }
    }
    target = QPixmap::fromImage(out);
    return target;
}

void TfrSpeedButton::DrawGlyph(QPainter &painter, QPoint at, bool enabled)
{
    // Shares the Up and Disabled cache slots with painting.
    const QPixmap &p = stateImage(enabled ? ButtonState::Up : ButtonState::Disabled);
    if (!p.isNull())
        painter.drawPixmap(at, p);
}

void TfrSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ButtonState paintState = PaintState();
    const QRect r = rect();
    const QColor face = palette().color(QPalette::Button);
    const bool pressedLook = state_ == ButtonState::Pressed || state_ == ButtonState::Exclusive;
    if (flat_) {
        painter.fillRect(r, face);
    } else {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = r;
        option.state |= pressedLook ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    }
    // A flat button shows the dither only when down with the mouse away. A raised one shows it
    // whenever it is down.
    const bool ditherDown = flat_ ? (isEnabled() && down_ && !mouseIn_) : state_ == ButtonState::Exclusive;
    if (ditherDown) {
        // The down look: white where row and column have the same parity.
        QImage dither(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                dither.setPixel(x, y, (x % 2) == (y % 2) ? qRgb(255, 255, 255) : face.rgb());
        painter.fillRect(r.adjusted(1, 1, -1, -1), QBrush(QPixmap::fromImage(dither)));
    }
    // Glyph and caption sit 2 pixels inside the frame and move one pixel down-right in the pressed
    // or down look.
    QRect client = r.adjusted(2, 2, -2, -2);
    if (pressedLook)
        client.translate(1, 1);
    const QPixmap &image = stateImage(paintState);
    const QSize captionSize = caption_.isEmpty() ? QSize() : painter.fontMetrics().size(Qt::TextSingleLine, caption_);
    const GlyphLayout at = layoutGlyphAndCaption(client, image.size(), captionSize, layout_, margin_, spacing_);
    if (!image.isNull())
        painter.drawPixmap(at.glyph, image);
    if (!caption_.isEmpty()) {
        // A disabled caption is engraved: a white copy one pixel down-right, then the dark text
        // over it.
        if (paintState == ButtonState::Disabled) {
            painter.setPen(Qt::white);
            painter.drawText(at.caption.translated(1, 1), Qt::AlignCenter, caption_);
            painter.setPen(palette().color(QPalette::Dark));
        } else {
            painter.setPen(palette().color(QPalette::ButtonText));
        }
        painter.drawText(at.caption, Qt::AlignCenter, caption_);
    }
    // A flat button shows its edge only while hovered or down, dark at top-left when sunken and
    // light when raised.
    if (flat_ && isEnabled() && (mouseIn_ || down_)) {
        const bool sunken = pressedLook;
        painter.setPen(palette().color(sunken ? QPalette::Dark : QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette().color(sunken ? QPalette::Light : QPalette::Dark));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

void TfrSpeedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A button already down keeps its Exclusive look; `tracking_` lets the move and release
    // handlers act.
    if (!down_) {
        state_ = ButtonState::Pressed;
        update();
    }
    tracking_ = true;
}

void TfrSpeedButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking_)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // Dragging off a button that is not down returns it to Up; dragging back in shows Pressed
    // again.
    const ButtonState s = down_ ? ButtonState::Exclusive : (inside ? ButtonState::Pressed : ButtonState::Up);
    if (s != state_) {
        state_ = s;
        update();
    }
}

void TfrSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tracking_ || event->button() != Qt::LeftButton)
        return;
    tracking_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    // A grouped button released inside toggles through `SetDown`, which may refuse. For example, a
    // down button whose group does not allow all up stays Exclusive, yet `OnClick` still fires.
    if (groupIndex_ == 0) {
        state_ = ButtonState::Up;
        mouseIn_ = false;
    } else if (inside) {
        SetDown(!down_);
        state_ = down_ ? ButtonState::Exclusive : ButtonState::Up;
    } else if (down_) {
        state_ = ButtonState::Exclusive;
    }
    if (flat_)
        mouseIn_ = inside;
    update();
    if (inside && OnClick)
        OnClick();
}

void TfrSpeedButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a down button goes to `OnDblClick` if set. Otherwise it counts as a press,
    // so the following release clicks again.
    if (down_ && OnDblClick)
        OnDblClick();
    else
        mousePressEvent(event);
}

void TfrSpeedButton::enterEvent(QEnterEvent *)
{
    // Hover tracking applies only to flat, enabled buttons; the matching leave handler clears it.
    if (!flat_ || !isEnabled() || mouseIn_)
        return;
    mouseIn_ = true;
    update();
    if (OnMouseEnter)
        OnMouseEnter();
}

void TfrSpeedButton::leaveEvent(QEvent *)
{
    if (!flat_ || !isEnabled() || !mouseIn_)
        return;
    mouseIn_ = false;
    update();
    if (OnMouseLeave)
        OnMouseLeave();
}

void TfrSpeedButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling drops any drag and the hover. Enabling rebuilds the look from `down_` and the
        // mouse position.
        if (!isEnabled()) {
            tracking_ = false;
            mouseIn_ = false;
        } else {
            state_ = down_ ? ButtonState::Exclusive : ButtonState::Up;
            mouseIn_ = underMouse();
        }
        update();
    }
    QWidget::changeEvent(event);
}

TfrTBSeparator::TfrTBSeparator(QWidget *parent) : QWidget(parent) { resize(8, 8); }

void TfrTBSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!DrawBevel)
        return;
    // Across the toolbar: a separator higher than wide stands in a horizontal one.
    if (height() >= width()) {
        // The two lines run 2 pixels in from each end, the shadow just before the middle and the
        // highlight on it.
        const int m = width() / 2;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(m - 1, 2, m - 1, height() - 3);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(m, 2, m, height() - 3);
    } else {
        const int m = height() / 2;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(2, m - 1, width() - 3, m - 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(2, m, width() - 3, m);
    }
}

TfrComboEdit::TfrComboEdit(QWidget *parent) : QComboBox(parent)
{
    // The line edit gets this object as event filter. A button click first focuses the combo, then
    // calls `OnButtonClick`.
    setEditable(true);
    setFixedHeight(21);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    button_ = new TfrSpeedButton(panel_);
    button_->setObjectName(QStringLiteral("Button"));
    button_->OnClick = [this] {
        setFocus();
        if (OnButtonClick)
            OnButtonClick();
    };
    lineEdit()->installEventFilter(this);
    placeButton();
}

void TfrComboEdit::placeButton()
{
    const int h = height();
    // The button is a square of height minus 4, 2 pixels inside the right end. With 100 x 21 the
    // panel is 17 x 17 at (81, 2) and the line edit narrows to 75. Raising the panel keeps it
    // above the combo's other children.
    panel_->setGeometry(width() - h + 2, 2, h - 4, h - 4);
    button_->setGeometry(0, 0, h - 4, h - 4);
    lineEdit()->setGeometry(lineEdit()->x(), lineEdit()->y(), std::max(0, width() - h - 4), lineEdit()->height());
    panel_->raise();
}

void TfrComboEdit::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    placeButton();
}

void TfrComboEdit::SetButtonEnabled(bool enabled)
{
    buttonEnabled_ = enabled;
    // The button is enabled only while both its flag and the combo are enabled; `changeEvent`
    // reapplies this rule.
    button_->setEnabled(enabled && isEnabled());
}

void TfrComboEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        button_->setEnabled(buttonEnabled_ && isEnabled());
    QComboBox::changeEvent(event);
}

bool TfrComboEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // The key is consumed here and only a copy reaches the window. When the combo is itself
        // the window, the key passes on normally.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) && window() != this) {
            // The form's default and cancel buttons react to them as well.
            QKeyEvent copy(QEvent::KeyPress, k, key->modifiers());
            QCoreApplication::sendEvent(window(), &copy);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace reports
