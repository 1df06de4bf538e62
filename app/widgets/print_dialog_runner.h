#pragma once

#include "services/documents/document_model.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Sends a document to a printer through the system print dialog. The job carries the given name; the
// document keeps its own page format and orientation whatever paper the dialog proposes.
namespace PrintDialogRunner {

struct Result {
    bool printed = false; // false also when the dialog was closed without printing
    QString error;        // empty unless the printer or the document failed
    bool ok() const { return error.isEmpty(); }
};

// Shows the print dialog over `context` (modal, returns when it is done), then draws every page of the
// document on the chosen printer. A dialog closed without printing is no failure.
Result printDocumentNative(QWidget* context, const doc::Document& document, const QString& jobName);

// The dialog step: configures the printer as the user chooses and tells whether to print. Tests put a
// step here that chooses a PDF file instead of showing a dialog; an empty function restores the dialog.
using DialogStep = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setDialogStepForTests(DialogStep step);

// Where the dialog's "print to file" proposes to write: the job name made safe for a file name, with ".pdf",
// in the program's export folder (else the Documents folder, else the home folder).
QString printToFilePath(const QString& jobName);

// The notice after a failure.
QString printFailedNotice(const QString& error);

} // namespace PrintDialogRunner
