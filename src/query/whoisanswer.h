#pragma once

#include "fetch/outcome.h"
#include "query/registrationrecord.h"

#include <QStringView>

// A WHOIS server's text answer in CNNIC's format (whois.cnnic.cn).
namespace WhoisAnswer {

// "no matching record." → free; the reserved list → Reserved; "prohibited" → Prohibited;
// "Domain Name: …" → registered, with the drop stage its Domain Status lines name and its
// Registration and Expiration Time. "Queried interval is too short." and "Your access is too
// fast" are RateLimited; any other text is Unparsable.
Outcome<RegistrationRecord> read(QStringView text);

} // namespace WhoisAnswer
