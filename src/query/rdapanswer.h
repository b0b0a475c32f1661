#pragma once

#include "fetch/outcome.h"
#include "query/registrationrecord.h"

#include <QByteArray>

// A registry's RDAP answer for `{base}domain/{name}`.
namespace RdapAnswer {

// 200 with a domain object → registered, with its drop stage and dates. 404 with an empty body
// or an RDAP error object → free. A 404 page of some other kind (a web server's HTML) is not
// the registry speaking: HttpStatus. Any other status, or a 200 that is not a domain object:
// a failure.
Outcome<RegistrationRecord> read(int status, const QByteArray &body);

} // namespace RdapAnswer
