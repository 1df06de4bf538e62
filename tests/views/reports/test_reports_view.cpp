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
#include "views/reports/reports_sheet.h"
#include "views/reports/ribbon_reports_view.h"
#include "widgets/confirm_dialog.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/print_dialog_runner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using State = RibbonReportsViewState;

namespace {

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
    return tool("pdftotext", {"-layout", path, "-"}).simplified();
}

const char* kStudents = R"([
    {"id":1,"full_name":"Raka Pratama","class_name":"8B","nis":"2324102","nisn":"0112345679"},
    {"id":2,"full_name":"Sinta Lestari","class_name":"9A","nis":"2324103","nisn":null},
    {"id":3,"full_name":"Dara Ayu Kirana","class_name":"8A","nis":"2324101","nisn":"0112345678"}])";

const char* kCases = R"([
    {"id":11,"case_date":"2025-05-01","student_name":"Raka Pratama","student_class":"8B","category":"Belajar",
     "case_title":"Nilai 'turun' drastis","status":"open","counselor_name":"Bu Rina","sessions_count":2},
    {"id":12,"case_date":"2025-05-03","student_name":"Pratama, Sinta","student_class":"9A","category":"Pribadi",
     "case_title":"=SUM(A1) lagi","status":"selesai","counselor_name":"Bu Rina","sessions_count":1}])";

QString longText()
{
    QStringList parts;
    for (int i = 0; i < 40; ++i)
        parts << "Orang tua diharapkan membawa buku penghubung dan rapor semester lalu sebagai bahan diskusi bersama wali kelas.";
    return parts.join(' ');
}

} // namespace

class TestReportsView : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<QWidget> host;
    MainCounselorWindow* window = nullptr;
    QList<QPair<FileOpener::Action, QString>> opened;

    QString t(const QString& rel) const { return tmp->path() + "/" + rel; }
    QString exportDir() const { return t("profile/Documents/TarvoCounselor"); }
    QString dbFile() const { return t("TarvoCounselor/local_database.json"); }

    void start(bool withData = true)
    {
        store = std::make_unique<OfflineStore>(t("TarvoCounselor"));
        api = std::make_unique<ApiService>(*store);
        await(api->whenRestored());
        if (withData) {
            PulledData pulled;
            pulled.students = json::parse(kStudents);
            pulled.cases = json::parse(kCases);
            (*pulled.cases)[0]["case_title"] = "Nilai \"turun\" drastis";
            await(store->savePulledData(pulled));
        }
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new MainCounselorWindow(*api, host.get());
        layout->addWidget(window);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        window->_onTabChanged(6);
        QCoreApplication::processEvents();
    }

    RibbonReportsView* view() const { return qobject_cast<RibbonReportsView*>(window->viewAt(6)); }
    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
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
    ConfirmDialog* overflowDialog() const { return view()->findChild<ConfirmDialog*>("overflowConfirmDialog"); }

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
        opened.clear();
        FileOpener::setHandlerForTests([this](FileOpener::Action a, const QString& p) { opened.append({a, p}); });
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
    }
    void cleanup()
    {
        host.reset();
        api.reset();
        store.reset();
        FileOpener::setHandlerForTests({});
        PrintDialogRunner::setDialogStepForTests({});
        Clock::reset();
        tmp.reset();
    }

    void everyTypeInPreviewEditorAndPdf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("editorFields");
        const QStringList all{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka", "fieldHariTanggal",
                              "fieldWaktu", "fieldTempat", "fieldKeperluan", "fieldPenutup"};
        const QStringList two{"fieldNomorSurat", "fieldJudulSurat", "fieldPembuka", "fieldPenutup"};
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
    void everyTypeInPreviewEditorAndPdf()
    {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(QStringList, editorFields);
        start();
        auto* students = find<QComboBox>("studentCombo");
        QCOMPARE(students->currentText(), QString("Raka Pratama (8B)"));
        students->setCurrentIndex(2);
        QCOMPARE(*view()->state().selectedStudentLabel(), QString("Dara Ayu Kirana (8A)"));

        click("docTile_" + key);
        QCOMPARE(view()->state().selectedTemplate(), key);
        QCOMPARE(labelText("previewHeading"), heading);
        QVERIFY(!find<QWidget>("variableChips")->isVisible());
        // The register types start at 10.5 pt, which the size list does not hold.
        const bool register_ = view()->state().fontSize() == 10.5;
        QCOMPARE(find<QComboBox>("fontSizeCombo")->currentIndex() == -1, register_);
        view()->checkOverflowNow();
        QVERIFY(!view()->sheet()->overflowBanner()->isVisible());
        shot("reports_" + key + "_preview");

        click("modeEditor");
        QVERIFY(view()->state().isEditorMode());
        QVERIFY(find<QWidget>("variableChips")->isVisible());
        QVERIFY(labelText("editorBanner").contains("(" + LetterTemplates::titleOf(key) + ")"));
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Dara Ayu Kirana (8A) • NIS: 2324101 / NISN: 0112345678"));
        QStringList shown;
        for (int i = 0; i < State::FieldCount; ++i)
            if (field(State::Field(i))->isVisible())
                shown << field(State::Field(i))->objectName();
        QCOMPARE(shown, editorFields);
        shot("reports_" + key + "_editor");
        click("modePreview");
        QVERIFY(!find<QWidget>("variableChips")->isVisible());

        click("exportPdfButton");
        const QString file = exportDir() + "/" + ExportService::sanitizeFileBaseName(
                                                     LetterTemplates::titleOf(key) + "_Dara Ayu Kirana") + ".pdf";
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const QString text = pdfText(file);
        if (key != "rekap_semester") // the recap names no student
            QVERIFY2(text.contains("Dara Ayu Kirana"), qPrintable(text));
        QVERIFY2(text.contains(heading.left(20)), qPrintable(text));
        QProcess::execute("pdftoppm", {"-png", "-r", "50", "-singlefile", file,
                                       QDir(qEnvironmentVariable("SCREENSHOT_DIR", "screenshots")).filePath("reports_pdf_" + key)});
    }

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
        click("chip_nama_siswa");
        QVERIFY(opening->toPlainText().endsWith("{{kelas_siswa}} Hormat kami{{nama_siswa}}"));
        QCOMPARE(opening->textCursor().position(), int(opening->toPlainText().size()));

        // Tapping another field makes it the target; a selected word is replaced.
        TemplateFieldEdit* closing = field(State::Penutup);
        tap(closing);
        QCOMPARE(view()->state().activeField(), State::Penutup);
        QTextCursor c = closing->textCursor();
        c.setPosition(0);
        c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        closing->setTextCursor(c);
        click("chip_tempat");
        QVERIFY(closing->toPlainText().startsWith("{{tempat}}pentingnya"));
        QCOMPARE(view()->state().text(State::Penutup), closing->toPlainText());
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
        emit size->activated(3);
        QVERIFY(view()->state().isBold());
        QCOMPARE(view()->state().textAlign(), State::TextAlign::Center);
        QCOMPARE(view()->state().fontSize(), 14.0);
        QVERIFY(find<QToolButton>("boldToggle")->isChecked());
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

    void saveAndResetATemplate()
    {
        start();
        click("docTile_berita_acara");
        click("modeEditor");
        TemplateFieldEdit* closing = field(State::Penutup);
        tap(closing);
        QTest::keyClick(closing, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(closing, Qt::Key_Return);
        QTest::keyClicks(closing, "4. Evaluasi bulan depan.");
        click("saveTemplateButton");
        const QString title = "\"Berita Acara Wawancara Konseling Individual\"";
        QTRY_COMPARE(notice()->text(), "Template " + title + " berhasil disimpan ke penyimpanan Word lokal.");
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Success);
        QCOMPARE(notice()->durationMs(), 3000);
        shot("reports_notice_template_saved");
        const Json saved = json::parse(readJson(dbFile())["letter_templates"]["berita_acara"].get<std::string>());
        QVERIFY(json::qs(saved["penutup"].get<std::string>()).endsWith("3. Dijadwalkan sesi evaluasi lanjutan.\n4. Evaluasi bulan depan."));
        QCOMPARE(keysOf(saved).size(), size_t(10));

        click("docTile_buku_saku");
        click("docTile_berita_acara");
        QVERIFY(closing->toPlainText().endsWith("4. Evaluasi bulan depan."));

        click("resetTemplateButton");
        QTRY_COMPARE(notice()->text(), "Template " + title + " dikembalikan ke format standar sistem.");
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Neutral);
        QCOMPARE(notice()->durationMs(), 4000);
        QVERIFY(!readJson(dbFile())["letter_templates"].contains("berita_acara"));
        QVERIFY(closing->toPlainText().endsWith("3. Dijadwalkan sesi evaluasi lanjutan."));
        QVERIFY(!closing->hasCaret());
    }

    void pdfHoldsTheStudentAndTheEditedText()
    {
        start();
        find<QComboBox>("studentCombo")->setCurrentIndex(1);
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        tap(opening);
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
        QVERIFY(opened.contains(qMakePair(FileOpener::Action::OpenFile, file)));
        opened.clear();
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(opened, (QList<QPair<FileOpener::Action, QString>>{{FileOpener::Action::OpenFolder, exportDir()}}));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prefix");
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
        QVERIFY(!QDir(t("profile/Documents")).exists());
        shot("reports_notice_failure_" + QString(QTest::currentDataTag()));
    }

    void csvExportWritesTheCases()
    {
        start();
        click("exportCsvButton");
        const QString file = exportDir() + "/Rekap_Kasus_BK_2025-05-07.csv";
        const QByteArray expected =
            "\xEF\xBB\xBF" "ID Kasus,Tanggal,Nama Siswa,Kelas,Kategori,Judul Permasalahan,Status,Guru BK,Jumlah Sesi\n"
            "11,2025-05-01,\"Raka Pratama\",\"8B\",\"Belajar\",\"Nilai \"\"turun\"\" drastis\",\"open\",\"Bu Rina\",2\n"
            "12,2025-05-03,\"Pratama, Sinta\",\"9A\",\"Pribadi\",\"'=SUM(A1) lagi\",\"selesai\",\"Bu Rina\",1\n";
        QCOMPARE(readBytes(file), expected);
        QCOMPARE(notice()->text(), "Ekspor Excel/CSV berhasil: 2 data kasus disimpan ke " + file);
        QCOMPARE(notice()->kind(), NoticeBar::Kind::Success);
        QVERIFY(find<QPushButton>("noticeAction")->isVisible());
        QVERIFY(opened.contains(qMakePair(FileOpener::Action::OpenFolder, exportDir())));
        shot("reports_notice_csv");
    }

    void printsThroughTheDialogWithTheJobName()
    {
        start();
        click("docTile_kontrak_perilaku");
        const QString out = t("printed.pdf");
        QString job;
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
        QVERIFY(!notice()->isVisible());
    }

    void aCutDocumentIsAnnouncedBeforeSavingOrPrinting()
    {
        start();
        click("modeEditor");
        TemplateFieldEdit* opening = field(State::Pembuka);
        QTextCursor end(opening->document());
        end.movePosition(QTextCursor::End);
        end.insertText(" " + longText());
        QLabel* banner = view()->sheet()->overflowBanner();
        QTRY_VERIFY(banner->isVisible()); // after a pause in typing
        QVERIFY2(banner->text().contains("Hari / Tanggal"), qPrintable(banner->text()));
        shot("reports_overflow_editor");
        click("modePreview");
        QTRY_VERIFY(banner->isVisible());
        shot("reports_overflow_preview");

        const QString file = exportDir() + "/Surat Panggilan Orang Tua _ Wali (SP)_Raka Pratama.pdf";
        click("exportPdfButton");
        QVERIFY(overflowDialog());
        QVERIFY(!QFile::exists(file));
        QVERIFY(overflowDialog()->findChild<QLabel*>()); // says what is lost
        saveScreenshot(overflowDialog(), "reports_overflow_confirm");
        QTest::mouseClick(overflowDialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!overflowDialog());
        QVERIFY(!QFile::exists(file));
        click("exportPdfButton");
        QTest::mouseClick(overflowDialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(QFile::exists(file));
        QTRY_VERIFY(!overflowDialog());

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
        window->_onTabChanged(0);
        window->setFocus();
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(window->selectedTab(), 6);
        QTRY_COMPARE(job, QString("Surat Panggilan Orang Tua / Wali (SP) - Raka Pratama"));

        window->_onTabChanged(2);
        window->ribbon()->setSelectedTab(6);
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonDocJurnal"), Qt::LeftButton);
        QCOMPARE(window->selectedTab(), 6);
        QTRY_COMPARE(view()->state().selectedTemplate(), QString("jurnal_abkin"));

        window->ribbon()->setSelectedTab(6);
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonExportPdf"), Qt::LeftButton);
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
        const QStringList identity = labelText("identityLines").split('\n');
        QCOMPARE(identity, (QStringList{"Kepala Sekolah: Marta Lirenda, S.Pd.", "NIP: 19771212200412",
                                        "Konselor: " + api->counselorName(), "NIP: " + api->counselorNip(),
                                        "Kop: SMP NEGERI 3 SORENDA"}));
        click("modeEditor");
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Dara Ayu Kirana (8A) • NIS: - / NISN: -"));
        shot("reports_no_students");

        // A pull brings students: the view redraws on the service's notification.
        PulledData pulled;
        pulled.students = json::parse(kStudents);
        await(store->savePulledData(pulled));
        await(api->saveLetterTemplate("x", "{}")); // any change notifies
        QTRY_VERIFY(find<QComboBox>("studentCombo")->isVisible());
        QVERIFY(!find<QLabel>("noStudentsNote")->isVisible());
        QCOMPARE(labelText("editorStudentLine"), QString("Siswa: Raka Pratama (8B) • NIS: 2324102 / NISN: 0112345679"));
    }
};

QTEST_MAIN(TestReportsView)
#include "test_reports_view.moc"
