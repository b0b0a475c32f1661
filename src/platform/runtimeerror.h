#pragma once

#include <QString>

#include <exception>

// An error raised to the caller with a number and a description, the way the original
// platform's objects reported failures. Callers that suppress errors catch it; nothing else does.
class RuntimeError : public std::exception
{
public:
    RuntimeError(quint32 number, const QString &description)
        : m_number(number)
        , m_description(description)
        , m_what(description.toUtf8())
    { }

    quint32 number() const noexcept { return m_number; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // Numbers the platform stand-ins use.
    static constexpr quint32 InvalidArgument = 0x80070057;
    static constexpr quint32 UnknownCharset = 0x800A0BB9;
    static constexpr quint32 BodyUnreadable = 0x8000000A;
    static constexpr quint32 Overflow = 6;

private:
    quint32 m_number;
    QString m_description;
    QByteArray m_what;
};
