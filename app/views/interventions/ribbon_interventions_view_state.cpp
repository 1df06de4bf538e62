/*
 * Keeps shared snapshots of four store collections and derives from them what the cards show: the
 * filtered referrals, the display texts and the status pills. refreshReferrals() takes a new
 * snapshot of each collection whose revision moved, rebuilds the visible referral rows and emits
 * changed(); the card actions await a write and then go the same way. A referral row leads to its
 * record through _visibleReferrals, while in the other lists the row is the record's place.
 * InterventionListModel holds nothing but a row count, so reload() has to follow each change
 * before a view shows it.
 */
#include "ribbon_interventions_view_state.h"

#include <algorithm>

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"

#include <QPointer>

RibbonInterventionsViewState::RibbonInterventionsViewState(ApiService& api, QObject* parent)
    : QObject(parent), _api(api)
{
    // Fills the lists before the constructor returns, so a new state can be read at once; the
    // changed() sent here comes too early for outside listeners.
    refreshReferrals();
}

void RibbonInterventionsViewState::setSubTab(int index)
{
    // An index outside the range or equal to the current one is ignored, so subTabChanged() stands
    // for a real move.
    if (index < 0 || index >= kSubTabCount || index == _subTab)
        return;
    _subTab = index;
    emit subTabChanged(index);
}

void RibbonInterventionsViewState::filterReferralRole(const QString& role)
{
    // Comes before the early return, so choosing the filter already in force still brings the
    // referrals to the front.
    setSubTab(Referrals);
    if (role == _roleFilter)
        return;
    _roleFilter = role;
    // The rows must be rebuilt before changed() goes out, because listeners read
    // visibleReferrals() in answer to it.
    applyFilter();
    emit changed();
}

void RibbonInterventionsViewState::refreshReferrals()
{
    // A list is read again only when its collection changed since the last read. A card's row is its
    // record's place in the list.
    const OfflineStore& store = _api.store();
    const auto readAgain = [&](SubTab list, const char* key) {
        const quint64 revision = store.revision(key);
        // The null test covers the first read: _readAt starts at 0, and a store revision of 0
        // would otherwise pass for a list already read.
        if (_records[list] && _readAt[list] == revision)
            return false;
        // The revision is noted before the snapshot is taken. A change between the two would leave
        // the older number here, and the next refresh would read the list again instead of missing
        // it.
        _readAt[list] = revision;
        _records[list] = store.snapshot(key);
        return true;
    };
    readAgain(Referrals, "referrals");
    if (readAgain(Appointments, "appointments")) {
        // The flags are rebuilt together with the appointments' snapshot, so they line up with its
        // places. They spare appointmentReplied() from building a model on each question.
        _appointmentReplied.assign(recordCount(Appointments), false);
        for (size_t i = 0; i < _appointmentReplied.size(); ++i)
            _appointmentReplied[i] = !appointment(i).counselorReply.isEmpty();
    }
    readAgain(ParentCalls, "parent_calls");
    readAgain(HomeVisits, "home_visits");
    // Runs, and changed() is emitted, even when no collection was read again.
    applyFilter();
    emit changed();
}

void RibbonInterventionsViewState::applyFilter()
{
    // Collects the places of the passing referrals in stored order. If places 1 and 3 of four
    // pass, the result is {1, 3}, and row 1 shows place 3. The test for kAllRoles stands before
    // referralPasses() so that no model is built when there is no filter.
    const size_t count = recordCount(Referrals);
    _visibleReferrals.clear();
    _visibleReferrals.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (_roleFilter == kAllRoles || referralPasses(_roleFilter, referral(i)))
            _visibleReferrals.push_back(int(i));
}

const Json& RibbonInterventionsViewState::stored(SubTab list, size_t place) const
{
    // Static, so the reference handed out for a missing record stays valid. A reference to a real
    // record points into the snapshot and should not be kept across a refresh, which may let that
    // snapshot go.
    static const Json none = Json::object();
    const auto& records = _records[size_t(list)];
    return records && records->is_array() && place < records->size() ? (*records)[place] : none;
}

size_t RibbonInterventionsViewState::recordCount(SubTab list) const
{
    // A list not yet read, or one that is no array, counts as empty.
    const auto& records = _records[size_t(list)];
    return records && records->is_array() ? records->size() : 0;
}

ReferralModel RibbonInterventionsViewState::referral(size_t place) const
{
    // The model is built anew on every call, here and in the three readers below, so a caller
    // needing several fields should keep the result.
    return ReferralModel::fromJson(stored(Referrals, place));
}

AppointmentModel RibbonInterventionsViewState::appointment(size_t place) const
{
    return AppointmentModel::fromJson(stored(Appointments, place));
}

ParentCallModel RibbonInterventionsViewState::parentCall(size_t place) const
{
    return ParentCallModel::fromJson(stored(ParentCalls, place));
}

HomeVisitModel RibbonInterventionsViewState::homeVisit(size_t place) const
{
    return HomeVisitModel::fromJson(stored(HomeVisits, place));
}

bool RibbonInterventionsViewState::appointmentReplied(size_t place) const
{
    return place < _appointmentReplied.size() && _appointmentReplied[place];
}

namespace {
// `idAt(place)`: the id of the record at a place of a list of `count` records, as its model reads it.
template <typename IdAt> int placeOf(size_t count, int ordinal, const Json& id, IdAt&& idAt)
{
    // Empty when wholeNumber() finds no number in the id; the ordinal is then accepted on its
    // range alone.
    const std::optional<qint64> wanted = json::wholeNumber(id);
    // With ids 7, 9 and 4, ordinal 1 and id 9 give 1 at once. Ordinal 1 and id 4 disagree, so the
    // scan below finds place 2.
    if (ordinal >= 0 && size_t(ordinal) < count && (!wanted || idAt(size_t(ordinal)) == *wanted))
        return ordinal;
    // Reached when the ordinal is out of range or now holds another record. With duplicate ids the
    // first place wins.
    if (wanted)
        for (size_t i = 0; i < count; ++i)
            if (idAt(i) == *wanted)
                return int(i);
    return -1;
}
} // namespace

int RibbonInterventionsViewState::rowOfRecord(int subTab, int ordinal, const Json& id) const
{
    // Must come before the cast, since the value goes on to index the array of snapshots.
    if (subTab < 0 || subTab >= kSubTabCount)
        return -1;
    const SubTab list = SubTab(subTab);
    const int place = placeOf(recordCount(list), ordinal, id, [&](size_t at) {
        switch (list) {
        case Referrals:
            return referral(at).id;
        case Appointments:
            return appointment(at).id;
        case ParentCalls:
            return parentCall(at).id;
        case HomeVisits:
            return homeVisit(at).id;
        }
        // The range check above keeps this from being reached; it has the type of the other
        // returns because the lambda's return type is deduced from all of them.
        return qint64(0);
    });
    if (list != Referrals)
        return place;
    // Turns a place into a visible row: with {1, 3} visible, place 3 is row 1, and place 2 gives
    // -1 because the filter hides it.
    const auto it = std::find(_visibleReferrals.begin(), _visibleReferrals.end(), place);
    return place >= 0 && it != _visibleReferrals.end() ? int(it - _visibleReferrals.begin()) : -1;
}

ReferralModel RibbonInterventionsViewState::visibleReferral(int row) const
{
    if (row < 0 || size_t(row) >= _visibleReferrals.size())
        return {};
    return referral(size_t(_visibleReferrals[size_t(row)]));
}

const Json& RibbonInterventionsViewState::recordAt(SubTab list, int row) const
{
    static const Json none = Json::object();
    if (row < 0)
        return none;
    size_t at = size_t(row);
    if (list == Referrals) {
        // Only the referral row needs a check here, as it indexes _visibleReferrals; stored()
        // checks the final place for every list.
        if (at >= _visibleReferrals.size())
            return none;
        at = size_t(_visibleReferrals[at]);
    }
    return stored(list, at);
}

QString RibbonInterventionsViewState::referralsEmptyText() const
{
    // Counts the referrals before the filter, which tells an empty store from a filter that
    // nothing passes.
    return recordCount(Referrals) == 0 ? QStringLiteral("Tidak ada rujukan siswa masuk saat ini.")
                                       : QStringLiteral("Tidak ada rujukan sesuai filter.");
}

// The view may be closed while a write is stored; the state goes with it, so each step re-checks.
QCoro::Task<bool> RibbonInterventionsViewState::acceptReferral(Json referralId)
{
    // Turns null if the state is destroyed during the await, after which no member may be touched.
    // The result and the by-value parameters live in the coroutine's frame, so the answer can
    // still be returned.
    QPointer<RibbonInterventionsViewState> self(this);
    const bool found = co_await _api.updateReferralStatus(referralId);
    if (self)
        refreshReferrals();
    co_return found;
}

QCoro::Task<bool> RibbonInterventionsViewState::markParentCallAttended(Json callId)
{
    QPointer<RibbonInterventionsViewState> self(this);
    const bool found = co_await _api.updateParentCallStatus(callId);
    // The reload runs even when no record was found; lists whose revision did not move are not
    // read again.
    if (self)
        refreshReferrals();
    co_return found;
}

QCoro::Task<bool> RibbonInterventionsViewState::respondToAppointment(Json appointmentId, QString status,
                                                                     QString reply)
{
    QPointer<RibbonInterventionsViewState> self(this);
    const bool found = co_await _api.updateAppointmentStatus(appointmentId, status, reply);
    if (self)
        refreshReferrals();
    co_return found;
}

QCoro::Task<void> RibbonInterventionsViewState::issueParentCall(QString callDate, QString parentName,
                                                                QString reason, QString studentClass,
                                                                QString studentName)
{
    QPointer<RibbonInterventionsViewState> self(this);
    co_await _api.createParentCall(callDate, parentName, reason, studentClass, studentName);
    // There is no result to return: the new record shows up through the reload and its changed().
    if (self)
        refreshReferrals();
}

QCoro::Task<void> RibbonInterventionsViewState::recordHomeVisit(QString findings, QString studentClass,
                                                                QString studentName, QString visitDate)
{
    QPointer<RibbonInterventionsViewState> self(this);
    co_await _api.createHomeVisit(findings, studentClass, studentName, visitDate);
    if (self)
        refreshReferrals();
}

// ---------------------------------------------------------------------------------------------------------
// Rules of the cards

bool RibbonInterventionsViewState::referralPasses(const QString& roleFilter, const ReferralModel& referral)
{
    if (roleFilter == kAllRoles)
        return true;
    // A plain substring search that ignores case, so the filter "Wali" also passes a referral that
    // has "wali" only in its reason. An empty filter text passes everything.
    const QString needle = roleFilter.toLower();
    return referral.referrerName.toLower().contains(needle) || referral.reason.toLower().contains(needle);
}

bool RibbonInterventionsViewState::referralHandled(const QString& status)
{
    // The comparison is exact, letter case included.
    return status == QLatin1String("accepted") || status == QLatin1String("selesai");
}

StatusPill RibbonInterventionsViewState::referralPill(const QString& status)
{
    if (referralHandled(status))
        return {QStringLiteral("Diterima / Ditangani"), StatusTone::Green};
    // Every other status, an empty one included, reads as waiting.
    return {QStringLiteral("Menunggu Disposisi"), StatusTone::Amber};
}

StatusTone RibbonInterventionsViewState::referralAvatarTone(const QString& urgency)
{
    return urgency == QLatin1String("high") ? StatusTone::Red : StatusTone::Amber;
}

StatusPill RibbonInterventionsViewState::appointmentPill(const QString& status)
{
    if (status == QLatin1String("pending"))
        return {QStringLiteral("Menunggu Konfirmasi"), StatusTone::Amber};
    if (status == QLatin1String("confirmed") || status == QLatin1String("disetujui"))
        return {QStringLiteral("Disetujui / Terjadwal"), StatusTone::Green};
    // An unknown status is shown in its stored wording rather than hidden: "abc" becomes a blue
    // pill reading "abc".
    return {status, StatusTone::Blue};
}

QString RibbonInterventionsViewState::appointmentDisplayName(const AppointmentModel& appointment)
{
    // Anything that shows an appointment's name has to come through here, as data() does, or an
    // anonymous student would be named.
    return appointment.isAnonymous ? QStringLiteral("Anonim (Siswa Rahasia)") : appointment.studentName;
}

QString RibbonInterventionsViewState::appointmentTopicTag(const QString& topicCategory)
{
    return topicCategory.toUpper();
}

QString RibbonInterventionsViewState::appointmentMessage(const QString& briefMessage)
{
    if (briefMessage.isEmpty())
        return QStringLiteral("Tidak ada pesan singkat yang disertakan.");
    return QLatin1Char('"') + briefMessage + QLatin1Char('"');
}

bool RibbonInterventionsViewState::parentCallAttended(const QString& status)
{
    return status == QLatin1String("Selesai");
}

StatusPill RibbonInterventionsViewState::parentCallPill(const QString& status)
{
    return {status, parentCallAttended(status) ? StatusTone::Green : StatusTone::Amber};
}

StatusPill RibbonInterventionsViewState::homeVisitPill(const QString& status)
{
    return {status, status == QLatin1String("Selesai") ? StatusTone::Green : StatusTone::Blue};
}

// ---------------------------------------------------------------------------------------------------------

InterventionListModel::InterventionListModel(const RibbonInterventionsViewState& state,
                                             RibbonInterventionsViewState::SubTab list, QObject* parent)
    : QAbstractListModel(parent), _state(state), _list(list)
{
    // The state is held by reference and read at once, so it must be complete by now and outlive
    // this model.
    reload();
}

void InterventionListModel::reload()
{
    // A full reset, so views drop their selection and indexes. The count may change only between
    // the begin and end calls.
    beginResetModel();
    switch (_list) {
    case RibbonInterventionsViewState::Referrals:
        // Referrals are counted after the filter, the other lists in full.
        _rows = int(_state.visibleReferrals().size());
        break;
    case RibbonInterventionsViewState::Appointments:
    case RibbonInterventionsViewState::ParentCalls:
    case RibbonInterventionsViewState::HomeVisits:
        _rows = int(_state.recordCount(_list));
        break;
    }
    endResetModel();
}

int InterventionListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : _rows;
}

QVariant InterventionListModel::data(const QModelIndex& index, int role) const
{
    // Checks against the row count of the last reload(), not against the state's present lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const size_t row = size_t(index.row());
    switch (_list) {
    case RibbonInterventionsViewState::Referrals:
        return _state.visibleReferral(index.row()).studentName;
    case RibbonInterventionsViewState::Appointments:
        // The state may have refreshed to a shorter list before reload() ran, so the live count is
        // tested too. visibleReferral() does this check itself.
        if (row < _state.recordCount(_list))
            return RibbonInterventionsViewState::appointmentDisplayName(_state.appointment(row));
        break;
    case RibbonInterventionsViewState::ParentCalls:
        if (row < _state.recordCount(_list))
            return _state.parentCall(row).studentName;
        break;
    case RibbonInterventionsViewState::HomeVisits:
        if (row < _state.recordCount(_list))
            return _state.homeVisit(row).studentName;
        break;
    }
    return {};
}
