/*
 * Builds the side pane that shows one counseling case and turns clicks in it into signals. The
 * constructor lays out the whole pane once with empty labels and keeps pointers to the parts that
 * change. showCase() then writes a case into them and rebuilds the two variable parts, the session
 * boxes and the status buttons, after emptying them with clearLayout(). The pane stores no case,
 * so its signals do not say which one they concern and the receiver has to know. A click changes
 * nothing on display until showCase() is called again.
 */
#include "case_detail_pane.h"

#include "widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a label that shows its text literally. QLabel guesses the format by default, so a name or
// note containing HTML tags would otherwise be rendered as rich text.
QLabel* plain(const QString& text, QWidget* parent, const QString& style)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

// Shared by the section captions of the constructor and the session heading that showCase()
// creates, so that they look alike.
QString captionStyle()
{
    return QStringLiteral("font-size: 12px; font-weight: 700; color: %1;").arg(Theme::text.name());
}

// Makes a button in one of two looks: filled, with a white icon on `color`, or outlined, with the
// icon in `color` itself. The parent owns it; the caller still has to add it to a layout and
// connect it.
QPushButton* actionButton(const QString& objectName, const QString& icon, const QString& text, const QColor& color,
                          bool filled, QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(icon, filled ? QColor(Qt::white) : color, 16), text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(34);
    b->setStyleSheet(filled ? DialogStyle::filledButton(color) : DialogStyle::outlinedButton(color));
    return b;
}

// Removes the widgets of a layout. A status button is replaced while its own click may still be on the
// stack, so the old widgets are only detached here and deleted by the event loop.
void clearLayout(QLayout* layout)
{
    // Taking the first item moves the others up, so the loop needs no index and ends when takeAt()
    // returns null. It handles widgets placed directly in the layout; the widgets of a nested
    // layout would stay behind, so showCase() adds its boxes and buttons directly.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A widget without a parent counts as a window, so it is hidden before it is detached
            // and cannot flash up as one.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() passes ownership of the item to the caller. The item merely wraps the widget,
        // so deleting it does not delete the widget.
        delete item;
    }
}

} // namespace

// Draws at twice the logical size so that the circle stays sharp on high-density screens. For size
// 56 the pixmap has 112 x 112 pixels, yet the drawing uses coordinates from 0 to 56, because
// QPainter works in logical units once the ratio is set.
QPixmap caseAvatar(const QColor& color, int size)
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(size, size) * dpr);
    // Has to come before the painter is opened, which takes its scale from the pixmap.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, and the corners outside the circle must let the
    // background through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The tint is a copy, so the icon drawn later keeps the full colour.
    QColor tint = color;
    tint.setAlphaF(0.12);
    p.setBrush(tint);
    p.drawEllipse(QRectF(0, 0, size, size));
    // Integer arithmetic: for size 56 this gives 616 / 20 = 30, and the offset (56 - 30) / 2.0 =
    // 13 centres the icon. The multiplication must come first, as 11 / 20 alone would be 0.
    const int icon = size * 11 / 20;
    p.drawPixmap(QPointF((size - icon) / 2.0, (size - icon) / 2.0), Icons::pixmap(QStringLiteral("person"), color, icon));
    return pm;
}

// Creates the widgets from top to bottom as they appear. The value labels stay empty until
// showCase() runs, so call that before the pane is of use. Several object names double as style
// sheet selectors; renaming such a widget without its selector loses the styling.
CaseDetailPane::CaseDetailPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caseDetailPane"));
    // A QWidget subclass does not paint a style sheet background or border by itself; this
    // attribute makes it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#caseDetailPane { background: white; border-left: 1px solid %1; }"
                                 " #caseDetailContent { background: white; }")
                      .arg(Theme::lightGrey.name()));
    auto* outer = new QVBoxLayout(this);
    // The one pixel on the left keeps the children off the pane's border line, which they would
    // otherwise paint over.
    outer->setContentsMargins(1, 0, 0, 0);
    outer->setSpacing(0);

    // 1. Header with the close cross.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("caseDetailHeader"));
    header->setStyleSheet(QStringLiteral("#caseDetailHeader { background: #FAF5FF; border-bottom: 1px solid %1; }")
                              .arg(Theme::lightGrey.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 8);
    headerRow->addWidget(plain(QStringLiteral("Detail Kasus Bimbingan"), header,
                               QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::darkPurple.name())),
                         1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("caseDetailClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::grey, 18));
    close->setToolTip(QStringLiteral("Tutup"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(close);
    outer->addWidget(header);
    // The cross does not hide the pane; it passes the wish on and leaves the closing to the
    // receiver.
    connect(close, &QToolButton::clicked, this, &CaseDetailPane::closeRequested);

    auto* scroll = _scroll = new QScrollArea(this);
    // Makes the content follow the width of the scroll area, so that labels rewrap when the pane
    // is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, content wider than the pane would be cut off and out of reach. That
    // is why the value labels wrap and showCase() passes outside text through breakAnywhere().
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("caseDetailContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(18, 14, 18, 18);
    col->setSpacing(8);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // 2. Avatar, name and class.
    auto* who = new QHBoxLayout();
    who->setSpacing(12);
    _avatar = new QLabel(content);
    // The same size that showCase() passes to caseAvatar(); change both together.
    _avatar->setFixedSize(56, 56);
    who->addWidget(_avatar);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    _name = plain({}, content, QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(Theme::text.name()));
    _name->setObjectName(QStringLiteral("detailName"));
    _name->setWordWrap(true);
    _className = plain({}, content, QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    _className->setObjectName(QStringLiteral("detailClass"));
    _className->setWordWrap(true);
    // The stretches above and below keep name and class centred beside the avatar.
    names->addStretch(1);
    names->addWidget(_name);
    names->addWidget(_className);
    names->addStretch(1);
    who->addLayout(names, 1);
    auto* profile = actionButton(QStringLiteral("detailProfile"), QStringLiteral("person"), QStringLiteral("Profil"),
                                 Theme::purple, false, content);
    profile->setToolTip(QStringLiteral("Buka profil siswa"));
    who->addWidget(profile, 0, Qt::AlignVCenter);
    connect(profile, &QPushButton::clicked, this, &CaseDetailPane::profileRequested);
    col->addLayout(who);

    // 3. Label/value rows.
    auto* rows = new QFrame(content);
    rows->setObjectName(QStringLiteral("detailRows"));
    rows->setStyleSheet(QStringLiteral("#detailRows { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(Theme::page.name(), Theme::lightGrey.name()));
    auto* rowsCol = new QVBoxLayout(rows);
    rowsCol->setContentsMargins(12, 8, 12, 8);
    rowsCol->setSpacing(6);
    // Adds one row and returns its value label, which the constructor keeps for showCase(). The
    // caption takes its natural width and the value gets the rest, aligned right. The lambda
    // captures by reference, so it must not outlive the constructor.
    auto detailRow = [&](const QString& label, const QString& objectName) {
        auto* r = new QHBoxLayout();
        r->addWidget(plain(label, rows, QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name())));
        auto* value = plain({}, rows, QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(Theme::text.name()));
        value->setObjectName(objectName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r->addWidget(value, 1);
        rowsCol->addLayout(r);
        return value;
    };
    _number = detailRow(QStringLiteral("Nomor Kasus"), QStringLiteral("detailNumber"));
    _category = detailRow(QStringLiteral("Kategori"), QStringLiteral("detailCategory"));
    _date = detailRow(QStringLiteral("Tanggal Lapor"), QStringLiteral("detailDate"));
    _status = detailRow(QStringLiteral("Status"), QStringLiteral("detailStatus"));
    _counselor = detailRow(QStringLiteral("Guru BK Pembimbing"), QStringLiteral("detailCounselor"));
    QFont mono = _number->font();
    // The hint asks Qt for another fixed-width font where the family named next is not installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    _number->setFont(mono); // keeps the blanks of "#CS-  42" visible
    col->addWidget(rows);

    // 4. and 5. Title and description.
    col->addSpacing(4);
    col->addWidget(plain(QStringLiteral("Pokok Permasalahan:"), content, captionStyle()));
    _title = plain({}, content, QStringLiteral("font-size: 13px; color: %1;").arg(Theme::text.name()));
    _title->setObjectName(QStringLiteral("detailTitle"));
    _title->setWordWrap(true);
    col->addWidget(_title);
    col->addWidget(plain(QStringLiteral("Uraian Gejala / Catatan Observasi:"), content, captionStyle()));
    _description = plain({}, content,
                         QStringLiteral("font-size: 12px; color: %1; background: white; border: 1px solid %2;"
                                        " border-radius: 6px; padding: 8px;")
                             .arg(Theme::text.name(), Theme::lightGrey.name()));
    _description->setObjectName(QStringLiteral("detailDescription"));
    _description->setWordWrap(true);
    _description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(_description);

    // 6. Sessions, filled per case.
    _sessionsBlock = new QWidget(content);
    _sessionsBlock->setObjectName(QStringLiteral("detailSessions"));
    _sessions = new QVBoxLayout(_sessionsBlock);
    _sessions->setContentsMargins(0, 4, 0, 0);
    _sessions->setSpacing(6);
    col->addWidget(_sessionsBlock);

    // 7. and 8. The assistant's tools and a new session.
    auto* tools = new QHBoxLayout();
    tools->setSpacing(8);
    auto* ai = actionButton(QStringLiteral("detailFormulation"), QStringLiteral("auto_awesome"),
                            QStringLiteral("Formulasi AI (CBT)"), Theme::purple, false, content);
    auto* contract = actionButton(QStringLiteral("detailContract"), QStringLiteral("handshake"),
                                  QStringLiteral("Kontrak Perilaku"), Theme::purple, false, content);
    tools->addWidget(ai, 1);
    tools->addWidget(contract, 1);
    col->addSpacing(6);
    col->addLayout(tools);
    auto* session = actionButton(QStringLiteral("detailNewSession"), QStringLiteral("record_voice_over"),
                                 QStringLiteral("Rekam Sesi Konseling Baru"), Theme::purple, true, content);
    col->addWidget(session);
    connect(ai, &QPushButton::clicked, this, &CaseDetailPane::formulationRequested);
    connect(contract, &QPushButton::clicked, this, &CaseDetailPane::contractRequested);
    connect(session, &QPushButton::clicked, this, &CaseDetailPane::newSessionRequested);

    // 9. Status actions, filled per case.
    col->addSpacing(6);
    col->addWidget(plain(QStringLiteral("Aksi & Status Penanganan:"), content, captionStyle()));
    // A bare layout this time, so the buttons that showCase() adds need the scroll content as
    // their parent.
    _actions = new QVBoxLayout();
    _actions->setSpacing(6);
    col->addLayout(_actions);

    // 10. Delete.
    auto* remove = new QPushButton(Icons::icon(QStringLiteral("delete_outline"), Theme::red, 16),
                                   QStringLiteral("Hapus Kasus Konseling"), content);
    remove->setObjectName(QStringLiteral("detailDelete"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 8px;"
                                         " font-weight: 600; } QPushButton:hover { background: #FEF2F2; border-radius: 6px; }")
                              .arg(Theme::red.name()));
    col->addWidget(remove, 0, Qt::AlignLeft);
    // Takes up spare height, so that in a tall window the sections stay together at the top
    // instead of spreading out.
    col->addStretch(1);
    connect(remove, &QPushButton::clicked, this, &CaseDetailPane::deleteRequested);
}

// Overwrites the value labels and rebuilds sessions and status buttons, so nothing of the case
// shown before remains. It may be called again at any time, even from a slot of statusRequested(),
// because clearLayout() defers deleting the clicked button.
void CaseDetailPane::showCase(const CounselingCaseModel& c, bool sameCase)
{
    // Skipped on a refresh, so the reader keeps the place reached in a long case.
    if (!sameCase)
        _scroll->verticalScrollBar()->setValue(0);
    _avatar->setPixmap(caseAvatar(toneColor(CaseRules::categoryTone(c.category)), 56));
    // Text from outside wraps anywhere, so a long word never widens the pane past its buttons.
    using CaseRules::breakAnywhere;
    _name->setText(breakAnywhere(c.studentName));
    _className->setText(breakAnywhere(QStringLiteral("Kelas: ") + c.studentClass));
    _number->setText(CaseRules::caseNumber(c.id));
    _category->setText(breakAnywhere(c.category));
    _date->setText(breakAnywhere(c.caseDate));
    // Upper case is for display; the status actions further down are chosen from the unchanged
    // c.status.
    _status->setText(breakAnywhere(c.status.toUpper()));
    _counselor->setText(breakAnywhere(c.counselorName));
    _title->setText(breakAnywhere(c.caseTitle));
    _description->setText(breakAnywhere(c.caseDescription));

    // The old boxes go even when the new case has no sessions, as the block is then just hidden
    // and would otherwise still hold them.
    clearLayout(_sessions);
    _sessionsBlock->setVisible(!c.sessions.empty());
    if (!c.sessions.empty()) {
        _sessions->addWidget(plain(QStringLiteral("Riwayat Sesi Konseling:"), _sessionsBlock, captionStyle()));
        int n = 0;
        for (const Json& s : c.sessions) {
            auto* box = new QFrame(_sessionsBlock);
            // Numbered from 0, so the first box is detailSession0 and the next detailSession1. The
            // unique name also serves as the selector in the style sheet that follows.
            box->setObjectName(QStringLiteral("detailSession%1").arg(n++));
            // Naming this one box keeps border and background from spreading to the labels inside
            // it, as a rule without a selector would.
            box->setStyleSheet(QStringLiteral("#%1 { background: #FAF5FF; border: 1px solid #E9D5FF; border-radius: 6px; }")
                                   .arg(box->objectName()));
            auto* bc = new QVBoxLayout(box);
            bc->setContentsMargins(10, 6, 10, 8);
            bc->setSpacing(3);
            auto* top = new QHBoxLayout();
            // A session is plain JSON and may lack its type; the heading then falls back to
            // "Konseling".
            auto* type = plain(CaseRules::breakAnywhere(json::qs(json::firstText(s, {"session_type"}, "Konseling"))), box,
                               QStringLiteral("font-size: 12px; font-weight: 700; color: %1;").arg(Theme::purple.name()));
            type->setObjectName(QStringLiteral("sessionType"));
            type->setWordWrap(true);
            top->addWidget(type, 1);
            top->addWidget(plain(json::qs(json::firstText(s, {"counseling_date"}, "")), box,
                                 QStringLiteral("font-size: 11px; color: %1;").arg(Theme::grey.name())));
            bc->addLayout(top);
            auto* notes = plain(CaseRules::breakAnywhere(json::qs(json::firstText(s, {"session_notes"}, ""))), box,
                                QStringLiteral("font-size: 12px; color: %1;").arg(Theme::text.name()));
            notes->setObjectName(QStringLiteral("sessionNotes"));
            notes->setWordWrap(true);
            // An empty label would still take up a line and its spacing, so it is hidden and the
            // box shrinks to its top row.
            notes->setVisible(!notes->text().isEmpty());
            bc->addWidget(notes);
            _sessions->addWidget(box);
        }
    }

    clearLayout(_actions);
    // CaseRules decides which changes the current status offers. The pane draws a button for each
    // and holds no status rules itself.
    for (const auto& a : CaseRules::statusActions(c.status)) {
        // The object name depends on how the label begins: "Mulai" gives caseActionStart, "Tandai"
        // gives caseActionDone, and other labels give caseActionReopen. Rewording a label in
        // CaseRules can therefore rename its button.
        const QString name = a.label.startsWith(QLatin1String("Mulai"))   ? QStringLiteral("caseActionStart")
                             : a.label.startsWith(QLatin1String("Tandai")) ? QStringLiteral("caseActionDone")
                                                                          : QStringLiteral("caseActionReopen");
        // The icon follows the target status, not the label: "resolved" gets task_alt and other
        // targets get play_arrow.
        const QString icon = a.newStatus == QLatin1String("resolved") ? QStringLiteral("task_alt")
                                                                      : QStringLiteral("play_arrow");
        // Purple actions are outlined, other tones filled. The parent is the scroll content,
        // reached through _sessionsBlock because the constructor keeps no pointer to it.
        auto* b = actionButton(name, icon, a.label, toneColor(a.tone), a.tone != CaseRules::Tone::Purple,
                               _sessionsBlock->parentWidget());
        // Copied so that the lambda can own it: `a` is valid only inside the loop, while the click
        // comes later.
        const QString target = a.newStatus;
        connect(b, &QPushButton::clicked, this, [this, target] { emit statusRequested(target); });
        _actions->addWidget(b);
    }
}
