/*
 * Tests the letter templates from their default texts to the filled page. Defaults depend on the
 * template key, the letterhead and the clock; a saved record is stored as JSON text and laid over
 * them when loaded, and tags in double braces are replaced by values at the end. Most tests call
 * these functions directly with a fixed date. Those about saving build a store and a service on it
 * through makeService(), wait for each asynchronous step and then look into the database file
 * itself.
 */
#include "services/sync/api_service.h"
#include "services/documents/letter_templates.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/token_protector.h"

#include <QtTest>

using namespace LetterTemplates;

namespace {

// The argument is JSON text, not a plain string, so a row can supply a string, null or a number. A
// null pointer removes the key, which is a different case from a key holding JSON null.
Json kopWith(const char* abbreviationJson)
{
    Json kop = OfflineStore::defaultSchoolKop();
    if (abbreviationJson)
        kop["school_abbreviation"] = json::parse(abbreviationJson);
    else
        kop.erase("school_abbreviation");
    return kop;
}

// Default texts contain dates and years, so a test has to call this before it builds them. The
// time of day, 10:30, keeps clear of midnight.
void fixDate(const QDate& date)
{
    Clock::fixAt(QDateTime(date, QTime(10, 30)));
}

} // namespace

class TestLetterTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // The service is built on a reference to the store and has to go first. Declaring it after the
    // store makes the implicit destruction follow the same order as cleanup().
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;

    // The database file that the store writes; tests read it directly to see what was really saved
    // and not what is held in memory.
    QString dbFile() const { return tmp->path() + "/TarvoCounselor/local_database.json"; }

    // Starts a store and service on an empty folder. Tests that work on defaults alone do not call
    // it, so there the three pointers stay null.
    void makeService()
    {
        tmp = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        // Comes after the configuration folder has changed, so that a key remembered from an
        // earlier test's folder is not carried into this one.
        TokenProtector::forgetCachedKey();
        store = std::make_unique<OfflineStore>(tmp->path() + "/TarvoCounselor");
        api = std::make_unique<ApiService>(*store);
        // Restoring runs asynchronously; waiting here means that the tests start from a settled
        // service.
        await(api->whenRestored());
    }

private slots:
    void initTestCase() { TokenProtector::setKeyringEnabled(false); }
    void cleanup()
    {
        // Reverse order of creation: the service refers to the store, and the store has its files
        // in the temporary folder. Resetting a null pointer does nothing, so tests without a
        // service can share this.
        api.reset();
        store.reset();
        tmp.reset();
        Clock::reset();
    }

    void documentNumber_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("abbreviation"); // JSON of the letterhead value; "absent" removes the key
        QTest::addColumn<QString>("expected");
        // The middle number and the code belong to the template type; the abbreviation comes from
        // the letterhead and the year from the clock. Journal, register and pocket book have no
        // leading number.
        QTest::newRow("summons") << "surat_panggilan"
                                 << R"("SMPN3SRD")"
                                 << "421.5 / 012 / SP-BK / SMPN3SRD / 2025";
        QTest::newRow("interview") << "berita_acara"
                                   << R"("SMPN3SRD")"
                                   << "421.5 / 008 / BA-BK / SMPN3SRD / 2025";
        QTest::newRow("contract") << "kontrak_perilaku"
                                  << R"("SMPN3SRD")"
                                  << "421.5 / 005 / KP-BK / SMPN3SRD / 2025";
        QTest::newRow("journal") << "jurnal_abkin"
                                 << R"("SMPN3SRD")"
                                 << "JURNAL-BK / SMPN3SRD / 2025";
        QTest::newRow("register") << "buku_induk"
                                  << R"("SMPN3SRD")"
                                  << "BUKU-INDUK / SMPN3SRD / 2025";
        QTest::newRow("recap") << "rekap_semester"
                               << R"("SMPN3SRD")"
                               << "421.5 / 001 / REKAP-BK / SMPN3SRD / 2025";
        QTest::newRow("pocket book") << "buku_saku"
                                     << R"("SMPN3SRD")"
                                     << "BUKU-SAKU / SMPN3SRD / 2025";
        // A key that is not known gives the pocket book form instead of an error or an empty
        // number.
        QTest::newRow("unknown key takes pocket book") << "nope"
                                                       << R"("X")"
                                                       << "BUKU-SAKU / X / 2025";
        // Blanks are removed inside the text as well as at its ends, and letters become capitals:
        // "  smp n 1 abc  " gives SMPN1ABC.
        QTest::newRow("blanks before, inside, after") << "surat_panggilan"
                                                      << R"("  smp n 1 abc  ")"
                                                      << "421.5 / 012 / SP-BK / SMPN1ABC / 2025";
        // Nothing is left once the blanks are gone, so the built-in abbreviation is used, the same
        // as for null and for a missing key.
        QTest::newRow("only blanks") << "buku_induk"
                                     << R"("   ")"
                                     << "BUKU-INDUK / SMPN3SRD / 2025";
        QTest::newRow("null") << "buku_induk"
                              << "null"
                              << "BUKU-INDUK / SMPN3SRD / 2025";
        QTest::newRow("missing") << "buku_induk"
                                 << "absent"
                                 << "BUKU-INDUK / SMPN3SRD / 2025";
        // A number is accepted and written out as text; it does not fall back to the built-in
        // abbreviation.
        QTest::newRow("number") << "buku_induk"
                                << "12"
                                << "BUKU-INDUK / 12 / 2025";
    }
    void documentNumber()
    {
        QFETCH(QString, key);
        QFETCH(QString, abbreviation);
        QFETCH(QString, expected);
        fixDate(QDate(2025, 5, 7));
        // Keeps the UTF-8 bytes alive while kopWith() reads them through a bare pointer.
        const QByteArray raw = abbreviation.toUtf8();
        const Json kop = kopWith(abbreviation == "absent" ? nullptr : raw.constData());
        QCOMPARE(_generateNomorSurat(key, kop), expected);
        // The number inside the default record must agree with the one generated directly, so the
        // two cannot diverge.
        QCOMPARE(json::qs(_getDefaultFieldsForTemplate(key, kop)["nomor_surat"].get<std::string>()),
                 expected);
    }

    void datedDefaults_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The summons is dated two days ahead: 30 January, 31 January, 1 February. The rows around
        // the end of a month check that real calendar days are added and not just the day number.
        QTest::newRow("summons 30 Jan → 1 Feb") << QDate(2025, 1, 30) << "surat_panggilan"
                                                << "hari_tanggal"
                                                << "1 Februari 2025";
        QTest::newRow("summons 30 Dec → 1 Jan next year") << QDate(2025, 12, 30) << "surat_panggilan"
                                                          << "hari_tanggal"
                                                          << "1 Januari 2026";
        // The meeting falls in 2026, but the letter is numbered on the day it is written, so the
        // two fields of one record can show different years.
        QTest::newRow("summons number keeps today's year") << QDate(2025, 12, 30) << "surat_panggilan"
                                                           << "nomor_surat"
                                                           << "421.5 / 012 / SP-BK / SMPN3SRD / 2025";
        // 2024 is a leap year, so two days after 27 February is the 29th and not 1 March.
        QTest::newRow("summons leap day") << QDate(2024, 2, 27) << "surat_panggilan"
                                          << "hari_tanggal"
                                          << "29 Februari 2024";
        // The two-day lead belongs to the summons; the interview record keeps the current day.
        QTest::newRow("other types use today") << QDate(2025, 12, 30) << "berita_acara"
                                               << "hari_tanggal"
                                               << "30 Desember 2025";
        QTest::newRow("no leading zero") << QDate(2025, 5, 7) << "jurnal_abkin"
                                         << "hari_tanggal"
                                         << "7 Mei 2025";
        QTest::newRow("register academic year in December") << QDate(2025, 12, 30) << "buku_induk"
                                                            << "waktu"
                                                            << "Tahun Ajaran 2025/2026";
        QTest::newRow("recap semester in January") << QDate(2025, 1, 1) << "rekap_semester"
                                                   << "waktu"
                                                   << "Semester Ganjil 2025/2026";
    }
    void datedDefaults()
    {
        QFETCH(QDate, today);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        fixDate(today);
        const Json defaults = _getDefaultFieldsForTemplate(key, OfflineStore::defaultSchoolKop());
        QCOMPARE(json::qs(defaults[json::ss(field)].get<std::string>()), expected);
    }

    void defaultRecordShape_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<double>("fontSize");
        // Expected heading and font size for each template key. The letters use 11 points, while
        // the books, the journal and the recap use 10.5.
        static const QMap<QString, QPair<QString, double>> expected = {
            {"surat_panggilan", {"SURAT PANGGILAN ORANG TUA / WALI (SP)", 11.0}},
            {"buku_saku", {"BUKU SAKU KEDISIPLINAN & RIWAYAT POIN SISWA", 10.5}},
            {"jurnal_abkin", {"JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING (STANDAR ABKIN)", 10.5}},
            {"buku_induk", {"BUKU INDUK PEMBINAAN KASUS SISWA (KUMULATIF)", 10.5}},
            {"berita_acara", {"BERITA ACARA WAWANCARA KONSELING INDIVIDUAL", 11.0}},
            {"kontrak_perilaku", {"SURAT PERNYATAAN & KONTRAK PERILAKU SISWA", 11.0}},
            {"rekap_semester", {"LAPORAN REKAPITULASI KASUS & LAYANAN BK SEMESTERAN", 10.5}},
        };
        // Equal sizes together with the contains() check below catch a template added to or
        // dropped from the program without a matching entry here.
        QCOMPARE(templateTitles().size(), size_t(expected.size()));
        for (const auto& [key, title] : templateTitles()) {
            QVERIFY2(expected.contains(key), qPrintable(key));
            // The rows are produced from the program's own list, so each template listed there is
            // tested.
            QTest::newRow(qPrintable(key)) << key << expected[key].first << expected[key].second;
        }
    }
    void defaultRecordShape()
    {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(double, fontSize);
        fixDate(QDate(2025, 5, 7));
        const Json d = _getDefaultFieldsForTemplate(key, OfflineStore::defaultSchoolKop());
        // Compared as a list, so the order of the keys counts too. It is not alphabetical, so the
        // record has to keep its keys in the order they were put in.
        QCOMPARE(keysOf(d),
                 (std::vector<std::string>{"nomor_surat", "judul_surat", "pembuka", "hari_tanggal", "waktu",
                                           "tempat", "keperluan", "penutup", "font_family", "font_size"}));
        QCOMPARE(json::qs(d["judul_surat"].get<std::string>()), heading);
        QCOMPARE(d["font_family"], Json("Times New Roman"));
        // The size must be a real number even when it is whole: 11.0, not 11, because that is the
        // form in which it is saved.
        QVERIFY(d["font_size"].is_number_float());
        QCOMPARE(d["font_size"].get<double>(), fontSize);
        // An empty default would print as a gap on the page, so each text field has to hold
        // something.
        for (const char* k : kTextKeys)
            QVERIFY2(d[k].is_string() && !d[k].get<std::string>().empty(), k);

        const Record r = recordFromDefaults(d);
        QCOMPARE(r.toJson(), d); // a default record saved untouched is the default record
    }

    void multiLineDefaults()
    {
        fixDate(QDate(2025, 5, 7));
        const Json contract =
            _getDefaultFieldsForTemplate("kontrak_perilaku", OfflineStore::defaultSchoolKop());
        // The line breaks are part of the default: the contract's four numbered points are one
        // text field and not separate ones.
        QCOMPARE(
            json::qs(contract["pembuka"].get<std::string>()),
            QString(
                "1. Menaati seluruh tata tertib dan peraturan sekolah dengan penuh tanggung jawab.\n"
                "2. Hadir tepat waktu sebelum pukul 07.00 WITA dan mengikuti pembelajaran secara aktif.\n"
                "3. Tidak mengulangi tindakan pelanggaran tata tertib dan perbuatan indisipliner lainnya.\n"
                "4. Bersedia dibimbing secara berkala oleh Guru BK dan Wali Kelas."));
        const Json recap = _getDefaultFieldsForTemplate("rekap_semester", OfflineStore::defaultSchoolKop());
        // Only the number of lines is checked here, so the wording may change without touching
        // this test.
        QCOMPARE(QString::fromStdString(recap["penutup"].get<std::string>()).split('\n').size(), 3);
        const Json interview = _getDefaultFieldsForTemplate("berita_acara", OfflineStore::defaultSchoolKop());
        QCOMPARE(QString::fromStdString(interview["penutup"].get<std::string>()).split('\n').last(),
                 QString("3. Dijadwalkan sesi evaluasi lanjutan."));
    }

    void overlay_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>(
            "changes"); // JSON object: the keys that differ from the defaults afterwards
        // A record may hold just some of the fields; the others keep their defaults, so changes
        // lists what differs afterwards.
        QTest::newRow("only penutup") << R"({"penutup":"Catatan baru"})"
                                      << R"({"penutup":"Catatan baru"})";
        // A whole number is accepted on reading and becomes a real one, so the record writes 12.0
        // back.
        QTest::newRow("integer font size") << R"({"font_size":12})"
                                           << R"({"font_size":12.0})";
        QTest::newRow("full record")
            << R"({"nomor_surat":"N","judul_surat":"J","pembuka":"P","hari_tanggal":"H",)"
               R"("waktu":"W","tempat":"T","keperluan":"K","penutup":"Z",)"
               R"("font_family":"Georgia","font_size":14.0})"
            << R"({"nomor_surat":"N","judul_surat":"J","pembuka":"P","hari_tanggal":"H",)"
               R"("waktu":"W","tempat":"T","keperluan":"K","penutup":"Z",)"
               R"("font_family":"Georgia","font_size":14.0})";
        // Null counts as not saved and leaves the default in place. An empty text, in the next
        // row, is a real value and replaces it.
        QTest::newRow("null keeps default") << R"({"pembuka":null,"penutup":"Z"})"
                                            << R"({"penutup":"Z"})";
        QTest::newRow("empty text is a text") << R"({"tempat":""})"
                                              << R"({"tempat":""})";
        QTest::newRow("unknown keys ignored") << R"({"extra":5,"waktu":"W"})"
                                              << R"({"waktu":"W"})";
        // Fields are applied in their fixed order up to the first one of the wrong kind. "N" is
        // already in place when the number 7 turns up for judul_surat; pembuka and the font size
        // come later and are not applied.
        QTest::newRow("wrong kind stops the rest")
            << R"({"nomor_surat":"N","judul_surat":7,"pembuka":"P","font_size":14})"
            << R"({"nomor_surat":"N"})";
        // The same rule at the end of the order: penutup comes before the font family and is
        // taken, while the size after it keeps its default although 14 is valid.
        QTest::newRow("bad font family keeps size") << R"({"penutup":"Z","font_family":1,"font_size":14})"
                                                    << R"({"penutup":"Z"})";
        // A font size of the wrong kind is skipped without undoing anything, as it is the last
        // field to be read.
        QTest::newRow("font size as text ignored") << R"({"penutup":"Z","font_size":"12"})"
                                                   << R"({"penutup":"Z"})";
        QTest::newRow("font size boolean ignored") << R"({"font_size":true})"
                                                   << "{}";
        // The closing brace is missing, so the text cannot be parsed and none of it is used, not
        // even the part that is readable.
        QTest::newRow("not JSON") << R"({"penutup":"Z")"
                                  << "{}";
        QTest::newRow("not an object") << R"(["penutup","Z"])"
                                       << "{}";
        QTest::newRow("empty text") << ""
                                    << "{}";
    }
    void overlay()
    {
        QFETCH(QString, saved);
        QFETCH(QString, changes);
        fixDate(QDate(2025, 5, 7));
        const Record defaults = recordFromDefaults(
            _getDefaultFieldsForTemplate("berita_acara", OfflineStore::defaultSchoolKop()));
        Json expected = defaults.toJson();
        // Overwrites the listed keys where they stand, so the expected record keeps the key order
        // of the defaults.
        expected.update(json::parse(changes.toStdString()));

        Record r = defaults;
        applySavedTemplate(r, saved);
        // Compares the written text rather than the JSON values: as values 12 and 12.0 are equal,
        // as text they are not, and a changed key order shows as well.
        QCOMPARE(QString::fromStdString(json::dump(r.toJson())),
                 QString::fromStdString(json::dump(expected)));
    }

    // Saving writes the full record as JSON text into the database file; loading lays it over the defaults;
    // resetting removes it so the defaults (today, current letterhead) come back.
    void saveLoadReset()
    {
        fixDate(QDate(2025, 1, 30));
        makeService();
        PulledData kop;
        kop.schoolKop = json::parse(
            R"({"headmaster_name":"Bu Kepala","kop_line1":"PEMDA","school_abbreviation":" smp 9 "})");
        // The letterhead reaches the store the way a pull from the server delivers it. Its
        // abbreviation " smp 9 " is cleaned to SMP9 when the number is built.
        await(store->savePulledData(kop));

        const QString key = "surat_panggilan";
        // Nothing has been saved for this key yet, so the record consists of the defaults: SMP9
        // from the letterhead, and 1 February as two days after the 30th.
        Record edited = loadTemplateRecord(*api, key);
        QCOMPARE(*edited.text("nomor_surat"), QString("421.5 / 012 / SP-BK / SMP9 / 2025"));
        QCOMPARE(*edited.text("hari_tanggal"), QString("1 Februari 2025"));
        *edited.text("penutup") = "Hormat kami, \"BK\"\nbaris dua";
        *edited.text("waktu") = "{{waktu}}";
        // Set to a whole number so that the check on the stored text can tell 11.0 from 11.
        edited.fontSize = 11.0;
        QVERIFY(await(saveTemplateRecord(*api, key, edited)).ok);

        // The record is stored as a string that contains JSON, not as a nested object, so it has
        // to be parsed a second time before its keys can be compared.
        const Json stored = readJson(dbFile())["letter_templates"][json::ss(key)];
        QVERIFY(stored.is_string());
        const std::string text = stored.get<std::string>();
        // The closing brace in the pattern shows that the two font entries come last, after the
        // text fields.
        QVERIFY2(text.find(R"("font_family":"Times New Roman","font_size":11.0})") != std::string::npos,
                 text.c_str());
        QCOMPARE(keysOf(json::parse(text)), keysOf(edited.toJson()));

        // Another day, another letterhead: the saved texts win over the new defaults.
        fixDate(QDate(2025, 3, 3));
        // The defaults of this day would say 5 March; the record still says 1 February because the
        // whole record was saved, dates included. The tag typed into waktu also comes back
        // unfilled, as loading does not replace tags.
        QVERIFY(loadTemplateRecord(*api, key) == edited);
        QVERIFY(loadTemplateRecord(*api, "berita_acara") != edited); // other types are untouched

        QVERIFY(await(resetTemplateRecord(*api, key)).ok);
        // Resetting removes the entry itself rather than storing the defaults; otherwise the dates
        // would be frozen at the day of the reset.
        QVERIFY(!readJson(dbFile())["letter_templates"].contains(json::ss(key)));
        QVERIFY(!api->getLetterTemplate(key));
        const Record reloaded = loadTemplateRecord(*api, key);
        // Two days after 3 March: the default is worked out anew at each load once nothing is
        // saved.
        QCOMPARE(*reloaded.text("hari_tanggal"), QString("5 Maret 2025"));
        QCOMPARE(
            *reloaded.text("penutup"),
            json::qs(_getDefaultFieldsForTemplate(key, store->schoolKop())["penutup"].get<std::string>()));
        QCOMPARE(reloaded.fontSize, 11.0);
    }

    void saveWritesRealFontSizes()
    {
        makeService();
        Record r = recordFromDefaults(_getDefaultFieldsForTemplate("buku_induk", store->schoolKop()));
        QCOMPARE(r.fontSize, 10.5);
        r.fontSize = 12;
        QVERIFY(await(saveTemplateRecord(*api, "buku_induk", r)).ok);
        const QByteArray raw = readBytes(dbFile());
        // The record is a string inside the database's JSON, so its quotes appear with backslashes
        // in the file. The pattern ends with the record's closing brace and the quote that ends
        // the string.
        QVERIFY2(raw.contains(R"(\"font_size\":12.0})"), raw.constData());
        QCOMPARE(loadTemplateRecord(*api, "buku_induk").fontSize, 12.0);
    }

    // A database write that fails is reported, so the view does not announce the template as saved.
    void failedWritesAreReported()
    {
        makeService();
        const Record r = loadTemplateRecord(*api, "berita_acara");
        // A successful first save gives the file a known content, against which the failed writes
        // can be compared.
        QVERIFY(await(saveTemplateRecord(*api, "berita_acara", r)).ok);
        const QByteArray before = readBytes(dbFile());

        // The fault stays switched on until it is set to None, so it hits both the save and the
        // reset that follow.
        store->setWriteFaultForTests(AtomicFile::Fault::Write);
        Record changed = r;
        *changed.text("pembuka") = "baru";
        const StoreOutcome saved = await(saveTemplateRecord(*api, "berita_acara", changed));
        QVERIFY(!saved.ok);
        QVERIFY(!saved.error.isEmpty());
        // Removing a template writes the database as well, so it can fail in the same way and has
        // to say so.
        const StoreOutcome reset = await(resetTemplateRecord(*api, "berita_acara"));
        QVERIFY(!reset.ok);
        QCOMPARE(readBytes(dbFile()), before); // the file still holds the first save

        store->setWriteFaultForTests(AtomicFile::Fault::None);
        // The same save succeeds once the fault is gone, so a failed write does not leave the
        // store unable to write.
        QVERIFY(await(saveTemplateRecord(*api, "berita_acara", changed)).ok);
        QVERIFY(readBytes(dbFile()).contains("baru"));
    }

    void insertTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        const QString t = "Yth. Bapak";
        // The tag has 14 characters, so the new caret is the start of the insertion plus 14: here
        // 10 + 14 = 24, just behind the tag.
        QTest::newRow("caret at end") << t << 10 << 10 << "Yth. Bapak{{nama_siswa}}" << 24;
        QTest::newRow("caret at start") << t << 0 << 0 << "{{nama_siswa}}Yth. Bapak" << 14;
        QTest::newRow("caret inside") << t << 5 << 5 << "Yth. {{nama_siswa}}Bapak" << 19;
        QTest::newRow("selected word replaced") << t << 5 << 10 << "Yth. {{nama_siswa}}" << 19;
        // The selection was dragged from right to left, so start is greater than end; the lower
        // one, 5, counts as the start, and the result equals that of the row above.
        QTest::newRow("backward selection") << t << 10 << 5 << "Yth. {{nama_siswa}}" << 19;
        // A negative position means that the field has no caret. The tag is then added at the end
        // after a blank, and -1 is returned because there is no caret to move.
        QTest::newRow("no caret appends") << t << -1 << -1 << "Yth. Bapak {{nama_siswa}}" << -1;
        QTest::newRow("one end negative") << t << 3 << -1 << "Yth. Bapak {{nama_siswa}}" << -1;
        // The separating blank is added even though there is no text in front of it.
        QTest::newRow("empty field, no caret") << "" << -1 << -1 << " {{nama_siswa}}" << -1;
        // Positions are cut to the length of the text: 40 becomes 10, so the last two letters are
        // replaced and the caret lands at 8 + 14 = 22.
        QTest::newRow("ends beyond the text") << t << 8 << 40 << "Yth. Bap{{nama_siswa}}" << 22;
        QTest::newRow("multi-line text") << "a\nb" << 2 << 2 << "a\n{{nama_siswa}}b" << 16;
    }
    void insertTag()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        const TagInsertion r = LetterTemplates::insertTag(text, start, end, "{{nama_siswa}}");
        QCOMPARE(r.text, expected);
        QCOMPARE(r.caret, caret);
    }
    // Tags filled on the page: from the student, the letterhead and the document's own fields.
    void fillTags_data()
    {
        QTest::addColumn<QString>("field");    // the field looked at
        QTest::addColumn<QString>("text");     // its text; the other fields keep those below
        QTest::addColumn<QString>("expected"); // the field as printed
        QTest::newRow("student and headmaster")
            << "pembuka"
            << "{{nama_siswa}} ({{kelas_siswa}}), Kepala {{nama_kepsek}} NIP {{nip_kepsek}}"
            << "Ani (Ana) Putri (7B), Kepala Marta Lirenda, S.Pd. NIP 1977";
        QTest::newRow("other fields") << "penutup"
                                      << "Di {{tempat}}, {{waktu}}; no {{nomor_surat}}."
                                      << "Di Ruang BK, 09.00; no 421/SP.";
        // A field that contains its own tag would never come to an end, so inside itself the tag
        // stands for the field's default text.
        QTest::newRow("a field that names itself takes its default") << "hari_tanggal"
                                                                     << "{{hari_tanggal}}"
                                                                     << "9 Mei 2025";
        // Two steps: the tag brings in hari_tanggal, which reads "Senin, {{hari_tanggal}}", and
        // the tag in there names its own field and becomes the default date.
        QTest::newRow("a field naming a field that names itself") << "pembuka"
                                                                  << "Hadir pada {{hari_tanggal}}."
                                                                  << "Hadir pada Senin, 9 Mei 2025.";
        // Blanks next to the braces and the case of the letters do not matter when a tag is looked
        // up.
        QTest::newRow("blanks and letter case inside the braces") << "pembuka"
                                                                  << "{{ Nama_Siswa }}!"
                                                                  << "Ani (Ana) Putri!";
        QTest::newRow("unknown tag stays") << "pembuka"
                                           << "Ruang {{ruang_rapat}}"
                                           << "Ruang {{ruang_rapat}}";
        // The field holds a single blank and its default is empty, so there is nothing to print.
        // The tag stays visible instead of leaving an unnoticed gap.
        QTest::newRow("empty field: the tag stays") << "pembuka"
                                                    << "Keperluan: {{keperluan}}"
                                                    << "Keperluan: {{keperluan}}";
        // Single braces are ordinary text, and a pair of double braces with only a blank inside
        // names nothing, so both are printed as typed.
        QTest::newRow("no tags") << "pembuka"
                                 << "Biasa saja {tidak} {{ }}"
                                 << "Biasa saja {tidak} {{ }}";
    }
    void fillTags()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CounselorPrintService::Fields fields{
            {"nomor_surat", "421/SP"}, {"judul_surat", "SURAT"},
            {"pembuka", ""},           {"hari_tanggal", "Senin, {{hari_tanggal}}"},
            {"waktu", "09.00"},        {"tempat", "Ruang BK"},
            {"keperluan", " "},        {"penutup", ""}};
        // Replaces the text of the field under test; in the first hari_tanggal row this overwrites
        // the entry above, which other rows reach through a tag.
        fields[field] = text;
        const CounselorPrintService::Fields defaults{{"hari_tanggal", "9 Mei 2025"}, {"keperluan", ""}};
        // The order is student name, class, headmaster, headmaster's number. The parentheses in
        // the name check that a value is inserted literally.
        const TagValues values{"Ani (Ana) Putri", "7B", "Marta Lirenda, S.Pd.", "1977"};
        const CounselorPrintService::Fields page = LetterTemplates::fillTags(fields, defaults, values);
        QCOMPARE(page.value(field), expected);
        // Filling may change texts but must neither add nor drop a field, even one without tags.
        QCOMPARE(page.keys(), fields.keys());
        QCOMPARE(fields.value(field), text); // the input is left as it was
    }

    void fieldsNamingEachOtherEndAtTheDefaults()
    {
        // Each field names the other, so plain replacement would go round in circles. A field met
        // again while it is still being filled gives its default text.
        const CounselorPrintService::Fields fields{{"waktu", "sebelum {{tempat}}"},
                                                   {"tempat", "setelah {{waktu}}"}};
        const CounselorPrintService::Fields defaults{{"waktu", "09.00"}, {"tempat", "Ruang BK"}};
        const auto page = LetterTemplates::fillTags(fields, defaults, {});
        // Filled in key order: "tempat" first, whose "{{waktu}}" meets "{{tempat}}" again.
        QCOMPARE(page.value("tempat"), QString("setelah sebelum Ruang BK"));
        // The text that waktu received while tempat was being filled is kept. Worked out by itself
        // it would read "sebelum setelah 09.00", so the order of the keys has an effect on the
        // result.
        QCOMPARE(page.value("waktu"), QString("sebelum Ruang BK"));
    }

    // What a value holds is printed as it is, braces and all.
    void aValueIsNotSearchedForTags()
    {
        // The student's name is itself written like a tag, and a field of that name exists.
        // Replacing tags inside inserted values would print "Ruang BK" in its place.
        const CounselorPrintService::Fields fields{{"pembuka", "Untuk {{nama_siswa}}."},
                                                   {"tempat", "Ruang BK"}};
        const auto page = LetterTemplates::fillTags(fields, {}, TagValues{"{{tempat}}", "7B", "", ""});
        QCOMPARE(page.value("pembuka"), QString("Untuk {{tempat}}."));
    }

    void unfilledTagsAreNamedOnce()
    {
        // The texts are searched as one sequence and each tag is listed where it first occurs, as
        // it was typed: "{{ y }}" keeps its blanks, the second "{{x}}" is dropped and the empty
        // "{{}}" does not count.
        QCOMPARE(LetterTemplates::unfilledTags({"a {{x}} b {{ y }}", "", "{{x}} {{z}} {{}}"}),
                 (QStringList{"{{x}}", "{{ y }}", "{{z}}"}));
        QVERIFY(LetterTemplates::unfilledTags({"tidak ada", "{tunggal}"}).isEmpty());
    }
};

// Runs with a QCoreApplication, as no widget is used here; the tests therefore need no display.
QTEST_GUILESS_MAIN(TestLetterTemplates)
#include "test_letter_templates.moc"
