/*
 * Keeps one ResultStore for the main form and wires it in. attach() hooks a StoreRecorder to the
 * form's lists and values and hands the store to the query engine's cache and to the archive
 * client of `providers`. setCacheDays() updates both of those cache users. loadDay() puts a stored
 * list back into the main view. Every call that reaches the store first checks that open()
 * succeeded, and returns early or returns an empty result when it did not.
 */
#include "localstore.h"

#include "mainform.h"
#include "providerchoice.h"
#include "query/measureprovider.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString LocalStore::defaultPath(bool onSimulator)
{
    const QString path = ResultStore::defaultPath();
    if (!onSimulator)
        return path;
    const QFileInfo file(path);
    // The simulator's file sits in the same folder as the default store, under its own file name.
    return file.path() + u"/quorvel-simulator.sqlite"_s;
}

void LocalStore::reportWriteFailures(std::function<void(const QString &text)> report)
{
    // The connection's context is the store itself, so the report stays connected for as long as
    // the store exists.
    QObject::connect(&m_store, &ResultStore::writeFailed, &m_store, std::move(report));
}

bool LocalStore::open(const QString &path)
{
    return m_store.open(path);
}

void LocalStore::attach(MainForm &form, int cacheDays, ProviderChoice *providers)
{
    if (!m_store.isOpen())
        return;
    m_providers = providers;
    if (m_providers)
        m_providers->setArchiveStore(&m_store, cacheDays);
    Chaxun &chaxun = form.chaxun();
    m_recorder = std::make_unique<StoreRecorder>(
        m_store, form.table(), chaxun, form.search(), form.controls(),
        [&chaxun](int measure) { return chaxun.providerName(measure); }, &QDate::currentDate);
    chaxun.setCache(&m_store, cacheDays);
}

void LocalStore::setCacheDays(MainForm &form, int cacheDays)
{
    if (!m_store.isOpen())
        return;
    form.chaxun().setCache(&m_store, cacheDays);
    if (m_providers)
        m_providers->setArchiveStore(&m_store, cacheDays);
}

QList<StoredDay> LocalStore::days()
{
    return m_store.isOpen() ? m_store.days() : QList<StoredDay>();
}

int LocalStore::loadDay(MainForm &form, const StoredDay &day)
{
    if (!m_store.isOpen())
        return 0;
    ResultTable &table = form.table();
    table.ShowMainView();
    // Pausing the recorder keeps the rows read back from the store from being written to it again
    // as new records; without attach() there is no recorder to pause.
    if (m_recorder)
        m_recorder->setPaused(true);
    const int rows = m_store.loadDay(table, ResultView::Main, day.day, day.source, MeasureKey::All);
    if (m_recorder)
        m_recorder->setPaused(false);
    return rows;
}

QString LocalStore::describe(const StoredDay &day)
{
    return u"%1  %2  %3 个"_s.arg(day.day.toString(Qt::ISODate), day.source).arg(day.count);
}
