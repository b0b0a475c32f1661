#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One element of a loaded document as the page loader shows it.
struct PageElement
{
    QString tagName; // upper case, as a browser's tagName gives it for HTML elements
    QString name;
    QString type; // lower case; inputs without a known type read "text", buttons "submit"
    QString value; // inputs: the value attribute; textareas: their text; selects: the choice
};

// What submitting a form sends: the request a browser would make.
struct FormSubmission
{
    QByteArray method; // "GET" or "POST"
    QUrl url; // for GET the action with the fields as its query
    QByteArray body; // for POST, application/x-www-form-urlencoded
};

// A parsed HTML document: its elements in document order, its forms, the inner HTML of its
// body and the addresses of its inner frames. Parsing is done once, with gumbo; nothing of
// the parse tree is kept.
class HtmlDocument
{
public:
    HtmlDocument() = default;
    static HtmlDocument parse(const QString &html, const QUrl &url, const QString &charset);

    QUrl url() const { return m_url; }
    // The charset the document was decoded from, which its forms submit in.
    QString charset() const { return m_charset; }

    qsizetype elementCount() const { return m_elements.size(); }
    const PageElement &element(qsizetype index) const { return m_elements.at(index).element; }
    void setValue(qsizetype index, const QString &value);
    // A checkbox toggles, a radio is chosen. A submit control returns the submission of its
    // form; anything else, a disabled control or a control outside a form returns nothing.
    std::optional<FormSubmission> click(qsizetype index);

    QString bodyInnerHtml() const { return m_bodyInnerHtml; }
    // http(s) addresses of <iframe src> and <frame src>, resolved, in document order.
    QList<QUrl> frameUrls() const { return m_frameUrls; }

    // The charset named in a Content-Type value ("text/html; charset=gb2312"), or empty.
    static QString charsetFromContentType(const QByteArray &contentType);
    // The charset a document declares in a byte order mark or a <meta> near its start, or
    // empty.
    static QString sniffCharset(const QByteArray &bytes);

private:
    struct Node
    {
        PageElement element;
        int form = -1; // index into m_forms
        bool checked = false;
        bool disabled = false;
        QStringList selected; // values a select submits
        QStringList options; // values a select offers
        bool multiple = false;
    };
    struct Form
    {
        QString method;
        QString action;
        QString acceptCharset;
    };

    friend class HtmlDocumentBuilder;

    QUrl m_url;
    QUrl m_baseUrl;
    QString m_charset;
    QList<Node> m_elements;
    QList<Form> m_forms;
    QString m_bodyInnerHtml;
    QList<QUrl> m_frameUrls;
};
