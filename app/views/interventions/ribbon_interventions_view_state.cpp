#include "ribbon_interventions_view_state.h"

#include <algorithm>

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"

#include <QPointer>

RibbonInterventionsViewState::RibbonInterventionsViewState(ApiService& api, QObject* parent)
    : QObject(parent), _api(api)
{
    refreshReferrals();
}

void RibbonInterventionsViewState::setSubTab(int index)
{
    if (index < 0 || index >= kSubTabCount || index == _subTab)
        return;
    _subTab = index;
    emit subTabChanged(index);
}

void RibbonInterventionsViewState::filterReferralRole(const QString& role)
{
    setSubTab(Referrals);
    if (role == _roleFilter)
        return;
    _roleFilter = role;
    applyFilter();
    emit changed();
}

void RibbonInterventionsViewState::refreshReferrals()
{
    // A list is read again only when its collection changed since the last read. The typed lists hold one
    // model per stored element, so a card's row finds its record by position.
    const OfflineStore& store = _api.store();
    const auto readAgain = [&](SubTab list, const char* key) {
        const quint64 revision = store.revision(key);
        if (_records[list] && _readAt[list] == revision)
            return false;
        _readAt[list] = revision;
        _records[list] = store.snapshot(key);
        return true;
    };
    if (readAgain(Referrals, "referrals"))
        _referrals = _api.getReferrals();
    if (readAgain(Appointments, "appointments"))
        _appointments = _api.getAppointments();
    if (readAgain(ParentCalls, "parent_calls"))
        _parentCalls = _api.getParentCalls();
    if (readAgain(HomeVisits, "home_visits"))
        _homeVisits = _api.getHomeVisits();
    applyFilter();
    emit changed();
}

void RibbonInterventionsViewState::applyFilter()
{
    _visibleReferrals.clear();
    _visibleReferrals.reserve(_referrals.size());
    for (size_t i = 0; i < _referrals.size(); ++i)
        if (referralPasses(_roleFilter, _referrals[i]))
            _visibleReferrals.push_back(int(i));
}

namespace {
template <typename Model>
int placeOf(const std::vector<Model>& list, int ordinal, const Json& id)
{
    const std::optional<qint64> wanted = json::wholeNumber(id);
    if (ordinal >= 0 && size_t(ordinal) < list.size() && (!wanted || list[size_t(ordinal)].id == *wanted))
        return ordinal;
    if (wanted)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == *wanted)
                return int(i);
    return -1;
}
} // namespace

int RibbonInterventionsViewState::rowOfRecord(int subTab, int ordinal, const Json& id) const
{
    switch (subTab) {
    case Referrals: {
        const int place = placeOf(_referrals, ordinal, id);
        const auto it = std::find(_visibleReferrals.begin(), _visibleReferrals.end(), place);
        return place >= 0 && it != _visibleReferrals.end() ? int(it - _visibleReferrals.begin()) : -1;
    }
    case Appointments:
        return placeOf(_appointments, ordinal, id);
    case ParentCalls:
        return placeOf(_parentCalls, ordinal, id);
    case HomeVisits:
        return placeOf(_homeVisits, ordinal, id);
    default:
        return -1;
    }
}

const ReferralModel& RibbonInterventionsViewState::visibleReferral(int row) const
{
    static const ReferralModel none;
    if (row < 0 || size_t(row) >= _visibleReferrals.size())
        return none;
    return _referrals[size_t(_visibleReferrals[size_t(row)])];
}

const Json& RibbonInterventionsViewState::recordAt(SubTab list, int row) const
{
    static const Json none = Json::object();
    if (row < 0)
        return none;
    size_t at = size_t(row);
    if (list == Referrals) {
        if (at >= _visibleReferrals.size())
            return none;
        at = size_t(_visibleReferrals[at]);
    }
    if (!_records[size_t(list)])
        return none;
    const Json& records = *_records[size_t(list)];
    return records.is_array() && at < records.size() ? records[at] : none;
}

QString RibbonInterventionsViewState::referralsEmptyText() const
{
    return _referrals.empty() ? QStringLiteral("Tidak ada rujukan siswa masuk saat ini.")
                              : QStringLiteral("Tidak ada rujukan sesuai filter.");
}

// The view may be closed while a write is stored; the state goes with it, so each step re-checks.
QCoro::Task<bool> RibbonInterventionsViewState::acceptReferral(Json referralId)
{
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
    const QString needle = roleFilter.toLower();
    return referral.referrerName.toLower().contains(needle) || referral.reason.toLower().contains(needle);
}

bool RibbonInterventionsViewState::referralHandled(const QString& status)
{
    return status == QLatin1String("accepted") || status == QLatin1String("selesai");
}

StatusPill RibbonInterventionsViewState::referralPill(const QString& status)
{
    if (referralHandled(status))
        return {QStringLiteral("Diterima / Ditangani"), StatusTone::Green};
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
    return {status, StatusTone::Blue};
}

QString RibbonInterventionsViewState::appointmentDisplayName(const AppointmentModel& appointment)
{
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
    reload();
}

void InterventionListModel::reload()
{
    beginResetModel();
    switch (_list) {
    case RibbonInterventionsViewState::Referrals:
        _rows = int(_state.visibleReferrals().size());
        break;
    case RibbonInterventionsViewState::Appointments:
        _rows = int(_state.appointments().size());
        break;
    case RibbonInterventionsViewState::ParentCalls:
        _rows = int(_state.parentCalls().size());
        break;
    case RibbonInterventionsViewState::HomeVisits:
        _rows = int(_state.homeVisits().size());
        break;
    }
    endResetModel();
}

int InterventionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _rows;
}

QVariant InterventionListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const size_t row = size_t(index.row());
    switch (_list) {
    case RibbonInterventionsViewState::Referrals:
        return _state.visibleReferral(index.row()).studentName;
    case RibbonInterventionsViewState::Appointments:
        if (row < _state.appointments().size())
            return RibbonInterventionsViewState::appointmentDisplayName(_state.appointments()[row]);
        break;
    case RibbonInterventionsViewState::ParentCalls:
        if (row < _state.parentCalls().size())
            return _state.parentCalls()[row].studentName;
        break;
    case RibbonInterventionsViewState::HomeVisits:
        if (row < _state.homeVisits().size())
            return _state.homeVisits()[row].studentName;
        break;
    }
    return {};
}
