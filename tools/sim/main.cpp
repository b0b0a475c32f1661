// quorvel-sim: every outside service of the program on one loopback port, for runs and tests
// without the internet.
#include "simserver.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The help goes through printf, so literal percent signs are written %% and the fault syntax
// enters through the one %s.
void printHelp()
{
    std::printf(
        "Usage: quorvel-sim --port N [options]\n"
        "\n"
        "Serves the program's outside services on one port, told apart by path and query:\n"
        "  /download/registar_list/{1,2,3}todayDel.txt, future{1,2}todayDel.txt\n"
        "                          the registry's deletion files (GB2312; ?crlf=1 for CR LF)\n"
        "  /quorvel/dediro.txt     the update service's version file\n"
        "  /quorvel/dediro.html    its download page\n"
        "  /backorder/backorderes.asp?...&deldate=yyyy-m-d[&Apage=N]\n"
        "                          the backorder site's search of deleted .com/.net/.org/.cc\n"
        "                          names (GB2312): ext, deldate, maxlen, keyword, tone1-3,\n"
        "                          figure, letter; 90 names a page\n"
        "  /s?wd=site%%3ADOMAIN, /s?wd=domain%%3ADOMAIN\n"
        "                          Baidu's counts of pages and links (GB2312)\n"
        "  /s?wd=WORD              Baidu's page for a word, with a suggestion (GB2312)\n"
        "  /s?wd=...&rn=10&ie=utf-8\n"
        "                          the same as Baidu answers today (UTF-8): counts as\n"
        "                          \"该网站共有 N 个网页被百度收录\" and the like, 万/亿 forms\n"
        "  /api/v1.0/getPageRank?domains[]=A&domains[]=B\n"
        "                          OpenPageRank (JSON, up to 100 names); header API-OPR: any\n"
        "                          key but \"bad\"\n"
        "  /s?q=DOMAIN             the ICP filing look-up (GB2312)\n"
        "  /search?bwm=i&p=DOMAIN  Yahoo's count of links (UTF-8)\n"
        "  /data/?cli=10&dat=snba&ver=7.0&url=DOMAIN\n"
        "                          Alexa's rank as XML (UTF-8)\n"
        "  /siteinfo/DOMAIN        Alexa's site page\n"
        "  /cgi-bin/check.cgi?area_domain=DOMAIN\n"
        "                          the registrar's 210/211 availability reply (GB2312)\n"
        "  /pr.php?id=DOMAIN       the vendor's PageRank relay\n"
        "  /search?client=navclient-auto&features=Rank:&q=info:DOMAIN&ch=SUM\n"
        "                          Google's toolbar PageRank: \"Rank_1:1:N\" when SUM is the\n"
        "                          domain's checksum, else an empty body\n"
        "  /DomainDel/[?wd=DOMAIN] the deletion look-up site (GB2312): its form, and with wd\n"
        "                          (GET or POSTed form) the name's age, dates and days left,\n"
        "                          or \"没有查询到相应的信息\" for names it does not know\n"
        "  /top-1m-id, /download/ID[/N]  Tranco's list id and its N rank,domain lines\n"
        "  /rdap/dns.json          IANA's RDAP bootstrap file, naming the registries' https\n"
        "                          servers; their answers at /com/v1/domain/NAME,\n"
        "                          /rdap/domain/NAME ... (JSON; 404 for a free name)\n"
        "  /cdx/search/cdx?url=DOMAIN&output=json&collapse=timestamp:4&showSkipCount=true...\n"
        "                          the Wayback Machine's captures per year (JSON; \"[]\" for none,\n"
        "                          403 for a blocked site)\n"
        "  WHOIS (own port)        CNNIC-format WHOIS text: \"name\\r\\n\" in, record out\n"
        "  /NMediaFile/domain_list/{1todayDel,future1todayDel,future2todayDel}.txt, "
        "/Downloads/PoolDeletingDomainsList.zip, /market/backorder/backorders.csv\n"
        "                          today's deletion lists: the registry's (UTF-8), Pool.com's and "
        "Dynadot's\n"
        "Data come from the seed and the date: the same seed and day give the same bytes.\n"
        "\n"
        "Options:\n"
        "  --port N             port to listen on; 0 picks a free one (required)\n"
        "  --whois-port N       port of the WHOIS listener; 0 picks a free one (default 0)\n"
        "  --bind ADDRESS       address to listen on (default 127.0.0.1)\n"
        "  --seed S             seed of the generated data (default 2011)\n"
        "  --date yyyy-m-d      the day the services take as today (default: the local date)\n"
        "  --version-text T     first line of the version file (default 8.8)\n"
        "  --crlf               registry files with CR LF line ends (default LF)\n"
        "  --fault RULE         switch a fault on; repeatable\n"
        "  --threads N          worker threads (default 32)\n"
        "  --keep-alive         keep idle connections open 2 s (default: close after each\n"
        "                       answer, so stopping never waits for idle clients)\n"
        "  --log                one line per request on stderr\n"
        "  --help               this text\n"
        "\n"
        "%s"
        "  Examples: --fault hang,names=abcd.cn   --fault slow,ms=500,share=0.3\n"
        "            --fault huge,bytes=100M,path=/download/\n"
        "\n"
        "Control while running (plain GET; never faulted):\n"
        "  /_sim/                 state and this list\n"
        "  /_sim/fault?mode=M[&share=F][&names=A;B][&ms=N][&bytes=N][&path=P]\n"
        "  /_sim/fault?rule=RULE  the same in --fault syntax; either replaces all faults,\n"
        "                         with &add=1 it adds one\n"
        "  /_sim/fault?clear=1    switch all faults off\n"
        "  /_sim/version?text=T   set the version file's first line\n"
        "  /_sim/date?day=yyyy-m-d | today\n"
        "\n"
        "Prints \"quorvel-sim listening on ADDRESS:PORT\" once ready, then\n"
        "\"quorvel-sim whois on ADDRESS:PORT\"; runs until SIGINT or SIGTERM.\n",
        FaultRule::syntaxHelp());
}

// Exit status 2 marks a usage error; main returns 1 when it cannot listen and 0 after help or a
// signalled stop.
[[noreturn]] void usageError(const std::string &message)
{
    std::fprintf(stderr, "quorvel-sim: %s\nTry 'quorvel-sim --help'.\n", message.c_str());
    std::exit(2);
}

// Parses a whole base-ten number or exits: errno catches overflow of long, and the end checks
// reject empty text and trailing characters such as "80x". The bounds are checked last, so
// "--threads 0" fails with the allowed range in its message.
long number(const std::string &option, const char *text, long low, long high)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end != '\0' || end == text || value < low || value > high)
        usageError(option + " wants a number from " + std::to_string(low) + " to "
                   + std::to_string(high));
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    SimConfig config;
    // -1 marks a port not given. 0 is valid and lets the server pick a free one, whose number
    // server.port() reports below.
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        // Options are read left to right; repeating any option but --fault keeps its last value.
        const std::string option = argv[i];
        // Takes the next argument as this option's value by advancing i, so the loop skips it; an
        // option last on the line without its value is a usage error.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usageError(option + " wants a value");
            return argv[++i];
        };
        // Help returns before the port check, so --help needs no --port, and the options after it
        // are not read.
        if (option == "--help" || option == "-h") {
            printHelp();
            return 0;
        } else if (option == "--port") {
            port = static_cast<int>(number(option, value(), 0, 65535));
        } else if (option == "--whois-port") {
            config.whoisPort = static_cast<int>(number(option, value(), 0, 65535));
        } else if (option == "--bind") {
            // The address is stored as given; whether it can be bound shows only when the server
            // starts.
            config.bindAddress = value();
        } else if (option == "--seed") {
            const char *text = value();
            char *end = nullptr;
            // strtoull must consume the whole text, so "12a" or an empty seed is refused.
            config.seed = std::strtoull(text, &end, 10);
            if (*end != '\0' || end == text)
                usageError("--seed wants a whole number");
        } else if (option == "--date") {
            // With M and d, months and days parse with or without a leading zero, so 2011-3-7 and
            // 2011-03-07 both work; an impossible date such as 2011-2-30 gives an invalid QDate
            // and is refused.
            config.today = QDate::fromString(QString::fromLocal8Bit(value()), u"yyyy-M-d");
            if (!config.today.isValid())
                usageError("--date wants a date as yyyy-m-d");
        } else if (option == "--version-text") {
            config.versionText = value();
        } else if (option == "--crlf") {
            config.crlf = true;
        } else if (option == "--fault") {
            std::string error;
            // Rules keep their command-line order, which matters because the first matching rule
            // decides a request.
            const auto rule = FaultRule::parse(value(), &error);
            if (!rule)
                usageError("--fault: " + error);
            config.faults.push_back(*rule);
        } else if (option == "--threads") {
            config.threads = static_cast<int>(number(option, value(), 1, 1024));
        } else if (option == "--keep-alive") {
            config.keepAlive = true;
        } else if (option == "--log") {
            config.log = true;
        } else {
            usageError("unknown option " + option);
        }
    }
    // Checked after the loop, so --port may come anywhere among the options.
    if (port < 0)
        usageError("--port is required");

    // A shell starts background jobs with SIGINT ignored, and an ignored signal never reaches
    // sigwait; a launcher must be able to stop us with either signal.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Blocked before the server's threads exist, so they inherit the mask and the signals
    // reach only the sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    SimServer server(config);
    // The message names the port asked for, which is 0 when a free one was requested.
    if (!server.start(port)) {
        std::fprintf(stderr, "quorvel-sim: cannot listen on %s:%d\n", config.bindAddress.c_str(),
                     port);
        return 1;
    }
    std::printf("quorvel-sim listening on %s:%d\n", config.bindAddress.c_str(), server.port());
    std::printf("quorvel-sim whois on %s:%d\n", config.bindAddress.c_str(), server.whoisPort());
    // stdout is fully buffered when it goes to a pipe, so without the flush a process reading
    // these lines might not see them until exit.
    std::fflush(stdout);

    int received = 0;
    // Waits for either stop signal; which one came is not used, as both stop the server the same
    // way.
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
