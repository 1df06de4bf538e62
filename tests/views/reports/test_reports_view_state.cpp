/*
 * Checks how the reports state builds student labels, loads and saves letter templates, fills page
 * tags and reports text that does not fit, using Qt Test. The table-driven tests up to the logo
 * test call static functions with literal strings or JSON and touch no storage. The later ones
 * first call makeService(), which builds a store and a service in a temporary directory, then
 * construct a State on that service and drive it through its setters. Database changes are awaited
 * before the next check, because the state is compared with what the store holds. The service, the
 * store and the directory are shared fixture members, rebuilt by each test that needs them and
 * dropped in cleanup().
 */
#include "services/sync/api_service.h"
#include "services/documents/export_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/token_protector.h"
#include "views/reports/ribbon_reports_view_state.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QtTest>

using State = RibbonReportsViewState;

namespace {

// Builds a valid logo in memory, so the logo rows need no image file. The 8 pixel width is what
// onScreenLogo() uses to tell this picture from the bundled resource, so changing it means
// changing the expected widths there.
QString pngBase64()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(buffer.data().toBase64());
}

// Joins the copies with single spaces, so a text has break points between copies and no trailing
// blank; zero times gives an empty string.
QString repeated(const QString& text, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << text;
    return parts.join(QLatin1Char(' '));
}

// The long sample of the document samples: a paragraph repeated far beyond one page.
QString longText()
{
    return repeated(QStringLiteral("Orang tua diharapkan membawa buku penghubung dan rapor semester lalu sebagai bahan "
                                   "diskusi bersama wali kelas."),
                    40);
}

} // namespace

// Qt Test finds the private slots through the meta object, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending. The class is declared in a source file,
// so its generated moc code has to be included at the end.
class TestReportsViewState : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Declared between the directory and the service, so even implicit destruction, which runs in
    // reverse order, drops the service first, then the store it was built on, then the directory.
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;

    // Prepares a fresh database for one test and optionally fills it as a data pull would. Call it
    // before constructing a State, which takes a reference to the service made here.
    void makeService(const Json& students = Json::array(), const Json& atRisk = Json::array())
    {
        tmp = std::make_unique<QTemporaryDir>();
        // The environment variable is set before the store and service are built, so configuration
        // looked up through it during the test lands in the temporary directory and not in the
        // user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        // The process outlives a single test while its configuration directory does not. A key
        // cached under the previous directory would otherwise carry over into this one.
        TokenProtector::forgetCachedKey();
        store = std::make_unique<OfflineStore>(tmp->path() + "/TarvoCounselor");
        api = std::make_unique<ApiService>(*store);
        // Restoring is asynchronous. Waiting for it here keeps it from overlapping with the pulled
        // data saved below.
        await(api->whenRestored());
        PulledData pulled;
        // An empty list is left unset in the pulled data instead of being stored as an empty one,
        // so a test that passes no arguments saves a pull with neither list.
        if (!students.empty())
            pulled.students = students;
        if (!atRisk.empty())
            pulled.atRisk = atRisk;
        await(store->savePulledData(pulled));
    }

    // Reads the database file from disk instead of asking the service, so a test can prove that a
    // save or reset reached the file. Each template is stored as a string of JSON text, so callers
    // parse the entry a second time.
    Json savedTemplates() const { return readJson(tmp->path() + "/TarvoCounselor/local_database.json")["letter_templates"]; }

private slots:
    // Runs once before the first test, so key handling does not depend on a system keyring being
    // present or unlocked on the machine.
    void initTestCase() { TokenProtector::setKeyringEnabled(false); }
    // Qt Test calls this after each test function and data row, also after a failed check. The
    // order matters: the service uses the store, and the store's files live in the directory that
    // is deleted last. Resetting the clock here keeps a fixed date from leaking into the next
    // test.
    void cleanup()
    {
        api.reset();
        store.reset();
        tmp.reset();
        Clock::reset();
    }

    // The lists travel as JSON text and are parsed in the test, which lets a row hold null values,
    // absent keys and entries of the wrong type exactly as written.
    void studentLabels_data()
    {
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("atRisk");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("full_name, else name, else Siswa")
            << R"([{"full_name":"Dara Ayu","name":"dara","class_name":"8A"},{"name":"Raka","class_name":"8B"},{"class_name":"9A"}])"
            << "[]" << QStringList{"Dara Ayu (8A)", "Raka (8B)", "Siswa (9A)"};
        // A null class and an absent class both give "-", and a null full_name falls through to
        // name just as an absent one does.
        QTest::newRow("null class shows a hyphen")
            << R"([{"full_name":"Sinta","class_name":null},{"full_name":null,"name":"Budi"}])" << "[]"
            << QStringList{"Sinta (-)", "Budi (-)"};
        // Duplicates are judged by the finished label, not by the record: the first two records
        // use different name keys but both give "Raka (8B)", while the same name in 9C stays a
        // separate entry.
        QTest::newRow("a label is offered once")
            << R"([{"full_name":"Raka","class_name":"8B"},{"name":"Raka","class_name":"8B"},{"full_name":"Raka","class_name":"9C"}])"
            << "[]" << QStringList{"Raka (8B)", "Raka (9C)"};
        QTest::newRow("at-risk list only without students")
            << "[]" << R"([{"name":"Tono","class_name":"7A"},{"class_name":"7B"},{"name":"Tono","class_name":"7A"},{"name":"Ani"}])"
            << QStringList{"Tono (7A)", "Siswa (7B)", "Ani (-)"};
        // The at-risk list is a fallback for an empty student list; the two are not merged.
        QTest::newRow("students win over the at-risk list")
            << R"([{"full_name":"Dara","class_name":"8A"}])" << R"([{"name":"Tono","class_name":"7A"}])"
            << QStringList{"Dara (8A)"};
        QTest::newRow("records that are not objects are skipped") << R"([1,"x",null])" << "[]" << QStringList{};
    }
    void studentLabels()
    {
        QFETCH(QString, students);
        QFETCH(QString, atRisk);
        QFETCH(QStringList, labels);
        QCOMPARE(State::studentLabels(json::parse(students.toStdString()), json::parse(atRisk.toStdString())), labels);
    }

    // An empty string stands for an absent optional in both columns, so the rows can use plain
    // QString values.
    void selectedLabel_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("current"); // "" = nothing
        QTest::addColumn<QString>("expected"); // "" = nothing
        QTest::newRow("nothing chosen: the first") << QStringList{"A (1)", "B (2)"} << "" << "A (1)";
        QTest::newRow("kept while listed") << QStringList{"A (1)", "B (2)"} << "B (2)" << "B (2)";
        QTest::newRow("gone from the list: the first") << QStringList{"A (1)"} << "B (2)" << "A (1)";
        // With no labels the result is empty even though a choice was made, so a stale selection
        // does not outlive the list it came from.
        QTest::newRow("no labels: the sample student") << QStringList{} << "B (2)" << "";
    }
    void selectedLabel()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        const auto got = State::resolveSelectedLabel(labels, current.isEmpty() ? std::nullopt : std::optional(current));
        QCOMPARE(got.value_or(QString()), expected);
    }

    // The label is split into name and class, then the name is looked up among the students for
    // the two numbers. Name and class in the result come from the label, and a number that is
    // absent, null or not found becomes "-".
    void parsedStudent_data()
    {
        QTest::addColumn<QString>("label"); // "<none>" = no label
        QTest::addColumn<QStringList>("expected"); // name, class, nis, nisn
        QTest::newRow("no label: the sample student") << "<none>" << QStringList{"Dara Ayu Kirana", "8A", "-", "-"};
        QTest::newRow("found by name") << "Raka Pratama (8B)" << QStringList{"Raka Pratama", "8B", "2324102", "0112"};
        // Both parts are trimmed and whatever follows the closing parenthesis is dropped, so the
        // lookup still finds the record.
        QTest::newRow("blanks around the parts") << "  Raka Pratama  ( 8B ) extra"
                                                 << QStringList{"Raka Pratama", "8B", "2324102", "0112"};
        // Two records match when case is ignored, and the first supplies 111 and not 222. Its null
        // nisn gives "-" and is not filled from the second record, while the name keeps the
        // label's own lower case.
        QTest::newRow("letter case: the first of two") << "sinta lestari (9A)" << QStringList{"sinta lestari", "9A", "111", "-"};
        QTest::newRow("numbers in text form") << "Budi (7C)" << QStringList{"Budi", "7C", "555", "987654"};
        QTest::newRow("no parentheses: class 8A") << "Tono Wijaya" << QStringList{"Tono Wijaya", "8A", "-", "-"};
        // Without a closing parenthesis the label is not split: the whole text is the name and the
        // class falls back to 8A.
        QTest::newRow("open without close") << "Tono (7A" << QStringList{"Tono (7A", "8A", "-", "-"};
        QTest::newRow("unknown student") << "Nobody (9Z)" << QStringList{"Nobody", "9Z", "-", "-"};
        QTest::newRow("class in the label wins") << "Raka Pratama (9C)" << QStringList{"Raka Pratama", "9C", "2324102", "0112"};
        QTest::newRow("brackets in the name: the class is the last pair")
            << "Ani (Ana) Putri (7B)" << QStringList{"Ani (Ana) Putri", "7B", "777", "888"};
        // The class starts at the parenthesis that pairs with the last closing one. Cutting at the
        // last opening parenthesis would lose the "7(" and leave a wrong name, so the lookup for
        // 555 would fail too.
        QTest::newRow("brackets in the class")
            << "Budi (7(B))" << QStringList{"Budi", "7(B)", "555", "987654"};
    }
    void parsedStudent()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, expected);
        // The fixture mixes text and numeric nis values, a null nisn, a null full_name and two
        // names that differ only in case; the rows above depend on this order and on these gaps.
        const Json students = json::parse(R"([
            {"full_name":"Raka Pratama","class_name":"8B","nis":"2324102","nisn":"0112"},
            {"full_name":"Sinta Lestari","nis":"111","nisn":null},
            {"full_name":"SINTA LESTARI","nis":"222","nisn":"333"},
            {"full_name":null,"name":"Budi","nis":555,"nisn":987654},
            {"full_name":"Ani (Ana) Putri","class_name":"7B","nis":"777","nisn":"888"}])");
        const auto s = State::parseStudentData(label == "<none>" ? std::nullopt : std::optional(label), students);
        QCOMPARE((QStringList{s.name, s.className, s.nis, s.nisn}), expected);
    }

    void fileAndJobNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("job");
        // The file name passes through the sanitizer, which turns the slash into an underscore,
        // while the print job name keeps it. The two also join title and student differently: an
        // underscore for the file, a spaced hyphen for the job.
        QTest::newRow("summons: the title's slash") << "surat_panggilan" << "Surat Panggilan Orang Tua _ Wali (SP)_Dara Ayu.pdf"
                                                    << "Surat Panggilan Orang Tua / Wali (SP) - Dara Ayu";
        QTest::newRow("ampersand stays") << "kontrak_perilaku" << "Surat Pernyataan & Kontrak Perilaku Siswa_Dara Ayu.pdf"
                                         << "Surat Pernyataan & Kontrak Perilaku Siswa - Dara Ayu";
        QTest::newRow("recap") << "rekap_semester" << "Laporan Rekapitulasi Kasus BK_Dara Ayu.pdf"
                               << "Laporan Rekapitulasi Kasus BK - Dara Ayu";
    }
    void fileAndJobNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, file);
        QFETCH(QString, job);
        QCOMPARE(ExportService::sanitizeFileBaseName(State::pdfBaseName(key, "Dara Ayu")) + ".pdf", file);
        QCOMPARE(State::printJobName(key, "Dara Ayu"), job);
    }

    void onScreenLogo_data()
    {
        QTest::addColumn<QString>("base64"); // "<absent>" = missing
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("width"); // 0 = nothing to show
        const QString school = CounselorPrintService::kSchoolLogoResource;
        // The expected width is read from the resource itself, so replacing the bundled logo does
        // not require editing the rows as long as it stays wider than 8 pixels.
        const int resourceWidth = QImage(":/" + school).width();
        QTest::newRow("plain Base64") << pngBase64() << school << 8;
        QTest::newRow("data URL") << "data:image/png;base64," + pngBase64() << school << 8;
        QTest::newRow("absent: the resource") << "<absent>" << school << resourceWidth;
        QTest::newRow("empty: the resource") << "" << school << resourceWidth;
        QTest::newRow("not Base64: the resource") << "%%% not base64 %%%" << school << resourceWidth;
        // This text is valid Base64, so decoding succeeds and the fallback has to come from the
        // bytes not forming an image.
        QTest::newRow("no image: the resource") << QString::fromLatin1(QByteArray("plain words").toBase64()) << school
                                                << resourceWidth;
        QTest::newRow("neither: nothing") << "%%%" << "assets/images/missing.png" << 0;
    }
    void onScreenLogo()
    {
        QFETCH(QString, base64);
        QFETCH(QString, resource);
        QFETCH(int, width);
        // Guards the table: a resource that failed to load would have width 0, and one 8 pixels
        // wide could not be told from the supplied picture, so the fallback rows could pass for
        // the wrong reason.
        QVERIFY(QImage(":/" + QString(CounselorPrintService::kSchoolLogoResource)).width() > 8);
        const auto image = State::onScreenLogo(base64 == "<absent>" ? std::nullopt : std::optional(base64), resource);
        QCOMPARE(image ? image->width() : 0, width);
    }

    void startsWithTheSummonsDefaultsAndIgnoresUnknownTypes()
    {
        makeService();
        // Saved before the State exists, so the text seen below must have been loaded by the
        // constructor. Only one field is stored; the closing text, font size and alignment
        // therefore show the defaults filling the gaps.
        await(api->saveLetterTemplate("surat_panggilan", R"({"pembuka":"Tersimpan"})"));
        State state(*api);
        // The saved template of the type shown is applied from the start.
        QCOMPARE(state.selectedTemplate(), QString("surat_panggilan"));
        QCOMPARE(state.text(State::Pembuka), QString("Tersimpan"));
        QVERIFY(state.text(State::Penutup).startsWith("Mengingat pentingnya"));
        QCOMPARE(state.fontSize(), 11.0);
        QCOMPARE(state.textAlign(), State::TextAlign::Justify);
        QCOMPARE(state.activeField(), State::Pembuka);
        state.setText(State::Pembuka, "Diubah");
        // An unknown key changes nothing at all: both the selection and the unsaved edit survive.
        // Choosing the current type again, below, does reload and replaces that edit with the
        // saved text.
        state.setTemplate("surat_lain");
        QCOMPARE(state.selectedTemplate(), QString("surat_panggilan"));
        QCOMPARE(state.text(State::Pembuka), QString("Diubah"));
        state.setTemplate("surat_panggilan");
        QCOMPARE(state.text(State::Pembuka), QString("Tersimpan"));
    }

    // A tag goes to the opening paragraph again after a type change: the field tapped before may not be
    // shown.
    void aTypeChangeSendsTagsToTheOpeningParagraph()
    {
        makeService();
        State state(*api);
        state.setActiveField(State::Waktu);
        state.setTemplate("kontrak_perilaku");
        QCOMPARE(state.activeField(), State::Pembuka);
        state.setActiveField(State::Penutup);
        state.setTemplate("kontrak_perilaku"); // the same type again: its texts are loaded anew
        QCOMPARE(state.activeField(), State::Pembuka);
    }

    // The saved template of the type shown is followed when the store changes: another one arrives, it is
    // reloaded; the counselor's own save comes back as what is shown and reloads nothing.
    void followsTheSavedTemplateOfTheTypeShown()
    {
        makeService();
        State state(*api);
        // Counts reloads. Across the whole test the count must stop at one, because a reload after
        // the counselor's own save would replace text being typed.
        QSignalSpy loaded(&state, &State::recordLoaded);
        QVERIFY(!state.followSavedTemplate()); // nothing changed
        await(api->saveLetterTemplate("berita_acara", R"({"pembuka":"Jenis lain"})"));
        QVERIFY(!state.followSavedTemplate()); // another type's template
        await(api->saveLetterTemplate("surat_panggilan", R"({"pembuka":"Dari tarikan data"})"));
        QVERIFY(state.followSavedTemplate());
        QCOMPARE(state.text(State::Pembuka), QString("Dari tarikan data"));
        QCOMPARE(loaded.count(), 1);

        state.setText(State::Penutup, "Diketik lalu disimpan");
        // The save changes the stored template, yet the next follow call returns false: the state
        // recognises the content as its own, so a changed store alone is not a reason to reload.
        QVERIFY(await(state._saveCurrentTemplate()).ok);
        QVERIFY(!state.followSavedTemplate());
        QCOMPARE(state.text(State::Penutup), QString("Diketik lalu disimpan"));
        QCOMPARE(loaded.count(), 1);
    }

    // The page fills the tags of the record for the target student; the record keeps them.
    void pageFieldsFillTheTagsAndNameTheEmptyOnes()
    {
        // The expected date, 9 May, is two days after this fixed 7 May. Without the fixed clock
        // the expected strings would depend on the day of the run.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
        makeService(json::parse(R"([{"full_name":"Raka Pratama","class_name":"8B","nis":"1"}])"));
        State state(*api);
        state.refreshStudents();
        // The date field holds just its own tag, which has no typed value to draw on, so it is
        // filled with the default date; the opening text then gets that same resolved date and not
        // the raw tag.
        state.setText(State::HariTanggal, "{{hari_tanggal}}");
        state.setText(State::Pembuka, "Untuk {{nama_siswa}} ({{kelas_siswa}}) pada {{hari_tanggal}}.");
        // An emptied field cannot fill its tag, so {{tempat}} stays visible on the page and is
        // reported below, the same as {{rapat}}, which has no value either.
        state.setText(State::Tempat, "");
        state.setText(State::Penutup, "Di {{tempat}} bersama {{nama_kepsek}}, {{rapat}}.");
        state.setText(State::Waktu, "{{tidak_dicetak}}"); // shown by the summons
        const State::StudentData student = state._getParsedStudentData();
        const auto page = state.pageFields(student);
        QCOMPARE(page["pembuka"], QString("Untuk Raka Pratama (8B) pada 9 Mei 2025."));
        QCOMPARE(page["hari_tanggal"], QString("9 Mei 2025"));
        QCOMPARE(page["penutup"], QString("Di {{tempat}} bersama Marta Lirenda, S.Pd., {{rapat}}."));
        // Filling works on a copy. If the record itself were rewritten, choosing another student
        // would keep the first student's name in the letter.
        QCOMPARE(state.text(State::Pembuka),
                 QString("Untuk {{nama_siswa}} ({{kelas_siswa}}) pada {{hari_tanggal}}."));
        // The order follows the fields: the time field's tag comes before the two from the closing
        // text. Tags that could be filled are not listed.
        QCOMPARE(state.unfilledTags(student), (QStringList{"{{tidak_dicetak}}", "{{tempat}}", "{{rapat}}"}));
        // The pocket book shows no time field: a tag there is not named.
        state.setTemplate("buku_saku");
        state.setText(State::Waktu, "{{tidak_dicetak}}");
        QVERIFY(state.unfilledTags(student).isEmpty());
    }

    void generatorFieldsCarryTheEightCurrentTexts()
    {
        makeService();
        State state(*api);
        state.setTemplate("berita_acara");
        state.setText(State::Waktu, "Proses diubah");
        const auto fields = state.generatorFields();
        // The keys are listed alphabetically, not in the order of the form, so a new field has to
        // be inserted at its sorted place.
        QCOMPARE(fields.keys(), (QStringList{"hari_tanggal", "judul_surat", "keperluan", "nomor_surat", "pembuka",
                                            "penutup", "tempat", "waktu"}));
        QCOMPARE(fields["waktu"], QString("Proses diubah"));
        QCOMPARE(fields["judul_surat"], QString("BERITA ACARA WAWANCARA KONSELING INDIVIDUAL"));
        QVERIFY(fields["nomor_surat"].contains("BA-BK"));
    }

    void saveThenResetGoesThroughTheDatabase()
    {
        makeService();
        State state(*api);
        state.setTemplate("kontrak_perilaku");
        state.setText(State::Penutup, "Sanksi khusus");
        state.setFontSize(14);
        // The spy starts after the first type change, so that load is not counted. The three
        // expected signals are the two type changes below and the reset; saving emits none.
        QSignalSpy loaded(&state, &State::recordLoaded);
        QVERIFY(await(state._saveCurrentTemplate()).ok);
        const Json saved = json::parse(savedTemplates()["kontrak_perilaku"].get<std::string>());
        QCOMPARE(saved["penutup"].get<std::string>(), std::string("Sanksi khusus"));
        // Compares the written text and not the number, which pins the size as a floating-point
        // value: 14 set through the setter must be stored as 14.0.
        QCOMPARE(json::dump(saved["font_size"]), std::string("14.0"));
        QCOMPARE(keysOf(saved).size(), size_t(10));

        state.setTemplate("buku_saku");
        state.setTemplate("kontrak_perilaku");
        QCOMPARE(state.text(State::Penutup), QString("Sanksi khusus"));
        // The reset removes the stored entry and also reloads the defaults into the state, so the
        // custom closing text and the size of 14 are both gone without another type change.
        QVERIFY(await(state._resetCurrentTemplate()).ok);
        QVERIFY(!savedTemplates().contains("kontrak_perilaku"));
        QVERIFY(state.text(State::Penutup).startsWith("Pemberian Surat Peringatan"));
        QCOMPARE(state.fontSize(), 11.0);
        QCOMPARE(loaded.count(), 3);
    }

    void studentsFromTheStoreWithTheirFallbacks()
    {
        makeService(json::parse(R"([{"full_name":"Raka Pratama","class_name":"8B","nis":"1","nisn":"2"},
                                     {"full_name":"Sinta","class_name":null}])"));
        State state(*api);
        // Returns whether the list changed: true for this first fill, false for the repeat further
        // down. No label was chosen, so the first one is selected and the parsed student gets its
        // number.
        QVERIFY(state.refreshStudents());
        QCOMPARE(state.studentLabels(), (QStringList{"Raka Pratama (8B)", "Sinta (-)"}));
        QCOMPARE(state._getParsedStudentData().nis, QString("1"));
        state.setSelectedStudentLabel("Sinta (-)");
        QCOMPARE(state._getParsedStudentData().className, QString("-"));
        // A label outside the list is ignored and the earlier choice stays, so the dereference on
        // the next line still has a value.
        state.setSelectedStudentLabel("Not listed (1A)");
        QCOMPARE(*state.selectedStudentLabel(), QString("Sinta (-)"));
        QVERIFY(!state.refreshStudents()); // nothing changed

        // Once the lists are gone, refreshing also drops the selection, and the parsed student
        // falls back to the sample.
        await(api->clearLocalDatabase(true));
        state.refreshStudents();
        QVERIFY(state.studentLabels().isEmpty());
        QCOMPARE(state._getParsedStudentData().name, QString("Dara Ayu Kirana"));
    }

    void atRiskListWhenNoStudentsAreStored()
    {
        makeService(Json::array(), json::parse(R"([{"name":"Tono","class_name":"7A","total_points":80}])"));
        State state(*api);
        state.refreshStudents();
        QCOMPARE(state.studentLabels(), QStringList{"Tono (7A)"});
        QCOMPARE(state._getParsedStudentData().name, QString("Tono"));
    }

    // What the student box offers for a typed text: label rows of the students whose name, NIS or class holds
    // it (any case), a label shared by two students once, at-risk rows by their name when no student is stored.
    void matchingStudentRows_data()
    {
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("atRisk");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("rows");
        // The first and third records share a label, so four students give three labels. Results
        // are label rows, not student positions: the fourth student is row 2, and a NIS that
        // belongs to the third student leads to row 0.
        const QString students = R"([{"full_name":"Raka Pratama","class_name":"8B","nis":"2324102"},
            {"full_name":"Sinta Lestari","class_name":"9A","nis":"2324103"},
            {"full_name":"Raka Pratama","class_name":"8B","nis":"2324999"},
            {"full_name":"Dara Ayu Kirana","class_name":"8A","nis":"2324101"}])";
        QTest::newRow("name, any case") << students << "[]" << "PRATAMA" << QList<int>{0};
        // The text matches three students, but two of them share row 0, so that row is returned
        // once.
        QTest::newRow("two labels") << students << "[]" << "ra" << QList<int>{0, 2};
        QTest::newRow("NIS of the second Raka") << students << "[]" << "4999" << QList<int>{0};
        QTest::newRow("NIS") << students << "[]" << "2324101" << QList<int>{2};
        QTest::newRow("class") << students << "[]" << "9a" << QList<int>{1};
        QTest::newRow("nothing") << students << "[]" << "zzz" << QList<int>{};
        QTest::newRow("at-risk by name") << "[]" << R"([{"name":"Tono","class_name":"7A"},{"name":"Tini","class_name":"7B"}])"
                                         << "tin" << QList<int>{1};
    }
    void matchingStudentRows()
    {
        QFETCH(QString, students);
        QFETCH(QString, atRisk);
        QFETCH(QString, typed);
        QFETCH(QList<int>, rows);
        makeService(json::parse(students.toStdString()), json::parse(atRisk.toStdString()));
        State state(*api);
        state.refreshStudents();
        const std::vector<int> got = state.matchingStudentRows(typed);
        QCOMPARE(QList<int>(got.begin(), got.end()), rows);
    }

    // A long opening paragraph must not push the meeting's date off the summons without a word.
    void overflowOfTheLongSample_data()
    {
        QTest::addColumn<QString>("key");
        // The field travels as an int, so the enum needs no metatype registration; the test casts
        // it back to State::Field.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("lostText");
        QTest::newRow("summons loses its meeting date") << "surat_panggilan" << int(State::Pembuka) << "Hari / Tanggal";
        QTest::newRow("minutes lose section C") << "berita_acara" << int(State::Pembuka) << "C. Kesepakatan";
        QTest::newRow("contract loses the sanctions") << "kontrak_perilaku" << int(State::Pembuka) << "Apabila di kemudian";
        QTest::newRow("journal table is cut") << "jurnal_abkin" << int(State::Pembuka) << "Dara Ayu Kirana (8A)";
        QTest::newRow("case book conclusion") << "buku_induk" << int(State::Penutup) << "Siswa menunjukkan";
        QTest::newRow("recap recommendation") << "rekap_semester" << int(State::Penutup) << "1. Mengintensifkan";
    }
    void overflowOfTheLongSample()
    {
        QFETCH(QString, key);
        QFETCH(int, field);
        QFETCH(QString, lostText);
        makeService();
        State state(*api);
        state.setTemplate(key);
        const auto student = state._getParsedStudentData();
        // The default text has to fit first. Otherwise the cut found below could come from the
        // template and not from the added paragraph.
        QVERIFY(!doc::measureOverflow(state._generatePdfForCurrentTemplate(student)).cut);

        // The long text is appended, so the field's default opening words remain and the content
        // after it is pushed down.
        state.setText(State::Field(field), state.text(State::Field(field)) + " " + longText());
        const doc::Overflow overflow = doc::measureOverflow(state._generatePdfForCurrentTemplate(student));
        QVERIFY(overflow.cut);
        QVERIFY(overflow.height > 100);
        // The snippets are joined so that the lost text may appear in any of them, and a failure
        // prints the full list.
        QVERIFY2(overflow.snippets.join("|").contains(lostText), qPrintable(overflow.snippets.join("|")));
        for (const QString& s : overflow.snippets)
            QVERIFY(s.size() <= 60);
    }

    // The same paragraph cuts the summons when placed in this field. Here the pocket book does not
    // print it, so the check shows that overflow is measured on the generated pages and not on the
    // stored texts.
    void pocketBookPrintsNoFieldSoNothingIsCut()
    {
        makeService();
        State state(*api);
        state.setTemplate("buku_saku");
        state.setText(State::Pembuka, longText());
        QVERIFY(!doc::measureOverflow(state._generatePdfForCurrentTemplate(state._getParsedStudentData())).cut);
    }
};

int main(int argc, char** argv)
{
    // A GUI application object must exist before fonts and text layout are used, which measuring
    // the generated letters relies on; a core application would not be enough.
    QGuiApplication app(argc, argv);
    TestReportsViewState test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_reports_view_state.moc"
