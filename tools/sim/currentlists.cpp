/*
 * Serves three current-style deletion lists built from SimData. The registry files reuse
 * deletionLines with every name bracketed. The pool list and the CSV walk dropNames for today and
 * the following DaysAhead days and keep only .com and .net names. answer chooses the body by path,
 * always counting from SimData::today(). poolZip caches zipped bodies by Julian day under m_mutex,
 * so repeated downloads on the same day reuse the archive.
 */
#include "currentlists.h"

#include "droplist.h"
#include "simdata.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace {

const std::string registryFolder = "/NMediaFile/domain_list/";

bool isComOrNet(const DropName &name)
{
    // The extension is compared exactly, so only lower-case "com" and "net" match.
    return name.ext == u"com" || name.ext == u"net";
}

} // namespace

CurrentLists::CurrentLists(const SimData &data)
    : m_data(data)
{ }

std::string CurrentLists::registryFile(QDate day) const
{
    QStringList lines = m_data.deletionLines(day);
    // After the header lines every name stands in brackets, as the current files write them.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (!line.isEmpty() && !line.startsWith(u'['))
            line = u'[' + line + u']';
    }
    return lines.join(u"\r\n"_s).toUtf8().toStdString();
}

std::string CurrentLists::poolText(QDate today) const
{
    std::string text;
    // The bound is inclusive: DaysAhead 4 covers five days, today through today+4.
    for (int ahead = 0; ahead <= DaysAhead; ++ahead) {
        const QDate day = today.addDays(ahead);
        // Written month/day/year without zero padding, with a fixed midnight time.
        const std::string date = u"%1/%2/%3 12:00:00 AM"_s.arg(day.month())
                                     .arg(day.day())
                                     .arg(day.year())
                                     .toStdString();
        for (const DropName &name : *m_data.dropNames(day)) {
            if (isComOrNet(name))
                text += name.domain().toStdString() + "," + date + ",\r\n";
        }
    }
    return text;
}

std::shared_ptr<const std::string> CurrentLists::poolZip(QDate today) const
{
    // The lock is held through the whole build, so concurrent requests neither touch m_zips at the
    // same time nor build the same day twice.
    std::lock_guard lock(m_mutex);
    if (auto it = m_zips.find(today.toJulianDay()); it != m_zips.end())
        return it->second;
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        zip.open(QuaZip::mdCreate);
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(u"PoolDeletingDomainsList.txt"_s));
        const std::string text = poolText(today);
        file.write(text.data(), qint64(text.size()));
        file.close();
        zip.close();
    }
    auto body = std::make_shared<const std::string>(buffer.data().toStdString());
    // At most four days are kept; the map is ordered by Julian day, so the earliest day is removed
    // first.
    if (m_zips.size() >= 4)
        m_zips.erase(m_zips.begin());
    m_zips.emplace(today.toJulianDay(), body);
    return body;
}

std::string CurrentLists::dynadotCsv(QDate today) const
{
    std::string csv = "Domain,Drop Date,Backorders\r\n";
    for (int ahead = 0; ahead <= DaysAhead; ++ahead) {
        const QDate day = today.addDays(ahead);
        const std::string date = day.toString(Qt::ISODate).toStdString();
        for (const DropName &name : *m_data.dropNames(day)) {
            if (isComOrNet(name))
                csv += name.domain().toStdString() + "," + date + ","
                    + std::to_string(name.price % 7) + "\r\n";
        }
    }
    return csv;
}

bool CurrentLists::answer(const httplib::Request &request, SimReply &reply)
{
    const QDate today = m_data.today();
    // Any path under the registry folder that is not one of the three files is declined.
    if (request.path.rfind(registryFolder, 0) == 0) {
        static const std::pair<const char *, int> files[]
            = {{"1todayDel.txt", 0}, {"future1todayDel.txt", 1}, {"future2todayDel.txt", 2}};
        const std::string name = request.path.substr(registryFolder.size());
        for (const auto &[file, offset] : files) {
            if (name == file) {
                reply.contentType = "text/plain; charset=utf-8";
                reply.body = registryFile(today.addDays(offset));
                return true;
            }
        }
        return false;
    }
    if (request.path == "/Downloads/PoolDeletingDomainsList.zip") {
        reply.contentType = "application/zip";
        reply.body = *poolZip(today);
        return true;
    }
    if (request.path == "/market/backorder/backorders.csv") {
        reply.contentType = "text/csv";
        reply.body = dynadotCsv(today);
        return true;
    }
    return false;
}
