#pragma once

#include "query/measureprovider.h"
#include "query/registrationrecord.h"

#include <QDate>

#include <functional>
#include <memory>

class RegistrationProvider;

// The columns 注册于, 年龄 and 到期 from the record the registry gives (RDAP events, WHOIS
// times). The three of them and 域名注册 may share one RegistrationProvider, which asks once
// per name whichever column asks first; the drop stage stays in 域名注册.
class RegistrationDatesProvider : public MeasureProvider
{
    Q_OBJECT

public:
    enum class Part { Registered, Age, Expires }; // in the order of their columns

    RegistrationDatesProvider(Part part, std::shared_ptr<RegistrationProvider> registry,
                              QObject *parent = nullptr);

    // "rdap" or "whois", as the registry provider it reads.
    QString name() const override;
    QString columnHeader() const override;
    int maxBatchesInFlight() const override { return 16; }
    void prepare(std::function<void(std::optional<Failure>)> done) override;
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    // The day ages are counted to; the local date unless set (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The cell of one record: an ISO date (the event's UTC date) or the years completed by
    // `today`; "无" for a name the registry does not hold; "未公开" when the answer has no such
    // date; the failure with its cause.
    static MeasureValue cellValue(Part part, const Outcome<RegistrationRecord> &outcome,
                                  QDate today);
    // Whole years from `from` to `to`; a 29 February's year is complete on 1 March.
    static int yearsCompleted(QDate from, QDate to);

    RegistrationProvider &registry() const { return *m_registry; }

private:
    Part m_part;
    std::shared_ptr<RegistrationProvider> m_registry;
    std::function<QDate()> m_today;
};
