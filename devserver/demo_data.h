#pragma once

#include "dev_json.h"

#include <QDate>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// The demo school "SMP Negeri 3 Sorenda": every record the reference backend starts with.
// Built from a fixed random seed, so two builds for the same day are identical.
namespace demo {

inline constexpr int kSchoolId = 1;
inline constexpr auto kCounselorName = "Dewi Anggraini, S.Pd., Kons.";
inline constexpr auto kCounselorNip = "198603152010012015";

// The collections of a pull, in the order the pull answers them.
inline const std::vector<std::string>& collectionNames()
{
    static const std::vector<std::string> names = {
        "cases",        "at_risk",     "referrals", "parent_calls", "home_visits",
        "appointments", "assessments", "students",  "classes",      "schedules"};
    return names;
}

// The key that identifies a record of a collection: at-risk rows are one per student.
inline const char* keyFieldOf(const std::string& collection)
{
    return collection == "at_risk" ? "student_id" : "id";
}

struct DemoData {
    Json school;                                           // the school record handed out at log-in
    Json schoolKop;                                        // the letterhead record
    Json letterTemplates;                                  // document key -> JSON text of a template record
    std::vector<std::pair<std::string, Json>> collections; // name -> list of records, pull order
};

DemoData build(const QDate& today);

// Grows the demo school to the size of a large real one (2,000 students, 1,000 cases with 3 sessions,
// 500 at-risk rows, 300 referrals, 300 appointments, 200 parent calls, 200 home visits, 500 assessments,
// 400 schedule rows) by repeating its records under new ids; for benchmarks.
void enlarge(DemoData& data);

// The two demo accounts. A slot is fixed ("counselor", "teacher"); user name and e-mail come from
// the configuration.
enum class AccountSlot { Counselor, Teacher };

struct AccountProfile {
    AccountSlot slot;
    int userId;
    bool counselor; // may use the counseling endpoints
};

AccountProfile profileOf(AccountSlot slot);
const char* slotName(AccountSlot slot);

// The e-mail of an account: the user name itself when it is an address, else user name @ school domain.
QString emailFor(const QString& username);

// The user record a log-in answers with.
Json userRecord(AccountSlot slot, const QString& username, const Json& school);

} // namespace demo
