/*
 * Builds the tab where a document type and a student are chosen, the letter is edited on a sheet,
 * and the result is printed, saved as PDF or exported as CSV. Controls write to the shared _state,
 * whose changed signal redraws the controls and the sheet; a change in the API service instead
 * runs refresh, which brings in students and saved templates. Both end in a delayed check for text
 * that does not fit. Printing and PDF saving build the document, run that check, ask if text would
 * be cut, and then enter the letter in the register.
 */
#include "ribbon_reports_view.h"

#include "letter_register_panel.h"
#include "platform/file_opener.h"
#include "reports_sheet.h"
#include "services/documents/export_service.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/print_dialog_runner.h"
#include "widgets/side_scroll_area.h"
#include "widgets/student_filter_combo.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Field = RibbonReportsViewState::Field;
using TextAlign = RibbonReportsViewState::TextAlign;

namespace {

// A student label as the picker shows it: at most `width` pixels, shortened in the middle so that the class
// at its end stays readable. A label of any length costs no more than a few hundred characters.
QString shownLabel(const QString& label, const QFontMetrics& metrics, int width)
{
    // Together the two parts keep 220 characters, so a label of 500 characters becomes 160 + the
    // ellipsis + 60 = 221 characters before any pixel measuring is done.
    constexpr int kHead = 160, kTail = 60;
    // The cut by character count comes first because elidedText has to measure the text it is
    // given; the pixel cut below then works on a bounded string.
    const QString bounded =
        label.size() > kHead + kTail ? label.left(kHead) + QChar(0x2026) + label.right(kTail) : label;
    return metrics.elidedText(bounded, Qt::ElideMiddle, width);
}

} // namespace

// The student labels as the rows of the "Siswa Sasaran" box: each shown shortened to the panel's column (so
// that the open list is no wider than the box), made when the row is shown; the full label is its data.
class ReportStudentModel : public QAbstractListModel {
public:
    // The box is also the model's parent, so the model lives as long as the box whose font it
    // measures with. The width is in pixels.
    ReportStudentModel(QComboBox* box, int width)
        : QAbstractListModel(box), _box(box), _width(width)
    {
    }

    // Replaces all rows at once. A reset invalidates the combo's current row, which is why
    // redrawStudents sets the current index again after calling this.
    void setLabels(const QStringList& labels)
    {
        beginResetModel();
        _labels = labels;
        endResetModel();
    }

    // A list has no rows below its rows, so a valid parent gets 0; only the invisible root reports
    // the labels.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_labels.size()); }

    // Shortening happens here, per requested row, so loading a long list costs no text measuring.
    // An invalid index or a row past the end gives an empty variant.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= _labels.size())
            return {};
        const QString& label = _labels[index.row()];
        switch (role) {
        // Both roles give the shortened text, so the box and its list show the same string for a
        // row.
        case Qt::DisplayRole:
        case Qt::EditRole:
            return shownLabel(label, _box->fontMetrics(), _width);
        // QComboBox::itemData reads this role by default, which is how the view gets the full
        // label back from a row that shows a shortened one.
        case Qt::UserRole:
            return label;
        default:
            return {};
        }
    }

private:
    // Parent and font source; not owned by the model.
    QComboBox* _box;
    int _width;
    QStringList _labels;
};

// One document type in the left panel: a radio mark and the title, highlighted when selected.
class DocumentTile : public QAbstractButton {
public:
    // The key identifies the document type towards the state; the title is what is drawn. The
    // object name is built from the key, so it stays the same when a title is reworded.
    DocumentTile(const QString& key, const QString& title, QWidget* parent)
        : QAbstractButton(parent), _key(key)
    {
        setObjectName(QStringLiteral("docTile_") + key);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(42);
        // Makes Qt repaint the tile when the pointer enters or leaves; paintEvent picks the
        // background from underMouse() and would otherwise show an old one.
        setAttribute(Qt::WA_Hover);
    }
    const QString& key() const { return _key; }
    // Selection is kept apart from the button's own checked state: a click only emits clicked, and
    // the mark moves when redrawControls has compared the tile's key with the state.
    void setSelected(bool selected)
    {
        _selected = selected;
        update();
    }
    bool isSelected() const { return _selected; }

protected:
    // Paints the whole tile by hand in the order background, radio mark, title, since
    // QAbstractButton draws nothing itself.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so that it is drawn
        // sharp and is not clipped at the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(_selected ? QColor(0xC0, 0x84, 0xFC) : QColor(0xE2, 0xE8, 0xF0));
        p.setBrush(_selected ? QColor(0xF3, 0xE8, 0xFF)
                             : (underMouse() ? QColor(0xF8, 0xFA, 0xFC) : QColor(Qt::white)));
        p.drawRoundedRect(r, 6, 6);
        // Centred on the height: with the fixed 42 pixels the 16 pixel circle starts at 21 - 8 =
        // 13.
        const QRectF mark(10, height() / 2.0 - 8, 16, 16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(_selected ? Theme::purple : QColor(0x94, 0xA3, 0xB8), 1.6));
        p.drawEllipse(mark);
        if (_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::purple);
            // Four pixels off each side of the 16 pixel circle leave a filled dot of 8 pixels.
            p.drawEllipse(mark.adjusted(4, 4, -4, -4));
        }
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(_selected);
        p.setFont(f);
        p.setPen(_selected ? Theme::darkPurple : Theme::text);
        // The title starts at 34, eight pixels after the mark ends at 26, and the width less 42
        // leaves eight free on the right. Word wrap lets a long title take a second line within
        // the fixed height.
        p.drawText(QRectF(34, 2, width() - 42, height() - 4), Qt::AlignVCenter | Qt::TextWordWrap, text());
    }

private:
    QString _key;
    bool _selected = false;
};

namespace {

// Makes one of the filled action buttons of the left column. The hover colour is derived from the
// given one, so a caller passes a single colour.
QPushButton* panelButton(const QString& name, const QString& text, const QString& icon, const QColor& color,
                         QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(icon, Qt::white, 18), text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " font-weight: 600; font-size: 12px; padding: 6px 10px; text-align: left; }"
                       "QPushButton:hover { background: %2; }")
            .arg(color.name(), color.darker(115).name()));
    return b;
}

// Makes a ribbon button without its picture: the icon name is only stored as a property, and
// setToggle makes the icon in the colour that fits the state. A new toggle therefore needs a
// setToggle call in redrawControls to get an icon.
QToolButton* toggleButton(const QString& name, const QString& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(30, 30);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus); // the field being edited keeps its caret
    b->setProperty("iconName", icon);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 4px; background: transparent; }"
        "QToolButton:hover { background: #F1F5F9; }"
        "QToolButton:checked { background: #F3E8FF; border-color: #C084FC; }"));
    return b;
}

void setToggle(QToolButton* b, bool on)
{
    // A fresh button has no drawnOn property, so the first call gets past this test and gives the
    // button its icon. Later calls with the same value return here and save making the icon again,
    // as redrawControls runs on every change of the state.
    if (b->property("drawnOn").isValid() && b->property("drawnOn").toBool() == on)
        return;
    b->setProperty("drawnOn", on);
    b->setChecked(on);
    b->setIcon(
        Icons::icon(b->property("iconName").toString(), on ? Theme::purple : QColor(0x47, 0x55, 0x69), 18));
}

// Gives the look of one half of the mode switch. It sets no corner radius, because the rounded
// side differs between the halves; redrawControls appends that rule.
QString segmentStyle(bool active)
{
    return active ? QStringLiteral(
                        "QPushButton { background: %1; color: white; border: 1px solid %1; padding: 5px 10px;"
                        " font-weight: 600; font-size: 12px; }")
                        .arg(Theme::purple.name())
                  : QStringLiteral(
                        "QPushButton { background: white; color: #334155; border: 1px solid #CBD5E1;"
                        " padding: 5px 10px; font-size: 12px; } QPushButton:hover { background: #F8FAFC; }");
}

} // namespace

// The order matters here: all widgets are built first, then the signals are connected, and only
// then does the first refresh run, since the redraw methods use the widgets without checking for
// null.
RibbonReportsView::RibbonReportsView(ApiService& api, QWidget* parent)
    : QWidget(parent), _api(api), _state(api, this)
{
    setObjectName(QStringLiteral("reportsView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#reportsView { background: #EEF1F5; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildLeftPanel());

    // Every container is put in its place before it is filled: a widget moved under a new parent is
    // styled again with everything already inside it, which made the making of this tab twice as slow.
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("reportsPages"));
    row->addWidget(_pages, 1);
    // The register is a page of its own, made when it is first opened: its table and buttons would
    // otherwise add a third to the making of this tab for a page most showings never open.
    auto* right = new QWidget(_pages);
    // The sheet has to be the first page added: showRegister and isRegisterShown count on index 0
    // for the sheet and index 1 for the register.
    _pages->addWidget(right);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    // On a narrow window the toolbar scrolls sideways rather than widening the view.
    auto* strip = new SideScrollArea(right);
    rv->addWidget(strip);
    strip->setContent(_buildWordRibbonToolbar(strip->viewport()));
    rv->addWidget(_chips = buildChips(right));
    auto* scroll = _sheetScroll = new QScrollArea(right);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    // The desk follows the size of the viewport, and the stretches on both sides of the sheet then
    // keep it centred.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rv->addWidget(scroll, 1);
    auto* desk = new QWidget(scroll);
    desk->setObjectName(QStringLiteral("sheetDesk"));
    desk->setStyleSheet(QStringLiteral("#sheetDesk { background: #EEF1F5; }"));
    scroll->setWidget(desk);
    auto* dh = new QHBoxLayout(desk);
    dh->setContentsMargins(16, 18, 16, 24);
    _sheet = new ReportsSheet(_state, desk);
    dh->addStretch(1);
    dh->addWidget(_sheet, 0, Qt::AlignTop);
    dh->addStretch(1);

    _overflowCheck = new QTimer(this);
    // Each start() on a running timer begins the interval anew, so a burst of edits ends in one
    // check, 200 ms after the last of them.
    _overflowCheck->setSingleShot(true);
    _overflowCheck->setInterval(200); // after a pause in typing, not on every keystroke
    connect(_overflowCheck, &QTimer::timeout, this, [this] {
        // A hidden tab is checked when it is shown: the check lays the whole page out.
        if (isVisible())
            checkOverflowNow();
        else
            _checkWhenShown = true;
    });

    // A click on a part of the view that takes no focus (a chip, a toggle, the sheet's empty paper) leaves it
    // in the field being typed in: the view and its two scroll areas, the widgets such a click would give the
    // focus to, pass it on to that field.
    setFocusPolicy(Qt::ClickFocus);
    // The connection is kept because the destructor has to cut it by hand. The signal comes from
    // the application, so it also reports focus moves outside this view; followFocus sorts those
    // out.
    _focusWatch = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { followFocus(now); });

    // A newly loaded record replaces the contents of the fields, which is a separate step from the
    // refresh that follows a plain change.
    connect(&_state, &RibbonReportsViewState::recordLoaded, this, [this] { _sheet->loadFields(); });
    connect(&_state, &RibbonReportsViewState::changed, this, [this] {
        redrawControls();
        _sheet->refresh();
        // Another type starts at the top of its sheet; any other change keeps the place.
        if (_state.selectedTemplate() != _shownTemplate) {
            // Remembered before scrolling, so further changes within the same type no longer count
            // as a switch and leave the scroll position alone.
            _shownTemplate = _state.selectedTemplate();
            _sheetScroll->verticalScrollBar()->setValue(0);
        }
        _overflowCheck->start();
    });
    // Set before the first refresh, so that a change signalled for the type already shown is not
    // taken for a switch of type.
    _shownTemplate = _state.selectedTemplate();
    // Typing restarts the check directly and does not depend on the state's changed signal.
    connect(_sheet, &ReportsSheet::fieldEdited, this, [this] { _overflowCheck->start(); });
    // Runs after every change the service reports, so refresh has to cope with being called while
    // the user is typing.
    connect(&_api, &ApiService::changed, this, &RibbonReportsView::refresh);

    // Fills the student list and the sheet from what is already stored, without waiting for the
    // service's next change.
    refresh();
    // refresh does not draw the tiles, the mode switch or the ribbon, so their first drawing is
    // asked for here. Later ones come from the state's changed signal.
    redrawControls();
}

// Qt would cut the connection by itself only in ~QObject, which runs after ~QWidget has deleted
// the children. Focus changes during that deletion would call followFocus on members that are
// already destroyed.
RibbonReportsView::~RibbonReportsView()
{
    // The fields lose the focus while the children are taken down; this part of the view is gone by then.
    disconnect(_focusWatch);
}

// ---------------------------------------------------------------------------------------------------------
// Building

QWidget* RibbonReportsView::buildLeftPanel()
{
    // Title and register switch sit directly in the panel; everything below them goes into the
    // scrolling column, so a low window still reaches the buttons at its end.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("reportsLeftPanel"));
    panel->setFixedWidth(320);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral("#reportsLeftPanel { background: white; border-right: 1px solid #E2E8F0; }"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Pusat Cetak & Surat BK"), panel);
    title->setObjectName(QStringLiteral("reportsTitle"));
    title->setStyleSheet(
        QStringLiteral("#reportsTitle { color: %1; font-size: 15px; font-weight: 700; padding: 12px 16px;"
                       " border-bottom: 1px solid #E2E8F0; }")
            .arg(Theme::darkPurple.name()));
    v->addWidget(title);
    // The switch between the document sheet and the register, always in sight above the scrolling column.
    auto* switchRow = new QWidget(panel);
    switchRow->setObjectName(QStringLiteral("registerSwitchRow"));
    switchRow->setAttribute(Qt::WA_StyledBackground, true);
    switchRow->setStyleSheet(QStringLiteral("#registerSwitchRow { border-bottom: 1px solid #E2E8F0; }"));
    auto* sr = new QHBoxLayout(switchRow);
    sr->setContentsMargins(14, 8, 14, 8);
    _registerButton = new QPushButton(Icons::icon(QStringLiteral("inventory_2"), Theme::purple, 16),
                                      QStringLiteral("Register Surat"), switchRow);
    _registerButton->setObjectName(QStringLiteral("registerButton"));
    _registerButton->setCheckable(true);
    _registerButton->setCursor(Qt::PointingHandCursor);
    _registerButton->setMinimumHeight(30);
    _registerButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: white; color: %1; border: 1px solid #D8B4FE; border-radius: 5px;"
            " padding: 4px 10px; font-size: 12px; font-weight: 600; text-align: left; }"
            "QPushButton:hover { background: #FAF5FF; }"
            "QPushButton:checked { background: #F3E8FF; border-color: %1; }")
            .arg(Theme::purple.name()));
    // clicked carries the checked state after the click, so one press opens the register and the
    // next returns to the sheet.
    connect(_registerButton, &QPushButton::clicked, this, [this](bool on) { showRegister(on); });
    sr->addWidget(_registerButton);
    v->addWidget(switchRow);

    auto* scroll = _leftScroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("reportsLeftScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport, so only vertical scrolling is offered.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("reportsLeftColumn"));
    column->setStyleSheet(QStringLiteral("#reportsLeftColumn { background: white; }"));
    scroll->setWidget(column); // in place before it is filled, as in the constructor
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(14, 12, 14, 14);
    c->setSpacing(6);
    // Captures the column and its layout by reference, which is fine because it is called only
    // while this method runs.
    auto caption = [&](const QString& text) {
        auto* l = new QLabel(text, column);
        l->setStyleSheet(
            QStringLiteral("color: #334155; font-size: 12px; font-weight: 700; padding-top: 4px;"));
        c->addWidget(l);
    };
    caption(QStringLiteral("Pilih Jenis Dokumen:"));
    // The tiles follow the order of templateTitles(), so a type added there gets its tile without
    // a change here.
    for (const auto& [key, title] : LetterTemplates::templateTitles()) {
        auto* tile = new DocumentTile(key, title, column);
        // The key is copied into the handler, as the loop variable is gone when the click comes.
        // The handler goes through the view's setTemplate, which also leaves the register page.
        connect(tile, &QAbstractButton::clicked, this, [this, k = key] { setTemplate(k); });
        _tiles.push_back(tile);
        c->addWidget(tile);
    }
    c->addSpacing(6);
    caption(QStringLiteral("Siswa Sasaran:"));
    _students = new StudentFilterCombo(column);
    _students->setObjectName(QStringLiteral("studentCombo"));
    // The size hint comes from the minimum length below and not from the widest item, which would
    // mean asking the model for every student's text.
    _students->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _students->setMinimumContentsLength(10);
    _students->setMaxVisibleItems(15);
    _students->setMinimumHeight(30);
    // With uniform sizes the list view measures one row and uses its height for the others, which
    // keeps opening a long list quick.
    if (auto* list = qobject_cast<QListView*>(_students->view()))
        list->setUniformItemSizes(true);
    // The width given here is the one used for shortening, and redrawStudents uses three times the
    // same constant for the tooltip.
    _studentModel = new ReportStudentModel(_students, kStudentTextWidth);
    _students->setModel(_studentModel);
    // Searching is left to the state, which holds the full labels; the rows shown may have lost
    // their middle part. The row numbers it returns must match the model, which is filled from the
    // same label list.
    _students->setMatcher([this](const QString& text) { return _state.matchingStudentRows(text); });
    // Items show the label shortened to the box; the full label is the item's data.
    connect(_students, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Reads the full label and not the shortened text, because the state finds the student by
        // the whole label.
        const QString label = _students->itemData(index).toString();
        // While redrawStudents moves the index, the flag keeps that move from being written back
        // as a choice of the user. The label is empty when the index is -1, and then the selection
        // in the state stays as it is.
        if (!_redrawing && !label.isEmpty())
            _state.setSelectedStudentLabel(label);
    });
    c->addWidget(_students);
    // Takes the place of the combo box when there are no labels; redrawStudents shows one of the
    // two and hides the other.
    _noStudents = new QLabel(QStringLiteral("Belum ada data siswa tersinkron dari server."), column);
    _noStudents->setObjectName(QStringLiteral("noStudentsNote"));
    _noStudents->setWordWrap(true);
    _noStudents->setStyleSheet(
        QStringLiteral("#noStudentsNote { color: %1; background: #FFFBEB; border: 1px solid #FCD34D;"
                       " border-radius: 4px; padding: 6px 8px; font-size: 12px; }")
            .arg(Theme::darkAmber.name()));
    c->addWidget(_noStudents);
    c->addSpacing(8);

    auto* print = panelButton(QStringLiteral("printButton"), QStringLiteral("Cetak Langsung (Printer)"),
                              QStringLiteral("print"), Theme::purple, column);
    auto* pdf = panelButton(QStringLiteral("exportPdfButton"), QStringLiteral("Unduh Dokumen PDF"),
                            QStringLiteral("picture_as_pdf"), Theme::red, column);
    auto* csv = panelButton(QStringLiteral("exportCsvButton"), QStringLiteral("Ekspor Excel / CSV Kasus"),
                            QStringLiteral("table_view"), Theme::green, column);
    // All three handlers read the state at the moment of the click, so the buttons need no update
    // when the type or the student changes.
    connect(print, &QPushButton::clicked, this, &RibbonReportsView::triggerPrint);
    connect(pdf, &QPushButton::clicked, this, &RibbonReportsView::triggerExportPdf);
    connect(csv, &QPushButton::clicked, this, &RibbonReportsView::triggerExportExcelCsv);
    c->addWidget(print);
    c->addWidget(pdf);
    c->addWidget(csv);
    c->addSpacing(8);

    auto* idBox = new QFrame(column);
    idBox->setObjectName(QStringLiteral("identityBox"));
    idBox->setStyleSheet(QStringLiteral(
        "#identityBox { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 6px; }"));
    auto* iv = new QVBoxLayout(idBox);
    iv->setContentsMargins(10, 8, 10, 8);
    iv->setSpacing(4);
    auto* idTitle = new QLabel(QStringLiteral("Identitas Surat Terverifikasi:"), idBox);
    idTitle->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700; font-size: 12px;").arg(Theme::teal.name()));
    iv->addWidget(idTitle);
    _identity = new QLabel(idBox);
    _identity->setObjectName(QStringLiteral("identityLines"));
    // Names and classes are data: as plain text a character such as < is shown as it stands and
    // not read as markup.
    _identity->setTextFormat(Qt::PlainText);
    _identity->setWordWrap(true);
    _identity->setStyleSheet(QStringLiteral("color: #334155; font-size: 11px;"));
    iv->addWidget(_identity);
    c->addWidget(idBox);
    c->addStretch(1);
    v->addWidget(scroll, 1);
    return panel;
}

// Builds the ribbon with handlers that only write to the state or start an operation. What the
// controls show is set by redrawControls, so a change made elsewhere reaches them the same way as
// a click.
QWidget* RibbonReportsView::_buildWordRibbonToolbar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("editorToolbar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(
        QStringLiteral("#editorToolbar { background: white; border-bottom: 1px solid #E2E8F0; }"
                       "QComboBox { font-size: 12px; }"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 7, 10, 7);
    h->setSpacing(4);

    _modePreview = new QPushButton(QStringLiteral("Pratinjau Cetak"), bar);
    _modePreview->setObjectName(QStringLiteral("modePreview"));
    _modeEditor = new QPushButton(QStringLiteral("Editor Word"), bar);
    _modeEditor->setObjectName(QStringLiteral("modeEditor"));
    // Without a fixed minimum the segments would change width, and move their neighbours, each
    // time the bold text goes to the other one.
    for (QPushButton* b : {_modePreview, _modeEditor}) {
        // Wide enough for the bold text of the active segment.
        QFont bold = b->font();
        bold.setBold(true);
        bold.setPixelSize(12);
        // The style's padding of 10 and border of 1 on each side take 22 pixels, so 26 leaves four
        // to spare beside the bold text.
        b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(b->text()) + 26);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(_modePreview, &QPushButton::clicked, this, [this] { _state.setEditorMode(false); });
    connect(_modeEditor, &QPushButton::clicked, this, [this] { _state.setEditorMode(true); });
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(_modePreview);
    segments->addWidget(_modeEditor);
    h->addLayout(segments);
    h->addSpacing(6);

    _fontFamily = new QComboBox(bar);
    _fontFamily->setObjectName(QStringLiteral("fontFamilyCombo"));
    _fontFamily->setFocusPolicy(Qt::NoFocus);
    // Items are added in the order of fontFamilies(), so a combo index can be used directly as an
    // index into that list, both in the handler below and in redrawControls.
    for (const QString& family : RibbonReportsViewState::fontFamilies()) {
        _fontFamily->addItem(family);
        // The font role makes the open list show each family name in its own typeface.
        _fontFamily->setItemData(_fontFamily->count() - 1, QFont(family), Qt::FontRole);
    }
    _fontFamily->setMinimumWidth(128);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so redrawControls
    // can move the index without writing back to the state.
    connect(_fontFamily, &QComboBox::activated, this,
            [this](int i) { _state.setFontFamily(RibbonReportsViewState::fontFamilies().value(i)); });
    h->addWidget(_fontFamily);

    _fontSize = new QComboBox(bar);
    _fontSize->setObjectName(QStringLiteral("fontSizeCombo"));
    _fontSize->setFocusPolicy(Qt::NoFocus);
    // The label is cut to whole points while the item keeps the size as a double: 12.0 is shown as
    // "12 pt" and handed to setFontSize as 12.0.
    for (double size : RibbonReportsViewState::fontSizes())
        _fontSize->addItem(QString::number(int(size)) + QStringLiteral(" pt"), size);
    _fontSize->setMinimumWidth(72);
    connect(_fontSize, &QComboBox::activated, this,
            [this](int i) { _state.setFontSize(_fontSize->itemData(i).toDouble()); });
    h->addWidget(_fontSize);
    h->addSpacing(4);

    _bold = toggleButton(QStringLiteral("boldToggle"), QStringLiteral("format_bold"),
                         QStringLiteral("Tebal (Bold)"), bar);
    _italic = toggleButton(QStringLiteral("italicToggle"), QStringLiteral("format_italic"),
                           QStringLiteral("Miring (Italic)"), bar);
    _underline = toggleButton(QStringLiteral("underlineToggle"), QStringLiteral("format_underlined"),
                              QStringLiteral("Garis Bawah (Underline)"), bar);
    // The new value is the opposite of what the state holds, not a reading of the button's own
    // check mark.
    connect(_bold, &QToolButton::clicked, this, [this] { _state.setBold(!_state.isBold()); });
    connect(_italic, &QToolButton::clicked, this, [this] { _state.setItalic(!_state.isItalic()); });
    connect(_underline, &QToolButton::clicked, this, [this] { _state.setUnderline(!_state.isUnderline()); });
    _alignLeft = toggleButton(QStringLiteral("alignLeft"), QStringLiteral("format_align_left"),
                              QStringLiteral("Rata Kiri"), bar);
    _alignCenter = toggleButton(QStringLiteral("alignCenter"), QStringLiteral("format_align_center"),
                                QStringLiteral("Rata Tengah"), bar);
    _alignJustify = toggleButton(QStringLiteral("alignJustify"), QStringLiteral("format_align_justify"),
                                 QStringLiteral("Rata Kiri-Kanan (Justify)"), bar);
    connect(_alignLeft, &QToolButton::clicked, this, [this] { _state.setTextAlign(TextAlign::Left); });
    connect(_alignCenter, &QToolButton::clicked, this, [this] { _state.setTextAlign(TextAlign::Center); });
    connect(_alignJustify, &QToolButton::clicked, this, [this] { _state.setTextAlign(TextAlign::Justify); });
    for (QToolButton* b : {_bold, _italic, _underline})
        h->addWidget(b);
    h->addSpacing(4);
    for (QToolButton* b : {_alignLeft, _alignCenter, _alignJustify})
        h->addWidget(b);
    h->addStretch(1);

    auto* save = new QPushButton(Icons::icon(QStringLiteral("save"), Qt::white, 16),
                                 QStringLiteral("Simpan Template"), bar);
    save->setObjectName(QStringLiteral("saveTemplateButton"));
    save->setCursor(Qt::PointingHandCursor);
    save->setFocusPolicy(Qt::NoFocus);
    save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                       " padding: 6px 12px; font-weight: 600; font-size: 12px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(Theme::green.name(), Theme::green.darker(115).name()));
    // The returned task is dropped on purpose of no caller: a QCoro task starts at once and runs
    // on without its handle, and the outcome reaches the user as a notice.
    connect(save, &QPushButton::clicked, this, [this] { _saveCurrentTemplate(); });
    auto* reset = new QPushButton(Icons::icon(QStringLiteral("restart_alt"), QColor(0x47, 0x55, 0x69), 16),
                                  QStringLiteral("Reset"), bar);
    reset->setObjectName(QStringLiteral("resetTemplateButton"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFocusPolicy(Qt::NoFocus);
    reset->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #334155; border: 1px solid #CBD5E1;"
                       " border-radius: 5px; padding: 6px 10px; font-size: 12px; }"
                       "QPushButton:hover { background: #F8FAFC; }"));
    connect(reset, &QPushButton::clicked, this, [this] { _resetCurrentTemplate(); });
    h->addWidget(save);
    h->addWidget(reset);
    return bar;
}

// Builds the row of tags that can be inserted into the field being edited. It is created visible
// or not as Qt decides, and redrawControls then shows it in editor mode alone.
QWidget* RibbonReportsView::buildChips(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("variableChips"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(
        QStringLiteral("#variableChips { background: #FAF5FF; border-bottom: 1px solid #E9D5FF; }"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Sisipkan Variabel: "), row);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: 700;").arg(Theme::darkPurple.name()));
    h->addWidget(label, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    const auto& tags = LetterTemplates::variableTags();
    for (int i = 0; i < int(tags.size()); ++i) {
        auto* chip = new QPushButton(tags[size_t(i)], row);
        // The braces are stripped to keep the object name simple: a tag written {abc} gives
        // chip_abc.
        chip->setObjectName(QStringLiteral("chip_") +
                            QString(tags[size_t(i)]).remove(QLatin1Char('{')).remove(QLatin1Char('}')));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::NoFocus); // the field keeps its caret and selection
        chip->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: white; color: %1; border: 1px solid #D8B4FE;"
                " border-radius: 10px; padding: 2px 8px; font-size: 11px; font-family: monospace; }"
                "QPushButton:hover { background: #F3E8FF; }")
                .arg(Theme::purple.name()));
        // The handler holds its own copy of the tag with the braces still on, since that is the
        // form inserted into the text.
        connect(chip, &QPushButton::clicked, this, [this, tag = tags[size_t(i)]] { _insertTag(tag); });
        // Five chips to a row: chip 7 lands in row 7 / 5 = 1, column 7 % 5 = 2, both counted from
        // zero.
        grid->addWidget(chip, i / 5, i % 5);
    }
    h->addLayout(grid);
    h->addStretch(1);
    return row;
}

// ---------------------------------------------------------------------------------------------------------
// Redrawing

void RibbonReportsView::redrawControls()
{
    _redrawing = true;
    // Every tile is compared with the state, so the old mark is cleared and the new one set in a
    // single pass without remembering which tile was marked before.
    for (DocumentTile* tile : _tiles)
        tile->setSelected(tile->key() == _state.selectedTemplate());
    // The property is unset before the first drawing, so that one always runs. Afterwards the
    // style sheets are set only when the mode has changed, because setting one makes Qt style the
    // widget again and this method runs on every change.
    if (_modeEditor->property("drawnOn").isNull() ||
        _modeEditor->property("drawnOn").toBool() != _state.isEditorMode()) {
        _modeEditor->setProperty("drawnOn", _state.isEditorMode());
        // The appended rule rounds the outer corners only, so the two buttons look like one
        // switch. It adds to the colours from segmentStyle because it sets different properties.
        _modePreview->setStyleSheet(
            segmentStyle(!_state.isEditorMode()) +
            QStringLiteral("QPushButton { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"));
        _modeEditor->setStyleSheet(
            segmentStyle(_state.isEditorMode()) +
            QStringLiteral("QPushButton { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }"));
        _chips->setVisible(_state.isEditorMode());
    }
    // A family that is not in the list gives index -1, which leaves the box without a selection.
    _fontFamily->setCurrentIndex(RibbonReportsViewState::fontFamilies().indexOf(_state.fontFamily()));
    // The sizes are found by comparing doubles, so a size that is not one of the listed values
    // also ends in an empty selection.
    _fontSize->setCurrentIndex(int(RibbonReportsViewState::fontSizes().indexOf(_state.fontSize())));
    setToggle(_bold, _state.isBold());
    setToggle(_italic, _state.isItalic());
    setToggle(_underline, _state.isUnderline());
    setToggle(_alignLeft, _state.textAlign() == TextAlign::Left);
    setToggle(_alignCenter, _state.textAlign() == TextAlign::Center);
    setToggle(_alignJustify, _state.textAlign() == TextAlign::Justify);
    _redrawing = false;
}

void RibbonReportsView::redrawStudents()
{
    // Covers both the model reset and the index set further down: each may emit
    // currentIndexChanged, and neither is a choice made by the user.
    _redrawing = true;
    // The model is reset only when the state reports a new list, since a reset makes the box and
    // its open list start over. The other parts are redrawn in any case.
    if (_state.refreshStudents())
        _studentModel->setLabels(_state.studentLabels());
    const bool any = !_state.studentLabels().isEmpty();
    _students->setVisible(any);
    _noStudents->setVisible(!any);
    const auto& selected = _state.selectedStudentLabel();
    // Either no selection or a label that is no longer in the list gives -1, and the box then
    // shows no student.
    _students->setCurrentIndex(selected ? int(_state.studentLabels().indexOf(*selected)) : -1);
    // The tooltip may be three times as wide as the text in the box, so it shows more of a long
    // label yet stays bounded.
    if (selected)
        _students->setToolTip(shownLabel(*selected, _students->fontMetrics(), 3 * kStudentTextWidth));
    _identity->setText(_state.identityLines().join(QLatin1Char('\n')));
    _redrawing = false;
}

// Brings the view in line with the stored data: students, then the saved template, then the sheet.
// The constructor calls it once, and after that each change of the service does.
void RibbonReportsView::refresh()
{
    // A focused field keeps its focus and caret through the redraw (a sync may finish while typing).
    QPointer<QWidget> focused = QApplication::focusWidget();
    redrawStudents();
    // A pull may have brought another saved template of the type shown.
    _state.followSavedTemplate();
    // Called directly, so the sheet shows new student data even when following the template
    // changed nothing.
    _sheet->refresh();
    // Focus is given back only to a widget inside this view that lost it during the redraw. The
    // guarded pointer is null if that widget was deleted, and focus in another part of the window
    // is left there.
    if (focused && isAncestorOf(focused) && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
    // New data can lengthen the filled-in text, so the page is checked again although nobody
    // typed.
    _overflowCheck->start();
}

// ---------------------------------------------------------------------------------------------------------
// Operations

void RibbonReportsView::setTemplate(const QString& key)
{
    // Choosing a type while the register is open brings the sheet back, as the chosen document
    // would otherwise change out of sight.
    showRegister(false);
    _state.setTemplate(key);
}

// Makes the register page on the first call and returns the same panel from then on. Code that
// merely wants to update an existing panel tests _register itself, so that it does not cause one
// to be made.
LetterRegisterPanel* RibbonReportsView::letterRegister()
{
    if (_register)
        return _register;
    _register = new LetterRegisterPanel(_api, _pages);
    // Added second, which gives it index 1, the number showRegister and isRegisterShown use.
    _pages->addWidget(_register);
    // Made after the window, its fields would come after the status bar on Tab.
    DialogKeys::placeLatePart(this, _register);
    // The panel shows no notices of its own here: it hands over the text, and a success with a
    // folder gets the button that opens that folder. Otherwise a success stays for 3 seconds and a
    // failure for 4.
    connect(_register, &LetterRegisterPanel::noticeRequested, this,
            [this](const QString& text, bool success, const QString& folder) {
                if (success && !folder.isEmpty())
                    notifyWithFolder(text, folder);
                else
                    notify(text, success ? NoticeBar::Kind::Success : NoticeBar::Kind::Failure,
                           success ? 3000 : 4000);
            });
    return _register;
}

// Opening creates the panel if needed and reloads it before the page is turned, so it comes up
// with the current entries. Closing touches only the page index and the button.
void RibbonReportsView::showRegister(bool shown)
{
    if (shown)
        letterRegister()->refresh();
    _pages->setCurrentIndex(shown ? 1 : 0);
    // Needed because setTemplate also comes this way without a click on the button. setChecked
    // does not emit clicked, so the button's handler is not run again.
    _registerButton->setChecked(shown);
}

bool RibbonReportsView::isRegisterShown() const
{
    // Before the register has been made the stack holds just the sheet at index 0, so the answer
    // is false.
    return _pages->currentIndex() == 1;
}

TemplateFieldEdit* RibbonReportsView::activeField() const
{
    // Taken from the state and not from the keyboard focus, so there is a target for a tag even
    // when no field has the focus.
    return _sheet->field(_state.activeField());
}

void RibbonReportsView::_insertTag(const QString& tag)
{
    // Requires the sheet to have a field for the state's active one, as the result is used without
    // a check.
    activeField()->insertTag(tag);
}

// Stores the template of the current type and reports the outcome. The view may be closed while
// the write is under way, so nothing of it is used after the wait until the guarded pointer has
// been tested.
QCoro::Task<void> RibbonReportsView::_saveCurrentTemplate()
{
    QPointer<RibbonReportsView> self(this);
    // Read before the wait: the user may pick another type meanwhile, and the notice has to name
    // the one that was saved.
    const QString key = _state.selectedTemplate();
    const LetterTemplates::StoreOutcome outcome = co_await _state._saveCurrentTemplate();
    if (!self)
        co_return;
    if (outcome.ok)
        notify(LetterTemplates::savedNotice(key), NoticeBar::Kind::Success, 3000);
    else
        notify(LetterTemplates::saveFailedNotice(key, outcome.error), NoticeBar::Kind::Failure, 4000);
}

// Follows the same pattern as saving, with the key taken first and the view tested after the wait.
// A successful reset gets a neutral notice that stays a second longer than the one for saving.
QCoro::Task<void> RibbonReportsView::_resetCurrentTemplate()
{
    QPointer<RibbonReportsView> self(this);
    const QString key = _state.selectedTemplate();
    const LetterTemplates::StoreOutcome outcome = co_await _state._resetCurrentTemplate();
    if (!self)
        co_return;
    if (outcome.ok)
        notify(LetterTemplates::resetNotice(key), NoticeBar::Kind::Neutral, 4000);
    else
        notify(LetterTemplates::resetFailedNotice(key, outcome.error), NoticeBar::Kind::Failure, 4000);
}

// Builds the page exactly as printing and PDF saving do, so the warnings on the sheet are about
// the document that would come out. It does so at once, without the timer's delay.
doc::Overflow RibbonReportsView::checkOverflowNow()
{
    const RibbonReportsViewState::StudentData student = _state._getParsedStudentData();
    return showWarnings(_state._generatePdfForCurrentTemplate(student), student);
}

// Measures a finished document and shows all three kinds of warning together: text that does not
// fit, tags left unfilled and characters that cannot be printed. The student passed in has to be
// the one the document was made for, or the tag warning would not match it.
doc::Overflow RibbonReportsView::showWarnings(const doc::Document& document,
                                              const RibbonReportsViewState::StudentData& student)
{
    // The check is being done now, so one still waiting on the timer, or put off until the view is
    // shown, would only lay out the same page again.
    _overflowCheck->stop();
    _checkWhenShown = false;
    ReportsSheet::Warnings warnings;
    warnings.overflow = doc::measureOverflow(document);
    warnings.unfilledTags = _state.unfilledTags(student);
    warnings.unprintable = doc::unprintableCharacters(document);
    _sheet->showWarnings(warnings);
    return warnings.overflow;
}

// Makes up for a check that fell due while the view was hidden. It starts the timer and does not
// check directly, so the tab appears first; the flag stays set until showWarnings clears it.
void RibbonReportsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_checkWhenShown)
        _overflowCheck->start();
}

// Keeps the focus proxies pointing at the template field that has the focus. When the focus goes
// to anything else, or to nothing as when the window is left, the proxies are cleared, so a click
// on the background no longer leads back to the field.
void RibbonReportsView::followFocus(QWidget* now)
{
    auto* field = qobject_cast<TemplateFieldEdit*>(now);
    // A template field outside this view is ignored too, as the signal covers the whole
    // application.
    QWidget* proxy = field && isAncestorOf(field) ? field : nullptr;
    // All three need the proxy, because Qt gives a click's focus to the nearest parent that
    // accepts it, and which one that is depends on where the click fell.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(_sheetScroll),
                       static_cast<QWidget*>(_leftScroll)})
        if (w->focusProxy() != proxy)
            w->setFocusProxy(proxy);
}

// Runs proceed at once when everything fits, and otherwise hands it to the dialog. It may thus run
// after the caller has returned, so it has to hold copies of its data and check for itself that
// the view still exists.
void RibbonReportsView::confirmIfCut(const doc::Document& document,
                                     const RibbonReportsViewState::StudentData& student,
                                     const QString& confirmText, std::function<void()> proceed)
{
    const doc::Overflow overflow = showWarnings(document, student);
    // Only cut text leads to a question. Unfilled tags and unprintable characters are shown on the
    // sheet and do not hold up the output.
    if (!overflow.cut) {
        proceed();
        return;
    }
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("overflowConfirmDialog");
    spec.titleIcon = QStringLiteral("warning");
    spec.titleIconColor = Theme::amber;
    spec.title = QStringLiteral("Isi Dokumen Melebihi Satu Halaman");
    spec.lines = {
        QStringLiteral("Dokumen ini hanya satu halaman A4. Bagian berikut tidak muat dan akan terpotong:")};
    // Lists the beginnings or pieces measureOverflow reports, so the user can find what has to be
    // shortened.
    for (const QString& s : overflow.snippets)
        spec.lines << QStringLiteral("• ") + s;
    // The empty string puts a blank line between the list and the advice.
    spec.lines << QString()
               << QStringLiteral("Persingkat teks di Editor Word agar seluruh isi tercetak, atau lanjutkan "
                                 "dengan dokumen terpotong.");
    spec.cancelText = QStringLiteral("Batal, Perbaiki Teks");
    spec.confirmText = confirmText;
    spec.confirmColor = Theme::amber;
    ConfirmDialog::ask(spec, std::move(proceed), this);
}

// Takes everything the job needs from the state before any dialog opens, so the printed page, the
// job name and the register entry belong together even if the selection changes meanwhile.
void RibbonReportsView::triggerPrint()
{
    const RibbonReportsViewState::StudentData student = _state._getParsedStudentData();
    doc::Document document = _state._generatePdfForCurrentTemplate(student);
    // A hidden view opens no dialogs; the document built above is then dropped.
    if (!isVisible())
        return;
    const QString job = RibbonReportsViewState::printJobName(_state.selectedTemplate(), student.name);
    // Described now and not after printing, since it reads the type and the student from the
    // current state.
    const MadeDocument made = describeCurrent(student);
    QPointer<RibbonReportsView> self(this);
    // The document, name and description are captured by value because these locals may be gone
    // when the answer comes.
    confirmIfCut(document, student, QStringLiteral("Tetap Cetak"), [self, document, job, made] {
        if (self)
            self->print(document, job, made);
    });
}

// Tells three outcomes apart: a failure gives a notice, a finished print enters the letter in the
// register, and a dialog closed without printing does neither.
void RibbonReportsView::print(const doc::Document& document, const QString& jobName, const MadeDocument& made)
{
    QPointer<RibbonReportsView> self(this);
    // The dialog may keep the user busy for a while, and the view can be closed in that time,
    // hence the test of the guarded pointer before anything else is done.
    const PrintDialogRunner::Result result = PrintDialogRunner::printDocumentNative(this, document, jobName);
    if (!self)
        return;
    if (!result.ok())
        notify(PrintDialogRunner::printFailedNotice(result.error), NoticeBar::Kind::Failure, 4000);
    else if (result.printed)
        enterInRegister(made, LetterRegister::Method::Printer, {});
}

// Collects what the register needs to know about the document on the sheet. The method and file
// path are left open, because enterInRegister fills them in once it is known how the document was
// put out.
RibbonReportsView::MadeDocument
RibbonReportsView::describeCurrent(const RibbonReportsViewState::StudentData& student) const
{
    MadeDocument made;
    const QString key = _state.selectedTemplate();
    // The semester summary names no student; every other document is made for one.
    made.forStudent = key != QLatin1String("rekap_semester");
    // The entry stays unfilled here, and enterInRegister skips it by looking at the same flag.
    if (!made.forStudent)
        return made;
    const CounselorPrintService::Fields page = _state.pageFields(student);
    // Fetched once and used twice: to find the student and to add up the points for a warning
    // letter.
    const Json atRisk = _api.atRiskList();
    LetterRegister::NewDocument& e = made.entry;
    e.type = key;
    // Comes from the page's fields, so the register holds the letter number that stands on the
    // document.
    e.nomorSurat = page.value(QStringLiteral("nomor_surat"));
    // The stored students are read in place: the collection may hold thousands.
    const Json& students = _api.store().value("students");
    // If the store holds no array of students, an empty one is passed, and the at-risk list is
    // still there to search. The name and class together tell apart students who share a name.
    e.student = LetterRegister::findStudent(students.is_array() ? students : Json::array(), atRisk,
                                            student.name, student.className);
    // Has to follow the student lookup, because the points are totalled for the student found. The
    // stage is worked out from the letter number, the title and those points; other letters keep
    // the entry's initial stage.
    if (LetterRegister::isWarningLetter(key))
        e.spStage = LetterRegister::warningStageOf(e.nomorSurat, page.value(QStringLiteral("judul_surat")),
                                                   LetterRegister::totalPoints(atRisk, e.student));
    return made;
}

// The arguments are taken by value because the coroutine outlives the call: references to the
// caller's locals could be dangling after the wait.
QCoro::Task<void> RibbonReportsView::enterInRegister(MadeDocument made, LetterRegister::Method method,
                                                     QString filePath)
{
    if (!made.forStudent)
        co_return;
    QPointer<RibbonReportsView> self(this);
    OfflineStore& store = _api.store();
    made.entry.method = method;
    made.entry.filePath = filePath;
    // The new id is made with the existing register at hand as well as the time in milliseconds,
    // so it does not rest on the clock alone.
    const LetterRegister::Entry entry = LetterRegister::makeEntry(
        made.entry, LetterRegister::newId(store.letterRegister(), Clock::nowMillis()), Clock::now());
    const bool saved = co_await store.addLetterRegisterEntry(entry.toJson());
    if (!self)
        co_return;
    // Only a panel that has been opened before is updated; one that does not exist yet loads its
    // entries when showRegister makes it.
    if (_register)
        _register->refresh();
    // Only a failure is reported, as the print or the PDF itself has already succeeded by this
    // point.
    if (!saved)
        notify(QStringLiteral("Gagal menyimpan register surat: ") + store.lastWriteResult().error,
               NoticeBar::Kind::Failure, 4000);
}

// Same course as triggerPrint, with a file name in place of the job name.
void RibbonReportsView::triggerExportPdf()
{
    const RibbonReportsViewState::StudentData student = _state._getParsedStudentData();
    // Made from the same student data as the document, so the suggested file name fits its
    // contents.
    const QString baseName = RibbonReportsViewState::pdfBaseName(_state.selectedTemplate(), student.name);
    doc::Document document = _state._generatePdfForCurrentTemplate(student);
    if (!isVisible())
        return;
    const MadeDocument made = describeCurrent(student);
    QPointer<RibbonReportsView> self(this);
    // The name and the description travel with the document, so a change of selection while the
    // question is open does not affect the file.
    confirmIfCut(document, student, QStringLiteral("Tetap Simpan PDF"), [self, document, baseName, made] {
        if (self)
            self->savePdf(document, baseName, made);
    });
}

void RibbonReportsView::savePdf(const doc::Document& document, const QString& baseName,
                                const MadeDocument& made)
{
    const ExportService::Result result = ExportService::saveDocumentPdfNative(document, baseName);
    // The letter enters the register only after a successful save, together with the path of the
    // file, which a printed letter leaves empty.
    if (result.ok()) {
        notifyWithFolder(ExportService::pdfSavedNotice(result.path), result.folder);
        enterInRegister(made, LetterRegister::Method::Pdf, result.path);
    } else
        notify(ExportService::pdfFailedNotice(result.error), NoticeBar::Kind::Failure, 4000);
}

// Exports the cases straight from the service. The type and student selected in this view play no
// part, so there is no overflow check and no register entry.
void RibbonReportsView::triggerExportExcelCsv()
{
    const ExportService::Result result = ExportService::exportCasesCsv(_api);
    if (result.ok())
        notifyWithFolder(ExportService::csvExportedNotice(result.count, result.path), result.folder);
    else
        notify(ExportService::csvFailedNotice(result.error), NoticeBar::Kind::Neutral, 4000);
}

// ---------------------------------------------------------------------------------------------------------
// Notices

NoticeBar* RibbonReportsView::notices()
{
    // The window's bar sits beside the view's ancestors; a view on its own (tests, tools) gets its own.
    if (auto* bar = NoticeBar::nearest(parentWidget()))
        return bar;
    // Made on the first notice that finds no bar in the window, then kept for later ones. As a
    // child of the view it is deleted along with it.
    if (!_ownNotices)
        _ownNotices = new NoticeBar(this);
    return _ownNotices;
}

void RibbonReportsView::notify(const QString& text, NoticeBar::Kind kind, int durationMs)
{
    // A notice for a hidden view is dropped, not kept for later, so an operation that ends after
    // the user has left the tab stays silent.
    if (isVisible())
        notices()->showNotice(text, kind, durationMs);
}

void RibbonReportsView::notifyWithFolder(const QString& text, const QString& folder)
{
    // The folder is copied into the action, because the button may be pressed long after the
    // caller's string is gone.
    if (isVisible())
        notices()->showWithAction(text, NoticeBar::Kind::Success, ExportService::openFolderActionLabel(),
                                  [folder] { FileOpener::openFolder(folder); });
}
