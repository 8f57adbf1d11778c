/*
 * Forwards each SystemClipboard call to Qt's clipboard, found afresh on every call; without a GUI
 * application, reads give empty values and writes do nothing. The default clipboard service is one
 * static SystemClipboard.
 */
#include "platform/gdi/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

namespace {

QClipboard *systemClipboard()
{
    // qobject_cast gives null when no application exists or it is only a QCoreApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

template <>
TextClipboard &Service<TextClipboard>::fallback()
{
    static SystemClipboard system;
    return system;
}

QString SystemClipboard::text()
{
    QClipboard *board = systemClipboard();
    return board ? board->text() : QString();
}

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *board = systemClipboard())
        board->setText(text);
}

void SystemClipboard::setData(const QString &format, const QByteArray &bytes, const QImage &picture)
{
    QClipboard *board = systemClipboard();
    if (!board)
        return;
    // The format bytes and the picture go into one QMimeData, so both replace the contents
    // together; setMimeData hands it to the clipboard.
    auto *mime = new QMimeData;
    mime->setData(format, bytes);
    if (!picture.isNull())
        mime->setImageData(picture);
    board->setMimeData(mime);
}

QByteArray SystemClipboard::data(const QString &format)
{
    QClipboard *board = systemClipboard();
    const QMimeData *mime = board ? board->mimeData() : nullptr;
    return mime ? mime->data(format) : QByteArray();
}

QImage SystemClipboard::image()
{
    QClipboard *board = systemClipboard();
    return board ? board->image() : QImage();
}

} // namespace platform
