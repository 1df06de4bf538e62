#include "print_dialog_runner.h"

#include "services/documents/document_renderer.h"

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

bool runSystemDialog(QPrinter& printer, QWidget* parent)
{
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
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

    const QPageLayout layout(QPageSize(QPageSize::A4), document.page.orientation, document.page.margins,
                             QPageLayout::Point);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setFullPage(true);
    printer.setPageLayout(layout); // what the dialog shows first

    const bool accepted = dialogStep() ? dialogStep()(printer, context) : runSystemDialog(printer, context);
    if (!accepted)
        return {};

    // Whatever paper the dialog proposed, the document keeps its own format.
    printer.setFullPage(true);
    if (!printer.setPageLayout(layout))
        return {false, QStringLiteral("printer tidak mendukung halaman A4 dokumen ini")};

    QPainter painter;
    if (!painter.begin(&printer))
        return {false, QStringLiteral("printer tidak dapat dimulai")};
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    QString error;
    const bool drawn = doc::render(document, painter, printer.paperRect(QPrinter::DevicePixel), &error);
    if (!drawn)
        printer.abort();
    painter.end();
    if (!drawn)
        return {false, error.isEmpty() ? QStringLiteral("halaman dokumen tidak dapat digambar") : error};
    if (printer.printerState() == QPrinter::Error)
        return {false, QStringLiteral("pekerjaan cetak gagal dikirim ke printer")};
    return {true, {}};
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
