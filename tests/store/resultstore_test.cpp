/*
 * Exercises ResultStore on real SQLite files in temporary folders. Listed names and measured
 * values must survive reopening. rowsOf and loadDay must keep each list's order and show the
 * latest value per measure. cachedAnswer and cachedAnswers must agree on age limits and never
 * return failures. Unusable files must be renamed aside with a report, while empty ones simply
 * become stores. The helpers map measure keys to table columns, build fixed hours in May 2024,
 * find a value in a StoredRow, and write fixture databases through their own connection.
 */
#include "store/resultstore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The measure keys in the order of the table's measure columns.
const QStringList Keys = {u"baidu_index"_s, u"baidu_links"_s,  u"pagerank"_s, u"yahoo_links"_s,
                          u"rank"_s,        u"registration"_s, u"filing"_s,   u"related_word"_s};

// Offsets FirstMeasure by the key's place in Keys, so "rank" (index 4) gives FirstMeasure + 4. A
// key not in Keys gives FirstMeasure - 1.
int column(const QString &key)
{
    return ResultColumn::FirstMeasure + int(Keys.indexOf(key));
}

QDateTime at(int day, int hour)
{
    // Builds local time on the given day of May 2024. For example, at(1, 12) is 1 May 12:00.
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0));
}

const StoredValue *valueOf(const StoredRow &row, const QString &measure)
{
    // Returns the first value whose measure matches, or nullptr when the row has none for it.
    for (const StoredValue &value : row.values) {
        if (value.measure == measure)
            return &value;
    }
    return nullptr;
}

// Runs `write` against a SQLite file of its own connection, for fixtures.
void withFixture(const QString &path, const std::function<void(QSqlQuery &)> &write)
{
    {
        // The separate connection name "fixture" keeps this connection apart from any the store
        // opens. The inner scope ends db and query before removeDatabase runs, because
        // removeDatabase expects no QSqlDatabase for that name still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        write(query);
    }
    QSqlDatabase::removeDatabase(u"fixture"_s);
}

QStringList setAsideIn(const QString &folder)
{
    // Matches both files and folders, hidden ones included, since the folder case is renamed aside
    // as well.
    return QDir(folder).entryList({u"*.corrupt-*"_s}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

TEST(ResultStoreTest, NamesAndValuesComeBackAfterReopening)
{
    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so open() has to create it.
    const QString path = dir.filePath(u"sub/store.sqlite"_s); // the folder is made
    const QDate first(2024, 5, 1);
    const QDate second(2024, 5, 2);
    {
        ResultStore store;
        ASSERT_TRUE(store.open(path)) << store.problem().toStdString();
        EXPECT_TRUE(store.problem().isEmpty());
        store.recordListed({u"a.cn"_s, u"b.com.cn"_s, u"c.cn"_s}, u"cnnic"_s, first);
        // Listing a name again on the same day from the same source does not add a row: the cnnic
        // day below still counts 3.
        store.recordListed(u"a.cn"_s, u"cnnic"_s, u"cn"_s, first); // listed twice, kept once
        store.recordListed(u"b.com.cn"_s, u"pool"_s, u"com.cn"_s, second);
        store.recordValue(u"a.cn"_s, u"rank"_s, u"tranco"_s, MeasureValue::answer(u"123"_s),
                          at(1, 10));
        // A later failure is the latest value; an earlier answer does not hide it.
        store.recordValue(u"a.cn"_s, u"rank"_s, u"openpagerank"_s, MeasureValue::failure(u"超时"_s),
                          at(1, 12));
        // Recorded after the 12:00 failure but stamped 11:00. The latest value is chosen by time,
        // not by call order, so the failure stays latest.
        store.recordValue(u"a.cn"_s, u"rank"_s, u"tranco"_s, MeasureValue::answer(u"99"_s),
                          at(1, 11));
        store.recordValue(u"a.cn"_s, u"registration"_s, u"rdap"_s,
                          MeasureValue::answer(u"已被注册"_s), at(1, 10));
        store.recordValue(u"b.com.cn"_s, u"pagerank"_s, u"openpagerank"_s,
                          MeasureValue::answer(u"X"_s), at(2, 9));
        // Quotes, backslashes and control characters travel inside the batch's text.
        store.recordValue(u"c.cn"_s, u"related_word"_s, u"baidu"_s,
                          MeasureValue::answer(u"引\"号\\斜\n\x01"_s), at(1, 9));
        // Measured without being listed: found under the import source on its day.
        store.recordValue(u"hand.net"_s, u"filing"_s, u"beian"_s,
                          MeasureValue::answer(u"京ICP备08001234号"_s), at(3, 8));
    } // the destructor writes what is queued

    ResultStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.problem().isEmpty()) << store.problem().toStdString();
    // Days come back newest first with their row counts. b.com.cn is also listed under pool on 2
    // May, yet the cnnic day keeps all 3 names.
    EXPECT_EQ(store.days(),
              (QList<StoredDay>{{QDate(2024, 5, 3), u"import"_s, 1},
                                {second, u"pool"_s, 1},
                                {first, u"cnnic"_s, 3}}));

    const QList<StoredRow> rows = store.rowsOf(first, u"cnnic"_s);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].domain, u"a.cn"_s);
    EXPECT_EQ(rows[1].domain, u"b.com.cn"_s);
    EXPECT_EQ(rows[1].suffix, u"com.cn"_s);
    EXPECT_EQ(rows[2].domain, u"c.cn"_s);
    ASSERT_NE(valueOf(rows[0], u"rank"_s), nullptr);
    EXPECT_EQ(valueOf(rows[0], u"rank"_s)->value, MeasureValue::failure(u"超时"_s));
    EXPECT_EQ(valueOf(rows[0], u"rank"_s)->provider, u"openpagerank"_s);
    EXPECT_EQ(valueOf(rows[0], u"rank"_s)->atMs, at(1, 12).toMSecsSinceEpoch());
    // a.cn has a rank and a registration value. Its three rank records collapse to the latest one.
    EXPECT_EQ(rows[0].values.size(), 2);
    ASSERT_EQ(rows[2].values.size(), 1);
    EXPECT_EQ(rows[2].values[0].value.text, u"引\"号\\斜\n\x01"_s);
    // hand.net was never listed, yet its suffix still comes back as "net".
    EXPECT_EQ(store.rowsOf(QDate(2024, 5, 3), u"import"_s).value(0).suffix, u"net"_s);

    ResultTable table;
    ASSERT_EQ(store.loadDay(table, ResultView::Main, first, u"cnnic"_s, Keys), 3);
    // Table rows start at 1 while the Number column starts at "0".
    EXPECT_EQ(table.Cell(ResultView::Main, 1, ResultColumn::Number), u"0"_s);
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::Domain), u"b.com.cn"_s);
    EXPECT_EQ(table.value(ResultView::Main, 1, column(u"rank"_s)),
              MeasureValue::failure(u"超时"_s));
    EXPECT_EQ(table.Cell(ResultView::Main, 1, column(u"registration"_s)), u"已被注册"_s);
    EXPECT_EQ(table.Cell(ResultView::Main, 2, column(u"pagerank"_s)), u"X"_s);
    EXPECT_FALSE(table.isFailed(ResultView::Main, 2, column(u"pagerank"_s)));
    // c.cn has only a related_word value, so its rank cell stays empty.
    EXPECT_EQ(table.Cell(ResultView::Main, 3, column(u"rank"_s)), QString());
    EXPECT_EQ(table.Cell(ResultView::Main, 3, column(u"related_word"_s)), u"引\"号\\斜\n\x01"_s);
}

// A later list may give known names in another order than they were first stored, with
// names between them that have no values: each value still lands on its own name's row.
TEST(ResultStoreTest, ValuesFollowTheirNamesInAListOfAnotherOrder)
{
    QTemporaryDir dir;
    ResultStore store;
    ASSERT_TRUE(store.open(dir.filePath(u"store.sqlite"_s)));
    store.recordListed({u"a.cn"_s, u"b.cn"_s, u"c.cn"_s, u"d.cn"_s}, u"cnnic"_s, QDate(2024, 5, 1));
    const QStringList later = {u"d.cn"_s, u"new.cn"_s, u"b.cn"_s, u"a.cn"_s, u"c.cn"_s};
    store.recordListed(later, u"pool"_s, QDate(2024, 5, 2));
    // Values are recorded after both listings. b.cn and new.cn never get any.
    for (const QString &name : {u"d.cn"_s, u"a.cn"_s, u"c.cn"_s})
        store.recordValue(name, u"rank"_s, u"tranco"_s, MeasureValue::answer(u"rank " + name),
                          at(2, 10));
    store.recordValue(u"a.cn"_s, u"filing"_s, u"beian"_s, MeasureValue::failure(u"HTTP 503"_s),
                      at(2, 11));

    const QList<StoredRow> rows = store.rowsOf(QDate(2024, 5, 2), u"pool"_s);
    ResultTable table;
    // loadDay returns the number of rows it filled: all five names of the pool list.
    ASSERT_EQ(store.loadDay(table, ResultView::Main, QDate(2024, 5, 2), u"pool"_s, Keys), 5);
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < later.size(); ++i) {
        const QString &name = later[i];
        const bool measured = name != u"new.cn"_s && name != u"b.cn"_s;
        EXPECT_EQ(rows[i].domain, name);
        EXPECT_EQ(table.Cell(ResultView::Main, i + 1, ResultColumn::Domain), name);
        // a.cn has both rank and filing values. The other measured names have rank only.
        EXPECT_EQ(rows[i].values.size(), measured ? (name == u"a.cn"_s ? 2 : 1) : 0)
            << name.toStdString();
        EXPECT_EQ(table.Cell(ResultView::Main, i + 1, column(u"rank"_s)),
                  measured ? u"rank " + name : QString())
            << name.toStdString();
    }
    // Row 4 is a.cn in the later order d, new, b, a, c, so its filing failure lands there.
    EXPECT_EQ(table.value(ResultView::Main, 4, column(u"filing"_s)),
              MeasureValue::failure(u"HTTP 503"_s));
}

TEST(ResultStoreTest, TheCacheGivesOnlyFreshAnswers)
{
    QTemporaryDir dir;
    ResultStore store;
    ASSERT_TRUE(store.open(dir.filePath(u"store.sqlite"_s)));
    // Ages are measured from the current UTC time, so every case below depends only on day
    // offsets.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Stored
    {
        const char16_t *domain, *measure, *provider;
        std::optional<const char16_t *> answer; // none: a failure
        QDateTime at;
    };
    // a.cn has an answer 3 days old and a failure 1 day old. b.cn has answers 10 and 2 days old.
    // c.cn has only a failure. d.cn has one answer, from openpagerank only.
    const Stored stored[] = {
        {u"a.cn", u"rank", u"tranco", u"100", now.addDays(-3)},
        {u"a.cn", u"rank", u"tranco", std::nullopt, now.addDays(-1)},
        {u"b.cn", u"rank", u"tranco", u"5", now.addDays(-10)},
        {u"b.cn", u"rank", u"tranco", u"6", now.addDays(-2)},
        {u"c.cn", u"rank", u"tranco", std::nullopt, now.addSecs(-60)},
        {u"d.cn", u"rank", u"openpagerank", u"7", now.addSecs(-60)},
    };
    for (const Stored &s : stored) {
        store.recordValue(QString::fromUtf16(s.domain), QString::fromUtf16(s.measure),
                          QString::fromUtf16(s.provider),
                          s.answer ? MeasureValue::answer(QString::fromUtf16(*s.answer))
                                   : MeasureValue::failure(u"HTTP 503"_s),
                          s.at);
    }

    struct Case
    {
        const char16_t *domain, *provider;
        int maxAgeDays;
        std::optional<const char16_t *> expected;
    };
    // Traced against the data above: a.cn with limit 7 finds its 3-day answer and skips the newer
    // failure. With limit 2, that answer is too old. b.cn with limit 1 finds nothing, because its
    // newest answer is 2 days old.
    const Case cases[] = {
        {u"a.cn", u"tranco", 7, u"100"}, // the newer failure is passed over
        {u"a.cn", u"tranco", 2, std::nullopt}, // the answer is too old, the failure never counts
        {u"a.cn", u"tranco", 0, std::nullopt}, // 0 turns the cache off
        {u"b.cn", u"tranco", 7, u"6"},
        {u"b.cn", u"tranco", 30, u"6"}, // the freshest of two answers
        {u"b.cn", u"tranco", 1, std::nullopt},
        {u"c.cn", u"tranco", 7, std::nullopt}, // only a failure
        {u"d.cn", u"tranco", 7, std::nullopt}, // another provider's answer
        {u"d.cn", u"openpagerank", 7, u"7"},
        {u"unknown.cn", u"tranco", 7, std::nullopt},
    };
    // Includes a name never stored and a repeated a.cn, so the batch call must cope with both
    // absent and duplicate names.
    const QStringList everyName
        = {u"a.cn"_s, u"b.cn"_s, u"c.cn"_s, u"d.cn"_s, u"unknown.cn"_s, u"a.cn"_s};
    for (const Case &c : cases) {
        const QString domain = QString::fromUtf16(c.domain);
        const QString provider = QString::fromUtf16(c.provider);
        SCOPED_TRACE(domain.toStdString() + " " + provider.toStdString() + " "
                     + std::to_string(c.maxAgeDays));
        const std::optional<CachedAnswer> one
            = store.cachedAnswer(domain, u"rank"_s, provider, c.maxAgeDays);
        const QHash<QString, CachedAnswer> many
            = store.cachedAnswers(everyName, u"rank"_s, provider, c.maxAgeDays);
        ASSERT_EQ(one.has_value(), c.expected.has_value());
        ASSERT_EQ(many.contains(domain), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(one->text, QString::fromUtf16(*c.expected));
            EXPECT_EQ(many.value(domain).text, QString::fromUtf16(*c.expected));
            // The single and batch calls must also agree on which record they picked, shown by
            // equal timestamps.
            EXPECT_EQ(many.value(domain).atMs, one->atMs);
        }
    }
}

// A file the store cannot use is renamed aside as it is, reported, and a new store begins.
TEST(ResultStoreTest, ABadFileIsSetAsideAndReported)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> make;
    };
    // Four kinds of unusable path. Each must be renamed aside once, leaving a working store
    // behind.
    const Case cases[] = {
        {"garbage bytes",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(8192, '\x5a'));
         }},
        {"a newer program's store",
         [](const QString &path) {
             withFixture(path, [](QSqlQuery &query) {
                 ASSERT_TRUE(query.exec(u"CREATE TABLE future (x)"_s));
                 // A database with an unknown table and user_version 99.
                 ASSERT_TRUE(query.exec(u"PRAGMA user_version = 99"_s));
             });
         }},
        {"another program's database",
         [](const QString &path) {
             withFixture(path, [](QSqlQuery &query) {
                 // A table named domains that has other columns, at user_version 0.
                 ASSERT_TRUE(query.exec(u"CREATE TABLE domains (what, ever)"_s));
             });
         }},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path + u"/inside"_s)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.sqlite"_s);
        c.make(path);
        QFile before(path);
        // Remembers the bad file's bytes before open(). When the path cannot be read as a file,
        // bytes stays empty.
        const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();

        ResultStore store;
        // open() still succeeds, with the problem reported rather than returned as failure.
        ASSERT_TRUE(store.open(path)) << store.problem().toStdString();
        const QStringList aside = setAsideIn(dir.path());
        ASSERT_EQ(aside.size(), 1);
        // The report names the renamed entry, so the user can find it.
        EXPECT_TRUE(store.problem().contains(aside.first())) << store.problem().toStdString();
        QFile kept(dir.filePath(aside.first()));
        // The byte comparison only runs when the renamed entry opens as a file.
        if (kept.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(kept.readAll(), bytes) << "the bad file was changed";
        }

        // The new store starts empty and accepts writes at once.
        EXPECT_TRUE(store.days().isEmpty());
        store.recordListed(u"a.cn"_s, u"cnnic"_s, u"cn"_s, QDate(2024, 5, 1));
        EXPECT_EQ(store.days().size(), 1);
    }
}

// An empty file and an empty database of version 0 are new stores, not bad ones.
TEST(ResultStoreTest, EmptyFilesBecomeStores)
{
    // A zero-byte file, and a database with no tables at version 0.
    const std::function<void(const QString &)> makers[] = {
        [](const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        },
        [](const QString &path) {
            withFixture(path, [](QSqlQuery &query) {
                ASSERT_TRUE(query.exec(u"PRAGMA user_version = 0"_s));
            });
        },
    };
    for (const auto &make : makers) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.sqlite"_s);
        make(path);
        ResultStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_TRUE(store.problem().isEmpty()) << store.problem().toStdString();
        // Nothing is renamed aside for either empty case.
        EXPECT_TRUE(setAsideIn(dir.path()).isEmpty());
        store.recordValue(u"a.cn"_s, u"rank"_s, u"tranco"_s, MeasureValue::answer(u"1"_s));
        // A value recorded without a time is found with a one-day limit. The dereference expects
        // the answer to be present.
        EXPECT_EQ(store.cachedAnswer(u"a.cn"_s, u"rank"_s, u"tranco"_s, 1)->text, u"1"_s);
    }
}

// A long list is read in parts side by side; put together they give every name once, in the
// list's order and numbered on, each with its own latest values, even when another list's names
// were stored between its own.
TEST(ResultStoreTest, ALongListComesBackWholeAndInOrder)
{
    QTemporaryDir dir;
    ResultStore store;
    ASSERT_TRUE(store.open(dir.filePath(u"store.sqlite"_s)));
    // One list of 9000 names, with other values written between them.
    constexpr int Names = 9000;
    QStringList list;
    for (int i = 0; i < Names; ++i) {
        const QString name = u"n%1.cn"_s.arg(i);
        list.append(name);
        store.recordListed(name, u"cnnic"_s, u"cn"_s, QDate(2024, 5, 1));
        // Every third name also lists another name on 2 May, so the 1 May rows are not stored
        // consecutively.
        if (i % 3 == 0) // another day's list interleaved in the store
            store.recordListed(u"other%1.cn"_s.arg(i), u"cnnic"_s, u"cn"_s, QDate(2024, 5, 2));
        store.recordValue(name, u"rank"_s, u"tranco"_s, MeasureValue::answer(u"old"_s), at(1, 9));
        // Every name first gets "old" at 9:00, then a newer rank at 10:00: a failure when i is a
        // multiple of 7, otherwise its own name. For example, n7.cn fails and n8.cn answers
        // "n8.cn". Even names also get a filing.
        if (i % 7 == 0)
            store.recordValue(name, u"rank"_s, u"tranco"_s, MeasureValue::failure(u"超时"_s),
                              at(1, 10));
        else
            store.recordValue(name, u"rank"_s, u"tranco"_s, MeasureValue::answer(name), at(1, 10));
        if (i % 2 == 0)
            store.recordValue(name, u"filing"_s, u"beian"_s, MeasureValue::answer(u"备案"_s),
                              at(1, 9));
    }

    ResultTable table;
    ASSERT_EQ(store.loadDay(table, ResultView::Main, QDate(2024, 5, 1), u"cnnic"_s, Keys), Names);
    ASSERT_EQ(table.RowCount(ResultView::Main), Names);
    for (int i = 0; i < Names; ++i) {
        const int row = i + 1;
        // Row i + 1 is numbered i, in the list's own order, with no gaps from the interleaved
        // names.
        ASSERT_EQ(table.Cell(ResultView::Main, row, ResultColumn::Number), QString::number(i));
        ASSERT_EQ(table.Cell(ResultView::Main, row, ResultColumn::Domain), list[i]);
        // Only the 10:00 value may show. Name 0 is a multiple of both 7 and 2, so it shows the
        // failure and also a filing.
        ASSERT_EQ(table.value(ResultView::Main, row, column(u"rank"_s)),
                  i % 7 == 0 ? MeasureValue::failure(u"超时"_s) : MeasureValue::answer(list[i]))
            << i;
        ASSERT_EQ(table.Cell(ResultView::Main, row, column(u"filing"_s)),
                  i % 2 == 0 ? u"备案"_s : QString())
            << i;
    }
}
