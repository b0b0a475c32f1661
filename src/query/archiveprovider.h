#pragma once

#include "query/measureprovider.h"
#include "query/waybackarchive.h"

#include <memory>

// One of the archive-history columns (存档数, 首存, 末存) from the Wayback Machine. The three share
// one WaybackArchive, so a name costs one request for all of them.
class ArchiveProvider : public MeasureProvider
{
    Q_OBJECT

public:
    enum class Part { Count, First, Last }; // in the order of their columns

    ArchiveProvider(Part part, std::shared_ptr<WaybackArchive> archive, QObject *parent = nullptr);

    QString name() const override;
    QString columnHeader() const override;
    int maxBatchesInFlight() const override { return 8; }
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    WaybackArchive &archive() const { return *m_archive; }

    // The cell of one part: a count ("0" when the archive has none), a year ("无" when there
    // are no captures), or the failure with its cause.
    static MeasureValue cellValue(Part part, const Outcome<CaptureYears> &outcome);

private:
    Part m_part;
    std::shared_ptr<WaybackArchive> m_archive;
};
