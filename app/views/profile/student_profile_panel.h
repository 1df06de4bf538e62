#pragma once

#include "student_profile.h"
#include "views/view_handles.h"

#include <QAbstractListModel>
#include <QDate>
#include <QFrame>

class ApiService;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QPushButton;

// The rows of the profile's timeline: the entries that pass the kind and date filters, newest first.
class ProfileTimelineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 }; // a pointer to the entry (valid until the next setEntries)

    using QAbstractListModel::QAbstractListModel;
    // Entries of the kind (all without one) dated from..to inclusive; undated: whether entries without a
    // date are kept.
    void setEntries(const std::vector<StudentProfile::Entry>* entries, std::optional<StudentProfile::Kind> kind,
                    const QDate& from, const QDate& to, bool undated);
    const StudentProfile::Entry* entryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<StudentProfile::Entry>* _entries = nullptr;
    std::vector<int> _rows;
};

// "Profil Siswa": one student's whole story over the work area. The header (identity, points and their
// warning stage, the last meeting), quick actions for new records, and the timeline of every record
// about the student with a filter by kind and a date range. Not a dialog: the ribbon stays usable, and
// the window hides the panel while another tab is looked at and shows it again on request. Escape closes it.
//
// The panel keeps the index of every record by student and builds it again, when next needed, after
// every change of the local data.
class StudentProfilePanel : public QFrame {
    Q_OBJECT
public:
    explicit StudentProfilePanel(ApiService& api, QWidget* parent = nullptr);

    // The index, brought up to date with the local data first.
    const StudentProfile::Index& index();
    // Shows the profile of the student a key names, or of the student at a position of the student list.
    void showStudent(const StudentProfile::StudentKey& key);
    void showStudentAt(int position);
    const StudentProfile::Profile& profile() const { return _profile; }
    QString studentName() const { return _profile.header.name; }
    StudentRef studentRef() const;

    ProfileTimelineModel* timelineModel() const { return _model; }
    QListView* timeline() const { return _timeline; }

signals:
    // Escape or the close button.
    void closeRequested();
    // A timeline entry was opened (double click or Enter): show the record where it lives.
    void entryActivated(const StudentProfile::Entry& entry);
    void newCaseRequested(const StudentRef& student);
    void recordPointRequested(const StudentRef& student);
    void newParentCallRequested(const StudentRef& student);
    void newHomeVisitRequested(const StudentRef& student);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markStale();
    void fitName();
    void render();
    void applyFilter();

    ApiService& _api;
    StudentProfile::Index _index;
    bool _stale = true;
    // The student shown, to show again after a change of the data.
    StudentProfile::StudentKey _key;
    StudentProfile::Profile _profile;
    // The oldest and newest dates of the records shown, today included: the range's start values.
    QDate _oldest;
    QDate _newest;

    QLabel* _avatar = nullptr;
    QLabel* _name = nullptr;
    QLabel* _classTag = nullptr;
    QLabel* _identity = nullptr;
    QLabel* _parent = nullptr;
    QLabel* _points = nullptr;
    QLabel* _lastSeen = nullptr;
    QComboBox* _kindFilter = nullptr;
    QDateEdit* _from = nullptr;
    QDateEdit* _to = nullptr;
    QLabel* _count = nullptr;
    QListView* _timeline = nullptr;
    QLabel* _empty = nullptr;
    ProfileTimelineModel* _model = nullptr;
};
