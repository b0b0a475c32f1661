/*
 * Turns the record a shared RegistrationProvider looks up into one of three date cells, chosen by
 * m_part: the registration date, the whole years since it, or the expiry date. name, prepare and
 * each look-up are passed on to the registry provider, so this column adds no requests of its own.
 * m_today is read once per measure call.
 */
#include "query/registrationdatesprovider.h"

#include "query/registrationprovider.h"

using namespace Qt::StringLiterals;

namespace {

const QString NotHeld = u"无"_s;
const QString NotShown = u"未公开"_s;

// A registration a few hours ahead of the local date is a time zone's doing; further ahead it
// is no date a registry could mean.
constexpr int FutureSlackDays = 1;

} // namespace

RegistrationDatesProvider::RegistrationDatesProvider(Part part,
                                                     std::shared_ptr<RegistrationProvider> registry,
                                                     QObject *parent)
    : MeasureProvider(parent)
    , m_part(part)
    , m_registry(std::move(registry))
    , m_today([] { return QDate::currentDate(); })
{ }

QString RegistrationDatesProvider::name() const
{
    return m_registry->name();
}

QString RegistrationDatesProvider::columnHeader() const
{
    // The columns' own names, in the order of the parts.
    return ResultColumn::headerText(ResultColumn::RegisteredOn + int(m_part));
}

void RegistrationDatesProvider::prepare(std::function<void(std::optional<Failure>)> done)
{
    m_registry->prepare(std::move(done));
}

int RegistrationDatesProvider::yearsCompleted(QDate from, QDate to)
{
    // Subtracts the years, then takes one back when to's month and day come before from's:
    // 2020-06-15 to 2024-06-14 gives 4 − 1 = 3. From 2020-02-29, 2021-02-28 gives 0 and 2021-03-01
    // gives 1.
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

MeasureValue RegistrationDatesProvider::cellValue(Part part,
                                                  const Outcome<RegistrationRecord> &outcome,
                                                  QDate today)
{
    if (outcome.isFailure())
        return RegistrationProvider::cellValue(outcome);
    const RegistrationRecord &record = outcome.value();
    using State = RegistrationRecord::State;
    // A name the registry does not hold has no dates, so all three parts show 无 rather than 未公开.
    if (record.state == State::Free || record.state == State::Reserved
        || record.state == State::Prohibited)
        return MeasureValue::answer(NotHeld);

    const QDateTime &when = part == Part::Expires ? record.expiresAt : record.registeredAt;
    if (!when.isValid())
        return MeasureValue::answer(NotShown);
    // The calendar date is taken in UTC, not local time, so a record gives the same date wherever
    // it is read.
    const QDate date = when.toUTC().date();
    if (part != Part::Age)
        return MeasureValue::answer(date.toString(Qt::ISODate));
    // With one day of slack, tomorrow's date passes. yearsCompleted then gives −1, which is
    // clamped to 0 below. Two days ahead is a failure.
    if (date > today.addDays(FutureSlackDays))
        return MeasureValue::failure(
            Failure{FailureCause::Unparsable, 0, u"registration date ahead of today"_s}.text());
    return MeasureValue::answer(QString::number(std::max(0, yearsCompleted(date, today))));
}

void RegistrationDatesProvider::measure(const QStringList &domains,
                                        std::function<void(Values)> done)
{
    // Read once, so every name of the batch counts its age to the same day, even across midnight.
    const QDate today = m_today();
    measureEach(domains, std::move(done),
                [this, today](qsizetype, const QString &domain, Give give) {
                    m_registry->lookUp(
                        domain, [give, part = m_part, today](Outcome<RegistrationRecord> outcome) {
                            give(cellValue(part, outcome, today));
                        });
                });
}
