// The "Asesmen & Karir" tab and its add-assessment dialog, driven through the real workspace by object
// names; one run against the reference backend.
#include "devserver_process.h"
#include "gui_support.h"
#include "text_recorder.h"
#include "screens/main_counselor_window.h"
#include "profile_request_spy.h"
#include "service_test_base.h"
#include "services/sync/http_call.h"
#include "tarvo_counselor_app.h"
#include "views/career/add_assessment_dialog.h"
#include "views/career/assessment_panels.h"
#include "views/career/career_view_parts.h"
#include "views/career/ribbon_career_assessment_view.h"
#include "widgets/json_list_model.h"
#include "widgets/student_filter_combo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using AssessmentScoring::vakStrategyText;
using AssessmentScoring::VakModality;

namespace {
// The text must be valid JSON: a mistake in a constant shows as a parse exception, not as a failed
// comparison.
Json j(const char* text)
{
    return json::parse(text);
}

// The records differ on purpose in shape. Ani's id is the text "21" and the others' ids are
// numbers, and Budi's name stands under "name" instead of "full_name". Tests rely on both: Ani's
// save is expected to hold the number 21, and the career report must show Budi's name.
const char* kStudents = R"j([
  {"id":"21","full_name":"Ani Lestari","class_name":"7A"},
  {"id":22,"name":"Budi Santoso","class_name":"7B"},
  {"id":23,"full_name":"Citra Dewi","class_name":"8A"}])j";
// The entry with the empty name must not reach the class filter, whose expected entries are "Semua
// Kelas", 7A, 7B and 8A.
const char* kClasses = R"j([{"name":"7A"},{"name":""},{"name":"7B"},{"name":"8A"}])j";
// Each record covers one case: a visual profile, an auditory one whose class is written "7a", an
// interest profile with a code, and Dodi, who has no talent area and so is expected in both lists.
// Changing a class, an order or a profile here shifts the expected rows, counts and percentages of
// several tests.
const char* kAssessments = R"j([
  {"id":1,"student_id":21,"student_name":"Ani Lestari","student_class":"7A","talent_area":"Visual (Dominan - 41%)",
   "recommendations":"Gunakan peta konsep berwarna.","assessment_date":"2026-01-12"},
  {"id":2,"student_id":22,"student_name":"Budi Santoso","student_class":"7a","talent_area":"Auditori (Dominan - 38%)",
   "assessment_date":"2026-01-10"},
  {"id":3,"student_id":23,"student_name":"Citra Dewi","student_class":"8A",
   "talent_area":"Artistic (Kreatif & Seni) (Kode: ASI)","assessment_date":"2026-01-09",
   "recommendations":"Rekomendasi Jalur Karir (ASI): Cocok memilih SMK DKV, Animasi, Seni Desain Grafis, Arsitektur, atau Sastra. Prospek: Graphic Designer, Animator, Content Creator, Kurator Seni."},
  {"id":4,"student_id":24,"student_name":"Dodi","student_class":"7A"}])j";

// The NIS values are chosen so that "300" occurs in 3001 alone, and "dewi" is held by two names,
// once at the end and once at the start. The stored order matters too, because tests check
// positions in it, such as index 3 for Dewi Anggraini.
const char* kNamedStudents = R"j([
  {"id":31,"full_name":"Ani Lestari","class_name":"7A","nis":"1001"},
  {"id":32,"full_name":"Budi Santoso","class_name":"7B","nis":"1002"},
  {"id":33,"full_name":"Citra Dewi","class_name":"8A","nis":"2001"},
  {"id":34,"full_name":"Dewi Anggraini","class_name":"9C","nis":"3001"}])j";

// The rows the box offers for what was typed, as they read.
QStringList offered(const StudentFilterCombo* box)
{
    QStringList out;
    // This reads the model behind the filtered list, not the box's own model, which keeps holding
    // the whole set of students while a text is typed.
    const QAbstractItemModel* model = box->offeredList()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// Returns the student names in row order, so a comparison checks the order as well as the content.
// A record without the field gives an empty string instead of an exception, which then shows up in
// the failed comparison.
QStringList names(const JsonListModel* model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << json::qs(model->record(row).value("student_name", std::string()));
    return out;
}
} // namespace

// Each test builds a fresh workspace with start(), acts on it through mouse and key events, and
// then checks the result in three places: the stored assessments in the api, the view's models and
// labels, and the notice bar. Opening, saving and closing finish through the event loop, so
// results are awaited with the QTRY macros. Qt Test runs init() and cleanup() around every data
// row, so no row sees what another one saved.
class TestCareerView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host as its child widget, so it is valid only while host lives; openWindow() sets
    // it anew.
    TarvoCounselorApp* root = nullptr;

    // The workspace logged in against the scripted backend, with the given local data.
    void start(const char* students = kStudents, const char* assessments = "[]", const char* classes = kClasses)
    {
        // The session has to be in the store before the ApiService is built on it, because the
        // service restores its login from there; whenRestored() below waits for that.
        await(store->saveAuthSession(json::parse(
            QStringLiteral(R"({"token":"t","api_url":"%1","user":{"id":9,"name":"Bu Rina","nip":"1977"},)"
                           R"("school":{"id":1,"name":"SMP Negeri 3 Sorenda"}})")
                .arg(server->apiUrl())
                .toStdString())));
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        // Short limits keep a request that gets no answer from holding up the test.
        t.connectionTest = t.login = t.syncPush = t.syncPull = t.fallbackStudents = t.fallbackCases = t.fallbackLists = 500;
        openWindow();
        await(api->whenRestored());
        PulledData data;
        // The local data is written after the restore and before refresh(), so the view reads the
        // finished set. The char pointers are parsed here, before start() returns, which is why
        // callers may pass c_str() of a temporary string.
        data.students = json::parse(students);
        data.classes = j(classes);
        data.assessments = json::parse(assessments);
        await(store->savePulledData(std::move(data)));
        view()->refresh();
        QCoreApplication::processEvents();
    }

    // Needs api to be set, since the app keeps working on it. The layout has no margins, so the
    // app fills the whole 1280 by 720 window; the layout test with the long class name measures at
    // that width.
    void openWindow()
    {
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
    }

    // Null as long as the app shows no workspace, for instance before a login, so view() tests it
    // first.
    MainCounselorWindow* workspace() const { return root->mainWindow(); }
    RibbonCareerAssessmentView* view() const
    {
        // Index 5 is the career tab's place in the workspace. The cast gives null if another kind
        // of view stands there, so a changed tab order shows as a null view.
        return workspace() ? qobject_cast<RibbonCareerAssessmentView*>(workspace()->viewAt(5)) : nullptr;
    }
    template <typename T> T* find(QWidget* in, const QString& name) const
    {
        // Looks through all descendants, not just direct children. When nothing matches, the
        // warning names the widget that was asked for and the caller gets null.
        T* w = in->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    // The ribbon tab is clicked first so that the button of that tab is on show when it is
    // clicked.
    void clickRibbon(const QString& tabButton, const QString& button)
    {
        QTest::mouseClick(find<QToolButton>(workspace(), tabButton), Qt::LeftButton);
        QTest::mouseClick(find<QToolButton>(workspace(), button), Qt::LeftButton);
        QTest::qWait(10); // the view operation runs after the next frame
    }
    // Works from any tab, because it first goes to the career tab. It returns null when no dialog
    // came up, hence the QVERIFY(d) that usually follows. Once the dialog is saved, cancelled or
    // closed, the pointer must not be used again, and another call gives the new dialog.
    AddAssessmentDialog* openDialog()
    {
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab5"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(view(), "careerAddAssessment"), Qt::LeftButton);
        AddAssessmentDialog* d = view()->dialog();
        if (d)
            (void)QTest::qWaitForWindowExposed(d);
        return d;
    }
    // The item counts from 0 and the value runs from 1 to 4. The answers are painted by the row
    // itself, not separate buttons, so the click goes to the middle of the chip's rectangle within
    // the row. A failing QVERIFY leaves only this helper: the test is marked as failed but its
    // next statements still run.
    void clickChip(QuestionnairePanel* panel, int item, int value)
    {
        AnswerRow* row = panel->row(item);
        QVERIFY(row);
        QVERIFY(row->chipRect(value).isValid());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(value).center());
    }
    void chooseMode(AddAssessmentDialog* d, const char* button)
    {
        QTest::mouseClick(find<QPushButton>(d, button), Qt::LeftButton);
    }
    // The list must not be empty. The callers begin without assessments and save exactly one
    // before they ask, so element 0 is that one.
    Json latest() const { return api->assessmentsList()[0]; }

private slots:
    // Runs once, before the first window exists, so that all tests measure and paint with the
    // app's theme.
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init() { setUpService(); }
    void cleanup()
    {
        // The window works on the api, so it goes first, while the service still stands.
        host.reset();
        tearDownService();
    }

    void answeringTheVakQuestionnaireSavesAndListsAtOnce()
    {
        start();
        auto* d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->size(), QSize(780, 560));
        // The dialog opens with the first student chosen and all answers at 3, a three-way tie
        // that goes to Visual; this is why the visual strategy text is there before any click.
        QCOMPARE(d->studentBox()->count(), 3);
        QCOMPARE(d->studentBox()->currentText(), QString("Ani Lestari (7A)"));
        QCOMPARE(d->recommendationBox()->toPlainText(), vakStrategyText(VakModality::Visual));

        // Typed text gives way to the generated one at the next answer.
        d->recommendationBox()->setPlainText("catatan ketikan sendiri");
        // Items 6 to 8 are the kinesthetic ones. Raising them from 3 to 4 gives sums of 9, 9 and
        // 12 out of 12 each, 30 points in all, so the shares are 30, 30 and 40 percent.
        for (int item : {6, 7, 8})
            clickChip(d->vakPanel(), item, 4);
        QCOMPARE(d->vakPanel()->answers(), (QList<int>{3, 3, 3, 3, 3, 3, 4, 4, 4}));
        QCOMPARE(d->vakPanel()->livePanel()->barTexts(), QStringList({"9/12 (30%)", "9/12 (30%)", "12/12 (40%)"}));
        QCOMPARE(d->vakPanel()->livePanel()->dominantText(), QString("Kinestetik (Dominan - 40%)"));
        QCOMPARE(d->recommendationBox()->toPlainText(), vakStrategyText(VakModality::Kinestetik));
        saveScreenshot(d, "career_dialog_vak");

        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        // Saving closes the dialog through the event loop, so its end is awaited; d is not used
        // after this.
        QTRY_VERIFY(!view()->dialog());
        const Json saved = latest();
        QCOMPARE(saved["student_id"], Json(21)); // the id text "21" is saved as the number
        QCOMPARE(saved["student_name"], Json("Ani Lestari"));
        QCOMPARE(saved["student_class"], Json("7A"));
        QCOMPARE(saved["talent_area"], Json("Kinestetik (Dominan - 40%)"));
        // The strength matches the leading modality's own points, 12 of 12. The interest matches
        // all points together, 30 of 36, which is 83 percent rounded.
        QCOMPARE(saved["strength_level"], Json(100));
        QCOMPARE(saved["interest_level"], Json(83));
        QCOMPARE(json::qs(saved["recommendations"].get<std::string>()), vakStrategyText(VakModality::Kinestetik));
        QCOMPARE(workspace()->noticeBar()->text(), QString("Asesmen berhasil disimpan: Kinestetik (Dominan - 40%) untuk Ani Lestari"));
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Success);
        QCOMPARE(workspace()->noticeBar()->durationMs(), 4000);

        // Listed in the VAK tab at once, and counted on its card.
        QCOMPARE(names(view()->vakModel()), QStringList{"Ani Lestari"});
        QCOMPARE(find<QLabel>(view(), "vakCount")->text(), QString("1 siswa terpetakan"));
        QCOMPARE(view()->riasecModel()->rowCount(), 0);
        // The RIASEC page is not the one shown, so isVisible() would be false for everything on
        // it. isVisibleTo() asks whether the label would show if its page did.
        QVERIFY(find<QWidget>(view(), "riasecEmpty")->isVisibleTo(view()->findChild<QStackedWidget*>("careerPages")->widget(1)));
        QCOMPARE(find<QWidget>(view(), "vakList")->isVisible(), true);
    }

    // Each row names a mode, what is changed in it, and the record expected from it. An empty
    // quickChoice leaves the choice box alone, and vakList says which of the two lists must
    // receive the record.
    void eachModeLandsInItsTab_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("quickChoice");
        QTest::addColumn<int>("strengthPosition"); // 0: untouched
        QTest::addColumn<QString>("talent");
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("interest");
        QTest::addColumn<bool>("vakList");
        // With every answer at 3 each modality has 9 of 27 points, 33 percent, and the tie goes to
        // the first. Strength is 9 of 12 and interest 27 of 36, both 75.
        QTest::newRow("vak untouched") << "modeVak" << "" << 0 << "Visual (Dominan - 33%)" << 75 << 75 << true;
        // The same tie among six types: each has 6 of 8 points, so the code takes the first three
        // letters in order, RIA. In all that is 36 of 48, again 75 percent.
        QTest::newRow("riasec untouched") << "modeRiasec" << "" << 0 << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 75 << 75
                                          << false;
        // 80 and 85 are the levels saved when neither slider is touched, as quick input has no
        // answers to compute them from.
        QTest::newRow("quick, interest family") << "modeQuick" << "Social (Edukasi & Pelayanan)" << 0
                                                << "Social (Edukasi & Pelayanan)" << 80 << 85 << false;
        // Position 57 is no step of the slider and is saved as 58, while the untouched interest
        // stays at 85.
        QTest::newRow("quick, modality, slider snaps") << "modeQuick" << "Kinestetik (Dominan)" << 57
                                                       << "Kinestetik (Dominan)" << 58 << 85 << true;
    }
    void eachModeLandsInItsTab()
    {
        QFETCH(QString, mode);
        QFETCH(QString, quickChoice);
        QFETCH(int, strengthPosition);
        QFETCH(QString, talent);
        QFETCH(int, strength);
        QFETCH(int, interest);
        QFETCH(bool, vakList);
        start();
        auto* d = openDialog();
        QVERIFY(d);
        // The string behind qPrintable lives until the end of this statement, long enough for the
        // lookup by name.
        chooseMode(d, qPrintable(mode));
        if (!quickChoice.isEmpty())
            d->quickPanel()->choiceBox()->setCurrentText(quickChoice);
        if (strengthPosition)
            d->quickPanel()->strengthSlider()->setValue(strengthPosition);
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        const Json saved = latest();
        QCOMPARE(json::qs(saved["talent_area"].get<std::string>()), talent);
        QCOMPARE(saved["strength_level"], Json(strength));
        QCOMPARE(saved["interest_level"], Json(interest));
        QCOMPARE(names(vakList ? view()->vakModel() : view()->riasecModel()), QStringList{"Ani Lestari"});
        // The other list must stay empty: a record with a talent area belongs to one list, unlike
        // a record without any.
        QCOMPARE((vakList ? view()->riasecModel() : view()->vakModel())->rowCount(), 0);
    }

    void recommendationBoxFollowsTheModes()
    {
        start();
        auto* d = openDialog();
        QVERIFY(d);
        auto* box = d->recommendationBox();
        chooseMode(d, "modeRiasec");
        QCOMPARE(d->mode(), int(AddAssessmentDialog::Riasec));
        QVERIFY(box->toPlainText().startsWith("Rekomendasi Jalur Karir (RIA): Cocok memilih SMK Jurusan Teknik Otomotif"));
        // Both items of the type go to 4, so S has 8 points and the rest keep 6. The remaining
        // places in the code are filled in the fixed order, which makes it SRI and not, say, SIR.
        clickChip(d->riasecPanel(), 6, 4); // S
        clickChip(d->riasecPanel(), 7, 4);
        QCOMPARE(d->riasecPanel()->livePanel()->dominantText(), QString("Social (Edukasi & Pelayanan) (Kode: SRI)"));
        QVERIFY(box->toPlainText().startsWith("Rekomendasi Jalur Karir (SRI): Cocok memilih SMA Jurusan IPS"));
        saveScreenshot(d, "career_dialog_riasec");

        // In quick input the box keeps what the counselor typed, also on reset.
        chooseMode(d, "modeQuick");
        box->setPlainText("   Catatan dari psikotes kertas.  ");
        QTest::mouseClick(find<QPushButton>(d, "recommendationReset"), Qt::LeftButton);
        QCOMPARE(box->toPlainText(), QString("   Catatan dari psikotes kertas.  "));
        saveScreenshot(d, "career_dialog_quick");
        // Back in a questionnaire mode, reset gives the questionnaire's text again.
        chooseMode(d, "modeVak");
        // Changing the mode may already have put the generated text back, so a different text is
        // typed first; without it the check could pass although the reset did nothing.
        box->setPlainText("x");
        QTest::mouseClick(find<QPushButton>(d, "recommendationReset"), Qt::LeftButton);
        QCOMPARE(box->toPlainText(), vakStrategyText(VakModality::Visual));

        chooseMode(d, "modeQuick");
        box->setPlainText("   Catatan dari psikotes kertas.  ");
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        // The blanks around the typed text are cut off when it is saved, though the box itself
        // showed them unchanged.
        QCOMPARE(latest()["recommendations"], Json("Catatan dari psikotes kertas."));

        // The shuffle answers every item within 1..4 and the box follows.
        d = openDialog();
        // The shuffled answers are random, so no fixed text can be expected. The test checks the
        // range and compares the box with what the panel derives from those same answers.
        QTest::mouseClick(d->vakPanel()->livePanel()->shuffleButton(), Qt::LeftButton);
        for (int a : d->vakPanel()->answers())
            QVERIFY(a >= 1 && a <= 4);
        QCOMPARE(d->recommendationBox()->toPlainText(), d->vakPanel()->recommendation());
        QTest::mouseClick(find<QPushButton>(d, "assessmentCancel"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        QCOMPARE(api->assessmentsList().size(), size_t(1)); // cancelled: nothing more saved
    }

    // The assessment dialog by keyboard: it opens on the student, a click on a mode button leaves the focus
    // there, Escape saves nothing, and Enter saves the assessment of the student chosen with the arrow key.
    void assessmentDialogByKeyboard()
    {
        start();
        auto* d = openDialog();
        QVERIFY(d);
        // The window gets the focus some time after it is shown, so this waits; the keys below go
        // to whichever widget has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->studentBox()));
        chooseMode(d, "modeQuick");
        QCOMPARE(d->mode(), int(AddAssessmentDialog::Quick));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->studentBox()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view()->dialog());
        // An unwanted save would arrive late, so the event loop gets a moment before the list and
        // the queue of unsent changes are checked to be empty.
        QTest::qWait(20);
        QCOMPARE(api->assessmentsList().size(), size_t(0));
        QCOMPARE(api->pendingCount(), 0);

        d = openDialog();
        QVERIFY(d);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->studentBox()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The label is read before Enter, because the box is gone once the dialog has closed.
        const QString chosen = d->studentBox()->currentText();
        QVERIFY(chosen != QString("Ani Lestari (7A)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!view()->dialog());
        QCOMPARE(api->assessmentsList().size(), size_t(1));
        // The label has the form "Name (class)". Adding " (" to the saved name demands the whole
        // name; a saved "Budi" would not pass for "Budi Santoso (7B)".
        QVERIFY2(chosen.startsWith(json::qs(latest()["student_name"].get<std::string>()) + " ("), qPrintable(chosen));
    }

    void withoutStudentsSavingDoesNothing()
    {
        start("[]");
        auto* d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->studentBox()->count(), 0);
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        // Nothing is expected to happen, so there is no condition to wait for; the short pause
        // lets a wrong save or close show itself.
        QTest::qWait(20);
        QVERIFY(view()->dialog());
        QVERIFY(d->isVisible());
        QCOMPARE(api->assessmentsList().size(), size_t(0));
        QCOMPARE(api->pendingCount(), 0);
        QTest::mouseClick(find<QToolButton>(d, "assessmentClose"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        QCOMPARE(api->assessmentsList().size(), size_t(0));
    }

    // Typing into the student box offers the students whose name or NIS holds the text, in any case; Up/Down
    // and Enter choose one, and the save stores that student. Escape, or Enter over a text that matches
    // nobody, keeps the student chosen before and the dialog open; the next Enter saves.
    void typingFiltersTheStudentBox_data()
    {
        // Per row: the text typed, the keys pressed after it, the labels offered for the text, and
        // the student chosen after the keys.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<QString>("chosen");
        // The offers come in stored order, not by how well they match: Citra Dewi stands before
        // Dewi Anggraini although the latter begins with the text.
        const QStringList dewi{"Citra Dewi (8A)", "Dewi Anggraini (9C)"};
        QTest::newRow("part of a name, Down, Enter") << "dewi" << QList<int>{Qt::Key_Down, Qt::Key_Return} << dewi
                                                     << "Dewi Anggraini (9C)";
        // Enter without an arrow key takes the first offer, so the first row needs a single Down
        // to reach the second one.
        QTest::newRow("capitals, Enter") << "DEWI" << QList<int>{Qt::Key_Return} << dewi << "Citra Dewi (8A)";
        // Down goes to the second offer, the first Up back to the first, and the second Up must
        // stay there instead of leaving the list or wrapping to its end.
        QTest::newRow("Up stops at the first") << "ewi" << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}
                                               << dewi << "Citra Dewi (8A)";
        QTest::newRow("NIS") << "300" << QList<int>{Qt::Key_Return} << QStringList{"Dewi Anggraini (9C)"}
                             << "Dewi Anggraini (9C)";
        QTest::newRow("Escape") << "budi" << QList<int>{Qt::Key_Escape} << QStringList{"Budi Santoso (7B)"}
                                << "Ani Lestari (7A)";
        QTest::newRow("no match, Enter") << "zzz" << QList<int>{Qt::Key_Return} << QStringList{} << "Ani Lestari (7A)";
        // One letter too many turns a match into none, so no list is open and Escape acts on the
        // box alone; the dialog must still stay open.
        QTest::newRow("no match, Escape") << "budix" << QList<int>{Qt::Key_Escape} << QStringList{} << "Ani Lestari (7A)";
    }
    void typingFiltersTheStudentBox()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, offers);
        QFETCH(QString, chosen);
        start(kNamedStudents);
        auto* d = openDialog();
        QVERIFY(d);
        StudentFilterCombo* box = d->studentBox();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // The first typed letter replaces the label of the chosen student, so the box holds just
        // the typed text and not "Ani Lestari (7A)" with letters added.
        QCOMPARE(box->lineEdit()->text(), typed);
        QCOMPARE(offered(box), offers);
        QCOMPARE(box->offeredList()->isVisible(), !offers.isEmpty());
        QCOMPARE(box->currentIndex(), 0); // typing alone chooses nobody
        // One picture is enough, and this row has two offers to show.
        if (QTest::currentDataTag() == QByteArray("part of a name, Down, Enter"))
            saveScreenshotWith(host.get(), {d, box->offeredList()}, "career_student_filter");

        // The focus widget is looked up for each key. Here the keys go to the box even while the
        // list is open; the way through the open list has its own test.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!box->offeredList()->isVisible());
        QCOMPARE(box->itemText(box->currentIndex()), chosen);
        QCOMPARE(box->lineEdit()->text(), chosen);
        QVERIFY(view()->dialog()); // neither saved nor closed

        // The Enter or Escape before this was used up by the box. With no text pending any more,
        // Enter now reaches the dialog and saves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!view()->dialog());
        QCOMPARE(api->assessmentsList().size(), size_t(1));
        const Json saved = latest();
        // The label is put together from the saved name and class, so a record that mixes two
        // students fails. After Escape or a text without a match this is Ani, the student chosen
        // at the start.
        QCOMPARE(json::qs(saved["student_name"].get<std::string>()) + " (" +
                     json::qs(saved["student_class"].get<std::string>()) + ")",
                 chosen);
    }

    // Leaving the box with a typed text shows the chosen student again; a click on it opens the whole list,
    // and a click on an offered student chooses that student.
    void leavingTheStudentBoxRestoresItsLabel()
    {
        start(kNamedStudents);
        auto* d = openDialog();
        QVERIFY(d);
        StudentFilterCombo* box = d->studentBox();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QTest::keyClicks(QApplication::focusWidget(), "dew");
        QVERIFY(box->offeredList()->isVisible());
        // Tab both closes the offers and moves the focus on, without taking the highlighted offer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != box);
        QVERIFY(!box->offeredList()->isVisible());
        QCOMPARE(box->lineEdit()->text(), QString("Ani Lestari (7A)"));
        QCOMPARE(box->currentIndex(), 0);

        // The click opens box->view(), the list of all four students, which is a different widget
        // from offeredList() with its filtered rows.
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->view()->model()->rowCount(), 4);
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the list takes no click the moment it opens
        // visualRect() is given in the viewport's coordinates, so the viewport is what gets
        // clicked. Row 2 of the full list is Citra Dewi.
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {},
                          box->view()->visualRect(box->model()->index(2, 0)).center());
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), QString("Citra Dewi (8A)"));

        // "an" is found at the start of Ani, inside Santoso and in Anggraini, but nowhere in Citra
        // Dewi, so the offers skip one stored student.
        QTest::keyClicks(QApplication::focusWidget(), "an");
        QCOMPARE(offered(box), (QStringList{"Ani Lestari (7A)", "Budi Santoso (7B)", "Dewi Anggraini (9C)"}));
        QAbstractItemView* list = box->offeredList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        // The click was on row 2 of the offers, while currentIndex() counts in the full list,
        // where Dewi Anggraini is at 3. A mix-up of the two numberings would choose Citra.
        QCOMPARE(box->currentIndex(), 3);
        QCOMPARE(box->lineEdit()->text(), QString("Dewi Anggraini (9C)"));
    }

    // While the list of offered students is open, the window system hands the keys to it (the popup), not to
    // the box: typing on, Down, Enter, Escape and Tab act the same there.
    void keysReachingTheOpenListActAsInTheBox()
    {
        start(kNamedStudents);
        auto* d = openDialog();
        QVERIFY(d);
        StudentFilterCombo* box = d->studentBox();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        // One key to the box opens the list; from here on the keys are sent to the popup. The
        // following "wi" must be added to the "e" in the box, or the offers would not be those for
        // "ewi".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
        QCOMPARE(QApplication::activePopupWidget(), box->offeredList());
        QTest::keyClicks(QApplication::activePopupWidget(), "wi");
        QCOMPARE(offered(box), (QStringList{"Citra Dewi (8A)", "Dewi Anggraini (9C)"}));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(box->currentIndex(), 3);
        QCOMPARE(box->lineEdit()->text(), QString("Dewi Anggraini (9C)"));

        // The keys go to the focus widget again, since no popup is open. "b" matches only Budi, so
        // the checks below would show it if Escape or Tab took the offer.
        QTest::keyClicks(QApplication::focusWidget(), "b");
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(box->lineEdit()->text(), QString("Dewi Anggraini (9C)"));
        QTest::keyClicks(QApplication::focusWidget(), "b");
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Tab);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(QApplication::focusWidget() != box);
        QCOMPARE(box->lineEdit()->text(), QString("Dewi Anggraini (9C)"));
        QCOMPARE(box->currentIndex(), 3);
        QVERIFY(view()->dialog());
    }

    // With twenty thousand students the box still lists them all, and typing finds one by name or NIS.
    void typingFindsOneOfTwentyThousandStudents()
    {
        Json students = Json::array();
        // Id and NIS follow from the position, 100000 + i and 500000 + i, so a student found by
        // either can be checked by arithmetic.
        for (int i = 0; i < 20000; ++i)
            students.push_back(Json{{"id", 100000 + i}, {"full_name", "Siswa " + std::to_string(i)},
                                    {"class_name", "7A"}, {"nis", std::to_string(500000 + i)}});
        // A name unlike the others, deep in the list, so that only a search over the whole set can
        // find it.
        students[17345]["full_name"] = "Zaskia Ramadhani";
        students[17345]["class_name"] = "9B";
        const std::string text = students.dump();
        start(text.c_str());
        auto* d = openDialog();
        QVERIFY(d);
        StudentFilterCombo* box = d->studentBox();
        QCOMPARE(box->count(), 20000);
        QCOMPARE(box->currentText(), QString("Siswa 0 (7A)"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));

        // The first twenty are Siswa 1, then 10 to 19, then 100 to 108, as thousands more match.
        // The box must stop there and keep the stored order.
        QTest::keyClicks(QApplication::focusWidget(), "siswa 1");
        // The picker's rule: the first twenty matches, in stored order.
        const QStringList many = offered(box);
        QCOMPARE(many.size(), 20);
        QCOMPARE(many.mid(0, 3), (QStringList{"Siswa 1 (7A)", "Siswa 10 (7A)", "Siswa 11 (7A)"}));

        // Escape drops the typed text, so the next search starts anew instead of continuing "siswa
        // 1".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClicks(QApplication::focusWidget(), "ramadh");
        QCOMPARE(offered(box), QStringList{"Zaskia Ramadhani (9B)"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The index is the position among all students, not the row 0 it had in the offers.
        QCOMPARE(box->currentIndex(), 17345);

        // 500000 + 19998 is the NIS of one student, and no name holds these digits. The id
        // expected after the save is 100000 + 19998.
        QTest::keyClicks(QApplication::focusWidget(), "519998");
        QCOMPARE(offered(box), QStringList{"Siswa 19998 (7A)"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(box->currentText(), QString("Siswa 19998 (7A)"));
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        QCOMPARE(json::qs(latest()["student_name"].get<std::string>()), QString("Siswa 19998"));
        QCOMPARE(latest()["student_id"], Json(119998));
    }

    void listsFilterBySearchAndClass()
    {
        start(kStudents, kAssessments);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab5"), Qt::LeftButton);
        // Cards count every record; the record without talent area is in both lists.
        QCOMPARE(names(view()->vakModel()), QStringList({"Ani Lestari", "Budi Santoso", "Dodi"}));
        QCOMPARE(names(view()->riasecModel()), QStringList({"Citra Dewi", "Dodi"}));
        // The count is of the rows listed, Citra and Dodi, so the record without a talent area is
        // counted too.
        QCOMPARE(find<QLabel>(view(), "riasecCount")->text(), QString("2 siswa dianalisis"));
        auto* classBox = find<QComboBox>(view(), "careerClassFilter");
        QStringList classes;
        for (int i = 0; i < classBox->count(); ++i)
            classes << classBox->itemText(i);
        QCOMPARE(classes, QStringList({"Semua Kelas", "7A", "7B", "8A"}));
        saveScreenshot(host.get(), "career_tab_vak");

        auto* search = find<QLineEdit>(view(), "careerSearch");
        // The search keeps the text without outer blanks and in small letters, so "  ANI " is
        // stored as "ani".
        QTest::keyClicks(search, "  ANI ");
        QCOMPARE(view()->state().assessmentSearch(), QString("ani"));
        QCOMPARE(names(view()->vakModel()), QStringList{"Ani Lestari"});
        search->clear();

        // The class filter compares exactly: Budi's "7a" is not in 7A.
        classBox->setFocus();
        // From "Semua Kelas" one step down is 7A. The search was cleared before, so only the class
        // narrows the lists here.
        QTest::keyClick(classBox, Qt::Key_Down);
        QCOMPARE(view()->state().classFilter(), QString("7A"));
        QCOMPARE(names(view()->vakModel()), QStringList({"Ani Lestari", "Dodi"}));
        QCOMPARE(find<QLabel>(view(), "vakCount")->text(), QString("2 siswa terpetakan"));
        // The cards count every stored record, whatever the filter.
        QStringList figures;
        // The shares are taken among the records that name a modality: Ani and Budi, one each,
        // give 50 percent. Citra's interest profile and Dodi's empty one do not enter the total,
        // or Ani would be at 25 percent.
        for (const char* card : {"vakCardVisual", "vakCardAuditori", "vakCardKinestetik"})
            figures << find<InfoCard>(view(), card)->figure();
        QCOMPARE(figures, QStringList({"50% (1)", "50% (1)", "0% (0)"}));
        // The class filter is still 7A, so both filters apply at once; with no row left, the
        // notice takes the list's place.
        QTest::keyClicks(search, "zzz");
        QVERIFY(find<QWidget>(view(), "vakEmpty")->isVisible());
        QCOMPARE(find<QLabel>(view(), "vakCount")->text(), QString("0 siswa terpetakan"));
        saveScreenshot(host.get(), "career_tab_vak_empty");
    }

    // A double click on an assessment row and Ctrl+Return on the current row ask for the assessed
    // student's profile, the id as stored.
    void assessmentRowsOpenTheProfile_data()
    {
        // The expected requests are written as id, name and class, parted by bars. The id is in
        // JSON form, so a text id carries its quotes and a number does not.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("doubleClicked"); // the first row
        QTest::addColumn<QString>("byKeyboard");    // the row after it
        QTest::newRow("VAK") << 0 << "vakList" << "21|Ani Lestari|7A" << "22|Budi Santoso|7a";
        QTest::newRow("RIASEC") << 1 << "riasecList" << R"("s-23"|Citra Dewi|8A)" << "24|Dodi|7A";
    }
    void assessmentRowsOpenTheProfile()
    {
        QFETCH(int, tab);
        QFETCH(QString, list);
        QFETCH(QString, doubleClicked);
        QFETCH(QString, byKeyboard);
        Json assessments = j(kAssessments);
        // Turns one id into text that is no number, so the RIASEC row shows that the id is passed
        // on unchanged rather than converted.
        assessments[2]["student_id"] = "s-23";
        start(kStudents, json::dump(assessments).c_str());
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab5"), Qt::LeftButton);
        auto* tabs = find<QTabBar>(view(), "careerTabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        auto* rows = find<QListView>(view(), list);
        QTRY_VERIFY(rows->isVisible());
        ProfileRequestSpy spy;
        const QPoint first = rows->visualRect(rows->model()->index(0, 0)).center();
        // The event goes to the viewport, since visualRect() gives its coordinates.
        doubleClick(rows->viewport(), first);
        QCOMPARE(spy.keys(), QStringList{doubleClicked});

        spy.clear();
        // The single click makes the first row current and gives the list the focus, and Down then
        // moves to the second. Neither may ask for a profile: the check below expects exactly one
        // request, the one from Ctrl+Return.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first);
        QTRY_VERIFY(rows->hasFocus());
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.keys(), QStringList{byKeyboard});
        // Return alone runs the row's main action, which here is what the double click does.
        QTest::keyClick(rows, Qt::Key_Return);
        // The spy was not cleared, so the same request stands there twice, once for each key.
        QCOMPARE(spy.keys(), QStringList({byKeyboard, byKeyboard}));
        // A screen reader reads the row by its texts, the student's name first.
        const AccessibleRow read = accessibleRow(rows, 1);
        QVERIFY2(read.name.startsWith(byKeyboard.section(QLatin1Char('|'), 1, 1) + ", "), qPrintable(read.name));
        QCOMPARE(read.actions.first(), QString("Press"));
    }

    // The chosen answer is painted bold; its pill leaves it the same room as the other chips' texts have.
    void chosenAnswerFitsItsPill_data()
    {
        QTest::addColumn<int>("value");
        // One row per answer, since the labels differ in length. 3 is the answer the item starts
        // with, so that row also covers a click on the chip already chosen.
        for (int v = 1; v <= 4; ++v)
            QTest::addRow("answer %d", v) << v;
    }
    void chosenAnswerFitsItsPill()
    {
        QFETCH(int, value);
        start();
        auto* d = openDialog();
        QVERIFY(d);
        clickChip(d->vakPanel(), 0, value);
        AnswerRow* row = d->vakPanel()->row(0);
        QCOMPARE(row->value(), value);
        saveScreenshot(d, QStringLiteral("career_dialog_vak_chosen_%1").arg(value));
        const QRect pill = row->chipRect(value);
        std::optional<TextRecorder::Item> chosen;
        int texts = 0;
        for (const auto& item : TextRecorder::textsOf(row)) {
            // The start of the base line lies on the text's lower left edge. The point is moved
            // one pixel right and two up, into the body of the text, before it is tested against
            // the pill. Both are in the row's coordinates, as textsOf() halves the recorded
            // positions back.
            if (!pill.contains(item.baseline.toPoint() + QPoint(1, -2)))
                continue;
            ++texts;
            chosen = item;
        }
        // Exactly one text in the pill also guarantees that chosen holds a value before it is read
        // below.
        QCOMPARE(texts, 1);
        // QRect::right() is the last pixel inside, one less than left plus width, so the edge is
        // right() + 1. For a pill from 10 with width 60, the text must start at 16 or later and
        // end at 64 or earlier.
        QVERIFY(chosen->font.bold());
        // At least six pixels between the text and each end of the pill, as the unchosen chips have.
        QVERIFY2(chosen->left() >= pill.left() + 6 && chosen->right() <= pill.right() + 1 - 6,
                 qPrintable(QString("\"%1\" spans %2..%3 in a pill %4..%5")
                                .arg(chosen->text).arg(chosen->left()).arg(chosen->right())
                                .arg(pill.left()).arg(pill.right() + 1)));
    }

    // A long class name neither widens the class filter nor pushes the sub-tabs out of view.
    void longClassNameKeepsTheToolsInView()
    {
        // The long name stands only in the class list, not at any student, so it reaches the
        // screen through the filter alone.
        const char* classes = R"j([{"name":"7A"},{"name":"XII MIPA 3 Program Unggulan Sains, Teknologi, Teknik dan Matematika"}])j";
        start(kStudents, kAssessments, classes);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab5"), Qt::LeftButton);
        QCoreApplication::processEvents();
        saveScreenshot(host.get(), "career_tab_long_class");
        auto* tabs = find<QTabBar>(view(), "careerTabs");
        auto* classBox = find<QComboBox>(view(), "careerClassFilter");
        auto* search = find<QLineEdit>(view(), "careerSearch");
        // Every sub-tab is wholly inside the tab bar, and the tab bar is not overlapped by the filter.
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
        // right() is the last pixel of a widget, so a strict comparison with the next one's left()
        // means that they share no pixel. The order from left to right is sub-tabs, filter,
        // search.
        QVERIFY(tabs->geometry().right() < classBox->geometry().left());
        QVERIFY(classBox->geometry().right() < search->geometry().left());
        QVERIFY(search->geometry().right() <= view()->width());
        // The long name is chosen and read in the tooltip.
        classBox->setFocus();
        // End goes to the last entry, the long one. The sub-tabs are measured again afterwards,
        // because showing that name as the current text must not widen the box either.
        QTest::keyClick(classBox, Qt::Key_End);
        QVERIFY(classBox->currentText().startsWith("XII MIPA 3"));
        QVERIFY(classBox->toolTip().contains("Teknik dan Matematika"));
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
    }

    void careerReportIsComposedAndCopied()
    {
        start(kStudents, kAssessments);
        clickRibbon("ribbonTab5", "ribbonCareerAi");
        QCOMPARE(view()->state().subTab(), 3);
        auto* studentBox = find<QComboBox>(view(), "careerStudent");
        QCOMPARE(studentBox->currentText(), QString("Ani Lestari (7A)"));
        // Card and copy button stay hidden until there is a report, so there is nothing to copy
        // before that.
        QVERIFY(!find<QWidget>(view(), "careerReportCard")->isVisible());
        QVERIFY(!find<QPushButton>(view(), "careerCopy")->isVisible());
        // Budi (id 22) and the parents question.
        studentBox->setFocus();
        QTest::keyClick(studentBox, Qt::Key_Down);
        QCOMPARE((*view()->state().careerStudent())["id"], Json(22));
        auto* dilemma = find<QComboBox>(view(), "careerDilemma");
        dilemma->setFocus();
        QTest::keyClick(dilemma, Qt::Key_Down);
        QCOMPARE(view()->state().careerDilemma(),
                 QString("Minat Seni & Desain Tinggi tetapi Orang Tua Menyarankan Kedokteran/IPDN"));

        auto* analyze = find<QPushButton>(view(), "careerAnalyze");
        QCOMPARE(analyze->text(), QString("Analisis Rekomendasi Karir AI"));
        QTest::mouseClick(analyze, Qt::LeftButton);
        // Checked without a wait: the click itself must start the analysis and lock the button, so
        // a second click cannot start another one while it runs.
        QVERIFY(view()->state().isAnalyzing());
        QVERIFY(!analyze->isEnabled());
        QCOMPARE(analyze->text(), QString("Menganalisis Pola Kepribadian..."));
        saveScreenshot(host.get(), "career_tab_ai_composing");
        QTRY_VERIFY(!view()->state().isAnalyzing());
        QVERIFY(analyze->isEnabled());
        // The class must be 7B, from the student's own record; his assessment says "7a". The
        // profile line, on the other hand, comes from that assessment.
        const QString report = find<QPlainTextEdit>(view(), "careerReportText")->toPlainText();
        QVERIFY(report.startsWith("=== LAPORAN EKSPLORASI KARIR & PANDUAN KONSELING AI ===\nNama Siswa    : Budi Santoso\n"
                                  "Kelas / Rombel: 7B\n"));
        QVERIFY(report.contains("Profil Asesmen: Auditori (Dominan - 38%)\n"));
        QVERIFY(report.contains("   • Mediasi Tripartit:"));
        QVERIFY(find<QWidget>(view(), "careerReportCard")->isVisible());
        saveScreenshot(host.get(), "career_tab_ai");

        QTest::mouseClick(find<QPushButton>(view(), "careerCopy"), Qt::LeftButton);
        // Compared with the report held in the state, so that the clipboard gets the full text,
        // line breaks included.
        QCOMPARE(QGuiApplication::clipboard()->text(), *view()->state().careerReport());
        QCOMPARE(workspace()->noticeBar()->text(), QString("Rekomendasi karir berhasil disalin ke papan klip."));
        QCOMPARE(workspace()->noticeBar()->durationMs(), 4000);
    }

    void ribbonCommandsLand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("subTab");
        QTest::newRow("vak") << "ribbonVak" << 0;
        QTest::newRow("riasec") << "ribbonRiasec" << 1;
        QTest::newRow("tracer") << "ribbonTracer" << 2;
        QTest::newRow("career ai") << "ribbonCareerAi" << 3;
        // The form belongs to no sub-tab; -1 tells the test to expect the open dialog instead.
        QTest::newRow("assessment form") << "ribbonAssessmentForm" << -1;
    }
    void ribbonCommandsLand()
    {
        QFETCH(QString, button);
        QFETCH(int, subTab);
        start(kStudents, kAssessments);
        // 2 is used for the row that expects 1, and 1 for all others, so the starting sub-tab
        // never equals the expected one.
        view()->switchSubTab(subTab == 1 ? 2 : 1); // start elsewhere so the switch shows
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab5"), Qt::LeftButton);
        // The workspace goes to another tab while the career tab's ribbon buttons have been
        // brought up, so the command itself must bring the workspace back to tab 5.
        workspace()->_onTabChanged(0);
        QTest::mouseClick(find<QToolButton>(workspace(), button), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), 5);
        if (subTab < 0) {
            QTRY_VERIFY(view()->dialog());
            QVERIFY(view()->dialog()->isVisible());
            return;
        }
        QTRY_COMPARE(view()->state().subTab(), subTab);
        // State, tab bar and page stack each hold the current sub-tab; all three must agree.
        QCOMPARE(find<QTabBar>(view(), "careerTabs")->currentIndex(), subTab);
        QCOMPARE(find<QStackedWidget>(view(), "careerPages")->currentIndex(), subTab);
        QVERIFY(!view()->dialog());
        if (subTab == 1 || subTab == 2)
            saveScreenshot(host.get(), subTab == 1 ? "career_tab_riasec" : "career_tab_tracking");
    }

    void savedAgainstTheReferenceBackend()
    {
#ifndef DEVSERVER_BIN
        // DEVSERVER_BIN is set by the build and holds the program to run; without it the test is
        // reported as skipped, not as passed.
        QSKIP("built without the reference backend");
#else
        DevserverProcess backend;
        QVERIFY(backend.start(DEVSERVER_BIN, tmp->path() + "/server.sqlite"));
        // start() is not used here: it would store a ready session and scripted data, while this
        // test logs in and pulls its data from the running backend.
        api = std::make_unique<ApiService>(*store);
        await(api->whenRestored());
        openWindow();
        const Json login = await(api->login(backend.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        // The workspace exists only after the login, and until then view() is null.
        QTRY_VERIFY(view() != nullptr);
        QVERIFY(api->studentsList().size() > 100);
        // The dialog opens with the first student chosen, and no other is picked below, so this is
        // the one both assessments must belong to.
        const Json student = api->studentsList()[0];

        // VAK: all auditory items answered "Selalu".
        auto* d = openDialog();
        QVERIFY(d);
        // The auditory items give 12 of 12 points against 9 and 9, which is 40 percent of 30.
        for (int item : {3, 4, 5})
            clickChip(d->vakPanel(), item, 4);
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());
        // RIASEC: the investigative items high.
        d = openDialog();
        chooseMode(d, "modeRiasec");
        for (int item : {2, 3})
            clickChip(d->riasecPanel(), item, 4);
        QTest::mouseClick(find<QPushButton>(d, "assessmentSave"), Qt::LeftButton);
        QTRY_VERIFY(!view()->dialog());

        const SyncResult sync = await(api->syncData());
        QVERIFY2(sync.success, qPrintable(sync.message));
        // An empty queue means that both saves were taken off it by the sync.
        QCOMPARE(api->pendingCount(), 0);

        QNetworkAccessManager client;
        // The backend is asked directly over HTTP, with the api's headers for the login, because
        // the api's own list would show the assessments even if they had never been sent.
        const Http::Response r = await(Http::send(&client, "GET", backend.apiUrl() + "/talent-assessments", api->_headers(),
                                                  {}, 5000, 5000));
        QCOMPARE(r.status, 200);
        const Json held = r.json()["data"];
        // Needs both the student and the talent area to match, as the backend may hold other
        // assessments. value() with a default passes over records that lack a field, and a null
        // result means that none matched.
        const auto findHeld = [&](const char* talent) -> Json {
            for (const auto& a : held)
                if (a.value("student_id", Json()) == student["id"] && a.value("talent_area", Json()) == Json(talent))
                    return a;
            return Json();
        };
        const Json vak = findHeld("Auditori (Dominan - 40%)");
        QVERIFY2(!vak.is_null(), "the VAK assessment is not on the backend");
        QCOMPARE(vak["strength_level"], Json(100));
        QCOMPARE(vak["interest_level"], Json(83));
        const Json riasec = findHeld("Investigative (Sains & Riset) (Kode: IRA)");
        QVERIFY2(!riasec.is_null(), "the RIASEC assessment is not on the backend");
        // The strength is 8 of 8 points and the interest 38 of 48, 79 percent rounded.
        QCOMPARE(riasec["strength_level"], Json(100));
        QCOMPARE(riasec["interest_level"], Json(79));
        QVERIFY(json::qs(riasec["recommendations"].get<std::string>()).startsWith("Rekomendasi Jalur Karir (IRA)"));
#endif
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestCareerView)
#include "test_career_view.moc"
