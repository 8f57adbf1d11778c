#pragma once
// The system clipboard as the program uses it: plain text, and beside it a
// program's own format (bytes under a format name) and a picture. The
// default service is the platform's clipboard; tests install one of their
// own (platform::ScopedService<platform::TextClipboard>).

#include "platform/Service.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    // The text on the clipboard; empty when it holds no text.
    virtual QString text() = 0;
    // Replaces the clipboard's contents by the text.
    virtual void setText(const QString &text) = 0;
    // Replaces the clipboard's contents by bytes of an own format and, when
    // not null, a picture beside them (what other programs can paste).
    virtual void setData(const QString &format, const QByteArray &bytes, const QImage &picture = QImage())
    {
        (void)format, (void)bytes, (void)picture;
    }
    // The bytes of that format; empty when the clipboard holds none.
    virtual QByteArray data(const QString & /*format*/) { return {}; }
    // The picture on the clipboard; null when it holds none.
    virtual QImage image() { return {}; }
};

// A clipboard that only keeps the text in memory.
class MemoryClipboard : public TextClipboard {
public:
    QString text() override { return text_; }
    void setText(const QString &text) override
    {
        text_ = text;
        format_.clear();
        bytes_.clear();
        image_ = QImage();
    }
    void setData(const QString &format, const QByteArray &bytes, const QImage &picture = QImage()) override
    {
        text_.clear();
        format_ = format;
        bytes_ = bytes;
        image_ = picture;
    }
    QByteArray data(const QString &format) override { return format == format_ ? bytes_ : QByteArray(); }
    QImage image() override { return image_; }
private:
    QString text_;
    QString format_;
    QByteArray bytes_;
    QImage image_;
};

// The platform's clipboard (QGuiApplication::clipboard()); without a GUI
// application it holds nothing and takes nothing.
class SystemClipboard : public TextClipboard {
public:
    QString text() override;
    void setText(const QString &text) override;
    void setData(const QString &format, const QByteArray &bytes, const QImage &picture = QImage()) override;
    QByteArray data(const QString &format) override;
    QImage image() override;
};

// The default service: the platform's clipboard.
template <>
TextClipboard &Service<TextClipboard>::fallback();

// The service in use.
inline TextClipboard &clipboard()
{
    return Service<TextClipboard>::get();
}

} // namespace platform
