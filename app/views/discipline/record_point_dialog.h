#pragma once

#include "ribbon_discipline_view_state.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StudentSelectorField;

// "Input Poin Pelanggaran Siswa" / "Input Poin Penghargaan Prestasi": the student, the weight and the
// description of one violation or reward. The dialog only validates and hands the point on; the view
// calls the service after the dialog has closed.
class RecordPointDialog : public QDialog {
    Q_OBJECT
public:
    // students: the local student records (the store's shared snapshot), for the picker and the
    // first-student preselection.
    // storedStudentId: the given student's id as stored on its row (a text id stays text), null when none.
    RecordPointDialog(bool reward, const StudentRef& student, std::shared_ptr<const Json> students,
                      QWidget* parent = nullptr, Json storedStudentId = nullptr);

    bool isReward() const { return _reward; }
    StudentSelectorField* picker() const { return _picker; }
    QLineEdit* weightEdit() const { return _weight; }
    QPlainTextEdit* notesEdit() const { return _notes; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    // The student id the dialog holds now (given, preselected or chosen).
    std::optional<qint64> studentId() const { return _studentId; }

    // What "Simpan Poin" would save now (nullopt: the description is missing).
    std::optional<DisciplineRules::PointToSave> pointToSave(qint64 nowMillis) const;

signals:
    // The description is missing: the dialog stays open.
    void refused(const QString& message);
    // The dialog has closed; the point is to be saved.
    void submitted(const DisciplineRules::PointToSave& point);

private:
    void save();

    bool _reward;
    std::optional<qint64> _studentId;
    QString _idName;
    Json _storedId = nullptr; // the id as stored, beside _studentId
    QString _storedIdName;    // the name that came with _storedId
    StudentSelectorField* _picker = nullptr;
    QLineEdit* _weight = nullptr;
    QPlainTextEdit* _notes = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
};
