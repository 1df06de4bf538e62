// Every dialog of the workspace opened on a small screen: its frame stays inside the screen's available
// area and its buttons are in view without scrolling. The suite runs once per screen size (the CTest
// entries give the offscreen platform a screen of 1093x614 and of 1280x720, DIALOG_SCREEN says which).
#include "gui_support.h"
#include "screens/main_counselor_window.h"
#include "service_test_base.h"
#include "tarvo_counselor_app.h"
#include "views/cases/assistant_dialogs.h"
#include "views/cases/ribbon_cases_view.h"
#include "views/interventions/intervention_cards.h"
#include "views/interventions/ribbon_interventions_view.h"
#include "views/interventions/intervention_dialogs.h"
#include "views/profile/student_summary_dialog.h"
#include "views/reports/letter_register_panel.h"
#include "views/view_handles.h"
#include "widgets/confirm_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

class TestDialogFit;
// Opens one dialog as the program does and returns it.
using Opener = std::function<QDialog*(TestDialogFit*)>;
// QTest::addColumn and QFETCH carry each row's value in a QVariant, and this declaration is what
// lets a std::function travel there.
Q_DECLARE_METATYPE(Opener)

namespace {

// Student 501 is the one kCase and the openers refer to by id, name and class, so these values
// have to change together.
const char* kStudents = R"([
  {"id":501,"nis":"0501","full_name":"Ani Lestari","gender":"female","class_name":"7A","parent_name":"Ibu Sri"},
  {"id":502,"nis":"0502","full_name":"Budi Santoso","gender":"male","class_name":"8B"}
])";

const char* kCase = R"({"id":1,"student_id":501,"student_name":"Ani Lestari","student_class":"7A",
  "case_title":"Motivasi Belajar Rendah","category":"Belajar","status":"open","case_date":"2026-01-12",
  "case_description":"Sering tidak mengumpulkan tugas dan tampak lesu di kelas."})";

// Numbers its sentences from 1, so many("Uraian", 3) gives "Uraian 1: ..." to "Uraian 3: ..."; n
// below 1 gives an empty list. The sentences are long on purpose, to make the dialogs wrap and
// grow.
QStringList many(const QString& stem, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1 %2: kalimat yang cukup panjang agar baris ini dibungkus menjadi dua baris di "
                              "dalam kotak dialog yang sempit.")
                   .arg(stem)
                   .arg(i);
    return out;
}

// The dialog over the window where it opens, to look at both together.
void saveOverWindow(QWidget* window, QWidget* dialog, const QString& name)
{
    QPixmap shot = window->grab();
    QPainter p(&shot);
    p.fillRect(shot.rect(), QColor(15, 23, 42, 90));
    // Both geometries are in screen coordinates because both widgets are top-level windows, so the
    // difference is the dialog's place inside the window's picture: a window at 10,20 and a dialog
    // at 310,70 draw it at 300,50.
    const QPoint at = dialog->geometry().topLeft() - window->geometry().topLeft();
    p.drawPixmap(at, dialog->grab());
    // The painter has to let go of the pixmap before the picture is saved.
    p.end();
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    // An unset and an empty variable both land here; the fallback is relative to the working
    // directory of the run.
    if (dir.isEmpty())
        dir = QStringLiteral("screenshots");
    QDir().mkpath(dir);
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Climbs the whole parent chain, since a widget in a scroll area sits below its viewport and
// content widget and not directly below the QScrollArea. The climb stops at the dialog, so scroll
// areas of the window behind it do not count.
bool insideScrollArea(QWidget* w, QWidget* dialog)
{
    for (QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (qobject_cast<QScrollArea*>(p))
            return true;
    return false;
}

} // namespace

// Each data row gets a fresh service, window and workspace from init(), opens one dialog through
// its Opener, is measured by dialogFitsTheScreen() and is taken down by cleanup(). Nothing a
// dialog changes in the widgets reaches the next row.
class TestDialogFit : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through the Qt parent link, so it must not be deleted here; it dangles from
    // cleanup() until the next init() sets it again.
    TarvoCounselorApp* root = nullptr;

    MainCounselorWindow* workspace() const { return root->mainWindow(); }
    // Switches to the tab first and lets the queued events run before asking for its page. Handle
    // has to match the tab number: 2 goes with cases, 3 with discipline, 4 with interventions and
    // 5 with assessment; a mismatch makes the cast give null.
    template <typename Handle> Handle* view(int tab) const
    {
        workspace()->_onTabChanged(tab);
        QCoreApplication::processEvents();
        return dynamic_cast<Handle*>(workspace()->viewAt(tab));
    }
    // Finds the dialog by its being modal, so openers need no pointer from the code that created
    // it. With no modal widget, or one that is not a QDialog, the result is null and the row fails
    // at its first check.
    static QDialog* openModal()
    {
        QCoreApplication::processEvents();
        return qobject_cast<QDialog*>(QApplication::activeModalWidget());
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init()
    {
        // The order matters: the server and store used below come from setUpService(), and the
        // session and pulled data are saved before makeService() builds the service that the
        // window is given.
        setUpService();
        saveSession();
        server->on("/ping", FakeHttpServer::json(200, R"({"ok":true})"));
        PulledData p;
        p.students = json::parse(kStudents);
        p.cases = Json::array({json::parse(kCase)});
        // A summons whose reason is far longer than its card: its whole text opens in a dialog.
        Json call = json::parse(R"({"id":21,"student_name":"Ani Lestari","class":"7A","call_number":"SP-104/BK/2025",
            "call_date":"2025-03-10","status":"Dijadwalkan","parent_name":"Ibu Sri"})");
        // Sixty numbered sentences, one to a line, give the card_full_text row far more text than
        // either screen can show at once.
        call["reason"] = many(QStringLiteral("Alasan"), 60).join('\n').toStdString();
        p.parentCalls = Json::array({call});
        await(store->savePulledData(p));
        makeService();
        // The window fills the screen's available area, as a maximised window does.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        host = std::make_unique<QWidget>();
        host->setGeometry(area);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // Maximising may settle after the window is first exposed, so this polls instead of
        // checking once. The frame is compared, which takes in the title bar and borders.
        QTRY_VERIFY(area.contains(host->frameGeometry()));
        QVERIFY(workspace());
    }
    void cleanup()
    {
        // A check that fails leaves dialogFitsTheScreen() before its closing Escape, so the dialog
        // can still be open and modal here.
        if (QWidget* modal = QApplication::activeModalWidget())
            delete modal;
        // The widgets go before the service, because root was built on *api.
        host.reset();
        tearDownService();
    }

    // The screen is the one the CTest entry asked for: the checks below would prove nothing on a larger one.
    void screenIsTheOneAskedFor()
    {
        const QString wanted = qEnvironmentVariable("DIALOG_SCREEN");
        // An unset variable fails the run instead of skipping it, so a wrongly configured entry
        // cannot pass unnoticed.
        QVERIFY2(!wanted.isEmpty(), "DIALOG_SCREEN is not set");
        const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), wanted);
    }

    // Rows only store the openers; each is called later, inside its own init() and cleanup(). An
    // opener has to return while its dialog is still open, so dialogs are shown without blocking:
    // a nested event loop would hold the row until someone closed it.
    void dialogFitsTheScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("new_case") << Opener([](TestDialogFit* t) {
            t->view<CasesViewHandle>(2)->openNewCaseDialog({});
            return openModal();
        });
        QTest::newRow("new_session") << Opener([](TestDialogFit* t) {
            auto* cases = dynamic_cast<RibbonCasesView*>(t->view<CasesViewHandle>(2));
            cases->openNewSessionDialog(CounselingCaseModel::fromJson(json::parse(kCase)));
            return openModal();
        });
        // Three lists of eight wrapping sentences plus two long paragraphs make the content much
        // taller than the screen, so it has to scroll while the buttons stay put.
        QTest::newRow("formulation") << Opener([](TestDialogFit* t) {
            const AiCounselorRecommendation long_(QStringLiteral("SFBT (Solution-Focused Brief Therapy)"),
                                                  many(QStringLiteral("Uraian"), 3).join(' '),
                                                  many(QStringLiteral("Wawasan"), 8), many(QStringLiteral("Tanya"), 8),
                                                  many(QStringLiteral("Langkah"), 8), many(QStringLiteral("Tugas"), 3).join(' '));
            auto* d = new FormulationResultDialog(QStringLiteral("Ani Lestari"), long_, {}, t->workspace());
            d->openFitted();
            return openModal();
        });
        QTest::newRow("behavior_contract") << Opener([](TestDialogFit* t) {
            AssistantDialogs::showBehaviorContractDialog(t->workspace(), *t->api,
                                                         CounselingCaseModel::fromJson(json::parse(kCase)), {});
            return openModal();
        });
        QTest::newRow("record_point") << Opener([](TestDialogFit* t) {
            t->view<DisciplineViewHandle>(3)->openRecordPointDialog(false, {});
            return openModal();
        });
        QTest::newRow("point_history") << Opener([](TestDialogFit* t) {
            t->view<DisciplineViewHandle>(3)->showPointHistory(QStringLiteral("Ani Lestari"), QStringLiteral("7A"),
                                                               Json(501), {});
            return openModal();
        });
        QTest::newRow("parent_call_with_draft") << Opener([](TestDialogFit* t) {
            t->view<InterventionsViewHandle>(4)->openNewParentCallDialog({QStringLiteral("Ani Lestari"),
                                                                          QStringLiteral("7A"), 501});
            QDialog* d = openModal();
            // The click comes before any measuring, so the dialog is judged after the draft button
            // has been used. Without a dialog the null is passed on and the row fails in
            // dialogFitsTheScreen() instead of crashing here.
            if (d)
                QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("aiDraftButton")), Qt::LeftButton);
            return d;
        });
        QTest::newRow("home_visit") << Opener([](TestDialogFit* t) {
            t->view<InterventionsViewHandle>(4)->openNewHomeVisitDialog({});
            return openModal();
        });
        QTest::newRow("appointment_response") << Opener([](TestDialogFit* t) {
            const Json appointment = json::parse(R"({"id":7,"student_name":"Ani Lestari","student_class":"7A",
                "preferred_date":"2026-02-02","preferred_time_slot":"09:00","status":"pending"})");
            auto* d = new AppointmentResponseDialog(AppointmentModel::fromJson(appointment), {}, t->workspace());
            d->open();
            return openModal();
        });
        // Relies on the summons stored by init(): the list is refreshed and its events are run
        // before entry 0 is asked for its full text.
        QTest::newRow("card_full_text") << Opener([](TestDialogFit* t) {
            auto* view = dynamic_cast<RibbonInterventionsView*>(t->view<InterventionsViewHandle>(4));
            view->refreshReferrals();
            QCoreApplication::processEvents();
            view->list(2)->openFullText(0);
            return openModal();
        });
        QTest::newRow("assessment") << Opener([](TestDialogFit* t) {
            t->view<CareerAssessmentViewHandle>(5)->openDiagnosticFormDialog();
            return openModal();
        });
        QTest::newRow("letter_status_step") << Opener([](TestDialogFit* t) {
            LetterRegister::NewDocument doc;
            doc.type = QStringLiteral("panggilan");
            doc.typeLabel = QStringLiteral("Surat Panggilan Orang Tua");
            doc.student.name = QStringLiteral("Ani Lestari");
            doc.student.className = QStringLiteral("7A");
            const auto entry = LetterRegister::makeEntry(doc, QStringLiteral("srt_1"), QDateTime::currentDateTime());
            auto* d = new StatusStepDialog(entry, t->workspace());
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->open();
            return openModal();
        });
        QTest::newRow("student_summary") << Opener([](TestDialogFit* t) {
            StudentProfile::Profile profile;
            profile.header.name = QStringLiteral("Ani Lestari");
            profile.header.className = QStringLiteral("7A");
            auto* d = new StudentSummaryDialog(*t->api, profile, t->workspace());
            d->open();
            return openModal();
        });
        QTest::newRow("settings") << Opener([](TestDialogFit* t) {
            t->workspace()->_openSettingsDialog();
            return openModal();
        });
        // Thirty lines on a screen 614 pixels high leave about 20 pixels each even before
        // wrapping, title and buttons, so this question fits only if its lines scroll.
        QTest::newRow("long_question") << Opener([](TestDialogFit* t) {
            ConfirmDialog::Spec spec;
            spec.objectName = QStringLiteral("longQuestion");
            spec.titleIcon = QStringLiteral("warning");
            spec.title = QStringLiteral("Isi Dokumen Melebihi Satu Halaman");
            spec.lines = many(QStringLiteral("• Bagian"), 30);
            spec.confirmText = QStringLiteral("Tetap Cetak");
            ConfirmDialog::ask(spec, {}, t->workspace());
            return openModal();
        });
    }
    void dialogFitsTheScreen()
    {
        QFETCH(Opener, open);
        QDialog* dialog = open(this);
        QVERIFY(dialog);
        // Position and frame size are reliable only once the window is really shown, so the
        // geometry is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        const QRect area = dialog->screen()->availableGeometry();
        // Position counts as well as size: on a screen 614 high starting at 0, a frame 600 high
        // placed at y 20 ends at 620 and fails, though 600 alone would fit.
        QVERIFY2(area.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));

        // One main button, and every button of the bottom row in view without scrolling.
        int defaults = 0;
        int rowButtons = 0;
        // The search covers nested children too. Buttons hidden by themselves or by a parent
        // inside the dialog are passed over, as are those in a scroll area, which may be out of
        // view.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(dialog))
                continue;
            // Counted before the scroll area test, so a default button inside the scrolled content
            // also counts towards the single one allowed.
            defaults += b->isDefault() ? 1 : 0;
            if (insideScrollArea(b, dialog))
                continue;
            ++rowButtons;
            // The button's corner is moved into dialog coordinates first, as its own position is
            // relative to its direct parent. In a dialog 600 wide, a button 120 wide at x 500 ends
            // at 620 and is cut off.
            const QRect r(b->mapTo(dialog, QPoint(0, 0)), b->size());
            QVERIFY2(dialog->rect().contains(r), qPrintable(b->objectName() + " is cut off"));
            // Catches what the rectangle cannot: a button within the dialog's bounds but wholly
            // clipped by its container or covered by a sibling.
            QVERIFY2(!b->visibleRegion().isEmpty(), qPrintable(b->objectName() + " is hidden"));
        }
        // Without this, a dialog whose buttons all sit in the scrolled part would pass with
        // nothing checked.
        QVERIFY(rowButtons > 0);
        QCOMPARE(defaults, 1);

        const QSize size = dialog->screen()->availableGeometry().size();
        // Row name and screen size go into the file name, as in dialog_new_case_1093x614.png, so
        // the runs for the two screens do not overwrite each other.
        saveOverWindow(host.get(), dialog,
                       QStringLiteral("dialog_%1_%2x%3")
                           .arg(QString::fromLatin1(QTest::currentDataTag()))
                           .arg(size.width())
                           .arg(size.height()));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
};

QTEST_MAIN(TestDialogFit)
#include "test_dialog_fit.moc"
