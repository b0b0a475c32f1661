/*
 * Chooses, for each measure column, the provider named in the settings and installs it in the
 * query engine. read() checks each stored choice against choices() and writes it back, and
 * ProviderSettings::set() checks a single change the same way. apply() builds the providers
 * through make(), keeps them, and gives Chaxun plain pointers to them. It then updates the column
 * headers and the tooltip and tick of each measure box. The three archive columns share one
 * archive client, and the three date columns can share the registration column's registry. Both
 * shared objects are rebuilt on each apply().
 */
#include "providerchoice.h"

#include "fetch/servicetable.h"
#include "model/formmodel.h"
#include "model/measureboxes.h"
#include "model/resultcolumns.h"
#include "model/resulttable.h"
#include "query/archiveprovider.h"
#include "query/baiduprovider.h"
#include "query/chaxun.h"
#include "query/measureprovider.h"
#include "query/openpagerankprovider.h"
#include "query/registrationdatesprovider.h"
#include "query/registrationprovider.h"
#include "query/trancoprovider.h"
#include "query/waybackarchive.h"
#include "rowhistorysource.h"
#include "sources/searchrequest.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString Classic = u"classic"_s;
// make() treats the three date measures and the three archive measures as consecutive runs that
// start at these indices.
const int RegistrationMeasure = int(MeasureKey::All.indexOf(u"registration"_s));
const int RegisteredMeasure = int(MeasureKey::All.indexOf(u"registered"_s)); // then age, expires
const int ArchiveCountMeasure = int(MeasureKey::All.indexOf(u"archive_count"_s)); // first, last

// Measures with no keyless successor whose classic service is gone: they need a host the user
// points them at.
std::optional<Service> goneService(int measure)
{
    // In the order of the Check2 boxes, measure 3 is 雅虎反链 and measure 6 is 备案.
    if (measure == 3)
        return Service::Yahoo;
    if (measure == 6)
        return Service::Icp;
    return std::nullopt;
}

// The setting's choice when it is one of `allowed`, else the default (the first); written back
// so the settings file shows every choice.
QString chosen(QSettings &settings, const QString &key, const QStringList &allowed)
{
    QString name = settings.value(key, allowed.first()).toString();
    // A missing or unknown name, such as a misspelt provider, falls back to the first allowed
    // choice.
    if (!allowed.contains(name))
        name = allowed.first();
    settings.setValue(key, name);
    return name;
}

} // namespace

ProviderChoice::ProviderChoice(Chaxun &chaxun, ResultTable &table, FormModel &controls,
                               SearchRequest &search, QObject *parent)
    : QObject(parent)
    , m_chaxun(chaxun)
    , m_table(table)
    , m_controls(controls)
    , m_search(search)
{ }

ProviderChoice::~ProviderChoice()
{
    // Chaxun only holds pointers into m_providers, so it is cleared before those providers are
    // destroyed along with this object.
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        m_chaxun.setProvider(measure, nullptr);
}

QStringList ProviderChoice::choices(const QString &measureKey, bool haveOpenPageRankKey)
{
    // The first entry of each list is the default that chosen() falls back to.
    if (measureKey == u"registration"_s)
        return {u"rdap"_s, u"whois"_s, Classic};
    if (measureKey == u"rank"_s)
        return {u"tranco"_s, Classic};
    if (measureKey == u"baidu_index"_s || measureKey == u"baidu_links"_s
        || measureKey == u"related_word"_s)
        return {u"baidu"_s, Classic};
    // Archive columns and the date columns below have no classic service, so they offer no Classic
    // choice.
    if (measureKey.startsWith(u"archive_"_s))
        return {u"wayback"_s};
    if (measureKey == u"registered"_s || measureKey == u"age"_s || measureKey == u"expires"_s)
        return {u"rdap"_s, u"whois"_s};
    if (measureKey == u"pagerank"_s)
        return haveOpenPageRankKey ? QStringList{u"openpagerank"_s, Classic}
                                   : QStringList{Classic, u"openpagerank"_s};
    return {Classic};
}

std::unique_ptr<MeasureProvider> ProviderChoice::make(int measure, const QString &name,
                                                      const QString &openPageRankKey)
{
    // The date part is the offset into the run. For example, RegisteredMeasure + 2 gives part 2,
    // the third column, which is expires. Any name other than rdap or whois gives no provider.
    if (measure >= RegisteredMeasure && measure < RegisteredMeasure + 3) {
        if (name != u"rdap"_s && name != u"whois"_s)
            return nullptr;
        const auto part = RegistrationDatesProvider::Part(measure - RegisteredMeasure);
        return std::make_unique<RegistrationDatesProvider>(part, registryForDates(name));
    }
    if (name == u"rdap"_s)
        return std::make_unique<RegistrationProvider>();
    if (name == u"whois"_s)
        return std::make_unique<RegistrationProvider>(RegistrationProvider::Protocols::WhoisOnly);
    if (name == u"tranco"_s)
        return std::make_unique<TrancoProvider>();
    // wayback only makes a provider for the archive run; for any other measure it falls through to
    // nullptr.
    if (name == u"wayback"_s && measure >= ArchiveCountMeasure
        && measure < ArchiveCountMeasure + 3) {
        // One client for the three columns: a name costs one request for all of them.
        if (!m_archive) {
            // The client is created the first time an archive column asks for one. It takes
            // whatever store setArchiveStore() set earlier.
            m_archive = std::make_shared<WaybackArchive>();
            m_archive->setStore(m_archiveStore, m_archiveCacheDays);
        }
        const auto part = ArchiveProvider::Part(measure - ArchiveCountMeasure);
        return std::make_unique<ArchiveProvider>(part, m_archive);
    }
    if (name == u"openpagerank"_s)
        return std::make_unique<OpenPageRankProvider>(openPageRankKey);
    if (name == u"baidu"_s) {
        // Measure 0 maps to Index and measure 1 to Links; any other measure given baidu maps to
        // RelatedWord.
        const BaiduProvider::Kind kind = measure == 0 ? BaiduProvider::Kind::Index
            : measure == 1                            ? BaiduProvider::Kind::Links
                                                      : BaiduProvider::Kind::RelatedWord;
        return std::make_unique<BaiduProvider>(kind);
    }
    // nullptr stands for the classic service; apply() then uses the default header and the classic
    // tooltip.
    return nullptr;
}

std::shared_ptr<RegistrationProvider> ProviderChoice::registryForDates(const QString &name)
{
    // 域名注册's provider is made first in apply(), so it is there to share.
    if (auto registration
        = std::dynamic_pointer_cast<RegistrationProvider>(m_providers[RegistrationMeasure]);
        registration && registration->name() == name)
        return registration;
    if (!m_datesRegistry || m_datesRegistry->name() != name)
        m_datesRegistry = std::make_shared<RegistrationProvider>(
            name == u"whois"_s ? RegistrationProvider::Protocols::WhoisOnly
                               : RegistrationProvider::Protocols::RdapAndWhois);
    return m_datesRegistry;
}

QString ProviderChoice::settingsName(bool onSimulator)
{
    return onSimulator ? u"quorvel-simulator"_s : u"quorvel"_s;
}

ProviderSettings ProviderChoice::read(QSettings &settings)
{
    ProviderSettings chosenSettings;
    // The key is trimmed, so a key of only spaces counts as no key, and pagerank's default then
    // stays classic.
    chosenSettings.openPageRankKey = settings.value(u"openpagerank/key"_s).toString().trimmed();
    const bool haveKey = !chosenSettings.openPageRankKey.isEmpty();
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure) {
        const QString measureKey = MeasureKey::All[measure];
        // Each measure is read from "providers/" followed by its measure key.
        chosenSettings.measures[measure]
            = chosen(settings, u"providers/"_s + measureKey, choices(measureKey, haveKey));
    }
    chosenSettings.domesticList
        = chosen(settings, u"lists/domestic"_s, SearchRequest::providerKeys(ListGroup::Domestic));
    chosenSettings.internationalList = chosen(
        settings, u"lists/international"_s, SearchRequest::providerKeys(ListGroup::International));
    return chosenSettings;
}

bool ProviderSettings::set(const QString &key, const QString &name, QString *error)
{
    QStringList allowed;
    QString *target = nullptr;
    // The key is either a list group or a measure key; any other key fails.
    if (key == u"domestic"_s || key == u"international"_s) {
        const ListGroup group
            = key == u"domestic"_s ? ListGroup::Domestic : ListGroup::International;
        allowed = SearchRequest::providerKeys(group);
        target = group == ListGroup::Domestic ? &domesticList : &internationalList;
    } else if (const int measure = int(MeasureKey::All.indexOf(key)); measure >= 0) {
        // Passing true allows both openpagerank and classic whatever key the settings hold.
        allowed = ProviderChoice::choices(key, true);
        target = &measures[measure];
    } else {
        *error = u"unknown column \"%1\" (one of: %2, domestic, international)"_s.arg(
            key, MeasureKey::All.join(u", "_s));
        // On a failed check, `error` is written and no field changes, so `error` must not be null.
        return false;
    }
    if (!allowed.contains(name)) {
        *error = u"%1 has no provider \"%2\" (one of: %3)"_s.arg(key, name, allowed.join(u", "_s));
        return false;
    }
    *target = name;
    return true;
}

void ProviderChoice::apply(const ProviderSettings &chosenSettings)
{
    // Dropping the old archive client makes make() build a new one for this set of providers.
    m_archive.reset();
    m_chartCaptures.restart();
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure) {
        const QString name = chosenSettings.measures[measure];
        // The engine lets go of the old provider before the assignment below destroys it, so it
        // never points at freed memory.
        m_chaxun.setProvider(measure, nullptr);
        m_providers[measure] = make(measure, name, chosenSettings.openPageRankKey);
        m_names[measure] = name;
        m_chaxun.setProvider(measure, m_providers[measure].get());

        const int column = ResultColumn::FirstMeasure + measure;
        m_table.setColumnHeader(column,
                                m_providers[measure] ? m_providers[measure]->columnHeader()
                                                     : ResultColumn::headerText(column));

        // A classic service that no longer exists and was not pointed anywhere: unticked, and
        // its box says why.
        FormControl *box = measureBox(m_controls, measure);
        const std::optional<Service> gone = goneService(measure);
        // Only a classic choice counts here, and only when no --service-host override points the
        // service at a host.
        if (!m_providers[measure] && gone && !ServiceTable::isOverridden(*gone)) {
            box->setValue(0);
            box->setToolTip(
                u"这项服务已不存在，没有可用的服务地址（用 --service-host %1=主机:端口 指定）"_s
                    .arg(ServiceTable::key(*gone)));
        } else {
            // A provider's tooltip names its header and its setting name; no provider means the
            // classic service.
            box->setToolTip(m_providers[measure] ? u"数据来源：%1"_s.arg(
                                m_providers[measure]->columnHeader() + u" ("_s + name + u")"_s)
                                                 : u"数据来源：经典服务"_s);
        }
    }
    // The list providers are applied after the measures, using the names read() or set() checked.
    m_search.setListProvider(ListGroup::Domestic, chosenSettings.domesticList);
    m_search.setListProvider(ListGroup::International, chosenSettings.internationalList);
}

void ProviderChoice::serveCaptures(RowHistorySource &history)
{
    // The lambda holds `this`, so this object must outlive the history source's use of the fetch.
    history.setCaptureFetch([this](const QString &domain, RowHistorySource::CapturesDone done) {
        m_chartCaptures.fetch(domain, std::move(done));
    });
}

void ProviderChoice::setArchiveStore(ResultStore *store, int cacheDays)
{
    // The store is kept so that an archive client made later in make() also gets it; a client that
    // already exists is updated now.
    m_archiveStore = store;
    m_archiveCacheDays = cacheDays;
    if (m_archive)
        m_archive->setStore(store, cacheDays);
}

bool ProviderChoice::isUsable(int measure) const
{
    // A chosen provider decides for itself. With no provider, a measure past the classic ones is
    // unusable, and a gone classic service is usable only when overridden.
    if (m_providers[measure])
        return m_providers[measure]->isConfigured();
    if (measure >= ResultColumn::ClassicMeasureCount)
        return false; // no classic service to fall back on
    const std::optional<Service> gone = goneService(measure);
    return !gone || ServiceTable::isOverridden(*gone);
}
