#pragma once

#include "platform/pageloader.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

class FormModel;
class MessageBoxes;
class QTimer;

// The five values of a look-up result page, in the order of the labels Label9_0 … Label9_4:
// age, created, expires, deleted, time left. A value the page does not hold is empty.
struct LookupResult
{
    std::array<std::optional<QString>, 5> values;
};

// Reads the result section of the look-up page's body.
LookupResult readLookupResult(const QString &bodyHtml);

// The single-domain deletion-date look-up: fills the look-up page's form in the page loader,
// submits it and copies the answer into the labels Label9_0 … Label9_4. Timer1 reports a
// look-up that got no page in time.
class Lookup : public QObject
{
    Q_OBJECT

public:
    static inline const QString Searching = QStringLiteral("查询中");
    static inline const QString Missing = QStringLiteral("...");

    // Connects the loader's document-complete and Timer1's tick to their handlers; Command2's
    // click is the caller's to connect, as the controls may not exist yet. Timer1's interval is
    // the caller's too. The controls are looked up by name when used.
    Lookup(FormModel &controls, MessageBoxes &boxes, PageLoader &browser, QTimer &timer1,
           QObject *parent = nullptr);

    static QUrl pageUrl();

    // Disables Command2 and loads the look-up page.
    void startUp();

    void Command2_Click();
    void LookupPageLoaded(PageLoader::Frame frame);
    void Timer1_Timer();

private:
    void openPage();
    bool fillAndSubmit();
    void setLabels(const QString &text);
    void reportNothingFound();

    FormModel &m_controls;
    MessageBoxes &m_boxes;
    PageLoader &m_browser;
    QTimer &m_timer1;
    // A look-up that found no form to submit and waits for the look-up page to reload.
    bool m_submitWhenLoaded = false;
};
