/*
 * Produces counseling texts: a case formulation from the backend or from built-in Indonesian
 * texts, a behavior contract and a letter to parents. A formulation with a token is posted to the
 * backend, and the reply is used only if it passes every check in fromBackendReply. Otherwise
 * chooseApproach picks an approach by keywords and localFormulation returns its fixed text, so a
 * missing session or a refused reply still ends in a recommendation. The contract and the letter
 * are put together locally from their arguments, without the network. The state used here is the
 * HTTP client, made at the first request and kept, and the time limit of the formulation request.
 */
#include "ai_counselor_service.h"

#include "utils/clock.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// Fills both places where the contract names its duration: the promise and the reward clause. The
// 14 days without extracurricular activities in the consequence clause are literal text and do not
// follow this constant.
constexpr int kContractDays = 14;

// Path of the formulation endpoint, appended to the backend address.
constexpr const char* kFormulatePath = "/counseling/ai/formulate";

// A text member of the reply: missing or null gives the fallback, anything but text refuses the reply.
bool readText(const Json& data, const char* key, const QString& fallback, QString& out)
{
    // The result tells whether the reply is acceptable, not whether the member was there: an
    // absent key returns true with the fallback in out. An empty text counts as present and is
    // kept, so the fallback does not replace it.
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) {
        out = fallback;
        return true;
    }
    // A number or a list is not converted to text. On this path out keeps its earlier value, and
    // the caller has to drop the whole reply.
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// A list of texts: missing or null gives an empty list; a non-list or any element that is not text
// refuses the reply.
bool readTextList(const Json& data, const char* key, QStringList& out)
{
    // Cleared first, so that a missing or null member really gives an empty list, whatever the
    // caller passed in.
    out.clear();
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return true;
    if (!it->is_array())
        return false;
    for (const Json& element : *it) {
        // Stops at the first element that is not text, with the earlier ones already in out. For
        // ["a", 5] it returns false while out holds "a", so out may be used only after a true
        // result.
        if (!element.is_string())
            return false;
        out.append(QString::fromStdString(element.get<std::string>()));
    }
    return true;
}

} // namespace

// Makes the service at the first call and returns the same object from then on. The language
// guarantees that the static is initialised once even if several threads arrive together, but as a
// QObject it belongs to the thread that made the first call.
AiCounselorService& AiCounselorService::instance()
{
    // Deliberately never destroyed: its HTTP client must not be torn down by a static destructor after the
    // application object is gone.
    static AiCounselorService* const shared = new AiCounselorService();
    return *shared;
}

AiCounselorService::AiCounselorService(QObject* parent) : QObject(parent) {}

AiCounselorService::~AiCounselorService() = default;

// Creates the client when a request first needs it and hands out the same one later. Work that
// never sends a request, such as the contract, the letter or a formulation without a token, never
// creates it.
QNetworkAccessManager* AiCounselorService::_httpClient()
{
    if (!_client)
        _client = new Http::Client(this); // the backend's, with the school's CA certificate if one is set
    return _client;
}

// ---------------------------------------------------------------------------------------------------------
// Case formulation

QCoro::Task<AiCounselorRecommendation> AiCounselorService::generateCaseFormulation(
    QString apiUrl, std::optional<QString> token, QString studentName, QString category, QString caseTitle,
    QString description)
{
    // Without a token no request is made and the local text is returned straight away. The
    // parameters are taken by value because the coroutine can be suspended below: its own copies
    // of the category, title, description and name are still valid for the fallback after the
    // wait.
    if (token) {
        // Becomes null if the service is destroyed while the request is under way; it is tested
        // after the wait, before the reply is used.
        QPointer<AiCounselorService> self(this);

        Json payload = Json::object();
        payload["student_name"] = studentName.toStdString();
        payload["category"] = category.toStdString();
        payload["title"] = caseTitle.toStdString();
        payload["description"] = description.toStdString();
        // The method has no parameter for points, so the request carries 0 for each case.
        payload["points"] = 0;

        const QString url = apiUrl + QLatin1String(kFormulatePath);
        const Http::Headers headers = {{"Content-Type", "application/json"},
                                       {"Accept", "application/json"},
                                       {"Authorization", "Bearer " + token->toUtf8()}};
        // The verb, body, URL and headers are named locals, which live in the coroutine frame.
        // They therefore outlast the suspension, even where the send works with references to
        // them.
        const QByteArray verb = "POST";
        const QByteArray body = QByteArray::fromStdString(json::dump(payload));
        // The limit and the client are read before the wait. Code after the co_await must not
        // touch members unless self has been checked.
        const int limit = _formulationLimitMs;
        const int connectLimit = 0; // the overall limit covers connecting too
        QNetworkAccessManager* client = _httpClient();
        const Http::Response reply = co_await Http::send(client, verb, url, headers, body, limit, connectLimit);
        if (self) {
            // A refused reply leaves this block without an error and goes on to the local text.
            // The move is written out because *remote is not a plain local variable, so co_return
            // would otherwise copy it.
            if (std::optional<AiCounselorRecommendation> remote = fromBackendReply(reply))
                co_return std::move(*remote);
        }
    }
    // Reached without a token, after the service was destroyed during the wait, or when the reply
    // was refused. Both functions work from their arguments alone, which is what makes them usable
    // in the second case; keep them free of members.
    co_return localFormulation(chooseApproach(category, caseTitle, description), studentName);
}

// Turns a reply into a recommendation, or gives nullopt when any part of it is unusable. It is all
// or nothing: fields from the backend are never mixed with those of the local formulation.
std::optional<AiCounselorRecommendation> AiCounselorService::fromBackendReply(const Http::Response& reply)
{
    // Only status 200 is accepted, so even 201 or 204 leads to the local text. The HTML test
    // catches a web page that arrives with status 200 in place of the JSON.
    if (!reply.answered || reply.status != 200 || reply.isHtml())
        return std::nullopt;
    // Held in a local because data below is an iterator into this document and must not outlive
    // it.
    const Json body = reply.json();
    if (!body.is_object())
        return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return std::nullopt;

    QString name, description, homework;
    QStringList insights, questions, steps;
    // The chain stops at the first member of the wrong type, and the values read so far are
    // discarded with the locals. Absent members are no reason to refuse: {"data": {}} gives a
    // valid recommendation named "CBT" with empty texts and lists, and the local formulation is
    // then not used. That default name is fixed and does not depend on chooseApproach.
    if (!readText(*data, "approach_name", QStringLiteral("CBT"), name)
        || !readText(*data, "approach_description", QString(), description)
        || !readTextList(*data, "diagnostic_insights", insights)
        || !readTextList(*data, "reflective_questions", questions)
        || !readTextList(*data, "action_steps", steps) || !readText(*data, "homework", QString(), homework))
        return std::nullopt;
    return AiCounselorRecommendation(name, description, insights, questions, steps, homework);
}

// Tests the groups from top to bottom and the first match wins, so their order is part of the
// result. With category "Karir" and title "Malas memilih jurusan", "malas" in the first group
// gives Sfbt before the career group is reached. Moving a group changes the approach of cases that
// match more than one.
AiCounselorService::Approach AiCounselorService::chooseApproach(const QString& category, const QString& caseTitle,
                                                                const QString& description)
{
    const QString c = category.toLower();
    const QString t = caseTitle.toLower();
    const QString d = description.toLower();
    // A case-sensitive substring search: new keywords must be written in lower case, because the
    // texts have been lowered, and in Latin-1. Parts of words count too, so "malas" is also found
    // in "bermalas-malasan".
    const auto has = [](const QString& text, const char* word) { return text.contains(QLatin1String(word)); };

    // The description is consulted only here, and only for "tugas"; the other tests look at the
    // category and the title.
    if (has(c, "belajar") || has(t, "tugas") || has(t, "bolos") || has(t, "malas") || has(d, "tugas"))
        return Approach::Sfbt;
    if (has(c, "sosial") || has(t, "kelahi") || has(t, "tawuran") || has(t, "bullying") || has(t, "marah"))
        return Approach::Cbt;
    if (has(c, "karir") || has(t, "jurusan") || has(t, "cita"))
        return Approach::TraitFactor;
    // Takes whatever matched no group, empty texts included. Category "Pribadi", title "Konflik"
    // and description "berkelahi" end here, since "kelahi" is looked for in the title alone.
    return Approach::Rebt;
}

// Builds the recommendation from fixed texts, with the arguments in the same order as in
// fromBackendReply: name, description, insights, questions, steps, homework. The lists differ in
// length, from two entries each for Rebt to four questions for Sfbt and Cbt, so a reader of the
// result must not count on a fixed number.
AiCounselorRecommendation AiCounselorService::localFormulation(Approach approach, const QString& studentName)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when an approach is added. Without a case of its own, a new approach would get the text
    // after the switch.
    switch (approach) {
    case Approach::Sfbt:
        // The only approach whose text contains the student's name, in its first insight; the
        // other branches ignore studentName.
        return AiCounselorRecommendation(
            QStringLiteral("SFBT (Solution-Focused Brief Therapy)"),
            QStringLiteral("Fokus pada pengecualian masalah (exceptions), sumber daya positif internal siswa, dan "
                           "langkah kecil terukur (small wins) daripada mengupas akar kegagalan di masa lalu."),
            {QStringLiteral("Siswa ") + studentName
                 + QStringLiteral(" kemungkinan mengalami demotivasi situasional atau hambatan manajemen waktu."),
             QStringLiteral("Pola perilaku menunjukkan perlunya penegasan tujuan konkret jangka pendek (1–2 minggu ke "
                            "depan)."),
             QStringLiteral("Siswa membutuhkan rasa kepemilikan (ownership) terhadap solusi belajarnya sendiri.")},
            {QStringLiteral("\"Kapan terakhir kali kamu merasa bersemangat atau sukses mengumpulkan tugas tepat waktu? "
                            "Apa yang berbeda hari itu?\""),
             QStringLiteral("\"Jika besok pagi ada keajaiban dan masalah ini selesai tanpa kamu tahu, hal pertama apa "
                            "yang akan kamu lakukan berbeda?\""),
             QStringLiteral("\"Dalam skala 1 sampai 10, di angka berapa kamu saat ini siap untuk mengubah kebiasaan "
                            "ini?\""),
             QStringLiteral("\"Apa langkah paling kecil yang bisa kamu mulai hari ini sebelum kamu tidur malam "
                            "nanti?\"")},
            {QStringLiteral("Sepakati satu target terukur (misal: hadir tepat waktu 5 hari berturut-turut)."),
             QStringLiteral("Terapkan \"Teknik Pengecualian\" setiap kali siswa berhasil menahan godaan bolos/malas."),
             QStringLiteral("Bantu menyusun jadwal harian visual 30 menit belajar terfokus dengan metode Pomodoro.")},
            QStringLiteral("Tuliskan satu hal positif yang berhasil dicapai setiap sore pada buku catatan kecil, lalu "
                           "laporkan kepada Konselor di sesi berikutnya."));
    case Approach::Cbt:
        return AiCounselorRecommendation(
            QStringLiteral("CBT (Cognitive Behavioral Therapy)"),
            QStringLiteral("Restrukturisasi kognitif untuk mengenali distorsi pikiran (mind reading, catastrophizing), "
                           "mengidentifikasi pemicu amarah (triggers), dan membangun respon adaptif."),
            {QStringLiteral("Terdapat kemungkinan distorsi kognitif berupa asumsi permusuhan (hostile attribution "
                            "bias) atau personalisasi."),
             QStringLiteral("Respon fisik mendahului kontrol rasional (reaksi impulsif amigdala sebelum evaluasi "
                            "korteks prefrontal)."),
             QStringLiteral("Siswa membutuhkan keterampilan regulasi emosi dasar (grounding technique & time-out).")},
            {QStringLiteral("\"Pikiran apa yang terlintas pertama kali di kepalamu tepat sebelum kamu bereaksi marah "
                            "kemarin?\""),
             QStringLiteral("\"Bukti apa yang menunjukkan bahwa temanmu berniat jahat, dan adakah kemungkinan "
                            "penjelasan lain?\""),
             QStringLiteral("\"Apa dampak dari tindakan tersebut terhadap kamu sendiri, teman-temanmu, dan "
                            "keluargamu?\""),
             QStringLiteral("\"Bagaimana respon yang bisa membuatmu tetap dihormati tanpa harus melibatkan kekerasan "
                            "atau hukuman?\"")},
            {QStringLiteral("Ajarkan teknik relaksasi pernapasan 4-7-8 saat merasakan tanda fisik amarah (jantung "
                            "berdegup, tangan mengepal)."),
             QStringLiteral("Lakukan latihan \"Pilah Pikiran\": Pisahkan Fakta Nyata vs Asumsi/Dugaan."),
             QStringLiteral("Susun komitmen Kontrak Perilaku Anti-Kekerasan yang mengikat.")},
            QStringLiteral("Catat lembar harian ABC (Activating Event, Belief, Consequence) setiap kali timbul "
                           "ketegangan sosial di sekolah."));
    // The first action step sends the counselor to the "Asesmen" tab by name, so this text has to
    // change along with the label of that tab.
    case Approach::TraitFactor:
        return AiCounselorRecommendation(
            QStringLiteral("Trait & Factor Therapy / Holland RIASEC Career Guidance"),
            QStringLiteral("Penyelarasan antara minat, bakat, kepribadian, dan nilai-nilai hidup siswa dengan opsi "
                           "studi lanjut serta dunia kerja."),
            {QStringLiteral("Siswa memerlukan pemahaman diri objektif (gaya belajar VAK dan profil Holland RIASEC)."),
             QStringLiteral("Terdapat kemungkinan keraguan antara harapan orang tua vs panggilan minat pribadi."),
             QStringLiteral("Perlu penyediaan informasi karir yang komprehensif dan realistis mengenai prospek profesi "
                            "masa depan.")},
            {QStringLiteral("\"Aktivitas apa yang paling membuatmu lupa waktu dan merasa bangga saat "
                            "mengerjakannya?\""),
             QStringLiteral("\"Profesi apa yang terlintas jika kamu membayangkan dirimu 7 tahun dari sekarang?\""),
             QStringLiteral("\"Bagaimana tanggapan orang tua mengenai minat dan jurusan impianmu saat ini?\"")},
            {QStringLiteral("Lakukan Asesmen Diagnostik Gaya Belajar VAK dan Minat Holland RIASEC pada tab Asesmen."),
             QStringLiteral("Diskusikan 3 opsi program studi atau sekolah lanjutan (SMA vs SMK vs Aliyah)."),
             QStringLiteral("Jadwalkan konseling karir terintegrasi bersama wali murid jika ada perbedaan visi.")},
            QStringLiteral("Wawancarai satu orang yang bekerja di bidang impian atau riset silabus jurusan target di "
                           "perguruan tinggi / SMK."));
    // Leaves the switch for the return below it, which also gives the function a result on the
    // path where no case returns.
    case Approach::Rebt:
        break;
    }
    return AiCounselorRecommendation(
        QStringLiteral("REBT (Rational Emotive Behavior Therapy)"),
        QStringLiteral("Membongkar keyakinan irasional (harus/must, bencana/catastrophizing) dan menggantinya dengan "
                       "filosofi hidup yang rasional dan adaptif."),
        {QStringLiteral("Siswa kemungkinan terjebak pada tuntutan mutlak (\"Saya harus selalu sempurna\" atau \"Semua "
                        "orang harus adil\")."),
         QStringLiteral("Perlu penguatan ketahanan mental (frustration tolerance).")},
        {QStringLiteral("\"Apakah kejadian ini benar-benar akhir dari segalanya, atau hanya peristiwa buruk yang bisa "
                        "diperbaiki?\""),
         QStringLiteral("\"Bagaimana kamu bisa tetap menerima dirimu sendiri meskipun saat ini kamu melakukan "
                        "kekeliruan?\"")},
        {QStringLiteral("Identifikasi kalimat pemicu irasional dan debat secara logis."),
         QStringLiteral("Bantu siswa memformulasi kalimat alternatif yang lebih tenang dan realistis.")},
        QStringLiteral("Buat afirmasi diri rasional yang dibaca setiap pagi sebelum berangkat ke sekolah."));
}

// ---------------------------------------------------------------------------------------------------------
// Behavior contract and parent letter

BehaviorContractDraft AiCounselorService::generateBehaviorContract(const QString& counselorName,
                                                                   const QString& schoolName,
                                                                   const QString& studentClass,
                                                                   const QString& studentName,
                                                                   const QString& caseTitle)
{
    // Read once, so that day, month and year belong to the same date even around midnight. The
    // method takes five texts of the same type, and the compiler does not notice if a caller swaps
    // two of them.
    const QDate today = Clock::now().date();
    // Day and month are not padded: 5 March 2025 becomes "5-3-2025". Each arg call fills the
    // lowest marker left, so the order of the calls sets the order of the parts.
    const QString date = QStringLiteral("%1-%2-%3").arg(today.day()).arg(today.month()).arg(today.year());
    const QString days = QString::number(kContractDays);
    // Each element becomes one line, and an empty QString gives a blank one. Names and the title
    // are joined with +, so a percent sign in them is not taken for a marker. The signature
    // columns are made of spaces and line up only in a fixed-width font: the right heading starts
    // after 20 + 20 = 40 characters, the counselor's name after 28 plus the length of the
    // student's name, so they meet at 12 letters and a longer name pushes the counselor's to the
    // right.
    const QStringList lines = {
        QStringLiteral("SURAT PERJANJIAN & KONTRAK PERILAKU SISWA"),
        QStringLiteral("SEKOLAH: ") + schoolName,
        QString(),
        QStringLiteral("Pada hari ini, ") + date + QStringLiteral(", saya yang bertanda tangan di bawah ini:"),
        QStringLiteral("Nama Siswa      : ") + studentName,
        QStringLiteral("Kelas           : ") + studentClass,
        QStringLiteral("Masalah Target  : ") + caseTitle,
        QString(),
        QStringLiteral("Menyatakan dengan sadar dan sungguh-sungguh berjanji untuk mematuhi target perilaku berikut "
                       "selama ")
            + days + QStringLiteral(" hari ke depan:"),
        QStringLiteral("1. Hadir di sekolah dan setiap jam pelajaran tepat waktu (toleransi maksimal 5 menit)."),
        QStringLiteral("2. Tidak membawa atau menggunakan benda terlarang / gawai di luar izin guru pengampu."),
        QStringLiteral("3. Menyelesaikan tugas belajar mandiri harian tanpa menunda."),
        QStringLiteral("4. Berkomunikasi secara sopan dan tidak memicu provokasi fisik maupun verbal."),
        QStringLiteral("5. Melaporkan lembar pemantauan harian kepada Guru BK setiap hari Jumat."),
        QString(),
        QStringLiteral("Apabila saya berhasil mematuhi kontrak ini selama ") + days
            + QStringLiteral(" hari berturut-turut, maka saya berhak memperoleh REWARD:"),
        QStringLiteral("Mendapatkan Surat Rekomendasi Karakter Positif dari Konselor Sekolah, pemutihan poin "
                       "pelanggaran sebesar 25 poin, dan apresiasi sertifikat keteladanan."),
        QString(),
        QStringLiteral("Apabila saya melanggar salah satu butir kesepakatan di atas, maka saya bersedia menerima "
                       "KONSEKUENSI LOGIS:"),
        QStringLiteral("Pemanggilan resmi orang tua ke sekolah, pencabutan hak mengikuti kegiatan ekstrakurikuler "
                       "selama 14 hari, serta pendampingan harian intensif."),
        QString(),
        QStringLiteral("Kontrak ini dibuat atas kesadaran penuh tanpa paksaan dari pihak manapun demi masa depan dan "
                       "perbaikan diri saya."),
        QString(),
        QStringLiteral("Siswa yang Berjanji,") + QString(20, QLatin1Char(' ')) + QStringLiteral("Guru Bimbingan Konseling,"),
        QString(),
        QLatin1Char('(') + studentName + QLatin1Char(')') + QString(26, QLatin1Char(' ')) + QLatin1Char('(')
            + counselorName + QLatin1Char(')'),
        QString(),
        QStringLiteral("Mengetahui,"),
        QStringLiteral("Orang Tua / Wali Murid,"),
        QString(),
        QLatin1Char('(') + QString(35, QLatin1Char('.')) + QLatin1Char(')'),
    };
    // The text starts with its heading and ends with a bracket, so trimming changes nothing unless
    // blank lines are added at either end.
    return BehaviorContractDraft{lines.join(QLatin1Char('\n')).trimmed()};
}

// Writes the invitation to the parents as plain text. Only the date of the meeting comes from the
// caller and is inserted as given, without a check or reformatting; the hours, the counseling room
// and the topic are fixed in the text. All seven parameters are texts, so a swapped pair compiles
// and shows only in the letter.
QString AiCounselorService::generateEmpatheticParentLetter(const QString& meetingDate, const QString& counselorName,
                                                           const QString& counselorNip, const QString& parentName,
                                                           const QString& schoolName, const QString& studentClass,
                                                           const QString& studentName)
{
    // One element per line, as in the contract. The two empty elements before the counselor's name
    // leave room for the signature.
    const QStringList lines = {
        QStringLiteral("Yth. Bapak/Ibu ") + parentName,
        QStringLiteral("Orang Tua / Wali dari Ananda ") + studentName + QStringLiteral(" (Kelas ") + studentClass
            + QLatin1Char(')'),
        QStringLiteral("di Tempat."),
        QString(),
        QStringLiteral("Dengan hormat,"),
        QString(),
        QStringLiteral("Teriring salam dan doa semoga Bapak/Ibu beserta keluarga senantiasa berada dalam lindungan "
                       "Tuhan Yang Maha Esa serta diberikan kesehatan dan kemudahan dalam menjalankan aktivitas "
                       "sehari-hari."),
        QString(),
        QStringLiteral("Sebagai wujud rasa tanggung jawab, kepedulian, dan kerja sama kemitraan antara pihak sekolah "
                       "dan orang tua demi mendukung tumbuh kembang, kenyamanan belajar, serta masa depan Ananda ")
            + studentName + QStringLiteral(" di ") + schoolName
            + QStringLiteral(", kami Tim Bimbingan dan Konseling bermaksud mengundang Bapak/Ibu untuk berdiskusi "
                             "santai dan bertukar informasi."),
        QString(),
        QStringLiteral("Pertemuan ini direncanakan pada:"),
        QStringLiteral("Hari/Tanggal : ") + meetingDate,
        QStringLiteral("Waktu        : 08.30 – 10.00 WITA"),
        QStringLiteral("Tempat       : Ruang Bimbingan dan Konseling ") + schoolName,
        QStringLiteral("Topik Diskusi: Pendampingan Terpadu dan Solusi Perkembangan Siswa (pendampingan motivasi "
                       "belajar dan penguatan karakter)"),
        QString(),
        QStringLiteral("Kami menegaskan bahwa undangan ini bukan merupakan bentuk penghukuman, melainkan forum "
                       "silaturahmi yang solutif dan bersahabat agar kita bersama-sama dapat merumuskan langkah "
                       "pendampingan terbaik untuk mengoptimalkan potensi Ananda."),
        QString(),
        QStringLiteral("Kehadiran dan dukungan Bapak/Ibu sangat berarti bagi kesuksesan belajar Ananda tercinta. Atas "
                       "perhatian, kerja sama, dan kehadiran Bapak/Ibu tepat pada waktunya, kami mengucapkan terima "
                       "kasih yang sebesar-besarnya."),
        QString(),
        QStringLiteral("Hormat kami,"),
        QStringLiteral("Guru Bimbingan dan Konseling,"),
        QString(),
        QString(),
        counselorName,
        QStringLiteral("NIP. ") + counselorNip,
    };
    // With an empty counselorNip the last line would end in a space; trimming leaves "NIP." there.
    return lines.join(QLatin1Char('\n')).trimmed();
}
