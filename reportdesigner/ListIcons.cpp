/*
 * Draws the designer's list-entry pictures with QPainter into 16 x 16 images and hands them out as
 * icons, each kind drawn once and then reused from a cache. The two AddWithIcon overloads fetch
 * one icon and append every text to a list widget or combo box with it.
 */
#include "reportdesigner/ListIcons.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>

#include <array>

namespace reportdesigner {

namespace {

QImage drawIcon(ListIcon kind)
{
    // The image starts with undefined pixels, so it is filled transparent before any drawing;
    // whatever a kind does not paint stays see-through.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    switch (kind) {
    case ListIcon::Dataset: // a table
        p.fillRect(1, 2, 14, 12, Qt::white);
        p.fillRect(1, 2, 14, 3, QColor(0, 0, 128));
        // With the one-pixel pen, drawRect(1, 2, 13, 11) outlines pixels 1 to 14 across and 2 to
        // 13 down, the same area the fillRect(1, 2, 14, 12) above covers; the other kinds use the
        // same one-smaller sizes for their outlines.
        p.drawRect(1, 2, 13, 11);
        p.drawLine(1, 8, 14, 8);
        p.drawLine(7, 5, 7, 13);
        break;
    case ListIcon::Field: // a cell
        p.fillRect(3, 5, 10, 6, QColor(255, 255, 192));
        p.drawRect(3, 5, 9, 5);
        break;
    case ListIcon::Category: // a folder
        p.setBrush(QColor(255, 224, 128));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(6, 4), QPoint(7, 6), QPoint(14, 6), QPoint(14, 13),
                                QPoint(1, 13)}));
        break;
    case ListIcon::Variable:
    case ListIcon::Function: { // "x", "f"
        QFont f = p.font();
        f.setPixelSize(12);
        f.setItalic(true);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kind == ListIcon::Variable ? QColor(128, 0, 0) : QColor(0, 0, 128));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter,
                   kind == ListIcon::Variable ? QStringLiteral("x") : QStringLiteral("f"));
        break;
    }
    case ListIcon::BandSource: // a table feeding a band
        p.fillRect(1, 1, 10, 8, Qt::white);
        p.fillRect(1, 1, 10, 2, QColor(0, 0, 128));
        p.drawRect(1, 1, 9, 7);
        p.fillRect(4, 11, 11, 4, QColor(128, 128, 128));
        p.drawLine(6, 9, 6, 11);
        break;
    case ListIcon::Printer:
        p.fillRect(4, 1, 8, 5, Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.fillRect(1, 6, 14, 6, QColor(192, 192, 192));
        p.drawRect(1, 6, 13, 5);
        p.fillRect(4, 12, 8, 3, Qt::white);
        p.drawRect(4, 11, 7, 3);
        p.fillRect(11, 8, 2, 1, QColor(0, 128, 0));
        break;
    }
    return image;
}

} // namespace

QIcon ListIconPicture(ListIcon kind)
{
    // There is one slot per enumerator, indexed by the enum's value. A slot stays null until its
    // kind is first asked for, then holds the drawn icon for all later calls.
    static std::array<QIcon, 7> icons;
    QIcon &icon = icons[static_cast<size_t>(kind)];
    if (icon.isNull())
        icon = QIcon(QPixmap::fromImage(drawIcon(kind)));
    return icon;
}

void AddWithIcon(QListWidget &list, const QStringList &texts, ListIcon kind)
{
    const QIcon icon = ListIconPicture(kind);
    for (const QString &text : texts)
        new QListWidgetItem(icon, text, &list);
}

void AddWithIcon(QComboBox &box, const QStringList &texts, ListIcon kind)
{
    const QIcon icon = ListIconPicture(kind);
    for (const QString &text : texts)
        box.addItem(icon, text);
}

} // namespace reportdesigner
