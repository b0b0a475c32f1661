/*
 * Serves the registry's daily deletion files. A path under the download folder names one of five
 * files, dayOffset turns that name into a day counted from SimData's today, and the body is
 * SimData's GB2312 file for that day, given CR LF line ends when asked. Paths outside the folder,
 * or unknown names, return false so the server asks its next service.
 */
#include "registryfiles.h"

#include "simdata.h"

namespace {

const std::string folder = "/download/registar_list/";

std::string withCrLf(const std::string &text)
{
    std::string out;
    // Puts a CR before every LF; the extra eighth reserved covers about one line end per eight
    // bytes.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

RegistryFiles::RegistryFiles(const SimData &data, bool crlf)
    : m_data(data)
    , m_crlf(crlf)
{ }

bool RegistryFiles::dayOffset(const std::string &fileName, int &offset)
{
    static const std::pair<const char *, int> files[] = {{"1todayDel.txt", 0},
                                                         {"2todayDel.txt", -1},
                                                         {"3todayDel.txt", -2},
                                                         {"future1todayDel.txt", 1},
                                                         {"future2todayDel.txt", 2}};
    for (const auto &[name, days] : files) {
        if (fileName == name) {
            offset = days;
            return true;
        }
    }
    return false;
}

bool RegistryFiles::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path.rfind(folder, 0) != 0)
        return false;
    int offset = 0;
    if (!dayOffset(request.path.substr(folder.size()), offset))
        return false;

    const auto file = m_data.deletionFile(m_data.today().addDays(offset));
    // A crlf parameter overrides the server default, and any value but "0", an empty one included,
    // asks for CR LF.
    const bool crlf = request.has_param("crlf") ? request.get_param_value("crlf") != "0" : m_crlf;
    reply.contentType = "text/plain";
    reply.body = crlf ? withCrLf(*file) : *file;
    return true;
}
