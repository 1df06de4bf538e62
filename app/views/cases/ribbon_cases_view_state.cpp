/*
 * Holds the rules for reading, filtering, ordering and labelling counselling cases, and the state
 * object that applies them to the list in the store. A read turns the stored list into three
 * parallel vectors (rows, lowered search keys, days without a session), and applyFilters() then
 * picks and orders the positions to show. Three kinds of index are in play: the place in the
 * stored list, the position in _rows, and the visible row, which indexes _visible. A new read
 * makes old positions and _visible stale, so each read is followed by applyFilters() and by a
 * fresh select(), and only then is changed() emitted. The selection keeps a whole copy of its case
 * beside its position, which lets findAgain() locate it after a re-read.
 */
#include "ribbon_cases_view_state.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "utils/in_parts.h"
#include "utils/search_text.h"

#include <QPointer>
#include <QSettings>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>

namespace {
// From this many stored cases on, the list is read in parts side by side.
constexpr size_t kReadInPartsFrom = 1000;
} // namespace

namespace CaseRules {

// "Semua" is the value matchesCategory() takes as no filter; the others are compared exactly with
// the category of a case, so a change of spelling here must be made there and in the records too.
const QStringList& categoryFilterValues()
{
    static const QStringList values = {QStringLiteral("Semua"),  QStringLiteral("Pribadi"), QStringLiteral("Sosial"),
                                       QStringLiteral("Belajar"), QStringLiteral("Karir"),   QStringLiteral("Kedisiplinan")};
    return values;
}

// Apart from "Semua", these are the group names statusGroup() returns, not stored statuses.
// matchesStatus() compares the two as text, so both lists must keep the same spelling.
const QStringList& statusFilterValues()
{
    static const QStringList values = {QStringLiteral("Semua"), QStringLiteral("Open"), QStringLiteral("Berjalan"),
                                       QStringLiteral("Selesai")};
    return values;
}

// The first text of each choice equals a value of categoryFilterValues(), and four of them are
// also the texts categoryTone() tests for; the second is a longer wording that no rule here
// compares with.
const std::vector<Choice>& caseCategories()
{
    static const std::vector<Choice> choices = {
        {QStringLiteral("Pribadi"), QStringLiteral("Pribadi & Emosional")},
        {QStringLiteral("Sosial"), QStringLiteral("Sosial & Pergaulan")},
        {QStringLiteral("Belajar"), QStringLiteral("Akademik & Belajar")},
        {QStringLiteral("Karir"), QStringLiteral("Karir & Minat Bakat")},
        {QStringLiteral("Kedisiplinan"), QStringLiteral("Tata Tertib / Disiplin")},
    };
    return choices;
}

const std::vector<Choice>& sessionTypes()
{
    static const std::vector<Choice> choices = {
        {QStringLiteral("Konseling Individual"), QStringLiteral("Konseling Individual Tatap Muka")},
        {QStringLiteral("Konseling Kelompok"), QStringLiteral("Konseling Kelompok Teman Sebaya")},
        {QStringLiteral("Bimbingan Klasikal"), QStringLiteral("Bimbingan Klasikal / Kelas")},
        {QStringLiteral("Konsultasi Wali Siswa"), QStringLiteral("Konsultasi Bersama Wali Siswa")},
    };
    return choices;
}

// The comparison is exact, case included. "Pribadi" has no branch of its own and shares purple
// with every category not listed.
Tone categoryTone(const QString& category)
{
    if (category == QLatin1String("Sosial"))
        return Tone::Teal;
    if (category == QLatin1String("Belajar"))
        return Tone::DarkAmber;
    if (category == QLatin1String("Karir"))
        return Tone::Blue;
    if (category == QLatin1String("Kedisiplinan"))
        return Tone::Red;
    return Tone::Purple;
}

// Letter case is ignored here, unlike in statusGroup() and statusActions(). A status that is not
// recognised, an empty one included, gets the badge of a new case.
Badge statusBadge(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("in_progress") || s == QLatin1String("panggilan_ortu") || s == QLatin1String("home_visit"))
        return {QStringLiteral("Sedang Berjalan"), Tone::Amber};
    if (s == QLatin1String("resolved") || s == QLatin1String("selesai"))
        return {QStringLiteral("Selesai"), Tone::Green};
    return {QStringLiteral("Kasus Baru"), Tone::Purple};
}

// Maps a stored status to its filter value, comparing exactly. An unknown status yields an empty
// text, which equals no filter value, so such a case is listed only under "Semua".
QString statusGroup(const QString& status)
{
    if (status == QLatin1String("open"))
        return QStringLiteral("Open");
    if (status == QLatin1String("in_progress") || status == QLatin1String("panggilan_ortu"))
        return QStringLiteral("Berjalan");
    if (status == QLatin1String("resolved") || status == QLatin1String("selesai"))
        return QStringLiteral("Selesai");
    return {};
}

// Reopening and starting both write "in_progress"; they differ in label and tone. A closed case
// can only be reopened, an open one can be started or finished at once, and any other status,
// known or not, offers just the finish.
std::vector<StatusAction> statusActions(const QString& status)
{
    const StatusAction reopen{QStringLiteral("Buka Kembali Kasus (Sedang Berjalan)"), QStringLiteral("in_progress"),
                              Tone::Purple};
    const StatusAction start{QStringLiteral("Mulai Penanganan (Sedang Berjalan)"), QStringLiteral("in_progress"),
                             Tone::Amber};
    const StatusAction done{QStringLiteral("Tandai Kasus Selesai (Terbimbing)"), QStringLiteral("resolved"), Tone::Green};
    if (status == QLatin1String("resolved") || status == QLatin1String("selesai"))
        return {reopen};
    if (status == QLatin1String("open"))
        return {start, done};
    return {done};
}

// Lets a label wrap inside long words by putting zero-width spaces into them. The work goes by
// grapheme, so a letter and its combining marks are never separated. The result is for display: it
// no longer equals the text it was made from.
QString breakAnywhere(const QString& text)
{
    // Counted in graphemes, not in UTF-16 units. A run of 12 letters is copied as it is; one of 13
    // gets 12 zero-width spaces, one between each pair.
    constexpr int kLongRun = 12;
    const QChar zeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int runStart = 0; // first position of the current run of non-blanks
    int runLength = 0;
    qsizetype from = 0;
    // Each grapheme is copied whole; inside a long run a break opportunity follows each of them.
    auto flushRun = [&](qsizetype end) {
        const QString run = text.mid(runStart, end - runStart);
        if (runLength <= kLongRun) {
            out += run;
            return;
        }
        QTextBoundaryFinder inRun(QTextBoundaryFinder::Grapheme, run);
        qsizetype at = 0;
        // toNextBoundary() returns -1 past the end, which ends the loop; the same holds for the
        // outer loop, so an empty text gives an empty result.
        for (qsizetype next = inRun.toNextBoundary(); next > 0; next = inRun.toNextBoundary()) {
            out += run.mid(at, next - at);
            // No break after the last grapheme: what follows is a blank or the end of the text.
            if (next < run.size())
                out += zeroWidthSpace;
            at = next;
        }
    };
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const QString grapheme = text.mid(from, next - from);
        if (grapheme.at(0).isSpace()) {
            // The run ends where this blank starts, so it is written before the blank, and the
            // next run starts just after it.
            flushRun(from);
            out += grapheme;
            runStart = int(next);
            runLength = 0;
        } else {
            ++runLength;
        }
        from = next;
    }
    // A text that does not end in a blank still has its last run pending here.
    flushRun(text.size());
    return out;
}

// Pads with spaces to four places: 7 becomes "#CS-   7". A longer number is kept whole, so 12345
// becomes "#CS-12345".
QString caseNumber(qint64 id)
{
    return QStringLiteral("#CS-") + QString::number(id).rightJustified(4, QLatin1Char(' '));
}

// Field-by-field form of the search. applyFilters() normally searches the joined keys and comes
// here only for a query that contains the key separator.
bool matchesSearch(const CounselingCaseModel& c, const QString& query)
{
    const QString q = query.toLower();
    return c.studentName.toLower().contains(q) || c.caseTitle.toLower().contains(q) ||
           c.studentClass.toLower().contains(q);
}

bool matchesCategory(const QString& category, const QString& categoryFilter)
{
    return categoryFilter == QLatin1String("Semua") || categoryFilter == category;
}

// An empty filter matches nothing. Without that test it would equal the empty group of an unknown
// status and list exactly those cases.
bool matchesStatus(const QString& status, const QString& statusFilter)
{
    return statusFilter == QLatin1String("Semua") ||
           (!statusFilter.isEmpty() && statusGroup(status) == statusFilter);
}

// Builds plain text in which every line, the last one included, ends with a newline; the empty
// lines separate the sections.
QString formulationSummary(const QString& studentName, const AiCounselorRecommendation& formulation)
{
    QString text;
    auto line = [&text](const QString& l) {
        text += l;
        text += QLatin1Char('\n');
    };
    line(QStringLiteral("FORMULASI KONSELING AI: ") + studentName);
    line(QStringLiteral("Pendekatan: ") + formulation.approachName());
    line({});
    line(QStringLiteral("Wawasan:"));
    for (const QString& insight : formulation.diagnosticInsights())
        line(QStringLiteral("- ") + insight);
    line({});
    line(QStringLiteral("Pertanyaan Pemantik:"));
    for (const QString& question : formulation.reflectiveQuestions())
        line(QStringLiteral("- ") + question);
    return text;
}

// A student passed in with an id or a name is kept as given. Only when both are missing does the
// first record of the list fill the form, and with no list or an empty one the start stays blank.
NewCaseStart newCaseStart(const StudentRef& given, const Json& students)
{
    NewCaseStart start{given.studentId, given.studentName, given.studentClass};
    if (given.studentId || !given.studentName.isEmpty() || !students.is_array() || students.empty())
        return start;
    const Json& first = students.front();
    // A record without an id leaves the id empty; newCaseInput() then falls back on the time it is
    // given.
    start.studentId = first.is_object() && first.contains("id") ? json::wholeNumber(first["id"]) : std::nullopt;
    start.studentName = json::qs(json::firstText(first, {"full_name", "name"}, ""));
    start.studentClass = json::qs(json::firstText(first, {"class_name"}, "-"));
    return start;
}

// Turns the raw texts of the form into what is saved, or returns nothing when the title is blank,
// the one field that is required.
std::optional<NewCaseInput> newCaseInput(const QString& category, const QString& title, const QString& name,
                                         const QString& className, const QString& description,
                                         std::optional<qint64> chosenId, const QString& chosenName,
                                         qint64 nowMillis)
{
    NewCaseInput in;
    in.title = title.trimmed();
    if (in.title.isEmpty())
        return std::nullopt;
    in.category = category;
    in.description = description.trimmed();
    in.studentName = name.trimmed();
    in.studentClass = className.trimmed();
    // The chosen id counts only while the name field still holds the chosen name. If "Budi" with
    // id 12 was chosen and the name was changed to "Andi", id 12 must not be used for Andi. This
    // has to be compared before the placeholder below replaces an empty name.
    const bool sameStudent = chosenName.trimmed().isEmpty() || chosenName.trimmed() == in.studentName;
    if (in.studentName.isEmpty())
        in.studentName = QStringLiteral("Siswa");
    if (in.studentClass.isEmpty())
        in.studentClass = QStringLiteral("-");
    // Without a usable chosen id, the current time in milliseconds serves as the student's id.
    in.studentId = chosenId && sameStudent ? *chosenId : nowMillis;
    return in;
}

// A missing value, a text that is not a whole number and a negative number all give the default.
// Zero is kept and means that staleMark() marks a case from its first full day without a session.
int readStaleSessionDays(const QSettings& settings)
{
    const QVariant value = settings.value(kStaleSessionDaysKey);
    if (!value.isValid())
        return kDefaultStaleSessionDays;
    bool ok = false;
    const int days = value.toString().trimmed().toInt(&ok);
    return ok && days >= 0 ? days : kDefaultStaleSessionDays;
}

int readStaleSessionDays()
{
    // Beside the program's other settings (on Linux ~/.config/TarvoCounselor/TarvoCounselor.conf).
    const QSettings settings(QSettings::UserScope, QStringLiteral("TarvoCounselor"),
                             QStringLiteral("TarvoCounselor"));
    return readStaleSessionDays(settings);
}

// Reads the date at the start of a record's text and returns an invalid QDate when there is none.
// Callers must test isValid().
QDate recordDate(QStringView text)
{
    if (text.size() < 10)
        return {};
    // A longer text must go on as a date with a time does: "2024-03-07T08:00" is read,
    // "2024-03-071" is not.
    if (text.size() > 10 && text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' '))
        return {};
    // The common "dddd-dd-dd" is read here, as Qt reads it; anything else goes to Qt.
    int fields[3] = {0, 0, 0};
    bool plain = text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-');
    for (int i = 0; plain && i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        const char16_t c = text.at(i).unicode();
        plain = c >= u'0' && c <= u'9';
        // Positions 0 to 3 go to the year, 5 and 6 to the month, 8 and 9 to the day, so
        // "2024-03-07" gives 2024, 3 and 7. After a character that is not a digit the loop stops
        // and the fields are not used.
        int& field = fields[i < 4 ? 0 : i < 7 ? 1 : 2];
        field = field * 10 + (c - u'0');
    }
    if (plain)
        return fields[0] > 0 ? QDate(fields[0], fields[1], fields[2]) : QDate();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// Reads UTF-8 text without building a QString in the usual case, which counts because every
// session date of every case passes through here on a read.
QDate recordDate(std::string_view utf8)
{
    // Only the first eleven characters count. When they are ASCII they are widened as they are, without
    // decoding the whole text; their count then compares with 10 as the byte count does.
    constexpr size_t kHead = 11;
    char16_t head[kHead];
    // Eleven and not ten: the other overload needs the character after the date to tell a time
    // part from a longer text.
    const size_t n = std::min(utf8.size(), kHead);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The eleven-byte cut could fall inside a multi-byte character, so the whole text is
        // decoded instead of the head.
        if (c >= 0x80)
            return recordDate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        head[i] = char16_t(c);
    }
    return recordDate(QStringView(head, qsizetype(n)));
}

bool isClosed(const QString& status)
{
    return status.compare(QLatin1String("resolved"), Qt::CaseInsensitive) == 0 ||
           status.compare(QLatin1String("selesai"), Qt::CaseInsensitive) == 0;
}

// Takes the newest valid session date, whatever order the sessions are in. The date of the case
// itself counts only when no session has a readable one, even if it is later than the sessions.
QDate lastContact(const Json& sessions, const QString& caseDate)
{
    QDate newest;
    json::forEachObject(sessions, [&newest](const Json& s) {
        const Json* date = json::lookup(s, "counseling_date");
        // A date stored as something other than a string is first turned into text. The text must
        // live outside the branch, since the view passed to recordDate() points into it.
        std::optional<std::string> text;
        if (date && !date->is_string())
            text = json::textOf(*date);
        const QDate d = date && date->is_string() ? recordDate(date->get_ref<const std::string&>())
                        : text                    ? recordDate(std::string_view(*text))
                                                  : QDate();
        if (d.isValid() && (!newest.isValid() || d > newest))
            newest = d;
    });
    return newest.isValid() ? newest : recordDate(caseDate);
}

QDate lastContact(const CounselingCaseModel& c)
{
    return lastContact(c.sessions, c.caseDate);
}

// Takes the sessions separately so that readCases() can pass the stored ones in place, with a case
// that was read without them. The days stay empty when no date is known, which is different from
// 0.
SessionGap sessionGap(const CounselingCaseModel& c, const Json& sessions, const QDate& today)
{
    SessionGap gap;
    gap.closed = isClosed(c.status);
    const QDate last = lastContact(sessions, c.caseDate);
    if (last.isValid() && today.isValid())
        gap.days = std::max<qint64>(0, last.daysTo(today));
    return gap;
}

SessionGap sessionGap(const CounselingCaseModel& c, const QDate& today)
{
    return sessionGap(c, c.sessions, today);
}

// The limit itself is not yet marked: with a threshold of 14, 14 days give an empty text and 15
// give "15 hari tanpa sesi". Closed cases and cases without a date are never marked.
QString staleMark(const SessionGap& gap, int thresholdDays)
{
    if (gap.closed || !gap.days || *gap.days <= thresholdDays)
        return {};
    return QStringLiteral("%1 hari tanpa sesi").arg(*gap.days);
}

const QStringList& caseOrderValues()
{
    static const QStringList values = {QStringLiteral("Terbaru"), QStringLiteral("Terlama tanpa sesi")};
    return values;
}

// Puts the active cases with the most days first, then the active ones without a date, then the
// closed ones. Rows 0 to 3 with 5 days, 30 days, no date and closed come out as 1, 0, 2, 3.
std::vector<int> longestWithoutSessionFirst(const std::vector<int>& rows, const std::vector<SessionGap>& gaps)
{
    // Groups: 0 active with a date, 1 active without one, 2 closed.
    auto group = [&gaps](int row) {
        const SessionGap& g = gaps[size_t(row)];
        return g.closed ? 2 : g.days ? 0 : 1;
    };
    std::vector<int> out;
    out.reserve(rows.size());
    // Rows without a gap entry are dropped before sorting, because group() indexes gaps without a
    // check.
    for (int row : rows)
        if (row >= 0 && size_t(row) < gaps.size())
            out.push_back(row);
    // The stable sort keeps equal days, and the whole of groups 1 and 2, in the order they came
    // in.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        const int ga = group(a);
        const int gb = group(b);
        if (ga != gb)
            return ga < gb;
        // Only group 0 is sure to have days; testing the group first keeps the empty optionals of
        // the others from being read.
        return ga == 0 && *gaps[size_t(a)].days > *gaps[size_t(b)].days;
    });
    return out;
}

} // namespace CaseRules

// ---------------------------------------------------------------------------------------------------------

RibbonCasesViewState::RibbonCasesViewState(ApiService& api, QObject* parent) : QObject(parent), _api(api)
{
    readCases();
    applyFilters();
}

void RibbonCasesViewState::readCases()
{
    // The same list as ApiService::getCases, read in place: copying the whole collection first would
    // double the cost of every refresh with a thousand cases. Each case is read once, only the fields of its
    // search text and the days without a session; a row keeps only what the filters and the selection
    // compare. The selected case is read with its sessions (select()).
    _rows.clear();
    _keys.clear();
    _gaps.clear();
    // Revision and day are noted together because the gaps depend on both: at midnight they go out
    // of date even if no case has changed.
    _readRevision = _api.store().revision("cases");
    _readDay = Clock::todayIso();
    // The days without a session are worked out here, once per read: the rows paint and sort from them.
    const QDate today = QDate::fromString(_readDay, Qt::ISODate);
    if (const Json* it = &_api.store().value("cases"); it->is_array()) {
        const Json& list = *it;
        struct Part {
            std::vector<CaseRow> rows;
            std::vector<QString> keys;
            std::vector<CaseRules::SessionGap> gaps;
        };
        // Only reads: the stored list is not changed while the parts are read (this thread waits for them).
        const auto readPart = [&list, &today](size_t from, size_t to, Part& part) {
            part.rows.reserve(to - from);
            part.keys.reserve(to - from);
            part.gaps.reserve(to - from);
            static const Json noSessions = Json::array();
            json::TextPool pool;
            for (size_t i = from; i < to; ++i) {
                const Json& record = list[i];
                // Entries that are not objects get no row, so a position can be smaller than the
                // place in the stored list; this is why each row keeps i.
                if (!record.is_object())
                    continue;
                CounselingCaseModel c = CounselingCaseModel::listingKeyFromJson(record, &pool);
                const Json* sessions = json::lookup(record, "sessions");
                // Worked out before the moves below, since the gap needs c.status. One entry goes
                // into each of the three vectors per record, which keeps them parallel.
                part.gaps.push_back(CaseRules::sessionGap(c, sessions ? *sessions : noSessions, today));
                part.keys.push_back(SearchText::joinedLowered({&c.studentName, &c.caseTitle, &c.studentClass},
                                                              SearchText::kFieldSeparator));
                part.rows.push_back({i, std::move(c.storedId), c.id, std::move(c.category), std::move(c.status)});
            }
        };
        // A long list is read in parts side by side, one per processor (up to four), and joined in order:
        // reading 10,000 cases takes some 20 ms on one core, which is the whole of opening the tab.
        const size_t n = list.size();
        // All parts exist before the work starts, so each run fills its own element and the vector
        // never grows meanwhile.
        std::vector<Part> parts(InParts::partsFor(n, kReadInPartsFrom));
        InParts::run(n, parts.size(),
                     [&](size_t part, size_t first, size_t last) { readPart(first, last, parts[part]); });
        _rows.reserve(n);
        _keys.reserve(n);
        _gaps.reserve(n);
        // Joined in part order, whichever part finished first, so positions follow the stored
        // order.
        for (Part& part : parts) {
            std::move(part.rows.begin(), part.rows.end(), std::back_inserter(_rows));
            std::move(part.keys.begin(), part.keys.end(), std::back_inserter(_keys));
            _gaps.insert(_gaps.end(), part.gaps.begin(), part.gaps.end());
        }
    }
    // Positions are valid for one read only; the changed number tells a holder of a position that
    // it may now mean another case.
    ++_generation;
    _staleDays = CaseRules::readStaleSessionDays();
}

void RibbonCasesViewState::reloadIfChanged()
{
    if (_readRevision != _api.store().revision("cases") || _readDay != Clock::todayIso())
        reloadCases();
}

// Unlike readCases(), keeps the rows and their positions when neither the store nor the day has
// changed, but still picks up a new threshold from the settings.
void RibbonCasesViewState::readCasesIfChanged()
{
    if (_readRevision == _api.store().revision("cases") && _readDay == Clock::todayIso())
        _staleDays = CaseRules::readStaleSessionDays();
    else
        readCases();
}

QString RibbonCasesViewState::staleMarkAt(int position) const
{
    if (position < 0 || size_t(position) >= _gaps.size())
        return {};
    return CaseRules::staleMark(_gaps[size_t(position)], _staleDays);
}

// Returns the record only if the place the row was read from still holds the same stored id;
// otherwise the list has shifted and the result is null. The pointer leads into the store's own
// list, so it should be used at once and not kept over a change of the store.
const Json* RibbonCasesViewState::storedRecordAt(int position) const
{
    if (position < 0 || size_t(position) >= _rows.size())
        return nullptr;
    const Json* it = &_api.store().value("cases");
    const size_t at = _rows[size_t(position)].storedAt;
    if (!it->is_array() || at >= it->size())
        return nullptr;
    const Json& record = (*it)[at];
    const auto id = record.is_object() ? record.find("id") : record.end();
    // A record without an id compares as null, which matches a row whose stored id is null as
    // well.
    const Json storedId = record.is_object() && id != record.end() ? *id : Json();
    return storedId == _rows[size_t(position)].storedId ? &record : nullptr;
}

const Json* RibbonCasesViewState::currentRecordAt(int position) const
{
    // The stored record the row was read from; when the store has changed since the read and moved it,
    // the first stored case with its id.
    const Json* record = storedRecordAt(position);
    if (record || position < 0 || size_t(position) >= _rows.size())
        return record;
    const Json& id = _rows[size_t(position)].storedId;
    // Null cannot tell one case from another, so such a row is not searched for. With an unchanged
    // revision there is nothing to search either.
    if (!id.is_null() && _readRevision != _api.store().revision("cases")) {
        if (const Json& cases = _api.store().value("cases"); cases.is_array())
            for (const Json& stored : cases)
                if (stored.is_object() && stored.contains("id") && stored["id"] == id)
                    return &stored;
    }
    return nullptr;
}

std::optional<CounselingCaseModel> RibbonCasesViewState::caseAt(int position) const
{
    if (const Json* record = currentRecordAt(position))
        return CounselingCaseModel::summaryFromJson(*record);
    return std::nullopt;
}

void RibbonCasesViewState::setOrder(CaseRules::CaseOrder order)
{
    if (order == _order)
        return;
    _order = order;
    applyFilters();
    emit changed();
}

// Rebuilds _visible from the rows already read, without reading the store in the usual case. It
// leaves the selection alone: a selected case that is filtered out stays selected.
void RibbonCasesViewState::applyFilters()
{
    _visible.clear();
    const QString q = _searchQuery.toLower();
    // A query holding the separator could match across two fields of the joined key: it is matched field
    // by field instead.
    const bool joinedKey = !q.contains(SearchText::kFieldSeparator);
    for (size_t i = 0; i < _rows.size(); ++i) {
        const CaseRow& row = _rows[i];
        if (!CaseRules::matchesCategory(row.category, _categoryFilter) ||
            !CaseRules::matchesStatus(row.status, _statusFilter))
            continue;
        // _keys is already lowered, so the lowered query can be compared directly. It matches
        // within one field only, as the separator between the fields is not in the query.
        bool text = q.isEmpty() || (joinedKey && _keys[i].contains(q));
        if (!text && !joinedKey) {
            const auto c = caseAt(int(i));
            text = c && CaseRules::matchesSearch(*c, q);
        }
        if (text)
            _visible.push_back(int(i));
    }
    // The order by time without a session replaces the stored order; otherwise _visible keeps the
    // positions ascending.
    if (_order == CaseRules::CaseOrder::LongestWithoutSession)
        _visible = CaseRules::longestWithoutSessionFirst(_visible, _gaps);
}

void RibbonCasesViewState::setSearchQuery(const QString& query)
{
    if (query == _searchQuery)
        return;
    _searchQuery = query;
    applyFilters();
    emit changed();
}

void RibbonCasesViewState::filterByStatus(const QString& status)
{
    _statusFilter = status;
    applyFilters();
    emit changed();
}

// Emits changed() even when the value is the same, unlike setSearchQuery() and setOrder().
void RibbonCasesViewState::filterByCategory(const QString& category)
{
    _categoryFilter = category;
    applyFilters();
    emit changed();
}

std::optional<CounselingCaseModel> RibbonCasesViewState::wholeCaseAt(int position) const
{
    if (const Json* record = currentRecordAt(position))
        return CounselingCaseModel::fromJson(*record);
    return std::nullopt;
}

// Reads the case with its sessions and sets position and copy together, so either both are set or
// neither. A position whose record can no longer be found clears the selection. No signal is sent
// here; the caller emits changed() once its own work is done.
void RibbonCasesViewState::select(std::optional<int> position)
{
    std::optional<CounselingCaseModel> whole = position ? wholeCaseAt(*position) : std::nullopt;
    if (whole) {
        _selectedPos = position;
        _selected = std::move(whole);
    } else {
        _selectedPos.reset();
        _selected.reset();
    }
}

// Finds a case after a re-read, where ids may occur more than once. The old position wins if it
// still has the id, then the first case whose whole content equals the given record, then the
// first with the id. With the id at 2 and 5 and an old position of 5, the answer is 5. A null
// record skips the comparison of contents.
std::optional<int> RibbonCasesViewState::findAgain(const Json& storedId, int position, const Json& record) const
{
    std::optional<int> first;
    std::optional<int> unchanged;
    for (size_t i = 0; i < _rows.size(); ++i) {
        if (_rows[i].storedId != storedId)
            continue;
        if (int(i) == position)
            return position;
        if (!first)
            first = int(i);
        if (!unchanged && !record.is_null()) {
            const auto whole = wholeCaseAt(int(i));
            if (whole && whole->toJson() == record)
                unchanged = int(i);
        }
    }
    return unchanged ? unchanged : first;
}

// Always reads anew and drops the selection; reloadCases() is the one that keeps it.
void RibbonCasesViewState::refreshCases()
{
    readCases();
    applyFilters();
    select(std::nullopt);
    emit changed();
}

void RibbonCasesViewState::reloadCases()
{
    const std::optional<CounselingCaseModel> was = _selected;
    // -1 equals no position, so findAgain() then goes by id and content alone.
    const int wasAt = _selectedPos.value_or(-1);
    readCasesIfChanged();
    applyFilters();
    select(was ? findAgain(was->storedId, wasAt, was->toJson()) : std::nullopt);
    emit changed();
}

// The filters stay as they are, so the case may be selected without being among the visible rows;
// selectedVisibleRow() then returns -1.
void RibbonCasesViewState::selectCaseById(qint64 id)
{
    // The dashboard sends 0 for a case whose id is not a number; every such case reads as id 0, so
    // selecting "the first of them" would open the wrong case.
    if (id == 0)
        return;
    readCasesIfChanged();
    applyFilters();
    const std::optional<CounselingCaseModel> was = _selected;
    const int wasAt = _selectedPos.value_or(-1);
    std::optional<int> found;
    for (size_t i = 0; i < _rows.size() && !found; ++i)
        if (_rows[i].id == id)
            found = int(i);
    // Not found: the selection stays on the case it was on, wherever the re-read put it.
    select(found ? found : was ? findAgain(was->storedId, wasAt, was->toJson()) : std::nullopt);
    emit changed();
}

// Takes a visible row and translates it to a position first. On the row already selected it clears
// the selection, while selectRow() reads the case again and keeps it.
void RibbonCasesViewState::toggleRow(int visibleRow)
{
    if (visibleRow < 0 || size_t(visibleRow) >= _visible.size())
        return;
    const int position = _visible[size_t(visibleRow)];
    select(isSelectedAt(position) ? std::nullopt : std::optional<int>(position));
    emit changed();
}

void RibbonCasesViewState::selectRow(int visibleRow)
{
    if (visibleRow < 0 || size_t(visibleRow) >= _visible.size())
        return;
    select(_visible[size_t(visibleRow)]);
    emit changed();
}

void RibbonCasesViewState::clearSelection()
{
    if (!_selected)
        return;
    select(std::nullopt);
    emit changed();
}

int RibbonCasesViewState::selectedVisibleRow() const
{
    if (!_selectedPos)
        return -1;
    for (size_t i = 0; i < _visible.size(); ++i)
        if (_visible[i] == *_selectedPos)
            return int(i);
    return -1;
}

void RibbonCasesViewState::openNewCaseDialog(const StudentRef& student)
{
    emit newCaseDialogRequested(student);
}

void RibbonCasesViewState::openNewSessionDialog(const CounselingCaseModel& c)
{
    emit newSessionDialogRequested(c);
}

// Returns whether the store found the case; false also when nothing is selected. The status is
// taken by value because the coroutine still needs it after the caller has gone on.
QCoro::Task<bool> RibbonCasesViewState::setSelectedCaseStatus(QString newStatus)
{
    if (!_selected)
        co_return false;
    // The object can be destroyed while the call is awaited, so no member may be touched
    // afterwards until this pointer has been tested.
    QPointer<RibbonCasesViewState> self(this);
    // The id goes to the store as it was stored: a text id stays text.
    const Json id = _selected->storedId;
    // Id and position are copied before the wait, since the selection can change during it.
    const int position = _selectedPos.value_or(-1);
    const bool found = co_await _api.updateCaseStatus(id, newStatus);
    if (!self)
        co_return found;
    // Clears the selection and emits changed(), so when the case was found the listeners hear a
    // second changed() with it selected again.
    refreshCases();
    // The same case again, now with its new status.
    if (found) {
        // The null record is deliberate: the update alters the stored case, so comparing with the
        // old content would not help.
        select(findAgain(id, position, Json()));
        emit changed();
    }
    co_return found;
}

// Takes the id by value so that it outlives the wait. The list is read again and the selection
// dropped even when nothing was removed.
QCoro::Task<bool> RibbonCasesViewState::deleteCase(Json caseId)
{
    QPointer<RibbonCasesViewState> self(this);
    const bool removed = co_await _api.deleteCase(caseId);
    if (!self)
        co_return removed;
    refreshCases();
    co_return removed;
}
