#pragma once

#include <QDate>
#include <QMap>
#include <QString>

// What the history panel draws for one row: the captures of the name's home page year by year,
// the first and last capture, and the registration events with the drop stage.
struct RowHistory
{
    QString domain;
    enum class Captures {
        Unknown, // not measured and not asked yet
        Asking, // being fetched
        Known, // perYear holds them (empty: the archive has none)
        Failed, // problem says why
    };
    Captures captures = Captures::Unknown;
    QMap<int, int> perYear; // year → captures that year
    QString problem;
    int firstYear = 0; // 0 when not known
    int lastYear = 0;
    QDate registered; // invalid when not known
    QDate expires;
    QString
        stage; // the 域名注册 cell as shown: 已被注册, 赎回期, 待删除 …; empty when not measured
    bool operator==(const RowHistory &) const = default;
};
