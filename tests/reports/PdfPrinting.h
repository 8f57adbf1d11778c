#pragma once
// Reports printed into a PDF file through the platform's printers (the Qt
// backend, installed for the report printer), and the file's sheets read
// back with pdftoppm, its title with pdfinfo.

#include "platform/Service.h"
#include "platform/ui/QtPrinterBackend.h"
#include "reports/model/ReportPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcess>

struct PdfPrinting {
    platform::QtPrinterBackend printers;
    platform::ScopedService<platform::PrinterBackend> installed{printers};
    // The context's printer is bound afresh to the file's printers.
    PdfPrinting(reports::ReportLibrary &lib, const QString &pdf) : lib_(lib)
    {
        printers.setOutputFile(pdf);
        reports::resetReportPrinter(lib_);
    }
    ~PdfPrinting() { reports::resetReportPrinter(lib_); }
    reports::ReportLibrary &lib_;
};

// The document title of a PDF file as pdfinfo reads it, in UTF-8.
inline QString pdfTitle(const QString &pdfinfo, const QString &pdf)
{
    QProcess p;
    p.start(pdfinfo, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    p.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    return {};
}

// The sheets of a PDF file at `dpi` (pdftoppm's pictures beside the file).
// Lines are drawn without smoothing: a hairline then takes whole pixels of its
// colour wherever it falls, instead of a pale grey that depends on where.
inline QList<QImage> pdfSheets(const QString &pdftoppm, const QString &pdf, int dpi)
{
    const QFileInfo info(pdf);
    const QString base = info.fileName() + QStringLiteral("-sheet");
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aaVector"), QStringLiteral("no"),
                       QStringLiteral("-png"), pdf, QDir(info.path()).filePath(base)});
    p.waitForFinished(60000);
    QList<QImage> sheets;
    for (const QString &name : QDir(info.path()).entryList({base + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        sheets << QImage(QDir(info.path()).filePath(name));
    return sheets;
}
