/*
 * Draws a school document as a sheet on screen, either as an editor with text fields in place or
 * as a preview. State holds the texts and settings; the fields write edits into it, and refresh()
 * builds the sheet from it again. One TemplateFieldEdit per Field is created in the constructor
 * and lives as long as the sheet: each rebuild takes the fields out of the old canvas before
 * deleting it and puts those it needs into the new one. The letterhead and signatures are kept
 * until their data changes. After loadFields(), the next refresh() does not give the focus back to
 * a field.
 */
#include "reports_sheet.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "sheet_parts.h"
#include "widgets/icons.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QVBoxLayout>

using Field = RibbonReportsViewState::Field;
using State = RibbonReportsViewState;

using namespace sheet;

namespace {

// Applied on both sides, so the parts of the sheet have kWidth - 80 pixels to share.
constexpr int kSideMargin = 40;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TemplateFieldEdit

TemplateFieldEdit::TemplateFieldEdit(Field field, QWidget* parent) : QTextEdit(parent), _field(field)
{
    // Indexed by Field, so the names must stand in the order of that enum, and a new Field needs
    // its name at the matching position.
    static const char* names[] = {"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka",   "fieldHariTanggal",
                                  "fieldWaktu",      "fieldTempat",     "fieldKeperluan", "fieldPenutup"};
    setObjectName(QString::fromLatin1(names[field]));
    // Pasted text loses its own formatting; the look of a field comes from applyStyle() alone.
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next field instead of inserting a tab character.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(
        QStringLiteral("TemplateFieldEdit { background: #FFFFFF; border: 1px dashed #CBD5E1;"
                       " border-radius: 3px; padding: 1px 3px; }"
                       "TemplateFieldEdit:focus { border: 1px solid #6B21A8; background: #FDFBFF; }"));
    document()->setDocumentMargin(2);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (_grows)
            fitHeight();
        // Only changes by the user are reported. Without the flag, loading a text from the state
        // would write it straight back and count as an edit.
        if (!_loading)
            emit edited(_field, toPlainText());
    });
}

// Replaces the text without emitting edited(). setPlainText() also clears the undo history and
// moves the caret to the start, so the caret no longer marks a place the user chose and
// insertTag() must not use it.
void TemplateFieldEdit::loadText(const QString& text)
{
    _loading = true;
    setPlainText(text);
    _loading = false;
    _hasCaret = false;
}

// A growing field takes `lines` as its least height and follows its text; any other field keeps
// exactly that height and scrolls. Values below 1 count as 1. `oneLine` bars line breaks but not
// wrapping.
void TemplateFieldEdit::setLines(int lines, bool grows, bool oneLine)
{
    _lines = std::max(1, lines);
    _grows = grows;
    _oneLine = oneLine;
    setVerticalScrollBarPolicy(grows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitHeight();
}

void TemplateFieldEdit::resizeEvent(QResizeEvent* event)
{
    // The base class comes first, because it lays the text out at the new width that fitHeight()
    // measures. Setting the height there leads to one more resize, which ends once the height no
    // longer changes.
    QTextEdit::resizeEvent(event);
    if (_grows)
        fitHeight(); // the text wraps anew at the new width
}

void TemplateFieldEdit::applyStyle(const QFont& font, Qt::Alignment alignment, const QColor& color)
{
    // The earlier value is restored at the end rather than set to false, so a call during a load
    // does not end the load's protection.
    const bool loading = _loading;
    _loading = true; // restyling is no edit
    setFont(font);
    // The default font and text option cover an empty document and text added later; the merged
    // formats below cover what is already there.
    document()->setDefaultFont(font);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    // Blocks keep the alignment they were laid out with; restyle them all.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(alignment);
    all.mergeBlockFormat(block);
    QTextCharFormat chars;
    chars.setFont(font);
    chars.setForeground(color);
    all.mergeCharFormat(chars);
    // Gives the next typed characters the same font and colour, also when the field is empty.
    setCurrentCharFormat(chars);
    _loading = loading;
    // A new font changes the line height even where the text stays the same.
    fitHeight();
}

// Sets the height from the line count, the document margins and the frame. With a line spacing of
// 16, three lines, a margin of 2 and a frameWidth() of 1, the least height is 16 * 3 + 4 = 52,
// plus 6 for the frame, so 58. If the text needs 70, a growing field becomes 76 high.
void TemplateFieldEdit::fitHeight()
{
    const int frame = 2 * frameWidth() + 4;
    // Before the layout has given the field its width the text would wrap at a few pixels and ask for a
    // tall field; it is measured again on the first resize.
    if (_grows && viewport()->width() >= 80) {
        // Rounded up so that a fraction of a pixel does not cut the last line. The document size
        // already includes the margins, which is why the minimum adds them too.
        const int needed = int(std::ceil(document()->documentLayout()->documentSize().height()));
        const int minimum =
            QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin());
        setFixedHeight(std::max(needed, minimum) + frame);
    } else if (_grows) {
        setFixedHeight(QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin()) +
                       frame);
    } else {
        // The text has no influence here; what does not fit is reached with the scroll bar.
        setFixedHeight(QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin()) +
                       frame);
    }
}

// Puts the tag at the caret, in place of any selection, if the user has set a caret in this field.
// Otherwise -1 stands for "no position". Either way the text changes through a cursor, so edited()
// reports it like typed text.
void TemplateFieldEdit::insertTag(const QString& tag)
{
    QTextCursor cursor = textCursor();
    const LetterTemplates::TagInsertion result =
        _hasCaret
            ? LetterTemplates::insertTag(toPlainText(), cursor.selectionStart(), cursor.selectionEnd(), tag)
            : LetterTemplates::insertTag(toPlainText(), -1, -1, tag);
    // Only the caret of the result is used, to tell the two cases apart; the text itself is
    // changed below.
    if (result.caret >= 0) {
        // Through the cursor, so the field's styling and undo history stay.
        cursor.insertText(tag);
        // textCursor() gave a copy, so the field's own caret moves behind the tag only with this
        // call.
        setTextCursor(cursor);
    } else {
        // No usable caret: the tag goes to the end of the text, after a space.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" ") + tag);
    }
}

void TemplateFieldEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // Coming back from another window or a pop-up is no new tap.
    const Qt::FocusReason r = event->reason();
    // refresh() returns the focus with OtherFocusReason, which is not in this list, so a rebuild
    // does not activate a field again.
    if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
        r == Qt::ShortcutFocusReason) {
        _hasCaret = true;
        emit activated(_field);
    }
}

void TemplateFieldEdit::mousePressEvent(QMouseEvent* event)
{
    QTextEdit::mousePressEvent(event);
    // A click into a field that already has the focus brings no focus event, so it is handled here
    // too. The first click into a field can therefore emit activated() twice, and receivers must
    // cope with the repeat.
    _hasCaret = true;
    emit activated(_field);
}

void TemplateFieldEdit::keyPressEvent(QKeyEvent* event)
{
    // Modifiers are not looked at, so Shift+Enter is refused as well. The ignored event passes on
    // to the parent widget.
    if (_oneLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    // Typing shows that the caret is in use, also after loadText() has reset the flag while the
    // field kept the focus.
    _hasCaret = true;
    QTextEdit::keyPressEvent(event);
}

void TemplateFieldEdit::insertFromMimeData(const QMimeData* source)
{
    // A one-line field keeps one line also when several are pasted.
    if (_oneLine && source->hasText()) {
        QString text = source->text();
        // Each line feed becomes a space and carriage returns are dropped, so "a\r\nb" becomes "a
        // b" with one space, not two.
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        insertPlainText(text);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// ---------------------------------------------------------------------------------------------------------
// ReportsSheet

ReportsSheet::ReportsSheet(State& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setObjectName(QStringLiteral("reportsSheet"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#reportsSheet { background: white; border: 1px solid #CBD5E1; }"));
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(kSideMargin, 30, kSideMargin, 36);
    _layout->setSpacing(10);
    // All fields are made once and stay hidden until a canvas places them.
    for (int i = 0; i < State::FieldCount; ++i) {
        auto* edit = new TemplateFieldEdit(Field(i), this);
        edit->hide();
        connect(edit, &TemplateFieldEdit::activated, this, [this](Field f) { _state.setActiveField(f); });
        connect(edit, &TemplateFieldEdit::edited, this, [this](Field f, const QString& text) {
            // The state gets the text before fieldEdited() goes out, so a listener reads the new
            // value. The canvas is not rebuilt here, so typing is not interrupted.
            _state.setText(f, text);
            emit fieldEdited();
        });
        // Stored at the position of its Field, which is how the other methods find it.
        _fields[size_t(i)] = edit;
    }
    _overflow = makeLabel({}, font(), QColor(0x99, 0x1B, 0x1B), this);
    _overflow->setObjectName(QStringLiteral("overflowWarning"));
    _overflow->setStyleSheet(
        QStringLiteral("#overflowWarning { background: #FEF2F2; border: 1px solid #FCA5A5;"
                       " border-radius: 4px; padding: 6px 8px; font-size: 12px; }"));
    // The label belongs to the sheet, not to a canvas, so a warning survives a rebuild until
    // showWarnings() changes it.
    _overflow->hide();
    // Texts first, so refresh() places and measures fields that are already filled.
    loadFields();
    refresh();
}

// Copies all texts from the state into the fields. It does not rebuild the canvas; the flag tells
// the next refresh() that the old caret position has lost its meaning.
void ReportsSheet::loadFields()
{
    for (int i = 0; i < State::FieldCount; ++i)
        _fields[size_t(i)]->loadText(_state.text(Field(i)));
    _fieldsReloaded = true;
}

// Joins up to three independent warnings, for cut content, unfilled tags and unprintable
// characters, with a blank line between them. Without any of them the label is hidden.
void ReportsSheet::showWarnings(const Warnings& warnings)
{
    QStringList parts;
    const doc::Overflow& overflow = warnings.overflow;
    if (overflow.cut) {
        // The number of lines shown is the height divided by 13, rounded up and at least 1: a
        // height of 30 gives 3, and 0 gives 1.
        QString text =
            QStringLiteral("Isi dokumen tidak muat dalam satu halaman A4 (kelebihan sekitar %1 baris). "
                           "Bagian berikut akan terpotong saat dicetak atau disimpan sebagai PDF:")
                .arg(std::max(1, int(std::ceil(overflow.height / 13.0))));
        // Appended after arg() has run, so a "%1" inside a snippet is left as it is.
        for (const QString& s : overflow.snippets)
            text += QStringLiteral("\n• ") + s;
        text += QStringLiteral("\nPersingkat teks agar seluruh isi surat tercetak.");
        parts << text;
    }
    if (!warnings.unfilledTags.isEmpty())
        parts << QStringLiteral("Variabel tanpa nilai tercetak apa adanya: ") +
                     warnings.unfilledTags.join(QStringLiteral(", ")) +
                     QStringLiteral(". Isi kolomnya atau hapus variabel tersebut.");
    if (!warnings.unprintable.isEmpty())
        parts << QStringLiteral(
                     "Karakter berikut tidak dapat dicetak dan akan tampak kosong di PDF/cetakan: ") +
                     warnings.unprintable.join(QLatin1Char(' ')) + QLatin1Char('.');
    if (parts.isEmpty()) {
        _overflow->hide();
        return;
    }
    _overflow->setText(parts.join(QStringLiteral("\n\n")));
    _overflow->show();
}

void ReportsSheet::releaseFields()
{
    // The fields outlive every canvas: they keep the texts, carets and undo history of the type.
    for (auto* f : _fields) {
        // Deleting a canvas deletes its children, so each field goes back to the sheet first. That
        // also covers fields the next canvas does not use.
        f->hide();
        f->setParent(this);
    }
}

// The size is in points and may be fractional; the letterhead uses 10.5 and 8.5.
QFont ReportsSheet::templateFont(qreal size, bool bold) const
{
    QFont f(_state.fontFamily());
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// The chosen size applies in both cases; bold, italic and underline only when asked for.
QFont ReportsSheet::paragraphFont(bool withToggles) const
{
    QFont f = templateFont(_state.fontSize());
    if (withToggles) {
        f.setBold(_state.isBold());
        f.setItalic(_state.isItalic());
        f.setUnderline(_state.isUnderline());
    }
    return f;
}

Qt::Alignment ReportsSheet::paragraphAlignment() const
{
    // Justify leaves the switch and shares the final return, which also serves as the fallback.
    switch (_state.textAlign()) {
    case State::TextAlign::Left:
        return Qt::AlignLeft;
    case State::TextAlign::Center:
        return Qt::AlignHCenter;
    case State::TextAlign::Justify:
        break;
    }
    return Qt::AlignJustify;
}

// Rebuilds the sheet from the state. The order matters: remember the focus, rescue the fields,
// delete the old parts, empty the layout, build the new parts, then give the focus back.
void ReportsSheet::refresh()
{
    // Holds back painting so that no half-built sheet shows. Every path must reach the matching
    // call at the end, or the sheet stops repainting.
    setUpdatesEnabled(false);
    // The field being typed in keeps the focus and its caret through the rebuild, unless its text was just
    // replaced. It gives the focus up first: hiding it would pass the focus on to a neighbour as if by Tab.
    QPointer<TemplateFieldEdit> typing;
    for (TemplateFieldEdit* f : _fields)
        if (f->hasFocus())
            typing = f;
    if (typing)
        typing->clearFocus();
    if (_fieldsReloaded)
        typing = nullptr;
    _fieldsReloaded = false;
    releaseFields();
    // The letterhead and the signatures change only with the letterhead record, the counselor, the day or the
    // font; a type or mode switch keeps them.
    const QString frameKey = json::qs(json::dump(_state.api().schoolKop())) + _state.fontFamily() +
                             _state.api().counselorName() + _state.api().counselorNip() +
                             _state.letterhead().signingPlaceAndDate;
    // The first call has no letterhead yet and builds one whatever the key says.
    const bool newFrame = frameKey != _frameKey || !_letterhead;
    _frameKey = frameKey;
    // Nothing inside the old parts is running an event (the fields, the only interactive parts, were taken
    // out).
    delete _canvas;
    if (newFrame) {
        delete _letterhead;
        delete _signatures;
    }
    // takeAt() hands over the layout item and not the widget, so this empties the layout without
    // deleting the kept letterhead, signatures or warning label.
    while (_layout->count() > 0)
        delete _layout->takeAt(0);

    State::StudentData student = _state._getParsedStudentData();
    // Shortens only this local copy: a name one character over the limit loses its last character
    // and gains an ellipsis. The name in the state stays whole.
    if (student.name.size() > kMaxShownName)
        student.name = student.name.left(kMaxShownName) + QChar(0x2026);
    // Must come before the canvas is built, because pageText() reads _page. It uses the student
    // with the shortened name.
    _page = _state.pageFields(student);
    if (newFrame) {
        _letterhead = buildLetterhead();
        _signatures = buildSignatures();
    }
    _canvas = _state.isEditorMode() ? buildEditorCanvas(student) : buildPreviewCanvas(student);
    _layout->addWidget(_letterhead);
    _layout->addWidget(_overflow);
    _layout->addWidget(_canvas);
    // Takes up the free height, so the signatures sit at the foot of a short document; the 16
    // pixels after it remain even when there is none to spare.
    _layout->addStretch(1);
    _layout->addSpacing(16);
    _layout->addWidget(_signatures);
    // Shown now rather than on the layout's queued call, so the sheet is complete when this returns.
    for (QWidget* part : {_letterhead, _canvas, _signatures})
        part->show();
    // The field may have no place in the new canvas, after a switch to the preview for example.
    // isVisibleTo() tests it relative to the sheet, so this also works while the sheet itself is
    // hidden.
    if (typing && typing->isVisibleTo(this))
        typing->setFocus(Qt::OtherFocusReason);
    setUpdatesEnabled(true);
}

// Returns the logo for one side and loads it anew only when the record changes. The caller passes
// a separate key and image for each side, so the two do not overwrite each other.
QImage ReportsSheet::logoImage(const char* kopKey, const char* resource, std::optional<QString>& cacheKey,
                               QImage& cache)
{
    const Json kop = _state.api().schoolKop();
    std::optional<QString> base64;
    auto it = kop.find(kopKey);
    if (it != kop.end() && it->is_string())
        base64 = json::qs(it->get<std::string>());
    // The leading digit keeps a missing entry ("0") apart from a stored one ("1" and its text),
    // even if that text is empty.
    const QString key = base64 ? QStringLiteral("1") + *base64 : QStringLiteral("0");
    if (!cacheKey || *cacheKey != key) {
        cacheKey = key;
        // A logo that cannot be loaded is kept as a null image, so it is not tried again on each
        // rebuild; buildLetterhead() shows an icon in its place.
        cache = State::onScreenLogo(base64, QString::fromLatin1(resource)).value_or(QImage());
    }
    return cache;
}

// Sets the text lines between two logos of equal box size, which keeps them centred on the sheet,
// and closes with a thick and a thin rule.
QWidget* ReportsSheet::buildLetterhead()
{
    const State::Letterhead h = _state.letterhead();
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("sheetLetterhead"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto logo = [&](const QImage& image, const char* name) {
        auto* l = new QLabel(w);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedSize(54, 54);
        l->setAlignment(Qt::AlignCenter);
        // Scaled in two smooth steps that keep the proportions: an image of 400 x 200 first
        // becomes 104 x 52 and then 52 x 26.
        if (!image.isNull())
            l->setPixmap(QPixmap::fromImage(
                             image.scaled(52 * 2, 52 * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                             .scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            l->setPixmap(Icons::pixmap(QStringLiteral("school"), QColor(0x6B, 0x21, 0xA8), 40));
        return l;
    };
    row->addWidget(logo(logoImage("regency_logo_base64", CounselorPrintService::kRegencyLogoResource,
                                  _leftLogoKey, _leftLogo),
                        "letterheadLeftLogo"),
                   0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    lines->addWidget(makeLabel(h.line1, templateFont(10, true), kInk, w, centre));
    lines->addWidget(makeLabel(h.line2, templateFont(10.5, true), kInk, w, centre));
    QLabel* school = makeLabel(h.schoolName, templateFont(13, true), kInk, w, centre);
    school->setObjectName(QStringLiteral("letterheadSchool"));
    lines->addWidget(school);
    lines->addWidget(makeLabel(QStringLiteral("UNIT LAYANAN BIMBINGAN KONSELING & TATA TERTIB SISWA"),
                               templateFont(8.5, true), QColor(0x58, 0x1C, 0x87), w, centre));
    lines->addWidget(makeLabel(h.address, templateFont(7.5), kGreyText, w, centre));
    row->addLayout(lines, 1);
    row->addWidget(
        logo(logoImage("logo_base64", CounselorPrintService::kSchoolLogoResource, _rightLogoKey, _rightLogo),
             "letterheadRightLogo"),
        0, Qt::AlignTop);
    column->addLayout(row);
    column->addSpacing(6);
    auto rule = [&](int thickness) {
        auto* line = new QFrame(w);
        line->setFixedHeight(thickness);
        // Without this the frame would not paint the palette's window colour, and the rule would
        // be invisible.
        line->setAutoFillBackground(true);
        QPalette black = line->palette();
        black.setColor(QPalette::Window, Qt::black);
        line->setPalette(black);
        column->addWidget(line);
    };
    rule(3);
    column->addSpacing(2);
    rule(1);
    return w;
}

// Two columns, the headmaster at the left edge and the counselor at the right. What is shown here
// must also be part of the frame key in refresh(), or a change would not appear.
QWidget* ReportsSheet::buildSignatures()
{
    const State::Letterhead h = _state.letterhead();
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("sheetSignatures"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont normal = templateFont(10);
    const QFont bold = templateFont(10, true);
    QFont signed_ = bold;
    signed_.setUnderline(true);
    // Expects exactly four texts, read by position: the opening line, the role, the name and the
    // NIP line.
    auto column = [&](const QStringList& texts, const char* name) {
        auto* c = new QWidget(w);
        c->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(c);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        v->addWidget(makeLabel(texts[0], normal, kInk, c, Qt::AlignHCenter, false));
        v->addWidget(makeLabel(texts[1], bold, kInk, c, Qt::AlignHCenter, false));
        // Room for the handwritten signature above the underlined name.
        v->addSpacing(48);
        v->addWidget(makeLabel(texts[2], signed_, kInk, c, Qt::AlignHCenter, false));
        v->addWidget(makeLabel(texts[3], templateFont(9), kInk, c, Qt::AlignHCenter, false));
        return c;
    };
    row->addWidget(column({QStringLiteral("Mengetahui,"), QStringLiteral("Kepala Sekolah"), h.headmasterName,
                           QStringLiteral("NIP. ") + h.headmasterNip},
                          "signatureHeadmaster"),
                   0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(
        column({h.signingPlaceAndDate, QStringLiteral("Guru Bimbingan Konseling,"),
                _state.api().counselorName(), QStringLiteral("NIP. ") + _state.api().counselorNip()},
               "signatureCounselor"),
        0, Qt::AlignTop);
    return w;
}

QWidget* ReportsSheet::labelledField(Field f, const QString& label, int lines, bool grows, bool paragraph,
                                     bool toggles)
{
    // Created without a parent; the caller must add it to a layout or it is never deleted, along
    // with the field moved into it.
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    v->addWidget(makeLabel(label, templateFont(9.5, true), QColor(0x47, 0x55, 0x69), w));
    TemplateFieldEdit* edit = _fields[size_t(f)];
    edit->setParent(w);
    // Paragraphs follow the font and alignment chosen in the state; other fields stay at 10 points
    // and left-aligned.
    if (paragraph)
        edit->applyStyle(paragraphFont(toggles), paragraphAlignment());
    else
        edit->applyStyle(templateFont(10), Qt::AlignLeft);
    edit->setLines(lines, grows);
    // setParent() hides a widget, so a field must be shown again after each move.
    edit->show();
    v->addWidget(edit);
    return w;
}

// ---------------------------------------------------------------------------------------------------------
// Canvases: the part common to every type; the letters and the registers add their own fields.

bool ReportsSheet::isLetter(const QString& key)
{
    // Every other key, an unknown one included, is handled as a register.
    return key == QLatin1String("surat_panggilan") || key == QLatin1String("berita_acara") ||
           key == QLatin1String("kontrak_perilaku");
}

// Moves the shared field into `parent` as a field without line breaks that still grows when its
// text wraps. There is one widget per Field, so placing it a second time takes it away from the
// first place.
TemplateFieldEdit* ReportsSheet::placeField(Field f, QWidget* parent, const QFont& font, Qt::Alignment align)
{
    TemplateFieldEdit* edit = _fields[size_t(f)];
    edit->setParent(parent);
    edit->applyStyle(font, align);
    edit->setLines(1, true, true);
    edit->show();
    return edit;
}

QFrame* ReportsSheet::pairBox(QWidget* canvas, const std::vector<std::tuple<QString, Field, bool>>& pairs,
                              bool sideBySide)
{
    // makeBox() hands back the layout of the box through `inner`.
    QVBoxLayout* inner = nullptr;
    QFrame* box = makeBox(canvas, QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"), inner);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    int i = 0;
    for (const auto& [label, field, bold] : pairs) {
        // Each pair takes two cells, label and field. For the third pair, i = 2, side by side
        // means row 0 with columns 4 and 5; stacked means row 2 with columns 0 and 1.
        const int r = sideBySide ? 0 : i, c = sideBySide ? 2 * i : 0;
        grid->addWidget(
            makeLabel(label, templateFont(9.5, true), QColor(0x47, 0x55, 0x69), box, Qt::AlignVCenter, false),
            r, c);
        grid->addWidget(placeField(field, box, templateFont(10, bold), Qt::AlignLeft), r, c + 1);
        // Only the field column stretches; the label keeps the width it needs.
        grid->setColumnStretch(c + 1, 1);
        ++i;
    }
    inner->addLayout(grid);
    return box;
}

// Builds what all types share, which is banner, title, number and student line, and then lets the
// letter or register part add its own fields below. The fields show the texts as typed, with tags
// unreplaced.
QWidget* ReportsSheet::buildEditorCanvas(const State::StudentData& s)
{
    auto* canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("editorCanvas"));
    auto* v = new QVBoxLayout(canvas);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(8);
    const QString key = _state.selectedTemplate();

    // Uses the sheet's own font, so the banner does not change with the document font.
    QLabel* banner =
        makeLabel(QStringLiteral("Mode Word Editor Aktif (") + LetterTemplates::titleOf(key) +
                      QStringLiteral(") — Sunting teks, nomor, dan paragraf langsung di bawah ini."),
                  QFont(font().family(), 9), QColor(0x92, 0x40, 0x0E), canvas);
    banner->setObjectName(QStringLiteral("editorBanner"));
    v->addWidget(noteBox(banner, QStringLiteral("#FFFBEB"), QStringLiteral("#FCD34D"), canvas));

    QFont heading = templateFont(12, true);
    heading.setUnderline(true);
    v->addWidget(placeField(Field::JudulSurat, canvas, heading, Qt::AlignHCenter));
    auto* numberRow = new QWidget(canvas);
    auto* nh = new QHBoxLayout(numberRow);
    nh->setContentsMargins(60, 0, 60, 0);
    nh->setSpacing(4);
    nh->addWidget(
        makeLabel(QStringLiteral("Nomor: "), templateFont(10), kInk, numberRow, Qt::AlignVCenter, false));
    nh->addWidget(placeField(Field::NomorSurat, numberRow, templateFont(10), Qt::AlignHCenter), 1);
    v->addWidget(numberRow);
    QLabel* studentLine =
        makeLabel(QStringLiteral("Siswa: ") + s.name + QStringLiteral(" (") + s.className +
                      QStringLiteral(") • NIS: ") + s.nis + QStringLiteral(" / NISN: ") + s.nisn,
                  templateFont(9.5), kGreyText, canvas);
    studentLine->setObjectName(QStringLiteral("editorStudentLine"));
    v->addWidget(studentLine);

    if (isLetter(key))
        addLetterEditor(canvas, v, key);
    else
        addRegisterEditor(canvas, v, key);
    return canvas;
}

// Reads the text that refresh() prepared for the current student, not the raw text in the field.
// kTextKeys must follow the order of Field.
QString ReportsSheet::pageText(Field f) const
{
    return _page.value(QString::fromLatin1(LetterTemplates::kTextKeys[size_t(f)]));
}

void ReportsSheet::addNumberLine(PreviewPage& page)
{
    page.add(page.text(QStringLiteral("Nomor: ") + pageText(Field::NomorSurat), templateFont(9.5),
                       QColor(0x42, 0x42, 0x42), Qt::AlignHCenter | Qt::AlignTop));
}

QWidget* ReportsSheet::buildPreviewCanvas(const State::StudentData& s)
{
    auto* canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("previewCanvas"));
    auto* v = new QVBoxLayout(canvas);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(7);
    // The braces fill the members by position: canvas, layout, the three fonts (normal, bold,
    // small) and the student with the class.
    PreviewPage page{canvas,
                     v,
                     {templateFont(10), templateFont(10, true), templateFont(9)},
                     s.name + QStringLiteral(" (") + s.className + QLatin1Char(')')};
    const QString key = _state.selectedTemplate();

    // Same size, weight and underline as the title field in the editor, so both modes look alike;
    // only the preview turns the title into capitals.
    QFont heading = templateFont(12, true);
    heading.setUnderline(true);
    QLabel* title =
        page.text(pageText(Field::JudulSurat).toUpper(), heading, kInk, Qt::AlignHCenter | Qt::AlignTop);
    title->setObjectName(QStringLiteral("previewHeading"));
    page.add(title);

    if (isLetter(key))
        addLetterPreview(page, key, s);
    else
        addRegisterPreview(page, key, s);
    return canvas;
}
