// "Cetak Ringkasan Siswa" over the real main window: its choices, saving a PDF of every page into the export
// folder and the letter register, printing every page, and the refusals.
#include "gui_support.h"
#include "platform/file_opener.h"
#include "platform/token_protector.h"
#include "screens/main_counselor_window.h"
#include "services/documents/document_renderer.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "test_support.h"
#include "utils/clock.h"
#include "views/profile/student_summary_dialog.h"
#include "widgets/notice_bar.h"
#include "widgets/print_dialog_runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using StudentProfile::Entry;
using StudentProfile::Kind;

namespace {

QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pagesOfPdf(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(output("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    return output("pdftotext", {path, "-"}).simplified();
}

// Forty records, newest first; the oldest is dated 4 January 2025 and one session carries notes.
StudentProfile::Profile fortyRecords()
{
    StudentProfile::Profile p;
    p.header.student = json::parse("{\"id\":3,\"full_name\":\"Dara Ayu Kirana\",\"class_name\":\"8A\"}");
    p.header.name = QStringLiteral("Dara Ayu Kirana");
    p.header.className = QStringLiteral("8A");
    p.header.nis = QStringLiteral("2324101");
    p.header.nisn = QStringLiteral("0112345678");
    p.header.gender = QStringLiteral("Perempuan");
    const Kind kinds[] = {Kind::Case, Kind::Session, Kind::Point, Kind::Referral, Kind::HomeVisit};
    for (int i = 40; i >= 1; --i) {
        Entry e;
        e.kind = kinds[i % 5];
        e.date = QDate(2025, 1, 1).addDays(i * 3).toString(Qt::ISODate);
        e.title = QStringLiteral("Catatan%1 tentang kehadiran dan tugas sekolah").arg(i);
        e.detail = QStringLiteral("Keterangan tambahan untuk baris kedua");
        e.points = e.kind == Kind::Point ? 5 : 0;
        if (i == 1 || e.kind == Kind::Session) {
            e.kind = Kind::Session;
            e.notes = QStringLiteral("RahasiaSesi%1 keluarga\nbaris kedua").arg(i);
            e.detail = QStringLiteral("RahasiaSesi%1 keluarga").arg(i);
        }
        p.timeline.push_back(e);
    }
    return p;
}

} // namespace

class TestStudentSummaryDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<QWidget> host;
    MainCounselorWindow* window = nullptr;
    QPointer<StudentSummaryDialog> dialog;

    QString t(const QString& rel) const { return tmp->path() + "/" + rel; }
    QString savedPdf() const
    {
        return t("profile/Documents/TarvoCounselor/Ringkasan Siswa_Dara Ayu Kirana.pdf");
    }

    // The window at 1280 × 720 and the dialog opened over it for the forty records.
    void start()
    {
        store = std::make_unique<OfflineStore>(t("TarvoCounselor"));
        await(store->saveAuthSession(json::parse("{\"token\":\"t\",\"api_url\":\"http://127.0.0.1:9/"
                                                 "api\",\"user\":{\"id\":9,\"name\":\"Bu Rina Kartika\"},"
                                                 "\"school\":null}")));
        api = std::make_unique<ApiService>(*store);
        await(api->whenRestored());
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new MainCounselorWindow(*api, host.get());
        layout->addWidget(window);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        dialog = new StudentSummaryDialog(*api, fortyRecords(), window);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
    }

    template <typename T> T* find(const QString& name) const
    {
        T* w = dialog ? dialog->findChild<T*>(name) : nullptr;
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // A check box is ticked or unticked where a user clicks it: on its box, at the left.
    void toggle(const QString& name)
    {
        auto* box = find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // A click lands on the innermost widget under the pointer (the text field inside a date field).
    void clickAt(QWidget* w, const QPoint& at)
    {
        QWidget* target = w->childAt(at) ? w->childAt(at) : w;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, at));
    }
    Json registerEntries() const { return store->letterRegister(); }

    // The window with the dialog where it stands over it, as a person sees the screen.
    void shot(const QString& name)
    {
        QTest::qWait(30);
        QImage screen = host->grab().toImage();
        if (dialog && dialog->isVisible()) {
            QPainter painter(&screen);
            painter.drawPixmap(dialog->geometry().topLeft() - host->geometry().topLeft(), dialog->grab());
        }
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR", QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        screen.save(dir + "/" + name + ".png");
    }

    // A print job that the test's "dialog" sends to a PDF file, or cancels; `job` receives its name.
    void printerChooses(bool print, QString* job)
    {
        const QString out = t("printed.pdf");
        PrintDialogRunner::setDialogStepForTests([out, print, job](QPrinter& printer, QWidget*) {
            *job = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return print;
        });
    }

private slots:
    void initTestCase()
    {
        TokenProtector::setKeyringEnabled(false);
        QStandardPaths::setTestModeEnabled(true);
        TarvoCounselorApp::applyTheme();
    }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        qunsetenv("USERPROFILE");
        QDir().mkpath(t("profile/Documents"));
        qputenv("HOME", QFile::encodeName(t("profile")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(t("config")));
        TokenProtector::forgetCachedKey();
        FileOpener::setHandlerForTests([](FileOpener::Action, const QString&) {});
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
    }
    void cleanup()
    {
        delete dialog;
        host.reset();
        api.reset();
        store.reset();
        FileOpener::setHandlerForTests({});
        PrintDialogRunner::setDialogStepForTests({});
        Clock::reset();
        tmp.reset();
    }

    // By keyboard: the dialog opens on the first choice, Tab walks the choices row by row, then the range,
    // the notes and the buttons; Escape saves nothing; Enter in a date field saves the PDF (the main button,
    // never "Cetak").
    void byKeyboard()
    {
        start();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find<QCheckBox>("summaryIdentity")));
        // The named field that holds the focus (a date field's focus is on the text field inside it).
        const auto focused = [] {
            QWidget* focus = QApplication::focusWidget();
            while (focus && (focus->objectName().isEmpty() || focus->objectName().startsWith("qt_")))
                focus = focus->parentWidget();
            return focus ? focus->objectName() : QString();
        };
        // Tab until the focus leaves the field it is in: in a date field Tab first walks day, month and year.
        const auto tabOn = [&] {
            const QString from = focused();
            for (int i = 0; i < 4 && focused() == from; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return focused();
        };
        const QStringList order = {"summaryInterventions", "summaryCases", "summaryAssessments",
                                   "summaryDiscipline",    "summaryFrom",  "summaryTo",
                                   "summaryIncludeNotes",  "dialogCancel", "summaryPrint",
                                   "summarySavePdf"};
        for (const QString& next : order)
            QCOMPARE(tabOn(), next);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        QVERIFY(!QFile::exists(savedPdf()));
        QCOMPARE(registerEntries().size(), size_t(0));

        QString job;
        printerChooses(true, &job);
        dialog = new StudentSummaryDialog(*api, fortyRecords(), window);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find<QCheckBox>("summaryIdentity")));
        while (focused() != "summaryTo" && !focused().isEmpty() && focused() != "summarySavePdf")
            tabOn();
        QCOMPARE(focused(), QString("summaryTo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(QFile::exists(savedPdf()));
        QVERIFY(job.isEmpty()); // nothing went to the printer
        QTRY_COMPARE(registerEntries().size(), size_t(1));
    }

    // Every section ticked, the range from the oldest record to today, the notes left out; with no section
    // ticked nothing can be saved or printed.
    void theChoicesStartSafeAndNeedASection()
    {
        start();
        QCOMPARE(dialog->windowTitle(), QString("Cetak Ringkasan Siswa"));
        const QStringList sections{"summaryIdentity", "summaryCases", "summaryDiscipline",
                                   "summaryInterventions", "summaryAssessments"};
        for (const QString& name : sections)
            QVERIFY2(find<QCheckBox>(name)->isChecked(), qPrintable(name));
        QVERIFY(!find<QCheckBox>("summaryIncludeNotes")->isChecked());
        QCOMPARE(find<QDateEdit>("summaryFrom")->date(), QDate(2025, 1, 4));
        QCOMPARE(find<QDateEdit>("summaryTo")->date(), QDate(2025, 5, 7));
        shot("student_summary_dialog");

        auto* save = find<QPushButton>("summarySavePdf");
        auto* print = find<QPushButton>("summaryPrint");
        for (const QString& name : sections) {
            QVERIFY(save->isEnabled() && print->isEnabled());
            toggle(name);
            QVERIFY(!find<QCheckBox>(name)->isChecked());
        }
        QVERIFY(!save->isEnabled());
        QVERIFY(!print->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!QFile::exists(savedPdf()));
        toggle("summaryAssessments");
        QVERIFY(save->isEnabled() && print->isEnabled());
    }

    // "Simpan PDF" writes every page into the export folder without the session notes, says so on the
    // window's notice bar with "Buka Folder", enters the summary in the register and closes the dialog.
    void savingWritesEveryPageAndEntersTheRegister()
    {
        start();
        const int pages = doc::pageCount(StudentSummary::build(*api, fortyRecords(), dialog->options()));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        click("summarySavePdf");
        QVERIFY(QFile::exists(savedPdf()));
        QCOMPARE(pagesOfPdf(savedPdf()), pages);
        const QString text = pdfText(savedPdf());
        QVERIFY(text.contains(QStringLiteral("Halaman 1 dari %1").arg(pages)));
        QVERIFY(text.contains("Catatan1 tentang"));
        QVERIFY(!text.contains("RahasiaSesi"));
        QTRY_VERIFY(!dialog);
        QVERIFY(window->noticeBar()->isVisible());
        QCOMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Success);
        QVERIFY(window->noticeBar()->text().contains(savedPdf()));
        QVERIFY(window->noticeBar()->findChild<QPushButton*>() != nullptr);

        QTRY_COMPARE(registerEntries().size(), size_t(1));
        const Json entry = registerEntries()[0];
        QCOMPARE(entry["type"], Json("ringkasan_siswa"));
        QCOMPARE(entry["type_label"], Json("Ringkasan Siswa"));
        QCOMPARE(entry["student_id"], Json(3));
        QCOMPARE(entry["student_name"], Json("Dara Ayu Kirana"));
        QCOMPARE(entry["method"], Json("PDF"));
        QCOMPARE(json::qs(entry["file_path"].get<std::string>()), savedPdf());

        // The register's list names the document by its label.
        window->_onTabChanged(6);
        QTest::mouseClick(window->findChild<QAbstractButton*>("registerButton"), Qt::LeftButton);
        auto* table = window->findChild<QTableWidget*>("registerTable");
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), QString("Ringkasan Siswa"));
        QCOMPARE(table->item(0, 2)->text(), QString("Dara Ayu Kirana (8A)"));
    }

    // "Cetak" sends every page to the printer under the job name, here with the session notes asked for.
    void printingPrintsEveryPage()
    {
        start();
        toggle("summaryIncludeNotes");
        QVERIFY(find<QCheckBox>("summaryIncludeNotes")->isChecked());
        const int pages = doc::pageCount(StudentSummary::build(*api, fortyRecords(), dialog->options()));
        QString job;
        printerChooses(false, &job); // the print dialog closed without printing: the dialog stays
        click("summaryPrint");
        QCOMPARE(job, QString("Ringkasan Siswa - Dara Ayu Kirana"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(registerEntries().size(), size_t(0));

        printerChooses(true, &job);
        click("summaryPrint");
        QVERIFY(QFile::exists(t("printed.pdf")));
        QCOMPARE(pagesOfPdf(t("printed.pdf")), pages);
        const QString text = pdfText(t("printed.pdf"));
        QVERIFY(text.contains(QStringLiteral("Halaman %1 dari %1").arg(pages)));
        QVERIFY(text.contains("RahasiaSesi1 keluarga baris kedua"));
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(registerEntries().size(), size_t(1));
        QCOMPARE(registerEntries()[0]["method"], Json("Printer"));
        QVERIFY(!QFile::exists(savedPdf()));
    }

    // "Dari" after "Sampai" is refused with the reason inside the dialog, which stays open; "Batal" closes it
    // with nothing made.
    void aRangeTheWrongWayRoundIsRefused()
    {
        start();
        auto* to = find<QDateEdit>("summaryTo");
        // A click into the field, to its end (the year), one step down: Sampai is now a year before the
        // oldest record.
        clickAt(to, QPoint(20, to->height() / 2));
        QTest::keyClick(to, Qt::Key_End);
        QTest::keyClick(to, Qt::Key_Down);
        QCOMPARE(to->date(), QDate(2024, 5, 7));
        QString job;
        printerChooses(true, &job);
        for (const char* button : {"summarySavePdf", "summaryPrint"}) {
            click(button);
            auto* notice = find<QLabel>("dialogNotice");
            QVERIFY(notice->isVisible());
            QCOMPARE(notice->text(), QString("Tanggal \"Dari\" tidak boleh sesudah tanggal \"Sampai\"."));
        }
        shot("student_summary_dialog_refused");
        QVERIFY(job.isEmpty()); // no print dialog was shown
        QVERIFY(!QFile::exists(savedPdf()));
        QVERIFY(dialog && dialog->isVisible());

        // Put right, the notice goes.
        QTest::keyClick(to, Qt::Key_Up);
        QVERIFY(!find<QLabel>("dialogNotice")->isVisible());
        click("dialogCancel");
        QTRY_VERIFY(!dialog);
        QCOMPARE(registerEntries().size(), size_t(0));
        QVERIFY(!QFile::exists(savedPdf()));
    }
};

QTEST_MAIN(TestStudentSummaryDialog)
#include "test_student_summary_dialog.moc"
