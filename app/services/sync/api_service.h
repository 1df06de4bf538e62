#pragma once

#include "models/appointment_model.h"
#include "models/counseling_case_model.h"
#include "models/dashboard_summary.h"
#include "models/home_visit_model.h"
#include "models/parent_call_model.h"
#include "models/referral_model.h"
#include "models/sync_result.h"
#include "http_call.h"
#include "utils/json_util.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class OfflineStore;
class QNetworkAccessManager;

#ifndef TARVO_ONLINE_API_URL
#define TARVO_ONLINE_API_URL "https://tarvo.example/api"
#endif

// Overall limits of the backend requests, in milliseconds; tests shorten them.
struct ApiTimeouts {
    int connect = 20000;
    int connectionTest = 20000;
    int login = 18000;
    int syncPush = 25000;
    int syncPull = 15000;
    int fallbackStudents = 20000;
    int fallbackCases = 15000;
    int fallbackLists = 10000;
};

// The one central service: the login session, the identity shown in the workspace, the HTTP client, the
// online flag, and every backend and record operation. Screens connect to changed() and re-read.
class ApiService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kOnlineApiUrl = TARVO_ONLINE_API_URL;
    static constexpr const char* kLocalApiUrl = "http://127.0.0.1:8000/api";

    explicit ApiService(OfflineStore& store, QObject* parent = nullptr);
    ~ApiService() override;

    // Closes the HTTP client; no notifications after this.
    void dispose();

    // --- state ---
    const QString& apiUrl() const { return _apiUrl; }
    // The settings dialog stores a new address (normalised); it is not written to the session file.
    void setApiUrl(const QString& url) { _apiUrl = normalizeApiUrl(url); }
    const std::optional<QString>& token() const { return _token; }
    const Json& user() const { return _user; }
    const Json& school() const { return _school; }
    const QString& counselorName() const { return _counselorName; }
    const QString& counselorNip() const { return _counselorNip; }
    const QString& schoolName() const { return _schoolName; }
    bool isOnline() const { return _isOnline; }
    bool isLoggedIn() const { return _isLoggedIn; }
    OfflineStore& store() const { return _store; }
    ApiTimeouts& timeouts() { return _timeouts; }

    // --- session ---
    QCoro::Task<void> logout();
    QCoro::Task<void> clearLocalDatabase(bool keepSession);
    // Copies of the local database; result maps with `success` and `message` (and `path` for a new copy).
    QCoro::Task<Json> backupLocalDatabaseNow();
    // Reads the file as the database is read at start; a file that does not read as one changes nothing.
    QCoro::Task<Json> restoreLocalDatabase(QString backupFile, bool keepUnsentChanges);
    // Completes once the start-up restore has run (tests and the first screen may wait for it).
    QCoro::Task<void> whenRestored();

    // --- reads of the local store ---
    Json casesList() const;
    Json atRiskList() const;
    Json studentsList() const;
    Json classesList() const;
    Json schedulesList() const;
    Json assessmentsList() const;
    Json dailyJournalsList() const;
    int pendingCount() const;
    std::optional<QString> lastSyncedAt() const;
    Json schoolKop() const;
    std::optional<QString> getLetterTemplate(const QString& key) const;
    QCoro::Task<void> saveLetterTemplate(QString key, QString text);
    QCoro::Task<void> resetLetterTemplate(QString key);

    std::vector<CounselingCaseModel> getCases() const;
    std::vector<ReferralModel> getReferrals() const;
    std::vector<AppointmentModel> getAppointments() const;
    std::vector<ParentCallModel> getParentCalls() const;
    std::vector<HomeVisitModel> getHomeVisits() const;
    DashboardSummary getDashboardSummary() const;
    // The same without the copy of the at-risk rows (`atRiskList` stays empty; `atRiskStudents` is counted).
    DashboardSummary dashboardFigures() const;

    // --- backend ---
    static QString normalizeApiUrl(const QString& url);
    QCoro::Task<Json> testConnection(QString address);
    QCoro::Task<Json> login(QString address, QString userName, QString password);
    QCoro::Task<SyncResult> syncData();

    // --- writing operations: local change, notification, immediate push; true once stored ---
    // An operation on an existing record (a session, a status, a deletion) gives false when no record has
    // the given id (ids are compared as JSON values: 5 and "5" differ); nothing was changed then.
    QCoro::Task<bool> createCase(QString category, QString description, QString studentClass, qint64 studentId,
                                 QString studentName, QString title);
    QCoro::Task<bool> addSession(Json caseId, QString notes, QString sessionType);
    QCoro::Task<bool> recordPoint(QString notes, qint64 points, QString studentClass, qint64 studentId,
                                  QString studentName, QString type);
    // The same with the student id as stored on the student's or at-risk row (a text id stays text).
    QCoro::Task<bool> recordPoint(QString notes, qint64 points, QString studentClass, Json studentId,
                                  QString studentName, QString type);
    // Reverses a kept point record with a point of the opposite sign for the same student, noted
    // "Koreksi: <reason>". False (nothing recorded) for an empty reason, or when the record is a
    // correction itself or has been corrected already.
    QCoro::Task<bool> correctPoint(Json original, QString reason);
    QCoro::Task<bool> updateCaseStatus(Json caseId, QString status);
    QCoro::Task<bool> updateParentCallStatus(Json callId);
    QCoro::Task<bool> updateAppointmentStatus(Json appointmentId, QString status, QString reply);
    QCoro::Task<bool> updateReferralStatus(Json referralId);
    QCoro::Task<bool> createHomeVisit(QString findings, QString studentClass, QString studentName, QString visitDate);
    QCoro::Task<bool> createParentCall(QString callDate, QString parentName, QString reason, QString studentClass,
                                       QString studentName);
    QCoro::Task<bool> saveCareerAssessment(qint64 interestLevel, QString recommendations, qint64 strengthLevel,
                                           QString studentClass, qint64 studentId, QString studentName,
                                           QString talentArea);
    QCoro::Task<bool> deleteCase(Json caseId);

    // The authenticated header set, built from the current token and school.
    Http::Headers _headers() const;
    // The parent-call number for a moment in milliseconds since the epoch.
    static QString parentCallNumber(qint64 millis, int year);

signals:
    void changed();
    void restoreFinished();

private:
    QNetworkAccessManager* _httpClient();
    void _createHttpClient();
    void notify();
    QCoro::Task<void> _initService();
    QCoro::Task<Json> _completeSuccessfulLogin(QString address, QString token, Json user, Json school);
    Json interpretLoginAnswer(const Http::Response& answer, bool& completed, QString& token, Json& user,
                              Json& school);
    QCoro::Task<void> _pushSingleEntity(QString entityType, Json payload, std::optional<std::string> itemId);
    QCoro::Task<bool> finishWrite(const char* entityType, Json payload, std::optional<std::string> itemId);
    QCoro::Task<Http::Response> get(QString path, int limitMs);

    OfflineStore& _store;
    QNetworkAccessManager* _client = nullptr;
    bool _disposed = false;
    bool _restored = false;
    ApiTimeouts _timeouts;

    QString _apiUrl = QString::fromLatin1(kOnlineApiUrl);
    std::optional<QString> _token;
    Json _user = nullptr;
    Json _school = nullptr;
    QString _counselorName = QStringLiteral("Guru Bimbingan Konseling");
    QString _counselorNip = QStringLiteral("19771212200412");
    QString _schoolName = QStringLiteral("SMP Negeri 3 Sorenda");
    bool _isOnline = true;
    bool _isLoggedIn = false;
};
