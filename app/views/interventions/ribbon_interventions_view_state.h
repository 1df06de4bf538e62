#pragma once

#include "models/appointment_model.h"
#include "models/home_visit_model.h"
#include "models/parent_call_model.h"
#include "models/referral_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <vector>

class ApiService;

// Colours with a meaning, named by what they say; the widgets choose the exact shade.
enum class StatusTone { Green, Amber, Red, Blue, Purple, Teal };

struct StatusPill {
    QString text;
    StatusTone tone;
    bool operator==(const StatusPill&) const = default;
};

// What the "Rujukan & SP" tab shows and does, without widgets: the four lists read from the service, the
// selected sub-tab, the referral role filter, and the actions of its cards. The lists change only when
// refreshReferrals() reloads them.
class RibbonInterventionsViewState : public QObject {
    Q_OBJECT
public:
    enum SubTab { Referrals = 0, Appointments = 1, ParentCalls = 2, HomeVisits = 3 };
    static constexpr int kSubTabCount = 4;
    static inline const QString kAllRoles = QStringLiteral("Semua");

    explicit RibbonInterventionsViewState(ApiService& api, QObject* parent = nullptr);

    ApiService& api() const { return _api; }

    int subTab() const { return _subTab; }
    void setSubTab(int index);

    const QString& referralRoleFilter() const { return _roleFilter; }
    // Shows the referrals and keeps those that pass `role` ("Semua" keeps all).
    void filterReferralRole(const QString& role);

    // Reads all four lists again from the service.
    void refreshReferrals();

    // The records of a list as last read (the referrals before the filter): their number, and each one as
    // its model, read from the stored record when asked (a default model outside the list). The lists keep
    // the stored records, not models, so a list of thousands costs no copy of each.
    size_t recordCount(SubTab list) const;
    ReferralModel referral(size_t place) const;
    AppointmentModel appointment(size_t place) const;
    ParentCallModel parentCall(size_t place) const;
    HomeVisitModel homeVisit(size_t place) const;
    // Whether the appointment at this place has a counselor's reply (its card is taller).
    bool appointmentReplied(size_t place) const;
    // Places among the referrals of those that pass the filter, in stored order.
    const std::vector<int>& visibleReferrals() const { return _visibleReferrals; }
    ReferralModel visibleReferral(int row) const;
    // The row of a list that shows a record: the one at this place among the stored records of the list
    // when its id agrees (ids that are no whole number are not compared), else the first row with the id.
    // -1 when no row shows it (a referral hidden by the role filter included).
    int rowOfRecord(int subTab, int ordinal, const Json& id) const;
    // The stored record behind a card (a referral by its row among the visible ones), as read with the
    // lists; an empty object outside the list.
    const Json& recordAt(SubTab list, int row) const;

    bool filterBarShown() const { return _roleFilter != kAllRoles; }
    // The first line of the empty referral list: no referrals at all, or none that pass the filter.
    QString referralsEmptyText() const;

    // Card actions: each writes through the service and then reloads the lists. The ids are the records'
    // ids as stored (a text id stays text); false when the store holds no such record (nothing changed).
    QCoro::Task<bool> acceptReferral(Json referralId);
    QCoro::Task<bool> markParentCallAttended(Json callId);
    QCoro::Task<bool> respondToAppointment(Json appointmentId, QString status, QString reply);
    QCoro::Task<void> issueParentCall(QString callDate, QString parentName, QString reason,
                                      QString studentClass, QString studentName);
    QCoro::Task<void> recordHomeVisit(QString findings, QString studentClass, QString studentName,
                                      QString visitDate);

    // --- rules of the cards ---
    static bool referralPasses(const QString& roleFilter, const ReferralModel& referral);
    // "accepted" and "selesai" count as handled; they get the green pill and no accept button.
    static bool referralHandled(const QString& status);
    static StatusPill referralPill(const QString& status);
    // Only the urgency "high" is red.
    static StatusTone referralAvatarTone(const QString& urgency);
    static StatusPill appointmentPill(const QString& status);
    static QString appointmentDisplayName(const AppointmentModel& appointment);
    static QString appointmentTopicTag(const QString& topicCategory);
    static QString appointmentMessage(const QString& briefMessage);
    // Only the exact status "Selesai" counts as attended.
    static bool parentCallAttended(const QString& status);
    static StatusPill parentCallPill(const QString& status);
    // A home visit's status as stored; "Selesai" reads as done (green), anything else as other (blue).
    static StatusPill homeVisitPill(const QString& status);

signals:
    // Lists, filter or sub-tab changed.
    void changed();
    void subTabChanged(int index);

private:
    void applyFilter();
    // The record at a place of a list as read; an empty object outside it.
    const Json& stored(SubTab list, size_t place) const;

    ApiService& _api;
    int _subTab = Referrals;
    QString _roleFilter = kAllRoles;
    std::vector<int> _visibleReferrals;
    std::vector<bool> _appointmentReplied;
    // The collections as read (the store's shared snapshots, which hold only records) and the store's
    // revision of each when it was read.
    std::array<std::shared_ptr<const Json>, kSubTabCount> _records;
    std::array<quint64, kSubTabCount> _readAt{};
};

// One of the state's four lists as rows for a list view; the delegates read the typed records from the
// state. Reset whenever the state changes.
class InterventionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    InterventionListModel(const RibbonInterventionsViewState& state,
                          RibbonInterventionsViewState::SubTab list, QObject* parent = nullptr);

    RibbonInterventionsViewState::SubTab list() const { return _list; }
    const RibbonInterventionsViewState& state() const { return _state; }
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the student's name as the card shows it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const RibbonInterventionsViewState& _state;
    RibbonInterventionsViewState::SubTab _list;
    int _rows = 0;
};
