// Soak and hostile-input runs of the real window (offscreen) against loopback services:
//   quorvel-soak query [ROWS]       ROWS names (5000) imported, all eight measures queried
//                                   against the simulator with about 30 % of answers faulty
//   quorvel-soak import [LINES]     LINES lines (1000000) of hostile text through the import box:
//                                   one in a hundred 10 KB long, control characters, binary
//                                   garbage, Chinese names
//   quorvel-soak deletion [MB]      an MB-megabyte (50) deletion file through the .cn search and
//                                   through the collector; also one just under the fetch limit
// Each prints wall time, resident memory and the longest event-loop stall, and exits non-zero
// when a check fails.
#include "droplist.h"
#include "loopbackserver.h"
#include "simserver.h"

#include "fetch/servicetable.h"
#include "model/domainlines.h"
#include "platform/charsetconverter.h"
#include "platform/recorders.h"
#include "query/chaxun.h"
#include "query/przhihuoqu.h"
#include "query/yinqin.h"
#include "sources/deletionfile.h"
#include "sources/searchpanel.h"
#include "window/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2011, 8, 19);

// Resident and peak resident memory of this process in MB, from /proc.
double memoryMb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Records the longest time the event loop went without serving a 1 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start(1);
    }
    qint64 longestMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the event loop until done() holds or the limit passes; false on the limit.
bool waitFor(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct Window
{
    explicit Window(const QString &serviceHost)
    {
        ServiceTable::applyOverride(serviceHost);
        window.open({});
        waitFor([this] { return form.control(u"Command2"_s)->isEnabled(); }, 10000);
    }
    ~Window()
    {
        boxes.setNextAnswer(MessageBoxes::Answer::Ok);
        window.close();
        ServiceTable::reset();
    }

    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form{Desktop{boxes, clipboard, opener}, [] { return Today; }};
    Form1 window{form};
};

void report(const char *what, double value, const char *unit)
{
    std::printf("%-44s %12.1f %s\n", what, value, unit);
    std::fflush(stdout);
}

int failures = 0;

void fail(const QString &what)
{
    if (++failures <= 20)
        std::printf("FAIL: %s\n", qPrintable(what));
}

// ---- query soak ---------------------------------------------------------------------------

// What each measure column may hold once its parser has run on any answer at all.
const QRegularExpression &allowedCell(int measure)
{
    static const QRegularExpression patterns[Chaxun::ClassicCount] = {
        QRegularExpression(u"^(\\d+|X)$"_s), // Baidu index
        QRegularExpression(u"^(\\d+|X)$"_s), // Baidu links
        QRegularExpression(u"^\\d{1,2}$"_s), // PageRank: the rank or 0
        QRegularExpression(u"^(\\d+|X)$"_s), // Yahoo links
        QRegularExpression(u"^(\\d+|X)$"_s), // Alexa rank
        QRegularExpression(u"^(可注册|已被注册|X)$"_s),
        QRegularExpression(u"^(X|无|[^<>\\s]*-[^<>\\s]*)$"_s), // a filing number has a "-"
        QRegularExpression(u"^(无|[^<>\\s]{2,5})$"_s), // a short word or none
    };
    return patterns[measure];
}

const QString MissingValue[Chaxun::ClassicCount]
    = {u"X"_s, u"X"_s, u"0"_s, u"X"_s, u"X"_s, u"X"_s, u"X"_s, u"无"_s};

// The cell a fault-free answer gives, read straight from the simulator with the engine's parsers.
QString expectedCell(httplib::Client &client, int measure, const QString &domain)
{
    if (measure == 2) {
        if (!przhihuoqu::IsHostName(domain))
            return u"0"_s;
        // An unranked name's empty reply fails, faults or not.
        const Outcome<QString> found = przhihuoqu::LookupPageRank(domain);
        if (found.isFailure())
            return MeasureValue::failedText();
        bool ok = false;
        const int rank = found.value().toInt(&ok);
        return QString::number(ok ? rank : 0);
    }
    const QUrl url(Chaxun::requestUrl(measure, domain));
    const auto answer
        = client.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                         .toStdString());
    const QByteArray bytes = answer ? QByteArray::fromStdString(answer->body) : QByteArray();
    const bool utf8 = measure == 3 || measure == 4;
    const QString page = CharsetConverter::toText(bytes, utf8 ? u"utf-8"_s : u"gb2312"_s);
    switch (measure) {
    case 0:
    case 1:
        return yinqin::ParseBaiduCount(page);
    case 3:
        return yinqin::ParseYahooCount(page);
    case 4:
        return yinqin::ParseAlexaRank(page);
    case 5:
        return yinqin::ParseRegistration(page);
    case 6:
        return yinqin::ParseFilingNumber(page);
    default: {
        const QString word = yinqin::ParseRelatedWord(page).trimmed();
        return word.size() >= 2 && word.size() < 6 ? word : u"无"_s;
    }
    }
}

int querySoak(int rows)
{
    SimConfig config;
    config.today = Today;
    SimServer sim(config);
    if (!sim.start(0))
        return 2;
    // First matching rule wins, so the shares compound to about 31 % of all answers. Hangs
    // are rare: each holds its measure for the engine's full 10 s.
    std::vector<FaultRule> rules;
    for (const char *rule : {"slow,share=0.10,ms=300", "reset,share=0.06", "empty,share=0.05",
                             "twobytes,share=0.05", "garbled,share=0.05", "notfound,share=0.03",
                             "huge,share=0.02,bytes=5M", "hang,share=0.001"})
        rules.push_back(*FaultRule::parse(rule));
    sim.faults().set(rules);

    const double rssStart = memoryMb("VmRSS:");
    Window w(u"127.0.0.1:"_s + QString::number(sim.port()));
    const double rssOpen = memoryMb("VmRSS:");

    QStringList names;
    for (const DropName &name : *sim.data().dropNames(Today)) {
        if (names.size() == rows)
            break;
        names.append(name.domain());
    }
    for (int i = 0; names.size() < rows; ++i) // a short list is topped up with .cn names
        names.append(u"soak%1.cn"_s.arg(i));
    FormModel &controls = w.form.controls();
    controls.control(u"Command8"_s)->click();
    controls.control(u"Text4"_s)->setText(names.join(u"\r\n"_s));
    controls.control(u"Command14"_s)->click();
    ResultTable &table = w.form.table();
    if (table.RowCount(ResultView::Main) != rows)
        fail(u"imported %1 rows of %2"_s.arg(table.RowCount(ResultView::Main)).arg(rows));

    QElapsedTimer wall;
    wall.start();
    StallMeter stalls;
    controls.control(u"Command5"_s)->click();
    const bool finished = waitFor([&] { return !w.form.chaxun().isQuerying(); }, 3600 * 1000);
    const double seconds = wall.elapsed() / 1000.0;
    const qint64 stall = stalls.longestMs();
    if (!finished)
        fail(u"the run did not finish within an hour"_s);

    // Every cell a value its parser can give; the rows in their imported order.
    for (int row = 1; row <= table.RowCount(ResultView::Main); ++row) {
        if (table.Cell(ResultView::Main, row, ResultColumn::Domain) != names.value(row - 1))
            fail(u"row %1 holds %2"_s.arg(row).arg(table.Cell(ResultView::Main, row, 1)));
        for (int m = 0; m < Chaxun::ClassicCount; ++m) {
            const QString cell = table.Cell(ResultView::Main, row, ResultColumn::FirstMeasure + m);
            if (table.isFailed(ResultView::Main, row, ResultColumn::FirstMeasure + m))
                continue; // a faulty answer, shown as "失败" with its cause
            if (!allowedCell(m).match(cell).hasMatch())
                fail(u"row %1 measure %2: \"%3\""_s.arg(row).arg(m).arg(cell));
        }
    }
    // No measure in another domain's row: a sampled cell is the value the simulator gives that
    // very domain, or a failure where the answer was faulty (never the measure's missing value).
    sim.faults().clear();
    httplib::Client client("127.0.0.1", sim.port());
    int sampled = 0, same = 0, faulty = 0, valued = 0;
    for (int row = 1; row <= table.RowCount(ResultView::Main); row += 10) {
        const QString domain = table.Cell(ResultView::Main, row, ResultColumn::Domain);
        for (int m = 0; m < Chaxun::ClassicCount; ++m) {
            const QString cell = table.Cell(ResultView::Main, row, ResultColumn::FirstMeasure + m);
            const QString expected = expectedCell(client, m, domain);
            ++sampled;
            if (cell == expected) {
                ++same;
                valued += cell != MissingValue[m];
            } else if (table.isFailed(ResultView::Main, row, ResultColumn::FirstMeasure + m)) {
                ++faulty;
            } else
                fail(u"row %1 (%2) measure %3: \"%4\", the domain's value is \"%5\""_s.arg(row)
                         .arg(domain)
                         .arg(m)
                         .arg(cell, expected));
        }
    }

    std::printf("query soak: %d rows, 8 measures, ~31 %% of answers faulty\n", rows);
    report("wall time of the run", seconds, "s");
    report("longest event-loop stall", double(stall), "ms");
    report("resident memory before the window", rssStart, "MB");
    report("resident memory with the window open", rssOpen, "MB");
    report("resident memory at the end", memoryMb("VmRSS:"), "MB");
    report("peak resident memory", memoryMb("VmHWM:"), "MB");
    report("sampled cells", sampled, "");
    report("  equal to the domain's own value", same, "");
    report("    of which a value, not the missing one", valued, "");
    report("  a failure (失败) where the answer was faulty", faulty, "");
    return failures ? 1 : 0;
}

// ---- hostile import -----------------------------------------------------------------------

QString hostileLine(QRandomGenerator &random, qint64 index)
{
    if (index % 100 == 0) { // 10 KB of letters
        QString line(10 * 1024, u'a');
        line[int(random.bounded(10 * 1024))] = u'.';
        return line;
    }
    switch (index % 10) {
    case 1: { // control characters, CR and LF alone included
        QString line;
        for (int i = 0; i < 40; ++i)
            line += QChar(char16_t(random.bounded(32)));
        return line;
    }
    case 2: { // binary garbage as it comes out of a lenient decoder
        QByteArray bytes(64, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        return QString::fromUtf8(bytes).remove(u"\r\n"_s);
    }
    case 3:
        return u"中文域名%1.中国"_s.arg(index);
    case 4:
        return u"北京%1.cn"_s.arg(index);
    default:
        return u"name%1.com"_s.arg(index);
    }
}

int importSoak(qint64 lines)
{
    QRandomGenerator random(2011);
    QString text;
    for (qint64 i = 0; i < lines; ++i) {
        text += hostileLine(random, i);
        text += u"\r\n"_s;
    }
    // Rows are the names the import's cleaning keeps.
    DomainLines kept;
    kept.addText(text);
    const qint64 expectedRows = kept.domains().size();
    const double textMb = double(text.size()) * 2 / 1024 / 1024;
    const double rssStart = memoryMb("VmRSS:");
    Window w(u"127.0.0.1:1"_s);
    FormModel &controls = w.form.controls();
    controls.control(u"Command8"_s)->click();

    QElapsedTimer wall;
    wall.start();
    StallMeter stalls;
    controls.control(u"Text4"_s)->setText(text);
    const double intoBox = wall.elapsed() / 1000.0;
    controls.control(u"Command14"_s)->click();
    waitFor([] { return false; }, 200); // let the views catch up
    const double seconds = wall.elapsed() / 1000.0;
    const qint64 stall = stalls.longestMs();

    // One more character typed into the full box, as the user would after a paste.
    auto *box = w.window.findChild<QPlainTextEdit *>(u"Text4"_s);
    QElapsedTimer typing;
    typing.start();
    if (box)
        box->insertPlainText(u"x"_s);
    const double oneKey = typing.elapsed() / 1000.0;

    const int rows = w.form.table().RowCount(ResultView::Main);
    if (rows != expectedRows)
        fail(u"%1 rows for %2 names"_s.arg(rows).arg(expectedRows));
    std::printf("hostile import: %lld lines, %.0f MB of text, %d rows\n", lines, textMb, rows);
    report("text into the import box", intoBox, "s");
    report("import to rows, views updated", seconds, "s");
    report("one character typed into the full box", oneKey, "s");
    report("longest event-loop stall", double(stall), "ms");
    report("resident memory before the window", rssStart, "MB");
    report("resident memory at the end", memoryMb("VmRSS:"), "MB");
    report("peak resident memory", memoryMb("VmHWM:"), "MB");
    return failures ? 1 : 0;
}

// ---- hostile deletion file ----------------------------------------------------------------

// A deletion file of about `bytes` bytes in GB2312: a header, then names of every kind, one
// in twenty in brackets, with long junk lines and Chinese names between.
QByteArray deletionFile(qint64 bytes, qint64 *cnLines)
{
    QRandomGenerator random(2011);
    QString text = u"中国互联网络信息中心 CN域名删除列表\r\n删除日期：2011-08-19\r\n\r\n"_s;
    QStringEncoder encoder("GB18030");
    QByteArray file = encoder.encode(text);
    *cnLines = 0;
    for (qint64 i = 0; file.size() < bytes; ++i) {
        QString line;
        switch (i % 20) {
        case 0:
            line = u"[b%1.cn]"_s.arg(i);
            ++*cnLines;
            break;
        case 1:
            line = QString(2000, u'x');
            break;
        case 2:
            line = u"中文%1.cn"_s.arg(i);
            ++*cnLines;
            break;
        case 3:
            line = u"n%1.net.cn"_s.arg(i);
            break;
        default:
            line = QString::number(random.generate(), 36) + (i % 2 ? u".cn"_s : u".com.cn"_s);
            ++*cnLines;
        }
        file += encoder.encode(line + u"\r\n"_s);
    }
    return file;
}

int deletionRun(qint64 megabytes)
{
    LoopbackServer server;
    std::string body;
    server.get("/download/registar_list/1todayDel.txt",
               [&body](const httplib::Request &, httplib::Response &response) {
                   response.set_content(body, "text/plain");
               });
    // The client offers brotli; compressing 50 MB would time the server, not the program.
    server.server().set_pre_routing_handler(
        [](const httplib::Request &request, httplib::Response &) {
            const_cast<httplib::Request &>(request).headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.start();
    Window w(u"registry=127.0.0.1:"_s + QString::number(server.port()));
    // The registry's classic daily file is the one this run serves.
    w.form.search().setListProvider(ListGroup::Domestic, ListProvider::Classic);
    FormModel &controls = w.form.controls();
    const auto search = [&](qint64 bytes, const char *label) {
        qint64 cnLines = 0;
        body = deletionFile(bytes, &cnLines).toStdString();
        controls.control(u"Option2"_s, SearchPanel::Cn)->click();
        controls.control(u"Combo1"_s)->setText(u"今天删除"_s);
        w.form.table().Clear(ResultView::Main);
        QElapsedTimer wall;
        wall.start();
        StallMeter stalls;
        controls.control(u"command1"_s)->click();
        const bool done = waitFor([&] { return !w.form.search().isSearching(); }, 120 * 1000);
        const int rows = w.form.table().RowCount(ResultView::Main);
        std::printf("%s: %.1f MB file, %lld .cn lines, %d rows listed%s\n", label,
                    double(body.size()) / 1024 / 1024, cnLines, rows,
                    done ? "" : " (did not finish in 120 s)");
        report("  search through the fetch path", wall.elapsed() / 1000.0, "s");
        report("  longest event-loop stall", double(stalls.longestMs()), "ms");
        report("  resident memory after it", memoryMb("VmRSS:"), "MB");
        return rows;
    };

    // Over the fetch limit of 32 MiB (whatever size was asked for the rest): the answer is
    // refused and nothing is listed.
    if (search(std::max<qint64>(megabytes, 33) << 20, "deletion file over the limit") != 0)
        fail(u"a file over the fetch limit listed names"_s);
    // Just under it: the largest file that is read.
    if (search(31ll << 20, "deletion file under the limit") == 0)
        fail(u"a file under the fetch limit listed nothing"_s);

    // The collector and the screen straight on the whole text.
    qint64 cnLines = 0;
    const QString text
        = CharsetConverter::toText(deletionFile(megabytes << 20, &cnLines), u"gb2312"_s);
    body.clear();
    QElapsedTimer wall;
    wall.start();
    const qsizetype candidates = DeletionFile::collectCandidates(text).size();
    const double collect = wall.elapsed() / 1000.0;
    SearchPanel panel(controls);
    qsizetype kept = 0;
    wall.restart();
    DeletionFile::screenFile(text, panel, [&kept](QStringView) { ++kept; });
    std::printf("collector on %lld MB of text: %lld candidates, %lld kept\n", megabytes,
                qint64(candidates), qint64(kept));
    report("  collect", collect, "s");
    report("  screen as read", wall.elapsed() / 1000.0, "s");

    // Degenerate files of the same size: one line without an end, and line ends only.
    const qint64 chars = megabytes << 20;
    for (const auto &[label, degenerate] :
         {std::pair<const char *, QString>{"one line", QString(chars - 3, u'a') + u".cn"_s},
          std::pair<const char *, QString>{"empty lines", QString(chars, u'\n')}}) {
        wall.restart();
        const qsizetype found = DeletionFile::collectCandidates(degenerate).size();
        std::printf("collector on %lld MB of %s: %lld candidates\n", megabytes, label,
                    qint64(found));
        report("  collect", wall.elapsed() / 1000.0, "s");
    }
    report("peak resident memory", memoryMb("VmHWM:"), "MB");
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const qint64 count = args.value(2).toLongLong();
    if (mode == u"query")
        return querySoak(count > 0 ? int(count) : 5000);
    if (mode == u"import")
        return importSoak(count > 0 ? count : 1000000);
    if (mode == u"deletion")
        return deletionRun(count > 0 ? count : 50);
    std::fprintf(stderr, "usage: quorvel-soak query [ROWS] | import [LINES] | deletion [MB]\n");
    return 2;
}
