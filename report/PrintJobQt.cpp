// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through Qt's own printer path, where it tells the outcome
// (Windows): the page is painted on the report's printer in place.
#include "report/PrintJob.h"

#include <QPrinter>

namespace zorvel {

using namespace Qt::StringLiterals;

struct PrintJob::Submission { };

void PrintJob::SubmissionDeleter::operator()(Submission *submission) const
{
    delete submission;
}

void PrintJob::submitToPrintService()
{
    const QString error = paintOnPrinter(printer(), page(), title());
    if (error.isEmpty())
        finish(Outcome::Sent, text(Notice::Sent));
    else
        finish(Outcome::Failed, error);
}

} // namespace zorvel
