#pragma once

#include "models/ai_counselor_recommendation.h"
#include "models/counseling_case_model.h"
#include "views/view_handles.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class ApiService;
class QSettings;

// The rules of the "Kasus & Sesi" tab that need no widget.
namespace CaseRules {

// Colours by meaning; the widgets map them onto the theme.
enum class Tone { Purple, Teal, DarkAmber, Blue, Red, Amber, Green };

struct Badge {
    QString text;
    Tone tone;
    bool operator==(const Badge&) const = default;
};

struct StatusAction {
    QString label;
    QString newStatus; // "in_progress" or "resolved"
    Tone tone;
    bool operator==(const StatusAction&) const = default;
};

// The values of the two drop-downs, in their order.
const QStringList& categoryFilterValues(); // "Semua", "Pribadi", "Sosial", "Belajar", "Karir", "Kedisiplinan"
const QStringList& statusFilterValues(); // "Semua", "Open", "Berjalan", "Selesai"

// Avatar colour of a category (exact comparison; anything else is the accent purple).
Tone categoryTone(const QString& category);
// Status badge: compares the lower-cased status; an unknown status reads "Kasus Baru".
Badge statusBadge(const QString& status);
// The status filter group a stored code belongs to ("Open", "Berjalan", "Selesai"), empty for none.
QString statusGroup(const QString& status);
// The status actions of the detail pane, in order (exact comparison of the stored code).
std::vector<StatusAction> statusActions(const QString& status);

// Text for a label that wraps: a run of more than 12 characters without a blank (a long title typed without
// spaces, a URL) gets a zero-width space after each of its graphemes, so that it breaks anywhere instead of
// widening the label. Shorter words are left as they are.
QString breakAnywhere(const QString& text);

// "#CS-" and the id, left-padded with blanks to four characters.
QString caseNumber(qint64 id);

bool matchesSearch(const CounselingCaseModel& c, const QString& query);
bool matchesCategory(const QString& category, const QString& categoryFilter);
bool matchesStatus(const QString& status, const QString& statusFilter);

// What "Salin Semua Ringkasan" puts on the clipboard: every line ends with a line feed.
QString formulationSummary(const QString& studentName, const AiCounselorRecommendation& formulation);

// The values the new-case dialog starts with.
struct NewCaseStart {
    std::optional<qint64> studentId;
    QString studentName;
    QString studentClass;
    bool operator==(const NewCaseStart&) const = default;
};
// The given student, or else the first student of the list when neither an id nor a name was given.
NewCaseStart newCaseStart(const StudentRef& given, const Json& students);

// What "Simpan Kasus" hands to the service; nullopt when the title is missing.
struct NewCaseInput {
    QString category;
    QString description;
    QString studentClass;
    qint64 studentId = 0;
    QString studentName;
    QString title;
    bool operator==(const NewCaseInput&) const = default;
};
// `chosenId` is the student id the dialog holds and `chosenName` the name it came with: when the name
// field no longer holds that name, the id belongs to somebody else and is not used.
std::optional<NewCaseInput> newCaseInput(const QString& category, const QString& title, const QString& name,
                                         const QString& className, const QString& description,
                                         std::optional<qint64> chosenId, const QString& chosenName,
                                         qint64 nowMillis);

// The new-session dialog's session types: stored value and label.
struct Choice {
    QString value;
    QString label;
};
const std::vector<Choice>& caseCategories();
const std::vector<Choice>& sessionTypes();

// How long an active case has gone without a session.
inline const QString kStaleSessionDaysKey = QStringLiteral("cases/staleSessionDays");
constexpr int kDefaultStaleSessionDays = 14;
// The setting as stored; a value that is not a whole number of 0 or more keeps the default.
int readStaleSessionDays(const QSettings& settings);
// The same from the program's own settings.
int readStaleSessionDays();

// A date as the records write it: "yyyy-MM-dd", optionally followed by a time after 'T' or a blank.
// Invalid for anything else.
QDate recordDate(QStringView text);
// The same for UTF-8 text as the records hold it.
QDate recordDate(std::string_view utf8);
// Whether a case is closed: "resolved" or "selesai", in any letter case (what the "Selesai" badge shows).
bool isClosed(const QString& status);
// The day the student was last met about this case: the newest usable `counseling_date` of its sessions,
// else the case date. Invalid when neither reads as a date.
QDate lastContact(const CounselingCaseModel& c);
// The same from a stored session list (anything but a list counts as none) and the case date.
QDate lastContact(const Json& sessions, const QString& caseDate);

// What the list needs of a case to order and mark it, worked out once per read of the list.
struct SessionGap {
    bool closed = false;
    std::optional<qint64> days; // days since the last contact (0 for a date ahead of today); none without a date
    bool operator==(const SessionGap&) const = default;
};
SessionGap sessionGap(const CounselingCaseModel& c, const QDate& today);
// The same with the sessions taken from the stored list instead of the model's copy.
SessionGap sessionGap(const CounselingCaseModel& c, const Json& sessions, const QDate& today);
// "21 hari tanpa sesi" for an active case whose days exceed the threshold; empty otherwise.
QString staleMark(const SessionGap& gap, int thresholdDays);
// The item-model role under which the lists of cases (this tab's and the dashboard's) hold that mark.
constexpr int kStaleMarkRole = Qt::UserRole + 1;

// The orders of the list, in the order the drop-down offers them.
enum class CaseOrder { Newest, LongestWithoutSession };
const QStringList& caseOrderValues(); // "Terbaru", "Terlama tanpa sesi"
// `rows` (positions into `gaps`) reordered: active cases with the most days without a session first, then
// active cases without a usable date, then closed cases. Rows that tie keep their order.
std::vector<int> longestWithoutSessionFirst(const std::vector<int>& rows, const std::vector<SessionGap>& gaps);

} // namespace CaseRules

// The state of the "Kasus & Sesi" tab: the read case list, search text, the two filters, the selected
// case, and the filtered rows derived from them. Emits changed() once per change.
class RibbonCasesViewState : public QObject {
    Q_OBJECT
public:
    explicit RibbonCasesViewState(ApiService& api, QObject* parent = nullptr);

    // The number of cases in the read list.
    size_t caseCount() const { return _rows.size(); }
    // The case at this place of the read list as the list shows it, read from the stored record when asked:
    // without its session maps (`sessions` is empty, `sessionsCount` is read; selectedCase() has them).
    // Should the store have changed since the read, the case as stored now; none once it is gone.
    std::optional<CounselingCaseModel> caseAt(int position) const;
    // Counts the reads of the case list, so that a widget can tell fresh data from a new filter.
    quint64 generation() const { return _generation; }
    // Positions in the read list of the rows that pass the filters, in list order.
    const std::vector<int>& visibleRows() const { return _visible; }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& categoryFilter() const { return _categoryFilter; }
    const QString& statusFilter() const { return _statusFilter; }
    CaseRules::CaseOrder order() const { return _order; }
    // Per case of the read list: closed or not and the days without a session, as of the last read.
    const std::vector<CaseRules::SessionGap>& sessionGaps() const { return _gaps; }
    // The red mark of the case at this place of the read list ("21 hari tanpa sesi"), empty for none.
    QString staleMarkAt(int position) const;
    // The stored record of the case at this place of the read list, as the store holds it now; null when the
    // store no longer holds it there.
    const Json* storedRecordAt(int position) const;
    const std::optional<CounselingCaseModel>& selectedCase() const { return _selected; }
    // The selection is a row of the list, not an id: cases whose ids read alike (two text ids, or a
    // text and a number) are still told apart. `position` is a place in the read list.
    bool isSelectedAt(int position) const { return _selectedPos && *_selectedPos == position; }
    std::optional<int> selectedPosition() const { return _selectedPos; }

    void setSearchQuery(const QString& query);
    void filterByStatus(const QString& status);
    void filterByCategory(const QString& category);
    void setOrder(CaseRules::CaseOrder order);
    // Reads the list again and clears the selection.
    void refreshCases();
    // Reads the list again and keeps the selected case selected when it is still there (the tab coming
    // back into view, or a change made elsewhere).
    void reloadCases();
    // reloadCases() when the stored cases or the day have changed since the last read, else nothing.
    void reloadIfChanged();
    // Reads the list again and selects the first case with this id; id 0 (a case without a usable id)
    // and unknown ids change nothing.
    void selectCaseById(qint64 id);
    // A click on a visible row: selects its case, or clears the selection when it is the selected one.
    void toggleRow(int visibleRow);
    void selectRow(int visibleRow);
    void clearSelection();
    // The visible row of the selected case, or -1.
    int selectedVisibleRow() const;

    // Dialog requests; the widget opens the dialogs.
    void openNewCaseDialog(const StudentRef& student = {});
    void openNewSessionDialog(const CounselingCaseModel& c);

    // Status action on the selected case: update, refresh, select the same case again. False when the
    // store holds no case with the selected case's id (nothing changed).
    QCoro::Task<bool> setSelectedCaseStatus(QString newStatus);
    // Deletes the cases with this id (as stored, a JSON value) and refreshes; false when there was none.
    QCoro::Task<bool> deleteCase(Json caseId);

signals:
    void changed();
    void newCaseDialogRequested(const StudentRef& student);
    void newSessionDialogRequested(const CounselingCaseModel& c);

private:
    void readCases();
    // readCases() unless the stored cases and today's date are those of the last read (the setting of
    // days without a session is read again either way).
    void readCasesIfChanged();
    void applyFilters();
    void select(std::optional<int> position);
    // The stored record of the case at this place of the read list: at its place, or (the store having
    // changed since) the first with its id; null once it is gone.
    const Json* currentRecordAt(int position) const;
    // The case at this place of the read list with its sessions, read from the store (as it is now).
    std::optional<CounselingCaseModel> wholeCaseAt(int position) const;
    // After a re-read: the place of the case that was at `position` with this stored id, preferring the
    // same place, then an unchanged record, then the first case with that id.
    std::optional<int> findAgain(const Json& storedId, int position, const Json& record) const;

    ApiService& _api;
    // What the list keeps of each case it read: where it is stored and what the filters and the selection
    // compare. The texts are read from the store when a row is shown.
    struct CaseRow {
        size_t storedAt = 0; // its place in the stored list
        Json storedId;       // `id` exactly as stored
        qint64 id = 0;
        QString category;
        QString status;
    };
    std::vector<CaseRow> _rows;
    // Per case: name, title and class lower-cased, joined by SearchText::kFieldSeparator (one text to search
    // per case).
    std::vector<QString> _keys;
    std::vector<CaseRules::SessionGap> _gaps;
    int _staleDays = CaseRules::kDefaultStaleSessionDays;
    CaseRules::CaseOrder _order = CaseRules::CaseOrder::Newest;
    std::vector<int> _visible;
    QString _searchQuery;
    QString _categoryFilter = QStringLiteral("Semua");
    QString _statusFilter = QStringLiteral("Semua");
    std::optional<CounselingCaseModel> _selected; // the case at *_selectedPos, read whole
    std::optional<int> _selectedPos;
    quint64 _generation = 0;
    quint64 _readRevision = 0; // the store's revision of the cases at the last read
    QString _readDay;          // today's date at the last read: the days without a session count from it
};
