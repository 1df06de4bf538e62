#pragma once

#include "counselor_print_service.h"
#include "utils/json_util.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <utility>
#include <vector>

class ApiService;

// The seven document types, their template records (eight texts and two font settings), the defaults of
// each type, and how a record is saved per type, read back and reset. The reports view holds the record
// being edited and calls these; nothing here touches a widget.
namespace LetterTemplates {

// The catalogue in picker order: type key → title.
const std::vector<std::pair<QString, QString>>& templateTitles();
bool isTemplateKey(const QString& key);
// The title of a type; empty for a key outside the catalogue.
QString titleOf(const QString& key);

// The eight text keys of the record, in record order.
inline constexpr std::array<const char*, 8> kTextKeys = {
    "nomor_surat", "judul_surat", "pembuka", "hari_tanggal", "waktu", "tempat", "keperluan", "penutup"};
inline constexpr const char* kDefaultFontFamily = "Times New Roman";
inline constexpr double kDefaultFontSize = 11.0;

// The nine variable tags offered for insertion, in chip order.
const std::vector<QString>& variableTags();

// One template record: the eight editor texts and the two font settings of the editor and preview.
struct Record {
    std::array<QString, 8> texts; // in kTextKeys order
    QString fontFamily = QString::fromLatin1(kDefaultFontFamily);
    double fontSize = kDefaultFontSize;

    // The text under a key of kTextKeys; nullptr for any other key.
    QString* text(std::string_view key);
    const QString* text(std::string_view key) const;

    // The ten keys in record order, `font_size` as a real number (11.0, never 11).
    Json toJson() const;
    // The texts keyed by field, as the document generators take them.
    CounselorPrintService::Fields toFields() const;

    bool operator==(const Record&) const = default;
};

// The letterhead's abbreviation for document numbers: trimmed, upper case, without blanks (U+0020);
// "SMPN3SRD" when the key is missing, null, has no text form or is blank.
QString schoolAbbreviation(const Json& kop);

// The default document number of a type for the current year (Clock). A key outside the catalogue takes
// the pocket-book number.
QString _generateNomorSurat(const QString& key, const Json& kop);

// The default record of a type as JSON with all ten keys in order, dated today (Clock, read once).
QString dateText(const QDate& date);
Json _getDefaultFieldsForTemplate(const QString& key, const Json& kop);

// A record from a default record: a missing or null text gives the empty text, a missing font family
// "Times New Roman", a missing font size 11.
Record recordFromDefaults(const Json& defaults);

// Lays a saved template text over a record, key by key in record order. An absent or null key leaves the
// value in place. The first value of the wrong kind ends the overlay: the keys before it stay applied, the
// rest keep their values. Text that is not JSON, or JSON that is not an object, changes nothing.
void applySavedTemplate(Record& record, const QString& savedText);

// The record of a type as the editor loads it: the defaults (today, the current letterhead) with the
// saved template of the type laid over them.
Record loadTemplateRecord(const ApiService& service, const QString& key);

// Whether the database file holds the change. The store keeps the change in memory either way; a failed
// file write must not be announced as saved.
struct StoreOutcome {
    bool ok = true;
    QString error;
};
// Stores the record as the saved template of the type (JSON text, all ten keys).
QCoro::Task<StoreOutcome> saveTemplateRecord(ApiService& service, QString key, Record record);
// Deletes the saved template of the type.
QCoro::Task<StoreOutcome> resetTemplateRecord(ApiService& service, QString key);

// The notices after saving and resetting a type, and after a failed database write.
QString savedNotice(const QString& key);
QString resetNotice(const QString& key);
QString saveFailedNotice(const QString& key, const QString& error);
QString resetFailedNotice(const QString& key, const QString& error);

// Putting a tag into a field's text. With a selection (both ends 0 or more) the selected range, or the
// caret position when it is collapsed, is replaced by the tag and the caret stands right after it; ends
// beyond the text count as its end. Without a caret (either end negative, as after a load) one blank and
// the tag are appended and the field still has no caret (caret -1).
struct TagInsertion {
    QString text;
    int caret = -1;
};
TagInsertion insertTag(const QString& text, int selectionStart, int selectionEnd, const QString& tag);

// Filling the tags where a document is shown or printed; the editor and the stored templates keep them.
// A tag is "{{" + name + "}}" (blanks inside the braces allowed, any letter case). Its value:
//  - nama_siswa, kelas_siswa: the target student's name and class;
//  - nama_kepsek, nip_kepsek: the headmaster's name and NIP from the letterhead;
//  - a text key of the record (nomor_surat, hari_tanggal, waktu, tempat, keperluan, ...): that field's text
//    with its own tags filled. A field that leads back to itself (its own tag in it, or fields naming each
//    other) takes the type's default text for that field at that point.
// A value that is empty or blank is no value: the tag stays as written, and unfilledTags() names it.
struct TagValues {
    QString studentName;
    QString studentClass;
    QString headmasterName;
    QString headmasterNip;
};
// Every field of `fields` with its tags filled; `defaults` are the type's default texts by key.
CounselorPrintService::Fields fillTags(const CounselorPrintService::Fields& fields,
                                       const CounselorPrintService::Fields& defaults,
                                       const TagValues& values);
// The tags left in the texts, as written, each once, in order of appearance.
QStringList unfilledTags(const QStringList& texts);

} // namespace LetterTemplates
