#pragma once

#include "dev_json.h"

#include <string>

// The case formulation the backend offers the desk's counseling assistant: a counseling approach with
// insights, questions, action steps (lists of texts) and homework (text), chosen from the category and
// the case title, and naming the student and the category.
namespace formulation {

struct Request {
    std::string studentName;
    std::string category;
    std::string title;
    std::string description;
    long long points = 0;
};

// The `data` object of the answer: approach_name, approach_description (texts), diagnostic_insights,
// reflective_questions, action_steps (lists of texts), homework (text).
Json formulate(const Request& request);

} // namespace formulation
