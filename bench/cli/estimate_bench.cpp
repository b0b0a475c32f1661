// How true the status line's "约剩" is: `quorvel-cli measure --measures archive_count` over 40
// names at the archive's default pace (about 24 requests a minute) against the simulator, on the
// command's own code path. When a quarter, a half and three quarters of the names are in, the
// time left the status line would show is added to the time gone, and set against the time the
// run really took.
//
// Counters: error_at_25/50/75_pct, |predicted − actual| / actual; run_s, the run's length.
//
//   estimate_bench
#include "cli/clisession.h"
#include "cli/measurecommand.h"
#include "form/mainform.h"
#include "platform/httprequest.h"
#include "query/chaxun.h"
#include "simserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Names = 40;

void BM_EstimateAtDefaultPacing(benchmark::State &state)
{
    QStandardPaths::setTestModeEnabled(true);
    SimServer sim;
    sim.start(0);
    QTemporaryDir folder;
    const QString file = folder.filePath(u"names.txt"_s);
    {
        QStringList names;
        for (int i = 0; i < Names; ++i)
            names.append(u"drop%1name.com"_s.arg(i, 3, 10, QChar(u'0')));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(names.join(u'\n').toUtf8());
    }
    CliOptions options;
    options.command = CliOptions::Command::Measure;
    options.serviceHosts
        = {u"127.0.0.1:%1"_s.arg(sim.port()), u"whois=127.0.0.1:%1"_s.arg(sim.whoisPort())};
    options.measures = {u"archive_count"_s};
    options.file = file;
    options.database = folder.filePath(u"store.sqlite"_s); // empty: nothing from the cache

    double errors[3] = {};
    double runSeconds = 0;
    for (auto _ : state) {
        CliSession session;
        QString error;
        bool usage = false;
        if (!session.open(options, &error, &usage)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        QElapsedTimer clock;
        qint64 predicted[3] = {};
        int done = 0;
        QObject::connect(&session.form().chaxun(), &Chaxun::measured, [&](int, RowId, auto, bool) {
            ++done;
            for (int q = 0; q < 3; ++q) {
                if (done == Names * (q + 1) / 4) {
                    const std::optional<qint64> left = session.form().statusLine().timeLeftMs();
                    predicted[q] = clock.elapsed() + left.value_or(-1'000'000);
                }
            }
        });
        std::FILE *out = std::fopen("/dev/null", "w");
        clock.start();
        const int status = runMeasureCommand(session, options, out);
        const qint64 actual = clock.elapsed();
        std::fclose(out);
        if (status != 0)
            state.SkipWithError("the run did not complete");
        runSeconds = actual / 1000.0;
        for (int q = 0; q < 3; ++q)
            errors[q] = std::abs(double(predicted[q] - actual)) / double(actual);
    }
    HttpRequest::networkAccessManager()->clearConnectionCache();
    sim.stop();
    state.counters["error_at_25_pct"] = errors[0];
    state.counters["error_at_50_pct"] = errors[1];
    state.counters["error_at_75_pct"] = errors[2];
    state.counters["run_s"] = runSeconds;
}
BENCHMARK(BM_EstimateAtDefaultPacing)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
