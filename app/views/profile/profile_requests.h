#pragma once

#include "student_profile.h"

#include <QObject>

// Where a row, a card or a pane asks for a student's profile. The main window listens and opens the
// profile panel; a view on its own (tests) can listen too.
class ProfileRequests : public QObject {
    Q_OBJECT
public:
    static ProfileRequests& instance();
    // Asks for the profile of the student this key names.
    static void open(const StudentProfile::StudentKey& key);
    // The same for a student record (`id`, `full_name`, `class_name`) or any record about a student.
    static void openStudent(const Json& student) { open(StudentProfile::keyOfStudent(student)); }
    static void openRecord(const Json& record) { open(StudentProfile::keyOfRecord(record)); }

signals:
    void openRequested(const StudentProfile::StudentKey& key);
};
