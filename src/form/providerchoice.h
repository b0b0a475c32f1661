#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "chartcaptures.h"
#include "model/resultcolumns.h"

#include <array>
#include <memory>

class Chaxun;
class FormModel;
class MeasureProvider;
class QSettings;
class RegistrationProvider;
class ResultStore;
class RowHistorySource;
class ResultTable;
class SearchRequest;
class WaybackArchive;

// The providers chosen for one run: a name per measure (by MeasureKey::All's order), the list
// source of each suffix group and the OpenPageRank key.
struct ProviderSettings
{
    std::array<QString, ResultColumn::MeasureCount> measures;
    QString domesticList;
    QString internationalList;
    QString openPageRankKey;

    // Sets one choice by its key ("rank", "registration" …, or "domestic"/"international" for a
    // list); false with `error` set for a key or a provider name that does not exist.
    bool set(const QString &key, const QString &name, QString *error);
    bool operator==(const ProviderSettings &) const = default;
};

// Which provider feeds each measure column and each deletion list, as the user's settings say
// (QSettings: "providers/<measure key>", "lists/domestic", "lists/international",
// "openpagerank/key"). The defaults are the providers that answer today; "classic" keeps a
// column on the service it was built for. Installs the live providers into the query engine,
// names each column after what it shows, and unticks a measure whose service has no host.
class ProviderChoice : public QObject
{
    Q_OBJECT

public:
    ProviderChoice(Chaxun &chaxun, ResultTable &table, FormModel &controls, SearchRequest &search,
                   QObject *parent = nullptr);
    ~ProviderChoice() override;

    // The providers a measure can have, the default first.
    static QStringList choices(const QString &measureKey, bool haveOpenPageRankKey);

    // The choices the settings hold. The defaults it used are written back, so the file shows
    // every choice; an unknown name falls back to the default.
    static ProviderSettings read(QSettings &settings);
    // The name of the user's settings file: the simulator's runs keep their own, so that they
    // never mix with real ones.
    static QString settingsName(bool onSimulator);

    // Installs the chosen providers.
    void apply(const ProviderSettings &chosen);
    void apply(QSettings &settings) { apply(read(settings)); }
    QString providerOf(int measure) const { return m_names[measure]; }
    // Whether measure m has somewhere to ask: a configured live provider, or a classic service
    // that still exists or was pointed at a host.
    bool isUsable(int measure) const;
    // The archive client the archive columns of the last apply() share, for the history chart
    // to ask without a second request; null before apply().
    std::shared_ptr<WaybackArchive> archive() const { return m_archive; }
    // The store the archive client answers from and records to (see WaybackArchive::setStore).
    void setArchiveStore(ResultStore *store, int cacheDays);
    // The history panel's captures per year come from the archive client of the time: stored,
    // kept from a run, or one request.
    void serveCaptures(RowHistorySource &history);

private:
    std::unique_ptr<MeasureProvider> make(int measure, const QString &name,
                                          const QString &openPageRankKey);
    // The registry the date columns read: 域名注册's own when it asks by the same protocol,
    // so that a name costs one request for all four columns.
    std::shared_ptr<RegistrationProvider> registryForDates(const QString &name);

    Chaxun &m_chaxun;
    ResultTable &m_table;
    FormModel &m_controls;
    SearchRequest &m_search;
    std::array<std::shared_ptr<MeasureProvider>, ResultColumn::MeasureCount> m_providers;
    std::shared_ptr<RegistrationProvider> m_datesRegistry; // when 域名注册 asks otherwise
    std::array<QString, ResultColumn::MeasureCount> m_names;
    std::shared_ptr<WaybackArchive> m_archive;
    // After the archive client: it goes first, so no answer of the client finds it gone.
    ChartCaptures m_chartCaptures{[this] { return m_archive.get(); }};
    ResultStore *m_archiveStore = nullptr;
    int m_archiveCacheDays = 0;
};
