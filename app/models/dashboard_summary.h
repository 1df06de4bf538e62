#pragma once

#include "utils/json_util.h"

// The home dashboard's figures.
class DashboardSummary {
public:
    qint64 activeCases = 0;
    qint64 atRiskStudents = 0;
    qint64 todayAppointments = 0;
    qint64 pendingReferrals = 0;
    Json atRiskList = Json::array();  // at-risk rows
    Json recentCases = Json::array(); // case records

    // The lists are always written as lists, an empty one when the field holds anything else.
    Json toJson() const;
};
