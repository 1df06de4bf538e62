#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The operations the main window calls on the views of the ribbon tabs. A view implements its interface;
// the window keeps one handle per view and calls through it after switching to the view's tab.

struct StudentRef {
    QString studentName;
    QString studentClass;
    std::optional<qint64> studentId;
};

class SchoolDataViewHandle {
public:
    virtual ~SchoolDataViewHandle() = default;
    virtual void switchSubView(const QString& which) = 0; // "students" or "schedules"
    virtual void filterClass(const QString& className) = 0;
    virtual void refreshData() = 0;
};

class CasesViewHandle {
public:
    virtual ~CasesViewHandle() = default;
    virtual void openNewCaseDialog(const StudentRef& student) = 0;
    virtual void filterByCategory(const QString& category) = 0;
    virtual void filterByStatus(const QString& status) = 0;
    virtual void selectCaseById(qint64 caseId) = 0;
    virtual void refreshCases() = 0;
};

class DisciplineViewHandle {
public:
    virtual ~DisciplineViewHandle() = default;
    virtual void openRecordPointDialog(bool reward, const StudentRef& student) = 0;
    virtual void filterRuleCategory(const QString& category) = 0;
    virtual void filterBySanctionStage(int points) = 0;
    // The radar with only the students a few points short of a warning level.
    virtual void showNearThreshold() {}
    // The point history of a student, with the point whose pending id this is selected when it is there.
    virtual void showPointHistory(const QString& /*name*/, const QString& /*className*/,
                                  const nlohmann::ordered_json& /*studentId*/, const QString& /*pendingId*/) {}
    virtual void refreshData() = 0;
};

class InterventionsViewHandle {
public:
    virtual ~InterventionsViewHandle() = default;
    virtual void openNewParentCallDialog(const StudentRef& student) = 0;
    virtual void openNewHomeVisitDialog(const StudentRef& student) = 0;
    virtual void filterReferralRole(const QString& role) = 0;
    virtual void acceptFirstPendingReferral() = 0;
    virtual void refreshReferrals() = 0;
    // Shows a sub-tab (0 referrals, 1 appointments, 2 summonses, 3 home visits) with the card of a record
    // selected: the record at this place among the stored records of its list, checked against its id.
    virtual void showRecord(int /*subTab*/, int /*ordinal*/, const nlohmann::ordered_json& /*id*/) {}
};

class CareerAssessmentViewHandle {
public:
    virtual ~CareerAssessmentViewHandle() = default;
    virtual void openDiagnosticFormDialog() = 0;
    virtual void switchSubTab(int index) = 0;
    // Shows the list that holds an assessment (VAK or RIASEC) with the record selected; the record is the
    // one at this place among the stored assessments.
    virtual void showAssessment(int /*ordinal*/) {}
};

class ReportsViewHandle {
public:
    virtual ~ReportsViewHandle() = default;
    virtual void setTemplate(const QString& key) = 0;
    virtual void triggerPrint() = 0;
    virtual void triggerExportPdf() = 0;
    virtual void triggerExportExcelCsv() = 0;
};
