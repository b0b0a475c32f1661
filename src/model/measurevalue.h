#pragma once

#include <QString>

// What a measure cell holds: an answer (its text, "X", "无" and "0" included, for services
// that say there is nothing) or a failure, shown as "失败" with its cause beside it.
struct MeasureValue
{
    QString text;
    bool failed = false;
    QString reason; // the failure's cause, for the tooltip: "超时", "HTTP 503", ...

    static MeasureValue answer(QString text) { return {std::move(text), false, {}}; }
    static MeasureValue failure(QString reason) { return {failedText(), true, std::move(reason)}; }
    static QString failedText() { return QStringLiteral("失败"); }
    bool operator==(const MeasureValue &) const = default;
};
