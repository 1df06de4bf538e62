/*
 * Records the counselor's work locally first and then offers it to the server. A typical write
 * builds a JSON record, awaits the matching store call, which may return the id of a pending item,
 * and hands a payload with that id to finishWrite. That notifies listeners and starts
 * _pushSingleEntity, which sends the item and clears it from the queue once the server has
 * confirmed it. The returned bool therefore speaks about the local side, not about delivery.
 * deleteCase stays outside this path.
 */
#include "api_service.h"

#include "api_service_detail.h"
#include "offline_store.h"
#include "utils/checked_math.h"
#include "utils/clock.h"

#include <QPointer>

using namespace api_detail;

// ---------------------------------------------------------------------------------------------------------
// Writing operations

QString ApiService::parentCallNumber(qint64 millis, int year)
{
    // Keeps what follows the first seven digits of the time, which is six digits for a present-day
    // 13-digit value: 1700000123456 and 2025 give SP-123456/BK/2025. The year is padded with zeros
    // to four digits.
    return QStringLiteral("SP-") + QString::number(millis).mid(7) + QStringLiteral("/BK/") +
           QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The push is started but not awaited, so the caller gets its answer without waiting for the
// network. The result is true in every case and says nothing about the server.
QCoro::Task<bool> ApiService::finishWrite(const char* entityType, Json payload,
                                          std::optional<std::string> itemId)
{
    notify();
    _pushSingleEntity(QString::fromLatin1(entityType), std::move(payload), std::move(itemId));
    co_return true;
}

QCoro::Task<void> ApiService::_pushSingleEntity(QString entityType, Json payload,
                                                std::optional<std::string> itemId)
{
    // Without a connection or a token nothing is sent and nothing is cleared, so a queued item
    // keeps its place.
    if (!_isOnline || !_token)
        co_return;
    QPointer<ApiService> self(this);
    // The pending item's id goes along, so a backend that also receives the item from an overlapping sync
    // applies it once; a backend that does not know the key ignores it.
    Json item = Json::object();
    if (itemId)
        item["id"] = *itemId;
    // The body has the form {"items":[{"id":…,"entity_type":"case","payload":{…}}]}, a list even
    // though a single item is sent. The id is left out when the store gave none.
    item["entity_type"] = json::ss(entityType);
    item["payload"] = std::move(payload);
    Json body = Json::object();
    body["items"] = Json::array();
    body["items"].push_back(std::move(item));
    const QString url = _apiUrl + QStringLiteral("/counseling/desktop/sync-push");
    const QByteArray bytes = bodyOf(body);
    const Http::Headers headers = _headers();
    const int connect = _timeouts.connect;
    const Http::Response r = co_await Http::send(_httpClient(), "POST", url, headers, bytes, 0, connect);
    if (!self)
        co_return;
    // A web page answered with 200 is not the API: the item stays queued.
    if (!(r.answered && r.status == 200 && !r.isHtml()))
        co_return;
    // Clearing comes only after the confirmed answer; doing it earlier would lose the item when
    // the request fails.
    if (itemId) {
        std::vector<std::string> ids{*itemId};
        co_await _store.clearPendingItems(ids);
        if (!self)
            co_return;
    }
    // The second notification for one write: finishWrite announced the local change, this one the
    // delivery.
    notify();
}

// Mind the argument order: category, description and class come before the student's id and name,
// and the title is last. Most are QString, so swapped arguments still compile.
QCoro::Task<bool> ApiService::createCase(QString category, QString description, QString studentClass,
                                         qint64 studentId, QString studentName, QString title)
{
    QPointer<ApiService> self(this);
    Json c = Json::object();
    c["id"] = Clock::nowMillis();
    c["student_id"] = studentId;
    c["student_name"] = json::ss(studentName);
    c["student_class"] = json::ss(studentClass);
    c["case_title"] = json::ss(title);
    c["category"] = json::ss(category);
    c["case_description"] = json::ss(description);
    c["status"] = "open";
    c["case_date"] = json::ss(Clock::todayIso());
    c["counselor_name"] = json::ss(_counselorName);
    c["counselor_nip"] = json::ss(_counselorNip);
    c["sessions_count"] = 1;
    c["sessions"] = Json::array();
    // The store call takes `c` by move, so the payload for the push has to be copied beforehand.
    const Json record = c;
    const auto itemId = co_await _store.addLocalCase(std::move(c));
    // The store call has already returned here, so the answer is true although the service is
    // gone; only the notification and the immediate push are skipped.
    if (!self)
        co_return true;
    co_return co_await finishWrite("case", record, itemId);
}

QCoro::Task<bool> ApiService::addSession(Json caseId, QString notes, QString sessionType)
{
    QPointer<ApiService> self(this);
    // Looked up before the session is added, so the result tells whether the case was known at the
    // time of the call. An unknown case does not stop the write: the session is still handed to
    // the store and pushed.
    const bool found = _store.hasRecord("cases", caseId);
    Json s = Json::object();
    s["id"] = Clock::nowMillis();
    s["session_notes"] = json::ss(notes);
    s["session_type"] = json::ss(sessionType);
    s["counseling_date"] = json::ss(Clock::todayIso());
    Json payload = Json::object();
    payload["case_id"] = caseId;
    // The server gets the session's fields beside case_id in one flat object, while the store
    // takes the case id and the session separately. The copying must happen before `s` is moved
    // away.
    for (auto it = s.begin(); it != s.end(); ++it)
        payload[it.key()] = it.value();
    const auto itemId = co_await _store.addLocalSession(caseId, std::move(s));
    if (!self)
        co_return found;
    co_await finishWrite("session", payload, itemId);
    co_return found;
}

QCoro::Task<bool> ApiService::recordPoint(QString notes, qint64 points, QString studentClass,
                                          qint64 studentId, QString studentName, QString type)
{
    // The explicit Json(studentId) selects the overload below. Passing the plain number would pick
    // this one again and recurse without end.
    return recordPoint(std::move(notes), points, std::move(studentClass), Json(studentId), std::move(studentName),
                       std::move(type));
}

QCoro::Task<bool> ApiService::recordPoint(QString notes, qint64 points, QString studentClass,
                                          Json studentId, QString studentName, QString type)
{
    QPointer<ApiService> self(this);
    Json p = Json::object();
    p["student_id"] = studentId;
    p["student_name"] = json::ss(studentName);
    p["student_class"] = json::ss(studentClass);
    p["type"] = json::ss(type);
    // Stored as given; the sign is up to the caller, and correctPoint relies on negative values
    // being possible.
    p["points"] = points;
    p["notes"] = json::ss(notes);
    p["date"] = json::ss(Clock::todayIso());
    const Json record = p;
    // The counselor's name goes to the store as a separate argument and is not part of the pushed
    // payload.
    const auto itemId = co_await _store.addLocalPoint(std::move(p), json::ss(_counselorName));
    if (!self)
        co_return true;
    co_return co_await finishWrite("point", record, itemId);
}

QCoro::Task<bool> ApiService::correctPoint(Json original, QString reason)
{
    QPointer<ApiService> self(this);
    reason = reason.trimmed();
    const auto pendingId = original.is_object() ? original.find("pending_id") : original.end();
    // A correction needs a non-blank reason and an original that carries a pending_id as text,
    // since that id is the link stored under `corrects`. Otherwise nothing is written.
    if (reason.isEmpty() || !original.is_object() || pendingId == original.end() || !pendingId->is_string())
        co_return false;
    auto text = [&](const char* key) {
        auto it = original.find(key);
        return it != original.end() && it->is_string() ? *it : Json("");
    };
    qint64 points = 0;
    // Points that are missing or give no number count as 0.
    if (auto it = original.find("points"); it != original.end())
        points = json::roundedNumber(*it).value_or(0);
    // An ordinary point of the opposite sign: a backend that knows nothing of corrections still ends at
    // the right total.
    Json p = Json::object();
    if (auto id = original.find("student_id"); id != original.end())
        p["student_id"] = *id;
    p["student_name"] = text("student_name");
    p["student_class"] = text("student_class");
    // The correction keeps the type of the original, so both entries fall under the same type;
    // "violation" stands in when there is no text.
    p["type"] = original.contains("type") && original["type"].is_string() ? original["type"] : Json("violation");
    // An original of 5 gives -5, and one of -3 gives 3. The lowest 64-bit value has no positive
    // counterpart, so plain negation would overflow; the saturating form stops at the highest
    // value.
    p["points"] = saturatingSub(qint64(0), points);
    p["notes"] = json::ss(QStringLiteral("Koreksi: ") + reason);
    p["date"] = json::ss(Clock::todayIso());
    p["corrects"] = *pendingId;
    const Json record = p;
    const auto itemId = co_await _store.addLocalPoint(std::move(p), json::ss(_counselorName));
    // Stricter than the other point and case writes: without an item id from the store the
    // correction counts as failed and is not pushed.
    if (!self || !itemId)
        co_return false;
    co_return co_await finishWrite("point", record, itemId);
}

QCoro::Task<bool> ApiService::updateCaseStatus(Json caseId, QString status)
{
    QPointer<ApiService> self(this);
    const std::string s = json::ss(status);
    const auto itemId = co_await _store.updateLocalCaseStatus(caseId, s);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["case_id"] = caseId;
    payload["status"] = s;
    // Runs even when the store returned no id. The payload then goes out without one and no
    // pending item is cleared, while the caller gets false.
    co_await finishWrite("case_status_update", payload, itemId);
    co_return itemId.has_value();
}

QCoro::Task<bool> ApiService::updateParentCallStatus(Json callId)
{
    QPointer<ApiService> self(this);
    const auto itemId = co_await _store.updateLocalParentCallStatus(callId);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["call_id"] = callId;
    // The only status this method sends; the caller cannot choose another.
    payload["status"] = "Selesai";
    co_await finishWrite("parent_call_status", payload, itemId);
    co_return itemId.has_value();
}

QCoro::Task<bool> ApiService::updateAppointmentStatus(Json appointmentId, QString status, QString reply)
{
    QPointer<ApiService> self(this);
    const std::string s = json::ss(status);
    const std::string r = json::ss(reply);
    const auto itemId = co_await _store.updateLocalAppointmentStatus(appointmentId, s, r);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["appointment_id"] = appointmentId;
    payload["status"] = s;
    // The reply is sent along with the status even when it is empty.
    payload["reply"] = r;
    co_await finishWrite("appointment_status", payload, itemId);
    co_return itemId.has_value();
}

QCoro::Task<bool> ApiService::updateReferralStatus(Json referralId)
{
    QPointer<ApiService> self(this);
    const auto itemId = co_await _store.updateLocalReferralStatus(referralId);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["referral_id"] = referralId;
    payload["status"] = "accepted";
    // Names the signed-in user as the one who took the referral, or null when no user record is
    // loaded or it has no id.
    payload["handled_by"] = _user.is_object() ? valueOr(_user, "id", nullptr) : Json(nullptr);
    co_await finishWrite("referral_status", payload, itemId);
    co_return itemId.has_value();
}

QCoro::Task<bool> ApiService::createHomeVisit(QString findings, QString studentClass, QString studentName,
                                              QString visitDate)
{
    QPointer<ApiService> self(this);
    Json v = Json::object();
    v["id"] = Clock::nowMillis();
    v["student_name"] = json::ss(studentName);
    v["class"] = json::ss(studentClass);
    // The date comes from the caller, unlike the dates of cases, sessions and points, which are
    // today's.
    v["visit_date"] = json::ss(visitDate);
    v["counselor"] = json::ss(_counselorName);
    v["counselor_nip"] = json::ss(_counselorNip);
    v["findings"] = json::ss(findings);
    v["status"] = "Selesai";
    const Json record = v;
    const auto itemId = co_await _store.addLocalHomeVisit(std::move(v));
    if (!self)
        co_return true;
    co_return co_await finishWrite("home_visit", record, itemId);
}

QCoro::Task<bool> ApiService::createParentCall(QString callDate, QString parentName, QString reason,
                                               QString studentClass, QString studentName)
{
    QPointer<ApiService> self(this);
    // One reading serves both the id and the call number, so the two match: id 1700000123456
    // belongs to number SP-123456.
    const qint64 now = Clock::nowMillis();
    Json c = Json::object();
    c["id"] = now;
    c["student_name"] = json::ss(studentName);
    c["class"] = json::ss(studentClass);
    c["call_number"] = json::ss(parentCallNumber(now, Clock::now().date().year()));
    c["call_date"] = json::ss(callDate);
    c["reason"] = json::ss(reason);
    // The starting status; updateParentCallStatus later sends "Selesai".
    c["status"] = "Dijadwalkan";
    c["parent_name"] = json::ss(parentName);
    const Json record = c;
    const auto itemId = co_await _store.addLocalParentCall(std::move(c));
    if (!self)
        co_return true;
    co_return co_await finishWrite("parent_call", record, itemId);
}

QCoro::Task<bool> ApiService::saveCareerAssessment(qint64 interestLevel, QString recommendations,
                                                   qint64 strengthLevel, QString studentClass,
                                                   qint64 studentId, QString studentName, QString talentArea)
{
    QPointer<ApiService> self(this);
    Json a = Json::object();
    a["id"] = Clock::nowMillis();
    a["student_id"] = studentId;
    a["student_name"] = json::ss(studentName);
    a["student_class"] = json::ss(studentClass);
    a["talent_area"] = json::ss(talentArea);
    // Both levels are stored as passed, with no range check here. They are neighbours in meaning
    // but not in the argument list, where interest comes first.
    a["strength_level"] = strengthLevel;
    a["interest_level"] = interestLevel;
    a["recommendations"] = json::ss(recommendations);
    a["assessment_date"] = json::ss(Clock::todayIso());
    a["assessor_name"] = json::ss(_counselorName);
    const Json record = a;
    const auto itemId = co_await _store.addLocalAssessment(std::move(a));
    if (!self)
        co_return true;
    co_return co_await finishWrite("assessment", record, itemId);
}

// Unlike the other writes this one does not go through finishWrite, so it starts no immediate
// push.
QCoro::Task<bool> ApiService::deleteCase(Json caseId)
{
    QPointer<ApiService> self(this);
    const int removed = co_await _store.deleteLocalCase(caseId);
    // Listeners are notified even when no case matched. The count is a local value, so the result
    // remains valid after the service is gone.
    if (self)
        notify();
    co_return removed > 0;
}
