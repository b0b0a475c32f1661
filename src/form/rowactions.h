#pragma once

#include "model/resulttable.h"

#include <QObject>
#include <QUrl>

class FormModel;
class UrlOpener;

// A double-click on a row: its domain goes into the look-up box, and on a Baidu, Yahoo or
// Alexa column the service's page for the domain opens in the user's browser.
class RowActions : public QObject
{
    Q_OBJECT

public:
    RowActions(FormModel &controls, ResultTable &table, UrlOpener &opener,
               QObject *parent = nullptr);

    // The page a column opens for a domain; empty for columns without one. The domain is
    // percent-encoded, so no text of a cell can change what is opened.
    static QUrl pageFor(int column, const QString &domain);

    // `point` is where the cursor was, in the view's client coordinates.
    void ListView_DblClick(ResultView view, QPoint point);

private:
    FormModel &m_controls;
    ResultTable &m_table;
    UrlOpener &m_opener;
};
