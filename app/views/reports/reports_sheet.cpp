#include "reports_sheet.h"

#include "services/api_service.h"
#include "services/offline_store.h"
#include "widgets/icons.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QFocusEvent>
#include <QTextBlock>
#include <QVBoxLayout>

using Field = RibbonReportsViewState::Field;
using State = RibbonReportsViewState;

namespace {

constexpr int kSideMargin = 40;

const QColor kInk(0x1E, 0x29, 0x3B);
const QColor kGreyText(0x64, 0x74, 0x8B);

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wrap = true)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAlignment(align);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A framed area holding a column, painted rather than styled: the sheet is rebuilt on every type or mode
// change and style sheets would be parsed anew for each box.
class SheetBox : public QFrame {
public:
    SheetBox(QWidget* parent, QColor fill, QColor border) : QFrame(parent), _fill(fill), _border(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(_border);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor _fill;
    QColor _border;
};

QFrame* makeBox(QWidget* parent, const QString& background, const QString& border, QVBoxLayout*& inner,
                int padding = 8, int spacing = 4)
{
    auto* box = new SheetBox(parent, QColor(background), QColor(border));
    box->setObjectName(QStringLiteral("sheetBox"));
    inner = new QVBoxLayout(box);
    inner->setContentsMargins(padding, padding, padding, padding);
    inner->setSpacing(spacing);
    return box;
}

// A label on a coloured note.
QWidget* noteBox(QLabel* label, const QString& background, const QString& border, QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* box = makeBox(parent, background, border, inner, 6);
    label->setParent(box);
    inner->addWidget(label);
    return box;
}

// A grid of text cells framed by thin lines: the frame's colour shows through one-pixel gaps.
QWidget* framedTable(const QStringList& header, const std::vector<QStringList>& rows, const QFont& font,
                     QWidget* parent, const std::vector<int>& stretch = {}, const std::vector<int>& boldColumns = {})
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("sheetTable"));
    frame->setAutoFillBackground(true);
    QPalette framePalette = frame->palette();
    framePalette.setColor(QPalette::Window, QColor(0x94, 0xA3, 0xB8));
    frame->setPalette(framePalette);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    QFont bold = font;
    bold.setBold(true);
    auto cell = [&](const QString& text, int r, int c, bool head, bool strong) {
        QLabel* l = makeLabel(text, head || strong ? bold : font, kInk, frame);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, head ? QColor(0xF1, 0xF5, 0xF9) : QColor(Qt::white));
        l->setPalette(pal);
        l->setContentsMargins(5, 3, 5, 3);
        grid->addWidget(l, r, c);
    };
    for (int c = 0; c < header.size(); ++c)
        cell(header[c], 0, c, true, false);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            cell(rows[r][c], int(r) + 1, c, false,
                 std::find(boldColumns.begin(), boldColumns.end(), c) != boldColumns.end());
    for (size_t c = 0; c < stretch.size(); ++c)
        grid->setColumnStretch(int(c), stretch[c]);
    return frame;
}

// Label ":" value rows without lines, as in the printed letters.
QWidget* colonTable(const std::vector<std::pair<QString, QString>>& rows, const QFont& font,
                    const std::vector<bool>& boldValues, int labelWidth, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    QFont bold = font;
    bold.setBold(true);
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool strong = i < boldValues.size() && boldValues[i];
        QLabel* label = makeLabel(rows[i].first, font, kInk, w);
        label->setFixedWidth(labelWidth);
        grid->addWidget(label, int(i), 0);
        grid->addWidget(makeLabel(QStringLiteral(":"), font, kInk, w), int(i), 1);
        grid->addWidget(makeLabel(rows[i].second, strong ? bold : font, kInk, w), int(i), 2);
    }
    grid->setColumnStretch(2, 1);
    return w;
}

QWidget* indent(QWidget* content, int left, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(left, 0, 0, 0);
    row->addWidget(content);
    return w;
}

// The first records of a stored collection, without copying the collection.
std::vector<Json> firstRecords(const ApiService& api, const char* key, size_t count)
{
    std::vector<Json> out;
    const Json& db = api.store().db();
    auto it = db.is_object() ? db.find(key) : db.end();
    if (it == db.end() || !it->is_array())
        return out;
    for (const Json& r : *it) {
        if (out.size() >= count)
            break;
        if (r.is_object())
            out.push_back(r);
    }
    return out;
}

QString textOrDash(const Json& record, const char* key)
{
    return json::qs(json::firstText(record, {key}, "-"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TemplateFieldEdit

TemplateFieldEdit::TemplateFieldEdit(Field field, QWidget* parent) : QTextEdit(parent), _field(field)
{
    static const char* names[] = {"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka", "fieldHariTanggal",
                                  "fieldWaktu", "fieldTempat", "fieldKeperluan", "fieldPenutup"};
    setObjectName(QString::fromLatin1(names[field]));
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("TemplateFieldEdit { background: #FFFFFF; border: 1px dashed #CBD5E1;"
                                 " border-radius: 3px; padding: 1px 3px; }"
                                 "TemplateFieldEdit:focus { border: 1px solid #6B21A8; background: #FDFBFF; }"));
    document()->setDocumentMargin(2);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (_grows)
            fitHeight();
        if (!_loading)
            emit edited(_field, toPlainText());
    });
}

void TemplateFieldEdit::loadText(const QString& text)
{
    _loading = true;
    setPlainText(text);
    _loading = false;
    _hasCaret = false;
}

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
    QTextEdit::resizeEvent(event);
    if (_grows)
        fitHeight(); // the text wraps anew at the new width
}

void TemplateFieldEdit::applyStyle(const QFont& font, Qt::Alignment alignment, const QColor& color)
{
    const bool loading = _loading;
    _loading = true; // restyling is no edit
    setFont(font);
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
    setCurrentCharFormat(chars);
    _loading = loading;
    fitHeight();
}

void TemplateFieldEdit::fitHeight()
{
    const int frame = 2 * frameWidth() + 4;
    // Before the layout has given the field its width the text would wrap at a few pixels and ask for a
    // tall field; it is measured again on the first resize.
    if (_grows && viewport()->width() >= 80) {
        const int needed = int(std::ceil(document()->documentLayout()->documentSize().height()));
        const int minimum = QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin());
        setFixedHeight(std::max(needed, minimum) + frame);
    } else if (_grows) {
        setFixedHeight(QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin()) + frame);
    } else {
        setFixedHeight(QFontMetrics(font()).lineSpacing() * _lines + int(2 * document()->documentMargin()) + frame);
    }
}

void TemplateFieldEdit::insertTag(const QString& tag)
{
    QTextCursor cursor = textCursor();
    const LetterTemplates::TagInsertion result =
        _hasCaret ? LetterTemplates::insertTag(toPlainText(), cursor.selectionStart(), cursor.selectionEnd(), tag)
                  : LetterTemplates::insertTag(toPlainText(), -1, -1, tag);
    if (result.caret >= 0) {
        // Through the cursor, so the field's styling and undo history stay.
        cursor.insertText(tag);
        setTextCursor(cursor);
    } else {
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
    if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason
        || r == Qt::ShortcutFocusReason) {
        _hasCaret = true;
        emit activated(_field);
    }
}

void TemplateFieldEdit::mousePressEvent(QMouseEvent* event)
{
    QTextEdit::mousePressEvent(event);
    _hasCaret = true;
    emit activated(_field);
}

void TemplateFieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (_oneLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    _hasCaret = true;
    QTextEdit::keyPressEvent(event);
}

void TemplateFieldEdit::insertFromMimeData(const QMimeData* source)
{
    // A one-line field keeps one line also when several are pasted.
    if (_oneLine && source->hasText()) {
        QString text = source->text();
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
    for (int i = 0; i < State::FieldCount; ++i) {
        auto* edit = new TemplateFieldEdit(Field(i), this);
        edit->hide();
        connect(edit, &TemplateFieldEdit::activated, this, [this](Field f) { _state.setActiveField(f); });
        connect(edit, &TemplateFieldEdit::edited, this, [this](Field f, const QString& text) {
            _state.setText(f, text);
            emit fieldEdited();
        });
        _fields[size_t(i)] = edit;
    }
    _overflow = makeLabel({}, font(), QColor(0x99, 0x1B, 0x1B), this);
    _overflow->setObjectName(QStringLiteral("overflowWarning"));
    _overflow->setStyleSheet(QStringLiteral("#overflowWarning { background: #FEF2F2; border: 1px solid #FCA5A5;"
                                            " border-radius: 4px; padding: 6px 8px; font-size: 12px; }"));
    _overflow->hide();
    loadFields();
    refresh();
}

void ReportsSheet::loadFields()
{
    for (int i = 0; i < State::FieldCount; ++i)
        _fields[size_t(i)]->loadText(_state.text(Field(i)));
}

void ReportsSheet::showOverflow(const doc::Overflow& overflow)
{
    if (!overflow.cut) {
        _overflow->hide();
        return;
    }
    QString text = QStringLiteral("Isi dokumen tidak muat dalam satu halaman A4 (kelebihan sekitar %1 baris). "
                                  "Bagian berikut akan terpotong saat dicetak atau disimpan sebagai PDF:")
                       .arg(std::max(1, int(std::ceil(overflow.height / 13.0))));
    for (const QString& s : overflow.snippets)
        text += QStringLiteral("\n• ") + s;
    text += QStringLiteral("\nPersingkat teks agar seluruh isi surat tercetak.");
    _overflow->setText(text);
    _overflow->show();
}

void ReportsSheet::releaseFields()
{
    // The fields outlive every canvas: they keep the texts, carets and undo history of the type.
    for (auto* f : _fields) {
        f->hide();
        f->setParent(this);
    }
}

QFont ReportsSheet::templateFont(qreal size, bool bold) const
{
    QFont f(_state.fontFamily());
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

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

void ReportsSheet::refresh()
{
    setUpdatesEnabled(false);
    releaseFields();
    // The letterhead and the signatures change only with the letterhead record, the counselor, the day or the
    // font; a type or mode switch keeps them.
    const QString frameKey = json::qs(json::dump(_state.api().schoolKop())) + _state.fontFamily() +
                             _state.api().counselorName() + _state.api().counselorNip() +
                             _state.letterhead().signingPlaceAndDate;
    const bool newFrame = frameKey != _frameKey || !_letterhead;
    _frameKey = frameKey;
    // Nothing inside the old parts is running an event (the fields, the only interactive parts, were taken out).
    delete _canvas;
    if (newFrame) {
        delete _letterhead;
        delete _signatures;
    }
    while (_layout->count() > 0)
        delete _layout->takeAt(0);

    const State::StudentData student = _state._getParsedStudentData();
    if (newFrame) {
        _letterhead = buildLetterhead();
        _signatures = buildSignatures();
    }
    _canvas = _state.isEditorMode() ? buildEditorCanvas(student) : buildPreviewCanvas(student);
    _layout->addWidget(_letterhead);
    _layout->addWidget(_overflow);
    _layout->addWidget(_canvas);
    _layout->addStretch(1);
    _layout->addSpacing(16);
    _layout->addWidget(_signatures);
    // Shown now rather than on the layout's queued call, so the sheet is complete when this returns.
    for (QWidget* part : {_letterhead, _canvas, _signatures})
        part->show();
    setUpdatesEnabled(true);
}

QImage ReportsSheet::logoImage(const char* kopKey, const char* resource, std::optional<QString>& cacheKey, QImage& cache)
{
    const Json kop = _state.api().schoolKop();
    std::optional<QString> base64;
    auto it = kop.find(kopKey);
    if (it != kop.end() && it->is_string())
        base64 = json::qs(it->get<std::string>());
    const QString key = base64 ? QStringLiteral("1") + *base64 : QStringLiteral("0");
    if (!cacheKey || *cacheKey != key) {
        cacheKey = key;
        cache = State::onScreenLogo(base64, QString::fromLatin1(resource)).value_or(QImage());
    }
    return cache;
}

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
        if (!image.isNull())
            l->setPixmap(QPixmap::fromImage(image.scaled(52 * 2, 52 * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                             .scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            l->setPixmap(Icons::pixmap(QStringLiteral("school"), QColor(0x6B, 0x21, 0xA8), 40));
        return l;
    };
    row->addWidget(logo(logoImage("regency_logo_base64", CounselorPrintService::kRegencyLogoResource, _leftLogoKey,
                                  _leftLogo),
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
    row->addWidget(logo(logoImage("logo_base64", CounselorPrintService::kSchoolLogoResource, _rightLogoKey, _rightLogo),
                        "letterheadRightLogo"),
                   0, Qt::AlignTop);
    column->addLayout(row);
    column->addSpacing(6);
    auto rule = [&](int thickness) {
        auto* line = new QFrame(w);
        line->setFixedHeight(thickness);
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
    auto column = [&](const QStringList& texts, const char* name) {
        auto* c = new QWidget(w);
        c->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(c);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        v->addWidget(makeLabel(texts[0], normal, kInk, c, Qt::AlignHCenter, false));
        v->addWidget(makeLabel(texts[1], bold, kInk, c, Qt::AlignHCenter, false));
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
    row->addWidget(column({h.signingPlaceAndDate, QStringLiteral("Guru Bimbingan Konseling,"),
                           _state.api().counselorName(), QStringLiteral("NIP. ") + _state.api().counselorNip()},
                          "signatureCounselor"),
                   0, Qt::AlignTop);
    return w;
}

QWidget* ReportsSheet::labelledField(Field f, const QString& label, int lines, bool grows, bool paragraph, bool toggles)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    v->addWidget(makeLabel(label, templateFont(9.5, true), QColor(0x47, 0x55, 0x69), w));
    TemplateFieldEdit* edit = _fields[size_t(f)];
    edit->setParent(w);
    if (paragraph)
        edit->applyStyle(paragraphFont(toggles), paragraphAlignment());
    else
        edit->applyStyle(templateFont(10), Qt::AlignLeft);
    edit->setLines(lines, grows);
    edit->show();
    v->addWidget(edit);
    return w;
}

QWidget* ReportsSheet::buildEditorCanvas(const State::StudentData& s)
{
    auto* canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("editorCanvas"));
    auto* v = new QVBoxLayout(canvas);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(8);
    const QString key = _state.selectedTemplate();

    QLabel* banner = makeLabel(QStringLiteral("Mode Word Editor Aktif (") + LetterTemplates::titleOf(key) +
                                   QStringLiteral(") — Sunting teks, nomor, dan paragraf langsung di bawah ini."),
                               QFont(font().family(), 9), QColor(0x92, 0x40, 0x0E), canvas);
    banner->setObjectName(QStringLiteral("editorBanner"));
    v->addWidget(noteBox(banner, QStringLiteral("#FFFBEB"), QStringLiteral("#FCD34D"), canvas));

    auto place = [&](Field f, QWidget* parent, const QFont& font, Qt::Alignment align, int lines = 1) {
        TemplateFieldEdit* edit = _fields[size_t(f)];
        edit->setParent(parent);
        edit->applyStyle(font, align);
        edit->setLines(lines, true, true);
        edit->show();
        return edit;
    };
    QFont heading = templateFont(12, true);
    heading.setUnderline(true);
    v->addWidget(place(Field::JudulSurat, canvas, heading, Qt::AlignHCenter));
    auto* numberRow = new QWidget(canvas);
    auto* nh = new QHBoxLayout(numberRow);
    nh->setContentsMargins(60, 0, 60, 0);
    nh->setSpacing(4);
    nh->addWidget(makeLabel(QStringLiteral("Nomor: "), templateFont(10), kInk, numberRow, Qt::AlignVCenter, false));
    nh->addWidget(place(Field::NomorSurat, numberRow, templateFont(10), Qt::AlignHCenter), 1);
    v->addWidget(numberRow);
    QLabel* studentLine = makeLabel(QStringLiteral("Siswa: ") + s.name + QStringLiteral(" (") + s.className +
                                        QStringLiteral(") • NIS: ") + s.nis + QStringLiteral(" / NISN: ") + s.nisn,
                                    templateFont(9.5), kGreyText, canvas);
    studentLine->setObjectName(QStringLiteral("editorStudentLine"));
    v->addWidget(studentLine);

    // A box of label/field pairs; `sideBySide` puts the pairs next to each other.
    auto pairBox = [&](const std::vector<std::tuple<QString, Field, bool>>& pairs, bool sideBySide) {
        QVBoxLayout* inner = nullptr;
        QFrame* box = makeBox(canvas, QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"), inner);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        int i = 0;
        for (const auto& [label, field, bold] : pairs) {
            const int r = sideBySide ? 0 : i, c = sideBySide ? 2 * i : 0;
            grid->addWidget(makeLabel(label, templateFont(9.5, true), QColor(0x47, 0x55, 0x69), box, Qt::AlignVCenter,
                                      false),
                            r, c);
            grid->addWidget(place(field, box, templateFont(10, bold), Qt::AlignLeft), r, c + 1);
            grid->setColumnStretch(c + 1, 1);
            ++i;
        }
        inner->addLayout(grid);
        return box;
    };

    using F = Field;
    if (key == QLatin1String("surat_panggilan")) {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Paragraf Pembuka Panggilan:"), 2, true, true, true));
        v->addWidget(pairBox({{QStringLiteral("Hari / Tanggal:"), F::HariTanggal, true},
                              {QStringLiteral("Waktu:"), F::Waktu, false},
                              {QStringLiteral("Tempat:"), F::Tempat, false},
                              {QStringLiteral("Keperluan:"), F::Keperluan, true}},
                             false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Paragraf Penutup Surat:"), 2, true, true, true));
    } else if (key == QLatin1String("berita_acara")) {
        v->addWidget(pairBox({{QStringLiteral("Hari / Tanggal:"), F::HariTanggal, true},
                              {QStringLiteral("Tempat:"), F::Tempat, false}},
                             true));
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("A. Pokok Masalah / Topik Konseling:"), 3, false, true, false));
        v->addWidget(labelledField(F::Waktu, QStringLiteral("B. Proses Wawancara & Dinamika Konseling:"), 3, false, true,
                                   false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("C. Kesepakatan & Rencana Tindak Lanjut:"), 3, false, true,
                                   false));
    } else if (key == QLatin1String("kontrak_perilaku")) {
        QLabel* note = makeLabel(QStringLiteral("Periode Berlaku: ") + _state.text(F::HariTanggal) +
                                     QStringLiteral(" • Berlaku untuk pembinaan siswa secara terpadu."),
                                 templateFont(9.5), QColor(0x1E, 0x40, 0xAF), canvas);
        note->setObjectName(QStringLiteral("contractPeriodNote"));
        v->addWidget(noteBox(note, QStringLiteral("#EFF6FF"), QStringLiteral("#BFDBFE"), canvas));
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Butir-Butir Komitmen Perilaku Siswa (Per Baris):"), 5,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Konsekuensi Sanksi Jika Terjadi Pelanggaran:"), 3, false,
                                   true, false));
    } else if (key == QLatin1String("jurnal_abkin")) {
        v->addWidget(pairBox({{QStringLiteral("Bidang & Fungsi:"), F::Keperluan, true},
                              {QStringLiteral("Tanggal:"), F::HariTanggal, false}},
                             true));
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Bentuk & Uraian Kegiatan Pelayanan:"), 4, false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Hasil Evaluasi & Rencana Tindak Lanjut:"), 3, false, true,
                                   false));
    } else if (key == QLatin1String("buku_induk")) {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Catatan Kasus & Diagnosa Masalah Siswa:"), 4, false, true,
                                   false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Catatan & Kesimpulan Konselor Sekolah:"), 4, false, true,
                                   false));
    } else if (key == QLatin1String("rekap_semester")) {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Pengantar Laporan Evaluasi Semesteran:"), 3, false, true,
                                   false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Rekomendasi & Program Semester Depan:"), 4, false, true,
                                   false));
    } else {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Pengantar Tata Tertib & Ketentuan Poin Siswa:"), 3, false,
                                   true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Ketentuan Sanksi & Apresiasi Reward Prestasi:"), 3, false,
                                   true, false));
    }
    return canvas;
}

QWidget* ReportsSheet::buildPreviewCanvas(const State::StudentData& s)
{
    auto* canvas = new QWidget(this);
    canvas->setObjectName(QStringLiteral("previewCanvas"));
    auto* v = new QVBoxLayout(canvas);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(7);
    const QString key = _state.selectedTemplate();
    using F = Field;
    auto t = [this](F f) { return _state.text(f); };
    const QFont body = templateFont(10);
    const QFont bodyBold = templateFont(10, true);
    const QFont small = templateFont(9);
    const QString nameClass = s.name + QStringLiteral(" (") + s.className + QLatin1Char(')');
    auto add = [&](QWidget* w) { v->addWidget(w); };
    auto text = [&](const QString& s, const QFont& f, const QColor& c = kInk,
                    Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) { return makeLabel(s, f, c, canvas, a); };
    auto numberLine = [&]() {
        add(text(QStringLiteral("Nomor: ") + t(F::NomorSurat), templateFont(9.5), QColor(0x42, 0x42, 0x42),
                 Qt::AlignHCenter | Qt::AlignTop));
    };
    auto boxWith = [&](const QString& background, const QString& border, std::initializer_list<QWidget*> items) {
        QVBoxLayout* inner = nullptr;
        QFrame* box = makeBox(canvas, background, border, inner);
        for (QWidget* w : items) {
            w->setParent(box);
            inner->addWidget(w);
        }
        return box;
    };

    QFont heading = templateFont(12, true);
    heading.setUnderline(true);
    QLabel* title = text(t(F::JudulSurat).toUpper(), heading, kInk, Qt::AlignHCenter | Qt::AlignTop);
    title->setObjectName(QStringLiteral("previewHeading"));
    add(title);

    if (key == QLatin1String("surat_panggilan")) {
        numberLine();
        add(text(QStringLiteral("Kepada Yth."), body));
        add(text(QStringLiteral("Bapak / Ibu Orang Tua / Wali dari:"), body));
        auto* who = new QWidget(canvas);
        auto* wv = new QVBoxLayout(who);
        wv->setContentsMargins(24, 0, 0, 0);
        wv->setSpacing(2);
        wv->addWidget(makeLabel(QStringLiteral("Nama Siswa : ") + nameClass, bodyBold, kInk, who));
        wv->addWidget(makeLabel(QStringLiteral("Status : Siswa Aktif Terdaftar (NIS: ") + s.nis +
                                    QStringLiteral(" / NISN: ") + s.nisn + QLatin1Char(')'),
                                body, kInk, who));
        add(who);
        QLabel* opening = text(t(F::Pembuka), paragraphFont(true), kInk, paragraphAlignment() | Qt::AlignTop);
        opening->setObjectName(QStringLiteral("previewPembuka"));
        add(opening);
        add(indent(colonTable({{QStringLiteral("Hari / Tanggal"), t(F::HariTanggal)},
                               {QStringLiteral("Waktu"), t(F::Waktu)},
                               {QStringLiteral("Tempat"), t(F::Tempat)},
                               {QStringLiteral("Keperluan"), t(F::Keperluan)}},
                              body, {true, false, false, true}, 100, canvas),
                   30, canvas));
        add(text(t(F::Penutup), paragraphFont(true), kInk, paragraphAlignment() | Qt::AlignTop));
    } else if (key == QLatin1String("berita_acara")) {
        numberLine();
        add(text(QStringLiteral("Pada hari ini, ") + t(F::HariTanggal) + QStringLiteral(", bertempat di ") + t(F::Tempat) +
                     QStringLiteral(", telah dilaksanakan wawancara konseling individual terhadap peserta didik:"),
                 body, kInk, Qt::AlignJustify | Qt::AlignTop));
        add(boxWith(QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
                    {text(QStringLiteral("Nama Siswa : ") + nameClass, bodyBold),
                     text(QStringLiteral("NIS / NISN  : ") + s.nis + QStringLiteral(" / ") + s.nisn, body)}));
        const std::pair<QString, F> sections[] = {
            {QStringLiteral("A. Pokok Masalah / Topik Konseling:"), F::Pembuka},
            {QStringLiteral("B. Proses Wawancara & Dinamika Konseling:"), F::Waktu},
            {QStringLiteral("C. Kesepakatan & Rencana Tindak Lanjut:"), F::Penutup}};
        for (const auto& [caption, field] : sections) {
            add(text(caption, bodyBold));
            add(boxWith(QStringLiteral("#FAFAFA"), QStringLiteral("#BDBDBD"), {text(t(field), small)}));
        }
    } else if (key == QLatin1String("kontrak_perilaku")) {
        numberLine();
        add(text(QStringLiteral("Yang bertanda tangan di bawah ini, saya peserta didik terdaftar:"), body));
        auto* who = new QWidget(canvas);
        auto* wv = new QVBoxLayout(who);
        wv->setContentsMargins(24, 0, 0, 0);
        wv->setSpacing(2);
        wv->addWidget(makeLabel(QStringLiteral("Nama Lengkap : ") + nameClass, bodyBold, kInk, who));
        wv->addWidget(makeLabel(QStringLiteral("NIS / NISN   : ") + s.nis + QStringLiteral(" / ") + s.nisn, body, kInk, who));
        add(who);
        add(text(QStringLiteral("Menyatakan berjanji serta berkomitmen dengan sungguh-sungguh untuk:"), bodyBold));
        add(boxWith(QStringLiteral("#EFF6FF"), QStringLiteral("#BFDBFE"), {text(t(F::Pembuka), body)}));
        add(text(QStringLiteral("Apabila melanggar kesepakatan ini, bersedia menerima sanksi tegas:"), bodyBold));
        add(boxWith(QStringLiteral("#FFF8E1"), QStringLiteral("#FFB74D"),
                    {text(t(F::Penutup), bodyBold, QColor(0xE6, 0x5C, 0x00))}));
    } else if (key == QLatin1String("jurnal_abkin")) {
        add(text(QStringLiteral("Periode: ") + t(F::HariTanggal) + QStringLiteral(" • Bidang: ") + t(F::Keperluan),
                 templateFont(9.5, true), QColor(0x6B, 0x21, 0xA8), Qt::AlignHCenter | Qt::AlignTop));
        std::vector<QStringList> rows{
            {QStringLiteral("1"), t(F::HariTanggal), nameClass, t(F::Keperluan), t(F::Pembuka), t(F::Penutup)}};
        for (const Json& j : firstRecords(_state.api(), "daily_journals", 3))
            rows.push_back({QStringLiteral("•"), textOrDash(j, "activity_date"), textOrDash(j, "student_name"),
                            textOrDash(j, "service_type"), textOrDash(j, "title"), textOrDash(j, "result_summary")});
        QWidget* table = framedTable({QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Sasaran"),
                                      QStringLiteral("Bidang"), QStringLiteral("Uraian Layanan & Topik"),
                                      QStringLiteral("Hasil Evaluasi")},
                                     rows, templateFont(8.5), canvas, {0, 2, 2, 2, 4, 4});
        table->setObjectName(QStringLiteral("previewTable"));
        add(table);
    } else if (key == QLatin1String("buku_induk")) {
        add(text(QStringLiteral("PORTOFOLIO AKREDITASI & REKAM JEJAK BIMBINGAN SISWA"), templateFont(10, true),
                 QColor(0x0D, 0x94, 0x88), Qt::AlignHCenter | Qt::AlignTop));
        add(boxWith(QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
                    {text(QStringLiteral("Nama: ") + nameClass, bodyBold),
                     text(QStringLiteral("NIS/NISN: ") + s.nis + QStringLiteral(" / ") + s.nisn, body)}));
        add(text(QStringLiteral("Catatan Rekam Kasus: ") + t(F::Pembuka), body, kInk, Qt::AlignJustify | Qt::AlignTop));
        std::vector<QStringList> rows;
        for (const Json& c : firstRecords(_state.api(), "cases", 4))
            rows.push_back({QStringLiteral("•"), textOrDash(c, "case_date"), textOrDash(c, "student_name"),
                            textOrDash(c, "student_class"), textOrDash(c, "case_title"),
                            textOrDash(c, "status").toUpper()});
        QWidget* table = framedTable({QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Nama Siswa"),
                                      QStringLiteral("Kelas"), QStringLiteral("Pokok Masalah"), QStringLiteral("Status")},
                                     rows, templateFont(8.5), canvas, {0, 2, 3, 1, 4, 2}, {5});
        table->setObjectName(QStringLiteral("previewTable"));
        add(table);
        add(boxWith(QStringLiteral("#FAFAFA"), QStringLiteral("#BDBDBD"),
                    {text(QStringLiteral("Kesimpulan Konselor: ") + t(F::Penutup), body)}));
    } else if (key == QLatin1String("rekap_semester")) {
        numberLine();
        add(text(t(F::Pembuka), body, kInk, Qt::AlignJustify | Qt::AlignTop));
        QWidget* table = framedTable(
            {QStringLiteral("No"), QStringLiteral("Bidang Layanan"), QStringLiteral("Masuk"), QStringLiteral("Proses"),
             QStringLiteral("Selesai")},
            {{QStringLiteral("1"), QStringLiteral("Bimbingan Belajar & Akademik"), QStringLiteral("14"), QStringLiteral("2"),
              QStringLiteral("12")},
             {QStringLiteral("2"), QStringLiteral("Bimbingan Pribadi & Emosional"), QStringLiteral("8"), QStringLiteral("1"),
              QStringLiteral("7")},
             // The further rows are those of the printed recap, so screen and paper agree.
             {QStringLiteral("3"), QStringLiteral("Bimbingan Sosial (Teman Sebaya)"), QStringLiteral("6"),
              QStringLiteral("1"), QStringLiteral("5")},
             {QStringLiteral("4"), QStringLiteral("Bimbingan Karir & Orientasi Lulusan"), QStringLiteral("22"),
              QStringLiteral("3"), QStringLiteral("19")},
             {QString(), QStringLiteral("TOTAL KESELURUHAN"), QStringLiteral("50"), QStringLiteral("7"),
              QStringLiteral("43")}},
            templateFont(9), canvas, {0, 5, 1, 1, 1});
        table->setObjectName(QStringLiteral("previewTable"));
        add(table);
        add(boxWith(QStringLiteral("#FAF5FF"), QStringLiteral("#D8B4FE"),
                    {text(QStringLiteral("Rekomendasi Semester Depan:"), bodyBold, QColor(0x6B, 0x21, 0xA8)),
                     text(t(F::Penutup), body)}));
    } else {
        QLabel* status = text(QStringLiteral("Status: Terpantau Baik"), bodyBold, QColor(0x2E, 0x7D, 0x32));
        add(boxWith(QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
                    {text(QStringLiteral("Nama: ") + s.name, bodyBold), text(QStringLiteral("Kelas: ") + s.className, body),
                     text(QStringLiteral("NIS: ") + s.nis + QStringLiteral(" / NISN: ") + s.nisn, body), status}));
        add(text(t(F::Pembuka), body, kInk, Qt::AlignJustify | Qt::AlignTop));
        QWidget* table = framedTable(
            {QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Uraian Peristiwa"), QStringLiteral("Kategori"),
             QStringLiteral("Poin")},
            {{QStringLiteral("1"), QStringLiteral("01/10/2026"), QStringLiteral("Konsultasi Pemilihan Peminatan Belajar"),
              QStringLiteral("Bimbingan"), QStringLiteral("0")},
             {QStringLiteral("2"), QStringLiteral("05/10/2026"), QStringLiteral("Terlambat Masuk Sekolah Pukul 07.20"),
              QStringLiteral("Disiplin"), QStringLiteral("-5")},
             // The third entry of the printed pocket book.
             {QStringLiteral("3"), QStringLiteral("08/10/2026"), QStringLiteral("Juara 2 Lomba Tahfidz Tingkat Gugus"),
              QStringLiteral("Prestasi"), QStringLiteral("+20")}},
            templateFont(9), canvas, {0, 2, 5, 2, 1});
        table->setObjectName(QStringLiteral("previewTable"));
        add(table);
        add(text(t(F::Penutup), body, kGreyText, Qt::AlignJustify | Qt::AlignTop));
    }
    return canvas;
}
