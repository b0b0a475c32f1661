#include "query/trancolist.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TrancoList, ReadsRankDomainLinesAndSkipsTheRest)
{
    // size counts distinct names kept, skipped counts rejected lines, and each rank pair is a
    // lookup to check, where 0 means not listed.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int size;
        int skipped;
        QList<std::pair<QString, int>> ranks;
    };
    // 249 + 4 = 253 characters; the "name length" case adds one more, and that 254-character line
    // is skipped.
    const QByteArray longName = QByteArray(249, 'a') + ".com"; // 253, the longest a name is
    // Blank lines are neither kept nor counted as skipped. In the junk case, 16 of 17 lines are
    // rejected, the header among them, and so are ranks of 0, with a sign, with a leading zero, or
    // of ten digits, while nine digits are accepted.
    const QList<Case> cases = {
        {"LF lines",
         "1,google.com\n2,facebook.com\n",
         2,
         0,
         {{u"google.com"_s, 1}, {u"facebook.com"_s, 2}}},
        {"CR LF lines", "1,google.com\r\n2,a.cn\r\n", 2, 0, {{u"google.com"_s, 1}, {u"a.cn"_s, 2}}},
        {"no final line end", "1,a.com\n2,b.com", 2, 0, {{u"b.com"_s, 2}}},
        {"blank lines", "\n1,a.com\n\r\n\n2,b.com\n\n", 2, 0, {{u"a.com"_s, 1}, {u"b.com"_s, 2}}},
        {"upper case in the file", "3,Example.COM\n", 1, 0, {{u"example.com"_s, 3}}},
        {"a name listed twice keeps its best rank",
         "5,a.com\n2,a.com\n9,a.com\n7,b.com\n",
         2,
         0,
         {{u"a.com"_s, 2}, {u"b.com"_s, 7}}},
        {"header and junk",
         "rank,domain\n-1,a.com\n+1,b.com\n0,c.com\n01,d.com\n1,\n,e.com\n1 ,f.com\n1,g com\n"
         "1,h.com,x\n1;i.com\n1234567890,j.com\n1,.k.com\n1,l.com.\n1,\xe4\xb8\xad.cn\n"
         "1, m.com\n42,ok.com\n",
         1,
         16,
         {{u"ok.com"_s, 42}, {u"a.com"_s, 0}, {u"d.com"_s, 0}, {u"j.com"_s, 0}}},
        {"name length",
         "1," + longName + "\n2,a" + longName + "\n",
         1,
         1,
         {{QString::fromLatin1(longName), 1}, {u"a"_s + QString::fromLatin1(longName), 0}}},
        {"nine-digit ranks", "999999999,big.com\n", 1, 0, {{u"big.com"_s, 999999999}}},
        {"empty", "", 0, 0, {{u"a.com"_s, 0}}},
    };
    // A fresh list for each case, so no case sees another's names.
    for (const Case &c : cases) {
        TrancoList list;
        QString error;
        // load succeeds for every case here, the junk-heavy one included, because skipped lines
        // are not errors.
        EXPECT_TRUE(list.load(c.bytes, &error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(list.size(), c.size) << c.what;
        EXPECT_EQ(list.skipped(), c.skipped) << c.what;
        for (const auto &[name, rank] : c.ranks)
            EXPECT_EQ(list.rank(name), rank) << c.what << ": " << name.toStdString();
    }
}

TEST(TrancoList, RefusesDataOverItsBounds)
{
    TrancoList list;
    QString error;
    // A list is loaded first so that the refusal below has a list to discard.
    ASSERT_TRUE(list.load("1,a.com\n"));
    // MaxLines + 1 newlines are refused even though every line is blank, and the error names lines
    // (行).
    EXPECT_FALSE(list.load(QByteArray(TrancoList::MaxLines + 1, '\n'), &error));
    EXPECT_TRUE(error.contains(u"行"_s)) << error.toStdString();
    EXPECT_TRUE(list.isEmpty()); // the earlier list is gone, not mixed with the refused one
    // Exactly MaxLines newlines are accepted, so the bound is inclusive.
    EXPECT_TRUE(list.load(QByteArray(TrancoList::MaxLines, '\n')));

    // A file too big is refused before it is read: sparse, it costs no disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.csv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,a.com\n");
    // Extends the file to one byte over MaxBytes, so loadFile must refuse it by size, with MB in
    // the error.
    ASSERT_TRUE(file.resize(TrancoList::MaxBytes + 1));
    file.close();
    EXPECT_FALSE(list.loadFile(path, &error));
    EXPECT_TRUE(error.contains(u"MB"_s)) << error.toStdString();
    // The same byte bound holds for bytes passed directly; the error argument is optional.
    EXPECT_FALSE(list.load(QByteArray(TrancoList::MaxBytes + 1, '1')));
    EXPECT_FALSE(list.loadFile(dir.filePath(u"missing.csv"_s)));
}

TEST(TrancoList, LooksUpNamesAsTheyStandInTheDomainCells)
{
    TrancoList list;
    ASSERT_TRUE(list.load("1,example.com\n2,www.only-www.com\n3,xn--fiqs8s.cn\n4,a-b.com.cn\n"
                          "5,www.both.com\n6,both.com\n"));
    const QList<std::pair<QString, int>> cases = {
        {u"example.com"_s, 1},
        {u"EXAMPLE.Com"_s, 1},
        {u"www.example.com"_s, 1},
        {u"http://www.example.com/"_s, 1},
        {u"https://example.com/"_s, 1},
        {u"  example.com \t"_s, 1},
        {u"A-B.com.cn"_s, 4},
        {u"www.only-www.com"_s, 2}, // only the name as it stands is listed
        {u"only-www.com"_s, 0},
        {u"www.both.com"_s, 6}, // the registrable name first
        {u"中国.cn"_s, 3},
        {u"http://WWW.中国.cn/"_s, 3},
        {u"xn--fiqs8s.cn"_s, 3},
        {u"example.org"_s, 0},
        {u"example.com/path"_s, 0},
        {u"example"_s, 0},
        {u""_s, 0},
        {u"www."_s, 0},
        {QString(300, u'a'), 0},
    };
    for (const auto &[name, rank] : cases)
        EXPECT_EQ(list.rank(name), rank) << name.toStdString();
    EXPECT_EQ(TrancoList::key(u" HTTP://www.Example.com/"_s), "example.com");
    EXPECT_EQ(TrancoList::key(u"www.中国.cn"_s, true), "www.xn--fiqs8s.cn");
}

} // namespace
