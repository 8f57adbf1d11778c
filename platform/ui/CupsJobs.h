#pragma once
// Print jobs handed to the print system (CUPS) as PDF files. The print
// system puts every sheet of a job on one paper (the job's "media"), so a
// job whose sheets differ in paper or orientation goes as one print job per
// run of sheets of the same paper and orientation, each naming its pages of
// the one file, its paper and its orientation.

#include <QString>

#include <vector>

namespace platform {

// One printed sheet: its paper as the print system names it ("A4",
// "Custom.250x200mm") and whether it lies landscape.
struct CupsSheet {
    QString media;
    bool landscape = false;
    bool operator==(const CupsSheet &) const = default;
};

// One print job: the file's pages first to last (from 1), their paper and
// orientation, and the copies the print system makes of them.
struct CupsJob {
    int firstPage = 1;
    int lastPage = 1;
    CupsSheet sheet;
    int copies = 1;
    bool collate = true;
    bool operator==(const CupsJob &) const = default;
};

// The jobs that print the sheets in order, `copies` times. Sheets of one
// paper and orientation are one job, which makes the copies itself; with
// several jobs and collated copies, the whole run of jobs is sent once a copy
// so that each copy comes out whole.
std::vector<CupsJob> planCupsJobs(const std::vector<CupsSheet> &sheets, int copies, bool collate);

// Sends the jobs of a PDF file to a print queue ("name" or "name/instance",
// whose own options the jobs take too) under a title, one-sided or turned
// on the long (2) or short (3) edge. False, with the print system's reason,
// when it refused a job (the jobs before it stay sent).
bool sendCupsJobs(const QString &queue, const QString &pdf, const QString &title, const std::vector<CupsJob> &jobs,
                  int duplex, QString *error = nullptr);

} // namespace platform
