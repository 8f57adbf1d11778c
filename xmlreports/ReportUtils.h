#pragma once
// Free routines of the report library: the files' code page, hex and number
// text of the template format, token and bracket scanning of expressions,
// page lists, temporary file names and errors by the report's silent mode.

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace platform::classlib {
class TMemoryStream;
}

namespace xmlreports {

// What a report does with an error: a message box, nothing, or an
// exception (EngineOptions.NewSilentMode).
enum TfrxSilentMode { simMessageBoxes, simSilent, simReThrow };

// An error of the report library raised with a text of its own.
class ReportException : public std::runtime_error {
public:
    explicit ReportException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The files' texts in Windows-1251, both ways.
inline QByteArray cp(const QString &text) { return platform::toCp1251(text); }
inline QString fromCp(QByteArrayView bytes) { return platform::fromCp1251(bytes); }

// Every byte of the stream as two upper-case hexadecimal digits.
QByteArray StreamToHex(const platform::classlib::TMemoryStream &stream);
// Half the text's length in bytes, from digit pairs, written at the start
// of the stream (a pair that is no hexadecimal number gives 0).
void HexToStream(QByteArrayView hex, platform::classlib::TMemoryStream &stream);

// "," and "." both as the decimal separator, spaces removed, then the
// platform's conversion (platform::ConvertError on anything else).
double ParseReportFloat(QStringView text);
// Two decimals for a value with a fraction, else the plain float text.
QString FloatToText2(double value);

// The characters from the position to the delimiter or the end; the
// position moves past the delimiter when there is one. Positions count
// from 0.
QString ExtractToken(const QString &text, int &position, QChar delimiter);
// The tokens; two delimiters in a row give an empty item, one at the end
// none.
QStringList SplitText(const QString &text, QChar delimiter);
// The text between the opening bracket at start (counting from 0) and its
// match; brackets inside quoted strings do not count. end is the last
// character of the closing bracket; without a match the result is empty
// and end equals start.
QString ExtractBracketed(const QString &text, QStringView open, QStringView close, int &start, int &end);
// Each bracketed expression of the text in turn, left to right, by what
// lies between its brackets. A replacement fn gives takes the place of the
// expression, brackets and all, and the search goes on after it; an opening
// bracket without its match ends the walk, the rest as it stands.
void ForEachBracketed(QString &text, QStringView open, QStringView close,
                      const std::function<std::optional<QString>(const QString &inside)> &fn);

// ' key="value"' at the end of the text, as the difference texts of the
// prepared pages' objects are written (the value as it stands).
void AppendXMLAttribute(QString &text, QStringView key, QStringView value);

// "1,3,5-12" as page numbers in the order written; spaces are ignored, a
// range ending in "-" runs to the last page and every range is cut at the
// page count. A part that is no number raises platform::ConvertError.
QStringList ParsePageList(const QString &text, int pageCount);

class XmlReportLibrary;

// Error lines as the library lists them: sorted, each line once, and past
// the first hundred only counted, in one last line that says how many more
// there were ("xrMoreErrors"): a template of a hundred thousand bad values
// took seconds to list them in order, and no one reads them all.
struct TfrxErrorLines {
    static constexpr qsizetype kNamed = 100;
    // The line added to the list in its place.
    static void Add(QStringList &list, const QString &line, const XmlReportLibrary *library);
    // That many lines more, not named.
    static void AddUnnamed(QStringList &list, qsizetype count, const XmlReportLibrary *library);
    // The lines of another list so made, its count of more ones too.
    static void AddAll(QStringList &list, const QStringList &from, const XmlReportLibrary *library);
    // The list sorted and each line once, the count of more ones last.
    static void Sort(QStringList &list, const XmlReportLibrary *library);
    // How many more lines the line counts; 0 when it is no such line.
    static qsizetype UnnamedCount(const QString &line, const XmlReportLibrary *library);
};

// By the silent mode: a message box (ErrorMessageBox), nothing, or a
// ReportException with the text.
void ReportError(const XmlReportLibrary *library, TfrxSilentMode mode, const QString &text);
// The text in an error box captioned with the library's text of "mbError",
// in the library's language (LibraryMessage).
void ErrorMessageBox(const XmlReportLibrary *library, const QString &text);

// A new empty file "fr..." in the folder (the system's temporary folder
// when empty); its name. A ReportException in the library's words (the
// built-in table's without one) when it cannot be made.
QString MakeTempFileNameIn(const QString &folder, const XmlReportLibrary *library = nullptr);
QString MakeTempFileName(const XmlReportLibrary *library = nullptr);

} // namespace xmlreports
