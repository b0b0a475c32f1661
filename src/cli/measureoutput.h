#pragma once

#include "model/measurevalue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The lines `quorvel-cli measure` prints, one a name, each cell as the window shows it.
namespace MeasureOutput {

// What a cell left without a value says: the run ended before it was asked (a stopped run).
inline const QString NotAsked = QStringLiteral("未查询");

// "domain,KEY,..." and "name,value,...": RFC 4180 fields (quoted when they hold a comma, a
// quote or a line break), lines ending in "\n".
// `leading` are fields between the domain and the measures (history's list source).
QString csvHeader(const QStringList &keys, const QStringList &leading = {});
// With `blankIsMissing` (history: a measure never asked for a name), a cell without a value
// is an empty field, or no key at all in json, instead of a failure.
QString csvLine(const QString &domain, const QList<MeasureValue> &values,
                const QStringList &leading = {}, bool blankIsMissing = false);

// {"domain": "...", "KEY": {"value": "...", "state": "answer"|"failed", "reason": "..."}, ...}
// on one line, keys in the order asked. A cell without a value is failed: NotAsked.
QString jsonLine(const QString &domain, const QStringList &keys, const QList<MeasureValue> &values,
                 const QList<QPair<QString, QString>> &leading = {}, bool blankIsMissing = false);

} // namespace MeasureOutput
