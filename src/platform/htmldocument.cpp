/*
 * Parses a bounded head of an HTML page with gumbo into a flat list of elements in document order,
 * together with the forms they belong to, the body's inner HTML and resolved frame addresses.
 * parse cuts the input down, HtmlDocumentBuilder walks the tree once without recursion, and the
 * gumbo output is freed before parse returns. After that, setValue and click work only on the
 * copied Node and Form records. click rebuilds the submitted fields from the current state of
 * those records, and the two static helpers find a charset in a header or in the page's first
 * bytes.
 */
#include "platform/htmldocument.h"

#include "platform/charsetconverter.h"

#include <QRegularExpression>

#include <gumbo.h>

using namespace Qt::StringLiterals;

namespace {

// Where a browser's prescan would find a declaration; later ones are not honoured.
constexpr qsizetype SniffBytes = 8192;
// A hostile page could otherwise fill the error list without bound.
constexpr int MaxParseErrors = 64;
// The parser's work grows with the square of a page's nesting depth (it walks its stack of
// open elements for most tags) and of one tag's attribute count (each is checked against the
// tag's earlier ones): a page 80,000 levels deep takes it minutes. The pages read here are small
// forms and result tables near the top of the page, so only the page's head is parsed: at most
// MaxParsedChars characters and MaxStartTags tags. The depth cannot exceed the number of tags,
// and the characters bound the attributes, so no page costs more than a fraction of a second
// (htmldocument_bench measures the worst shapes at these bounds).
constexpr qsizetype MaxParsedChars = 32 * 1024;
constexpr int MaxStartTags = 2000;

// A GumboStringPiece is not NUL-terminated, so its length is passed explicitly.
QString fromPiece(const GumboStringPiece &piece)
{
    return QString::fromUtf8(piece.data, qsizetype(piece.length));
}

bool isElement(const GumboNode *node)
{
    // Template nodes carry the same element data as ordinary elements, so both are walked and
    // serialized alike.
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboAttribute *attribute(const GumboElement &element, const char *name)
{
    return gumbo_get_attribute(&element.attributes, name);
}

QString attributeValue(const GumboElement &element, const char *name)
{
    const GumboAttribute *found = attribute(element, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

// A start tag as written, or nothing when the parser made the element up (or made it from an
// end tag, as it does with a stray </br>).
bool hasWrittenStartTag(const GumboElement &element)
{
    // For example, "<td class=x>" passes. The text "</br>" fails on its second character, and an
    // element the parser inserted has an empty piece, so it fails the length test.
    return element.original_tag.length > 1 && element.original_tag.data[0] == '<'
        && element.original_tag.data[1] != '/';
}

QString tagNameAsWritten(GumboStringPiece tag)
{
    // Narrows the piece in place to the bare name, so "<FONT color=red>" becomes "FONT".
    gumbo_tag_from_original_text(&tag);
    return fromPiece(tag);
}

QString lowerTagName(const GumboElement &element)
{
    // Known tags get gumbo's lowercase canonical name; an unknown tag falls back to the name as
    // written, lowered.
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    return tagNameAsWritten(element.original_tag).toLower();
}

// The name in the case the page wrote it, so that markers such as "/FONT></B>" read the same
// as in the page's source.
QString displayTagName(const GumboElement &element)
{
    if (hasWrittenStartTag(element)) {
        const QString written = tagNameAsWritten(element.original_tag);
        if (!written.isEmpty())
            return written;
    }
    // Parser-made elements have no written name, so they get the lowercase form.
    return lowerTagName(element);
}

// Elements listed here get no end tag and are never pushed when serializing.
bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Text inside these elements is written back unescaped, so script source such as "a < b" is not
// turned into "a &lt; b".
bool holdsRawText(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

// Text mode escapes &, no-break space, < and >; attribute mode escapes &, no-break space and ".
// For example, the text a<b "c" becomes a&lt;b "c" in text but a<b &quot;c&quot; in an attribute.
void appendEscaped(QString &out, const QString &text, bool inAttribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += u"&amp;"_s;
            break;
        case 0xa0:
            out += u"&nbsp;"_s;
            break;
        case '"':
            out += inAttribute ? u"&quot;"_s : u"\""_s;
            break;
        case '<':
            out += inAttribute ? u"<"_s : u"&lt;"_s;
            break;
        case '>':
            out += inAttribute ? u">"_s : u"&gt;"_s;
            break;
        default:
            out += c;
        }
    }
}

void appendStartTag(QString &out, const GumboElement &element)
{
    // A written tag is copied verbatim with its attributes. A generated tag is rebuilt from the
    // parsed attributes, always double-quoted and escaped.
    if (hasWrittenStartTag(element)) {
        out += fromPiece(element.original_tag);
        return;
    }
    out += u'<' + lowerTagName(element);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto *a = static_cast<const GumboAttribute *>(element.attributes.data[i]);
        out += u' ' + QString::fromUtf8(a->name) + u"=\"";
        appendEscaped(out, QString::fromUtf8(a->value), true);
        out += u'"';
    }
    out += u'>';
}

void appendEndTag(QString &out, const GumboElement &element)
{
    const QString name = displayTagName(element);
    // The parser may hand the end tag that closed an outer element to the inner ones it
    // closed implicitly; only an end tag of this element's own name is kept as written.
    if (element.original_end_tag.length > 2 && element.original_end_tag.data[1] == '/'
        && tagNameAsWritten(element.original_end_tag).compare(name, Qt::CaseInsensitive) == 0) {
        out += fromPiece(element.original_end_tag);
        return;
    }
    // Otherwise a closing tag is generated, including for elements the page never closed, such as
    // an unclosed <p>.
    out += u"</"_s + name + u'>';
}

// Start tags and end tags keep the text the page wrote (case, quoting, spacing); elements the
// parser added get a generated tag. Text is escaped as a browser's serializer escapes it.
// Iterative, so a deeply nested page cannot exhaust the stack.
QString serializeChildren(const GumboNode *parent)
{
    // One open element: the node whose children are being written, and the index of the next child
    // to write.
    struct Open
    {
        const GumboNode *node;
        unsigned next;
    };
    QString out;
    // The parent itself is the bottom entry. When it is popped the stack is empty, so only its
    // inner HTML is written, never its own end tag.
    QList<Open> stack{{parent, 0}};
    while (!stack.isEmpty()) {
        const GumboNode *node = stack.last().node;
        const GumboVector &children = node->v.element.children;
        // All children are done, so the element is closed and the walk resumes in its parent.
        if (stack.last().next >= children.length) {
            stack.removeLast();
            if (!stack.isEmpty())
                appendEndTag(out, node->v.element);
            continue;
        }
        // The post-increment means the entry resumes at the next sibling once the child's subtree
        // has been written.
        const auto *child = static_cast<const GumboNode *>(children.data[stack.last().next++]);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            appendStartTag(out, child->v.element);
            // Void elements are not pushed, so they never receive an end tag.
            if (!isVoid(child->v.element.tag))
                stack.append({child, 0});
            break;
        case GUMBO_NODE_TEXT:
            // The container decides escaping, so the check looks at the parent node, not at the
            // text node.
            if (holdsRawText(node->v.element.tag))
                out += QString::fromUtf8(child->v.text.text);
            else
                appendEscaped(out, QString::fromUtf8(child->v.text.text), false);
            break;
        case GUMBO_NODE_WHITESPACE:
            out += QString::fromUtf8(child->v.text.text);
            break;
        case GUMBO_NODE_CDATA:
            out += u"<![CDATA["_s + QString::fromUtf8(child->v.text.text) + u"]]>";
            break;
        case GUMBO_NODE_COMMENT:
            out += u"<!--"_s + QString::fromUtf8(child->v.text.text) + u"-->";
            break;
        // A document node does not appear as a child, so nothing is written.
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
    return out;
}

// Where the parse stops. Every '<' followed by a letter is counted, inside comments, scripts
// and attribute values as well: that can only count more tags than the parser sees.
qsizetype parsedLength(const QString &html)
{
    // For example, a 50,000-character page with 100 tags is cut at 32,768. If the 2,001st
    // "<letter" starts at offset 9,000, the result is 9,000, and the parse ends just before that
    // tag.
    const qsizetype end = qMin(html.size(), MaxParsedChars);
    int tags = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0 && at + 1 < end;
         at = html.indexOf(u'<', at + 1)) {
        const char16_t next = html.at(at + 1).unicode();
        const bool letter = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        // The counter only advances when the '<' is followed by a letter, because of short-circuit
        // evaluation; "</" and "<!" are not counted.
        if (letter && ++tags > MaxStartTags)
            return at;
    }
    return end;
}

// Concatenates the text, whitespace and CDATA descendants in document order and skips comments.
// Children are pushed in reverse, so takeLast yields the first child first.
QString textContent(const GumboNode *root)
{
    QString text;
    QList<const GumboNode *> pending{root};
    while (!pending.isEmpty()) {
        const GumboNode *node = pending.takeLast();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
            || node->type == GUMBO_NODE_CDATA) {
            text += QString::fromUtf8(node->v.text.text);
        } else if (isElement(node)) {
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                pending.append(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }
    return text;
}

QString inputType(const GumboElement &element)
{
    static const QStringList known{
        u"hidden"_s,   u"text"_s,  u"search"_s, u"tel"_s,      u"url"_s,   u"email"_s,
        u"password"_s, u"date"_s,  u"month"_s,  u"week"_s,     u"time"_s,  u"datetime-local"_s,
        u"number"_s,   u"range"_s, u"color"_s,  u"checkbox"_s, u"radio"_s, u"file"_s,
        u"submit"_s,   u"image"_s, u"reset"_s,  u"button"_s};
    const QString type = attributeValue(element, "type").trimmed().toLower();
    // A missing, empty or unlisted type reads as "text". For example, " Checkbox " gives
    // "checkbox" and "foo" gives "text".
    return known.contains(type) ? type : u"text"_s;
}

bool isHttp(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

// Walks the gumbo tree once, appending one Node per element to the document and recording its
// forms, base URL and frame sources. It holds references to the document and to parse's UTF-8
// source, so it must not outlive parse.
class HtmlDocumentBuilder
{
public:
    HtmlDocumentBuilder(HtmlDocument &document, const QByteArray &source)
        : m_document(document)
        , m_source(source)
        , m_lowerSource(source.toLower())
    { }

    void build(const GumboOutput *output)
    {
        // Carries the index of the form a node inherits from its nearest enclosing form element;
        // -1 means outside any form.
        struct Pending
        {
            const GumboNode *node;
            int form;
        };
        QList<Pending> pending{{output->document, -1}};
        while (!pending.isEmpty()) {
            // Reverse pushing plus takeLast gives a pre-order walk, so m_elements follows document
            // order, which click relies on for field order.
            const Pending item = pending.takeLast();
            const GumboNode *node = item.node;
            int form = item.form;
            if (isElement(node)) {
                if (node->v.element.tag == GUMBO_TAG_FORM)
                    form = addForm(node->v.element);
                addElement(node, form);
                if (node->v.element.tag == GUMBO_TAG_BODY && m_body == nullptr)
                    m_body = node;
            }
            if (node->type == GUMBO_NODE_DOCUMENT || isElement(node)) {
                const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT
                    ? node->v.document.children
                    : node->v.element.children;
                for (unsigned i = children.length; i > 0; --i)
                    pending.append({static_cast<const GumboNode *>(children.data[i - 1]), form});
            }
        }
        if (m_body)
            m_document.m_bodyInnerHtml = serializeChildren(m_body);
        // Frame sources are resolved after the whole walk, so a <base> written after a frame still
        // applies to it.
        for (const QString &source : std::as_const(m_frameSources)) {
            const QUrl url = m_document.m_baseUrl.resolved(QUrl(source.trimmed()));
            if (isHttp(url))
                m_document.m_frameUrls.append(url);
        }
    }

private:
    // Byte offsets into m_source: from the form's start tag to the next "</form", or to the end of
    // the source.
    struct FormRange
    {
        unsigned start;
        unsigned end;
    };

    int addForm(const GumboElement &element)
    {
        m_document.m_forms.append({attributeValue(element, "method"),
                                   attributeValue(element, "action"),
                                   attributeValue(element, "accept-charset")});
        // A form opened inside a table is left empty by the parser; the controls that follow
        // belong to it until its end tag, as the parser's form pointer has them.
        const unsigned start = element.start_pos.offset;
        // The search runs in the lowercased copy, so "</FORM" is also found. Lowercasing bytes
        // keeps the length, so the offsets match m_source.
        const qsizetype end = m_lowerSource.indexOf("</form", start);
        m_formRanges.append({start, end < 0 ? unsigned(m_source.size()) : unsigned(end)});
        // The index of the form just appended.
        return int(m_document.m_forms.size() - 1);
    }

    // Returns the most recently opened form whose range strictly contains the element's start
    // offset, or -1. For example, a form spanning 100 to 500 owns a control at offset 250.
    int formByPosition(const GumboElement &element) const
    {
        const unsigned at = element.start_pos.offset;
        for (qsizetype i = m_formRanges.size(); i > 0; --i) {
            const FormRange &range = m_formRanges.at(i - 1);
            if (at > range.start && at < range.end)
                return int(i - 1);
        }
        return -1;
    }

    void addElement(const GumboNode *node, int form)
    {
        const GumboElement &element = node->v.element;
        HtmlDocument::Node entry;
        entry.element.tagName = lowerTagName(element).toUpper();
        entry.element.name = attributeValue(element, "name");
        entry.element.type = attributeValue(element, "type").trimmed().toLower();
        entry.element.value = attributeValue(element, "value");
        entry.disabled = attribute(element, "disabled") != nullptr;
        const bool control = element.tag == GUMBO_TAG_INPUT || element.tag == GUMBO_TAG_BUTTON
            || element.tag == GUMBO_TAG_SELECT || element.tag == GUMBO_TAG_TEXTAREA;
        // Only form controls get a form. A control that the tree puts outside the form falls back
        // to its position in the source.
        if (control)
            entry.form = form >= 0 ? form : formByPosition(element);

        switch (element.tag) {
        case GUMBO_TAG_INPUT:
            entry.element.type = inputType(element);
            entry.checked = attribute(element, "checked") != nullptr;
            if ((entry.element.type == u"checkbox" || entry.element.type == u"radio")
                && !attribute(element, "value"))
                entry.element.value = u"on"_s;
            break;
        case GUMBO_TAG_BUTTON:
            // The type was already trimmed and lowered, so a missing or unknown button type
            // becomes submit.
            if (entry.element.type != u"reset" && entry.element.type != u"button")
                entry.element.type = u"submit"_s;
            break;
        case GUMBO_TAG_TEXTAREA:
            entry.element.type = u"textarea"_s;
            entry.element.value = textContent(node);
            break;
        case GUMBO_TAG_SELECT:
            readOptions(node, entry);
            break;
        case GUMBO_TAG_BASE:
            // A <base href> counts only while the base URL still equals the page URL, so in
            // practice the first one wins.
            if (m_document.m_baseUrl == m_document.m_url && attribute(element, "href"))
                m_document.m_baseUrl
                    = m_document.m_url.resolved(QUrl(attributeValue(element, "href").trimmed()));
            break;
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_FRAME:
            if (!attributeValue(element, "src").trimmed().isEmpty())
                m_frameSources.append(attributeValue(element, "src"));
            break;
        default:
            break;
        }
        m_document.m_elements.append(entry);
    }

    // Collects the option values of a select in document order, including those inside optgroups,
    // and the values it would submit. A select-one with nothing selected defaults to its first
    // enabled option.
    static void readOptions(const GumboNode *select, HtmlDocument::Node &entry)
    {
        entry.multiple = attribute(select->v.element, "multiple") != nullptr;
        entry.element.type = entry.multiple ? u"select-multiple"_s : u"select-one"_s;
        QList<const GumboNode *> pending{select};
        QString firstEnabled;
        bool anyEnabled = false;
        while (!pending.isEmpty()) {
            const GumboNode *node = pending.takeLast();
            if (!isElement(node))
                continue;
            const GumboElement &element = node->v.element;
            if (element.tag == GUMBO_TAG_OPTION) {
                // A value attribute, even an empty one, wins over the text. Otherwise the text has
                // its whitespace collapsed, so "<option> A  B </option>" gives "A B".
                const QString value = attribute(element, "value") ? attributeValue(element, "value")
                                                                  : textContent(node).simplified();
                entry.options.append(value);
                const bool disabled = attribute(element, "disabled") != nullptr;
                if (!disabled && !anyEnabled) {
                    firstEnabled = value;
                    anyEnabled = true;
                }
                if (attribute(element, "selected") && !disabled
                    && (entry.multiple || entry.selected.isEmpty()))
                    entry.selected.append(value);
                // The descendants of an option are not searched for further options.
                continue;
            }
            for (unsigned i = element.children.length; i > 0; --i)
                pending.append(static_cast<const GumboNode *>(element.children.data[i - 1]));
        }
        if (entry.selected.isEmpty() && !entry.multiple && anyEnabled)
            entry.selected.append(firstEnabled);
        // The value is empty when nothing is selected, which is possible for a select-multiple or
        // a select with no enabled option.
        entry.element.value = entry.selected.value(0);
    }

    HtmlDocument &m_document;
    // Refers to parse's local UTF-8 array; gumbo's offsets index into it.
    const QByteArray &m_source;
    const QByteArray m_lowerSource; // end tags may be written in upper case
    const GumboNode *m_body = nullptr;
    QList<FormRange> m_formRanges;
    QStringList m_frameSources;
};

HtmlDocument HtmlDocument::parse(const QString &html, const QUrl &url, const QString &charset)
{
    HtmlDocument document;
    document.m_url = url;
    document.m_baseUrl = url;
    document.m_charset = charset;
    // gumbo takes UTF-8 bytes, and the byte offsets it reports are compared against this same
    // array by the form ranges.
    const QByteArray source = QStringView(html).left(parsedLength(html)).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = MaxParseErrors;
    GumboOutput *output
        = gumbo_parse_with_options(&options, source.constData(), size_t(source.size()));
    // The builder copies every string it needs, so nothing refers into the gumbo output once it is
    // destroyed.
    HtmlDocumentBuilder(document, source).build(output);
    gumbo_destroy_output(&options, output);
    return document;
}

// For a select, the value becomes the selection only if it is one of the options. Otherwise the
// selection is emptied and nothing is submitted, although element().value still shows the value
// that was set.
void HtmlDocument::setValue(qsizetype index, const QString &value)
{
    Node &node = m_elements[index];
    node.element.value = value;
    if (node.element.tagName == u"SELECT") {
        node.selected.clear();
        if (node.options.contains(value))
            node.selected.append(value);
    }
}

std::optional<FormSubmission> HtmlDocument::click(qsizetype index)
{
    Node &clicked = m_elements[index];
    const PageElement &element = clicked.element;
    if (clicked.disabled)
        return std::nullopt;
    if (element.tagName == u"INPUT" && element.type == u"checkbox") {
        clicked.checked = !clicked.checked;
        return std::nullopt;
    }
    if (element.tagName == u"INPUT" && element.type == u"radio") {
        // Radios in the same form with the same name are cleared, the clicked one included, before
        // it is checked. Radios outside any form share form -1 and group by name alone.
        for (Node &other : m_elements) {
            if (other.element.tagName == u"INPUT" && other.element.type == u"radio"
                && other.form == clicked.form && other.element.name == element.name)
                other.checked = false;
        }
        clicked.checked = true;
        return std::nullopt;
    }
    const bool submits
        = (element.tagName == u"INPUT" && (element.type == u"submit" || element.type == u"image"))
        || (element.tagName == u"BUTTON" && element.type == u"submit");
    if (!submits || clicked.form < 0)
        return std::nullopt;

    const Form &form = m_forms.at(clicked.form);
    QString charset = m_charset;
    // Accept-charset tokens are split on spaces only and tried in order; the first known one wins,
    // otherwise the document's charset is used. For example, "foo utf-8" submits in utf-8.
    for (const QString &candidate : form.acceptCharset.split(u' ', Qt::SkipEmptyParts)) {
        if (CharsetConverter::isKnown(candidate)) {
            charset = candidate;
            break;
        }
    }

    QList<std::pair<QString, QString>> fields;
    // Fields are gathered in document order, so the query lists them in the page's order.
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        const Node &node = m_elements.at(i);
        const PageElement &control = node.element;
        if (node.form != clicked.form || node.disabled || control.name.isEmpty())
            continue;
        if (control.tagName == u"INPUT") {
            const QString &type = control.type;
            if (type == u"checkbox" || type == u"radio") {
                if (node.checked)
                    fields.append({control.name, control.value});
            } else if (type == u"submit") {
                // Only the clicked submit control contributes its name and value.
                if (i == index)
                    fields.append({control.name, control.value});
            } else if (type == u"image") {
                if (i == index) {
                    // There is no click position, so an image control always reports 0,0.
                    fields.append({control.name + u".x", u"0"_s});
                    fields.append({control.name + u".y", u"0"_s});
                }
            } else if (type != u"reset" && type != u"button" && type != u"file") {
                QString value = control.value;
                // Line breaks are removed from single-line values.
                value.remove(u'\r').remove(u'\n');
                fields.append({control.name, value});
            }
        } else if (control.tagName == u"BUTTON") {
            if (i == index)
                fields.append({control.name, control.value});
        } else if (control.tagName == u"SELECT") {
            for (const QString &value : node.selected)
                fields.append({control.name, value});
        } else if (control.tagName == u"TEXTAREA") {
            QString value = control.value;
            // Line endings are normalized to CRLF. CRLF is turned into LF first, so it is not
            // doubled: "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n".
            value.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
            fields.append({control.name, value});
        }
    }

    QByteArray query;
    for (const auto &[name, value] : std::as_const(fields)) {
        if (!query.isEmpty())
            query += '&';
        // For example, the name "q" with the value "a b" gives "q=a+b", and pairs are joined with
        // '&'.
        query += CharsetConverter::formEncode(name, charset) + '='
            + CharsetConverter::formEncode(value, charset);
    }

    FormSubmission submission;
    const QString action = form.action.trimmed();
    // An empty action submits to the page's own URL, not to the base URL.
    submission.url = action.isEmpty() ? m_url : m_baseUrl.resolved(QUrl(action));
    // Any method other than post, empty included, submits as GET.
    if (form.method.trimmed().compare(u"post"_s, Qt::CaseInsensitive) == 0) {
        submission.method = "POST";
        submission.body = query;
    } else {
        submission.method = "GET";
        // The encoded query is plain ASCII, so Latin-1 keeps it intact, and TolerantMode leaves
        // the existing %XX escapes alone. Any query the action had is replaced.
        submission.url.setQuery(QString::fromLatin1(query), QUrl::TolerantMode);
    }
    return submission;
}

QString HtmlDocument::charsetFromContentType(const QByteArray &contentType)
{
    // For example, "text/html; charset=\"gb2312\"" yields gb2312, and the match stops at a quote,
    // semicolon or whitespace.
    static const QRegularExpression pattern(u"charset\\s*=\\s*[\"']?\\s*([^\"';\\s]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString HtmlDocument::sniffCharset(const QByteArray &bytes)
{
    // A byte order mark takes precedence over any <meta> declaration.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return u"UTF-8"_s;
    if (bytes.startsWith("\xFE\xFF"))
        return u"UTF-16BE"_s;
    if (bytes.startsWith("\xFF\xFE"))
        return u"UTF-16LE"_s;
    // Covers <meta charset=...> and <meta http-equiv=Content-Type content="...; charset=...">.
    static const QRegularExpression pattern(
        u"<meta\\b[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match
        = pattern.match(QString::fromLatin1(bytes.left(SniffBytes)));
    return match.hasMatch() ? match.captured(1) : QString();
}
