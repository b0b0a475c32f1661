// Lists a day of names, then measures one after another (a value every millisecond, its text
// the running number) until it is killed. Prints "writing" once the first value is queued.
#include "store/resultstore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ResultStore store;
    if (!store.open(QString::fromLocal8Bit(argv[1])))
        return 1;
    const QDate day(2024, 5, 1);
    QStringList names;
    for (int i = 0; i < 5000; ++i)
        names.append(u"n%1.cn"_s.arg(i));
    store.recordListed(names, u"cnnic"_s, day);

    int next = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &store, [&] {
        // Each name once: the test ends long before the names do.
        store.recordValue(names.at(next % names.size()), u"rank"_s, u"tranco"_s,
                          MeasureValue::answer(QString::number(next)));
        if (next++ == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    });
    tick.start(1);
    return app.exec();
}
