// An Interaction for tests without a console: every report kept, the questions answered from a list.
#pragma once

#include <deque>
#include <vector>

#include "core/interaction.h"

// Keeps every report and question in order; each question is answered
// with the next of `answers`, and with `answer` once none are left.
class ReportLog : public Interaction {
public:
    explicit ReportLog(bool otherwise = false) : answer(otherwise) {}

    bool retry(const Report &r) override
    {
        reports.push_back(r);
        if (answers.empty())
            return answer;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void problem(const Report &r) override { reports.push_back(r); }
    bool confirm(const Report &r) override { return retry(r); }

    // The kinds of the reports kept so far.
    std::vector<Problem> kinds() const
    {
        std::vector<Problem> k;
        for (const Report &r : reports)
            k.push_back(r.what);
        return k;
    }

    std::vector<Report> reports;
    std::deque<bool> answers;
    bool answer;
};
