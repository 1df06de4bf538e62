#include "print_dialog_runner.h"

#include "services/documents/document_renderer.h"
#include "services/documents/export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace PrintDialogRunner {

namespace {

DialogStep& dialogStep()
{
    static DialogStep step;
    return step;
}

// Qt's own dialog (Linux) fills its "print to file" field from the job name, which may hold a "/" (a title
// such as "Orang Tua / Wali") and then names a folder that does not exist. It proposes the job name made safe
// for a file name instead. Native dialogs have no such field.
void proposeFileName(QPrintDialog& dialog, const QString& jobName)
{
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        field->setText(printToFilePath(jobName));
}

bool runSystemDialog(QPrinter& printer, QWidget* parent)
{
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    proposeFileName(*dialog, printer.docName());
    const int answer = dialog->exec();
    if (!dialog) // the window went away, and its dialog with it
        return false;
    delete dialog;
    return answer == QDialog::Accepted;
}

} // namespace

Result printDocumentNative(QWidget* context, const doc::Document& document, const QString& jobName)
{
    // A page that cannot be laid out is reported before anyone picks a printer for it.
    if (!document.error.isEmpty())
        return {false, document.error};

    // The document draws its margins itself on the whole sheet. The layout carries them for the dialog to
    // show, and its full-page mode keeps the painter's origin at the paper's corner: a layout in the standard
    // mode would move the page by its own margins a second time.
    QPageLayout layout(QPageSize(QPageSize::A4), document.page.orientation, document.page.margins,
                       QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageLayout(layout); // what the dialog shows first

    const bool accepted = dialogStep() ? dialogStep()(printer, context) : runSystemDialog(printer, context);
    if (!accepted)
        return {};

    // Whatever paper the dialog proposed, the document keeps its own format.
    if (!printer.setPageLayout(layout))
        return {false, QStringLiteral("printer tidak mendukung halaman A4 dokumen ini")};
    printer.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&printer))
        return {false, QStringLiteral("printer tidak dapat dimulai")};
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    QString error;
    // The sheet in the painter's coordinates: at the origin in full-page mode; a driver that kept margins of
    // its own has moved the origin to its printable area.
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel)
                             .translated(-printer.pageRect(QPrinter::DevicePixel).topLeft());
    const bool drawn = doc::renderAll(document, painter, sheet, [&printer] { return printer.newPage(); }, &error);
    if (!drawn)
        printer.abort();
    painter.end();
    if (!drawn)
        return {false, error.isEmpty() ? QStringLiteral("halaman dokumen tidak dapat digambar") : error};
    if (printer.printerState() == QPrinter::Error)
        return {false, QStringLiteral("pekerjaan cetak gagal dikirim ke printer")};
    return {true, {}};
}

QString printToFilePath(const QString& jobName)
{
    // A name of any length stays a name the file system takes.
    constexpr int kMaxBaseName = 120;
    QString base = ExportService::sanitizeFileBaseName(jobName.simplified().left(kMaxBaseName)).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Dokumen");
    const QString home = QDir::homePath();
    QString folder = home;
    for (const QString& candidate :
         {home + QStringLiteral("/Documents/TarvoCounselor"), home + QStringLiteral("/Documents")})
        if (QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

void setDialogStepForTests(DialogStep step)
{
    dialogStep() = std::move(step);
}

QString printFailedNotice(const QString& error)
{
    return QStringLiteral("Gagal membuka dialog printer: ") + error;
}

} // namespace PrintDialogRunner
