/*
 * Builds the career tab with its four pages and keeps it in step with a state object and the
 * offline store. User input goes into the state; the state's signals come back to applyFilter(),
 * redrawCareer(), the page switch and the add dialog, which write the widgets. Changes of the data
 * arrive through onDataChanged(), which calls refresh() only if a collection read there has a new
 * revision. refresh() takes the assessments snapshot that both lists filter, so it has to run
 * before applyFilter(); the constructor therefore ends with it.
 */
#include "ribbon_career_assessment_view.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "add_assessment_dialog.h"
#include "assessment_panels.h"
#include "career_view_parts.h"
#include "views/profile/profile_requests.h"
#include "widgets/icons.h"
#include "widgets/json_list_model.h"
#include "widgets/profile_gestures.h"
#include "widgets/row_actions.h"
#include "widgets/spinner.h"

#include <algorithm>

#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace CareerRules;

using namespace CareerStyle;

namespace {

// Plain text is forced so that a text containing angle brackets is shown as written instead of
// being taken for rich text. An empty objectName leaves the label unnamed.
QLabel* label(const QString& text, const QString& style, QWidget* parent, const QString& objectName = {})
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

QWidget* panelFrame(const QString& objectName, QWidget* parent, const QString& background = QStringLiteral("white"),
                    const QString& border = QStringLiteral("#E2E8F0"))
{
    // The style sheet selects by object name, so background and border stay on the frame and do
    // not spread to the widgets inside it. The name must therefore be the one set here.
    // WA_StyledBackground makes the plain widget paint what the style sheet says.
    auto* w = new QWidget(parent);
    w->setObjectName(objectName);
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"
                                    "#%1 QLabel { background: transparent; border: none; }")
                         .arg(objectName, background, border));
    return w;
}

// What refresh() reads, as revisions.
std::vector<quint64> readRevisions(const OfflineStore& store)
{
    // The vectors are compared as a whole, so the order has to stay the same between calls. If
    // refresh() comes to read another collection, its name belongs here too; otherwise a change of
    // that collection alone would not redraw the tab.
    return {store.revision("assessments"), store.revision("classes"), store.revision("students")};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

RibbonCareerAssessmentView::RibbonCareerAssessmentView(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("ribbonCareerAssessmentView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ribbonCareerAssessmentView { background: %1; }").arg(Theme::page.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(buildHeader());
    layout->addWidget(buildToolRow());
    // The pages are made inside the stack that holds them, so none is moved, and styled again, when added.
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("careerPages"));
    _pages->addWidget(buildVakPage());
    _pages->addWidget(buildRiasecPage());
    _pages->addWidget(buildTrackingPage());
    _pages->addWidget(buildCareerPage());
    layout->addWidget(_pages, 1);

    // The tab bar and the state feed each other, and the round ends by itself. If the state goes
    // from 0 to 1, setCurrentIndex(1) makes the bar report 1 back to switchSubTab(); should the
    // state signal again, the bar is already at 1 and stays silent. Tabs and pages share one
    // numbering, so both must be added in the same order.
    connect(&_state, &RibbonCareerAssessmentViewState::subTabChanged, this, [this](int index) {
        _tabs->setCurrentIndex(index);
        _pages->setCurrentIndex(index);
    });
    // The state is connected only after all pages are built: these slots use the list models, the
    // combo boxes and the report widgets without checking that they exist.
    connect(&_state, &RibbonCareerAssessmentViewState::filterChanged, this, &RibbonCareerAssessmentView::applyFilter);
    connect(&_state, &RibbonCareerAssessmentViewState::dialogRequested, this,
            &RibbonCareerAssessmentView::_showAddAssessmentDialog);
    connect(&_state, &RibbonCareerAssessmentViewState::changed, this, &RibbonCareerAssessmentView::redrawCareer);
    connect(&api, &ApiService::changed, this, &RibbonCareerAssessmentView::onDataChanged);
    refresh();
}

QWidget* RibbonCareerAssessmentView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(header);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #EDE9FE; border-radius: 10px;"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("psychology"), CareerColors::violet, 26));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("Pilar 5: Asesmen Diagnostik & Peminatan Karir Siswa"),
                           QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(Theme::text.name()), header,
                           QStringLiteral("careerTitle")));
    texts->addWidget(label(QStringLiteral("Pemetaan modalitas belajar VAK, kepribadian minat Holland RIASEC, dan orientasi "
                                          "karir masa depan."),
                           QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()), header));
    row->addLayout(texts, 1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 18),
                                QStringLiteral("Input Asesmen Siswa (Deteksi Otomatis)"), header);
    add->setObjectName(QStringLiteral("careerAddAssessment"));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                      " padding: 9px 16px; font-weight: 700; }"
                                      "QPushButton:hover { background: %2; }")
                           .arg(Theme::purple.name(), Theme::darkPurple.name()));
    // The click only tells the state. The dialog is opened by _showAddAssessmentDialog(), which
    // hangs on the state's dialogRequested signal.
    connect(add, &QPushButton::clicked, this, [this] { _state.openDiagnosticFormDialog(); });
    row->addWidget(add);
    return header;
}

QWidget* RibbonCareerAssessmentView::buildToolRow()
{
    auto* tools = new QWidget(this);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    _tabs = new QTabBar(tools);
    _tabs->setObjectName(QStringLiteral("careerTabs"));
    _tabs->setDrawBase(false);
    _tabs->setExpanding(false);
    _tabs->setElideMode(Qt::ElideNone);
    // The order gives the indexes used elsewhere: 0 is the VAK page and 1 the RIASEC page in
    // showAssessment(), and the pages are added to the stack in this same order.
    for (const char* t : {"Gaya Belajar (VAK)", "Minat Karir (RIASEC)", "Pelacakan Pasca-Lulus (BMW)", "Konseling Karir AI"})
        _tabs->addTab(QString::fromUtf8(t));
    _tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 8px 14px;"
                                        " font-weight: 600; border: none; border-bottom: 3px solid transparent; }"
                                        "QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; font-weight: 700; }"
                                        "QTabBar::tab:hover:!selected { color: %3; }")
                             .arg(Theme::grey.name(), Theme::purple.name(), Theme::text.name()));
    // Connected after the tabs are added, because the first addTab() already makes tab 0 current
    // and would report it to the state during construction.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { _state.switchSubTab(index); });
    row->addWidget(_tabs);
    row->addStretch(1);

    const QString fieldStyle = QStringLiteral("border: 1px solid #CBD5E1; border-radius: 6px; background: white;"
                                              " padding: 4px 8px; font-size: 12px;");
    _classBox = new QComboBox(tools);
    _classBox->setObjectName(QStringLiteral("careerClassFilter"));
    // A fixed width: a long class name is cut in the closed box (its tooltip and the opened list show it
    // whole) instead of widening the box until the sub-tabs beside it are clipped.
    _classBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _classBox->setMinimumContentsLength(12);
    _classBox->setFixedWidth(170);
    _classBox->setMinimumHeight(32);
    // textActivated comes only from a choice of the user. Code that sets the index, as refresh()
    // and showAssessment() do, has to pass the filter to the state itself.
    connect(_classBox, &QComboBox::textActivated, this, [this](const QString& c) { _state.setClassFilter(c); });
    // This signal, unlike the one above, also follows changes made by code, so the tooltip matches
    // the closed box. refresh() blocks it while it refills the box and sets the tooltip by hand.
    connect(_classBox, &QComboBox::currentIndexChanged, this,
            [this](int) { _classBox->setToolTip(_classBox->currentText()); });
    row->addWidget(_classBox);
    _search = new QLineEdit(tools);
    _search->setObjectName(QStringLiteral("careerSearch"));
    _search->setPlaceholderText(QStringLiteral("Cari nama siswa..."));
    _search->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 16), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    _search->setFixedWidth(230);
    _search->setMinimumHeight(32);
    _search->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle));
    // textChanged also fires when code changes the text; showAssessment() uses this to reset the
    // search in the state by clearing the field.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& t) { _state.setAssessmentSearch(t); });
    row->addWidget(_search);
    return tools;
}

// Builds the same panel for either kind. The three references below (count, stack, model) stand
// for the members of the chosen kind, so assigning to them fills those members. applyFilter() uses
// both sets, so the function has to run once with true and once with false before the first
// refresh().
QWidget* RibbonCareerAssessmentView::buildListPanel(bool vak, QWidget* parent)
{
    const QString name = vak ? QStringLiteral("vakListPanel") : QStringLiteral("riasecListPanel");
    auto* panel = panelFrame(name, parent);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(1, 10, 1, 4);
    col->setSpacing(6);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 0, 16, 0);
    header->addWidget(label(vak ? QStringLiteral("Daftar Hasil Asesmen Gaya Belajar Siswa")
                                : QStringLiteral("Profil Peminatan Holland RIASEC Siswa"),
                            QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::text.name()), panel),
                      1);
    QLabel*& count = vak ? _vakCount : _riasecCount;
    count = label(QString(), QStringLiteral("font-size: 11px; font-weight: 700; color: %1; background: #F3E8FF;"
                                            " border-radius: 9px; padding: 2px 10px;")
                                 .arg(Theme::purple.name()),
                  panel, vak ? QStringLiteral("vakCount") : QStringLiteral("riasecCount"));
    header->addWidget(count);
    col->addLayout(header);
    auto* rule = new QFrame(panel);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #F1F5F9; border: none;"));
    col->addWidget(rule);

    QStackedWidget*& stack = vak ? _vakStack : _riasecStack;
    stack = new QStackedWidget(panel);
    JsonListModel*& model = vak ? _vakModel : _riasecModel;
    // Setting a model or a delegate on a view does not hand over ownership, so each gets a parent
    // of its own: the tab for the model, the list for the delegate.
    model = new JsonListModel(this);
    auto* list = new QListView(stack);
    list->setObjectName(vak ? QStringLiteral("vakList") : QStringLiteral("riasecList"));
    list->setModel(model);
    list->setItemDelegate(new AssessmentRowDelegate(vak, list));
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    // Rows are never selected; only the current index marks one. The delegate shows it as a purple
    // bar while the list has the focus.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));
    // A double click on a row, Enter or Ctrl+Return opens the profile of the assessed student.
    const auto openProfile = [model](const QModelIndex& index) { ProfileRequests::openRecord(model->record(index.row())); };
    // The index counts the rows left by the filter, which is why the record is taken from the
    // model and not from the assessments snapshot. openProfile captures model by value, so it
    // holds the pointer itself and not the local reference, and can be called after this function
    // has returned.
    RowActions::attach(list, {.activate = openProfile,
                              .describe = [vak](const QModelIndex& index) {
                                  return AssessmentRowDelegate::describe(index, vak);
                              }});
    ProfileGestures::attach(list, openProfile);

    auto* empty = new QWidget(stack);
    empty->setObjectName(vak ? QStringLiteral("vakEmpty") : QStringLiteral("riasecEmpty"));
    auto* ecol = new QVBoxLayout(empty);
    ecol->addStretch(1);
    auto* eicon = new QLabel(empty);
    eicon->setAlignment(Qt::AlignCenter);
    eicon->setPixmap(Icons::pixmap(vak ? QStringLiteral("visibility") : QStringLiteral("explore"), QColor(0xCB, 0xD5, 0xE1), 40));
    ecol->addWidget(eicon);
    auto* etitle = label(vak ? QStringLiteral("Belum ada data asesmen gaya belajar.") : QStringLiteral("Belum ada data asesmen RIASEC."),
                         QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(slate.name()), empty);
    etitle->setAlignment(Qt::AlignCenter);
    ecol->addWidget(etitle);
    auto* ebody = label(vak ? QStringLiteral("Klik tombol \"+ Input Asesmen Siswa (Deteksi Otomatis)\" untuk memulai pemetaan VAK.")
                            : QStringLiteral("Lakukan penginputan asesmen untuk memetakan rumpun karir siswa."),
                        QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()), empty);
    ebody->setAlignment(Qt::AlignCenter);
    ebody->setWordWrap(true);
    ecol->addWidget(ebody);
    ecol->addStretch(1);

    // The list has to be page 0 and the empty notice page 1: applyFilter() switches by these
    // numbers.
    stack->addWidget(list);
    stack->addWidget(empty);
    col->addWidget(stack, 1);
    return panel;
}

QWidget* RibbonCareerAssessmentView::buildVakPage()
{
    auto* page = new QWidget(_pages);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    // The order has to match the result of vakCards(): refresh() gives the figure at index i to
    // the card at index i. Swapping two entries here alone would put a count under the wrong
    // learning style.
    const struct {
        const char* name;
        QColor color;
        const char* icon;
        const char* title;
        const char* text;
    } specs[] = {
        {"vakCardVisual", Theme::blue, "visibility", "Visual Learner", "Mengingat lewat gambar, diagram, dan warna."},
        {"vakCardAuditori", Theme::green, "hearing", "Auditori Learner", "Mengingat lewat penjelasan lisan dan diskusi."},
        {"vakCardKinestetik", amber, "directions_run", "Kinestetik Learner", "Mengingat lewat gerak, praktik, dan simulasi."},
    };
    for (int i = 0; i < 3; ++i) {
        _vakCards[i] = new InfoCard(QString::fromLatin1(specs[i].name), specs[i].color, QString::fromLatin1(specs[i].icon),
                                    true, QString::fromUtf8(specs[i].title), QString::fromUtf8(specs[i].text), page);
        cards->addWidget(_vakCards[i], 1);
    }
    col->addLayout(cards);
    col->addWidget(buildListPanel(true, page), 1);
    return page;
}

QWidget* RibbonCareerAssessmentView::buildRiasecPage()
{
    auto* page = new QWidget(_pages);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(10);
    // The letter serves twice, as the badge drawn on the card and as the end of its object name,
    // which gives riasecCardR for the first one.
    const struct {
        const char* letter;
        const char* name;
        const char* text;
        QColor color;
    } specs[] = {
        {"R", "Realistic", "Praktik & Mekanik", Theme::red},
        {"I", "Investigative", "Analitis & Sains", Theme::blue},
        {"A", "Artistic", "Kreatif & Seni", CareerColors::violet},
        {"S", "Social", "Menolong & Edukasi", Theme::green},
        {"E", "Enterprising", "Bisnis & Pemimpin", amber},
        {"C", "Conventional", "Data & Prosedural", Theme::grey},
    };
    for (const auto& s : specs) {
        auto* card = new InfoCard(QStringLiteral("riasecCard") + QLatin1String(s.letter), s.color, QLatin1String(s.letter),
                                  false, QLatin1String(s.name), QString::fromUtf8(s.text), page);
        // Six cards share the row, so they need at least 6 * 120 plus five gaps of 10, or 770
        // pixels. At 120 wide a card has 39 pixels left for its text, and the title is elided.
        card->setMinimumWidth(120);
        cards->addWidget(card, 1);
    }
    col->addLayout(cards);
    col->addWidget(buildListPanel(false, page), 1);
    return page;
}

// No member points to the widgets of this page, so what it shows is settled here once and
// refresh() leaves it alone.
QWidget* RibbonCareerAssessmentView::buildTrackingPage()
{
    auto* page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("trackingPage"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    const struct {
        const char* name;
        const char* icon;
        QColor color;
        const char* title;
        const char* text;
        const char* figure;
    } specs[] = {
        {"trackingWork", "work", Theme::blue, "Bekerja (B)", "Siswa memilih langsung memasuki dunia kerja/industri.", "28 Siswa"},
        {"trackingStudy", "school", Theme::green, "Melanjutkan (M)", "Siswa memilih studi lanjut ke SMA/SMK/Perguruan Tinggi.",
         "184 Siswa"},
        {"trackingBusiness", "storefront", amber, "Wirausaha (W)", "Siswa memilih merintis usaha mandiri atau keluarga.",
         "14 Siswa"},
    };
    for (const auto& s : specs) {
        auto* card = new InfoCard(QLatin1String(s.name), s.color, QLatin1String(s.icon), true, QString::fromUtf8(s.title),
                                  QString::fromUtf8(s.text), page);
        // Replaces the minimum of 84 from the card's constructor. Since the card's vertical policy
        // is fixed, this is also the height it gets.
        card->setMinimumHeight(96);
        card->setFigure(QString::fromUtf8(s.figure));
        cards->addWidget(card, 1);
    }
    col->addLayout(cards);

    auto* box = panelFrame(QStringLiteral("trackingMatrix"), page);
    auto* bcol = new QVBoxLayout(box);
    bcol->setContentsMargins(18, 16, 18, 16);
    bcol->setSpacing(10);
    auto* titleRow = new QHBoxLayout();
    auto* ticon = new QLabel(box);
    ticon->setPixmap(Icons::pixmap(QStringLiteral("route"), Theme::purple, 20));
    titleRow->addWidget(ticon);
    titleRow->addWidget(label(QStringLiteral("Matriks Rencana Jalur Karir Lanjutan (Tingkat Akhir)"),
                              QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::text.name()), box),
                        1);
    bcol->addLayout(titleRow);
    auto* text = label(QStringLiteral("Fitur ini mencatat pilihan komitmen siswa kelas 9 untuk persiapan pendaftaran PPDB / "
                                      "sekolah lanjutan secara terintegrasi dengan portal Tarvo Siswa Android & Web."),
                       QStringLiteral("font-size: 12px; color: %1;").arg(slate.name()), box);
    text->setWordWrap(true);
    bcol->addWidget(text);
    auto* note = new QWidget(box);
    note->setObjectName(QStringLiteral("trackingNote"));
    note->setAttribute(Qt::WA_StyledBackground, true);
    note->setStyleSheet(QStringLiteral("#trackingNote { background: #EFF6FF; border: 1px solid #BFDBFE; border-radius: 8px; }"));
    auto* nrow = new QHBoxLayout(note);
    nrow->setContentsMargins(12, 10, 12, 10);
    auto* nicon = new QLabel(note);
    nicon->setPixmap(Icons::pixmap(QStringLiteral("info"), Theme::blue, 18));
    nrow->addWidget(nicon, 0, Qt::AlignTop);
    auto* ntext = label(QStringLiteral("Siswa dapat mengisi kuesioner minat karir mandiri melalui aplikasi Tarvo Siswa Android. "
                                       "Data jawaban otomatis tersinkronisasi ke basis data konselor."),
                        QStringLiteral("font-size: 12px; color: #1E40AF; background: transparent;"), note);
    ntext->setWordWrap(true);
    nrow->addWidget(ntext, 1);
    bcol->addWidget(note);
    col->addWidget(box);
    // Takes up the spare height, so that the cards and the box stay together at the top of the
    // page.
    col->addStretch(1);
    return page;
}

// The page scrolls because the report field alone asks for 420 pixels of height. The content
// follows the width of the viewport, so long texts wrap and no horizontal bar is needed. What this
// function leaves open (the button's caption and icon, whether the report is shown) is filled in
// by redrawCareer().
QWidget* RibbonCareerAssessmentView::buildCareerPage()
{
    auto* scroll = new QScrollArea(_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("careerPage"));
    page->setStyleSheet(QStringLiteral("#careerPage { background: %1; }").arg(Theme::page.name()));
    scroll->setWidget(page);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(12);

    auto* banner = new QWidget(page);
    banner->setObjectName(QStringLiteral("careerBanner"));
    banner->setAttribute(Qt::WA_StyledBackground, true);
    banner->setStyleSheet(QStringLiteral("#careerBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1,"
                                         " stop:1 %2); border-radius: 12px; } #careerBanner QLabel { color: white;"
                                         " background: transparent; }")
                              .arg(Theme::darkPurple.name(), CareerColors::indigo.name()));
    auto* brow = new QHBoxLayout(banner);
    brow->setContentsMargins(18, 14, 18, 14);
    brow->setSpacing(14);
    auto* bicon = new QLabel(banner);
    bicon->setPixmap(Icons::pixmap(QStringLiteral("auto_awesome"), Qt::white, 30));
    brow->addWidget(bicon);
    auto* btexts = new QVBoxLayout();
    btexts->setSpacing(3);
    btexts->addWidget(label(QStringLiteral("Asisten Pintar Bimbingan Karir & Studi Lanjut Berbasis AI"),
                            QStringLiteral("font-size: 16px; font-weight: 700;"), banner));
    auto* bline = label(QStringLiteral("Menghasilkan rekomendasi studi, strategi mediasi orang tua, dan pertanyaan reflektif "
                                       "konseling dengan menganalisis modalitas VAK dan profil RIASEC siswa."),
                        QStringLiteral("font-size: 12px; color: rgba(255,255,255,0.88);"), banner);
    bline->setWordWrap(true);
    btexts->addWidget(bline);
    brow->addLayout(btexts, 1);
    col->addWidget(banner);

    auto* form = panelFrame(QStringLiteral("careerForm"), page);
    auto* fcol = new QVBoxLayout(form);
    fcol->setContentsMargins(18, 14, 18, 16);
    fcol->setSpacing(10);
    fcol->addWidget(label(QStringLiteral("Formulir Konsultasi Karir AI"),
                          QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::text.name()), form));
    auto* fields = new QHBoxLayout();
    fields->setSpacing(16);
    const QString captionStyle = QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(slate.name());
    auto* studentCol = new QVBoxLayout();
    studentCol->setSpacing(4);
    studentCol->addWidget(label(QStringLiteral("Pilih Siswa:"), captionStyle, form));
    _careerStudents = new StudentLabelModel(this);
    _studentBox = new QComboBox(form);
    _studentBox->setObjectName(QStringLiteral("careerStudent"));
    makeLargeComboFast(_studentBox, 24);
    _studentBox->setModel(_careerStudents);
    _studentBox->setMinimumHeight(32);
    // activated comes only from a choice of the user, so when redrawCareer() moves the box to the
    // student held by the state, nothing is written back. A row without a student gives null and
    // leaves the earlier choice standing.
    connect(_studentBox, &QComboBox::activated, this, [this](int row) {
        if (const Json* s = _careerStudents->student(row))
            _state.setCareerStudent(*s);
    });
    studentCol->addWidget(_studentBox);
    fields->addLayout(studentCol, 4);
    auto* dilemmaCol = new QVBoxLayout();
    dilemmaCol->setSpacing(4);
    dilemmaCol->addWidget(label(QStringLiteral("Fokus Isu / Dilema Karir:"), captionStyle, form));
    _dilemmaBox = new QComboBox(form);
    _dilemmaBox->setObjectName(QStringLiteral("careerDilemma"));
    _dilemmaBox->addItems(dilemmas());
    _dilemmaBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _dilemmaBox->setMinimumContentsLength(30);
    _dilemmaBox->setMinimumHeight(32);
    // As with the student, only a choice made by the user reaches the state; setCurrentText() in
    // redrawCareer() does not come back through here.
    connect(_dilemmaBox, &QComboBox::textActivated, this, [this](const QString& d) { _state.setCareerDilemma(d); });
    dilemmaCol->addWidget(_dilemmaBox);
    fields->addLayout(dilemmaCol, 6);
    fcol->addLayout(fields);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    _analyze = new QPushButton(form);
    _analyze->setObjectName(QStringLiteral("careerAnalyze"));
    _analyze->setCursor(Qt::PointingHandCursor);
    _analyze->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                           " padding: 9px 18px; font-weight: 700; }"
                                           "QPushButton:hover { background: %2; }"
                                           "QPushButton:disabled { background: #A5B4FC; color: white; }")
                                .arg(CareerColors::indigo.name(), CareerColors::indigo.darker(115).name()));
    // The state is handed a function instead of the list, so the assessments are read when it
    // calls that function and not at the click. The function captures the address of the service
    // and not this view, so the service has to live until the call.
    connect(_analyze, &QPushButton::clicked, this, [this] {
        _state.analyze([api = &_api] { return api->assessmentsList(); });
    });
    actions->addWidget(_analyze);
    _copy = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Theme::purple, 16),
                            QStringLiteral("Salin Hasil Konseling"), form);
    _copy->setObjectName(QStringLiteral("careerCopy"));
    _copy->setCursor(Qt::PointingHandCursor);
    _copy->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                        " border-radius: 8px; padding: 8px 16px; font-weight: 600; }"
                                        "QPushButton:hover { background: #F3E8FF; }")
                             .arg(Theme::purple.name()));
    connect(_copy, &QPushButton::clicked, this, &RibbonCareerAssessmentView::copyReport);
    actions->addWidget(_copy);
    actions->addStretch(1);
    fcol->addLayout(actions);
    col->addWidget(form);

    // The card gets its visibility from redrawCareer(), which the constructor reaches through
    // refresh(); without a report it is therefore hidden from the start.
    _reportCard = panelFrame(QStringLiteral("careerReportCard"), page, QStringLiteral("white"), QStringLiteral("#DDD6FE"));
    auto* rcol = new QVBoxLayout(_reportCard);
    rcol->setContentsMargins(18, 14, 18, 14);
    rcol->setSpacing(8);
    auto* rtitle = new QHBoxLayout();
    auto* ricon = new QLabel(_reportCard);
    ricon->setPixmap(Icons::pixmap(QStringLiteral("insights"), CareerColors::violet, 20));
    rtitle->addWidget(ricon);
    rtitle->addWidget(label(QStringLiteral("Hasil Analisis & Panduan Bimbingan Karir Siswa"),
                            QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::text.name()),
                            _reportCard),
                      1);
    rcol->addLayout(rtitle);
    _reportText = new QPlainTextEdit(_reportCard);
    _reportText->setObjectName(QStringLiteral("careerReportText"));
    _reportText->setReadOnly(true);
    // Has to follow setReadOnly(), which sets the interaction flags anew and would leave selection
    // by mouse only.
    _reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _reportText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    _reportText->setMinimumHeight(420);
    _reportText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FAF5FF; border: 1px solid #EDE9FE;"
                                              " border-radius: 8px; padding: 8px; font-size: 12px; color: %1;"
                                              " font-family: 'DejaVu Sans Mono', 'Consolas', monospace; }")
                                   .arg(Theme::text.name()));
    rcol->addWidget(_reportText);
    col->addWidget(_reportCard);
    col->addStretch(1);

    // Only set up here; redrawCareer() starts and stops it along with the analysis. Steps of 30
    // degrees every 80 ms make a full turn in 12 steps, a little under a second, and after 330 the
    // angle returns to 0.
    _spin = new QTimer(this);
    _spin->setInterval(80);
    connect(_spin, &QTimer::timeout, this, [this] {
        _spinAngle = (_spinAngle + 30) % 360;
        _analyze->setIcon(QIcon(Spinner::pixmap(_spinAngle, Qt::white, 16)));
    });
    return scroll;
}

// The service also reports changes that do not concern this tab, and those end here. If the last
// refresh() read the revisions 4, 2 and 9 and a student is saved, the store now gives 4, 2 and 10,
// the vectors differ and everything is read again.
void RibbonCareerAssessmentView::onDataChanged()
{
    if (readRevisions(_api.store()) != _readFrom)
        refresh();
}

void RibbonCareerAssessmentView::refresh()
{
    // Taken before the data. Should the store change between the two, the remembered revisions are
    // the older ones and the next signal leads to another refresh; the other way round that change
    // could be missed.
    _readFrom = readRevisions(_api.store());
    _assessments = _api.store().snapshot("assessments");
    const auto cards = vakCards(*_assessments);
    for (int i = 0; i < 3; ++i)
        _vakCards[i]->setFigure(vakCardFigure(cards[size_t(i)]));

    const QStringList options = classOptions(_api.classesList());
    // The box is refilled only if the classes differ, so a refresh caused by assessments or
    // students leaves it untouched.
    if (options != _classOptions) {
        _classOptions = options;
        // clear() and addItems() move the current index several times. Blocked, these steps are
        // not reported, and the tooltip is set once below when the final index stands.
        const QSignalBlocker block(_classBox);
        _classBox->clear();
        _classBox->addItems(options);
        // A class that is gone from the list is no filter any more: show all rather than nothing.
        const int at = options.indexOf(_state.classFilter());
        _classBox->setCurrentIndex(at < 0 ? 0 : at);
        _classBox->setToolTip(_classBox->currentText());
        int widest = 0;
        for (const QString& option : options)
            widest = std::max(widest, _classBox->fontMetrics().horizontalAdvance(option));
        // The opened list may be wider than the box, which is fixed at 170. A widest name of 300
        // gives a list of at least 340; one of 460 would give 500 and is held at 480.
        _classBox->view()->setMinimumWidth(std::min(widest + 40, 480));
        if (at < 0)
            _state.setClassFilter(options.first());
    }

    // The store's shared snapshot: unchanged students cost nothing here.
    _careerStudents->setSnapshot(_api.store().snapshot("students"));
    // The model takes the new list first, because both this call and redrawCareer() work on the
    // students it holds.
    _state.offerStudents(_careerStudents->students());
    applyFilter();
    redrawCareer();
}

// Brings one assessment into view, whatever tab and filters were set before. The ordinal is a
// position in the whole assessments snapshot, not a row of a list, so refresh() runs first and the
// range is checked against the snapshot it took. An ordinal outside the range leaves the filters
// and the tab as they were.
void RibbonCareerAssessmentView::showAssessment(int ordinal)
{
    refresh();
    if (ordinal < 0 || size_t(ordinal) >= _assessments->size())
        return;
    // A copy, so that the search for the row below does not depend on the snapshot while the
    // filter calls in between run their signals.
    const Json record = (*_assessments)[size_t(ordinal)];
    const bool vak = CareerRules::isVakRecord(record);
    // The record shows whatever the filters were.
    _search->clear();
    // Setting the index from code does not trigger textActivated, so the state is told separately
    // in the next step.
    _classBox->setCurrentIndex(0);
    _state.setClassFilter(QString::fromLatin1(kAllClasses));
    // Called directly so that both models hold the unfiltered rows before the search below,
    // without counting on a signal from the state.
    applyFilter();
    // The page has to be in front before the list is given the focus further down; a widget on a
    // hidden page cannot take it at once.
    _state.switchSubTab(vak ? 0 : 1);
    JsonListModel* model = vak ? _vakModel : _riasecModel;
    auto* list = findChild<QListView*>(vak ? QStringLiteral("vakList") : QStringLiteral("riasecList"));
    // The row is found by comparing whole records, since the list is split by kind and its rows do
    // not match the ordinal. Of several equal records the first is taken; if none matches, the
    // page is shown without a current row.
    for (int row = 0; list && row < model->rowCount(); ++row)
        if (model->record(row) == record) {
            const QModelIndex index = model->index(row);
            list->setCurrentIndex(index);
            list->scrollTo(index, QAbstractItemView::PositionAtCenter);
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// Fills both lists from the one snapshot, whichever tab is in front, so changing the tab needs no
// new filtering. The last argument of filterRecords() picks the kind. The counts are those of the
// rows that passed the filter, not of all saved assessments, and a list without rows gives way to
// its notice page.
void RibbonCareerAssessmentView::applyFilter()
{
    const QString& search = _state.assessmentSearch();
    const QString& klass = _state.classFilter();
    _vakModel->setRows(_assessments, filterRecords(*_assessments, search, klass, true));
    _riasecModel->setRows(_assessments, filterRecords(*_assessments, search, klass, false));
    _vakCount->setText(QString::number(_vakModel->rowCount()) + QStringLiteral(" siswa terpetakan"));
    _riasecCount->setText(QString::number(_riasecModel->rowCount()) + QStringLiteral(" siswa dianalisis"));
    _vakStack->setCurrentIndex(_vakModel->rowCount() == 0 ? 1 : 0);
    _riasecStack->setCurrentIndex(_riasecModel->rowCount() == 0 ? 1 : 0);
}

// Copies the state into the widgets of the career page. It runs on each change the state reports
// and at the end of refresh(), so every part first compares what is shown with what should be
// shown and writes only a difference.
void RibbonCareerAssessmentView::redrawCareer()
{
    // Stays -1 if no student is chosen or the chosen one is no longer in the list; the box then
    // shows no selection, while the state keeps its choice.
    int row = -1;
    if (const auto& chosen = _state.careerStudent()) {
        const Json& list = _careerStudents->students();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == *chosen) {
                row = int(i);
                break;
            }
        }
        // After a sync the same student comes back as a new record: keep the choice by id.
        const Json* id = json::lookup(*chosen, "id");
        // Runs only if no equal record was found. If the chosen student has id 7 and class 9A and
        // the list now has id 7 with class 9B, the records differ but the ids match, and the newer
        // record becomes the choice. A missing or null id is left out, because two students
        // without an id would otherwise count as the same one.
        for (size_t i = 0; row < 0 && id && !id->is_null() && i < list.size(); ++i) {
            const Json* other = json::lookup(list[i], "id");
            if (other && *other == *id) {
                _state.setCareerStudent(list[i]); // redraws again, now with an equal record
                // The nested call has already drawn the page. Going on would also use chosen and
                // id, which may refer to the record that was just replaced.
                return;
            }
        }
    }
    if (_studentBox->currentIndex() != row)
        _studentBox->setCurrentIndex(row);
    if (_dilemmaBox->currentText() != _state.careerDilemma())
        _dilemmaBox->setCurrentText(_state.careerDilemma());

    // The button changes only when the composing state does: a new icon relays out the whole form.
    const bool busy = _state.isAnalyzing();
    // The empty caption marks the first run: the button was made without a text and needs one even
    // though the busy state has not changed yet.
    if (busy != _shownBusy || _analyze->text().isEmpty()) {
        _shownBusy = busy;
        _analyze->setEnabled(!busy);
        _analyze->setText(busy ? QStringLiteral("Menganalisis Pola Kepribadian...")
                               : QStringLiteral("Analisis Rekomendasi Karir AI"));
        if (busy) {
            _spin->start();
            // The first icon is set here because the timer fires only after its first interval;
            // until then the button would keep the idle icon.
            _analyze->setIcon(QIcon(Spinner::pixmap(_spinAngle, Qt::white, 16)));
        } else {
            _spin->stop();
            _analyze->setIcon(Icons::icon(QStringLiteral("auto_awesome"), Qt::white, 16));
        }
    }
    const auto& report = _state.careerReport();
    _copy->setVisible(report.has_value());
    _reportCard->setVisible(report.has_value());
    // Setting the text resets cursor, selection and scroll position, so an unchanged report is
    // left alone and the reader keeps the place while other parts are redrawn.
    if (report && _reportText->toPlainText() != *report)
        _reportText->setPlainText(*report);
}

// Keeps to one dialog at a time: a second request brings the open one to the front. The dialog is
// deleted when it closes, and the check of _dialog relies on the pointer being null again after
// that.
void RibbonCareerAssessmentView::_showAddAssessmentDialog()
{
    if (_dialog) {
        _dialog->raise();
        return;
    }
    // The students as they are now.
    _careerStudents->setSnapshot(_api.store().snapshot("students"));
    // The dialog gets the same snapshot the student box now shows, shared and not copied. Both
    // were brought up to date just before, so a student added since the last refresh can be
    // chosen.
    auto* dialog = new AddAssessmentDialog(_api, _careerStudents->snapshot(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Only the notice is passed on here. The lists follow by way of the service's changed signal
    // and onDataChanged().
    connect(dialog, &AddAssessmentDialog::saved, this,
            [this](const QString& notice) { emit noticeRequested(notice, NoticeBar::Kind::Success, 4000); });
    _dialog = dialog;
    // open() returns at once and runs no event loop of its own, so connections and attributes have
    // to be in place before it.
    dialog->open();
}

// Returns the list the student model holds, as of the last refresh() or opening of the dialog, and
// does not read the store again. The shared pointer keeps that list alive for the caller even
// after the model takes a newer one.
std::shared_ptr<const Json> RibbonCareerAssessmentView::studentsSnapshot() const
{
    return _careerStudents->snapshot();
}

// Copies the report held by the state, not the text of the field, so a selection made there has no
// influence. Without a report the clipboard is left as it is and no notice is sent.
void RibbonCareerAssessmentView::copyReport()
{
    const auto& report = _state.careerReport();
    if (!report)
        return;
    QGuiApplication::clipboard()->setText(*report);
    emit noticeRequested(QStringLiteral("Rekomendasi karir berhasil disalin ke papan klip."), NoticeBar::Kind::Success, 4000);
}
