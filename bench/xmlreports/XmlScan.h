#pragma once
// The bare XML scan the library's loads are measured against: QXmlStreamReader
// reading every token of the bytes, attributes included.

#include <QByteArray>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

namespace xmlbench {

// The number of attributes read; a broken document ends the run.
inline qint64 scanXml(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    qint64 attributes = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            attributes += reader.attributes().size();
    if (reader.hasError()) {
        std::fprintf(stderr, "QXmlStreamReader: %s\n", qPrintable(reader.errorString()));
        std::abort();
    }
    return attributes;
}

} // namespace xmlbench
