#pragma once

#include "models/counseling_case_model.h"
#include "document_model.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class ApiService;
class QIODevice;

// Taking documents and the case list out of the program: the export folder in the user's Documents, a
// document saved there as PDF and opened, and all stored cases as a CSV file for spreadsheet programs.
// Every operation reports failure in its result with the reason as text; nothing throws.
namespace ExportService {

struct Result {
    QString path;   // the folder or file written
    QString error;  // empty on success
    int count = 0;  // cases written (CSV)
    QString folder; // the export folder (for "Buka Folder")
    bool ok() const { return error.isEmpty(); }
};

// USERPROFILE, else HOME, else "."; + "/Documents/TarvoCounselor". Only the last level is created: a
// missing Documents folder is a failure.
Result getExportDirectory();

// The base name with each of \ / : * ? " < > | replaced by "_".
QString sanitizeFileBaseName(const QString& baseName);

// Writes the document as "<export folder>/<sanitised base name>.pdf", replacing a file of that name as
// a whole, then opens the file and shows it in its folder. `path` is the written file.
Result saveDocumentPdfNative(const doc::Document& document, const QString& baseName);

// --- CSV for spreadsheet programs ---
// A quoted text field: inner quotes doubled; a start a spreadsheet would read as a formula gets a leading
// apostrophe (a lone "-" stays as it is).
QString csvTextField(const QString& text);
// A date as stored, unquoted; quoted as a text field when it would split the line or read as a formula.
QString csvDateField(const QString& text);
// Byte order mark, the header line, then the lines; every line ends with a line feed.
QByteArray csvDocument(const QString& header, const QStringList& lines);
// Writes the bytes to an open device, checking every write; `count` is handed back in the result.
Result writeCsv(QIODevice& device, const QByteArray& bytes, int count);
// Writes the bytes as <export folder>/<fileName> (a file of that name is replaced as a whole) and opens the
// folder. `path` is the written file.
Result exportCsvFile(const QString& fileName, const QByteArray& bytes, int count);

// --- cases as CSV ---
// "Rekap_Kasus_BK_<today as yyyy-MM-dd>.csv" (Clock).
QString casesCsvFileName();
// Byte order mark, header line, one line per case; every line ends with a line feed. Text fields that a
// spreadsheet would read as a formula get a leading apostrophe.
QByteArray casesCsv(const std::vector<CounselingCaseModel>& cases);
// Writes the CSV to an open device, checking every write; `count` is the number of cases.
Result writeCasesCsv(QIODevice& device, const std::vector<CounselingCaseModel>& cases);
// Writes the CSV of the cases into the export folder (a file of the same name is replaced as a whole) and
// opens the folder. `path` is the written file.
Result exportCasesCsv(const std::vector<CounselingCaseModel>& cases);
// The same for all stored cases of the service.
Result exportCasesCsv(const ApiService& service);

// --- notices of the reports view ---
QString pdfSavedNotice(const QString& filePath);
QString pdfFailedNotice(const QString& error);
QString csvExportedNotice(int count, const QString& filePath);
QString csvFailedNotice(const QString& error);
QString openFolderActionLabel();

} // namespace ExportService
