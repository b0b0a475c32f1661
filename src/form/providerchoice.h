#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class Chaxun;
class FormModel;
class MeasureProvider;
class QSettings;
class ResultTable;
class SearchRequest;

// Which provider feeds each measure column and each deletion list, as the user's settings say
// (QSettings: "providers/<measure key>", "lists/domestic", "lists/international",
// "openpagerank/key"). The defaults are the providers that answer today; "classic" keeps a
// column on the service it was built for. Installs the live providers into the query engine,
// names each column after what it shows, and unticks a measure whose service has no host.
class ProviderChoice : public QObject
{
    Q_OBJECT

public:
    ProviderChoice(Chaxun &chaxun, ResultTable &table, FormModel &controls,
                   SearchRequest &search, QObject *parent = nullptr);
    ~ProviderChoice() override;

    // The providers a measure can have, the default first.
    static QStringList choices(const QString &measureKey, bool haveOpenPageRankKey);

    // Reads the settings (writing the defaults it used back, so the file shows every choice)
    // and applies them. An unknown name falls back to the default.
    void apply(QSettings &settings);
    QString providerOf(int measure) const { return m_names[measure]; }

private:
    std::unique_ptr<MeasureProvider> make(int measure, const QString &name,
                                          const QString &openPageRankKey);

    Chaxun &m_chaxun;
    ResultTable &m_table;
    FormModel &m_controls;
    SearchRequest &m_search;
    std::array<std::unique_ptr<MeasureProvider>, 8> m_providers;
    std::array<QString, 8> m_names;
};
