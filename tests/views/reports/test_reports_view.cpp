/*
 * Drives the reports tab of the main window with synthetic mouse and key events and checks what
 * comes out on screen, in exported PDF and CSV files, in the JSON database and in the letter
 * register. Before a test, init() lays out a temporary profile, fixes the clock and redirects the
 * file opener; the test then calls start(), which builds store, service and window in that order,
 * and cleanup() takes them down in reverse. Helpers ahead of the class run pdftotext and pdftoppm,
 * so a PDF is judged by its text or its ink. Handlers set on PrintDialogRunner take the place of
 * the print dialog and turn a print job into a PDF file.
 */
#include "gui_support.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "services/documents/export_service.h"
#include "services/documents/letter_templates.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/file_opener.h"
#include "platform/token_protector.h"
#include "views/reports/letter_register.h"
#include "views/reports/letter_register_panel.h"
#include "views/reports/reports_sheet.h"
#include "views/reports/ribbon_reports_view.h"
#include "widgets/confirm_dialog.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/print_dialog_runner.h"
#include "widgets/student_filter_combo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using State = RibbonReportsViewState;

namespace {

// Runs a program to its end and returns what it wrote to standard output. A program that cannot be
// started, or that needs more than 20 seconds, gives an empty string, so a later search for
// expected text fails. The exit code and standard error are not looked at.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext joins lines as they are laid out; compare texts without their line breaks.
QString pdfText(const QString& path)
{
    // The dash as output name sends the text to standard output. With -layout the cells of one row
    // stay on one line, and simplified() shrinks the padding between them to single blanks, so a
    // label and its value can be searched as one phrase such as "Hari / Tanggal : 9 Mei 2025".
    return tool("pdftotext", {"-layout", path, "-"}).simplified();
}

// The order counts: tests choose students by index, and the first one is the selection a fresh
// view starts with. Sinta has no NISN, which has to print as "-". The letters "ra" occur in the
// names of the first and third student but not in the second, which the filter test relies on.
const char* kStudents = R"([
    {"id":1,"full_name":"Raka Pratama","class_name":"8B","nis":"2324102","nisn":"0112345679"},
    {"id":2,"full_name":"Sinta Lestari","class_name":"9A","nis":"2324103","nisn":null},
    {"id":3,"full_name":"Dara Ayu Kirana","class_name":"8A","nis":"2324101","nisn":"0112345678"}])";

// The values are picked for the CSV rules: a comma inside a name and a title that begins with an
// equals sign. The first title gets its double quotes in start().
const char* kCases = R"([
    {"id":11,"case_date":"2025-05-01","student_name":"Raka Pratama","student_class":"8B","category":"Belajar",
     "case_title":"Nilai 'turun' drastis","status":"open","counselor_name":"Bu Rina","sessions_count":2},
    {"id":12,"case_date":"2025-05-03","student_name":"Pratama, Sinta","student_class":"9A","category":"Pribadi",
     "case_title":"=SUM(A1) lagi","status":"selesai","counselor_name":"Bu Rina","sessions_count":1}])";

// Where page 1 of a PDF carries ink: the box around every pixel that is not white, in points from the
// sheet's top left corner.
QRectF inkBox(const QString& pdf)
{
    // At 144 dpi a point is two pixels wide, so positions are exact to half a point, finer than
    // the tolerance used when two pages are compared.
    constexpr int dpi = 144;
    const QString base = pdf + "-ink";
    // With -singlefile the tool writes exactly base.png, without a page number in the name, and
    // that is the name loaded below. A non-zero exit code gives a null rectangle.
    if (QProcess::execute("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1",
                                       "-singlefile", pdf, base}) != 0)
        return {};
    const QImage image = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    // The box starts inside out, so the first ink pixel sets all four sides. A right side still at
    // -1 after the loops means that no ink was found.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // The cast is valid because the image was converted to Format_RGB32, where each pixel is
        // one QRgb.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Only pixels with a grey value below 235 count as ink, so the palest edges of smoothed
        // text and very light tints pass as paper.
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 235) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // This also covers an image that could not be loaded: its width and height are 0, the loops do
    // not run, and the result is null as for an empty page.
    if (right < 0)
        return {};
    const qreal k = 72.0 / dpi;
    // The right and bottom values are indexes of the last ink pixel, so one is added to reach its
    // far edge. With k = 0.5, a last ink column of 199 ends at 200 * 0.5 = 100 points.
    return QRectF(QPointF(left * k, top * k), QPointF((right + 1) * k, (bottom + 1) * k));
}

// Every label text inside a widget, one per line.
QString labelTexts(const QWidget* w)
{
    // findChildren() searches the whole subtree and does not ask for visibility, so the text of
    // hidden labels is included too.
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts.join('\n');
}

// One notch of the mouse wheel downwards over the middle of the widget.
void wheelDown(QWidget* w)
{
    const QPointF local = QRectF(w->rect()).center();
    // An angle of 120 units is one notch, and the minus sign turns it towards the user.
    // sendEvent() delivers at once and passes an ignored wheel event on to the parent widgets,
    // which is how a drop-down that refuses the wheel lets its scroll area move.
    QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Forty copies of one long sentence, enough to push the later parts of a letter off its page.
QString longText()
{
    QStringList parts;
    for (int i = 0; i < 40; ++i)
        parts << "Orang tua diharapkan membawa buku penghubung dan rapor semester lalu sebagai bahan diskusi bersama wali kelas.";
    return parts.join(' ');
}

} // namespace

// Each object is built on the one declared before it: the service on the store, the window on the
// service, and the files of all of them lie in tmp. Keep this order of declaration, since members
// are destroyed from the last to the first.
class TestReportsView : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<QWidget> host;
    // Owned by host, whose layout makes it a child widget, so it must not be deleted here. It is
    // valid from start() until cleanup() resets host.
    MainCounselorWindow* window = nullptr;
    // Calls the handler from init() has caught, in order. Tests clear the list just before an
    // action when they want to compare it with that action's calls alone.
    QList<QPair<FileOpener::Action, QString>> opened;

    // Builds a path inside the test's own temporary directory, so it can be used only after init()
    // has made tmp.
    QString t(const QString& rel) const { return tmp->path() + "/" + rel; }
    // The export folder lies below the directory that init() sets as HOME. The test creates
    // profile/Documents, while the TarvoCounselor folder inside it is left to the export.
    QString exportDir() const { return t("profile/Documents/TarvoCounselor"); }
    QString dbFile() const { return t("TarvoCounselor/local_database.json"); }

    // `beforeWindow` runs on the stored data before the window is made (what an earlier run left behind);
    // `tab` is the tab shown at the end.
    void start(bool withData = true, const std::function<void()>& beforeWindow = {}, int tab = 6)
    {
        store = std::make_unique<OfflineStore>(t("TarvoCounselor"));
        api = std::make_unique<ApiService>(*store);
        // Waiting here lets the service finish restoring before test data is saved and before the
        // window reads anything.
        await(api->whenRestored());
        if (withData) {
            PulledData pulled;
            pulled.students = json::parse(kStudents);
            // The line after this one replaces the first title with one that holds double quotes,
            // so the CSV test can check that each of them is written twice.
            pulled.cases = json::parse(kCases);
            (*pulled.cases)[0]["case_title"] = "Nilai \"turun\" drastis";
            await(store->savePulledData(pulled));
        }
        // The callback comes after the standard data and before the window exists, so what it
        // stores is there when the view is built. It may use both store and api.
        if (beforeWindow)
            beforeWindow();
        host = std::make_unique<QWidget>();
        // The size is part of the tests: at 1280 x 720 the left panel is taller than its scroll
        // area, which the mouse wheel test checks for.
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new MainCounselorWindow(*api, host.get());
        layout->addWidget(window);
        host->show();
        // QVERIFY leaves the function it stands in with a plain return, so start() and other
        // helpers that use it have to return void.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // Called directly, without a click on a tab. The events handled next let queued layout
        // work finish before a test aims its clicks at widget positions.
        window->_onTabChanged(tab);
        QCoreApplication::processEvents();
    }

    // Index 6 is the reports tab. The cast gives null if the window holds another kind of view
    // there.
    RibbonReportsView* view() const { return qobject_cast<RibbonReportsView*>(window->viewAt(6)); }
    // Searches everything below the window, hidden widgets included, so finding a widget says
    // nothing about its being shown. A wrong name or type is logged with the name asked for, and
    // null goes back to the caller.
    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    // Sends a press and a release to the middle of the button instead of calling its click() slot,
    // so the focus policy of the button takes part as it does for a user.
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    TemplateFieldEdit* field(State::Field f) const { return view()->sheet()->field(f); }
    // A tap into a field, as the counselor's mouse does it.
    void tap(TemplateFieldEdit* f) { QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, QPoint(4, 4)); }
    NoticeBar* notice() const { return window->noticeBar(); }
    QString labelText(const QString& name) const { return find<QLabel>(name)->text(); }
    // The layouts settle before the picture is taken.
    void shot(const QString& name)
    {
        QTest::qWait(30);
        saveScreenshot(host.get(), name);
    }
    // Looks the dialog up anew on each call and gives null once it is gone. Tests poll this to see
    // that the dialog was really destroyed, so do not keep its result across a button click.
    ConfirmDialog* overflowDialog() const { return view()->findChild<ConfirmDialog*>("overflowConfirmDialog"); }

    // --- the letter register ---
    // A dialog comes up active on a desktop; the offscreen platform leaves the window below active.
    void activate(QWidget* w)
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    QTableWidget* registerTable() const { return find<QTableWidget>("registerTable"); }
    // The columns are letter number, document type, student, date, method and status. Tests use
    // last() for the status and mid(4) for method and status together, so a new column at the end
    // would shift both.
    QStringList registerRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < registerTable()->columnCount(); ++c)
            cells << registerTable()->item(row, c)->text();
        return cells;
    }
    // One column of every row, top to bottom.
    QStringList registerColumn(int column) const
    {
        // Counts by rowCount(), so a search has to take the rows that do not match out of the
        // table; rows that were only hidden would still turn up here.
        QStringList cells;
        for (int r = 0; r < registerTable()->rowCount(); ++r)
            cells << registerTable()->item(r, column)->text();
        return cells;
    }
    void clickRegisterRow(int row)
    {
        QTableWidget* table = registerTable();
        // visualRect() answers in coordinates of the viewport, which is why the click goes to the
        // viewport and not to the table itself. Column 2 holds the student.
        const QRect cell = table->visualRect(table->model()->index(row, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Replaces the search text as the counselor does: select it all, type over it.
    void search(const QString& text)
    {
        auto* box = find<QLineEdit>("registerSearch");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Backspace removes the selected text, so an empty search text works too: nothing is typed
        // afterwards and the box is left empty, which brings back every row.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    QString summonsNumber() const
    {
        // Comes from the program's own generator and the stored school data, so expected values
        // follow the settings and are not written out by hand.
        return LetterTemplates::_generateNomorSurat("surat_panggilan", store->schoolKop());
    }
    QString summonsPdf(const QString& student) const
    {
        // The name is spelled out here and not taken from the export service. The slash in the
        // title "Surat Panggilan Orang Tua / Wali (SP)" cannot stay in a file name and appears as
        // an underscore.
        return exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_" + student + ".pdf";
    }
    // A print job that the test's "dialog" sends to a PDF file, or cancels.
    void printerChooses(bool print)
    {
        // Both values are captured by copy because the handler runs after this method has
        // returned. Its return value is the answer of the dialog: true prints, false cancels.
        const QString out = t("printed.pdf");
        PrintDialogRunner::setDialogStepForTests([out, print](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return print;
        });
    }

private slots:
    void initTestCase()
    {
        // The tests must run without a desktop keyring and must leave no entries in the user's
        // own.
        TokenProtector::setKeyringEnabled(false);
        // Moves Qt's data, configuration and cache locations to test directories, away from the
        // user's files. Exported documents are kept apart through HOME, which init() sets for each
        // test.
        QStandardPaths::setTestModeEnabled(true);
        TarvoCounselorApp::applyTheme();
    }
    void init()
    {
        // Comes first, because every path below is made with t(), which needs the new directory.
        tmp = std::make_unique<QTemporaryDir>();
        // With USERPROFILE removed, a value inherited from the environment cannot compete with the
        // HOME set below.
        qunsetenv("USERPROFILE");
        // The folder has to be made here, since an export does not create a missing Documents
        // folder but reports a failure; failuresAreReported() depends on that.
        QDir().mkpath(t("profile/Documents"));
        qputenv("HOME", QFile::encodeName(t("profile")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(t("config")));
        // The key cache lives in the process and outlasts a test, while each test gets a new
        // directory. Without this a test would start with the key of the one before.
        TokenProtector::forgetCachedKey();
        opened.clear();
        // Records what would be opened, so no viewer or file manager starts during a run.
        FileOpener::setHandlerForTests([this](FileOpener::Action a, const QString& p) { opened.append({a, p}); });
        // Fixes the dates that tests compare literally: "7 Mei 2025" in the register, 2025-05-07
        // in CSV file names and 2025-05-07T09:00:00 as the time of an entry.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
    }
    void cleanup()
    {
        // The window goes first because it uses the service, then the service, then the store
        // beneath it. The temporary directory is removed last, when none of them works with its
        // files any more.
        host.reset();
        api.reset();
        store.reset();
        FileOpener::setHandlerForTests({});
        // Many handlers capture local variables of their test by reference, so they have to be
        // dropped before another test can print.
        PrintDialogRunner::setDialogStepForTests({});
        Clock::reset();
        tmp.reset();
    }

    void everyTypeInPreviewEditorAndPdf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("editorFields");
        // The names stand in the order of the State::Field values, because the test collects the
        // visible fields by walking through that enumeration.
        const QStringList all{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka", "fieldHariTanggal",
                              "fieldWaktu", "fieldTempat", "fieldKeperluan", "fieldPenutup"};
        // Number, title, opening and closing, the four fields that are visible for each type in
        // this table.
        const QStringList two{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka", "fieldPenutup"};
        // The heading is the text on the page and may differ from titleOf(), which names the file.
        // For jurnal_abkin the page says "JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING
        // (STANDAR ABKIN)", while the file is called "Jurnal Harian Layanan BK (Standar ABKIN)".
        QTest::newRow("surat_panggilan") << "surat_panggilan" << "SURAT PANGGILAN ORANG TUA / WALI (SP)" << all;
        QTest::newRow("buku_saku") << "buku_saku" << "BUKU SAKU KEDISIPLINAN & RIWAYAT POIN SISWA" << two;
        QTest::newRow("jurnal_abkin") << "jurnal_abkin"
                                      << "JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING (STANDAR ABKIN)"
                                      << QStringList{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka",
                                                     "fieldHariTanggal", "fieldKeperluan", "fieldPenutup"};
        QTest::newRow("buku_induk") << "buku_induk" << "BUKU INDUK PEMBINAAN KASUS SISWA (KUMULATIF)" << two;
        QTest::newRow("berita_acara") << "berita_acara" << "BERITA ACARA WAWANCARA KONSELING INDIVIDUAL"
                                      << QStringList{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka",
                                                     "fieldHariTanggal", "fieldWaktu", "fieldTempat", "fieldPenutup"};
        QTest::newRow("kontrak_perilaku") << "kontrak_perilaku" << "SURAT PERNYATAAN & KONTRAK PERILAKU SISWA" << two;
        QTest::newRow("rekap_semester") << "rekap_semester" << "LAPORAN REKAPITULASI KASUS & LAYANAN BK SEMESTERAN"
                                        << two;
    }
    // Takes one document type through its three forms: the preview with its heading, the editor
    // with exactly the fields of that type, and the saved PDF, whose text is read back.
    void everyTypeInPreviewEditorAndPdf()
    {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(QStringList, editorFields);
        start();
        auto* students = find<QComboBox>("studentCombo");
        QCOMPARE(students->currentText(), QString("Raka Pratama (8B)"));
        // Index 2 is the third entry of kStudents. It differs from the default selection, so the
        // checks below show that the choice reached the state, the editor line and the file.
        students->setCurrentIndex(2);
        QCOMPARE(*view()->state().selectedStudentLabel(), QString("Dara Ayu Kirana (8A)"));

        click("docTile_" + key);
        QCOMPARE(view()->state().selectedTemplate(), key);
        QCOMPARE(labelText("previewHeading"), heading);
        QVERIFY(!find<QWidget>("variableChips")->isVisible());
        // The register types start at 10.5 pt, which the size list does not hold.
        const bool register_ = view()->state().fontSize() == 10.5;
        QCOMPARE(find<QComboBox>("fontSizeCombo")->currentIndex() == -1, register_);
        // Runs the check for a cut page at once; otherwise it waits for a pause, and the hidden
        // banner would prove nothing yet.
        view()->checkOverflowNow();
        QVERIFY(!view()->sheet()->overflowBanner()->isVisible());
        shot("reports_" + key + "_preview");

        click("modeEditor");
        QVERIFY(view()->state().isEditorMode());
        QVERIFY(find<QWidget>("variableChips")->isVisible());
        QVERIFY(labelText("editorBanner").contains("(" + LetterTemplates::titleOf(key) + ")"));
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Dara Ayu Kirana (8A) • NIS: 2324101 / NISN: 0112345678"));
        // Gathers the object names of the visible fields, so a field that is shown although the
        // type has no use for it fails the comparison just as a missing one does.
        QStringList shown;
        for (int i = 0; i < State::FieldCount; ++i)
            if (field(State::Field(i))->isVisible())
                shown << field(State::Field(i))->objectName();
        QCOMPARE(shown, editorFields);
        shot("reports_" + key + "_editor");
        click("modePreview");
        QVERIFY(!find<QWidget>("variableChips")->isVisible());

        click("exportPdfButton");
        // The file is named after the title, an underscore and the student's name without the
        // class. The export service's own function replaces characters that a file name cannot
        // hold.
        const QString file = exportDir() + "/" + ExportService::sanitizeFileBaseName(
                                                     LetterTemplates::titleOf(key) + "_Dara Ayu Kirana") + ".pdf";
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const QString text = pdfText(file);
        if (key != "rekap_semester") // the recap names no student
            QVERIFY2(text.contains("Dara Ayu Kirana"), qPrintable(text));
        // Twenty characters tell all seven headings apart: "BUKU SAKU KEDISIPLIN" is enough to
        // exclude "BUKU INDUK PEMBINAAN".
        QVERIFY2(text.contains(heading.left(20)), qPrintable(text));
        // Leaves a small picture of the first page beside the screenshots for looking at. The exit
        // code is not checked, so this step cannot fail the test.
        QProcess::execute("pdftoppm", {"-png", "-r", "50", "-singlefile", file,
                                       QDir(qEnvironmentVariable("SCREENSHOT_DIR", "screenshots")).filePath("reports_pdf_" + key)});
    }

    // Checks where a tag chip writes in three situations: without a caret, at a caret and over a
    // selection. After each of them the state has to hold the same text as the field on screen.
    void editAFieldAndInsertTags()
    {
        start();
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        const QString before = opening->toPlainText();
        // Freshly loaded: no caret, so the tag goes to the end after a blank.
        click("chip_kelas_siswa");
        QCOMPARE(opening->toPlainText(), before + " {{kelas_siswa}}");
        QCOMPARE(view()->state().text(State::Pembuka), before + " {{kelas_siswa}}");

        tap(opening);
        QCOMPARE(view()->activeField(), opening);
        QTest::keyClick(opening, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(opening, " Hormat kami");
        // There is a caret now, so the tag goes in exactly there and no blank is added, unlike the
        // first chip above.
        click("chip_nama_siswa");
        QVERIFY(opening->toPlainText().endsWith("{{kelas_siswa}} Hormat kami{{nama_siswa}}"));
        // The caret has to stand behind the inserted tag, so that further typing continues after
        // it.
        QCOMPARE(opening->textCursor().position(), int(opening->toPlainText().size()));

        // Tapping another field makes it the target; a selected word is replaced.
        TemplateFieldEdit* closing = field(State::Penutup);
        tap(closing);
        QCOMPARE(view()->state().activeField(), State::Penutup);
        QTextCursor c = closing->textCursor();
        c.setPosition(0);
        // NextWord moves to the start of the second word, so the blank after the first word is
        // selected as well. That is why the result reads "{{tempat}}pentingnya" without a gap.
        c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        closing->setTextCursor(c);
        click("chip_tempat");
        QVERIFY(closing->toPlainText().startsWith("{{tempat}}pentingnya"));
        QCOMPARE(view()->state().text(State::Penutup), closing->toPlainText());
        // The opening paragraph must be unchanged by the chip that went into the closing one.
        QCOMPARE(view()->state().text(State::Pembuka), opening->toPlainText());

        // Choosing the type again drops the edits.
        click("docTile_surat_panggilan");
        QCOMPARE(opening->toPlainText(), before);
        QCOMPARE(view()->state().text(State::Pembuka), before);
    }

    void toolbarSetsFontsAndToggles()
    {
        start();
        click("modeEditor");
        click("boldToggle");
        click("alignCenter");
        auto* size = find<QComboBox>("fontSizeCombo");
        size->setCurrentIndex(3);
        // Setting the index from code does not emit activated(), which a combo box sends only for
        // a choice made by the user, so the test sends it. Index 3 is 14 pt and index 1 is 11 pt,
        // as the checks here show.
        emit size->activated(3);
        QVERIFY(view()->state().isBold());
        QCOMPARE(view()->state().textAlign(), State::TextAlign::Center);
        QCOMPARE(view()->state().fontSize(), 14.0);
        QVERIFY(find<QToolButton>("boldToggle")->isChecked());
        // The alignment buttons exclude one another: choosing centre has to release justify.
        QVERIFY(!find<QToolButton>("alignJustify")->isChecked());
        // The summons paragraphs follow the toggles; the fixed-size fields do not.
        QVERIFY(field(State::Pembuka)->font().bold());
        QCOMPARE(field(State::Pembuka)->font().pointSizeF(), 14.0);
        QCOMPARE(field(State::Pembuka)->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter,
                 Qt::AlignHCenter);
        QVERIFY(field(State::NomorSurat)->font().pointSizeF() != 14.0);
        // Toggles are view settings: they stay across a type change; the size comes with the type.
        click("docTile_berita_acara");
        QVERIFY(view()->state().isBold());
        QCOMPARE(view()->state().fontSize(), 11.0);
        QCOMPARE(size->currentIndex(), 1);
    }

    // Follows an edited template into the database file, through a change of type and back, and
    // then through the reset to the standard text.
    void saveAndResetATemplate()
    {
        start();
        click("docTile_berita_acara");
        click("modeEditor");
        TemplateFieldEdit* closing = field(State::Penutup);
        tap(closing);
        QTest::keyClick(closing, Qt::Key_End, Qt::ControlModifier);
        // The Return key has to arrive in the stored text as a plain line feed, which the
        // comparison with the saved closing paragraph shows.
        QTest::keyClick(closing, Qt::Key_Return);
        QTest::keyClicks(closing, "4. Evaluasi bulan depan.");
        click("saveTemplateButton");
        const QString title = "\"Berita Acara Wawancara Konseling Individual\"";
        // Saving finishes later than the click, so the notice is polled. Once it is there, the
        // database file can be read.
        QTRY_COMPARE(notice()->text(), "Template " + title + " berhasil disimpan ke penyimpanan Word lokal.");
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Success);
        QCOMPARE(notice()->durationMs(), 3000);
        shot("reports_notice_template_saved");
        // A template is stored as a string that itself holds JSON, so it is parsed a second time
        // after the file has been read.
        const Json saved = json::parse(readJson(dbFile())["letter_templates"]["berita_acara"].get<std::string>());
        QVERIFY(json::qs(saved["penutup"].get<std::string>()).endsWith("3. Dijadwalkan sesi evaluasi lanjutan.\n4. Evaluasi bulan depan."));
        // The whole template is written, ten keys, although only one field was edited.
        QCOMPARE(keysOf(saved).size(), size_t(10));

        // Leaving the type and coming back loads its texts again, so the added line can only come
        // from the saved template and not from the edit.
        click("docTile_buku_saku");
        click("docTile_berita_acara");
        QVERIFY(closing->toPlainText().endsWith("4. Evaluasi bulan depan."));

        click("resetTemplateButton");
        QTRY_COMPARE(notice()->text(), "Template " + title + " dikembalikan ke format standar sistem.");
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Neutral);
        QCOMPARE(notice()->durationMs(), 4000);
        // A reset removes the stored entry; the standard text is not saved in its place.
        QVERIFY(!readJson(dbFile())["letter_templates"].contains("berita_acara"));
        QVERIFY(closing->toPlainText().endsWith("3. Dijadwalkan sesi evaluasi lanjutan."));
        // Without a caret the next chip appends to the end of the text again, as after a fresh
        // load.
        QVERIFY(!closing->hasCaret());
    }

    // "Siswa Sasaran:" filters as the counselor types: a part of the name or the NIS, in any case; Up/Down and
    // Enter choose, and the PDF is made for that student. Escape, Enter over a text that matches nobody, or
    // leaving the box keeps the student chosen before and shows its label again.
    void typingFiltersTheTargetStudent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<QString>("chosen");
        // The student selected at the start, and so the expected result of each row in which
        // nothing is chosen.
        const QString raka = "Raka Pratama (8B)";
        QTest::newRow("name, Enter") << "lestari" << QList<int>{Qt::Key_Return} << QStringList{"Sinta Lestari (9A)"}
                                     << "Sinta Lestari (9A)";
        // "RA" matches Raka Pratama and Dara Ayu Kirana in any case, and they are offered in the
        // order of the student list. Down moves from the first offer to the second, which Enter
        // then takes.
        QTest::newRow("capitals, Down, Enter") << "RA" << QList<int>{Qt::Key_Down, Qt::Key_Return}
                                               << QStringList{raka, "Dara Ayu Kirana (8A)"} << "Dara Ayu Kirana (8A)";
        // The digits are matched anywhere in the number: 324101 is the end of Dara's NIS 2324101.
        QTest::newRow("NIS") << "324101" << QList<int>{Qt::Key_Return} << QStringList{"Dara Ayu Kirana (8A)"}
                             << "Dara Ayu Kirana (8A)";
        QTest::newRow("Escape") << "sinta" << QList<int>{Qt::Key_Escape} << QStringList{"Sinta Lestari (9A)"} << raka;
        QTest::newRow("no match, Enter") << "zzz" << QList<int>{Qt::Key_Return} << QStringList{} << raka;
        QTest::newRow("leaving the box") << "sinta" << QList<int>{Qt::Key_Tab} << QStringList{"Sinta Lestari (9A)"}
                                         << raka;
    }
    void typingFiltersTheTargetStudent()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, offers);
        QFETCH(QString, chosen);
        start();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        auto* box = find<StudentFilterCombo>("studentCombo");
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        // Keys go to whatever widget holds the focus, as real typing does, so the test also
        // notices if the box fails to pass them on to its text field.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QStringList shown;
        for (int row = 0; row < box->offeredList()->model()->rowCount(); ++row)
            shown << box->offeredList()->model()->index(row, 0).data().toString();
        QCOMPARE(shown, offers);
        // A text that matches nobody closes the list; an empty one is not shown.
        QCOMPARE(box->offeredList()->isVisible(), !offers.isEmpty());
        // Typing alone must not change the target. The choice is made only by the keys sent below.
        QCOMPARE(*view()->state().selectedStudentLabel(), QString("Raka Pratama (8B)"));
        if (QTest::currentDataTag() == QByteArray("capitals, Down, Enter"))
            saveScreenshotWith(host.get(), {box->offeredList()}, "reports_student_filter");

        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!box->offeredList()->isVisible());
        QCOMPARE(*view()->state().selectedStudentLabel(), chosen);
        QCOMPARE(box->lineEdit()->text(), chosen);

        click("exportPdfButton");
        // Cuts the class from the label: "Sinta Lestari (9A)" has " (" at position 13, and the 13
        // characters before it are the name used in the file.
        const QString name = chosen.left(chosen.indexOf(" ("));
        QVERIFY2(QFile::exists(summonsPdf(name)), qPrintable(summonsPdf(name)));
        QVERIFY2(pdfText(summonsPdf(name)).contains(chosen), qPrintable(chosen));
    }

    // With twenty thousand students the box lists them all and typing finds one.
    void typingFindsOneOfTwentyThousandTargets()
    {
        // The students are stored before the window exists, so the box is filled with all of them
        // when the view is built.
        start(false, [&] {
            PulledData pulled;
            pulled.students = Json::array();
            // Entry i gets the id i + 1 and the NIS 700000 + i. Entry 12345 is then renamed, so
            // the search below has to find row 12345 and the NIS 712345.
            for (int i = 0; i < 20000; ++i)
                pulled.students->push_back(Json{{"id", i + 1}, {"full_name", "Siswa " + std::to_string(i)},
                                                {"class_name", "8C"}, {"nis", std::to_string(700000 + i)}});
            (*pulled.students)[12345]["full_name"] = "Yohana Maharani";
            await(store->savePulledData(pulled));
        });
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        auto* box = find<StudentFilterCombo>("studentCombo");
        QCOMPARE(box->count(), 20000);
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QTest::keyClicks(QApplication::focusWidget(), "maharani");
        QCOMPARE(box->offeredCount(), 1);
        // offeredRow() gives the position in the full list of students, not the one in the
        // shortened list, which has a single row here.
        QCOMPARE(box->offeredRow(0), 12345);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(*view()->state().selectedStudentLabel(), QString("Yohana Maharani (8C)"));
        // The NIS shows that the record behind the label was chosen, not just a matching text.
        QCOMPARE(view()->state()._getParsedStudentData().nis, QString("712345"));
    }

    void pdfHoldsTheStudentAndTheEditedText()
    {
        start();
        find<QComboBox>("studentCombo")->setCurrentIndex(1);
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        tap(opening);
        // Typing over a full selection replaces the whole paragraph, so the PDF has to carry the
        // new sentence in place of the template's opening.
        opening->selectAll();
        QTest::keyClicks(opening, "Mohon hadir untuk evaluasi khusus semester ini.");
        click("exportPdfButton");
        const QString file = exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_Sinta Lestari.pdf";
        QVERIFY(QFile::exists(file));
        const QString text = pdfText(file);
        QVERIFY2(text.contains("Sinta Lestari (9A)"), qPrintable(text));
        QVERIFY2(text.contains("NISN: -"), qPrintable(text));
        QVERIFY2(text.contains("Mohon hadir untuk evaluasi khusus semester ini."), qPrintable(text));
        QCOMPARE(notice()->text(), "Dokumen PDF berhasil disimpan: " + file);
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Success);
        auto* action = find<QPushButton>("noticeAction");
        QVERIFY(action->isVisible());
        QCOMPARE(action->text(), QString("Buka Folder"));
        shot("reports_notice_pdf_saved");
        QTest::qWait(50);
        QVERIFY(notice()->isVisible()); // stays until closed
        // Saving has already passed the PDF itself to the opener. The list is cleared next, so
        // that the comparison at the end holds only the call made by the "Buka Folder" button,
        // which opens the folder.
        QVERIFY(opened.contains(qMakePair(FileOpener::Action::OpenFile, file)));
        opened.clear();
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(opened, (QList<QPair<FileOpener::Action, QString>>{{FileOpener::Action::OpenFolder, exportDir()}}));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prefix");
        // The kind travels as an int, so the enumeration needs no registration as a Qt meta type.
        // The two exports differ on purpose in the data: a failed PDF is announced as Failure, a
        // failed CSV as Neutral.
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << "exportPdfButton" << "Gagal menyimpan file PDF: " << int(NoticeBar::Kind::Failure);
        QTest::newRow("csv") << "exportCsvButton" << "Gagal mengekspor berkas Excel/CSV: " << int(NoticeBar::Kind::Neutral);
    }
    void failuresAreReported()
    {
        QFETCH(QString, button);
        QFETCH(QString, prefix);
        QFETCH(int, kind);
        QDir(t("profile/Documents")).removeRecursively(); // no Documents folder: nothing is made up
        start();
        click(button);
        QVERIFY2(notice()->text().startsWith(prefix), qPrintable(notice()->text()));
        QVERIFY(notice()->text().size() > prefix.size()); // with the reason
        QCOMPARE(int(notice()->kind()), kind);
        QCOMPARE(notice()->durationMs(), 4000);
        // A failed export must not leave behind a Documents folder that it made itself.
        QVERIFY(!QDir(t("profile/Documents")).exists());
        shot("reports_notice_failure_" + QString(QTest::currentDataTag()));
    }

    void csvExportWritesTheCases()
    {
        start();
        click("exportCsvButton");
        const QString file = exportDir() + "/Rekap_Kasus_BK_2025-05-07.csv";
        // The file is compared byte for byte. It starts with the UTF-8 byte order mark, by which
        // spreadsheet programs recognise the encoding. Text is quoted and inner quotes are
        // doubled, so "turun" in quotes becomes ""turun"". The title that starts with "=" gets an
        // apostrophe in front, so it is read as text and not as a formula. Id, date and number of
        // sessions stay unquoted.
        const QByteArray expected =
            "\xEF\xBB\xBF" "ID Kasus,Tanggal,Nama Siswa,Kelas,Kategori,Judul Permasalahan,Status,Guru BK,Jumlah Sesi\n"
            "11,2025-05-01,\"Raka Pratama\",\"8B\",\"Belajar\",\"Nilai \"\"turun\"\" drastis\",\"open\",\"Bu Rina\",2\n"
            "12,2025-05-03,\"Pratama, Sinta\",\"9A\",\"Pribadi\",\"'=SUM(A1) lagi\",\"selesai\",\"Bu Rina\",1\n";
        QCOMPARE(readBytes(file), expected);
        QCOMPARE(notice()->text(), "Ekspor Excel/CSV berhasil: 2 data kasus disimpan ke " + file);
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Success);
        QVERIFY(find<QPushButton>("noticeAction")->isVisible());
        // A CSV export opens the folder, while a PDF export opens the file.
        QVERIFY(opened.contains(qMakePair(FileOpener::Action::OpenFolder, exportDir())));
        shot("reports_notice_csv");
    }

    void printsThroughTheDialogWithTheJobName()
    {
        start();
        click("docTile_kontrak_perilaku");
        const QString out = t("printed.pdf");
        QString job;
        // The handler receives the printer before anything is printed, so the document name must
        // have been set by then. Capturing local variables by reference works because the job runs
        // within the click below.
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            job = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        click("printButton");
        QCOMPARE(job, QString("Surat Pernyataan & Kontrak Perilaku Siswa - Raka Pratama"));
        QVERIFY(QFile::exists(out));
        QVERIFY(pdfText(out).contains("Raka Pratama (8B)"));
        // Printing ends without a notice; only saving a file announces itself.
        QVERIFY(!notice()->isVisible());
    }

    // Goes through the cancel and confirm answers for the PDF, then the confirm answer for
    // printing, and ends with a shortened text for which no question may come.
    void aCutDocumentIsAnnouncedBeforeSavingOrPrinting()
    {
        start();
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        // This cursor works on the document itself and leaves the caret of the field alone. The
        // text still changes, so the state and the delayed check have to follow it.
        QTextCursor end(opening->document());
        end.movePosition(QTextCursor::End);
        end.insertText(" " + longText());
        QLabel* banner = view()->sheet()->overflowBanner();
        QTRY_VERIFY(banner->isVisible()); // after a pause in typing
        // The banner names what no longer fits: the day and date follow the opening paragraph, so
        // the long opening pushes them off the page.
        QVERIFY2(banner->text().contains("Hari / Tanggal"), qPrintable(banner->text()));
        shot("reports_overflow_editor");
        click("modePreview");
        QTRY_VERIFY(banner->isVisible());
        shot("reports_overflow_preview");

        const QString file = exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_Raka Pratama.pdf";
        click("exportPdfButton");
        QVERIFY(overflowDialog());
        // The question comes before anything is written, so no file may exist while the dialog is
        // open.
        QVERIFY(!QFile::exists(file));
        QVERIFY(overflowDialog()->findChild<QLabel*>()); // says what is lost
        saveScreenshot(overflowDialog(), "reports_overflow_confirm");
        QTest::mouseClick(overflowDialog()->cancelButton(), Qt::LeftButton);
        // A closed dialog disappears a little later, so its removal is awaited; otherwise the next
        // lookup by name could still find the old one.
        QTRY_VERIFY(!overflowDialog());
        QVERIFY(!QFile::exists(file));
        click("exportPdfButton");
        QTest::mouseClick(overflowDialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(QFile::exists(file));
        QTRY_VERIFY(!overflowDialog());

        // Counts how often printing got as far as the dialog step. It stays 0 while the question
        // about the cut page is open and becomes 1 after the answer.
        int printed = 0;
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            ++printed;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(t("cut.pdf"));
            return true;
        });
        click("printButton");
        QCOMPARE(printed, 0); // the counselor is asked first
        QTest::mouseClick(overflowDialog()->confirmButton(), Qt::LeftButton);
        QCOMPARE(printed, 1);

        // Shortened again: no warning, no question.
        opening->setPlainText("Dengan hormat.");
        QTRY_VERIFY(!banner->isVisible());
        // The confirmation from the print job above must be gone before the next click, so that
        // the count of 2 can only come from a job that printed without asking.
        QTRY_VERIFY(!overflowDialog());
        click("printButton");
        QCOMPARE(printed, 2);
    }

    void ribbonCommandsAndShortcutLand()
    {
        start();
        QString job;
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            job = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(t("ribbon.pdf"));
            return true;
        });
        // Starts on another tab, so that Ctrl+P has to do both: bring the reports tab to the front
        // and start the print job.
        window->_onTabChanged(0);
        window->setFocus();
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(window->selectedTab(), 6);
        // The tab changes at once, but the print job may come later, so its name is polled.
        QTRY_COMPARE(job, QString("Surat Panggilan Orang Tua / Wali (SP) - Raka Pratama"));

        window->_onTabChanged(2);
        // The document buttons sit on the ribbon's page 6, which has to be shown for them to take
        // a click.
        window->ribbon()->setSelectedTab(6);
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonDocJurnal"), Qt::LeftButton);
        QCOMPARE(window->selectedTab(), 6);
        QTRY_COMPARE(view()->state().selectedTemplate(), QString("jurnal_abkin"));

        window->ribbon()->setSelectedTab(6);
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonExportPdf"), Qt::LeftButton);
        // The file bears the title of the journal because the type chosen through the ribbon just
        // before is still in force for the export.
        QTRY_VERIFY(QFile::exists(exportDir() + "/Jurnal Harian Layanan BK (Standar ABKIN)_Raka Pratama.pdf"));
        window->ribbon()->setSelectedTab(6);
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonExportCsv"), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(exportDir() + "/Rekap_Kasus_BK_2025-05-07.csv"));
    }

    void withoutStudentsTheSampleStudentAndTheAmberNote()
    {
        start(false);
        QVERIFY(find<QLabel>("noStudentsNote")->isVisible());
        QVERIFY(!find<QComboBox>("studentCombo")->isVisible());
        QCOMPARE(labelText("noStudentsNote"), QString("Belum ada data siswa tersinkron dari server."));
        // The counselor's name and NIP are asked from the service and not written out. The other
        // lines are the values that stand there before any data was pulled.
        const QStringList identity = labelText("identityLines").split('\n');
        QCOMPARE(identity, (QStringList{"Kepala Sekolah: Marta Lirenda, S.Pd.", "NIP: 19771212200412",
                                        "Konselor: " + api->counselorName(), "NIP: " + api->counselorNip(),
                                        "Kop: SMP NEGERI 3 SORENDA"}));
        click("modeEditor");
        // The sample has the name and class of the third entry in kStudents but no numbers. The
        // dashes for NIS and NISN are what tells it apart from the stored student.
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Dara Ayu Kirana (8A) • NIS: - / NISN: -"));
        shot("reports_no_students");

        // A pull brings students: the view redraws on the service's notification.
        PulledData pulled;
        pulled.students = json::parse(kStudents);
        await(store->savePulledData(pulled));
        await(api->saveLetterTemplate("x", "{}")); // any change notifies
        QTRY_VERIFY(find<QComboBox>("studentCombo")->isVisible());
        QVERIFY(!find<QLabel>("noStudentsNote")->isVisible());
        // The sample student gives way to the first real one as soon as the list is no longer
        // empty.
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Raka Pratama (8B) • NIS: 2324102 / NISN: 0112345679"));
    }
    // The print dialog's path and the saved PDF put the page's content in the same place on the sheet.
    void printedPageLiesLikeTheSavedPdf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("summons, portrait") << "surat_panggilan";
        QTest::newRow("journal, landscape table") << "jurnal_abkin";
        QTest::newRow("master book, grid and panels") << "buku_induk";
    }
    void printedPageLiesLikeTheSavedPdf()
    {
        QFETCH(QString, key);
        start();
        click("docTile_" + key);
        const QString printed = t("printed.pdf");
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        // The same page is produced twice from the same state, once through the printer and once
        // as a saved file, so a difference in place comes from the output path alone.
        click("printButton");
        QVERIFY(QFile::exists(printed));
        click("exportPdfButton");
        const QString saved =
            exportDir() + "/" +
            ExportService::sanitizeFileBaseName(LetterTemplates::titleOf(key) + "_Raka Pratama") + ".pdf";
        QVERIFY(QFile::exists(saved));
        const QRectF onPaper = inkBox(printed), inFile = inkBox(saved);
        // Without this check two unreadable or empty pages would pass, since two null rectangles
        // have no distance between them.
        QVERIFY(!inFile.isEmpty());
        const QString both = QString("printed %1,%2 - %3,%4; saved %5,%6 - %7,%8")
                                 .arg(onPaper.left())
                                 .arg(onPaper.top())
                                 .arg(onPaper.right())
                                 .arg(onPaper.bottom())
                                 .arg(inFile.left())
                                 .arg(inFile.top())
                                 .arg(inFile.right())
                                 .arg(inFile.bottom());
        // 1.5 points are three pixels at the resolution of inkBox(). A left edge at 56.5 in one
        // file and at 57.5 in the other still passes.
        const qreal tolerance = 1.5; // points
        QVERIFY2(qAbs(onPaper.left() - inFile.left()) <= tolerance &&
                     qAbs(onPaper.top() - inFile.top()) <= tolerance &&
                     qAbs(onPaper.right() - inFile.right()) <= tolerance &&
                     qAbs(onPaper.bottom() - inFile.bottom()) <= tolerance,
                 qPrintable(both));
    }

    // A click on a control that takes no focus, or on an empty part of the sheet, leaves the caret where it
    // was.
    void typingContinuesInTheFieldAfterAClick_data()
    {
        QTest::addColumn<QString>(
            "target"); // a widget's name; "sheet:blank" and "desk:blank" are empty places
        // Each name serves as the name of the test row and as the target, so a failure shows which
        // control took the caret away.
        for (const char* name : {"chip_nama_siswa", "boldToggle", "italicToggle", "underlineToggle",
                                 "alignLeft", "alignCenter", "alignJustify", "sheet:blank", "desk:blank"})
            QTest::newRow(name) << name;
    }
    void typingContinuesInTheFieldAfterAClick()
    {
        QFETCH(QString, target);
        start();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        tap(opening);
        QCOMPARE(QApplication::focusWidget(), opening);
        // The caret is put at the end so that its place can be checked later: text typed after the
        // click has to appear there.
        QTest::keyClick(opening, Qt::Key_End, Qt::ControlModifier);
        if (target.endsWith(":blank")) {
            // Paper above the letterhead, or the grey desk beside the sheet: both in sight at the top.
            QWidget* place = target.startsWith("sheet") ? static_cast<QWidget*>(view()->sheet())
                                                        : find<QWidget>("sheetDesk");
            const QPoint empty(6, 12);
            // No child widget lies at this point, so the click reaches the sheet or the desk
            // itself. If the layout changes and this fails, another empty point is needed.
            QVERIFY(!place->childAt(empty));
            // The point must also lie inside the visible part of the scroll area, or no user could
            // click there.
            QVERIFY(find<QWidget>("sheetScroll")
                        ->rect()
                        .contains(find<QWidget>("sheetScroll")->mapFromGlobal(place->mapToGlobal(empty))));
            QTest::mouseClick(place, Qt::LeftButton, {}, empty);
        } else {
            QTest::mouseClick(find<QWidget>(target), Qt::LeftButton);
        }
        // Typing goes to the widget that holds the focus now and not straight to the field;
        // otherwise the test would pass even if the click had taken the focus away.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, " lanjut");
        QVERIFY2(opening->toPlainText().endsWith(" lanjut"), qPrintable(opening->toPlainText().right(60)));
        QCOMPARE(view()->state().text(State::Pembuka), opening->toPlainText());
    }

    // Scrolling over a drop-down that was not clicked scrolls what holds it; a clicked one takes the wheel.
    void dropDownsTakeTheWheelOnlyWithFocus_data()
    {
        QTest::addColumn<bool>("inDialog");
        QTest::newRow("target student in the scrolled left panel") << false;
        QTest::newRow("category in the new-case dialog") << true;
    }
    // Turns the wheel over the same drop-down twice, first without focus and then after a click,
    // and compares both times the chosen entry; the first time it also checks the scroll bar.
    void dropDownsTakeTheWheelOnlyWithFocus()
    {
        QFETCH(bool, inDialog);
        start();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QComboBox* combo = nullptr;
        QScrollArea* scroll = nullptr;
        if (inDialog) {
            window->_onTabChanged(2);
            click("caseNewButton");
            QDialog* dialog = nullptr;
            // The assignment inside the macro is repeated on each try, so the pointer is filled
            // once the dialog appears. The extra parentheses mark the assignment as intended.
            QTRY_VERIFY((dialog = window->findChild<QDialog*>("newCaseDialog")));
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            combo = dialog->findChild<QComboBox*>("newCaseCategory");
            scroll = dialog->findChild<QScrollArea*>();
        } else {
            combo = find<QComboBox>("studentCombo");
            scroll = find<QScrollArea>("reportsLeftScroll");
            // At 1280 x 720 the panel has to be scrolled to reach its buttons.
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        }
        QVERIFY(combo && scroll);
        QVERIFY(combo->count() > 1);
        QVERIFY(!combo->hasFocus());
        QScrollBar* bar = scroll->verticalScrollBar();
        // At the top there is room to scroll down, so any movement caused by the wheel shows as a
        // value above 0.
        bar->setValue(0);
        const int before = combo->currentIndex();
        wheelDown(combo);
        QCOMPARE(combo->currentIndex(), before);
        // The dialog may be tall enough to have nothing to scroll. In that case only the unchanged
        // selection is checked.
        if (bar->maximum() > 0)
            QVERIFY(bar->value() > 0);
        if (!inDialog)
            QCOMPARE(*view()->state().selectedStudentLabel(), QString("Raka Pratama (8B)"));

        QTest::mouseClick(combo, Qt::LeftButton); // opens the list; Escape closes it, the focus stays
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        // The offscreen platform hands the activation back to the main window when a dialog's list closes.
        if (QApplication::activeWindow() != combo->window()) {
            // A window remembers its focus widget while it is inactive, so this shows that the
            // drop-down kept the focus within its own window before that window is activated
            // again.
            QCOMPARE(combo->window()->focusWidget(), combo);
            combo->window()->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), combo->window());
        }
        QVERIFY(combo->hasFocus());
        wheelDown(combo);
        // One notch moves on by exactly one entry, here from index 0 to 1, which in the student
        // box is Sinta.
        QCOMPARE(combo->currentIndex(), before + 1);
        if (!inDialog)
            QCOMPARE(*view()->state().selectedStudentLabel(), QString("Sinta Lestari (9A)"));
    }

    // A template saved in an earlier run is what the view shows and prints from the start, and a template
    // that arrives later replaces it.
    void theSavedTemplateIsUsedFromTheStart()
    {
        // The template is saved through the service before the window is made, and it holds only
        // the opening paragraph.
        start(true, [this] {
            await(api->saveLetterTemplate("surat_panggilan",
                                          R"({"pembuka":"Isi tersimpan dari sesi sebelumnya."})"));
        });
        QCOMPARE(view()->state().text(State::Pembuka), QString("Isi tersimpan dari sesi sebelumnya."));
        QCOMPARE(field(State::Pembuka)->toPlainText(), QString("Isi tersimpan dari sesi sebelumnya."));
        QString job;
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            job = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(t("shortcut.pdf"));
            return true;
        });
        window->_onTabChanged(0);
        window->setFocus();
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(!job.isEmpty());
        QVERIFY2(pdfText(t("shortcut.pdf")).contains("Isi tersimpan dari sesi sebelumnya."),
                 qPrintable(pdfText(t("shortcut.pdf"))));

        // A pull brings the school's template of the type shown.
        PulledData pulled;
        // Pulled templates form an object from type to a string of JSON, the same shape they have
        // in the database file.
        pulled.letterTemplates = Json::object();
        (*pulled.letterTemplates)["surat_panggilan"] = R"({"pembuka":"Template dari server sekolah."})";
        await(store->savePulledData(pulled));
        await(api->saveLetterTemplate("x", "{}")); // the service tells its listeners
        QTRY_COMPARE(field(State::Pembuka)->toPlainText(), QString("Template dari server sekolah."));
        QCOMPARE(view()->state().text(State::Pembuka), QString("Template dari server sekolah."));
    }

    // Tags stay tags in the editor and in the stored template; the preview, the PDF and the print fill them.
    void tagsAreFilledOnThePage()
    {
        // Parsing the literal and dumping it again removes its line breaks and indentation, so the
        // stored text can later be compared as an exact string. The date field consists only of
        // its own tag, so the date on the page cannot be taken from that field's text.
        const QString saved = json::qs(json::dump(json::parse(R"({
            "pembuka": "Dengan hormat, orang tua/wali {{nama_siswa}} kelas {{kelas_siswa}} kami undang pada:",
            "hari_tanggal": "{{hari_tanggal}}",
            "penutup": "Surat {{nomor_surat}} di {{tempat}} pukul {{waktu}}. Kepala {{nama_kepsek}} (NIP {{nip_kepsek}})."})")));
        start(true, [&] { await(api->saveLetterTemplate("surat_panggilan", saved)); });
        click("docTile_surat_panggilan");
        // Filled texts for the student selected at the start. The date on the page is 9 May, two
        // days after the fixed clock.
        const QStringList expected{"orang tua/wali Raka Pratama kelas 8B kami undang pada:", "9 Mei 2025",
                                   "Surat 421.5 / 012 / SP-BK / SMPN3SRD / 2025 di Ruang Bimbingan & "
                                   "Konseling (BK) pukul 09.00 - Selesai.",
                                   "Kepala Marta Lirenda, S.Pd. (NIP 19771212200412)."};
        const QString preview = labelTexts(find<QWidget>("previewCanvas"));
        QVERIFY2(!preview.contains("{{"), qPrintable(preview));
        for (const QString& e : expected)
            QVERIFY2(preview.simplified().contains(e), qPrintable(e + "\n---\n" + preview));

        click("exportPdfButton");
        const QString pdf = pdfText(exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_Raka Pratama.pdf");
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(t("tags.pdf"));
            return true;
        });
        click("printButton");
        const QString printed = pdfText(t("tags.pdf"));
        // The saved file and the print job go through the same checks, so neither may leave a tag
        // unfilled.
        for (const QString& text : {pdf, printed}) {
            QVERIFY2(!text.contains("{{"), qPrintable(text));
            QVERIFY2(text.contains("Hari / Tanggal : 9 Mei 2025"), qPrintable(text));
            for (const QString& e : expected)
                QVERIFY2(text.contains(e), qPrintable(e + "\n---\n" + text));
        }

        click("modeEditor");
        QCOMPARE(field(State::HariTanggal)->toPlainText(), QString("{{hari_tanggal}}"));
        QVERIFY(field(State::Pembuka)->toPlainText().contains("{{nama_siswa}} kelas {{kelas_siswa}}"));
        // Showing, exporting, printing and opening the editor must leave the stored template
        // exactly as it was saved.
        QCOMPARE(json::qs(readJson(dbFile())["letter_templates"]["surat_panggilan"].get<std::string>()),
                 saved);
        click("saveTemplateButton");
        QTRY_VERIFY(notice()->text().contains("berhasil disimpan"));
        // After saving from the editor the stored text still has to hold the tags; had the filled
        // text been stored, the template would be tied to one student and one date.
        const Json stored =
            json::parse(readJson(dbFile())["letter_templates"]["surat_panggilan"].get<std::string>());
        QCOMPARE(stored["hari_tanggal"].get<std::string>(), std::string("{{hari_tanggal}}"));
        QVERIFY(
            json::qs(stored["penutup"].get<std::string>()).contains("{{nama_kepsek}} (NIP {{nip_kepsek}})"));
    }

    void aTagWithoutAValueStaysVisibleAndIsNamed()
    {
        start();
        click("modeEditor");
        TemplateFieldEdit* place = field(State::Tempat);
        tap(place);
        QTest::keyClick(place, Qt::Key_A, Qt::ControlModifier);
        // An empty place field leaves {{tempat}} without a value to fill in.
        QTest::keyClick(place, Qt::Key_Delete);
        QCOMPARE(view()->state().text(State::Tempat), QString());
        TemplateFieldEdit* closing = field(State::Penutup);
        tap(closing);
        QTest::keyClick(closing, Qt::Key_End, Qt::ControlModifier);
        // The two tags fail for different reasons: {{tempat}} is known but its field is empty, and
        // {{ruang_rapat}} stands for no field of the letter. Both have to be treated alike.
        QTest::keyClicks(closing, " Lokasi: {{tempat}}, {{ruang_rapat}}.");
        click("modePreview");
        QVERIFY(labelTexts(find<QWidget>("previewCanvas")).contains("Lokasi: {{tempat}}, {{ruang_rapat}}."));
        view()->checkOverflowNow();
        // The banner that warns of a cut page also carries the note about unfilled tags.
        QLabel* note = view()->sheet()->overflowBanner();
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains("{{tempat}}") && note->text().contains("{{ruang_rapat}}"),
                 qPrintable(note->text()));
        shot("reports_unfilled_tags");
        // Unfilled tags are only noted. The file is written at once, without the question that a
        // cut page brings up.
        click("exportPdfButton");
        QVERIFY(pdfText(exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_Raka Pratama.pdf")
                    .contains("Lokasi: {{tempat}}, {{ruang_rapat}}."));
    }

    // The field a chip writes into starts again at the opening paragraph with every type.
    void aChipAfterATypeChangeWritesIntoAShownField()
    {
        start();
        click("modeEditor");
        // The time field is visible for the summons that the view starts with but not for the
        // behaviour contract chosen next.
        tap(field(State::Waktu));
        QCOMPARE(view()->state().activeField(), State::Waktu);
        click("docTile_kontrak_perilaku");
        QVERIFY(!field(State::Waktu)->isVisible());
        // The text of the hidden field is kept for comparison: a chip that still wrote into the
        // old target would change it without anything showing on the sheet.
        const QString time = view()->state().text(State::Waktu);
        click("chip_nama_siswa");
        QCOMPARE(view()->state().text(State::Waktu), time);
        QVERIFY(view()->activeField()->isVisible());
        QVERIFY(field(State::Pembuka)->toPlainText().endsWith(" {{nama_siswa}}"));
    }

    // A character the document font and its stand-ins can only print as a blank or a box (a colour-only
    // emoji, a script without a font) is named in the sheet's note; ordinary accented letters are not.
    void charactersThatCannotBePrintedAreNamed()
    {
        start();
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        tap(opening);
        QTest::keyClick(opening, Qt::Key_End, Qt::ControlModifier);
        // As an emoji picker or an input method delivers them: the whole character committed at once.
        auto commit = [&](const QString& text) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(opening, &event);
        };
        // Plain letters can be typed one by one. The emoji that follows takes two UTF-16 units,
        // which belong together and are therefore committed as one text.
        QTest::keyClicks(opening, " Salam hangat ");
        commit(QString::fromUtf8("\U0001F9D1"));
        commit(QString::fromUtf8(" dari café "));
        commit(QString::fromUtf8("中"));
        QVERIFY(opening->toPlainText().endsWith(QString::fromUtf8("\U0001F9D1 dari café 中")));
        view()->checkOverflowNow();
        QLabel* note = view()->sheet()->overflowBanner();
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(QString::fromUtf8("\U0001F9D1")), qPrintable(note->text()));
        QVERIFY2(note->text().contains(QString::fromUtf8("中")), qPrintable(note->text()));
        // An accented letter that the font can draw must not be named, or the note would appear in
        // ordinary letters too.
        QVERIFY2(!note->text().contains(QString::fromUtf8("é")), qPrintable(note->text()));
        shot("reports_unprintable_characters");
    }

    // A long label is shortened in the middle with an ellipsis, in the box and in its list; the full label is
    // still what is chosen.
    void longStudentLabelsAreShortenedWithAnEllipsis()
    {
        // Ten words of 12 characters, twenty of 13 and 29 blanks between them make 409 characters,
        // well above the 300 checked below.
        QStringList words;
        for (int i = 0; i < 30; ++i)
            words << QString("Namapanjang%1").arg(i);
        const QString name = words.join(' ');
        QVERIFY(name.size() >= 300);
        start(false, [&] {
            PulledData pulled;
            pulled.students = json::parse(kStudents);
            pulled.students->push_back(
                Json{{"id", 9}, {"full_name", json::ss(name)}, {"class_name", "7C"}, {"nis", "99"}});
            await(store->savePulledData(pulled));
        });
        auto* combo = find<QComboBox>("studentCombo");
        QCOMPARE(combo->count(), 4);
        // The new student is the fourth entry. The shortened text keeps the class at its end, so
        // students with similar long names can still be told apart by it.
        const QString shown = combo->itemText(3);
        QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith("(7C)") && shown.size() < 120,
                 qPrintable(shown));
        QCOMPARE(combo->itemText(0), QString("Raka Pratama (8B)"));

        QTest::mouseClick(combo, Qt::LeftButton);
        QTRY_VERIFY(combo->view()->isVisible());
        // The list opens in a window of its own, which would grow with the longest entry if the
        // entries were not shortened.
        QVERIFY2(combo->view()->window()->width() <= find<QWidget>("reportsLeftPanel")->width(),
                 qPrintable(QString::number(combo->view()->window()->width())));
        saveScreenshot(combo->view()->window(), "reports_long_student_list");
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the list takes no click the moment it opens
        // The row is picked with a real click in the open list, whose rectangles are given in
        // viewport coordinates.
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {},
                          combo->view()->visualRect(combo->model()->index(3, 0)).center());
        QTRY_VERIFY(!combo->view()->isVisible());
        // The state has to hold the complete name: shortening concerns the display only, and a
        // shortened name must never reach a letter.
        QCOMPARE(*view()->state().selectedStudentLabel(), name + " (7C)");
        shot("reports_long_student_chosen");
        QCOMPARE(view()->state()._getParsedStudentData().nis, QString("99"));
    }

    // Another type starts at the top of its sheet; an edit or a toggle keeps the place.
    void aTypeChangeShowsTheTopOfTheSheet()
    {
        start();
        click("modeEditor");
        QScrollBar* bar = find<QScrollArea>("sheetScroll")->verticalScrollBar();
        // The sheet must be taller than its view by more than 40 pixels, or the positions set
        // below could not be reached.
        QVERIFY(bar->maximum() > 40);
        bar->setValue(40);
        click("boldToggle");
        QCOMPARE(bar->value(), 40);
        bar->setValue(bar->maximum());
        click("docTile_berita_acara");
        QCOMPARE(bar->value(), 0);
    }

    // A name of 400 000 characters: nothing measures it while the tab is hidden, and the shown tab checks the
    // page without laying out more than one page of it.
    void aVeryLongStudentNameKeepsTheProgramResponsive()
    {
        // The repeated part has 11 characters, so 36363 copies give 399993, and trimming the last
        // blank leaves 399992.
        const QString name = QString("Kirana Ayu ").repeated(400000 / 11).trimmed();
        start(
            false,
            [&] {
                PulledData pulled;
                pulled.students =
                    Json::array({Json{{"id", 1}, {"full_name", json::ss(name)}, {"class_name", "8A"}}});
                await(store->savePulledData(pulled));
            },
            0);
        QLabel* note = view()->sheet()->overflowBanner();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(400); // beyond the pause after which the cut-page check runs
        const qint64 hidden = clock.elapsed();
        // isVisible() would be false anyway while the tab is hidden. isVisibleTo() asks whether
        // the note would show if the view did, so it tells whether the check has already run.
        QVERIFY(!note->isVisibleTo(view())); // nothing was measured
        // 400 ms of the limit are the wait itself, which leaves about 800 ms for whatever else the
        // program does meanwhile.
        QVERIFY2(hidden < 1200, qPrintable(QString("%1 ms with the tab hidden").arg(hidden)));

        clock.restart();
        window->_onTabChanged(6);
        // The long timeout lets a slow run get as far as the time check below, which then fails
        // with the measured time in its message.
        QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), 20000);
        const qint64 shown = clock.elapsed();
        QVERIFY2(shown < 2500, qPrintable(QString("%1 ms to show the tab and check the page").arg(shown)));
        qInfo("400 000-character name: %lld ms hidden, %lld ms to show and check", hidden, shown);
    }

    // --- the letter register ---

    void aSavedPdfEntersTheRegisterAndStepsForward()
    {
        // Follows one letter from the saved PDF through each status to the last one, including a
        // date that is refused, and compares the table, the history text and the database file.
        start();
        click("exportPdfButton");
        QVERIFY(!view()->isRegisterShown());
        click("registerButton");
        QVERIFY(view()->isRegisterShown());
        QVERIFY(registerTable()->isVisible());
        QCOMPARE(registerTable()->rowCount(), 1);
        QCOMPARE(registerRow(0), (QStringList{summonsNumber(), LetterTemplates::titleOf("surat_panggilan"),
                                              "Raka Pratama (8B)", "7 Mei 2025", "PDF", "Draf"}));
        auto* advance = find<QPushButton>("advanceStatusButton");
        QVERIFY(!advance->isEnabled()); // nothing selected yet

        clickRegisterRow(0);
        QVERIFY(advance->isEnabled());
        QCOMPARE(labelText("registerHistory"), QString("Draf — 7 Mei 2025: Disimpan sebagai PDF"));
        QTest::mouseClick(advance, Qt::LeftButton);
        auto* dialog = view()->findChild<StatusStepDialog*>("statusStepDialog");
        QVERIFY(dialog && dialog->isVisible());
        activate(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("stepStatuses")->text(), QString("Draf  →  Dicetak"));
        auto* date = dialog->findChild<QDateEdit*>("stepDate");
        auto* note = dialog->findChild<QLineEdit*>("stepNote");
        QTest::mouseClick(note, Qt::LeftButton);
        QTest::keyClicks(note, "Dicetak di TU");
        // A day before the entry was made is refused in the dialog, which stays open.
        QTest::keyClick(note, Qt::Key_Backtab); // to the date, its last part (the year) selected
        QVERIFY(date->hasFocus());
        QCOMPARE(date->date(), QDate(2025, 5, 7)); // today
        QTest::keyClick(date, Qt::Key_Down);
        // Down lowers the selected part, the year, so the date is now a year before the entry was
        // made.
        QCOMPARE(date->date(), QDate(2024, 5, 7));
        QTest::mouseClick(dialog->findChild<QPushButton*>("stepSave"), Qt::LeftButton);
        auto* error = dialog->findChild<QLabel*>("stepError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QString("Tanggal tidak boleh sebelum tahap sebelumnya"));
        // The refused step must leave the entry as it was.
        QCOMPARE(registerRow(0).last(), QString("Draf"));
        QTest::keyClick(date, Qt::Key_Up);
        QTest::mouseClick(dialog->findChild<QPushButton*>("stepSave"), Qt::LeftButton);
        QTRY_COMPARE(registerRow(0).last(), QString("Dicetak"));
        QCOMPARE(labelText("registerHistory"),
                 QString("Draf — 7 Mei 2025: Disimpan sebagai PDF\nDicetak — 7 Mei 2025: Dicetak di TU"));
        // In the database file once its write has landed (another change notification may redraw the row
        // while the file is still being replaced), and nothing waits for upload.
        Json db;
        QTRY_VERIFY((db = json::parse(readBytes(dbFile()).toStdString()))["letter_register"][0]["status"] ==
                    Json("Dicetak"));
        // One history entry comes from saving the PDF and one from the step. The refused attempt
        // has left none.
        QCOMPARE(db["letter_register"][0]["history"].size(), size_t(2));
        QCOMPARE(db["letter_register"][0]["student_id"], Json(1));
        QCOMPARE(store->pendingCount(), 0);

        // Three steps take it to the end; then there is no further step to ask for.
        for (const char* expected : {"Diserahkan", "Ditandatangani"}) {
            QTest::mouseClick(advance, Qt::LeftButton);
            auto* next = view()->findChild<StatusStepDialog*>("statusStepDialog");
            QTRY_VERIFY(next && next->isVisible());
            activate(next);
            // Return in the note field saves the step with the suggested date and without a note,
            // so both can be left as they are.
            QTest::keyClick(next->findChild<QLineEdit*>("stepNote"), Qt::Key_Return);
            QTRY_COMPARE(registerRow(0).last(), QString(expected));
        }
        QVERIFY(!advance->isEnabled());

        // A document type takes the sheet back.
        click("docTile_berita_acara");
        QVERIFY(!view()->isRegisterShown());
        QVERIFY(!find<QPushButton>("registerButton")->isChecked());
    }

    void onlyWhatWasMadeEntersTheRegister_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("print"); // -1: no printing; 0: the dialog is cancelled; 1: printed
        QTest::addColumn<bool>("documentsFolder");
        QTest::addColumn<QStringList>("methodAndStatus"); // empty: no entry
        QTest::newRow("pdf saved") << "docTile_surat_panggilan" << "exportPdfButton" << -1 << true
                                   << QStringList{"PDF", "Draf"};
        QTest::newRow("printed") << "docTile_kontrak_perilaku" << "printButton" << 1 << true
                                 << QStringList{"Printer", "Dicetak"};
        QTest::newRow("print cancelled") << "docTile_surat_panggilan" << "printButton" << 0 << true << QStringList{};
        QTest::newRow("pdf not saved") << "docTile_surat_panggilan" << "exportPdfButton" << -1 << false
                                       << QStringList{};
        QTest::newRow("semester summary names no student") << "docTile_rekap_semester" << "exportPdfButton" << -1
                                                           << true << QStringList{};
    }
    void onlyWhatWasMadeEntersTheRegister()
    {
        QFETCH(QString, tile);
        QFETCH(QString, button);
        QFETCH(int, print);
        QFETCH(bool, documentsFolder);
        QFETCH(QStringList, methodAndStatus);
        if (!documentsFolder)
            QDir(t("profile/Documents")).removeRecursively();
        start();
        // The handler is set only for rows that print; the value 0 makes it answer as a cancelled
        // dialog.
        if (print >= 0)
            printerChooses(print == 1);
        click(tile);
        click(button);
        // Leaves time for an entry that is recorded late. This matters most for the rows that
        // expect none, where such an entry would otherwise go unnoticed.
        QTest::qWait(20);
        click("registerButton");
        if (methodAndStatus.isEmpty()) {
            QCOMPARE(registerTable()->rowCount(), 0);
            QVERIFY(find<QLabel>("registerEmpty")->isVisible());
            // Without an entry even the key is absent from the store; no empty list is written.
            QVERIFY(!store->whole().contains("letter_register"));
            return;
        }
        QTRY_COMPARE(registerTable()->rowCount(), 1);
        QVERIFY(!find<QLabel>("registerEmpty")->isVisible());
        QCOMPARE(registerRow(0).mid(4), methodAndStatus);
        const Json entry = store->letterRegister()[0];
        // A printed letter has no file, so its path is empty. The only row that reaches this line
        // without printing is the saved summons for Raka.
        QCOMPARE(entry["file_path"], Json(print >= 0 ? "" : json::ss(summonsPdf("Raka Pratama"))));
    }

    void aRegisterCsvThatCannotBeWrittenIsReported()
    {
        start();
        // The first export has to succeed, because the register needs an entry before its own
        // export can be tried. Only then is the folder removed.
        click("exportPdfButton");
        QDir(t("profile/Documents")).removeRecursively();
        click("registerButton");
        QTRY_COMPARE(registerTable()->rowCount(), 1);
        click("registerCsvButton");
        const QString prefix = "Gagal mengekspor berkas Excel/CSV: ";
        QVERIFY2(notice()->text().startsWith(prefix) && notice()->text().size() > prefix.size(),
                 qPrintable(notice()->text()));
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Failure);
        QVERIFY(!QDir(t("profile/Documents")).exists());
    }

    void theRegisterIsSearchedByNameAndNumber()
    {
        start();
        click("exportPdfButton"); // the summons for Raka Pratama
        // Half an hour later, so the two entries have different times and their order is settled.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 30)));
        auto* students = find<QComboBox>("studentCombo");
        students->setFocus();
        // With the focus in the closed box, Down chooses the next student, here from Raka to
        // Sinta.
        QTest::keyClick(students, Qt::Key_Down);
        QCOMPARE(students->currentText(), QString("Sinta Lestari (9A)"));
        click("docTile_berita_acara");
        click("exportPdfButton");
        QTest::qWait(20);
        click("registerButton");
        QTRY_COMPARE(registerTable()->rowCount(), 2);
        const QString interviewNumber =
            LetterTemplates::_generateNomorSurat("berita_acara", store->schoolKop());
        QCOMPARE(registerColumn(0), (QStringList{interviewNumber, summonsNumber()})); // newest first

        // Each query is paired with the students that must remain. "BA-BK" and "sp-bk" are parts
        // of the letter numbers, the second in lower case although the number has capitals. The
        // empty query comes last and has to bring both rows back.
        const std::pair<QString, QStringList> searches[] = {
            {"sinta", {"Sinta Lestari (9A)"}},
            {"PRATAMA", {"Raka Pratama (8B)"}},
            {"BA-BK", {"Sinta Lestari (9A)"}},
            {"sp-bk", {"Raka Pratama (8B)"}},
            {"9A", {}}, // the class is not searched
            {"zzz", {}},
            {"", {"Sinta Lestari (9A)", "Raka Pratama (8B)"}},
        };
        for (const auto& [query, expected] : searches) {
            search(query);
            QVERIFY2(registerColumn(2) == expected, qPrintable(query + ": " + registerColumn(2).join('|')));
        }
    }

    void theRegisterAsCsvWithItsSignedCopy()
    {
        start();
        click("exportPdfButton");
        printerChooses(true);
        // The contract is printed 75 minutes after the summons was saved, so it takes row 0 and
        // the summons moves to row 1, the row clicked below.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(10, 15)));
        click("docTile_kontrak_perilaku");
        click("printButton");
        QTest::qWait(20);
        click("registerButton");
        QTRY_COMPARE(registerTable()->rowCount(), 2);

        // The scanned copy of the summons (the older row) through the file dialog.
        const QString scan = t("scans/raka-ttd.pdf");
        QDir().mkpath(t("scans"));
        // An empty file is enough, since only its path is recorded. The temporary QFile closes it
        // at the end of the statement.
        QFile(scan).open(QIODevice::WriteOnly);
        clickRegisterRow(1);
        QVERIFY(!find<QPushButton>("openCopyButton")->isEnabled());
        click("attachCopyButton");
        auto* files = view()->findChild<QFileDialog*>("signedCopyDialog");
        QTRY_VERIFY(files && files->isVisible());
        activate(files);
        // The name belongs to the text field of Qt's own file dialog, so this works only while the
        // dialog is not a native one of the platform.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        QTest::keyClicks(name, scan);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(labelText("registerHistory").endsWith("Salinan bertanda tangan: " + scan));
        QCOMPARE(notice()->text(), "Salinan bertanda tangan dilampirkan: " + scan);
        opened.clear();
        click("openCopyButton");
        click("openPdfButton");
        // The two buttons open different files: first the scanned copy, then the PDF recorded when
        // the summons was saved.
        QCOMPARE(opened, (QList<QPair<FileOpener::Action, QString>>{{FileOpener::Action::OpenFile, scan},
                                                                     {FileOpener::Action::OpenFile,
                                                                      summonsPdf("Raka Pratama")}}));
        search("KP-BK");
        QCOMPARE(registerColumn(1), QStringList{"Surat Pernyataan & Kontrak Perilaku Siswa"});
        // The search is cleared so that row 1 is the summons again; while filtered, the table has
        // only the contract.
        search("");
        clickRegisterRow(1);
        click("noticeClose");
        shot("reports_letter_register");

        click("registerCsvButton"); // every entry, whatever the search shows
        const QString file = exportDir() + "/Register_Surat_BK_2025-05-07.csv";
        const QString contract = LetterTemplates::_generateNomorSurat("kontrak_perilaku", store->schoolKop());
        // Newest first, as in the table. The printed contract has neither a file nor a copy and
        // ends in two empty quoted cells, while the summons carries both paths. The time is
        // written to the second and, unlike the other cells, without quotes.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "Nomor Surat,Jenis Dokumen,Nama Siswa,Kelas,Tanggal,Metode,Status,File PDF,Salinan Bertanda Tangan\n" +
            ("\"" + contract + "\",\"Surat Pernyataan & Kontrak Perilaku Siswa\",\"Raka Pratama\",\"8B\","
             "2025-05-07T10:15:00,\"Printer\",\"Dicetak\",\"\",\"\"\n")
                .toUtf8() +
            ("\"" + summonsNumber() + "\",\"Surat Panggilan Orang Tua / Wali (SP)\",\"Raka Pratama\",\"8B\","
             "2025-05-07T09:00:00,\"PDF\",\"Draf\",\"" + summonsPdf("Raka Pratama") + "\",\"" + scan + "\"\n")
                .toUtf8();
        QCOMPARE(readBytes(file), expected);
        QCOMPARE(notice()->text(), "Ekspor Register Surat berhasil: 2 surat disimpan ke " + file);
        QVERIFY(opened.contains(qMakePair(FileOpener::Action::OpenFolder, exportDir())));
    }
};

// Supplies main() with the QApplication that widgets need and runs the private slots as tests. The
// moc output is included below because a class with Q_OBJECT is defined in this source and not in
// a header.
QTEST_MAIN(TestReportsView)
#include "test_reports_view.moc"
