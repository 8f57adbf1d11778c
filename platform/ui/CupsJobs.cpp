/*
 * Splits a run of printed sheets into CUPS print jobs and sends them as page ranges of one PDF
 * file. planCupsJobs builds the job list in print order, and sendCupsJobs takes that list
 * unchanged. sendCupsJobs looks up the queue once, builds a fresh option set for each job, and
 * stops at the first job the print system refuses.
 */
#include "platform/ui/CupsJobs.h"

#include <cups/cups.h>

#include <algorithm>

namespace platform {

std::vector<CupsJob> planCupsJobs(const std::vector<CupsSheet> &sheets, int copies, bool collate)
{
    // Zero or negative copies count as one.
    copies = std::max(1, copies);
    std::vector<CupsJob> runs;
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
        // Only neighbouring equal sheets merge, to keep page order. A4, A4, Letter-landscape, A4
        // gives the runs 1–2, 3–3 and 4–4.
        if (!runs.empty() && runs.back().sheet == sheets[static_cast<size_t>(i)]) {
            runs.back().lastPage = i + 1;
            continue;
        }
        // Pages are numbered from 1, so the sheet at index i starts a run at page i+1.
        runs.push_back({i + 1, i + 1, sheets[static_cast<size_t>(i)], copies, collate});
    }
    // A single job, a single copy or uncollated copies need no repeats, because each job's own
    // copies field makes them.
    if (runs.size() < 2 || copies == 1 || !collate)
        return runs;
    // Collated copies of several jobs: the print system collates within a
    // job only, so the jobs go again for each copy.
    std::vector<CupsJob> jobs;
    // Runs J1, J2 with 3 collated copies become J1, J2, J1, J2, J1, J2. That is six jobs of one
    // copy each.
    for (int copy = 0; copy < copies; ++copy)
        for (CupsJob job : runs) {
            job.copies = 1;
            jobs.push_back(job);
        }
    return jobs;
}

bool sendCupsJobs(const QString &queue, const QString &pdf, const QString &title, const std::vector<CupsJob> &jobs,
                  int duplex, QString *error)
{
    // The text before the first slash is the queue name and the rest is the instance. With no
    // slash the instance is empty, and null asks for the queue itself.
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = queue.section(u'/', 1).toLocal8Bit();
    cups_dest_t *dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        if (error)
            *error = QString::fromLocal8Bit(cupsLastErrorString());
        return false;
    }
    // The file and title are converted once and shared by every job.
    const QByteArray file = pdf.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    bool sent = true;
    for (const CupsJob &job : jobs) {
        cups_option_t *options = nullptr;
        int count = 0;
        const QByteArray media = job.sheet.media.toUtf8();
        count = cupsAddOption("media", media.constData(), count, &options);
        count = cupsAddOption("orientation-requested", job.sheet.landscape ? "4" : "3", count, &options);
        const QByteArray pages = QByteArray::number(job.firstPage) + '-' + QByteArray::number(job.lastPage);
        count = cupsAddOption("page-ranges", pages.constData(), count, &options);
        const QByteArray copies = QByteArray::number(std::max(1, job.copies));
        count = cupsAddOption("copies", copies.constData(), count, &options);
        // Collation matters only with several copies, and collated multi-job plans already carry
        // one copy each.
        if (job.copies > 1)
            count = cupsAddOption("collate", job.collate ? "true" : "false", count, &options);
        count = cupsAddOption("sides",
                              duplex == 2   ? "two-sided-long-edge"
                              : duplex == 3 ? "two-sided-short-edge"
                                            : "one-sided",
                              count, &options);
        // The queue's own settings (an instance's) where the job sets none.
        for (int i = 0; i < dest->num_options; ++i)
            if (!cupsGetOption(dest->options[i].name, count, options))
                count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
        // cupsPrintFile returns the new job's id, or 0 when the job was refused.
        const int id = cupsPrintFile(dest->name, file.constData(), jobTitle.constData(), count, options);
        // Each job's option set is freed before the check, so a failure leaks nothing.
        cupsFreeOptions(count, options);
        if (id == 0) {
            if (error)
                *error = QString::fromLocal8Bit(cupsLastErrorString());
            sent = false;
            break;
        }
    }
    // The destination is freed whether every job went or one failed.
    cupsFreeDests(1, dest);
    return sent;
}

} // namespace platform
