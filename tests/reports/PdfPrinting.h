#pragma once
// Reports printed into a PDF file through the platform's printers (the Qt
// backend, installed for the report printer), and the file's sheets read
// back with pdftoppm, its title with pdfinfo; and the sheets that the print
// system's PDF printer (CUPS-PDF, the queue "PDF" of tools/deps.sh printer)
// wrote for the jobs of a title.

#include "platform/Service.h"
#include "platform/ui/QtPrinterBackend.h"
#include "reports/model/ReportPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>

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

// Whether the print system offers the PDF printer "PDF".
inline bool pdfQueueReady()
{
    return QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF"));
}

// The sheets the PDF printer wrote for the jobs of a title (its files in
// ~/PDF, named after the title and the job), in the order of the jobs, once
// the print system has no job of that title left to do (two minutes at
// most). The files are read in `work` and removed.
inline QList<QImage> pdfQueueSheets(const QString &pdftoppm, const QString &title, int dpi, const QString &work)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000) {
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs(&jobs, "PDF", 0, CUPS_WHICHJOBS_ACTIVE);
        bool busy = false;
        for (int i = 0; i < count; ++i)
            busy = busy || QString::fromUtf8(jobs[i].title) == title;
        cupsFreeJobs(count, jobs);
        if (!busy)
            break;
        QThread::msleep(200);
    }
    const QDir out(QDir::home().filePath(QStringLiteral("PDF")));
    QStringList files = out.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
    static const QRegularExpression job(QStringLiteral("job_(\\d+)"));
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return job.match(a).captured(1).toInt() < job.match(b).captured(1).toInt();
    });
    QList<QImage> sheets;
    for (const QString &f : files) {
        const QString copy = QDir(work).filePath(f);
        QFile::copy(out.filePath(f), copy);
        QFile::remove(out.filePath(f));
        sheets += pdfSheets(pdftoppm, copy, dpi);
    }
    return sheets;
}
