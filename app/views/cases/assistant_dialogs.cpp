/*
 * Builds the counselling assistant's pop-up windows: a small waiting card, a case formulation and
 * a behaviour contract draft. The two result windows share a frame with a fixed title row, a
 * scrolling body and a fixed button row; their constructors fill these three, and openFitted()
 * must come last because it sizes and shows the window. A formulation is fetched asynchronously
 * behind the waiting card, while the contract is generated directly. Copy buttons put text on the
 * clipboard and report it through an optional callback. The windows delete themselves when closed,
 * so a pointer kept to one must allow for that.
 */
#include "assistant_dialogs.h"

#include "services/content/ai_counselor_service.h"
#include "services/sync/api_service.h"
#include "ribbon_cases_view_state.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the title row, body and button row so their edges line up, and counted in the contract
// dialog's width calculation.
constexpr int kDialogMargin = 22;

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    // Plain text stops QLabel from detecting markup, so a service or user text containing "<b>" is
    // shown literally instead of being formatted.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* l = plainLabel(text, parent, QStringLiteral("font-size: 13px; font-weight: 700; color: %1; margin-top: 6px;")
                                           .arg(Theme::text.name()));
    return l;
}

QLabel* iconLabel(const QString& icon, const QColor& color, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(Icons::pixmap(icon, color, size));
    // One pixel of room on each side: a 16 pixel icon sits centred in an 18 pixel label.
    l->setFixedSize(size + 2, size + 2);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Frames a widget in a coloured, rounded box and takes it over as a child, so callers may create
// inner with a null parent. Use a different object name for each box in a dialog, since the style
// rule is tied to it.
QWidget* boxed(QWidget* inner, const QString& objectName, const QString& background, const QString& border,
               QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    // The rule selects by object name because QLabel is itself a QFrame: a rule for QFrame would
    // draw the border around the label inside as well.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                           .arg(objectName, background, border));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(12, 10, 12, 10);
    inner->setParent(box);
    l->addWidget(inner);
    return box;
}

void copyToClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

ScrollDialog::ScrollDialog(const QString& objectName, int width, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    // The arg() call applies to the added literal only, not to the shared sheet before it, so a
    // percent sign in that sheet is left alone.
    setStyleSheet(DialogStyle::dialogSheet() +
                  QStringLiteral(" QScrollArea, #dialogBody { background: white; border: none; }"
                                 " QComboBox, QLineEdit, QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 6px;"
                                 " padding: 6px; background: white; color: %1; font-size: 13px; }"
                                 " QComboBox:focus, QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid %2; }")
                      .arg(Theme::text.name(), Theme::purple.name()));
    // The width is fixed before any content is added, because the height of wrapped labels depends
    // on it.
    setFixedWidth(width);
    auto* outer = new QVBoxLayout(this);
    // No side margins here: the scroll area reaches the dialog's edges, and its bar sits there,
    // while each row brings its own kDialogMargin.
    outer->setContentsMargins(0, 18, 0, 14);
    outer->setSpacing(10);
    _titleRow = new QHBoxLayout();
    _titleRow->setContentsMargins(kDialogMargin, 0, kDialogMargin, 0);
    _titleRow->setSpacing(10);
    outer->addLayout(_titleRow);

    _scroll = new QScrollArea(this);
    // The body follows the width of the viewport, so long texts wrap instead of running off to the
    // right, where no horizontal bar would reach them.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("dialogBody"));
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(kDialogMargin, 4, kDialogMargin, 4);
    _body->setSpacing(8);
    _scroll->setWidget(content);
    // The scroll area is the only stretching part, so spare height goes to it and the title and
    // buttons stay in view while the body scrolls.
    outer->addWidget(_scroll, 1);

    _buttons = new QHBoxLayout();
    _buttons->setContentsMargins(kDialogMargin, 4, kDialogMargin, 0);
    _buttons->setSpacing(8);
    // This leading stretch pushes the buttons to the right; they appear in the order they are
    // added.
    _buttons->addStretch(1);
    outer->addLayout(_buttons);
}

// Call it once, after the last widget is in place: the height is fitted to the content present
// now, and a second call would add another stretch.
void ScrollDialog::openFitted()
{
    // Gathers spare height below the content, so the sections stay together at the top.
    _body->addStretch(1);
    DialogKeys::fitHeight(this, _scroll);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // open() returns at once and blocks only the parent window. From here on the dialog belongs to
    // itself and its parent, and closing it deletes it.
    open();
}

// ---------------------------------------------------------------------------------------------------------

FormulationWaitingDialog::FormulationWaitingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aiWaitingDialog"));
    // Without a frame there is no close button, but Escape still rejects the dialog and so deletes
    // it. The caller therefore holds it in a QPointer.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setStyleSheet(QStringLiteral("QDialog { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(Theme::lightGrey.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 28, 20);
    row->setSpacing(14);
    _spinner = new QLabel(this);
    _spinner->setFixedSize(28, 28);
    row->addWidget(_spinner);
    auto* text = new QLabel(QStringLiteral("Menyusun Formulasi Konseling AI..."), this);
    text->setObjectName(QStringLiteral("aiWaitingText"));
    text->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(Theme::text.name()));
    row->addWidget(text);
    _timer = new QTimer(this);
    _timer->setInterval(50);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms each make one turn in 600 ms. The remainder keeps
        // the angle below 360: 330 + 30 goes back to 0.
        _angle = (_angle + 30) % 360;
        _spinner->setPixmap(Spinner::pixmap(_angle, Theme::purple, 28));
    });
    // The first frame is drawn by hand, otherwise the label would stay empty until the timer first
    // fires.
    _spinner->setPixmap(Spinner::pixmap(0, Theme::purple, 28));
    _timer->start();
}

void FormulationWaitingDialog::finish()
{
    // Closing only schedules the deletion, so the timer is stopped here to avoid drawing more
    // frames for a hidden card.
    _timer->stop();
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------------------------------------

FormulationResultDialog::FormulationResultDialog(const QString& studentName, const AiCounselorRecommendation& f,
                                                 Notifier notify, QWidget* parent)
    : ScrollDialog(QStringLiteral("aiFormulationDialog"), 580, parent)
{
    setWindowTitle(QStringLiteral("Rekomendasi Formulasi Kasus & Teknik Konseling"));
    auto* icon = iconLabel(QStringLiteral("psychology"), Theme::purple, 30, this);
    titleRow()->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("Rekomendasi Formulasi Kasus & Teknik Konseling"), this,
                                 QStringLiteral("font-size: 16px; font-weight: 700;")));
    auto* approach = plainLabel(QStringLiteral("Pendekatan Terpilih: ") + f.approachName(), this,
                                QStringLiteral("font-size: 13px; font-weight: 600; color: %1;").arg(Theme::purple.name()));
    approach->setObjectName(QStringLiteral("formulationApproach"));
    titles->addWidget(approach);
    titleRow()->addLayout(titles, 1);

    // The layout's parent is the widget inside the scroll area. Labels are created with it as
    // parent so that they scroll with the body instead of lying on the dialog itself.
    QWidget* content = body()->parentWidget();
    // Nothing to show in the box when the backend sent no description.
    if (!f.approachDescription().isEmpty())
        body()->addWidget(boxed(plainLabel(f.approachDescription(), nullptr, QStringLiteral("font-size: 12px;")),
                                QStringLiteral("formulationDescription"), QStringLiteral("#FAF5FF"),
                                QStringLiteral("#E9D5FF"), content));

    body()->addWidget(sectionLabel(QStringLiteral("🔍 Wawasan Diagnostik AI:"), content));
    for (const QString& insight : f.diagnosticInsights()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(2);
        auto* bullet = plainLabel(QStringLiteral("• "), content,
                                  QStringLiteral("color: %1; font-weight: 700; font-size: 13px;").arg(Theme::purple.name()));
        // The bullet must not wrap, so its column keeps its natural width and the text beside it
        // takes the rest. Both are aligned to the top for insights of several lines.
        bullet->setWordWrap(false);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = plainLabel(insight, content, QStringLiteral("font-size: 12px;"));
        text->setObjectName(QStringLiteral("formulationInsight"));
        row->addWidget(text, 1);
        body()->addLayout(row);
    }

    body()->addWidget(sectionLabel(QStringLiteral("💬 Pertanyaan Pemantik Reflektif (Socratic Questioning):"), content));
    // Numbers the boxes and their copy buttons from 0, so formulationQuestion0 goes with
    // copyQuestion0. The distinct names also keep each box's style rule to itself.
    int n = 0;
    for (const QString& question : f.reflectiveQuestions()) {
        auto* box = new QFrame(content);
        box->setObjectName(QStringLiteral("formulationQuestion%1").arg(n));
        // Reads the object name back, so it has to follow setObjectName(); before that the
        // selector would be a bare "#".
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                               .arg(box->objectName(), Theme::page.name(), Theme::lightGrey.name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 6, 8);
        auto* text = plainLabel(question, box, QStringLiteral("font-size: 12px; font-style: italic;"));
        row->addWidget(text, 1);
        auto* copy = new QToolButton(box);
        copy->setObjectName(QStringLiteral("copyQuestion%1").arg(n));
        copy->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::purple, 16));
        copy->setToolTip(QStringLiteral("Salin Pertanyaan"));
        copy->setAutoRaise(true);
        copy->setCursor(Qt::PointingHandCursor);
        row->addWidget(copy, 0, Qt::AlignTop);
        // The question and the callback are captured by value, because the loop variable and the
        // constructor's arguments are gone by the time of a click. This button leaves the dialog
        // open, so several questions can be copied in turn.
        connect(copy, &QToolButton::clicked, this, [question, notify] {
            copyToClipboard(question);
            // The callback may be empty; the copy then happens without a notice.
            if (notify)
                notify(QStringLiteral("Pertanyaan disalin ke clipboard!"), NoticeBar::Kind::Success, 1000);
        });
        body()->addWidget(box);
        ++n;
    }

    // The headings of the three lists appear even when a list is empty, unlike the description box
    // and the homework section, which are left out without text.
    body()->addWidget(sectionLabel(QStringLiteral("📋 Rekomendasi Langkah Aksi:"), content));
    for (const QString& step : f.actionSteps()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(iconLabel(QStringLiteral("check_circle"), Theme::green, 16, content), 0, Qt::AlignTop);
        auto* text = plainLabel(step, content, QStringLiteral("font-size: 12px;"));
        text->setObjectName(QStringLiteral("formulationStep"));
        row->addWidget(text, 1);
        body()->addLayout(row);
    }

    if (!f.homework().isEmpty()) {
        auto* title = sectionLabel(QStringLiteral("📝 Tugas Mandiri Siswa (Homework):"), content);
        title->setObjectName(QStringLiteral("formulationHomeworkTitle"));
        body()->addWidget(title);
        // The label starts without a parent because boxed() adopts it, as with the description
        // above.
        body()->addWidget(boxed(plainLabel(f.homework(), nullptr, QStringLiteral("font-size: 12px;")),
                                QStringLiteral("formulationHomework"), QStringLiteral("#FFFBEB"),
                                QStringLiteral("#FDE68A"), content));
    }

    auto* close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("formulationClose"));
    close->setStyleSheet(DialogStyle::textButton());
    auto* copyAll = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Qt::white, 16),
                                    QStringLiteral("Salin Semua Ringkasan"), this);
    copyAll->setObjectName(QStringLiteral("formulationCopyAll"));
    copyAll->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    buttons()->addWidget(close);
    buttons()->addWidget(copyAll);
    DialogKeys::setMainButton(this, copyAll);
    // Focus starts on the copy button, so the main action can be triggered from the keyboard
    // straight away.
    copyAll->setFocus(Qt::OtherFocusReason);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Composed now and not on the click, because f is only a reference and the formulation it
    // names may be gone while the dialog is still open.
    const QString summary = CaseRules::formulationSummary(studentName, f);
    connect(copyAll, &QPushButton::clicked, this, [this, summary, notify] {
        copyToClipboard(summary);
        // The dialog closes before the notice is raised, so the notice does not appear behind it.
        // With delete-on-close the deletion is deferred, so this slot can still use its captured
        // callback after accept().
        accept();
        if (notify)
            notify(QStringLiteral("Seluruh formulasi konseling disalin ke clipboard!"), NoticeBar::Kind::Success, 4000);
    });
}

// ---------------------------------------------------------------------------------------------------------

BehaviorContractDialog::BehaviorContractDialog(const QString& studentName, const QString& contractText, Notifier notify,
                                               QWidget* parent)
    : ScrollDialog(QStringLiteral("behaviorContractDialog"), 550, parent)
{
    setWindowTitle(QStringLiteral("Generator Kontrak Perilaku Siswa (Behavior Contract)"));
    titleRow()->addWidget(iconLabel(QStringLiteral("handshake"), Theme::purple, 26, this), 0, Qt::AlignTop);
    titleRow()->addWidget(plainLabel(QStringLiteral("Generator Kontrak Perilaku Siswa (Behavior Contract)"), this,
                                     QStringLiteral("font-size: 16px; font-weight: 700;")),
                          1);
    QWidget* content = body()->parentWidget();
    auto* intro = plainLabel(QStringLiteral("Dokumen perjanjian formal dengan target komitmen terukur, reward, dan "
                                            "konsekuensi logis untuk ") +
                                 studentName + QStringLiteral(":"),
                             content, QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    intro->setObjectName(QStringLiteral("contractIntro"));
    body()->addWidget(intro);

    // Created without a parent because boxed() takes it over further down. The pointer is kept in
    // a member for use after construction.
    _box = plainLabel(contractText, nullptr);
    _box->setObjectName(QStringLiteral("contractText"));
    QFont courier(QStringLiteral("Courier"));
    // If Courier is not installed, these hints ask for another typewriter face. The draft needs
    // equal character widths, or its columns made of blanks would no longer line up.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPixelSize(11);
    _box->setFont(courier);
    // Lets the user select and copy a part of the draft; the button below copies all of it.
    _box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _box->setCursor(Qt::IBeamCursor);
    body()->addWidget(boxed(_box, QStringLiteral("contractBox"), QStringLiteral("#FFFFFF"), QStringLiteral("#CBD5E1"),
                            content));
    // Lines laid out in columns with runs of blanks (the signature line holds two names side by side) must
    // not break: the dialog grows to the widest of them, within the window. Prose lines wrap as usual.
    const QFontMetrics fm(courier);
    int widest = 0;
    // The trimmed line is tested, so indentation alone does not count as columns, but the full
    // line is measured because its indent takes up room too. If no line qualifies, widest stays 0
    // and the dialog keeps its width.
    for (const QString& line : contractText.split(QLatin1Char('\n')))
        if (line.trimmed().contains(QStringLiteral("  ")))
            widest = std::max(widest, fm.horizontalAdvance(line));
    // Body margins, the box's padding and border, room for the scroll bar and a little slack.
    const int chrome = 2 * kDialogMargin + 2 * 12 + 2 + 16 + 6;
    // The limit is never below the current width, because std::clamp needs its lower bound not to
    // exceed the upper one. A window 1000 wide allows 960; one 500 wide would allow 460, so 550 is
    // used. Column lines wider than the limit still wrap.
    const int limit = parent ? std::max(width(), parent->window()->width() - 40) : 1200;
    // Replaces the width set by the base class. This has to happen before openFitted(), since the
    // fitted height depends on how the text wraps at the final width.
    setFixedWidth(std::clamp(widest + chrome, width(), limit));

    auto* cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("contractCancel"));
    cancel->setStyleSheet(DialogStyle::textButton());
    auto* copy = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Qt::white, 16),
                                 QStringLiteral("Salin Draf Kontrak"), this);
    copy->setObjectName(QStringLiteral("contractCopy"));
    copy->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    buttons()->addWidget(cancel);
    buttons()->addWidget(copy);
    DialogKeys::setMainButton(this, copy);
    copy->setFocus(Qt::OtherFocusReason);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Works on its own copy of the draft and follows the order of the formulation dialog: copy,
    // close, then notify if a callback was given.
    connect(copy, &QPushButton::clicked, this, [this, contractText, notify] {
        copyToClipboard(contractText);
        accept();
        if (notify)
            notify(QStringLiteral("Draf Kontrak Perilaku berhasil disalin!"), NoticeBar::Kind::Success, 4000);
    });
}

// ---------------------------------------------------------------------------------------------------------

namespace AssistantDialogs {

// Shows the waiting card, awaits the formulation and then shows the result. The texts and the
// callback are taken by value because the coroutine outlives the caller's arguments across the
// await. api is a reference, but it is read only to start the request and not touched after it.
QCoro::Task<void> showAiFormulationDialog(QPointer<QWidget> over, ApiService& api, QString studentName,
                                          QString category, QString caseTitle, QString description, Notifier notify)
{
    if (!over)
        co_return;
    // The card deletes itself when closed and also goes with its parent, so a plain pointer could
    // dangle after the await; the QPointer turns null instead.
    QPointer<FormulationWaitingDialog> waiting = new FormulationWaitingDialog(over);
    waiting->open();
    const AiCounselorRecommendation formulation = co_await AiCounselorService::instance().generateCaseFormulation(
        api.apiUrl(), api.token(), studentName, category, caseTitle, description);
    // The window may have been closed during the wait. This is checked first, because the result
    // dialog needs it as parent.
    if (!over)
        co_return; // the waiting card went with its parent
    // Null when the user dismissed the card with Escape; the result is shown all the same. The
    // card is finished before the result opens, so the two are not stacked.
    if (waiting)
        waiting->finish();
    auto* result = new FormulationResultDialog(studentName, formulation, std::move(notify), over);
    // Nothing needs to keep the pointer: openFitted() makes the dialog delete itself on closing,
    // and the formulation it was built from may end with this coroutine.
    result->openFitted();
}

// Generates the draft and opens its dialog in one go, without waiting. The returned pointer is
// valid only until the dialog closes, so a caller that keeps it should use a QPointer. Without a
// parent widget the dialog's width is limited to 1200 pixels.
BehaviorContractDialog* showBehaviorContractDialog(QWidget* over, const ApiService& api, const CounselingCaseModel& c,
                                                   Notifier notify)
{
    const BehaviorContractDraft draft = AiCounselorService::generateBehaviorContract(
        api.counselorName(), api.schoolName(), c.studentClass, c.studentName, c.caseTitle);
    auto* dialog = new BehaviorContractDialog(c.studentName, draft.contractText, std::move(notify), over);
    dialog->openFitted();
    return dialog;
}

} // namespace AssistantDialogs
