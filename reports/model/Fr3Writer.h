#pragma once
// The template in the XML template form of the system's second report
// library (".fr3"): a one-way conversion of pages, objects, scripts, data
// sets and variables into its elements and attributes. Lines end in CR LF;
// the texts are UTF-8, as the declaration says (the data section's strings
// stay Windows-1251 bytes, as the class library's property stream holds
// them).

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace reports {

class TfrReport;
class View;

// The names of the designer's function list and the build's values that
// the template uses and the XML report library has no counterpart for,
// sorted: they stay as written, and a build there stops with an error where
// it meets one.
QStringList SaveToFR3Stream(TfrReport &report, QIODevice &stream);

// Each LF, CR, double quote, "<", ">" and "&" as "&#" + code + ";".
QString EscapeXmlText(const QString &text);
// Upper-case hexadecimal pairs of the bytes.
QString StreamToHex(const QByteArray &bytes);

} // namespace reports
