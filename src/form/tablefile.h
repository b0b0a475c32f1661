#pragma once

#include "model/domainlines.h"

#include <QByteArray>

class ResultSortModel;

// The files the result table is written to and names are read from, without any dialog.
namespace TableFile {

// Every column of a view in the order the view shows its rows, under the headers the view
// shows: UTF-8 with a byte-order mark (spreadsheet programs then read the Chinese right),
// fields quoted as RFC 4180 wants, CR LF line ends, a failed cell as "失败". A text cell that a
// spreadsheet would run as a formula gets a leading apostrophe.
// Only the columns `shown` (by number) holds, in the table's order.
QByteArray csv(const ResultSortModel &shown, const QList<int> &columns);

// The domains of a view in the order it shows them, one a line (CR LF).
QByteArray domains(const ResultSortModel &shown);

// The names of a text or CSV file: the first field of each line (comma, semicolon or tab ends
// it; a quoted field may hold them). A first line naming its columns is skipped, and when one
// of them is the domain column ("查询域名", as this program writes, "域名" or "domain"), that
// column is read instead. UTF-8 (with or without a byte-order mark), UTF-16 with its mark, or
// else GB18030, as Chinese Windows writes plain text.
DomainLines namesOf(const QByteArray &file);

// One CSV field as written to the file, quoted only where it must be.
QString csvField(const QString &text, bool failed);

} // namespace TableFile
