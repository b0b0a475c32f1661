#pragma once

#include "simservice.h"

class SimData;

// The registry's five daily deletion files under /download/registar_list/.
// "?crlf=1" (or the server-wide default) gives the CR LF variant of a file.
class RegistryFiles : public SimService
{
public:
    explicit RegistryFiles(const SimData &data, bool crlf = false);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // The day a file name stands for, counted from today; false for names that are not files.
    static bool dayOffset(const std::string &fileName, int &offset);

private:
    const SimData &m_data;
    bool m_crlf;
};
