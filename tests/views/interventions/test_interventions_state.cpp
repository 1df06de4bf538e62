// Rules of the "Rujukan & SP" tab and its dialogs, without widgets: the referral filter, the status pills,
// the dialogs' starting values, refusals and service arguments, and the state's actions on a real store.
#include "service_test_base.h"
#include "views/interventions/intervention_forms.h"
#include "views/interventions/ribbon_interventions_view_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// Lets a StatusTone be stored in a test data column and fetched with QFETCH. The macro has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(StatusTone)

namespace {
// Parsing throws on malformed text, so a typing mistake in a fixture surfaces at once instead of
// as an empty list.
Json j(const char* text)
{
    return json::parse(text);
}

// Sets just the two fields the role filter is tested on; the others keep the model's defaults.
ReferralModel referral(const QString& referrer, const QString& reason)
{
    ReferralModel r;
    r.referrerName = referrer;
    r.reason = reason;
    return r;
}

// Reads the stored JSON rather than the state's models, to prove that an action reached the store.
// "<missing>" means no record has the id, while an empty string means the record has no status.
QString statusOf(const Json& list, qint64 id)
{
    for (const auto& r : list)
        if (r.value("id", Json()) == Json(id))
            return json::qs(json::firstText(r, {"status"}, ""));
    return QStringLiteral("<missing>");
}

using State = RibbonInterventionsViewState;
using namespace InterventionForms;
} // namespace

// Functions ending in _data fill a table, and Qt Test runs the function of the same name once for
// each row. Most tests call static rules or free functions; the last two build a State on the
// service from the base class.
class TestInterventionsState : public ServiceTestBase {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees records left
    // by another.
    void init() { setUpService(); }
    void cleanup() { tearDownService(); }

    // --- list rules ---

    void referralFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all") << "Semua"
                             << "Pak Joko (Guru Mapel IPA)"
                             << "PR" << true;
        // The filter text is searched for inside the referrer: "Wali Kelas" occurs in "Bu Sari
        // (Wali Kelas 7A)".
        QTest::newRow("homeroom by referrer") << "Wali Kelas"
                                              << "Bu Sari (Wali Kelas 7A)"
                                              << "Absen" << true;
        QTest::newRow("subject teacher filtered out") << "Wali Kelas"
                                                      << "Pak Joko (Guru Mapel IPA)"
                                                      << "Tidak fokus" << false;
        // The reason is searched too, so a subject teacher's referral passes the homeroom filter
        // when its text mentions "wali kelas".
        QTest::newRow("reason mentions homeroom") << "Wali Kelas"
                                                  << "Pak Joko (Guru Mapel IPA)"
                                                  << "Sudah dibicarakan dengan wali kelas" << true;
        QTest::newRow("case-insensitive") << "Guru Mapel"
                                          << "pak joko (guru mapel ipa)"
                                          << "" << true;
        QTest::newRow("default referrer") << "Wali Kelas"
                                          << "Guru / Wali Kelas"
                                          << "" << true;
        // Only the exact "Semua" lets everything through. In lower case it is an ordinary search
        // text, found in neither "Pak Joko" nor "PR".
        QTest::newRow("lower-case semua is a filter") << "semua"
                                                      << "Pak Joko"
                                                      << "PR" << false;
    }
    void referralFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, referrer);
        QFETCH(QString, reason);
        QFETCH(bool, passes);
        QCOMPARE(State::referralPasses(filter, referral(referrer, reason)), passes);
    }

    // The status words are compared with case, and each kind has its own fallback: referrals fall
    // back to the waiting text, while appointments and summonses show the stored status as it is.
    void pills_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("referral accepted") << "referral"
                                           << "accepted"
                                           << "Diterima / Ditangani" << StatusTone::Green;
        QTest::newRow("referral selesai") << "referral"
                                          << "selesai"
                                          << "Diterima / Ditangani" << StatusTone::Green;
        QTest::newRow("referral pending") << "referral"
                                          << "pending"
                                          << "Menunggu Disposisi" << StatusTone::Amber;
        // A capital letter is enough to miss the handled group, so "Accepted" shows as still
        // waiting, in amber.
        QTest::newRow("referral Accepted") << "referral"
                                           << "Accepted"
                                           << "Menunggu Disposisi" << StatusTone::Amber;
        QTest::newRow("appointment pending") << "appointment"
                                             << "pending"
                                             << "Menunggu Konfirmasi" << StatusTone::Amber;
        QTest::newRow("appointment confirmed") << "appointment"
                                               << "confirmed"
                                               << "Disetujui / Terjadwal" << StatusTone::Green;
        QTest::newRow("appointment disetujui") << "appointment"
                                               << "disetujui"
                                               << "Disetujui / Terjadwal" << StatusTone::Green;
        // Statuses without a text of their own, "rejected" among them, appear unchanged on a blue
        // pill.
        QTest::newRow("appointment rejected") << "appointment"
                                              << "rejected"
                                              << "rejected" << StatusTone::Blue;
        QTest::newRow("appointment default") << "appointment"
                                             << "diajukan"
                                             << "diajukan" << StatusTone::Blue;
        QTest::newRow("summons Selesai") << "call"
                                         << "Selesai"
                                         << "Selesai" << StatusTone::Green;
        // Lower-case "selesai" closes a referral but not a summons, which needs exactly "Selesai"
        // to turn green.
        QTest::newRow("summons selesai") << "call"
                                         << "selesai"
                                         << "selesai" << StatusTone::Amber;
        QTest::newRow("summons new") << "call"
                                     << "Dijadwalkan"
                                     << "Dijadwalkan" << StatusTone::Amber;
    }
    void pills()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(StatusTone, tone);
        // Every kind other than "referral" and "appointment" goes to the summons rule, so a
        // misspelt kind in the table would test the wrong function.
        const StatusPill pill = kind == "referral"      ? State::referralPill(status)
                                : kind == "appointment" ? State::appointmentPill(status)
                                                        : State::parentCallPill(status);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.tone, tone);
    }

    void cardRules()
    {
        // Only "high" is red; the accept button goes with the green pill.
        QCOMPARE(State::referralAvatarTone("high"), StatusTone::Red);
        QCOMPARE(State::referralAvatarTone("medium"), StatusTone::Amber);
        // The urgency is matched with case as well: "HIGH" gets the same amber as "medium".
        QCOMPARE(State::referralAvatarTone("HIGH"), StatusTone::Amber);
        QVERIFY(State::referralHandled("selesai"));
        QVERIFY(!State::referralHandled("pending"));
        // Only the exact "Selesai" hides the attend button.
        QVERIFY(State::parentCallAttended("Selesai"));
        QVERIFY(!State::parentCallAttended("selesai"));

        AppointmentModel a =
            AppointmentModel::fromJson(j(R"J({"student_name":"Rani","is_anonymous":true})J"));
        QCOMPARE(State::appointmentDisplayName(a), QString("Anonim (Siswa Rahasia)"));
        // Anonymity changes only the displayed name. The model still holds "Rani", so code that
        // shows a student must go through appointmentDisplayName() rather than read studentName.
        QCOMPARE(a.studentName, QString("Rani"));
        a.isAnonymous = false;
        QCOMPARE(State::appointmentDisplayName(a), QString("Rani"));
        QCOMPARE(State::appointmentTopicTag("curhat_pribadi"), QString("CURHAT_PRIBADI"));
        // An empty message gives a placeholder without quotation marks, whereas a real message is
        // put in quotation marks.
        QCOMPARE(State::appointmentMessage(""), QString("Tidak ada pesan singkat yang disertakan."));
        QCOMPARE(State::appointmentMessage("Boleh ketemu?"), QString("\"Boleh ketemu?\""));
    }

    // --- appointment response ---

    void responseStart_data()
    {
        // `starting` is the status the dialog opens with, and `choice` is its position in the
        // drop-down, with -1 when the drop-down has no such entry.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("starting");
        QTest::addColumn<int>("choice");
        // "pending" is the one status that changes on opening: it becomes "confirmed", so choice 0
        // is already selected and saving at once confirms the appointment.
        QTest::newRow("pending") << "pending"
                                 << "confirmed" << 0;
        QTest::newRow("confirmed") << "confirmed"
                                   << "confirmed" << 0;
        QTest::newRow("rejected") << "rejected"
                                  << "rejected" << 1;
        QTest::newRow("completed") << "completed"
                                   << "completed" << 2;
        // "disetujui" is not one of the three choices. It stays as it is with index -1, so that
        // answering such an appointment doesn't silently rewrite its status.
        QTest::newRow("disetujui: no choice") << "disetujui"
                                              << "disetujui" << -1;
        QTest::newRow("default diajukan") << "diajukan"
                                          << "diajukan" << -1;
        QTest::newRow("Pending capitalised") << "Pending"
                                             << "Pending" << -1;
    }
    void responseStart()
    {
        QFETCH(QString, status);
        QFETCH(QString, starting);
        QFETCH(int, choice);
        QCOMPARE(startingStatus(status), starting);
        QCOMPARE(choiceIndex(startingStatus(status)), choice);
        AppointmentModel a;
        a.status = status;
        // Saving without touching the drop-down stores the starting status.
        QCOMPARE(appointmentReply(a, choice, "ok").status, starting);
    }

    void responseReply()
    {
        QCOMPARE(startingReply(""),
                 QString("Baik ananda, jadwal konseling disetujui. Silakan hadir di Ruang BK sesuai "
                         "jadwal yang telah ditentukan."));
        // An earlier reply is offered again for editing; the standard sentence is used only when
        // there is none.
        QCOMPARE(startingReply("Datang jam 10."), QString("Datang jam 10."));
        AppointmentModel a;
        a.status = "disetujui";
        // A real choice wins over the stored status, so index 1 turns "disetujui" into "rejected".
        // The reply loses its outer spaces and line break.
        const AppointmentReply r = appointmentReply(a, 1, "  Mohon maaf, jadwal ulang.\n ");
        QCOMPARE(r.status, QString("rejected"));
        QCOMPARE(r.reply, QString("Mohon maaf, jadwal ulang."));
        QCOMPARE(appointmentReply(a, 2, "").status, QString("completed"));
        // The standard sentence belongs to opening the dialog. If the counselor clears the field,
        // an empty reply is saved and the sentence is not put back.
        QCOMPARE(appointmentReply(a, -1, "").reply, QString());
    }

    // --- opening the dialogs ---

    void openings_data()
    {
        // The two dialogs share one table because they differ mainly in the id: the summons dialog
        // keeps a student id, while the visit dialog leaves it null in every row here.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("givenClass");
        QTest::addColumn<qint64>("givenId"); // -1: none
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("id"); // JSON text of the chosen id
        // The first student is complete and the second has no class, so a prefill taken from the
        // wrong entry would show "Budi".
        const char* two = R"([{"id":7,"full_name":"Ani","class_name":"7A"},{"id":8,"full_name":"Budi"}])";
        QTest::newRow("sp: first student") << "sp"
                                           << ""
                                           << "" << qint64(-1) << two << "Ani"
                                           << "7A"
                                           << "7";
        // A given name wins over the list. Without a given id the result is null; the id of the
        // list's first student must not be attached to Citra.
        QTest::newRow("sp: given student") << "sp"
                                           << "Citra"
                                           << "9B" << qint64(-1) << two << "Citra"
                                           << "9B"
                                           << "null";
        // For a summons the id alone counts as a given student. The first student is not filled
        // in, and name and class stay empty beside id 42.
        QTest::newRow("sp: given id only") << "sp"
                                           << ""
                                           << "" << qint64(42) << two << ""
                                           << ""
                                           << "42";
        QTest::newRow("sp: no students") << "sp"
                                         << ""
                                         << "" << qint64(-1) << "[]"
                                         << ""
                                         << ""
                                         << "null";
        // Without "full_name" the "name" field is used, and a missing class becomes "-". The id is
        // text here and must keep its JSON type, hence the quoted "s1" in the expected value.
        QTest::newRow("sp: name fallback, no class") << "sp"
                                                     << ""
                                                     << "" << qint64(-1) << R"([{"id":"s1","name":"Dodi"}])"
                                                     << "Dodi"
                                                     << "-"
                                                     << "\"s1\"";
        QTest::newRow("sp: nameless first student") << "sp"
                                                    << ""
                                                    << "" << qint64(-1) << R"([{"id":3}])"
                                                    << ""
                                                    << "-"
                                                    << "3";
        QTest::newRow("visit: first student") << "visit"
                                              << ""
                                              << "" << qint64(-1) << two << "Ani"
                                              << "7A"
                                              << "null";
        // The visit dialog looks at the name, not the id: id 42 without a name still opens with
        // the first student, Ani.
        QTest::newRow("visit: id alone is not used") << "visit"
                                                     << ""
                                                     << "" << qint64(42) << two << "Ani"
                                                     << "7A"
                                                     << "null";
        // A given class is taken over even when empty. The "-" replaces a class missing from a
        // student record, not an empty one handed in by the caller.
        QTest::newRow("visit: given student") << "visit"
                                              << "Citra"
                                              << "" << qint64(-1) << two << "Citra"
                                              << ""
                                              << "null";
    }
    void openings()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, givenName);
        QFETCH(QString, givenClass);
        QFETCH(qint64, givenId);
        QFETCH(QString, students);
        QFETCH(QString, name);
        QFETCH(QString, klass);
        QFETCH(QString, id);
        // -1 in the table stands for no id and has to become nullopt, otherwise it would be passed
        // on as a real student id.
        StudentRef given{givenName, givenClass, givenId < 0 ? std::nullopt : std::optional<qint64>(givenId)};
        const Json list = json::parse(students.toStdString());
        const StudentPrefill p =
            dialog == "sp" ? parentCallOpening(given, list) : homeVisitOpening(given, list);
        QCOMPARE(p.name, name);
        QCOMPARE(p.className, klass);
        // Comparing the JSON text tells the number 7, the string "s1" and null apart in one
        // column.
        QCOMPARE(json::qs(json::dump(p.studentId)), id);
    }

    void parentNameFromTheChosenStudent()
    {
        QCOMPARE(parentNameOf(j(R"J({"parent_name":"Bapak Hasan"})J")).value_or("none"),
                 QString("Bapak Hasan"));
        // Empty, null and absent names all give no value, so the caller can tell that there is
        // nothing to fill in.
        QVERIFY(!parentNameOf(j(R"J({"parent_name":""})J")));
        QVERIFY(!parentNameOf(j(R"J({"parent_name":null})J")));
        QVERIFY(!parentNameOf(j(R"J({"full_name":"Ani"})J")));
    }

    // --- saving ---

    void parentCallRequests_data()
    {
        QTest::addColumn<QStringList>("fields");   // name, class, parent, date, reason
        // A single entry means the form is refused with that message; five entries are the
        // accepted arguments in the order of the service call, which differs from the field order.
        QTest::addColumn<QStringList>("expected"); // refusal or date, parent, reason, class, name
        const QString refusal = "Nama siswa dan alasan panggilan wajib diisi!";
        // The fields are trimmed and then reordered: " Ani " comes first in the form and last in
        // the result, and " Poin 30 " becomes "Poin 30".
        QTest::newRow("complete") << QStringList{" Ani ", " 7A ", " Pak Hasan ", " 2025-03-10 ", " Poin 30 "}
                                  << QStringList{"2025-03-10", "Pak Hasan", "Poin 30", "7A", "Ani"};
        // Blank class and parent get substitutes, "-" and "Orang Tua / Wali". The date is free
        // text, so "besok pagi" is accepted without being parsed.
        QTest::newRow("defaults") << QStringList{"Ani", "  ", "", "besok pagi", "Poin"}
                                  << QStringList{"besok pagi", "Orang Tua / Wali", "Poin", "-", "Ani"};
        QTest::newRow("empty date stored as typed")
            << QStringList{"Ani", "7A", "Ibu", "", "Poin"} << QStringList{"", "Ibu", "Poin", "7A", "Ani"};
        QTest::newRow("blank name") << QStringList{"   ", "7A", "", "", "Poin"} << QStringList{refusal};
        // Spaces and line breaks alone count as empty, because the required fields are tested
        // after trimming.
        QTest::newRow("blank reason") << QStringList{"Ani", "7A", "", "", " \n "} << QStringList{refusal};
    }
    void parentCallRequests()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        const ParentCallRequest r =
            parentCallRequest({fields[0], fields[1], fields[2], fields[3], fields[4]});
        // A refused request is checked for its message alone. Returning here also avoids comparing
        // its other fields with a one-entry list.
        if (expected.size() == 1) {
            QCOMPARE(r.refusal.value_or("none"), expected[0]);
            return;
        }
        QVERIFY(!r.refusal);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{r.callDate, r.parentName, r.reason, r.studentClass, r.studentName}), expected);
    }

    void homeVisitRequests_data()
    {
        QTest::addColumn<QStringList>("fields");   // name, class, date, findings
        // Works as in the summons table: one entry for a refusal, otherwise four values in the
        // order of the service call, with the findings first.
        QTest::addColumn<QStringList>("expected"); // refusal or findings, class, name, date
        const QString refusal = "Nama siswa dan temuan kunjungan wajib diisi!";
        QTest::newRow("complete") << QStringList{" Budi ", "8B", " 2025-03-07 ", " Rumah rapi. "}
                                  << QStringList{"Rumah rapi.", "8B", "Budi", "2025-03-07"};
        // Only the name and the findings are required. A blank class becomes "-", and the date
        // "kemarin" is kept as typed.
        QTest::newRow("empty class") << QStringList{"Budi", " ", "kemarin", "Rumah rapi."}
                                     << QStringList{"Rumah rapi.", "-", "Budi", "kemarin"};
        QTest::newRow("no findings") << QStringList{"Budi", "8B", "", "  "} << QStringList{refusal};
        QTest::newRow("no name") << QStringList{"", "8B", "", "Rumah rapi."} << QStringList{refusal};
    }
    void homeVisitRequests()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        const HomeVisitRequest r = homeVisitRequest({fields[0], fields[1], fields[2], fields[3]});
        if (expected.size() == 1) {
            QCOMPARE(r.refusal.value_or("none"), expected[0]);
            return;
        }
        QVERIFY(!r.refusal);
        QCOMPARE((QStringList{r.findings, r.studentClass, r.studentName, r.visitDate}), expected);
    }

    void empathicDraft()
    {
        // A blank name is replaced by the word "Siswa", so the sentence still reads well before a
        // student has been chosen. A real name is trimmed before it is inserted.
        QCOMPARE(empathicReason("  "),
                 QString("Pendampingan terpadu dan pembinaan perkembangan belajar serta penguatan "
                         "motivasi ananda Siswa di lingkungan sekolah."));
        QCOMPARE(empathicReason(" Ani "),
                 QString("Pendampingan terpadu dan pembinaan perkembangan belajar serta "
                         "penguatan motivasi ananda Ani di lingkungan sekolah."));
        // The fields are name, class, parent, date and reason. With all but the date blank, the
        // letter must still be complete: "Siswa" for the name, "-" for the class and a trimmed
        // date.
        const QStringList blank =
            empathicParentLetter({"", " ", "", " 2025-03-10 ", ""}, "Bu Rina", "1977", "SMPN 9").split('\n');
        QCOMPARE(blank.value(0), QString("Yth. Bapak/Ibu Bapak/Ibu Orang Tua"));
        QCOMPARE(blank.value(1), QString("Orang Tua / Wali dari Ananda Siswa (Kelas -)"));
        QVERIFY(blank.contains("Hari/Tanggal : 2025-03-10"));
        QCOMPARE(blank.last(), QString("NIP. 1977"));
        const QString filled =
            empathicParentLetter({"Ani", "7A", "Pak Hasan", "Senin", ""}, "Bu Rina", "1977", "SMPN 9");
        // The date line accepts any text, here "Senin"; this check covers the two opening lines,
        // where the real names replace the substitutes.
        QVERIFY(filled.startsWith("Yth. Bapak/Ibu Pak Hasan\nOrang Tua / Wali dari Ananda Ani (Kelas 7A)\n"));
    }

    // --- the state on a real store ---

    void stateLoadsFiltersAndActs()
    {
        // The three referrals each test a different route through the filter: Ani matches "Wali
        // Kelas" by referrer, Citra only by reason, and Budi not at all.
        PulledData p;
        p.referrals =
            j(R"J([{"id":1,"student_name":"Ani","referrer_name":"Bu Sari (Wali Kelas 7A)","status":"pending"},
                             {"id":2,"student_name":"Budi","referrer_name":"Pak Joko (Guru Mapel IPA)","status":"pending"},
                             {"id":3,"student_name":"Citra","referrer_name":"Pak Joko (Guru Mapel IPA)",
                              "reason":"Sudah bicara dengan wali kelas","status":"selesai"}])J");
        p.appointments =
            j(R"J([{"id":11,"student_name":"Rani","status":"disetujui","counselor_reply":"Lama"}])J");
        p.parentCalls = j(R"J([{"id":21,"student_name":"Dodi","status":"selesai"}])J");
        p.homeVisits = j(R"J([{"id":31,"student_name":"Eka"}])J");
        // The data must be in the store before makeService() and State are created, because the
        // checks below read the lists straight after construction.
        await(store->savePulledData(p));
        makeService();

        State state(*api);
        QCOMPARE(state.recordCount(state.Referrals), size_t(3));
        QCOMPARE(state.appointment(0).id, qint64(11));
        QCOMPARE(state.parentCall(0).status, QString("selesai"));
        QCOMPARE(state.homeVisit(0).studentName, QString("Eka"));
        InterventionListModel model(state, State::Referrals);
        // Watches the model from here on and reports a broken row count, index or signal as a test
        // failure, also during the reload below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Start on another sub-tab, so that the filter call has to switch back to the referrals.
        // The spy is created afterwards and doesn't count this change.
        state.setSubTab(State::ParentCalls);
        QSignalSpy changed(&state, &State::changed);
        state.filterReferralRole("Wali Kelas");
        QCOMPARE(state.subTab(), int(State::Referrals));
        QVERIFY(state.filterBarShown());
        // Changing the filter and the sub-tab together must give a single signal, so that the view
        // refreshes once.
        QCOMPARE(changed.count(), 1);
        model.reload();
        QCOMPARE(model.rowCount(), 2);
        // Budi is filtered out, so row 1 is the third record, Citra. Model rows follow the visible
        // list, not the position in the full list.
        QCOMPARE(model.index(1, 0).data().toString(), QString("Citra"));
        state.filterReferralRole("Konselor");
        QVERIFY(state.visibleReferrals().empty());
        // Records exist but none pass, so the text speaks of the filter rather than of an empty
        // inbox.
        QCOMPARE(state.referralsEmptyText(), QString("Tidak ada rujukan sesuai filter."));
        state.filterReferralRole(State::kAllRoles);
        QVERIFY(!state.filterBarShown());

        // Actions write through the service and reload the lists.
        await(state.acceptReferral(2));
        // referral(1) is Budi, the record with id 2: the action takes an id, while this accessor
        // takes a position counted from 0.
        QCOMPARE(state.referral(1).status, QString("accepted"));
        // The first check reads the state's reloaded model and this one the store itself, so a
        // change made only in memory would fail.
        QCOMPARE(statusOf(store->referrals(), 2), QString("accepted"));
        await(state.markParentCallAttended(21));
        // The fixture held lower-case "selesai", which does not count as attended. The action
        // writes the exact "Selesai" that parentCallAttended() expects.
        QCOMPARE(state.parentCall(0).status, QString("Selesai"));
        await(state.respondToAppointment(11, "disetujui", "Baru"));
        // The status passed in equals the old one, so the changed reply, from "Lama" to "Baru", is
        // what shows that the write took place.
        QCOMPARE(state.appointment(0).counselorReply, QString("Baru"));
        await(state.issueParentCall("Senin", "Pak Hasan", "Poin 30", "7A", "Ani"));
        QCOMPARE(state.recordCount(state.ParentCalls), size_t(2));
        // A new summons goes to the front: position 0 is now Ani's with "Dijadwalkan", and Dodi's
        // has moved to position 1.
        QCOMPARE(state.parentCall(0).status, QString("Dijadwalkan"));
        await(state.recordHomeVisit("Rumah rapi.", "-", "Budi", "kemarin"));
        QCOMPARE(state.homeVisit(0).className, QString("-"));
        // Each of the five actions leaves one entry waiting for upload, the status changes as well
        // as the new records.
        QCOMPARE(api->pendingCount(), 5);
        QStringList types;
        for (const auto& item : store->pendingQueue())
            types << json::qs(item["entity_type"].get<std::string>());
        // The queue keeps the order in which the actions were made, so the entries can be uploaded
        // in the same sequence.
        QCOMPARE(types, (QStringList{"referral_status", "parent_call_status", "appointment_status",
                                     "parent_call", "home_visit"}));
    }

    void emptyDatabase()
    {
        makeService();
        State state(*api);
        QVERIFY(state.recordCount(state.Referrals) == 0 && state.recordCount(state.Appointments) == 0);
        QCOMPARE(state.referralsEmptyText(), QString("Tidak ada rujukan siswa masuk saat ini."));
        state.filterReferralRole("Guru Mapel");
        // With no records at all, the general text stays even when a role filter is set; the
        // filter text would wrongly suggest that clearing the filter shows something.
        QCOMPARE(state.referralsEmptyText(), QString("Tidak ada rujukan siswa masuk saat ini."));
    }
};

// Starts a QCoreApplication without any GUI, which is enough for the event loop that await()
// relies on and lets the test run without a display.
QTEST_GUILESS_MAIN(TestInterventionsState)
#include "test_interventions_state.moc"
