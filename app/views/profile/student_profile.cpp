/*
 * Gathers what the stored collections hold about one student into a profile: a header and a
 * timeline, newest first. Index::rebuild() maps the students by id, by name with class and by name
 * alone, then goes through the collections once and notes for each student which records are
 * theirs. profile() looks the student up and build() turns the noted records into entries; a key
 * that fits no student is served by scanning the collections instead. The index holds positions
 * rather than copies, so it must be rebuilt after the lists change, and whatever its lookup
 * function reads must stay alive.
 */
#include "student_profile.h"

#include "models/appointment_model.h"
#include "models/home_visit_model.h"
#include "models/parent_call_model.h"
#include "models/referral_model.h"
#include "utils/indonesian_date.h"
#include "views/career/ribbon_career_view_state.h"
#include "views/cases/ribbon_cases_view_state.h"
#include "views/discipline/ribbon_discipline_view_state.h"
#include "views/interventions/ribbon_interventions_view_state.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace StudentProfile {

namespace {

QString textAt(const Json& record, std::initializer_list<std::string_view> keys)
{
    const auto text = json::firstTextOpt(record, keys);
    return text ? json::qs(*text) : QString();
}

Json idAt(const Json& record, std::initializer_list<std::string_view> keys)
{
    // The first key with a value other than null wins, and the id keeps its stored JSON type. A
    // null result means "no id" to the callers.
    for (std::string_view key : keys)
        if (const Json* v = json::lookup(record, key); v && !v->is_null())
            return *v;
    return nullptr;
}

// A class read for matching: "-" is how the desk writes an unknown class.
QString matchClass(const QString& className)
{
    return className == QLatin1String("-") ? QString() : className;
}

QString nameKey(const QString& name, const QString& className)
{
    // The line break keeps the two parts apart: without it, "Ani1" in class "A" and "Ani" in class
    // "1A" would both become "Ani1A".
    return name + QLatin1Char('\n') + matchClass(className);
}

// An id that is a whole number (17 and 17.0 are one number; "17" is a text).
std::optional<qint64> numericId(const Json& id)
{
    if (id.is_number_integer())
        return id.get<qint64>();
    if (id.is_number_unsigned() && id.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(id.get<quint64>());
    if (id.is_number_float()) {
        // 17.0 survives the round trip and counts as 17, while 17.5 does not. The bound stays
        // below the largest qint64, so the cast is defined; NaN fails the comparison.
        const double v = id.get<double>();
        if (std::abs(v) < 9.0e18 && v == double(qint64(v)))
            return qint64(v);
    }
    return std::nullopt;
}

// Ids compared as JSON values: equal keys for equal values.
std::string idKey(const Json& id)
{
    // The prefixes keep the types apart: the number 17 becomes "n:17", the text "17" becomes
    // "s:17". Other values, such as 17.5, are compared by their JSON text.
    if (const auto n = numericId(id))
        return "n:" + std::to_string(*n);
    return id.is_string() ? "s:" + id.get<std::string>() : "j:" + json::dump(id);
}

// "YYYY-MM-DD" from the start of a date or date-time text; empty when it is no real date.
QString dayOf(const Json& record, std::initializer_list<std::string_view> keys)
{
    // A date-time is cut to its first ten characters, and an impossible day such as 30 February
    // gives an empty text. With the year first and zeros filled in, plain text comparison is date
    // order, which build() relies on.
    const QString text = textAt(record, keys).left(10);
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid() ? text : QString();
}

QString firstLine(const QString& text)
{
    // Trimmed before the split, so leading blank lines do not make the result empty.
    const QString trimmed = text.trimmed();
    return trimmed.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString joined(std::initializer_list<QString> parts)
{
    // Empty parts are dropped, so no separator is left hanging.
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QStringLiteral(" • "));
}

QString signedPoints(qint64 value)
{
    // Zero stays bare, and a negative number brings its own sign.
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

bool completedAppointment(const QString& status)
{
    const QString s = status.toLower();
    return s == QLatin1String("selesai") || s == QLatin1String("completed");
}

// The collections a student's records are read from, and what each record becomes.
constexpr const char* kCollections[] = {"cases",        "point_records", "referrals", "appointments",
                                        "parent_calls", "home_visits",   "assessments"};

} // namespace

MatchKind matchKind(const StudentKey& student, const StudentKey& record)
{
    // Two ids settle the question alone: a renamed student still matches, and a namesake with
    // another id does not.
    if (!student.id.is_null() && !record.id.is_null())
        return idKey(student.id) == idKey(record.id) ? MatchKind::ById : MatchKind::None;
    // With an id missing on either side, the exact name and the class must both agree; an unknown
    // class equals only another unknown one.
    if (student.name != record.name)
        return MatchKind::None;
    return matchClass(student.className) == matchClass(record.className) ? MatchKind::ByName : MatchKind::None;
}

StudentKey keyOfStudent(const Json& student)
{
    return {idAt(student, {"id"}), textAt(student, {"full_name", "name"}), textAt(student, {"class_name"})};
}

StudentKey keyOfRecord(const Json& record)
{
    // The record's own `id` is left out on purpose: it names the record, not the student.
    return {idAt(record, {"student_id", "student.id"}),
            textAt(record, {"student_name", "student.name", "student.full_name", "name"}),
            textAt(record, {"student_class", "student.class_name", "class_name", "class"})};
}

QString kindLabel(Kind kind)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // kind added without a label.
    switch (kind) {
    case Kind::Case:
        return QStringLiteral("Kasus");
    case Kind::Session:
        return QStringLiteral("Sesi");
    case Kind::Point:
        return QStringLiteral("Poin");
    case Kind::Referral:
        return QStringLiteral("Rujukan");
    case Kind::Appointment:
        return QStringLiteral("Janji Temu");
    case Kind::ParentCall:
        return QStringLiteral("Panggilan Orang Tua");
    case Kind::HomeVisit:
        return QStringLiteral("Kunjungan Rumah");
    case Kind::Assessment:
        return QStringLiteral("Asesmen");
    }
    return {};
}

QString lastSeenText(const QString& lastSeen, const QDate& today)
{
    // An empty or unreadable text gives the "never met" line.
    const QDate date = QDate::fromString(lastSeen, Qt::ISODate);
    if (!date.isValid())
        return QStringLiteral("Belum pernah ditemui");
    const qint64 days = date.daysTo(today);
    // A meeting four days before `today` reads "4 hari lalu"; the same day or a later one reads
    // "hari ini".
    const QString ago = days <= 0 ? QStringLiteral("hari ini") : QStringLiteral("%1 hari lalu").arg(days);
    return QStringLiteral("Terakhir ditemui: %1 (%2)").arg(indonesianDate(date), ago);
}

// ---------------------------------------------------------------------------------------------------------
// The index

int Index::positionOfId(const Json& id) const
{
    // Whole numbers and other ids are kept in separate maps. rebuild() makes the same split with
    // numericId() and idKey(), and the two must stay alike or stored ids would not be found.
    if (const auto n = numericId(id)) {
        const auto it = _byNumber.find(*n);
        return it != _byNumber.end() ? it->second : -1;
    }
    const auto it = _byOtherId.find(idKey(id));
    return it != _byOtherId.end() ? it->second : -1;
}

template <typename F> void Index::forEachMatch(const StudentKey& key, F&& f) const
{
    // f receives a student's position and whether the name, not the id, made the match. It may be
    // called several times, the match by id coming first.
    if (!key.id.is_null()) {
        if (const int p = positionOfId(key.id); p >= 0)
            f(p, false);
        // A student kept without an id is recognised by name and class alone.
        if (_studentsWithoutId > 0)
            if (const auto it = _byName.constFind(nameKey(key.name, key.className)); it != _byName.constEnd())
                for (int p : *it)
                    if (!_studentIds[size_t(p)])
                        f(p, true);
        // A key with an id ends here: an unknown id never falls back to a namesake who has an id
        // of their own.
        return;
    }
    if (!matchClass(key.className).isEmpty()) {
        // Every student with this name and class gets the record, with or without an id, since
        // nothing in the key tells them apart.
        if (const auto it = _byName.constFind(nameKey(key.name, key.className)); it != _byName.constEnd())
            for (int p : *it)
                f(p, true);
        return;
    }
    // A record that names no class: only a name no other student has.
    if (const auto it = _byNameOnly.constFind(key.name); it != _byNameOnly.constEnd() && it->size() == 1)
        f(it->first(), true);
}

template <typename F> void Index::forEachRecordMatch(const Json& record, F&& f) const
{
    // Most records carry the student's id: then the name and class matter only for students kept
    // without an id, and are not read at all when every student has one.
    const Json* id = nullptr;
    // These must stay the same keys, in the same order, as the id keys of keyOfRecord(), or the
    // short way and the full one could find different students.
    for (std::string_view key : {"student_id", "student.id"})
        if (const Json* v = json::lookup(record, key); v && !v->is_null()) {
            id = v;
            break;
        }
    if (id && _studentsWithoutId == 0) {
        if (const int p = positionOfId(*id); p >= 0)
            f(p, false);
        return;
    }
    forEachMatch(keyOfRecord(record), std::forward<F>(f));
}

const Json& Index::students() const
{
    // Static, so the reference returned stays valid when there is no student list.
    static const Json empty = Json::array();
    const Json* found = list("students");
    return found ? *found : empty;
}

const Json* Index::list(std::string_view key) const
{
    // Without a lookup function, as before the first rebuild, every list is absent. A value that
    // is no array counts as absent too, so callers can loop over the result without checking its
    // type.
    const Json* found = _lists ? _lists(key) : nullptr;
    return found && found->is_array() ? found : nullptr;
}

void Index::rebuild(const Json& db)
{
    // The lambda keeps a reference to `db` and stays in _lists after this call, so `db` must live
    // until the next rebuild or the end of the index.
    rebuild([&db](std::string_view key) -> const Json* {
        if (!db.is_object())
            return nullptr;
        const auto it = db.find(key);
        return it != db.end() ? &*it : nullptr;
    });
}

void Index::rebuild(Lists lists)
{
    // Has to be set first: students() and list() below already read through it.
    _lists = std::move(lists);
    _byNumber.clear();
    _byOtherId.clear();
    _studentsWithoutId = 0;
    _byName.clear();
    _byNameOnly.clear();
    const Json& all = students();
    const size_t count = all.size();
    // The per-student vectors get a slot for every array element, even one that is no object, so a
    // position in the list indexes them directly.
    _byStudent.assign(count, {});
    _totals.assign(count, std::nullopt);
    _studentIds.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        const Json& s = all[i];
        if (!s.is_object())
            continue;
        const StudentKey key = keyOfStudent(s);
        const int p = int(i);
        if (!key.id.is_null()) {
            // Marks who has an id, so that forEachMatch() can pass over them when a record with an
            // id is tried by name.
            _studentIds[i] = true;
            // Two students with one id: the first one keeps it.
            if (const auto n = numericId(key.id))
                _byNumber.emplace(*n, p);
            else
                _byOtherId.emplace(idKey(key.id), p);
        } else {
            ++_studentsWithoutId;
        }
        // Namesakes gather under one key. Two students called Budi in different classes have an
        // entry each here but share one in _byNameOnly; its size of 2 keeps a record that says
        // only "Budi" from reaching either.
        _byName[nameKey(key.name, key.className)].append(p);
        _byNameOnly[key.name].append(p);
    }
    // Runs after all students are entered, because whether a name is unique, or whether any
    // student lacks an id, is known only then.
    for (const char* collection : kCollections) {
        const Json* found = list(collection);
        if (!found)
            continue;
        const Json& records = *found;
        // The position counts every element, the ordinal only the objects: in a list of object,
        // null, object the last one has position 2 and ordinal 1.
        int ordinal = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            if (!records[i].is_object())
                continue;
            forEachRecordMatch(records[i], [&](int p, bool byName) {
                _byStudent[size_t(p)].push_back({collection, int(i), ordinal, byName});
            });
            ++ordinal;
        }
    }
    if (const Json* atRisk = list("at_risk"))
        for (const Json& row : *atRisk)
            if (row.is_object())
                forEachRecordMatch(row, [&](int p, bool) {
                    // The first matching row sets a student's total; later ones are ignored.
                    if (!_totals[size_t(p)])
                        _totals[size_t(p)] = DisciplineRules::totalPoints(row);
                });
}

int Index::find(const StudentKey& key) const
{
    int found = -1;
    // Several students may match; the first one reported is kept, so a match by id goes before one
    // by name.
    forEachMatch(key, [&](int p, bool) {
        if (found < 0)
            found = p;
    });
    return found;
}

std::vector<Index::Ref> Index::refsFor(const StudentKey& key) const
{
    std::vector<Ref> refs;
    // Reads every record of every collection, which is why it serves only keys without a student
    // in the index. Ordinals are counted as in rebuild(), so both kinds of reference mean the
    // same.
    for (const char* collection : kCollections) {
        const Json* it = list(collection);
        if (!it)
            continue;
        int ordinal = 0;
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_object())
                continue;
            if (const MatchKind m = matchKind(key, keyOfRecord((*it)[i])); m != MatchKind::None)
                refs.push_back({collection, int(i), ordinal, m == MatchKind::ByName});
            ++ordinal;
        }
    }
    return refs;
}

std::optional<qint64> Index::totalOf(const StudentKey& key, int studentPosition) const
{
    // The position is not checked here, so it must come from this index as last rebuilt. A
    // negative one leads to the scan, where the first matching row decides.
    if (studentPosition >= 0)
        return _totals[size_t(studentPosition)];
    if (const Json* atRisk = list("at_risk"))
        for (const Json& row : *atRisk)
            if (row.is_object() && matchKind(key, keyOfRecord(row)) != MatchKind::None)
                return DisciplineRules::totalPoints(row);
    return std::nullopt;
}

Profile Index::profile(int studentPosition, const QDate& today) const
{
    const Json& list = students();
    // students() reads the present list, which may have grown since rebuild(); the last test keeps
    // such a position out of the vectors sized back then. An invalid position gives an empty
    // profile.
    if (studentPosition < 0 || size_t(studentPosition) >= list.size() || !list[size_t(studentPosition)].is_object()
        || size_t(studentPosition) >= _byStudent.size())
        return {};
    const Json& student = list[size_t(studentPosition)];
    Profile p = build(keyOfStudent(student), &student, _byStudent[size_t(studentPosition)], today);
    if (const auto total = _totals[size_t(studentPosition)]) {
        // Tells a real total of 0 from having no total at all.
        p.header.hasTotal = true;
        p.header.totalPoints = *total;
    }
    return p;
}

Profile Index::profile(const StudentKey& key, const QDate& today) const
{
    // A key that fits a known student gets that student's full profile, with the prepared
    // references and total.
    if (const int p = find(key); p >= 0)
        return profile(p, today);
    // No student record exists, so the header has only the key's name and class to go by.
    Profile profile = build(key, nullptr, refsFor(key), today);
    if (const auto total = totalOf(key, -1)) {
        profile.header.hasTotal = true;
        profile.header.totalPoints = *total;
    }
    return profile;
}

Profile Index::build(const StudentKey& key, const Json* student, const std::vector<Ref>& refs,
                     const QDate& today) const
{
    Profile profile;
    Header& h = profile.header;
    h.name = key.name.isEmpty() ? QStringLiteral("Siswa") : key.name;
    h.className = key.className.isEmpty() ? QStringLiteral("-") : key.className;
    h.nis = QStringLiteral("-");
    h.nisn = QStringLiteral("-");
    h.gender = QStringLiteral("Laki-laki");
    if (student) {
        h.student = *student;
        const QString nis = textAt(*student, {"nis"});
        const QString nisn = textAt(*student, {"nisn"});
        h.nis = nis.isEmpty() ? QStringLiteral("-") : nis;
        h.nisn = nisn.isEmpty() ? QStringLiteral("-") : nisn;
        const QString gender = textAt(*student, {"gender"}).toLower();
        // "Female" and "P" match as well, since the text was lowered first; any other value, a
        // missing one included, keeps the default above.
        if (gender == QLatin1String("female") || gender == QLatin1String("p"))
            h.gender = QStringLiteral("Perempuan");
        const QString phone = textAt(*student, {"parent_phone", "phone"}).trimmed();
        // A phone stored as "-" is turned into an empty text, the same as having none.
        h.parentPhone = phone == QLatin1String("-") ? QString() : phone;
        h.parentName = textAt(*student, {"parent_name"});
    }

    std::vector<Entry>& out = profile.timeline;
    QString parentCallDate; // date of the call whose parent name the header shows
    QSet<QString> correctedIds;
    std::vector<std::pair<const Json*, bool>> points; // point records, and whether matched by name
    // Without lists there is a header but no timeline.
    if (!_lists)
        return profile;
    auto seen = [&](const QString& date) {
        // Dates after `today` are left out, so a planned visit does not count as a meeting. The
        // latest date wins by text comparison, and an empty lastSeen is below any date.
        if (!date.isEmpty() && QDate::fromString(date, QStringLiteral("yyyy-MM-dd")) <= today && date > h.lastSeen)
            h.lastSeen = date;
    };

    for (const Ref& ref : refs) {
        const Json* it = list(ref.collection);
        // The references date from the last rebuild; one that now points past the end is skipped.
        if (!it || size_t(ref.position) >= it->size())
            continue;
        const Json& r = (*it)[size_t(ref.position)];
        if (!r.is_object())
            continue;
        const std::string_view collection(ref.collection);
        Entry e;
        e.nameMatch = ref.nameMatch;
        e.ordinal = ref.ordinal;
        // The check is needed because reading a missing key of a constant JSON object is
        // undefined.
        e.recordId = r.contains("id") ? r["id"] : Json(nullptr);
        if (collection == "cases") {
            e.kind = Kind::Case;
            e.date = dayOf(r, {"case_date", "created_at"});
            e.title = textAt(r, {"case_title"});
            if (e.title.isEmpty())
                e.title = QStringLiteral("Kasus Bimbingan");
            const QString category = textAt(r, {"category"});
            e.detail = joined({CaseRules::statusBadge(textAt(r, {"status"})).text,
                               category.isEmpty() ? QStringLiteral("Pribadi") : category});
            // Copied before the case entry is moved into the timeline, since its sessions still
            // need the id.
            const Json caseId = e.recordId;
            out.push_back(std::move(e));
            if (const auto s = r.find("sessions"); s != r.end() && s->is_array())
                for (const Json& session : *s) {
                    if (!session.is_object())
                        continue;
                    Entry se;
                    se.kind = Kind::Session;
                    se.nameMatch = ref.nameMatch;
                    se.recordId = session.contains("id") ? session["id"] : Json(nullptr);
                    se.caseId = caseId;
                    // A session carries the ordinal of its case, because it has no place of its
                    // own in a collection.
                    se.ordinal = ref.ordinal;
                    se.date = dayOf(session, {"counseling_date", "date", "created_at"});
                    const QString type = textAt(session, {"session_type"});
                    se.title = QStringLiteral("Sesi: ") + (type.isEmpty() ? QStringLiteral("Konseling") : type);
                    se.notes = textAt(session, {"session_notes", "notes"});
                    se.detail = firstLine(se.notes);
                    // The session's date counts as a meeting; the date of the case itself does
                    // not.
                    seen(se.date);
                    out.push_back(std::move(se));
                }
            continue;
        }
        if (collection == "point_records") {
            // Set aside until all points are known, since a correction may stand before or after
            // the record it reverses.
            points.push_back({&r, ref.nameMatch});
            continue;
        }
        if (collection == "referrals") {
            const ReferralModel m = ReferralModel::fromJson(r);
            e.kind = Kind::Referral;
            e.date = dayOf(r, {"date", "created_at"});
            e.title = QStringLiteral("Rujukan dari ") + m.referrerName;
            e.notes = m.reason;
            // Takes the wording from the interventions tab's own rule, so both show a status
            // alike.
            e.detail = joined({firstLine(m.reason), RibbonInterventionsViewState::referralPill(m.status).text});
        } else if (collection == "appointments") {
            const AppointmentModel m = AppointmentModel::fromJson(r);
            // A student who asked anonymously is not named to anyone, the profile included.
            if (m.isAnonymous)
                continue;
            e.kind = Kind::Appointment;
            e.date = dayOf(r, {"preferred_date", "date"});
            e.title = QStringLiteral("Janji Temu: ") + m.topicCategory;
            e.notes = m.briefMessage;
            e.detail = joined({RibbonInterventionsViewState::appointmentPill(m.status).text, m.preferredTimeSlot});
            // A booked or cancelled appointment is no meeting, so only a completed one can move
            // the last-seen date.
            if (completedAppointment(m.status))
                seen(e.date);
        } else if (collection == "parent_calls") {
            const ParentCallModel m = ParentCallModel::fromJson(r);
            e.kind = Kind::ParentCall;
            e.date = dayOf(r, {"call_date"});
            e.title = QStringLiteral("Panggilan Orang Tua ") + m.callNumber;
            e.notes = m.reason;
            e.detail = joined({firstLine(m.reason), m.status});
            // Without a parent name on the student record, the newest summons names the parent.
            const QString parent = textAt(r, {"parent_name"});
            const bool fromStudent = student && !textAt(*student, {"parent_name"}).isEmpty();
            // The first call with a parent name is taken even if undated; after that only a later
            // date replaces it. An undated call never does, and of two calls on one day the first
            // stays.
            if (!fromStudent && !parent.isEmpty() && (h.parentName.isEmpty() || e.date > parentCallDate)) {
                h.parentName = parent;
                parentCallDate = e.date;
            }
        } else if (collection == "home_visits") {
            const HomeVisitModel m = HomeVisitModel::fromJson(r);
            e.kind = Kind::HomeVisit;
            e.date = dayOf(r, {"visit_date"});
            e.title = QStringLiteral("Kunjungan Rumah");
            e.notes = m.findings;
            e.detail = joined({firstLine(m.findings), m.status});
            // A home visit counts whatever its status, as long as its date is not after `today`.
            seen(e.date);
        } else if (collection == "assessments") {
            e.kind = Kind::Assessment;
            e.date = dayOf(r, {"assessment_date", "created_at"});
            const bool vak = CareerRules::isVakRecord(r);
            e.title = vak ? QStringLiteral("Asesmen VAK: ") + CareerRules::vakTag(r)
                          : QStringLiteral("Asesmen RIASEC: ") + CareerRules::riasecTag(r);
            e.notes = vak ? CareerRules::vakRecommendation(r) : CareerRules::riasecRecommendation(r);
            e.detail = firstLine(e.notes);
        }
        out.push_back(std::move(e));
    }

    // Points: which records a correction of the student reverses.
    for (const auto& [r, byName] : points)
        if (const QString corrects = textAt(*r, {"corrects"}); !corrects.isEmpty())
            correctedIds.insert(corrects);
    // The second pass can now rely on correctedIds being complete.
    for (const auto& [r, byName] : points) {
        Entry e;
        e.kind = Kind::Point;
        e.nameMatch = byName;
        e.recordId = r->contains("pending_id") ? (*r)["pending_id"] : Json(nullptr);
        e.date = dayOf(*r, {"date", "recorded_at"});
        // A missing value, or one that gives no number, counts as 0.
        e.points = json::roundedNumber(r->value("points", Json(0))).value_or(0);
        e.correction = !textAt(*r, {"corrects"}).isEmpty();
        // If one record has the pending_id "a1" and another of this student's records names "a1"
        // in `corrects`, the first is marked corrected and the second is the correction. Both
        // sides are read with textAt(), so they are compared as text.
        e.corrected = !e.recordId.is_null() && correctedIds.contains(textAt(*r, {"pending_id"}));
        const bool violation = textAt(*r, {"type"}) == QLatin1String("violation");
        // Violations add and everything else takes away: a violation of 10 is titled "Pelanggaran
        // +10", a reward of 5 "Reward -5". A correction stored as a violation of -10 reads
        // "Koreksi -10". The entry's own points keep the stored sign.
        const qint64 effect = violation ? e.points : -e.points;
        const QString kindText = e.correction ? QStringLiteral("Koreksi")
                                 : violation  ? QStringLiteral("Pelanggaran")
                                              : QStringLiteral("Reward");
        e.title = kindText + QLatin1Char(' ') + signedPoints(effect);
        e.notes = textAt(*r, {"notes"});
        e.detail = joined({firstLine(e.notes), e.corrected ? QStringLiteral("dikoreksi") : QString()});
        out.push_back(std::move(e));
    }

    // Newest first; undated records last, each group in the order they were read.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // When just one of the two has a date, that one goes first.
        if (a.date.isEmpty() != b.date.isEmpty())
            return b.date.isEmpty();
        // Equal dates compare as equal, and the stable sort keeps their order; points were added
        // last, so within a day they follow the other kinds.
        return a.date > b.date;
    });
    return profile;
}

} // namespace StudentProfile
