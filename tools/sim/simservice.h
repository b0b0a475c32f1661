#pragma once

#include <httplib.h>

#include <string>

// What a simulated service answers; the server adds faults and writes it out.
struct SimReply
{
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
};

// One outside service of the program. The server asks each in turn; a service answers the
// requests whose path and query keys are its own and leaves the rest to the others, which is how
// two services sharing a path ("/s?wd=" and "/s?q=") are told apart.
class SimService
{
public:
    virtual ~SimService() = default;

    // Called from the server's threads at once.
    virtual bool answer(const httplib::Request &request, SimReply &reply) = 0;
};
