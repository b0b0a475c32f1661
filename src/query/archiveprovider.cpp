/*
 * Supplies one of the three archive columns. The lambda handed to measureEach starts one captures
 * request on the shared WaybackArchive for each domain it is called with, and hands the cell that
 * cellValue builds for this provider's part to give.
 */
#include "query/archiveprovider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

ArchiveProvider::ArchiveProvider(Part part, std::shared_ptr<WaybackArchive> archive,
                                 QObject *parent)
    : MeasureProvider(parent)
    , m_part(part)
    , m_archive(std::move(archive))
{ }

QString ArchiveProvider::name() const
{
    return WaybackArchive::providerName();
}

QString ArchiveProvider::columnHeader() const
{
    // The columns' own names, in the order of the parts.
    return ResultColumn::headerText(ResultColumn::ArchiveCount + int(m_part));
}

MeasureValue ArchiveProvider::cellValue(Part part, const Outcome<CaptureYears> &outcome)
{
    // A failure becomes the same failure text in whichever of the three columns asks.
    if (outcome.isFailure())
        return MeasureValue::failure(outcome.failure().text());
    const CaptureYears &years = outcome.value();
    switch (part) {
    case Part::Count:
        return MeasureValue::answer(QString::number(years.total()));
    case Part::First:
        // The year is taken from the capture's date; a first capture dated in 2004, for example,
        // gives "2004".
        return MeasureValue::answer(years.isEmpty() ? u"无"_s
                                                    : QString::number(years.first.date().year()));
    case Part::Last:
        return MeasureValue::answer(years.isEmpty() ? u"无"_s
                                                    : QString::number(years.last.date().year()));
    }
    // Reached only for a Part value outside the enum's three members, which is reported as
    // unparsable.
    return MeasureValue::failure(Failure{FailureCause::Unparsable, 0, {}}.text());
}

void ArchiveProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    measureEach(domains, std::move(done),
                [this, alive = QPointer<ArchiveProvider>(this)](qsizetype, const QString &domain,
                                                                Give give) {
                    m_archive->captures(
                        domain, [alive, give, part = m_part](Outcome<CaptureYears> outcome) {
                            if (alive)
                                give(cellValue(part, outcome));
                        });
                });
}
