/*
 * Implements two entry forms, one for registering a case and one for recording a session, both
 * built on ScrollDialog from the same small helpers. Neither form stores anything itself. save()
 * checks the input; if it is refused, the form emits notice() and stays open, otherwise it closes
 * and then emits saveRequested() with the values. The assistant button emits
 * formulationRequested() and leaves the form open, so what was typed is kept.
 */
#include "case_dialogs.h"

#include "utils/clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/student_selector_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true); // beside a button in a narrow dialog
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(Theme::text.name()));
    return l;
}

// The 26 pixel icon sits in a fixed 30 pixel square, so the title row cannot stretch or squeeze
// it.
QLabel* titleIcon(const QString& icon, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(Icons::pixmap(icon, Theme::purple, 26));
    l->setFixedSize(30, 30);
    return l;
}

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("dialogTitle"));
    l->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    return l;
}

// "✨ ..." text button that opens the case-formulation dialog.
QPushButton* aiButton(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    // Enter in a field saves; it never opens the assistant. A click leaves the caret in the field.
    DialogKeys::keepFocusOnClick(b);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-weight: 700;"
                                    " font-size: 12px; padding: 2px 6px; }"
                                    "QPushButton:hover { background: #F3E8FF; border-radius: 4px; }")
                         .arg(Theme::purple.name()));
    return b;
}

// Shows the label of each choice and keeps its value as item data, so read currentData() and not
// the visible text. Qt selects the first item added to an empty combo box, so with a filled list
// there is a choice from the start and save() need not check for one.
QComboBox* choiceCombo(const QString& objectName, const std::vector<CaseRules::Choice>& choices, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setMinimumHeight(36);
    for (const auto& c : choices)
        combo->addItem(c.label, c.value);
    return combo;
}

QPlainTextEdit* notesField(const QString& objectName, const QString& hint, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    // Tab would otherwise insert a tab character, and the keyboard could not move on from this
    // field.
    edit->setTabChangesFocus(true);
    // Four lines of text.
    const int line = edit->fontMetrics().lineSpacing();
    // With a line spacing of 17 pixels this gives 17 * 4 + 24 = 92; the 24 leaves room around the
    // text. Longer text scrolls inside the field.
    edit->setFixedHeight(line * 4 + 24);
    return edit;
}

// Fills the button row with cancel and save. Cancel is wired here, to reject(). Save is handed
// back through the reference for the caller to connect, because the input has to be checked before
// the dialog may close.
void addFooter(ScrollDialog* dialog, const QString& cancelName, const QString& saveName, const QString& saveText,
               QPushButton*& save)
{
    auto* cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(cancelName);
    cancel->setStyleSheet(DialogStyle::textButton());
    save = new QPushButton(saveText, dialog);
    save->setObjectName(saveName);
    save->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(save);
    DialogKeys::setMainButton(dialog, save);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

NewCaseDialog::NewCaseDialog(const CaseRules::NewCaseStart& start, std::shared_ptr<const Json> students,
                             QWidget* parent)
    : ScrollDialog(QStringLiteral("newCaseDialog"), 480, parent), _studentId(start.studentId),
      _studentIdName(start.studentName)
{
    setWindowTitle(QStringLiteral("Registrasi Kasus Konseling Baru"));
    titleRow()->addWidget(titleIcon(QStringLiteral("create_new_folder"), this));
    titleRow()->addWidget(dialogTitle(QStringLiteral("Registrasi Kasus Konseling Baru"), this), 1);

    // The widget that carries the body layout; the fields are created as its children, so they
    // scroll with the body.
    QWidget* content = body()->parentWidget();
    _picker = new StudentSelectorField(std::move(students), content);
    // Filled in before the handler below is connected, so this step cannot replace the id taken
    // from `start`.
    _picker->nameEdit()->setText(start.studentName);
    _picker->classEdit()->setText(start.studentClass);
    body()->addWidget(_picker);
    // Picking a student replaces the id and its name together, so the stored name is that of the
    // record the id came from. save() passes this pair on beside the text of the name field, which
    // may have been edited since.
    connect(_picker, &StudentSelectorField::studentSelected, this, [this](const Json& record) {
        // A record without an id clears the earlier one; keeping it would tie the new name to
        // another student.
        _studentId = record.contains("id") ? json::wholeNumber(record["id"]) : std::nullopt;
        _studentIdName = json::qs(json::firstText(record, {"full_name"}, ""));
    });

    body()->addSpacing(4);
    body()->addWidget(caption(QStringLiteral("Kategori Bimbingan:"), content));
    _category = choiceCombo(QStringLiteral("newCaseCategory"), CaseRules::caseCategories(), content);
    body()->addWidget(_category);

    body()->addWidget(caption(QStringLiteral("Judul / Pokok Masalah:"), content));
    _title = new QLineEdit(content);
    _title->setObjectName(QStringLiteral("newCaseTitle"));
    _title->setPlaceholderText(QStringLiteral("Contoh: Motivasi Belajar Rendah / Konflik Teman"));
    _title->setMinimumHeight(36);
    body()->addWidget(_title);

    auto* descRow = new QHBoxLayout();
    descRow->addWidget(caption(QStringLiteral("Deskripsi Awal / Catatan Guru BK:"), content), 1);
    auto* ai = aiButton(QStringLiteral("newCaseAi"), QStringLiteral("✨ AI Formulasi Konseling"), content);
    descRow->addWidget(ai);
    body()->addLayout(descRow);
    _description = notesField(QStringLiteral("newCaseDescription"),
                              QStringLiteral("Ceritakan latar belakang, gejala, atau rujukan kasus..."), content);
    body()->addWidget(_description);

    // Filled by addFooter(), which must run before the connection and the tab order use the
    // pointer.
    QPushButton* save = nullptr;
    addFooter(this, QStringLiteral("newCaseCancel"), QStringLiteral("newCaseSave"), QStringLiteral("Simpan Kasus"), save);
    connect(save, &QPushButton::clicked, this, &NewCaseDialog::save);
    // Follows the order on screen. Cancel is looked up by its object name because addFooter()
    // hands back just the save button, so the name here must match the one passed there.
    DialogKeys::setTabOrder({_picker->nameEdit(), _picker->classEdit(), _category, _title, ai, _description,
                             findChild<QPushButton*>(QStringLiteral("newCaseCancel")), save});
    // The student's name when none is given; with a student in the fields (the usual case) the title is what
    // is left to write, as the category has its default. Focusing a filled name would open the picker's list.
    (_picker->nameEdit()->text().isEmpty() ? static_cast<QWidget*>(_picker->nameEdit()) : _title)
        ->setFocus(Qt::OtherFocusReason);
    // Sends what is typed so far, without the check that save() makes. An empty name becomes
    // "Siswa" and an empty title "Kasus Konseling", while the description may go out empty.
    connect(ai, &QPushButton::clicked, this, [this] {
        const QString name = _picker->nameEdit()->text().trimmed();
        const QString title = _title->text().trimmed();
        emit formulationRequested(name.isEmpty() ? QStringLiteral("Siswa") : name, _category->currentData().toString(),
                                  title.isEmpty() ? QStringLiteral("Kasus Konseling") : title,
                                  _description->toPlainText().trimmed());
    });
}

// Passes the field texts untrimmed, the picked id with its name and the current time to
// newCaseInput(), which returns an empty result when it refuses the input.
void NewCaseDialog::save()
{
    const auto input = CaseRules::newCaseInput(_category->currentData().toString(), _title->text(),
                                               _picker->nameEdit()->text(), _picker->classEdit()->text(),
                                               _description->toPlainText(), _studentId, _studentIdName,
                                               Clock::nowMillis());
    // The form stays open with its content, and the cursor goes to the title, the field the notice
    // asks for.
    if (!input) {
        emit notice(QStringLiteral("Harap masukkan judul masalah!"), NoticeBar::Kind::Failure, 4000);
        _title->setFocus();
        return;
    }
    // Closes first, so this window-modal dialog is out of the way when the receiver reacts.
    // `input` is a local, and Qt deletes a delete-on-close dialog later from the event loop, so
    // the signal can still be emitted here.
    accept();
    emit saveRequested(*input);
}

// ---------------------------------------------------------------------------------------------------------

NewSessionDialog::NewSessionDialog(const CounselingCaseModel& c, QWidget* parent)
    : ScrollDialog(QStringLiteral("newSessionDialog"), 450, parent), _case(c)
{
    setWindowTitle(QStringLiteral("Catat Sesi Konseling Baru"));
    // Aligned to the top because the title beside it has a second line with the student.
    titleRow()->addWidget(titleIcon(QStringLiteral("record_voice_over"), this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(dialogTitle(QStringLiteral("Catat Sesi Konseling Baru"), this));
    auto* student = new QLabel(c.studentName + QStringLiteral(" (") + c.studentClass + QStringLiteral(")"), this);
    student->setObjectName(QStringLiteral("newSessionStudent"));
    // Name and class are case data, so markup in them must appear as written.
    student->setTextFormat(Qt::PlainText);
    student->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    titles->addWidget(student);
    titleRow()->addLayout(titles, 1);

    QWidget* content = body()->parentWidget();
    body()->addWidget(caption(QStringLiteral("Bentuk Layanan Konseling:"), content));
    _type = choiceCombo(QStringLiteral("newSessionType"), CaseRules::sessionTypes(), content);
    body()->addWidget(_type);

    auto* notesRow = new QHBoxLayout();
    notesRow->addWidget(caption(QStringLiteral("Catatan Hasil Wawancara / Konseling:"), content), 1);
    auto* ai = aiButton(QStringLiteral("newSessionAi"), QStringLiteral("✨ Panduan AI Konseling"), content);
    notesRow->addWidget(ai);
    body()->addLayout(notesRow);
    _notes = notesField(QStringLiteral("newSessionNotes"),
                        QStringLiteral("Tulis dinamika konseling, komitmen siswa, dan rencana tindak lanjut..."), content);
    body()->addWidget(_notes);

    QPushButton* save = nullptr;
    addFooter(this, QStringLiteral("newSessionCancel"), QStringLiteral("newSessionSave"), QStringLiteral("Simpan Sesi"),
              save);
    connect(save, &QPushButton::clicked, this, &NewSessionDialog::save);
    DialogKeys::setTabOrder({_type, ai, _notes, findChild<QPushButton*>(QStringLiteral("newSessionCancel")), save});
    // The form type has its default; the notes are what the counselor came to write.
    _notes->setFocus(Qt::OtherFocusReason);
    // Sends the texts of the case itself; the notes typed here and the chosen session type are not
    // part of the request.
    connect(ai, &QPushButton::clicked, this, [this] {
        emit formulationRequested(_case.studentName, _case.category, _case.caseTitle, _case.caseDescription);
    });
}

void NewSessionDialog::save()
{
    // Trimmed before the check, so notes made up of blanks or line breaks count as empty. The
    // trimmed text is also what gets saved.
    const QString notes = _notes->toPlainText().trimmed();
    if (notes.isEmpty()) {
        emit notice(QStringLiteral("Catatan sesi konseling tidak boleh kosong!"), NoticeBar::Kind::Failure, 4000);
        _notes->setFocus();
        return;
    }
    // `_type` is still read after this call, which relies on the dialog being deleted later by the
    // event loop and not inside accept().
    accept();
    emit saveRequested(notes, _type->currentData().toString());
}
