/*
 * Builds the form for one violation or reward and turns its fields into a point to save. The
 * constructor fills in the starting student and remembers two forms of the id, a whole number and
 * the value as stored, each with the name it came with. Choosing a student in the picker replaces
 * both pairs, while typing in the name field leaves them as they are, so pointToSave() compares
 * names before it uses the stored id. save() checks the weight first, then the rest, and only then
 * closes the dialog and emits the point.
 */
#include "record_point_dialog.h"

#include "utils/clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/student_selector_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text format keeps Qt from reading a caption as rich text.
QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(Theme::text.name()));
    return l;
}

} // namespace

RecordPointDialog::RecordPointDialog(bool reward, const StudentRef& student,
                                     std::shared_ptr<const Json> students, QWidget* parent,
                                     Json storedStudentId)
    : QDialog(parent), _reward(reward), _storedId(std::move(storedStudentId))
{
    setObjectName(QStringLiteral("recordPointDialog"));
    const QString titleText = reward ? QStringLiteral("Input Poin Penghargaan Prestasi")
                                     : QStringLiteral("Input Poin Pelanggaran Siswa");
    const QColor accent = reward ? Theme::green : Theme::red;
    setWindowTitle(titleText);
    setStyleSheet(DialogStyle::dialogSheet() +
                  QStringLiteral(" QLineEdit#pointWeight, QPlainTextEdit#pointNotes { border: 1px solid #CBD5E1;"
                                 " border-radius: 6px; padding: 6px; background: white; color: %1; font-size: 13px; }"
                                 " QLineEdit#pointWeight:focus, QPlainTextEdit#pointNotes:focus { border: 1px solid %2; }")
                      .arg(Theme::text.name(), accent.name()));
    setMinimumWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(reward ? QStringLiteral("military_tech") : QStringLiteral("gavel"), accent, 24));
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("pointTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(6);

    // students must not be null, and it has to be read here and in the loop below, before the
    // pointer is moved into the picker.
    const DisciplineRules::DialogStart start = DisciplineRules::dialogStart(student, *students);
    _studentId = start.studentId;
    _idName = start.name;
    // The first student is preselected when no student was given: its id as stored comes along.
    if (_storedId.is_null() && !student.studentId && student.studentName.isEmpty())
        for (const Json& s : *students)
            if (s.is_object()) {
                // Takes the first entry that is an object and then stops, even if it has no id;
                // the stored id then stays null.
                _storedId = s.value("id", Json(nullptr));
                break;
            }
    _storedIdName = start.name;
    // The picker keeps the student list; the saving rules read it from there.
    _picker = new StudentSelectorField(std::move(students), this);
    _picker->nameEdit()->setText(start.name);
    _picker->classEdit()->setText(start.className);
    layout->addWidget(_picker);
    // A chosen student brings its id; the name it brought tells later whether the id still belongs to the
    // name field.
    connect(_picker, &StudentSelectorField::studentSelected, this, [this](const Json& record) {
        // Missing and null ids both clear _studentId, so the number of the previously chosen
        // student cannot stay behind under the new name.
        const auto id = record.find("id");
        _studentId = id != record.end() && !id->is_null() ? json::wholeNumber(*id) : std::nullopt;
        _idName = _picker->nameEdit()->text();
    });
    // Keeps the id exactly as the record has it, for example a text id that stays text. The name
    // is read back from the field so that the later comparison uses what the form shows.
    connect(_picker, &StudentSelectorField::studentSelected, this, [this](const Json& record) {
        _storedId = record.is_object() ? record.value("id", Json(nullptr)) : Json(nullptr);
        _storedIdName = _picker->nameEdit()->text();
    });
    layout->addSpacing(4);

    layout->addWidget(fieldCaption(reward ? QStringLiteral("Bobot Poin Penghargaan (+):")
                                          : QStringLiteral("Bobot Poin Pelanggaran (+):"),
                                   this));
    _weight = new QLineEdit(reward ? QStringLiteral("20") : QStringLiteral("15"), this);
    _weight->setObjectName(QStringLiteral("pointWeight"));
    _weight->setPlaceholderText(QStringLiteral("Contoh: 15"));
    _weight->setMinimumHeight(36);
    _weight->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_weight);
    layout->addSpacing(4);

    layout->addWidget(fieldCaption(QStringLiteral("Uraian Peristiwa & Catatan:"), this));
    _notes = new QPlainTextEdit(this);
    _notes->setObjectName(QStringLiteral("pointNotes"));
    _notes->setPlaceholderText(reward ? QStringLiteral("Jelaskan kejuaraan, piagam prestasi, atau tindakan terpuji siswa...")
                                      : QStringLiteral("Jelaskan kronologi pelanggaran, saksi, dan waktu kejadian..."));
    // Tab moves on to the buttons instead of typing a tab character into the description.
    _notes->setTabChangesFocus(true);
    // Three lines of text plus the frame and padding.
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 3 + 22);
    layout->addWidget(_notes);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new QPushButton(QStringLiteral("Batal"), this);
    _cancel->setObjectName(QStringLiteral("pointCancel"));
    _cancel->setStyleSheet(DialogStyle::textButton());
    _save = new QPushButton(Icons::icon(QStringLiteral("save"), Qt::white, 16), QStringLiteral("Simpan Poin"), this);
    _save->setObjectName(QStringLiteral("pointSave"));
    _save->setStyleSheet(DialogStyle::filledButton(accent));
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    DialogKeys::setMainButton(this, _save);
    // Follows the visual order of the form, so the picker's two fields have to exist before this
    // call.
    DialogKeys::setTabOrder({_picker->nameEdit(), _picker->classEdit(), _weight, _notes, _cancel, _save});

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &RecordPointDialog::save);

    // With a student in the fields, the description is what is left to write; otherwise the student comes
    // first (focusing a filled name field would open the picker's list over the form).
    QWidget* firstField = start.name.isEmpty() ? static_cast<QWidget*>(_picker->nameEdit()) : static_cast<QWidget*>(_notes);
    // Set before the dialog is shown, so the window's first focus goes there.
    firstField->setFocus(Qt::OtherFocusReason);
    DialogKeys::capHeight(this);
}

// Reads the fields afresh on each call and changes nothing, so it can be asked at any time without
// saving. The time is passed in by the caller, which lets the result be worked out for a given
// moment.
std::optional<DisciplineRules::PointToSave> RecordPointDialog::pointToSave(qint64 nowMillis) const
{
    DisciplineRules::PointForm form;
    form.name = _picker->nameEdit()->text();
    form.className = _picker->classEdit()->text();
    form.weight = _weight->text();
    form.notes = _notes->toPlainText();
    form.studentId = _studentId;
    form.idName = _idName;
    form.reward = _reward;
    // The rules get both the numeric id and the name it came with, next to the name now in the
    // field, so they can tell when the two no longer match.
    auto point = DisciplineRules::pointToSave(form, _picker->students(), nowMillis);
    // The stored id belongs to the name it came with; a different name is a different student.
    if (point && !_storedId.is_null() && form.name.trimmed() == _storedIdName.trimmed())
        point->storedStudentId = _storedId;
    return point;
}

void RecordPointDialog::save()
{
    // Checked apart from the other fields so the message names the weight. Focus and selection go
    // to the field, and the next key typed replaces the refused value.
    if (!DisciplineRules::weightAcceptable(_weight->text())) {
        emit refused(DisciplineRules::kWeightOutOfRange);
        _weight->setFocus(Qt::OtherFocusReason);
        _weight->selectAll();
        return;
    }
    const auto point = pointToSave(Clock::nowMillis());
    if (!point) {
        emit refused(DisciplineRules::kMissingNotes);
        return;
    }
    // The dialog closes before the point is handed on, so whatever the receiver shows does not
    // appear beneath it. Emitting after accept() works even with WA_DeleteOnClose, since Qt defers
    // that deletion to the event loop, and point is a local copy.
    accept();
    emit submitted(*point);
}
