/*
 * Turns quorvel-cli's arguments into a CliOptions value. parseCliOptions registers every option on
 * one QCommandLineParser and takes the first positional argument as the command. It then rejects
 * any option that belongs to another command and hands the parser to that command's reader before
 * filling the shared fields. Each failure stops at the first problem, writes a one-line message to
 * error and returns nothing; help and version also return nothing, with their text in information.
 * dayOfDateOption turns an accepted --date value into a day counted from a given today.
 */
#include "clioptions.h"

#include "fetch/servicetable.h"
#include "query/measureprovider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption
    Simulator(u"simulator"_s,
              u"Start the bundled service simulator and point every service at it."_s);
// Repeatable. parseCliOptions splits each value at its first '=' and trims both sides.
const QCommandLineOption Provider(
    u"provider"_s,
    u"Feed a column (or the domestic/international list) from a provider for this run: rdap, "
    "whois, tranco, baidu, openpagerank, classic; cnnic, pool, dynadot for lists."_s,
    u"column=name"_s);
const QCommandLineOption Suffix(u"suffix"_s, u"list: com, net, org, cc, cn or com.cn."_s,
                                u"suffix"_s);
const QCommandLineOption
    Date(u"date"_s, u"list: today (default), tomorrow, yesterday or YYYY-MM-DD."_s, u"day"_s);
// Any value other than all must be an integer from 4 to 8, checked in readListOptions.
const QCommandLineOption Length(u"length"_s, u"list: 4 to 8, or all (default)."_s, u"n"_s);
const QCommandLineOption NoLetters(u"no-letters"_s, u"list: only names without letters."_s);
const QCommandLineOption NoDigits(u"no-digits"_s, u"list: only names without digits."_s);
const QCommandLineOption Keyword(u"keyword"_s, u"list: only names containing this text."_s,
                                 u"text"_s);
const QCommandLineOption
    Measures(u"measures"_s,
             u"measure: keys separated by commas (default: every measure that has a service)."_s,
             u"keys"_s);
const QCommandLineOption Format(u"format"_s, u"measure, history: csv (default) or json."_s,
                                u"format"_s);
const QCommandLineOption Source(u"source"_s,
                                u"history: one list of the day (cnnic, pool, dynadot, classic, "
                                "import); default: every list of the day."_s,
                                u"list"_s);
const QCommandLineOption Database(u"db"_s,
                                  u"The local store (default: the window's, in the user's data "
                                  "folder; the simulator's own with --simulator)."_s,
                                  u"path"_s);

// Options only one command takes; parseCliOptions combines these lists to reject an option given
// to the wrong command. Date and Format are shared, so they sit in none of them.
const QList<QCommandLineOption> ListOnly = {Suffix, Length, NoLetters, NoDigits, Keyword};
const QList<QCommandLineOption> MeasureOnly = {Measures};
const QList<QCommandLineOption> HistoryOnly = {Source};

// The fixed command summary is followed by the keys from MeasureKey::All and the service keys,
// both read at run time, so new keys show up in the help without editing this text.
QString description()
{
    return u"Lists the domain names deleted on a day, or measures names read from a file or "
           "standard input.\n\n"
           "Commands:\n"
           "  list --suffix S [--date D] [--length N|all] [--no-letters] [--no-digits] "
           "[--keyword T]\n"
           "      prints the listed names, one a line.\n"
           "  measure [--measures KEY,...] [--format csv|json] [FILE]\n"
           "      measures the names of FILE (or standard input), one a line; without\n"
           "      --measures, the eight classic columns that have a service.\n"
           "  history [--date D] [--source LIST] [--format csv|json]\n"
           "      prints a stored day's lists with every value kept.\n\n"
           "Measure keys: "_s
        + MeasureKey::All.join(u", "_s) + u"\nService keys for --service-host: "_s +
        [] {
            QStringList keys;
            for (Service service : ServiceTable::services())
                keys.append(ServiceTable::key(service));
            return keys.join(u' ');
        }()
        + u"\n\nExit status: 0 when the run completed (failed cells are in the data), 1 when "
          "nothing could run or a list came incomplete, 2 on a usage error."_s;
}

// Reports the first set option in list order, by its first name; every option here has exactly
// one. name is left untouched when no option is set.
bool usedAnyOf(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
               QString *name)
{
    for (const QCommandLineOption &option : options) {
        if (parser.isSet(option)) {
            *name = option.names().constFirst();
            return true;
        }
    }
    return false;
}

// The raw value is stored first so the error can quote it; empty means today. The pattern checks
// shape only, so four, two and two digits naming a month or day that cannot exist pass here and
// become an invalid QDate in dayOfDateOption.
bool readDate(const QCommandLineParser &parser, CliOptions &options, QString *error)
{
    options.date = parser.value(Date);
    static const QRegularExpression isoDate(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (options.date.isEmpty()
        || QStringList{u"today"_s, u"tomorrow"_s, u"yesterday"_s}.contains(options.date)
        || isoDate.match(options.date).hasMatch())
        return true;
    *error
        = u"--date takes today, tomorrow, yesterday or YYYY-MM-DD, not \"%1\""_s.arg(options.date);
    return false;
}

// Only json changes the Csv default; csv or an empty value keeps it. Matching is case-sensitive,
// so CSV is rejected.
bool readFormat(const QCommandLineParser &parser, CliOptions &options, QString *error)
{
    const QString format = parser.value(Format);
    if (format == u"json"_s)
        options.format = CliOptions::Format::Json;
    else if (!format.isEmpty() && format != u"csv"_s) {
        *error = u"--format takes csv or json, not \"%1\""_s.arg(format);
        return false;
    }
    return true;
}

// The source is stored as given and not checked against the list names.
bool readHistoryOptions(const QCommandLineParser &parser, CliOptions &options, QString *error)
{
    options.source = parser.value(Source);
    return readDate(parser, options, error) && readFormat(parser, options, error);
}

bool readListOptions(const QCommandLineParser &parser, CliOptions &options, QString *error)
{
    // The suffix is lowercased before the check, so COM is accepted as com.
    options.suffix = parser.value(Suffix).toLower();
    if (!cliSuffixes().contains(options.suffix)) {
        *error = options.suffix.isEmpty()
            ? u"list needs --suffix (one of: %1)"_s.arg(cliSuffixes().join(u", "_s))
            : u"unknown suffix \"%1\" (one of: %2)"_s.arg(options.suffix,
                                                          cliSuffixes().join(u", "_s));
        return false;
    }
    if (!readDate(parser, options, error))
        return false;
    // Left unset or given as all, length stays 0, meaning every length. For example, --length 9
    // converts to 9, fails the range check and is quoted in the error, while --length x fails
    // toInt.
    if (parser.isSet(Length) && parser.value(Length) != u"all"_s) {
        bool number = false;
        options.length = parser.value(Length).toInt(&number);
        if (!number || options.length < 4 || options.length > 8) {
            *error = u"--length takes 4 to 8 or all, not \"%1\""_s.arg(parser.value(Length));
            return false;
        }
    }
    options.letters = !parser.isSet(NoLetters);
    options.digits = !parser.isSet(NoDigits);
    if (!options.letters && !options.digits) {
        *error = u"--no-letters and --no-digits together leave no name"_s;
        return false;
    }
    options.keyword = parser.value(Keyword);
    return true;
}

// Keys are split at commas, trimmed, checked, and kept once each in first-seen order: if a and b
// are known keys, "a, b,a" gives a then b. A value with no key, such as ",", is an error, whereas
// leaving out --measures keeps the list empty so the default applies.
bool readMeasureOptions(const QCommandLineParser &parser, CliOptions &options, QString *error)
{
    if (parser.isSet(Measures)) {
        for (const QString &key : parser.value(Measures).split(u',', Qt::SkipEmptyParts)) {
            const QString trimmed = key.trimmed();
            if (!MeasureKey::All.contains(trimmed)) {
                *error = u"unknown measure \"%1\" (one of: %2)"_s.arg(
                    trimmed, MeasureKey::All.join(u", "_s));
                return false;
            }
            if (!options.measures.contains(trimmed))
                options.measures.append(trimmed);
        }
        if (options.measures.isEmpty()) {
            *error = u"--measures names no measure"_s;
            return false;
        }
    }
    if (!readFormat(parser, options, error))
        return false;
    const QStringList positional = parser.positionalArguments();
    // The command itself sits at index 0, so more than two positional arguments means more than
    // one file. value(1) is empty when no file is given, which selects standard input.
    if (positional.size() > 2) {
        *error = u"measure takes at most one file"_s;
        return false;
    }
    options.file = positional.value(1);
    return true;
}

} // namespace

QDate dayOfDateOption(const QString &date, QDate today)
{
    if (date.isEmpty() || date == u"today"_s)
        return today;
    if (date == u"tomorrow"_s)
        return today.addDays(1);
    if (date == u"yesterday"_s)
        return today.addDays(-1);
    return QDate::fromString(date, Qt::ISODate);
}

// A fresh list on each call; error messages list the suffixes in this same order.
QStringList cliSuffixes()
{
    return {u"com"_s, u"net"_s, u"org"_s, u"cc"_s, u"cn"_s, u"com.cn"_s};
}

std::optional<CliOptions> parseCliOptions(const QStringList &arguments, QString *error,
                                          QString *information)
{
    // Both out-texts are cleared first, so returning nothing with an empty error means help or
    // version.
    error->clear();
    information->clear();
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions(
        {Simulator, ServiceTable::commandLineOption(), Provider, Database, Date, Format});
    parser.addOptions(ListOnly);
    parser.addOptions(MeasureOnly);
    parser.addOptions(HistoryOnly);
    parser.addPositionalArgument(u"command"_s, u"list, measure or history"_s);

    // parse is used instead of process, so the parser never prints or exits on its own; problems
    // such as unknown options come back as errorText.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        *information = parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        *information = u"quorvel-cli "_s + QCoreApplication::applicationVersion() + u'\n';
        return std::nullopt;
    }

    CliOptions options;
    const QString command = parser.positionalArguments().value(0);
    QString misplaced;
    // Each command's own options, and the shared ones it does not take.
    const QList<QCommandLineOption> notForList = MeasureOnly + HistoryOnly + QList{Format};
    const QList<QCommandLineOption> notForMeasure = ListOnly + HistoryOnly + QList{Date};
    const QList<QCommandLineOption> notForHistory = ListOnly + MeasureOnly;
    if (command == u"list"_s) {
        options.command = CliOptions::Command::List;
        // misplaced stays empty when only the positional count fails, and that picks the "takes no
        // file" message.
        if (usedAnyOf(parser, notForList, &misplaced) || parser.positionalArguments().size() > 1) {
            *error = misplaced.isEmpty() ? u"list takes no file"_s
                                         : u"list does not take --%1"_s.arg(misplaced);
            return std::nullopt;
        }
        if (!readListOptions(parser, options, error))
            return std::nullopt;
    } else if (command == u"measure"_s) {
        options.command = CliOptions::Command::Measure;
        // No positional check here: readMeasureOptions accepts one file.
        if (usedAnyOf(parser, notForMeasure, &misplaced)) {
            *error = u"measure does not take --%1"_s.arg(misplaced);
            return std::nullopt;
        }
        if (!readMeasureOptions(parser, options, error))
            return std::nullopt;
    } else if (command == u"history"_s) {
        options.command = CliOptions::Command::History;
        if (usedAnyOf(parser, notForHistory, &misplaced)
            || parser.positionalArguments().size() > 1) {
            *error = misplaced.isEmpty() ? u"history takes no file"_s
                                         : u"history does not take --%1"_s.arg(misplaced);
            return std::nullopt;
        }
        if (!readHistoryOptions(parser, options, error))
            return std::nullopt;
    } else {
        *error = command.isEmpty()
            ? u"no command: list, measure or history (see --help)"_s
            : u"unknown command \"%1\": list, measure or history"_s.arg(command);
        return std::nullopt;
    }

    // These are read only after the command-specific checks pass, and they apply to every command.
    options.simulator = parser.isSet(Simulator);
    options.database = parser.value(Database);
    options.serviceHosts = parser.values(ServiceTable::commandLineOption());
    for (const QString &choice : parser.values(Provider)) {
        // For example, "col = whois" has its '=' at index 4 and yields col and whois after
        // trimming. "=x", with '=' at index 0, and "col=", with '=' last, are rejected.
        const qsizetype equals = choice.indexOf(u'=');
        if (equals <= 0 || equals == choice.size() - 1) {
            *error = u"--provider takes column=name, not \"%1\""_s.arg(choice);
            return std::nullopt;
        }
        options.providers.append({choice.left(equals).trimmed(), choice.mid(equals + 1).trimmed()});
    }
    return options;
}
