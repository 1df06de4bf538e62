#pragma once

#include "services/documents/document_model.h"
#include "student_profile.h"

#include <QDate>
#include <QString>

#include <vector>

class ApiService;

// "Ringkasan Siswa": one student's story as a printable document over as many A4 pages as it needs, under the
// school's letterhead: who the student is, then one table per chosen kind of record, the counselor's
// signature and, at the bottom of every page, the confidentiality line and the page number. Session and point
// notes stay out unless asked for: the summary may leave the counseling room.
namespace StudentSummary {

enum class Section { Identity, CasesAndSessions, Discipline, Interventions, Assessments };

struct Options {
    bool identity = true;
    bool casesAndSessions = true;
    bool discipline = true;
    bool interventions = true; // referrals, appointments, parent summons, home visits
    bool assessments = true;
    // Inclusive bounds; an invalid date is no bound. A record without a (valid) date is kept only when
    // neither bound is set: a range says which days are wanted, and such a record cannot be placed in it.
    QDate from;
    QDate to;
    bool includeSessionNotes = false;

    bool chosen(Section section) const;
    bool anySection() const;
};

// The section that holds the records of a kind (never Identity).
Section sectionOf(StudentProfile::Kind kind);
// "Identitas Siswa", "Kasus & Sesi Konseling", "Riwayat Kedisiplinan", "Intervensi", "Asesmen".
QString sectionTitle(Section section);

// Whether the date range of the options keeps the entry.
bool inRange(const StudentProfile::Entry& entry, const Options& options);

// The records of a section that the options keep, oldest first; records without a date come last.
std::vector<const StudentProfile::Entry*> entriesOf(const StudentProfile::Profile& profile, Section section,
                                                    const Options& options);

// One line of a section's table.
struct Line {
    QString date;        // "07/05/2025", "-" without a date
    QString kind;        // StudentProfile::kindLabel
    QString description; // the title; the detail on the next line unless it comes from the notes; the notes
                         // when asked for
    QString remark;      // points ("+10", "-5"), "Koreksi", "Dikoreksi", "(cocok nama)", one per line
};
Line lineOf(const StudentProfile::Entry& entry, bool includeNotes);

// "Ringkasan Siswa_<name>" (the saved file, made safe by ExportService) and "Ringkasan Siswa - <name>"
// (the print job and the PDF title).
QString pdfBaseName(const QString& studentName);
QString printJobName(const QString& studentName);

// How the summary is entered in the letter register.
inline const QString kRegisterType = QStringLiteral("ringkasan_siswa");
inline const QString kRegisterLabel = QStringLiteral("Ringkasan Siswa");

// The page footer's confidentiality line.
inline const QString kConfidential =
    QStringLiteral("RAHASIA \u2014 hanya untuk keperluan bimbingan dan konseling");

// The document: the letterhead of the service's store, the counselor's name and NIP, signed today (Clock) at
// the letterhead's village.
doc::Document build(const ApiService& service, const StudentProfile::Profile& profile,
                    const Options& options);

} // namespace StudentSummary
