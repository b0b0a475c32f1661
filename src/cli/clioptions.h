#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line of quorvel-cli asks for.
struct CliOptions
{
    enum class Command { List, Measure, History };
    enum class Format { Csv, Json };

    Command command = Command::List;
    bool simulator = false;
    QString database; // empty: the user's default store
    QStringList serviceHosts; // "[key=]host:port"
    QList<QPair<QString, QString>> providers; // column (or list group) → provider name

    // list
    QString suffix; // com net org cc cn com.cn
    QString date; // today, tomorrow, yesterday or YYYY-MM-DD; empty: today
    int length = 0; // 4..8; 0 for every length
    bool letters = true; // names with letters
    bool digits = true; // names with digits
    QString keyword;

    // measure
    QStringList measures; // keys; empty: the classic measures that have somewhere to ask
    Format format = Format::Csv;
    QString file; // empty: standard input

    // history (also takes date and format)
    QString source; // empty: every list of the day
};

// Reads the arguments (the program's name first). On a usage error returns nothing with
// `error` set to a one-line message; on --help or --version returns nothing with `error`
// empty and the text to print in `information`.
std::optional<CliOptions> parseCliOptions(const QStringList &arguments, QString *error,
                                          QString *information);

// The day --date names, counted from `today`; an empty option is today. Invalid for a date
// that does not exist.
QDate dayOfDateOption(const QString &date, QDate today);

// The suffixes `list --suffix` takes, in the order of the window's suffix choices.
QStringList cliSuffixes();
