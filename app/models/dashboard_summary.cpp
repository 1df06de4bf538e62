/*
 * Copies the dashboard's counters and lists into one JSON object; the counters go out as held, not
 * recomputed from the lists.
 */
#include "dashboard_summary.h"

Json DashboardSummary::toJson() const
{
    Json j = Json::object();
    j["active_cases"] = activeCases;
    j["at_risk_students"] = atRiskStudents;
    j["today_appointments"] = todayAppointments;
    j["pending_referrals"] = pendingReferrals;
    j["at_risk_list"] = atRiskList.is_array() ? atRiskList : Json::array();
    j["recent_cases"] = recentCases.is_array() ? recentCases : Json::array();
    return j;
}
