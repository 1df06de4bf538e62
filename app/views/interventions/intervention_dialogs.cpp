/*
 * Builds three window-modal dialogs from shared helpers and turns what was typed into a value for
 * a callback. A constructor lays out the fields, adds the buttons, and then sets tab order, height
 * and first focus, steps that need the widgets to exist already. On the main button the handler
 * reads the fields, lets InterventionForms build the result, closes the dialog with accept() and
 * only then calls the callback with that result. The parent call and home visit forms can be
 * refused: the reason then appears on the dialog's own notice line and through the optional notice
 * sink, and the dialog stays open with its text intact.
 */
#include "intervention_dialogs.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/student_selector_field.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Style rules for the input widgets, appended to the dialog's sheet by setUpDialog(). The last
// rule matches on the readOnly property, which Qt evaluates when it polishes a widget, so a field
// switched to read-only after it is shown would need repolishing to change its look.
QString fieldSheet()
{
    // The three-argument arg() fills the markers in one pass: %1 is the text color, %2 the focus
    // border and %3 the read-only background.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 6px;"
               " padding: 6px; background: white; color: %1; font-size: 13px; }"
               "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid %2; }"
               "QComboBox { font-size: 13px; padding: 4px 8px; }"
               "QPlainTextEdit[readOnly=\"true\"] { background: %3; color: #334155; font-size: 12px; }")
        .arg(Theme::text.name(), Theme::purple.name(), Theme::page.name());
}

// Dialog frame shared by the three dialogs: modal to the window, deleted when closed.
QVBoxLayout* setUpDialog(QDialog* dialog, const QString& objectName, const QString& icon,
                         const QColor& iconColor, const QString& title, int width)
{
    // The object names set in these helpers are more than labels: style rules and findChild() look
    // widgets up by them, so a rename has to be made in both places.
    dialog->setObjectName(objectName);
    // The dialog must be created with new, as closing it deletes it. Qt defers that deletion to
    // the event loop, which is why the click handlers can still use members after accept().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    // The field rules come second so that they win over equally specific rules of the general
    // sheet.
    dialog->setStyleSheet(DialogStyle::dialogSheet() + fieldSheet());
    dialog->setMinimumWidth(width);
    // This becomes the dialog's top-level layout. Callers append their rows to the returned
    // pointer, so the order of their calls is the order on screen.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto* iconLabel = new QLabel(dialog);
    iconLabel->setPixmap(Icons::pixmap(icon, iconColor, 24));
    auto* titleLabel = new QLabel(title, dialog);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    // A title can contain a student's name. Plain text keeps characters such as < and & from being
    // read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(iconLabel);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(8);
    return layout;
}

// Meant for fixed texts: the label keeps Qt's automatic text format, which would render markup.
// Record data goes through plainLabel() instead.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    return label;
}

// Also the base of dateField(), which passes an empty hint because it fills in a text at once.
QLineEdit* lineField(const QString& objectName, const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(36);
    return edit;
}

// Starts with today's date, but sets no mask or validator: what the counselor types is handed on
// exactly as it stands.
QLineEdit* dateField(const QString& objectName, QWidget* parent)
{
    auto* edit = lineField(objectName, QString(), parent);
    edit->setText(Clock::todayIso());
    edit->addAction(Icons::icon(QStringLiteral("calendar_today"), Theme::purple, 16),
                    QLineEdit::LeadingPosition);
    return edit;
}

// A text field exactly `lines` text lines high; longer text scrolls inside it, so typing never
// changes the height of the dialog.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    // Without this, Tab would insert a tab character and the keyboard order set by the dialogs
    // would stop at this field.
    edit->setTabChangesFocus(true);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the text wraps
    // Measures with the 13 px that fieldSheet() gives these fields, since edit->font() need not
    // reflect the style sheet yet. If the size changes there, it must change here too.
    QFont f = edit->font();
    f.setPixelSize(13);
    const int lineHeight = QFontMetrics(f).lineSpacing();
    // With a line spacing of 16 px, three lines give 3 * 16 + 22 = 70 px. The extra 22 px have to
    // hold at least the 6 px padding and 1 px border above and below, 14 px together.
    edit->setFixedHeight(lines * lineHeight + 22);
    return edit;
}

// "Batal" and the dialog's main button, at the right.
QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout, const QString& confirmName,
                        const QString& confirmText, const QColor& color, const QString& icon = {})
{
    // Call this after the last field has been added, since the button row goes to the end of the
    // layout.
    layout->addSpacing(10);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    // The dialogs find this button again by name for their tab order; under another name
    // findChild() would return nullptr there.
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    cancel->setStyleSheet(DialogStyle::textButton());
    auto* confirm = new QPushButton(confirmText, dialog);
    confirm->setObjectName(confirmName);
    confirm->setStyleSheet(DialogStyle::filledButton(color));
    if (!icon.isEmpty())
        confirm->setIcon(Icons::icon(icon, Qt::white, 16));
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addLayout(row);
    DialogKeys::setMainButton(dialog, confirm);
    // Only cancelling is connected here. The confirm button is returned unconnected because its
    // handler may have to refuse the input, in which case the dialog must not close.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return confirm;
}

// For texts that contain record data: they are shown literally, and long ones wrap instead of
// widening the dialog.
QLabel* plainLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 13px;"));
    return label;
}

// A line inside the dialog for its refusals and confirmations: a notice of the main window would sit
// behind the modal dialog, where the counselor cannot read it. Hidden until something is said.
QLabel* makeNoticeLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("dialogNotice"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the dialog needs more height once the line
    // appears.
    label->hide();
    return label;
}

// The fields of a dialog that can grow taller than the screen sit in a scroll area between the title and
// the buttons, so the buttons always stay on the screen.
QScrollArea* scrollingBody(QDialog* dialog, QVBoxLayout* layout, QVBoxLayout*& bodyLayout)
{
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("dialogBody"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the area, so the fields stretch with the dialog instead
    // of staying at their preferred width.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector depends on the object name given to the content widget below. Naming
    // just these two keeps the fields inside on their own white background.
    area->setStyleSheet(QStringLiteral("QScrollArea, #dialogBodyContent { background: transparent; }"));
    auto* body = new QWidget(area);
    body->setObjectName(QStringLiteral("dialogBodyContent"));
    // Hands the inner layout back through the reference parameter: fields go into bodyLayout,
    // while the outer layout keeps the title, notice line and buttons.
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    // The area takes ownership of the content. The layout has to be installed before this call,
    // otherwise Qt may not show the content.
    area->setWidget(body);
    // The stretch of 1 gives spare height to the scrolling part rather than to the rows around it.
    layout->addWidget(area, 1);
    return area;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

AppointmentResponseDialog::AppointmentResponseDialog(
    const AppointmentModel& appointment,
    std::function<void(const InterventionForms::AppointmentReply&)> onSave, QWidget* parent)
    : QDialog(parent), _appointment(appointment)
{
    // The counselor sees who booked, also for an anonymous appointment.
    auto* layout = setUpDialog(
        this, QStringLiteral("appointmentResponseDialog"), QStringLiteral("event"), Theme::purple,
        QStringLiteral("Tanggapi Janji Temu (") + appointment.studentName + QLatin1Char(')'), 520);
    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("appointmentInfo"));
    // The selector uses the object name because QLabel is itself a QFrame: a rule for the type
    // QFrame would also draw a box around each label inside.
    info->setStyleSheet(
        QStringLiteral("#appointmentInfo { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(Theme::page.name(), Theme::lightGrey.name()));
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(12, 10, 12, 10);
    infoColumn->setSpacing(4);
    infoColumn->addWidget(plainLabel(QStringLiteral("appointmentStudent"),
                                     QStringLiteral("Siswa: ") + appointment.studentName +
                                         QStringLiteral(" (") + appointment.studentClass + QLatin1Char(')'),
                                     info));
    infoColumn->addWidget(plainLabel(QStringLiteral("appointmentPlan"),
                                     QStringLiteral("Rencana Waktu: ") + appointment.preferredDate +
                                         QStringLiteral(" (") + appointment.preferredTimeSlot +
                                         QLatin1Char(')'),
                                     info));
    layout->addWidget(info);
    layout->addSpacing(6);

    layout->addWidget(caption(QStringLiteral("Status Tanggapan:"), this));
    _status = new QComboBox(this);
    _status->setObjectName(QStringLiteral("responseStatus"));
    _status->setMinimumHeight(36);
    _status->setPlaceholderText(QStringLiteral("Pilih status tanggapan..."));
    // Each item shows the label and carries the status as its data. The order matters, because the
    // save handler passes on the selected index, not the data.
    for (const auto& choice : InterventionForms::responseChoices())
        _status->addItem(QString::fromUtf8(choice.label), QString::fromLatin1(choice.status));
    // Must come after the items are added, since an index set on an empty box selects nothing.
    // With index -1 the box shows its placeholder.
    _status->setCurrentIndex(
        InterventionForms::choiceIndex(InterventionForms::startingStatus(appointment.status)));
    layout->addWidget(_status);
    layout->addSpacing(6);

    layout->addWidget(caption(QStringLiteral("Pesan Balasan ke Siswa:"), this));
    _reply = textArea(QStringLiteral("responseReply"),
                      QStringLiteral("Tuliskan pesan instruksi kedatangan ke ruang BK..."), 3, this);
    _reply->setPlainText(InterventionForms::startingReply(appointment.counselorReply));
    layout->addWidget(_reply);

    auto* save = addButtons(this, layout, QStringLiteral("responseSave"), QStringLiteral("Simpan Tanggapan"),
                            Theme::purple);
    // The cancel button was created inside addButtons(), so it is fetched by name; this line has
    // to stay after that call.
    DialogKeys::setTabOrder({_status, _reply, findChild<QPushButton*>(QStringLiteral("dialogCancel")), save});
    _status->setFocus(Qt::OtherFocusReason);
    DialogKeys::capHeight(this);
    // The callback is moved into the handler, so the connection owns it. The handler works on the
    // member copy of the appointment, as the constructor's reference may no longer be valid at the
    // time of the click.
    connect(save, &QPushButton::clicked, this, [this, onSave = std::move(onSave)] {
        // The reply is built as a local value before closing, so the callback does not depend on
        // the fields.
        const auto reply =
            InterventionForms::appointmentReply(_appointment, _status->currentIndex(), _reply->toPlainText());
        accept();
        // Calling an empty std::function throws, so passing no callback simply means that nothing
        // happens after closing.
        if (onSave)
            onSave(reply);
    });
}

// ---------------------------------------------------------------------------------------------------------

ParentCallDialog::ParentCallDialog(ApiService& api, std::shared_ptr<const Json> students,
                                   const InterventionForms::StudentPrefill& prefill,
                                   std::function<void(const InterventionForms::ParentCallRequest&)> onIssue,
                                   NoticeSink notice, QWidget* parent)
    : QDialog(parent), _api(api), _onIssue(std::move(onIssue)), _notice(std::move(notice)),
      _studentId(prefill.studentId)
{
    auto* layout = setUpDialog(this, QStringLiteral("parentCallDialog"), QStringLiteral("mail"), Theme::amber,
                               QStringLiteral("Buat Surat Panggilan Orang Tua (SP)"), 620);
    QVBoxLayout* fields = nullptr;
    _body = scrollingBody(this, layout, fields);
    // The fields get this widget as parent, not the dialog, so that they scroll with it.
    QWidget* content = _body->widget();
    _picker = new StudentSelectorField(std::move(students), content);
    // The prefill runs before studentSelected is connected further down, so it cannot reset
    // _studentId, which already holds the prefilled id. The parent's name is not part of this
    // prefill and starts empty.
    _picker->nameEdit()->setText(prefill.name);
    _picker->classEdit()->setText(prefill.className);
    fields->addWidget(_picker);
    fields->addSpacing(6);

    fields->addWidget(caption(QStringLiteral("Nama Orang Tua / Wali:"), content));
    _parent = lineField(QStringLiteral("parentNameEdit"), QStringLiteral("Nama Bapak/Ibu..."), content);
    fields->addWidget(_parent);
    fields->addSpacing(6);

    fields->addWidget(caption(QStringLiteral("Tanggal & Waktu Undangan Hadir:"), content));
    _date = dateField(QStringLiteral("callDateEdit"), content);
    fields->addWidget(_date);
    fields->addSpacing(6);

    auto* reasonRow = new QHBoxLayout();
    reasonRow->addWidget(caption(QStringLiteral("Alasan Panggilan / Pokok Masalah:"), content), 1);
    auto* ai = new QPushButton(Icons::icon(QStringLiteral("auto_awesome"), Theme::purple, 14),
                               QStringLiteral("AI Draf Empatik"), content);
    ai->setObjectName(QStringLiteral("aiDraftButton"));
    ai->setCursor(Qt::PointingHandCursor);
    ai->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 12px;"
                       " font-weight: 700; padding: 2px 6px; }"
                       "QPushButton:hover { background: #F3E8FF; border-radius: 4px; }")
            .arg(Theme::purple.name()));
    reasonRow->addWidget(ai);
    fields->addLayout(reasonRow);
    _reason = textArea(QStringLiteral("reasonEdit"),
                       QStringLiteral("Tuliskan akumulasi poin atau peristiwa yang mendasari pemanggilan..."),
                       3, content);
    fields->addWidget(_reason);

    // The composed letter, shown once "AI Draf Empatik" has run: read-only, to be copied into a letter.
    _letterPanel = new QFrame(content);
    _letterPanel->setObjectName(QStringLiteral("letterPanel"));
    _letterPanel->setStyleSheet(
        QStringLiteral("#letterPanel { background: #FAF5FF; border: 1px solid #E9D5FF;"
                       " border-radius: 8px; }"));
    auto* panel = new QVBoxLayout(_letterPanel);
    panel->setContentsMargins(10, 8, 10, 10);
    panel->setSpacing(6);
    auto* panelHeader = new QHBoxLayout();
    auto* panelIcon = new QLabel(_letterPanel);
    panelIcon->setPixmap(Icons::pixmap(QStringLiteral("auto_awesome"), Theme::purple, 16));
    auto* panelTitle =
        new QLabel(QStringLiteral("Draf Surat Undangan Empatik untuk Orang Tua"), _letterPanel);
    panelTitle->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 700; color: %1;").arg(Theme::purple.name()));
    auto* copy = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Theme::purple, 14),
                                 QStringLiteral("Salin Surat"), _letterPanel);
    copy->setObjectName(QStringLiteral("copyLetterButton"));
    copy->setCursor(Qt::PointingHandCursor);
    // The added rule comes last so that its smaller padding and font override equally specific
    // ones of the outlined style.
    copy->setStyleSheet(DialogStyle::outlinedButton(Theme::purple) +
                        QStringLiteral("QPushButton { padding: 3px 10px; font-size: 12px; }"));
    panelHeader->addWidget(panelIcon);
    panelHeader->addWidget(panelTitle, 1);
    panelHeader->addWidget(copy);
    panel->addLayout(panelHeader);
    _letter = new QPlainTextEdit(_letterPanel);
    _letter->setObjectName(QStringLiteral("letterText"));
    _letter->setReadOnly(true);
    // The height is fixed, so a long letter scrolls inside its own field as well as with the form
    // around it.
    _letter->setFixedHeight(150);
    panel->addWidget(_letter);
    _letterPanel->hide();
    fields->addWidget(_letterPanel);

    // Placed in the outer layout, below the scrolling fields, so a refusal is visible wherever the
    // form has been scrolled to.
    _noticeLine = makeNoticeLine(this);
    layout->addSpacing(6);
    layout->addWidget(_noticeLine);
    auto* issueButton =
        addButtons(this, layout, QStringLiteral("issueButton"), QStringLiteral("Terbitkan Surat SP"),
                   Theme::purple, QStringLiteral("send"));

    // Keeps the id in step with the picker. A record {"id": 7} gives 7; an object without an id,
    // or a value that is no object, gives null. The parent's name is replaced only when the record
    // supplies one, otherwise the field keeps its text.
    connect(_picker, &StudentSelectorField::studentSelected, this, [this](const Json& record) {
        _studentId = record.is_object() ? record.value("id", Json(nullptr)) : Json(nullptr);
        if (const auto parentName = InterventionForms::parentNameOf(record))
            _parent->setText(*parentName);
    });
    connect(ai, &QPushButton::clicked, this, &ParentCallDialog::draftEmpathically);
    connect(copy, &QPushButton::clicked, this, [this] {
        // Copies from the letter view, so the clipboard gets the last composed letter, not later
        // edits of the fields above.
        QGuiApplication::clipboard()->setText(_letter->toPlainText());
        NoticeBar::showInLine(_noticeLine, QStringLiteral("Draf surat undangan disalin ke clipboard."),
                       NoticeBar::Kind::Success);
        // The notice line has just become visible and needs room, so the height is fitted again.
        DialogKeys::fitHeight(this, _body);
        if (_notice)
            _notice(QStringLiteral("Draf surat undangan disalin ke clipboard."), NoticeBar::Kind::Success,
                    1000);
    });
    connect(issueButton, &QPushButton::clicked, this, &ParentCallDialog::issue);
    // The assistant and the copy button act beside the fields; a click leaves the caret where it was.
    DialogKeys::keepFocusOnClick({ai, copy});
    // Follows the screen from top to bottom; the assistant button precedes the reason because it
    // sits above it. The copy button and the letter can be listed while hidden, since Qt skips
    // hidden widgets when tabbing.
    DialogKeys::setTabOrder({_picker->nameEdit(), _picker->classEdit(), _parent, _date, ai, _reason, copy, _letter,
                             findChild<QPushButton*>(QStringLiteral("dialogCancel")), issueButton});
    // Runs after the last row has been added, so that the fitted height accounts for the whole
    // form.
    DialogKeys::fitHeight(this, _body);
    // With a student already filled in, typing starts at the parent's name instead of opening the picker's
    // list.
    (prefill.name.isEmpty() ? static_cast<QWidget*>(_picker->nameEdit()) : _parent)->setFocus();
}

// Shared by draftEmpathically() and issue(), so both see the same raw, untrimmed texts. The values
// are matched by position, and as they are all strings, swapping two would still compile.
InterventionForms::ParentCallInput ParentCallDialog::input() const
{
    return {_picker->nameEdit()->text(), _picker->classEdit()->text(), _parent->text(), _date->text(),
            _reason->toPlainText()};
}

// Composes the letter and a reason from the current fields. Nothing is refused here, so it also
// runs on a half-filled form; a further click composes both again.
void ParentCallDialog::draftEmpathically()
{
    // Read before the reason is overwritten below, so the first letter is composed from the
    // counselor's own wording. On a second click the input already contains the generated reason,
    // unless it was edited.
    const auto in = input();
    _letter->setPlainText(InterventionForms::empathicParentLetter(in, _api.counselorName(),
                                                                  _api.counselorNip(), _api.schoolName()));
    // Replaces whatever was typed as the reason, and setPlainText() also clears the field's undo
    // history.
    _reason->setPlainText(InterventionForms::empathicReason(in.studentName));
    _letterPanel->show();
    // The letter makes the form taller than most screens: the dialog keeps its buttons in view and the
    // form scrolls to the letter.
    DialogKeys::fitHeight(this, _body);
    // Scrolls only after the panel is shown and the dialog resized, because both change what is in
    // view.
    _body->ensureWidgetVisible(_letterPanel, 0, 0);
}

// Either refuses and leaves the dialog open, or closes it and hands the request over. The summons
// is not stored here; that is left to the callback.
void ParentCallDialog::issue()
{
    const auto request = InterventionForms::parentCallRequest(input());
    // The refusal is optional: when it is set, its text is what the counselor reads, and the
    // request goes no further.
    if (request.refusal) {
        NoticeBar::showInLine(_noticeLine, *request.refusal, NoticeBar::Kind::Failure);
        DialogKeys::fitHeight(this, _body);
        if (_notice)
            _notice(*request.refusal, NoticeBar::Kind::Failure, 4000);
        // Returning before accept() keeps the typed texts, so the counselor can correct them and
        // try again.
        return;
    }
    // From here the request is a local value, independent of the closed dialog's fields.
    accept();
    if (_onIssue)
        _onIssue(request);
}

// ---------------------------------------------------------------------------------------------------------

HomeVisitDialog::HomeVisitDialog(std::shared_ptr<const Json> students,
                                 const InterventionForms::StudentPrefill& prefill,
                                 std::function<void(const InterventionForms::HomeVisitRequest&)> onSave,
                                 NoticeSink notice, QWidget* parent)
    : QDialog(parent), _onSave(std::move(onSave)), _notice(std::move(notice))
{
    auto* layout = setUpDialog(this, QStringLiteral("homeVisitDialog"), QStringLiteral("home"), Theme::teal,
                               QStringLiteral("Catat Kunjungan Rumah (Home Visit)"), 600);
    // Choosing a student only fills the two fields (the picker does that itself).
    _picker = new StudentSelectorField(std::move(students), this);
    // Unlike the parent call dialog, this one keeps no student id: the name and class texts are
    // all that the record takes from the picker.
    _picker->nameEdit()->setText(prefill.name);
    _picker->classEdit()->setText(prefill.className);
    layout->addWidget(_picker);
    layout->addSpacing(6);

    layout->addWidget(caption(QStringLiteral("Tanggal Kunjungan:"), this));
    _date = dateField(QStringLiteral("visitDateEdit"), this);
    layout->addWidget(_date);
    layout->addSpacing(6);

    layout->addWidget(caption(QStringLiteral("Temuan & Hasil Kunjungan:"), this));
    _findings =
        textArea(QStringLiteral("findingsEdit"),
                 QStringLiteral("Kondisi lingkungan rumah, respon orang tua, dan kesepakatan..."), 3, this);
    layout->addWidget(_findings);
    layout->addSpacing(6);
    // Created hidden above the buttons; save() fills it when the input is refused.
    _noticeLine = makeNoticeLine(this);
    layout->addWidget(_noticeLine);

    auto* save = addButtons(this, layout, QStringLiteral("saveVisitButton"),
                            QStringLiteral("Simpan Kunjungan"), Theme::teal);
    connect(save, &QPushButton::clicked, this, &HomeVisitDialog::save);
    DialogKeys::setTabOrder({_picker->nameEdit(), _picker->classEdit(), _date, _findings,
                             findChild<QPushButton*>(QStringLiteral("dialogCancel")), save});
    DialogKeys::capHeight(this);
    // With a student already filled in, typing starts at the findings instead of opening the picker's list.
    (prefill.name.isEmpty() ? static_cast<QWidget*>(_picker->nameEdit()) : _findings)->setFocus();
}

void HomeVisitDialog::save()
{
    // The texts are matched by position: name, class, date, findings. They are passed on as typed,
    // and homeVisitRequest() decides whether they are acceptable.
    const auto request = InterventionForms::homeVisitRequest(
        {_picker->nameEdit()->text(), _picker->classEdit()->text(), _date->text(), _findings->toPlainText()});
    if (request.refusal) {
        NoticeBar::showInLine(_noticeLine, *request.refusal, NoticeBar::Kind::Failure);
        if (_notice)
            _notice(*request.refusal, NoticeBar::Kind::Failure, 4000);
        return;
    }
    // Reached only without a refusal, so _onSave is called at most once per click and never with
    // refused input.
    accept();
    if (_onSave)
        _onSave(request);
}
