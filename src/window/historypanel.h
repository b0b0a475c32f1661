#pragma once

#include "model/rowhistory.h"

#include <QWidget>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QStackedLayout;
class QValueAxis;

// The archive history of the selected row: a bar chart of its captures per year with the first
// and last capture set apart, and its registration events as a short timeline beneath. Every
// text from the data is shown as plain text.
class HistoryPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString NotMeasured = QStringLiteral("未查询存档");
    static inline const QString Asking = QStringLiteral("正在查询存档…");
    static inline const QString FailedPrefix = QStringLiteral("存档查询失败：");
    static inline const QString NoCaptures = QStringLiteral("没有存档");
    // The colour of the first and last capture's bars and of their label.
    static QColor markColour() { return QColor(0xE0, 0x7B, 0x00); }

    explicit HistoryPanel(QWidget *parent = nullptr);

    void showHistory(const RowHistory &history);
    const RowHistory &history() const { return m_history; }

private:
    void showCaptures();
    void showTimeline();

    RowHistory m_history;
    QLabel *m_domain;
    QLabel *m_marks;
    QStackedLayout *m_body;
    QLabel *m_state;
    QChartView *m_chartView;
    QChart *m_chart;
    QBarSet *m_bars;
    QBarCategoryAxis *m_years;
    QValueAxis *m_counts;
    QLabel *m_registered;
    QLabel *m_expires;
    QLabel *m_stage;
};
