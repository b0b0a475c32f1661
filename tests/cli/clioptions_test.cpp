/*
 * Tests the command-line parser and the --date matching used by list. Every parse goes through a
 * helper that puts the program name first, as in a real argument vector, and discards the
 * information text. The cases cover usage errors, a full reading of both commands' options, help
 * and version output, and how a --date value picks one entry from a list's date choices.
 */
#include "cli/clioptions.h"
#include "cli/listcommand.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The information text is dropped here; only the help and version test reads it, and it calls
// parseCliOptions directly.
std::optional<CliOptions> parse(const QStringList &arguments, QString *error)
{
    QString information;
    return parseCliOptions(QStringList{u"quorvel-cli"_s} + arguments, error, &information);
}

TEST(CliOptions, UsageErrorsGiveOneLineAndNoOptions)
{
    // Among the rejects are no command, an unknown command, list without --suffix or with the
    // suffix info, a length of 3 or a non-number, a date not in year-month-day form, both letters
    // and digits turned off, json for list, a file given to list, an unknown measure key, a bare
    // comma, two files, and a --provider value with no group or no name before the equals sign.
    const QList<QStringList> wrong = {
        {},
        {u"frobnicate"_s},
        {u"list"_s},
        {u"list"_s, u"--suffix"_s, u"info"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"--length"_s, u"3"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"--length"_s, u"five"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"--date"_s, u"12/11/2026"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"--no-letters"_s, u"--no-digits"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"--format"_s, u"json"_s},
        {u"list"_s, u"--suffix"_s, u"com"_s, u"names.txt"_s},
        {u"measure"_s, u"--suffix"_s, u"com"_s},
        {u"measure"_s, u"--measures"_s, u"rank,alexa"_s},
        {u"measure"_s, u"--measures"_s, u","_s},
        {u"measure"_s, u"--format"_s, u"xml"_s},
        {u"measure"_s, u"a.txt"_s, u"b.txt"_s},
        {u"measure"_s, u"--provider"_s, u"rank"_s},
        {u"measure"_s, u"--provider"_s, u"=tranco"_s},
        {u"measure"_s, u"--unknown"_s},
    };
    for (const QStringList &arguments : wrong) {
        QString error;
        // The joined arguments in the failure message identify which case broke.
        EXPECT_FALSE(parse(arguments, &error).has_value()) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(error.isEmpty()) << arguments.join(u' ').toStdString();
        // The error must fit on one line.
        EXPECT_FALSE(error.contains(u'\n')) << error.toStdString();
    }
}

// The list call shows a global flag read before the command, the suffix lowercased, letters still
// on by default, and the provider value split at the equals sign into a group and a name.
TEST(CliOptions, ReadsEveryOptionOfBothCommands)
{
    QString error;
    const auto list = parse({u"--simulator"_s, u"list"_s, u"--suffix"_s, u"COM.CN"_s, u"--date"_s,
                             u"2026-12-13"_s, u"--length"_s, u"6"_s, u"--no-digits"_s,
                             u"--keyword"_s, u"ab"_s, u"--provider"_s, u"domestic=classic"_s},
                            &error);
    ASSERT_TRUE(list) << error.toStdString();
    EXPECT_EQ(list->command, CliOptions::Command::List);
    EXPECT_TRUE(list->simulator);
    EXPECT_EQ(list->suffix, u"com.cn"_s);
    EXPECT_EQ(list->date, u"2026-12-13"_s);
    EXPECT_EQ(list->length, 6);
    EXPECT_TRUE(list->letters);
    EXPECT_FALSE(list->digits);
    EXPECT_EQ(list->keyword, u"ab"_s);
    ASSERT_EQ(list->providers.size(), 1);
    EXPECT_EQ(list->providers.first(), qMakePair(u"domestic"_s, u"classic"_s));

    // The measure list is trimmed and de-duplicated in order: "registration, rank,rank" becomes
    // registration and rank.
    const auto measure
        = parse({u"measure"_s, u"--measures"_s, u"registration, rank,rank"_s, u"--format"_s,
                 u"json"_s, u"--service-host"_s, u"rdap=127.0.0.1:9"_s, u"names.txt"_s},
                &error);
    ASSERT_TRUE(measure) << error.toStdString();
    EXPECT_EQ(measure->command, CliOptions::Command::Measure);
    EXPECT_EQ(measure->measures, (QStringList{u"registration"_s, u"rank"_s}));
    EXPECT_EQ(measure->format, CliOptions::Format::Json);
    EXPECT_EQ(measure->serviceHosts, QStringList{u"rdap=127.0.0.1:9"_s});
    EXPECT_EQ(measure->file, u"names.txt"_s);
}

// Help and version give no options and no error but do give information text, which lets a caller
// tell a normal exit apart from a usage error.
TEST(CliOptions, HelpAndVersionAreInformationNotErrors)
{
    for (const QString &flag : {u"--help"_s, u"--version"_s}) {
        QString error;
        QString information;
        EXPECT_FALSE(parseCliOptions({u"quorvel-cli"_s, flag}, &error, &information));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_FALSE(information.isEmpty()) << flag.toStdString();
    }
}

// --date against what each kind of list offers: dates of the backorder site and the drop
// lists, the registry's named days.
TEST(CliOptions, DateChoiceOfEachKindOfList)
{
    // A fixed today, so words like yesterday and the named days resolve the same way on every run.
    const QDate today(2026, 12, 12);
    const QStringList international = {u"已经删除"_s, u"2026-12-11"_s, u"2026-12-10"_s,
                                       u"即将删除"_s, u"2026-12-12"_s, u"2026-12-13"_s};
    const QStringList cnnic = {u"今天删除"_s, u"明天删除"_s, u"后天删除"_s};
    const QStringList classicCn
        = {u"今天删除"_s, u"昨天删除"_s, u"前天删除"_s, u"明天删除"_s, u"后天删除"_s};
    struct Case
    {
        QString date;
        QStringList choices;
        QString expected;
    };
    // Dated lists take a date or a word that converts to one; an empty date means today. Named-day
    // lists take the offset from today: 2026-12-14 is two days after 12-12 and gives 后天删除, while
    // 2026-12-10 is two days before and gives 前天删除. A date not offered, or an impossible one like
    // 02-30, gives an empty string.
    const Case cases[] = {
        {{}, international, u"2026-12-12"_s},
        {u"yesterday"_s, international, u"2026-12-11"_s},
        {u"2026-12-13"_s, international, u"2026-12-13"_s},
        {u"2026-12-01"_s, international, {}},
        {u"today"_s, cnnic, u"今天删除"_s},
        {u"tomorrow"_s, cnnic, u"明天删除"_s},
        {u"2026-12-14"_s, cnnic, u"后天删除"_s},
        {u"yesterday"_s, cnnic, {}},
        {u"2026-12-10"_s, classicCn, u"前天删除"_s},
        {u"2026-02-30"_s, classicCn, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateChoiceFor(c.date, today, c.choices), c.expected) << c.date.toStdString();
}

} // namespace
