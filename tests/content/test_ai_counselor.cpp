#include "service_test_base.h"
#include "services/content/ai_counselor_service.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/token_protector.h"

#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(AiCounselorService::Approach)
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

namespace {

using Approach = AiCounselorService::Approach;

const QString kFormulate = QStringLiteral("/counseling/ai/formulate");

// A complete, well-typed backend answer.
const QByteArray kValidAnswer =
    R"({"status":"success","data":{"approach_name":"Konseling Realitas","approach_description":"WDEP.",)"
    "\"diagnostic_insights\":[\"Butuh kendali diri.\"],\"reflective_questions\":[\"\\\"Apa yang kamu mau?\\\"\","
    "\"Lalu?\"],"
    R"("action_steps":["Buat rencana.","Evaluasi."],"homework":"Tulis rencana."}})";

// Headers the HTTP stack adds by itself to every request; everything else was set by the program.
bool transportHeader(const QByteArray& name)
{
    static const QList<QByteArray> names = {"host", "content-length", "connection", "accept-encoding",
                                            "accept-language", "user-agent"};
    return names.contains(name.toLower());
}

} // namespace

class TestAiCounselor : public ServiceTestBase {
    Q_OBJECT

    AiCounselorService& ai() { return AiCounselorService::instance(); }

    AiCounselorRecommendation formulate(const QString& name, const QString& category, const QString& title,
                                        const QString& description)
    {
        return await(ai().generateCaseFormulation(api->apiUrl(), api->token(), name, category, title, description));
    }

private slots:
    void initTestCase()
    {
        TokenProtector::setKeyringEnabled(false);
        ai().setFormulationLimitMs(300);
    }
    void init() { setUpService(); }
    void cleanup() { tearDownService(); }

    void waitsTwelveSecondsByDefault() { QCOMPARE(AiCounselorService().formulationLimitMs(), 12000); }

    void requestCarriesOnlyItsOwnHeadersAndTheCaseTexts()
    {
        loggedIn();
        server->on(kFormulate, FakeHttpServer::json(200, kValidAnswer));
        formulate("Andi Ñ", "Belajar", "Malas \"belajar\"", "Sering lupa tugas");

        QCOMPARE(server->requests.size(), 1);
        const FakeHttpServer::Request req = server->requests[0];
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, kFormulate);
        QList<QPair<QByteArray, QByteArray>> own;
        for (const auto& h : req.headers)
            if (!transportHeader(h.first))
                own.append(h);
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer tok-1"}};
        QCOMPARE(own, expected);
        // Not the authenticated set: neither the program's User-Agent nor the school id.
        QVERIFY(!req.header("User-Agent").startsWith("TarvoCounselor"));
        const QByteArray body = "{\"student_name\":\"Andi \xC3\x91\",\"category\":\"Belajar\","
                                "\"title\":\"Malas \\\"belajar\\\"\",\"description\":\"Sering lupa tugas\",\"points\":0}";
        QCOMPARE(req.body, body);
    }

    void validAnswerIsTakenAsIs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("insights");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("homework");
        QTest::newRow("complete") << kValidAnswer << QByteArray("application/json") << "Konseling Realitas"
                                  << "WDEP." << QStringList{"Butuh kendali diri."}
                                  << QStringList{"\"Apa yang kamu mau?\"", "Lalu?"}
                                  << QStringList{"Buat rencana.", "Evaluasi."} << "Tulis rencana.";
        QTest::newRow("missing name, lists only")
            << QByteArray(R"({"data":{"diagnostic_insights":["a"],"reflective_questions":[],"action_steps":["b"]}})")
            << QByteArray("application/json") << "CBT" << "" << QStringList{"a"} << QStringList{} << QStringList{"b"}
            << "";
        QTest::newRow("all null") << QByteArray(R"({"data":{"approach_name":null,"approach_description":null,)"
                                                R"("diagnostic_insights":null,"reflective_questions":null,)"
                                                R"("action_steps":null,"homework":null}})")
                                  << QByteArray("application/json") << "CBT" << "" << QStringList{} << QStringList{}
                                  << QStringList{} << "";
        QTest::newRow("empty data") << QByteArray(R"({"data":{}})") << QByteArray("application/json") << "CBT" << ""
                                    << QStringList{} << QStringList{} << QStringList{} << "";
        // Read by the charset the server names.
        QTest::newRow("latin-1 charset") << QByteArray("{\"data\":{\"approach_name\":\"Pendekatan \xC9\"}}")
                                         << QByteArray("application/json; charset=ISO-8859-1") << "Pendekatan É" << ""
                                         << QStringList{} << QStringList{} << QStringList{} << "";
    }
    void validAnswerIsTakenAsIs()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, insights);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, steps);
        QFETCH(QString, homework);
        loggedIn();
        server->on(kFormulate, FakeHttpServer::Reply{200, contentType, body});
        // A case the local rule would answer with SFBT.
        const AiCounselorRecommendation r = formulate("Andi", "Belajar", "Malas", "");
        QCOMPARE(r, AiCounselorRecommendation(name, description, insights, questions, steps, homework));
    }

    void invalidAnswerFallsBackToTheLocalRule_data()
    {
        QTest::addColumn<FakeHttpServer::Reply>("reply");
        const auto data = [](const char* inner) {
            return FakeHttpServer::json(200, QByteArray(R"({"data":{"approach_name":"X",)") + inner + "}}");
        };
        QTest::newRow("name is a number") << FakeHttpServer::json(200, R"({"data":{"approach_name":7}})");
        QTest::newRow("description is a boolean") << data(R"("approach_description":true)");
        QTest::newRow("insight is a number") << data(R"("diagnostic_insights":["a",3])");
        QTest::newRow("questions not a list") << data(R"("reflective_questions":"Apa?")");
        QTest::newRow("step is null") << data(R"("action_steps":[null])");
        QTest::newRow("homework is an object") << data(R"("homework":{"text":"a"})");
        QTest::newRow("data is a list") << FakeHttpServer::json(200, R"({"data":[{"approach_name":"X"}]})");
        QTest::newRow("no data") << FakeHttpServer::json(200, R"({"approach_name":"X"})");
        QTest::newRow("body is a list") << FakeHttpServer::json(200, R"([{"data":{}}])");
        QTest::newRow("not json") << FakeHttpServer::Reply{200, "application/json", "data: X"};
        QTest::newRow("html content type") << FakeHttpServer::Reply{200, "text/html", R"({"data":{}})"};
        QTest::newRow("status 201") << FakeHttpServer::json(201, kValidAnswer);
        QTest::newRow("status 500") << FakeHttpServer::json(500, kValidAnswer);
        QTest::newRow("dropped") << FakeHttpServer::Reply{.drop = true};
        // A good answer that comes after the limit is not waited for.
        QTest::newRow("slower than the limit") << FakeHttpServer::Reply{.body = kValidAnswer, .delayMs = 1500};
    }
    void invalidAnswerFallsBackToTheLocalRule()
    {
        QFETCH(FakeHttpServer::Reply, reply);
        loggedIn();
        server->on(kFormulate, reply);
        QElapsedTimer clock;
        clock.start();
        const AiCounselorRecommendation r = formulate("Andi", "Pribadi", "Sering berkelahi", "");
        QVERIFY(clock.elapsed() < 1200);
        QVERIFY(!server->requestsTo(kFormulate).isEmpty()); // asked (Qt resends once on a dropped connection)
        QCOMPARE(r, AiCounselorService::localFormulation(Approach::Cbt, "Andi"));
    }

    void noRequestWithoutAToken()
    {
        server->on(kFormulate, FakeHttpServer::json(200, kValidAnswer));
        const AiCounselorRecommendation r = await(
            ai().generateCaseFormulation(server->apiUrl(), std::nullopt, "Andi", "Karir", "Bingung", ""));
        QCOMPARE(r.approachName(), QString("Trait & Factor Therapy / Holland RIASEC Career Guidance"));
        QVERIFY(server->requests.isEmpty());
    }

    void unreachableBackendFallsBack()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const QString url = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
        closed.close();
        const AiCounselorRecommendation r =
            await(ai().generateCaseFormulation(url, QString("t"), "Andi", "Pribadi", "Cemas", ""));
        QCOMPARE(r, AiCounselorService::localFormulation(Approach::Rebt, "Andi"));
    }

    void serviceDeletedMidRequestStillAnswers()
    {
        server->on(kFormulate, FakeHttpServer::Reply{.hang = true});
        auto* service = new AiCounselorService;
        auto task =
            service->generateCaseFormulation(server->apiUrl(), QString("t"), "Andi", "Belajar", "Tugas", "");
        QTRY_COMPARE(server->requests.size(), 1);
        delete service;
        const AiCounselorRecommendation r = await(std::move(task));
        QCOMPARE(r, AiCounselorService::localFormulation(Approach::Sfbt, "Andi"));
    }

    void keywordRule_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<Approach>("approach");
        QTest::newRow("belajar wins over kelahi") << "Belajar" << "Berkelahi di kelas" << "" << Approach::Sfbt;
        QTest::newRow("title tugas") << "Pribadi" << "Tugas menumpuk" << "" << Approach::Sfbt;
        QTest::newRow("title bolos") << "Sosial" << "Sering bolos" << "" << Approach::Sfbt;
        QTest::newRow("title in capitals") << "Pribadi" << "MALAS" << "" << Approach::Sfbt;
        QTest::newRow("description tugas") << "Kedisiplinan" << "Terlambat" << "Tidak membawa TUGAS" << Approach::Sfbt;
        QTest::newRow("kelahi inside berkelahi") << "Pribadi" << "Sering berkelahi" << "" << Approach::Cbt;
        QTest::newRow("category sosial") << "Sosial-Emosional" << "Menyendiri" << "" << Approach::Cbt;
        QTest::newRow("title tawuran") << "Pribadi" << "Ikut tawuran" << "" << Approach::Cbt;
        QTest::newRow("title bullying") << "Pribadi" << "Korban Bullying" << "" << Approach::Cbt;
        QTest::newRow("title marah") << "Pribadi" << "Mudah marah" << "malas" << Approach::Cbt;
        QTest::newRow("title jurusan") << "Pribadi" << "Bingung memilih jurusan" << "" << Approach::TraitFactor;
        QTest::newRow("cita inside cita-cita") << "Pribadi" << "Cita-cita" << "" << Approach::TraitFactor;
        QTest::newRow("category karir") << "Karir" << "Konsultasi" << "bolos kelahi" << Approach::TraitFactor;
        QTest::newRow("otherwise") << "Pribadi" << "Cemas menghadapi ujian" << "marah jurusan" << Approach::Rebt;
        QTest::newRow("all empty") << "" << "" << "" << Approach::Rebt;
    }
    void keywordRule()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(Approach, approach);
        QCOMPARE(AiCounselorService::chooseApproach(category, title, description), approach);
    }

    void localFormulations_data()
    {
        QTest::addColumn<Approach>("approach");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstInsight");
        QTest::addColumn<QString>("lastQuestion");
        QTest::addColumn<QString>("homework");
        QTest::addColumn<QList<int>>("sizes"); // insights, questions, action steps
        QTest::newRow("SFBT") << Approach::Sfbt << "SFBT (Solution-Focused Brief Therapy)"
                              << "Siswa Rina Lestari kemungkinan mengalami demotivasi situasional atau hambatan "
                                 "manajemen waktu."
                              << "\"Apa langkah paling kecil yang bisa kamu mulai hari ini sebelum kamu tidur malam "
                                 "nanti?\""
                              << "Tuliskan satu hal positif yang berhasil dicapai setiap sore pada buku catatan kecil, "
                                 "lalu laporkan kepada Konselor di sesi berikutnya."
                              << QList<int>{3, 4, 3};
        QTest::newRow("CBT") << Approach::Cbt << "CBT (Cognitive Behavioral Therapy)"
                             << "Terdapat kemungkinan distorsi kognitif berupa asumsi permusuhan (hostile attribution "
                                "bias) atau personalisasi."
                             << "\"Bagaimana respon yang bisa membuatmu tetap dihormati tanpa harus melibatkan "
                                "kekerasan atau hukuman?\""
                             << "Catat lembar harian ABC (Activating Event, Belief, Consequence) setiap kali timbul "
                                "ketegangan sosial di sekolah."
                             << QList<int>{3, 4, 3};
        QTest::newRow("Trait & Factor")
            << Approach::TraitFactor << "Trait & Factor Therapy / Holland RIASEC Career Guidance"
            << "Siswa memerlukan pemahaman diri objektif (gaya belajar VAK dan profil Holland RIASEC)."
            << "\"Bagaimana tanggapan orang tua mengenai minat dan jurusan impianmu saat ini?\""
            << "Wawancarai satu orang yang bekerja di bidang impian atau riset silabus jurusan target di perguruan "
               "tinggi / SMK."
            << QList<int>{3, 3, 3};
        QTest::newRow("REBT") << Approach::Rebt << "REBT (Rational Emotive Behavior Therapy)"
                              << "Siswa kemungkinan terjebak pada tuntutan mutlak (\"Saya harus selalu sempurna\" atau "
                                 "\"Semua orang harus adil\")."
                              << "\"Bagaimana kamu bisa tetap menerima dirimu sendiri meskipun saat ini kamu "
                                 "melakukan kekeliruan?\""
                              << "Buat afirmasi diri rasional yang dibaca setiap pagi sebelum berangkat ke sekolah."
                              << QList<int>{2, 2, 2};
    }
    void localFormulations()
    {
        QFETCH(Approach, approach);
        QFETCH(QString, name);
        QFETCH(QString, firstInsight);
        QFETCH(QString, lastQuestion);
        QFETCH(QString, homework);
        QFETCH(QList<int>, sizes);
        const AiCounselorRecommendation r = AiCounselorService::localFormulation(approach, "Rina Lestari");
        QCOMPARE(r.approachName(), name);
        QVERIFY(!r.approachDescription().isEmpty());
        QCOMPARE(r.diagnosticInsights().value(0), firstInsight);
        QCOMPARE(r.reflectiveQuestions().value(r.reflectiveQuestions().size() - 1), lastQuestion);
        QCOMPARE(r.homework(), homework);
        QCOMPARE((QList<int>{int(r.diagnosticInsights().size()), int(r.reflectiveQuestions().size()),
                             int(r.actionSteps().size())}),
                 sizes);
    }

    void behaviorContract_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("date");
        QTest::newRow("9 January") << QDateTime(QDate(2026, 1, 9), QTime(7, 5)) << "9-1-2026";
        QTest::newRow("late on 30 December") << QDateTime(QDate(2025, 12, 30), QTime(23, 59)) << "30-12-2025";
    }
    void behaviorContract()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, date);
        Clock::fixAt(now);
        const BehaviorContractDraft draft = AiCounselorService::generateBehaviorContract(
            "Dra. Sri Wahyuni", "SMP Negeri 3 Sorenda", "8B", "Rina Lestari", "Sering bolos");
        const QStringList expected = {
            "SURAT PERJANJIAN & KONTRAK PERILAKU SISWA",
            "SEKOLAH: SMP Negeri 3 Sorenda",
            "",
            "Pada hari ini, " + date + ", saya yang bertanda tangan di bawah ini:",
            "Nama Siswa      : Rina Lestari",
            "Kelas           : 8B",
            "Masalah Target  : Sering bolos",
            "",
            "Menyatakan dengan sadar dan sungguh-sungguh berjanji untuk mematuhi target perilaku berikut selama 14 "
            "hari ke depan:",
            "1. Hadir di sekolah dan setiap jam pelajaran tepat waktu (toleransi maksimal 5 menit).",
            "2. Tidak membawa atau menggunakan benda terlarang / gawai di luar izin guru pengampu.",
            "3. Menyelesaikan tugas belajar mandiri harian tanpa menunda.",
            "4. Berkomunikasi secara sopan dan tidak memicu provokasi fisik maupun verbal.",
            "5. Melaporkan lembar pemantauan harian kepada Guru BK setiap hari Jumat.",
            "",
            "Apabila saya berhasil mematuhi kontrak ini selama 14 hari berturut-turut, maka saya berhak memperoleh "
            "REWARD:",
            "Mendapatkan Surat Rekomendasi Karakter Positif dari Konselor Sekolah, pemutihan poin pelanggaran sebesar "
            "25 poin, dan apresiasi sertifikat keteladanan.",
            "",
            "Apabila saya melanggar salah satu butir kesepakatan di atas, maka saya bersedia menerima KONSEKUENSI "
            "LOGIS:",
            "Pemanggilan resmi orang tua ke sekolah, pencabutan hak mengikuti kegiatan ekstrakurikuler selama 14 hari, "
            "serta pendampingan harian intensif.",
            "",
            "Kontrak ini dibuat atas kesadaran penuh tanpa paksaan dari pihak manapun demi masa depan dan perbaikan "
            "diri saya.",
            "",
            "Siswa yang Berjanji,                    Guru Bimbingan Konseling,",
            "",
            "(Rina Lestari)                          (Dra. Sri Wahyuni)",
            "",
            "Mengetahui,",
            "Orang Tua / Wali Murid,",
            "",
            "(...................................)",
        };
        const QStringList lines = draft.contractText.split('\n');
        for (int i = 0; i < qMin(lines.size(), expected.size()); ++i)
            QCOMPARE(lines[i], expected[i]);
        QCOMPARE(lines.size(), expected.size());
    }

    void parentLetter_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("with NIP") << "197501012000032001" << "NIP. 197501012000032001";
        QTest::newRow("empty NIP, trailing blank removed") << "" << "NIP.";
    }
    void parentLetter()
    {
        QFETCH(QString, nip);
        QFETCH(QString, lastLine);
        const QString letter = AiCounselorService::generateEmpatheticParentLetter(
            "Senin, 12 Januari 2026", "Dra. Sri Wahyuni", nip, "Budi Santoso", "SMP Negeri 3 Sorenda", "8B",
            "Rina Lestari");
        const QStringList expected = {
            "Yth. Bapak/Ibu Budi Santoso",
            "Orang Tua / Wali dari Ananda Rina Lestari (Kelas 8B)",
            "di Tempat.",
            "",
            "Dengan hormat,",
            "",
            "Teriring salam dan doa semoga Bapak/Ibu beserta keluarga senantiasa berada dalam lindungan Tuhan Yang "
            "Maha Esa serta diberikan kesehatan dan kemudahan dalam menjalankan aktivitas sehari-hari.",
            "",
            "Sebagai wujud rasa tanggung jawab, kepedulian, dan kerja sama kemitraan antara pihak sekolah dan orang "
            "tua demi mendukung tumbuh kembang, kenyamanan belajar, serta masa depan Ananda Rina Lestari di SMP "
            "Negeri 3 Sorenda, kami Tim Bimbingan dan Konseling bermaksud mengundang Bapak/Ibu untuk berdiskusi "
            "santai dan bertukar informasi.",
            "",
            "Pertemuan ini direncanakan pada:",
            "Hari/Tanggal : Senin, 12 Januari 2026",
            "Waktu        : 08.30 – 10.00 WITA",
            "Tempat       : Ruang Bimbingan dan Konseling SMP Negeri 3 Sorenda",
            "Topik Diskusi: Pendampingan Terpadu dan Solusi Perkembangan Siswa (pendampingan motivasi belajar dan "
            "penguatan karakter)",
            "",
            "Kami menegaskan bahwa undangan ini bukan merupakan bentuk penghukuman, melainkan forum silaturahmi yang "
            "solutif dan bersahabat agar kita bersama-sama dapat merumuskan langkah pendampingan terbaik untuk "
            "mengoptimalkan potensi Ananda.",
            "",
            "Kehadiran dan dukungan Bapak/Ibu sangat berarti bagi kesuksesan belajar Ananda tercinta. Atas perhatian, "
            "kerja sama, dan kehadiran Bapak/Ibu tepat pada waktunya, kami mengucapkan terima kasih yang "
            "sebesar-besarnya.",
            "",
            "Hormat kami,",
            "Guru Bimbingan dan Konseling,",
            "",
            "",
            "Dra. Sri Wahyuni",
            lastLine,
        };
        const QStringList lines = letter.split('\n');
        for (int i = 0; i < qMin(lines.size(), expected.size()); ++i)
            QCOMPARE(lines[i], expected[i]);
        QCOMPARE(lines.size(), expected.size());
    }
};

QTEST_GUILESS_MAIN(TestAiCounselor)
#include "test_ai_counselor.moc"
