/*
 * Builds a counseling formulation out of fixed Indonesian texts, with no outside service and no
 * stored state. choose() looks for keywords in the case title, then in the category, and settles
 * on one of four approaches; formulate() fills the text block of that approach with the student's
 * name, the category, the title and, where the block has room for it, the violation points. The
 * same request therefore gives the same answer each time. The description in the request is not
 * read.
 */
#include "formulation.h"

#include <QString>

namespace formulation {
namespace {

// Plain substring search, so a needle also matches inside a longer word: "kelahi" finds
// "berkelahi" and "bully" finds "bullying". Case counts, so needles are written in lower case and
// the haystack goes through lower() first.
bool containsAny(const std::string& haystack, std::initializer_list<const char*> needles)
{
    for (const char* n : needles)
        if (haystack.find(n) != std::string::npos)
            return true;
    return false;
}

// Goes through QString so that letters outside ASCII are lowered too; a byte-wise tolower would
// miss them in UTF-8 text.
std::string lower(const std::string& s)
{
    return QString::fromStdString(s).toLower().toStdString();
}

// Each value has its own text block in formulate(); a new one needs a rule in choose() and a case
// there.
enum class Approach { SelfManagement, Reality, Career, PersonCentered };

// The first matching rule wins, so the order of the tests is part of the result. A title "Marah
// karena nilai" matches both the second and the third list and gives Reality, because that list is
// tested earlier.
Approach choose(const Request& r)
{
    // The title names the problem more precisely than the category, so it is asked first.
    const std::string title = lower(r.title);
    if (containsAny(title, {"jurusan", "cita", "sma atau smk"}))
        return Approach::Career;
    if (containsAny(title, {"kelahi", "tawuran", "bully", "ejek", "marah"}))
        return Approach::Reality;
    if (containsAny(title, {"tugas", "bolos", "malas", "terlambat", "nilai"}))
        return Approach::SelfManagement;
    // Reached only when no title keyword matched. Category "Sosial" with the title "Nilai turun"
    // has already returned SelfManagement through "nilai"; with the title "Sering menyendiri" it
    // gets here and gives Reality.
    const std::string category = lower(r.category);
    // Both spellings of the word are in use, and neither contains the other, so both are listed.
    if (containsAny(category, {"karir", "karier"}))
        return Approach::Career;
    if (containsAny(category, {"sosial"}))
        return Approach::Reality;
    if (containsAny(category, {"belajar", "kedisiplinan"}))
        return Approach::SelfManagement;
    // The fallback for everything unmatched, including a request whose title and category are both
    // empty.
    return Approach::PersonCentered;
}

} // namespace

Json formulate(const Request& r)
{
    // Empty fields get a general word, so that no sentence is left with a gap. choose() still sees
    // the request itself, not these replacements.
    const std::string name = r.studentName.empty() ? std::string("Siswa") : r.studentName;
    const std::string category = r.category.empty() ? std::string("Umum") : r.category;
    const std::string title = r.title.empty() ? std::string("permasalahan yang dilaporkan") : r.title;
    // With category "Sosial" and title "Berkelahi" this reads: Kasus kategori Sosial
    // ("Berkelahi"). It opens the first insight of every block, and each block adds its own
    // punctuation and the rest of the sentence.
    const std::string context = "Kasus kategori " + category + " (\"" + title + "\")";
    // Starts with a space because it is appended straight after a full stop. Zero or negative
    // points give an empty text, so the insight then ends without a remark.
    const std::string pointsNote = r.points > 0 ? " Akumulasi poin pelanggaran saat ini " +
                                                      std::to_string(r.points) + " poin perlu dipantau."
                                                : "";

    Json data;
    // There is no default case, which lets a compiler warn when an approach is added without its
    // block; such an approach would otherwise return `data` as it was constructed.
    switch (choose(r)) {
    case Approach::SelfManagement:
        // Here the context runs straight on into the sentence (" menunjukkan ..."), where the
        // other blocks put a colon after it.
        data = Json{
            {"approach_name", "Konseling Behavioral - Manajemen Diri (Self-Management)"},
            {"approach_description",
             "Membantu siswa memantau, mengatur, dan memperkuat perilaku belajarnya sendiri melalui target "
             "harian yang terukur, pencatatan mandiri, dan penguatan positif."},
            {"diagnostic_insights",
             Json::array(
                 {context + " menunjukkan " + name + " belum memiliki rutinitas belajar yang konsisten." +
                      pointsNote,
                  "Perilaku bermasalah cenderung muncul pada jam atau situasi tertentu; perlu dipetakan "
                  "pemicu dan konsekuensinya (analisis ABC).",
                  name + " membutuhkan umpan balik cepat atas kemajuan kecil agar motivasi terjaga."})},
            {"reflective_questions",
             Json::array(
                 {"\"Pada jam berapa biasanya kamu paling sulit fokus, dan apa yang sedang kamu lakukan "
                  "saat itu?\"",
                  "\"Kalau minggu depan berjalan lebih baik, apa satu hal berbeda yang akan terlihat "
                  "oleh gurumu?\"",
                  "\"Hadiah kecil apa yang pantas kamu berikan untuk dirimu sendiri jika target "
                  "tercapai?\""})},
            {"action_steps",
             Json::array(
                 {"Susun bersama " + name + " lembar pantau harian berisi 2-3 target perilaku yang jelas.",
                  "Minta wali kelas memberi paraf pada lembar pantau setiap akhir hari selama dua minggu.",
                  "Evaluasi kemajuan pada sesi berikutnya dan tingkatkan target secara bertahap."})},
            {"homework", name + " mengisi lembar pantau harian dan menandai setiap target yang berhasil "
                                "dicapai, lalu membawanya ke Ruang BK setiap hari Jumat."}};
        break;
    case Approach::Reality:
        // The points remark closes the first insight, after the sentence about the student, as in
        // the self-management block.
        data = Json{
            {"approach_name", "Konseling Realita (WDEP - William Glasser)"},
            {"approach_description",
             "Menuntun siswa menilai sendiri apakah perilakunya membantu mencapai keinginannya (Want, Doing, "
             "Evaluation, Plan) dan menyusun rencana tindakan yang bertanggung jawab."},
            {"diagnostic_insights",
             Json::array(
                 {context + ": " + name +
                      " kemungkinan berusaha memenuhi kebutuhan diakui dan diterima kelompok dengan cara "
                      "yang merugikan." +
                      pointsNote,
                  "Konflik dengan teman sebaya sering dipicu oleh salah paham di media sosial; perlu "
                  "digali kronologinya dari kedua pihak.",
                  name + " perlu belajar membedakan hal yang dapat dan tidak dapat ia kendalikan."})},
            {"reflective_questions",
             Json::array(
                 {"\"Apa yang sebenarnya kamu inginkan dari teman-temanmu saat kejadian itu?\"",
                  "\"Apa yang kamu lakukan, dan apakah itu membuatmu lebih dekat dengan keinginanmu?\"",
                  "\"Rencana apa yang bisa kamu jalankan besok jika situasi serupa terjadi lagi?\""})},
            {"action_steps",
             Json::array({"Lakukan konseling individual dengan pola WDEP dan tuliskan rencana tindakan " +
                              name + " yang realistis.",
                          "Fasilitasi mediasi teman sebaya bila kedua pihak bersedia.",
                          "Pantau interaksi sosial " + name + " melalui wali kelas selama dua minggu."})},
            {"homework", name + " menuliskan satu rencana tindakan (SAMI: sederhana, dapat dicapai, terukur, "
                                "segera) dan melaporkan pelaksanaannya pada sesi berikutnya."}};
        break;
    case Approach::Career:
        // The one block that leaves out pointsNote: a student with violation points gets the same
        // career text as one without.
        data = Json{
            {"approach_name", "Konseling Karier Trait & Factor (Profil Minat Holland)"},
            {"approach_description",
             "Mencocokkan minat, bakat, dan nilai pribadi siswa dengan pilihan studi lanjut melalui asesmen, "
             "informasi karier yang akurat, dan diskusi bersama orang tua."},
            {"diagnostic_insights",
             Json::array(
                 {context + ": " + name +
                      " membutuhkan gambaran objektif tentang minat dan kemampuannya sebelum memilih.",
                  "Kemungkinan ada perbedaan harapan antara siswa dan orang tua yang perlu dijembatani.",
                  "Informasi tentang SMA, SMK, dan madrasah di sekitar Sorenda perlu disajikan secara "
                  "lengkap."})},
            {"reflective_questions",
             Json::array({"\"Kegiatan apa yang membuatmu lupa waktu karena sangat menikmatinya?\"",
                          "\"Pekerjaan apa yang kamu bayangkan lima tahun setelah lulus?\"",
                          "\"Apa pendapat orang tuamu tentang rencana sekolah lanjutanmu?\""})},
            {"action_steps",
             Json::array({"Berikan asesmen minat RIASEC dan gaya belajar VAK kepada " + name + ".",
                          "Diskusikan hasil asesmen dan tiga pilihan sekolah lanjutan yang paling sesuai.",
                          "Undang orang tua untuk konseling karier bersama bila pilihan belum disepakati."})},
            {"homework", name + " mencari informasi dua sekolah lanjutan pilihan (jurusan, syarat masuk, "
                                "prospek) dan mewawancarai satu orang yang bekerja di bidang impiannya."}};
        break;
    case Approach::PersonCentered:
        // Since this block also serves cases no keyword recognised, its wording has to suit a case
        // of any category.
        data = Json{
            {"approach_name", "Konseling Person-Centered (Carl Rogers)"},
            {"approach_description",
             "Membangun hubungan yang hangat, empatik, dan menerima tanpa syarat, sehingga siswa merasa aman "
             "mengungkapkan perasaannya dan menemukan kekuatannya sendiri."},
            {"diagnostic_insights",
             Json::array(
                 {context + ": " + name +
                      " kemungkinan memendam perasaan yang belum tersampaikan kepada orang terdekat." +
                      pointsNote,
                  "Perubahan suasana hati dan prestasi dapat menjadi tanda beban emosional; perlu "
                  "dipantau bersama wali kelas.",
                  name + " membutuhkan ruang aman dan dukungan sosial yang konsisten."})},
            {"reflective_questions",
             Json::array({"\"Bagaimana perasaanmu akhir-akhir ini, di sekolah maupun di rumah?\"",
                          "\"Siapa orang yang paling bisa kamu percaya ketika sedang sedih?\"",
                          "\"Apa yang sudah membantumu bertahan sampai hari ini?\""})},
            {"action_steps",
             Json::array(
                 {"Jadwalkan konseling individual rutin seminggu sekali dengan " + name + ".",
                  "Gunakan teknik refleksi perasaan dan parafrase untuk membangun kepercayaan.",
                  "Koordinasikan dengan wali kelas dan orang tua bila diperlukan dukungan tambahan."})},
            {"homework", name + " menulis jurnal perasaan singkat setiap malam selama satu minggu dan boleh "
                                "membagikannya kepada konselor bila berkenan."}};
        break;
    }
    return data;
}

} // namespace formulation
