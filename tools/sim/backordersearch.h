#pragma once

#include "simservice.h"

#include <QString>

class SimData;
struct DropName;

// The drop-catching site's search of deleted .com/.net/.org/.cc names,
// /backorder/backorderes.asp, in GB2312. Without "Apage" it answers the summary (the count and
// page 1), with it one page of 90 names.
class BackorderSearch : public SimService
{
public:
    static constexpr int NamesPerPage = 90;

    explicit BackorderSearch(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // The query as the site reads it. maxlen N keeps names shorter than N characters ("4位"
    // sends 5); 0 keeps all. With any tone set only pinyin names of the ticked syllable classes
    // are listed, otherwise figure and letter say which characters a name may hold.
    struct Query
    {
        QString ext; // empty: all four
        QString date; // as sent, decoded
        QString keyword;
        int maxLength = 0;
        bool tones[3] = {false, false, false}; // 1-2, 3, 4 or more syllables
        bool figures = false;
        bool letters = false;
        int page = 0; // 0: the summary

        bool accepts(const DropName &name) const;
    };
    static Query readQuery(const httplib::Request &request);

private:
    const SimData &m_data;
};
