/*
 * Runs one list search by driving the main form's controls as a user would, then prints the
 * domains in the result table. The order matters: clicking the suffix option rebuilds the date
 * choices, so the combo's items are read only after that click. The length, character checks and
 * keyword are set next, then the search button is clicked. The command waits until the search
 * panel stops searching, and the exit status is judged from the status line.
 */
#include "listcommand.h"

#include "clisession.h"
#include "sources/datelists.h"

using namespace Qt::StringLiterals;

// The date is resolved to a day, with an empty date meaning today. DateLists then picks that day's
// text among the source's choices, or an empty text when there is none.
QString dateChoiceFor(const QString &date, QDate today, const QStringList &choices)
{
    return DateLists::choiceOfDay(dayOfDateOption(date, today), today, choices);
}

int runListCommand(CliSession &session, const CliOptions &options, std::FILE *out)
{
    MainForm &form = session.form();
    // The suffix's index in cliSuffixes selects both the option button and the search panel's
    // provider.
    const int suffix = int(cliSuffixes().indexOf(options.suffix));
    form.control(u"Option2"_s, suffix)->click(); // rebuilds the date choices of its source

    const ListProvider &source = form.search().providerFor(suffix);
    const QStringList choices = form.control(u"Combo1"_s)->items();
    const QString dateText = dateChoiceFor(options.date, QDate::currentDate(), choices);
    // An empty choice means the source offers no list for that day, and the available choices are
    // listed in the message.
    if (dateText.isEmpty()) {
        CliSession::tell(u"quorvel-cli: the %1 list (%2) has no list for %3; it offers: %4"_s.arg(
            options.suffix, source.key(), options.date.isEmpty() ? u"today"_s : options.date,
            choices.join(u", "_s)));
        return 2;
    }
    form.control(u"Combo1"_s)->setText(dateText);
    // A length of 0 selects choice 5. Any other length maps to length − 4, so a length of 6
    // selects choice 2.
    const int lengthChoice = options.length == 0 ? 5 : options.length - 4;
    form.control(u"Option1"_s, lengthChoice)->click();
    form.control(u"Check1"_s, 0)->setValue(options.letters);
    form.control(u"Check1"_s, 1)->setValue(options.digits);
    // Boxes 2 to 4 of Check1 are always cleared, so only --letters and --digits set boxes there.
    for (int pinyin : {2, 3, 4})
        form.control(u"Check1"_s, pinyin)->setValue(0);
    form.control(u"Text1"_s)->setText(options.keyword);

    form.control(u"command1"_s)->click();
    // While waiting, the progress line repeats the page and name counters the search panel shows.
    CliSession::waitUntil([&] { return !form.search().isSearching(); },
                          [&] {
                              return u"listing %1: %2/%3 pages, %4 names"_s.arg(
                                  options.suffix, form.control(u"Label4"_s)->text(),
                                  form.control(u"Label3"_s)->text(),
                                  form.control(u"Label5"_s)->text());
                          });

    const ResultTable &table = form.table();
    const int rows = table.RowCount(ResultView::Main);
    // Table rows are numbered from 1 to RowCount.
    for (int row = 1; row <= rows; ++row) {
        std::fputs(table.Cell(ResultView::Main, row, ResultColumn::Domain).toUtf8().constData(),
                   out);
        std::fputc('\n', out);
    }
    std::fflush(out);

    // The status line is empty after a whole list; otherwise it says what is missing ("失败 N
    // 段", "列表获取失败：…", or that the source holds no list for the day).
    const QString status = form.control(SearchPanel::StatusControl)->text();
    // Any status text makes the exit status 1, even though the names already came out on standard
    // output.
    if (!status.isEmpty()) {
        CliSession::tell(u"quorvel-cli: %1 (%2 names listed)"_s.arg(status).arg(rows));
        return 1;
    }
    CliSession::tell(u"listed %1 names"_s.arg(rows));
    return 0;
}
