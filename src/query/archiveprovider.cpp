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
    switch (m_part) {
    case Part::Count:
        return u"存档数"_s;
    case Part::First:
        return u"首存"_s;
    case Part::Last:
        return u"末存"_s;
    }
    return {};
}

MeasureValue ArchiveProvider::cellValue(Part part, const Outcome<CaptureYears> &outcome)
{
    if (outcome.isFailure())
        return MeasureValue::failure(outcome.failure().text());
    const CaptureYears &years = outcome.value();
    switch (part) {
    case Part::Count:
        return MeasureValue::answer(QString::number(years.total()));
    case Part::First:
        return MeasureValue::answer(years.isEmpty() ? u"无"_s
                                                    : QString::number(years.first.date().year()));
    case Part::Last:
        return MeasureValue::answer(years.isEmpty() ? u"无"_s
                                                    : QString::number(years.last.date().year()));
    }
    return MeasureValue::failure(Failure{FailureCause::Unparsable, 0, {}}.text());
}

void ArchiveProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    struct Batch
    {
        Values values;
        qsizetype left = 0;
        std::function<void(Values)> done;
    };
    auto batch = std::make_shared<Batch>();
    batch->values.resize(domains.size());
    batch->left = domains.size();
    batch->done = std::move(done);
    if (domains.isEmpty()) {
        batch->done({});
        return;
    }
    QPointer<ArchiveProvider> alive(this);
    for (qsizetype i = 0; i < domains.size(); ++i) {
        m_archive->captures(domains[i],
                            [alive, batch, i, part = m_part](Outcome<CaptureYears> outcome) {
                                if (!alive)
                                    return;
                                batch->values[i] = cellValue(part, outcome);
                                if (--batch->left == 0)
                                    batch->done(std::move(batch->values));
                            });
    }
}
