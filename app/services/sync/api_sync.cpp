/*
 * Synchronises the local store with the backend in up to three stages. Queued local changes are
 * pushed first, then one combined pull is tried, and if that gives no usable answer, five separate
 * list requests take its place and their rows are reshaped into the store's format. Both pull
 * routes end in savePulledData(), guarded by the store's restore generation so that a backup
 * restored meanwhile is not overwritten. The online flag is raised only after a save and lowered
 * only when both routes bring nothing to save.
 */
#include "api_service.h"

#include "api_service_detail.h"
#include "offline_store.h"
#include "utils/clock.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

using namespace api_detail;

// ---------------------------------------------------------------------------------------------------------
// Two-way sync

QCoro::Task<Http::Response> ApiService::get(QString path, int limitMs)
{
    // Address, headers and timeout are read before the wait and kept in this coroutine's frame, so
    // they stay alive and unchanged until the request ends.
    const QString url = _apiUrl + path;
    const Http::Headers headers = _headers();
    const int connect = _timeouts.connect;
    co_return co_await Http::send(_httpClient(), "GET", url, headers, {}, limitMs, connect);
}

// Pushing comes before pulling so that the pulled data can already contain the changes made here.
// A failed push does not end the sync: the items stay queued, uploaded stays 0 and the pull goes
// ahead. An empty SyncResult is returned only when the service was destroyed during a wait.
QCoro::Task<SyncResult> ApiService::syncData()
{
    QPointer<ApiService> self(this);
    const QString address = _apiUrl;
    // A restore made while this sync runs wins: what the pull brings is not saved over it.
    const quint64 restores = _store.restoreGeneration();
    // Must be called directly before savePulledData(), with no wait in between; an earlier check
    // would miss a restore that happens during that wait.
    auto overtaken = [&] { return _store.restoreGeneration() != restores; };
    const SyncResult cancelled{
        false, QStringLiteral("Sinkronisasi dibatalkan karena data lokal baru saja dipulihkan dari cadangan.")};

    // 1. Push what is queued; only the items sent leave the queue.
    int uploaded = 0;
    // A copy taken before the request. Changes queued while it is under way are not in it, so
    // their ids are not cleared below and they go out with a later sync.
    const Json queue = _store.pendingQueue();
    if (!queue.empty()) {
        Json body = Json::object();
        body["items"] = queue;
        const QString url = address + QStringLiteral("/counseling/desktop/sync-push");
        const QByteArray bytes = bodyOf(body);
        const Http::Headers headers = _headers();
        const int limit = _timeouts.syncPush;
        const int connect = _timeouts.connect;
        const Http::Response pushed =
            co_await Http::send(_httpClient(), "POST", url, headers, bytes, limit, connect);
        if (!self)
            co_return SyncResult{};
        // A page of HTML can arrive with status 200, for instance from a network's sign-in page,
        // so the status alone does not prove that the backend took the items.
        if (pushed.answered && pushed.status == 200 && !pushed.isHtml()) {
            std::vector<std::string> ids;
            // Items are removed by id rather than by emptying the queue; one without a text id
            // cannot be named here and stays queued.
            for (const auto& item : queue)
                if (item.contains("id") && item["id"].is_string())
                    ids.push_back(item["id"].get<std::string>());
            // Also after a restore made meanwhile: these items reached the server, so they leave whichever
            // queue is current and are not sent twice.
            co_await _store.clearPendingItems(ids);
            if (!self)
                co_return SyncResult{};
            uploaded = int(queue.size());
        }
    }

    // 2. Pull everything at once.
    const QString pullPath = QStringLiteral("/counseling/desktop/sync-pull");
    const Http::Response pulled = co_await get(pullPath, _timeouts.syncPull);
    if (!self)
        co_return SyncResult{};
    if (pulled.answered && pulled.status == 200 && !pulled.isHtml()) {
        const Json body = pulled.json();
        if (body.is_object() && body.contains("data") && body["data"].is_object()) {
            const Json& data = body["data"];
            // Cleared by any collection of the wrong shape. The whole combined answer is then
            // dropped and the separate requests below take over, so no half-valid pull is saved.
            bool usable = true;
            // A missing or null collection becomes an empty list and is still usable. Something
            // that is no list, or a list with even one element that is not an object, makes the
            // pull unusable.
            auto list = [&](const char* key) {
                const Json* v = present(data, key);
                if (!v)
                    return Json::array();
                if (!v->is_array() ||
                    !std::all_of(v->begin(), v->end(), [](const Json& e) { return e.is_object(); })) {
                    usable = false;
                    return Json::array();
                }
                return *v;
            };
            // The same rule for the two collections that are maps rather than lists.
            auto object = [&](const char* key) {
                const Json* v = present(data, key);
                if (!v)
                    return Json::object();
                if (!v->is_object()) {
                    usable = false;
                    return Json::object();
                }
                return *v;
            };
            PulledData p;
            p.cases = list("cases");
            p.atRisk = list("at_risk");
            p.referrals = list("referrals");
            p.parentCalls = list("parent_calls");
            p.homeVisits = list("home_visits");
            p.appointments = list("appointments");
            p.assessments = list("assessments");
            p.students = list("students");
            p.classes = list("classes");
            p.schedules = list("schedules");
            p.schoolKop = object("school_kop");
            p.letterTemplates = object("letter_templates");
            // Point records come as an addition: an older backend sends none, and a list that is not one
            // leaves the local records as they are without spoiling the rest of the pull.
            if (const Json* records = present(data, "point_records"); records && records->is_array()) {
                // Elements that are not objects are skipped one by one here, unlike in the lists
                // above, where one of them rejects the pull.
                Json kept = Json::array();
                json::forEachObject(*records, [&](const Json& r) { kept.push_back(r); });
                p.pointRecords = std::move(kept);
            }
            if (usable) {
                // The counts are taken now because p is moved into the store before the message is
                // built.
                const size_t total = p.cases->size() + p.atRisk->size() + p.referrals->size() +
                                     p.parentCalls->size() + p.homeVisits->size() + p.appointments->size() +
                                     p.assessments->size() + p.students->size();
                const size_t students = p.students->size();
                const size_t schedules = p.schedules->size();
                if (overtaken())
                    co_return cancelled;
                co_await _store.savePulledData(std::move(p));
                if (!self)
                    co_return SyncResult{};
                _isOnline = true;
                notify();
                co_return SyncResult{
                    true, QStringLiteral("Tarik data modul BK berhasil: %1 data diperbarui (termasuk %2 "
                                         "siswa & %3 jadwal), %4 transaksi diunggah.")
                              .arg(total)
                              .arg(students)
                              .arg(schedules)
                              .arg(uploaded)};
            }
        }
    }

    // 3. Older backends: the five list endpoints.
    struct Fetch {
        // An unset list means the request failed or its body was not JSON; an empty list means the
        // server answered without rows. The difference decides which members of PulledData are set
        // further down.
        const char* path;
        int limit;
        std::optional<Json> list;
    };
    Fetch fetches[] = {{"/students?all=1&per_page=2000", _timeouts.fallbackStudents, {}},
                       {"/counseling-cases?per_page=1000", _timeouts.fallbackCases, {}},
                       {"/classes", _timeouts.fallbackLists, {}},
                       {"/schedules", _timeouts.fallbackLists, {}},
                       {"/talent-assessments", _timeouts.fallbackLists, {}}};
    // The requests run one after another, and a failed one does not stop the rest. With the
    // default limits they can take 20 + 15 + 10 + 10 + 10 = 65 seconds together.
    for (auto& f : fetches) {
        const QString path = QLatin1String(f.path);
        const Http::Response r = co_await get(path, f.limit);
        if (!self)
            co_return SyncResult{};
        if (r.answered && r.status == 200 && !r.isHtml())
            f.list = fallbackList(r);
    }
    // Bound by position, so these names must keep the order of the entries in fetches.
    auto& [studentsFetch, casesFetch, classesFetch, schedulesFetch, assessmentsFetch] = fetches;

    // Each stays unset when its request brought no list; at-risk rows are derived from the cases
    // and so depend on that request.
    std::optional<Json> students, cases, atRisk;
    if (studentsFetch.list) {
        students = Json::array();
        for (const auto& s : *studentsFetch.list) {
            const Json id = valueOr(s, "id", nullptr);
            Json m = Json::object();
            // The id keeps its JSON type, because the at-risk lookup below compares ids as JSON
            // values, where 5 and "5" differ.
            m["id"] = s.contains("id") ? s["id"] : Json(nullptr);
            m["nis"] = json::firstText(s, {"nis"}, "-");
            m["nisn"] = json::firstText(s, {"nisn"}, "-");
            // Falls back from full_name to name and then to a label made from the id, such as
            // "Siswa #7".
            m["full_name"] = json::firstText(s, {"full_name", "name"}, "Siswa #" + idText(id));
            m["gender"] = valueOr(s, "gender", "male");
            m["class_name"] = valueOr(s, "class_name", "-");
            m["class_id"] = s.contains("class_id") ? s["class_id"] : Json(nullptr);
            // Prefers parent_phone, then phone, then a dash; a null value counts as missing.
            m["parent_phone"] = present(s, "parent_phone") ? s["parent_phone"] : valueOr(s, "phone", "-");
            m["address"] = valueOr(s, "address", "-");
            students->push_back(std::move(m));
        }
    }
    if (casesFetch.list) {
        cases = Json::array();
        const std::string today = json::ss(Clock::todayIso());
        for (const auto& c : *casesFetch.list) {
            const Json studentId = c.contains("student_id") ? c["student_id"] : Json(nullptr);
            Json m = Json::object();
            m["id"] = c.contains("id") ? c["id"] : Json(nullptr);
            m["student_id"] = studentId;
            m["student_name"] = valueOr(c, "student_name", "Siswa #" + idText(studentId));
            m["student_class"] = valueOr(c, "student_class", "-");
            m["case_title"] = valueOr(c, "case_title", "Kasus Konseling");
            m["category"] = valueOr(c, "category", "Kedisiplinan");
            // The list endpoint's case_description wins over description; with neither, the text
            // is empty.
            m["description"] =
                present(c, "case_description") ? c["case_description"] : valueOr(c, "description", "");
            m["status"] = valueOr(c, "status", "open");
            // A case without a date is given today's, read once before the loop so that all rows
            // share it.
            m["case_date"] = valueOr(c, "case_date", today);
            m["counselor_name"] = valueOr(c, "counselor_name", json::ss(_counselorName));
            m["counselor_nip"] = valueOr(c, "counselor_nip", json::ss(_counselorNip));
            // Each case starts without sessions; any that the list row carries are not read here.
            m["sessions_count"] = 0;
            m["sessions"] = Json::array();
            cases->push_back(std::move(m));
        }
        // One at-risk row per student with cases: 10 points per case, in order of first appearance.
        std::vector<std::pair<Json, int>> counts;
        // Student ids 7, 3, 7 and null give the pairs (7, 2) and (3, 1), hence rows with 20 and 10
        // points. The null is skipped because it names no student. A vector is used instead of a
        // map to keep the order of first appearance.
        for (const auto& c : *cases) {
            const Json& sid = c["student_id"];
            if (sid.is_null())
                continue;
            auto it =
                std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == sid; });
            if (it == counts.end())
                counts.emplace_back(sid, 1);
            else
                ++it->second;
        }
        atRisk = Json::array();
        for (const auto& [sid, n] : counts) {
            // Stays an empty object when the student list is unset or has no such id; the row then
            // shows "Siswa #" with the id as its name and a dash as its class.
            Json student = Json::object();
            if (students)
                for (const auto& s : *students)
                    if (s["id"] == sid) {
                        student = s;
                        break;
                    }
            Json row = Json::object();
            row["student_id"] = sid;
            row["name"] = json::firstText(student, {"full_name", "name"}, "Siswa #" + idText(sid));
            row["class_name"] = json::firstText(student, {"class_name"}, "-");
            row["total_points"] = n * 10;
            atRisk->push_back(std::move(row));
        }
    }

    // Counted before the class and schedule lists are moved into p, as the message needs the
    // numbers afterwards.
    const size_t nStudents = studentsFetch.list ? studentsFetch.list->size() : 0;
    const size_t nCases = casesFetch.list ? casesFetch.list->size() : 0;
    const size_t nClasses = classesFetch.list ? classesFetch.list->size() : 0;
    const size_t nSchedules = schedulesFetch.list ? schedulesFetch.list->size() : 0;
    // Students, cases or classes must have at least one row. Answers that are all empty, or that
    // have rows only among schedules or assessments, save nothing and end in the failure result
    // below.
    if (nStudents > 0 || nCases > 0 || nClasses > 0) {
        // Referrals, parent calls, home visits, appointments, point records, letterhead and
        // templates have no request in this route, so those members are not set.
        PulledData p;
        p.students = std::move(students);
        p.cases = std::move(cases);
        p.atRisk = std::move(atRisk);
        p.classes = std::move(classesFetch.list);
        p.schedules = std::move(schedulesFetch.list);
        p.assessments = std::move(assessmentsFetch.list);
        // Checked again because the five requests left time for a restore.
        if (overtaken())
            co_return cancelled;
        co_await _store.savePulledData(std::move(p));
        if (!self)
            co_return SyncResult{};
        _isOnline = true;
        notify();
        co_return SyncResult{
            true, QStringLiteral("Tarik data server online berhasil: %1 siswa, %2 kasus, %3 kelas, dan "
                                 "%4 jadwal tersimpan ke database lokal.")
                      .arg(nStudents)
                      .arg(nCases)
                      .arg(nClasses)
                      .arg(nSchedules)};
    }
    // Nothing pulled was saved on this path, but queue items accepted in the first step remain
    // cleared. The message names the address as it stood when the sync began.
    _isOnline = false;
    notify();
    co_return SyncResult{
        false, QStringLiteral("Gagal menarik data dari server (%1). Periksa koneksi internet atau hak "
                              "akses akun.")
                   .arg(address)};
}
