/*
 * Shows the form in which the counselor picks the parts, dates and notes of a student's summary,
 * then carries the choice out as a PDF or a print job. The widgets are the sole store of the
 * choices: they are read afresh on each click, and the document is built from what they say at
 * that moment. Saving and printing take the same path: check the range, build, hand over to the
 * export or print service, enter the result in the letter register, close. A refusal or failure
 * appears on a line inside the dialog, which then stays open. The register write is a coroutine
 * that holds nothing of the dialog, because it may finish after the dialog has been deleted.
 */
#include "student_summary_dialog.h"

#include "platform/file_opener.h"
#include "services/documents/export_service.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/print_dialog_runner.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

QString fieldSheet()
{
    return QStringLiteral("QDateEdit { font-size: 13px; }"
                          "QCheckBox { font-size: 13px; color: %1; spacing: 8px; }")
        .arg(Theme::text.name());
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    return label;
}

QCheckBox* checkBox(const QString& objectName, const QString& text, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    box->setChecked(checked);
    return box;
}

QDateEdit* dateField(const QString& objectName, const QDate& date, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setMinimumHeight(34);
    edit->setMinimumWidth(140);
    return edit;
}

// The oldest dated record of the profile, else (none, or none before today) today.
QDate oldestDate(const StudentProfile::Profile& profile, const QDate& today)
{
    // Starts as an invalid date, so the first valid record date is taken whatever it is. A date
    // that is empty or cannot be parsed comes back invalid and is passed over.
    QDate oldest;
    for (const auto& e : profile.timeline) {
        const QDate d = QDate::fromString(e.date, Qt::ISODate);
        if (d.isValid() && (!oldest.isValid() || d < oldest))
            oldest = d;
    }
    // Never later than today, so the two date fields start in order. With today at 2025-05-07, a
    // first record of 2024-08-01 gives that day, while a lone record of 2025-05-20 gives
    // 2025-05-07.
    return oldest.isValid() && oldest < today ? oldest : today;
}

// Enters the document in the register; runs on after the dialog is gone.
QCoro::Task<void> addRegisterEntry(ApiService& api, LetterRegister::NewDocument document,
                                   QPointer<NoticeBar> notices)
{
    // The document and the notice pointer are taken by value and so live in the coroutine's own
    // frame. The service is only referenced and has to outlive the write.
    OfflineStore& store = api.store();
    // The id is worked out from the register as it is stored now, and this happens before the
    // first wait, while the caller is still running.
    const LetterRegister::Entry entry = LetterRegister::makeEntry(
        document, LetterRegister::newId(store.letterRegister(), Clock::nowMillis()), Clock::now());
    const bool saved = co_await store.addLetterRegisterEntry(entry.toJson());
    // The window may have been closed during the wait; the QPointer is null by then, and the
    // failure goes unshown instead of reaching a deleted bar.
    if (!saved && notices)
        notices->showNotice(QStringLiteral("Gagal menyimpan register surat: ") +
                                store.lastWriteResult().error,
                            NoticeBar::Kind::Failure, 4000);
}

} // namespace

// The dialog keeps a profile of its own, so later changes to the caller's do not reach an open
// form. The service is held by reference and must outlive the dialog.
StudentSummaryDialog::StudentSummaryDialog(ApiService& api, StudentProfile::Profile profile, QWidget* parent)
    : QDialog(parent), _api(api), _profile(std::move(profile))
{
    const QString title = QStringLiteral("Cetak Ringkasan Siswa");
    setObjectName(QStringLiteral("studentSummaryDialog"));
    // The dialog deletes itself on closing, so it must be created with new, and a pointer kept
    // elsewhere goes stale once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setStyleSheet(DialogStyle::dialogSheet() + fieldSheet());
    setMinimumWidth(500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("summarize"), Theme::purple, 24));
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);

    const StudentProfile::Header& h = _profile.header;
    auto* student =
        new QLabel(h.className.isEmpty() ? h.name : h.name + QStringLiteral(" \u2022 ") + h.className, this);
    student->setObjectName(QStringLiteral("summaryStudent"));
    // The name and class come from stored data. Without plain text the label would guess the
    // format and could render a name containing tags as markup.
    student->setTextFormat(Qt::PlainText);
    student->setWordWrap(true);
    student->setStyleSheet(QStringLiteral("font-size: 13px; color: #475569;"));
    layout->addWidget(student);
    layout->addSpacing(8);

    layout->addWidget(caption(QStringLiteral("Bagian yang dicetak"), this));
    auto* sections = new QGridLayout();
    sections->setHorizontalSpacing(24);
    sections->setVerticalSpacing(6);
    _identity = checkBox(QStringLiteral("summaryIdentity"), QStringLiteral("Identitas"), true, this);
    // "&&": a single "&" would mark a shortcut letter and not be shown.
    _cases = checkBox(QStringLiteral("summaryCases"), QStringLiteral("Kasus && Sesi"), true, this);
    _discipline =
        checkBox(QStringLiteral("summaryDiscipline"), QStringLiteral("Riwayat Kedisiplinan"), true, this);
    _interventions =
        checkBox(QStringLiteral("summaryInterventions"), QStringLiteral("Intervensi"), true, this);
    _assessments = checkBox(QStringLiteral("summaryAssessments"), QStringLiteral("Asesmen"), true, this);
    sections->addWidget(_identity, 0, 0);
    sections->addWidget(_cases, 1, 0);
    sections->addWidget(_discipline, 2, 0);
    sections->addWidget(_interventions, 0, 1);
    sections->addWidget(_assessments, 1, 1);
    // Column 2 is empty and takes the spare width, which keeps the two columns of boxes together
    // on the left.
    sections->setColumnStretch(2, 1);
    layout->addLayout(sections);
    layout->addSpacing(8);

    layout->addWidget(caption(QStringLiteral("Rentang tanggal"), this));
    const QDate today = Clock::now().date();
    // The starting range runs from the oldest dated record to today. Records dated after today
    // come in only when the end date is moved.
    _from = dateField(QStringLiteral("summaryFrom"), oldestDate(_profile, today), this);
    _to = dateField(QStringLiteral("summaryTo"), today, this);
    auto* range = new QHBoxLayout();
    range->setSpacing(8);
    range->addWidget(new QLabel(QStringLiteral("Dari"), this));
    range->addWidget(_from);
    range->addSpacing(12);
    range->addWidget(new QLabel(QStringLiteral("Sampai"), this));
    range->addWidget(_to);
    range->addStretch(1);
    layout->addLayout(range);
    layout->addSpacing(8);

    // Starts unticked, like the default in Options, so session notes are printed only after a
    // deliberate choice.
    _notes =
        checkBox(QStringLiteral("summaryIncludeNotes"), QStringLiteral("Sertakan catatan sesi"), false, this);
    layout->addWidget(_notes);
    auto* notesHint = new QLabel(
        QStringLiteral(
            "Catatan sesi bersifat rahasia: sertakan hanya bila ringkasan tidak keluar dari ruang BK."),
        this);
    notesHint->setWordWrap(true);
    notesHint->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1; margin-left: 26px;").arg(Theme::grey.name()));
    layout->addWidget(notesHint);

    _noticeLine = new QLabel(this);
    _noticeLine->setObjectName(QStringLiteral("dialogNotice"));
    _noticeLine->setTextFormat(Qt::PlainText);
    _noticeLine->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the form starts without a gap here;
    // showNoticeLine() makes the room when there is something to say.
    _noticeLine->hide();
    layout->addWidget(_noticeLine);

    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    cancel->setStyleSheet(DialogStyle::textButton());
    // Push buttons in a QDialog are auto-default and would take over the Enter key on gaining
    // focus. Turning that off here and on the print button leaves the default with the save
    // button.
    cancel->setAutoDefault(false);
    _print = new QPushButton(QStringLiteral("Cetak"), this);
    _print->setObjectName(QStringLiteral("summaryPrint"));
    _print->setStyleSheet(DialogStyle::outlinedButton(Theme::purple));
    _print->setIcon(Icons::icon(QStringLiteral("print"), Theme::purple, 16));
    _print->setAutoDefault(false);
    _save = new QPushButton(QStringLiteral("Simpan PDF"), this);
    _save->setObjectName(QStringLiteral("summarySavePdf"));
    _save->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    _save->setIcon(Icons::icon(QStringLiteral("picture_as_pdf"), Qt::white, 16));
    _save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_print);
    buttons->addWidget(_save);
    layout->addLayout(buttons);

    DialogKeys::setMainButton(this, _save);
    // Follows the grid row by row, left to right, which differs from the order in which the boxes
    // were created. A box moved in the grid has to move here too.
    DialogKeys::setTabOrder({_identity, _interventions, _cases, _assessments, _discipline, _from, _to, _notes, cancel,
                             _print, _save});
    _identity->setFocus(Qt::OtherFocusReason);
    DialogKeys::capHeight(this);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &StudentSummaryDialog::savePdf);
    connect(_print, &QPushButton::clicked, this, &StudentSummaryDialog::print);
    // The notes box is left out: it is not a section, so it cannot make the summary empty or fill
    // it.
    for (QCheckBox* box : {_identity, _cases, _discipline, _interventions, _assessments})
        connect(box, &QCheckBox::toggled, this, &StudentSummaryDialog::updateButtons);
    for (QDateEdit* edit : {_from, _to})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            // Runs on a change of either date. The line is cleared only once the range is in
            // order, so the refusal stays while the user is still correcting it.
            if (_noticeLine->isVisible() && _from->date() <= _to->date())
                _noticeLine->hide();
        });
    // The boxes were ticked before their signals were connected, so the buttons' first state has
    // to be set by hand.
    updateButtons();
}

StudentSummary::Options StudentSummaryDialog::options() const
{
    StudentSummary::Options o;
    o.identity = _identity->isChecked();
    o.casesAndSessions = _cases->isChecked();
    o.discipline = _discipline->isChecked();
    o.interventions = _interventions->isChecked();
    o.assessments = _assessments->isChecked();
    // Both bounds are filled in here, so by the rule on Options a record without a valid date is
    // not kept in a summary made from this dialog.
    o.from = _from->date();
    o.to = _to->date();
    o.includeSessionNotes = _notes->isChecked();
    return o;
}

void StudentSummaryDialog::updateButtons()
{
    const bool any = options().anySection();
    // The empty text also removes the reason left from an earlier state once a section is ticked
    // again.
    const QString why = any ? QString() : QStringLiteral("Pilih minimal satu bagian.");
    for (QPushButton* button : {_save, _print}) {
        button->setEnabled(any);
        button->setToolTip(why);
    }
}

bool StudentSummaryDialog::rangeIsValid()
{
    // Equal dates pass: the bounds are inclusive, so 07-05-2025 to 07-05-2025 asks for that single
    // day.
    if (_from->date() <= _to->date())
        return true;
    showNoticeLine(QStringLiteral("Tanggal \"Dari\" tidak boleh sesudah tanggal \"Sampai\"."),
                   NoticeBar::Kind::Failure);
    return false;
}

// Nothing is registered unless the file was written. Each successful save makes its own register
// entry, including a repeated one while the dialog stays open.
void StudentSummaryDialog::savePdf()
{
    if (!rangeIsValid())
        return;
    const doc::Document document = StudentSummary::build(_api, _profile, options());
    const ExportService::Result result =
        ExportService::saveDocumentPdfNative(document, StudentSummary::pdfBaseName(_profile.header.name));
    if (!result.ok()) {
        showNoticeLine(ExportService::pdfFailedNotice(result.error), NoticeBar::Kind::Failure);
        return;
    }
    // Comes after the result check because the entry records the path of the finished file.
    enterInRegister(LetterRegister::Method::Pdf, result.path);
    NoticeBar* notices = windowNotices();
    if (!notices) { // no window to tell: the dialog says it and stays
        showNoticeLine(ExportService::pdfSavedNotice(result.path), NoticeBar::Kind::Success);
        return;
    }
    // The action can be clicked long after this method has returned and the dialog is gone, so the
    // lambda owns a copy of the folder and captures neither the result nor the dialog.
    const QString folder = result.folder;
    notices->showWithAction(ExportService::pdfSavedNotice(result.path), NoticeBar::Kind::Success,
                            ExportService::openFolderActionLabel(),
                            [folder] { FileOpener::openFolder(folder); });
    accept();
}

void StudentSummaryDialog::print()
{
    if (!rangeIsValid())
        return;
    const doc::Document document = StudentSummary::build(_api, _profile, options());
    // The dialog can be deleted while the print dialog is open, for instance together with its
    // parent window. After the call no member may be touched until this pointer has been checked.
    QPointer<StudentSummaryDialog> self(this);
    const PrintDialogRunner::Result result = PrintDialogRunner::printDocumentNative(
        this, document, StudentSummary::printJobName(_profile.header.name));
    if (!self)
        return;
    // An error is tested before the printed flag, since both a failure and a closed print dialog
    // leave without a register entry, but only the failure has something to report.
    if (!result.ok()) {
        showNoticeLine(PrintDialogRunner::printFailedNotice(result.error), NoticeBar::Kind::Failure);
        return;
    }
    if (!result.printed)
        return; // the print dialog was closed: the choices stay for another try
    enterInRegister(LetterRegister::Method::Printer, {});
    accept();
}

void StudentSummaryDialog::enterInRegister(LetterRegister::Method method, const QString& filePath)
{
    const StudentProfile::Header& h = _profile.header;
    LetterRegister::NewDocument document;
    document.type = StudentSummary::kRegisterType;
    document.typeLabel = StudentSummary::kRegisterLabel;
    // Without an id in the student record the reference keeps its null id, and the register then
    // recognises the student by name and class.
    if (h.student.is_object())
        if (const auto id = h.student.find("id"); id != h.student.end())
            document.student.id = *id;
    document.student.name = h.name;
    document.student.className = h.className;
    document.method = method;
    document.filePath = filePath;
    // The task is not awaited: it runs up to its first wait, then continues on its own from the
    // event loop, so the caller can close the dialog straight away.
    addRegisterEntry(_api, std::move(document), windowNotices());
}

NoticeBar* StudentSummaryDialog::windowNotices() const
{
    // The window's bar sits beside the ancestors of the widget the dialog was opened from.
    return NoticeBar::nearest(parentWidget());
}

void StudentSummaryDialog::showNoticeLine(const QString& text, NoticeBar::Kind kind)
{
    NoticeBar::showInLine(_noticeLine, text, kind);
    // The dialog grows by the line instead of squeezing the choices above it.
    layout()->activate();
    // Activating the layout first makes the size hint count the line just shown. The height only
    // grows: at 420 with a hint of 450 it becomes 450, while a dialog already dragged to 600 stays
    // at 600.
    resize(width(), std::max(height(), sizeHint().height()));
    DialogKeys::keepOnScreen(this);
}
