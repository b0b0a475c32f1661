#pragma once

#include "simservice.h"

#include <mutex>

// The vendor's update service: the version file /quorvel/dediro.txt, whose first line is the
// newest version, and the download page /quorvel/dediro.html. The version can be changed while
// the server runs, so a test can make the program see a newer one.
class UpdateService : public SimService
{
public:
    explicit UpdateService(std::string versionText = "8.8");

    bool answer(const httplib::Request &request, SimReply &reply) override;

    std::string versionText() const;
    // UTF-8; served in GB2312.
    void setVersionText(std::string text);

private:
    mutable std::mutex m_mutex;
    std::string m_versionText;
};
