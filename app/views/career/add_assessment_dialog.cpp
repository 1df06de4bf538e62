/*
 * Builds the assessment dialog and the list model behind its student drop-down. The model shares
 * one read-only snapshot of the records, and its row numbers are also the positions the search
 * matcher works with and the rows save() reads. The pages of _body, the ids of the mode buttons
 * and the Mode values use the same numbers, so a click goes straight through setMode() to its
 * page. Answers reach the recommendation box by signal; save() collects the result of the active
 * page, waits for the API and then closes the dialog.
 */
#include "add_assessment_dialog.h"

#include "services/content/student_matching.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "assessment_panels.h"
#include "ribbon_career_view_state.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/student_filter_combo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Null is turned into an empty array, so _students is never null and the other methods can
// dereference it without a check. The comparisons go from cheap to costly: first the two pointers,
// then the contents of the lists.
void StudentLabelModel::setSnapshot(std::shared_ptr<const Json> students)
{
    if (!students)
        students = std::make_shared<const Json>(Json::array());
    if (students == _students)
        return;
    if (*students == *_students) {
        // A newer copy of the same rows: nothing to tell the views, and the old copy can go.
        _students = std::move(students);
        return;
    }
    // The swap has to happen between these two calls: attached views drop their old indexes and
    // read the row count again because the reset is announced.
    beginResetModel();
    _students = std::move(students);
    endResetModel();
}

// The pointer leads into the current snapshot and is good only while that snapshot lives. Row -1,
// which a combo box reports when nothing is selected, and rows past the end give nullptr.
const Json* StudentLabelModel::student(int row) const
{
    if (row < 0 || size_t(row) >= _students->size())
        return nullptr;
    return &(*_students)[size_t(row)];
}

// The list is flat: only the invisible root has rows, so a valid parent has to answer 0.
int StudentLabelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_students->size());
}

// An invalid index has row -1, so student() answers nullptr and the result is an empty QVariant.
// The edit role carries the same label because an editable combo box reads its item texts through
// that role.
QVariant StudentLabelModel::data(const QModelIndex& index, int role) const
{
    const Json* s = student(index.row());
    if (!s || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole))
        return {};
    return CareerRules::studentLabel(*s);
}

void makeLargeComboFast(QComboBox* box, int minimumChars)
{
    // With this policy the width follows from the minimum contents length below; a policy that
    // fits the contents would ask the model for the label of every row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(minimumChars);
    box->setMaxVisibleItems(14);
    auto* view = new QListView(box);
    // The view measures one row and takes its height for the others, which holds as long as each
    // label is a single line.
    view->setUniformItemSizes(true);
    box->setView(view);
}

// ---------------------------------------------------------------------------------------------------------

AddAssessmentDialog::AddAssessmentDialog(ApiService& api, std::shared_ptr<const Json> students, QWidget* parent)
    : QDialog(parent), _api(api)
{
    // Order matters in this constructor: buildBar() creates _students, _studentBox and _modes,
    // which the last lines use, and _vak must exist before the recommendation box asks it for its
    // first text.
    setObjectName(QStringLiteral("addAssessmentDialog"));
    setWindowTitle(QStringLiteral("Asesmen Diagnostik Terpadu (Deteksi Otomatis)"));
    setStyleSheet(DialogStyle::dialogSheet());
    setFixedWidth(kWidth);
    // As tall as the questionnaires want, or the screen's height where that is less: the questions scroll.
    setFixedHeight(std::min(kHeight, DialogKeys::availableHeight(parent ? parent : this)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(buildTitle());
    layout->addWidget(buildBar(std::move(students)));

    _body = new QStackedWidget(this);
    _body->setObjectName(QStringLiteral("assessmentBody"));
    // The RIASEC and quick-input pages are built when first chosen: most openings need only one page.
    _vak = new QuestionnairePanel(QuestionnairePanel::Kind::Vak, _body);
    _body->addWidget(_vak);
    // Two empty widgets hold positions 1 and 2, so the page indexes match Riasec and Quick from
    // the start. replacePage() later puts the real pages there.
    _body->addWidget(new QWidget(_body));
    _body->addWidget(new QWidget(_body));
    layout->addWidget(_body, 1);

    auto* recCaption = new QHBoxLayout();
    recCaption->setSpacing(6);
    auto* caption = new QLabel(
        QStringLiteral("Rekomendasi Bimbingan & Catatan Strategi (Dihasilkan Otomatis & Dapat Diedit):"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: #334155;"));
    recCaption->addWidget(caption, 1);
    auto* reset = new QPushButton(QStringLiteral("Reset Default Rekomendasi"), this);
    reset->setObjectName(QStringLiteral("recommendationReset"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 11px;"
                                        " font-weight: 600; padding: 2px 6px; }"
                                        "QPushButton:hover { background: #EEF2FF; border-radius: 4px; }")
                             .arg(CareerColors::indigo.name()));
    connect(reset, &QPushButton::clicked, this, &AddAssessmentDialog::resetRecommendation);
    recCaption->addWidget(reset);
    layout->addLayout(recCaption);

    _recommendation = new QPlainTextEdit(this);
    _recommendation->setObjectName(QStringLiteral("recommendationBox"));
    _recommendation->setPlainText(_vak->recommendation());
    _recommendation->setFixedHeight(52);
    _recommendation->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 6px;"
                                                  " padding: 2px 4px; font-size: 12px; background: white; }"
                                                  "QPlainTextEdit:focus { border-color: %1; }")
                                       .arg(CareerColors::indigo.name()));
    layout->addWidget(_recommendation);
    // Each answer or shuffle replaces the whole text, including anything the user typed into the
    // box.
    connect(_vak, &QuestionnairePanel::recommendationChanged, _recommendation, &QPlainTextEdit::setPlainText);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("assessmentCancel"));
    cancel->setStyleSheet(DialogStyle::textButton());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new QPushButton(Icons::icon(QStringLiteral("check"), Qt::white, 16), QStringLiteral("Simpan Hasil Asesmen"), this);
    _save->setObjectName(QStringLiteral("assessmentSave"));
    _save->setStyleSheet(DialogStyle::filledButton(CareerColors::indigo));
    _save->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped here: a QCoro task starts at once and runs on without its
    // handle.
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);

    DialogKeys::setMainButton(this, _save);
    DialogKeys::keepFocusOnClick(reset);
    for (QAbstractButton* mode : _modes->buttons())
        DialogKeys::keepFocusOnClick(mode);
    _studentBox->setFocus(Qt::OtherFocusReason);
}

QWidget* AddAssessmentDialog::buildTitle()
{
    auto* title = new QWidget(this);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(title);
    icon->setFixedSize(38, 38);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #EEF2FF; border-radius: 9px;"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("psychology"), CareerColors::indigo, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto* heading = new QLabel(QStringLiteral("Asesmen Diagnostik Terpadu (Deteksi Otomatis)"), title);
    heading->setObjectName(QStringLiteral("assessmentTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    auto* line = new QLabel(QStringLiteral("Pilih butir kuesioner, sistem akan otomatis mendeteksi modalitas dominan dan saran "
                                           "tindak lanjut."),
                            title);
    line->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(Theme::grey.name()));
    texts->addWidget(heading);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(title);
    close->setObjectName(QStringLiteral("assessmentClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::grey, 20));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("Tutup"));
    // Like the Batal button, this closes through reject(), which starts no save.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return title;
}

// Fills the model before the box is attached to it, so the reset in setSnapshot() has no view to
// notify yet.
QWidget* AddAssessmentDialog::buildBar(std::shared_ptr<const Json> students)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("assessmentBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#assessmentBar { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px; }"
                                      "#assessmentBar QLabel { background: transparent; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Siswa Target: "), bar);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: #334155;"));
    row->addWidget(label);
    _students = new StudentLabelModel(this);
    _students->setSnapshot(std::move(students));
    _studentBox = new StudentFilterCombo(bar);
    _studentBox->setObjectName(QStringLiteral("assessmentStudent"));
    makeLargeComboFast(_studentBox, 26);
    _studentBox->setModel(_students);
    // Rows are the positions of the snapshot; its search texts are made at the first keystroke, not when
    // the dialog opens.
    _studentBox->setMatcher([snapshot = _students->snapshot(), index = std::shared_ptr<StudentIndex>()](
                                const QString& text) mutable {
        // The matcher keeps its own reference to the snapshot, and the index lives in the closure
        // from the first call on. Its positions fit the rows only while the model shows this same
        // list: calling setSnapshot() later with other rows would need a new matcher too.
        if (!index)
            index = std::make_shared<StudentIndex>(*snapshot);
        return index->match(text);
    });
    // The first student is preselected. With an empty list the index is -1, for which save() finds
    // no record and does nothing.
    _studentBox->setCurrentIndex(_students->rowCount() > 0 ? 0 : -1);
    _studentBox->setMinimumHeight(30);
    row->addWidget(_studentBox, 1);

    _modes = new QButtonGroup(this);
    auto* toggle = new QHBoxLayout();
    toggle->setSpacing(0);
    const QString names[] = {QStringLiteral("modeVak"), QStringLiteral("modeRiasec"), QStringLiteral("modeQuick")};
    const QString texts[] = {QStringLiteral("Gaya VAK"), QStringLiteral("Minat RIASEC"), QStringLiteral("Input Cepat")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(texts[i], bar);
        b->setObjectName(names[i]);
        b->setCheckable(true);
        b->setChecked(i == Vak);
        b->setCursor(Qt::PointingHandCursor);
        // Only the outer corners are round, on the left of button 0 and the right of button 2, so
        // the three read as one control.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                               : i == 2 ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;")
                                        : QString();
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #334155; border: 1px solid #CBD5E1;"
                                        " padding: 6px 12px; font-size: 12px; font-weight: 600; %1 }"
                                        "QPushButton:checked { background: %2; color: white; border-color: %2; }")
                             .arg(radius, CareerColors::indigo.name()));
        // The id is the Mode value, which lets setMode() take the clicked id directly and find the
        // button again by mode.
        _modes->addButton(b, i);
        toggle->addWidget(b);
    }
    // idClicked comes from user clicks and not from setChecked(), so the setChecked() call inside
    // setMode() does not lead back here.
    connect(_modes, &QButtonGroup::idClicked, this, &AddAssessmentDialog::setMode);
    row->addLayout(toggle);
    return bar;
}

// Builds the page at the first call, whether from setMode() or from outside, and returns the same
// one afterwards. It neither shows the page nor changes the mode. _recommendation must already
// exist, since the panel is connected to it here.
QuestionnairePanel* AddAssessmentDialog::riasecPanel()
{
    if (!_riasec) {
        _riasec = new QuestionnairePanel(QuestionnairePanel::Kind::Riasec, _body);
        connect(_riasec, &QuestionnairePanel::recommendationChanged, _recommendation, &QPlainTextEdit::setPlainText);
        replacePage(Riasec, _riasec);
    }
    return _riasec;
}

// Built like the RIASEC page, but without a link to the recommendation box, because this page
// offers no recommendation of its own.
QuickInputPanel* AddAssessmentDialog::quickPanel()
{
    if (!_quick) {
        _quick = new QuickInputPanel(_body);
        replacePage(Quick, _quick);
    }
    return _quick;
}

// Inserting first pushes the placeholder one place up, and removing it closes the gap, so the
// other indexes end up unchanged. For index 1, the pages [vak, a, b] become [vak, page, a, b] and
// then [vak, page, b]. removeWidget() does not delete the widget, hence the deleteLater().
void AddAssessmentDialog::replacePage(int index, QWidget* page)
{
    QWidget* placeholder = _body->widget(index);
    _body->insertWidget(index, page);
    _body->removeWidget(placeholder);
    placeholder->deleteLater();
}

// Modes outside 0 to 2 are ignored. The page is built before it is selected, so the empty
// placeholder is not the one shown.
void AddAssessmentDialog::setMode(int mode)
{
    if (mode < Vak || mode > Quick)
        return;
    if (mode == Riasec)
        riasecPanel();
    else if (mode == Quick)
        quickPanel();
    _mode = mode;
    _body->setCurrentIndex(mode);
    if (auto* b = _modes->button(mode))
        b->setChecked(true);
    // This reads _mode, so it has to come after the assignment above. A click on the mode that is
    // already active also gets here and restores the default text.
    resetRecommendation();
}

// In Quick mode the box is left alone: after a switch from VAK it still holds the VAK text, with
// any edits made to it.
void AddAssessmentDialog::resetRecommendation()
{
    if (_mode == Vak)
        _recommendation->setPlainText(_vak->recommendation());
    else if (_mode == Riasec)
        _recommendation->setPlainText(riasecPanel()->recommendation());
}

// Runs up to the co_await in the caller's own call, so the student, the result and the text are
// those of the moment of the press. After the wait only locals are used until the dialog is known
// to exist.
QCoro::Task<void> AddAssessmentDialog::save()
{
    const Json* student = _students->student(_studentBox->currentIndex());
    if (!student || _saving)
        co_return;
    const CareerRules::SaveTarget target = CareerRules::saveTarget(*student);
    QString dominant;
    qint64 strength = 0;
    qint64 interest = 0;
    if (_mode == Quick) {
        // quickPanel() builds the page if needed, which makes the direct uses of _quick below
        // valid.
        dominant = quickPanel()->choice();
        strength = _quick->strength();
        interest = _quick->interest();
    } else {
        // Both questionnaires have to deliver the same three keys: dominant as a string, strength
        // and interest as numbers. get() throws when a value has another type.
        const Json result = (_mode == Vak ? _vak : riasecPanel())->result();
        dominant = json::qs(result["dominant"].get<std::string>());
        strength = result["strength"].get<qint64>();
        interest = result["interest"].get<qint64>();
    }
    // A second press while the record is being written would store it twice.
    _saving = true;
    // The disabled button stops clicks, while _saving also stops a direct call of save().
    _save->setEnabled(false);
    QPointer<AddAssessmentDialog> self(this);
    // Interest goes before the text and strength after it. Both are qint64, so the compiler would
    // not notice if they were swapped.
    co_await _api.saveCareerAssessment(interest, _recommendation->toPlainText().trimmed(), strength,
                                       target.studentClass, target.studentId, target.studentName, dominant);
    // The dialog may have been deleted during the wait; the QPointer is then null and no member
    // may be touched.
    if (!self)
        co_return;
    accept();
    emit saved(QStringLiteral("Asesmen berhasil disimpan: ") + dominant + QStringLiteral(" untuk ") + target.studentName);
}
