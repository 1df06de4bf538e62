/*
 * Exercises the student picker at three levels: the matching functions and index on plain JSON,
 * the item model on match results, and the widget driven by simulated keys and clicks inside a
 * dialog. One fixture list feeds most cases, and expected results are positions in that list, not
 * ids, so reordering it changes them. The widget tests go through PickerDialog, which must be
 * opened before keys are sent because the drop-down depends on keyboard focus. A choice travels
 * from the list row through the picker's studentSelected signal into the dialog's call counter and
 * stored record. The last test also writes a picture of the open picker to disk.
 */
#include "services/content/student_matching.h"
#include "widgets/student_selector_field.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Five students with odd values, a text that is no record (position 5), then 30 students of class 7A.
Json fixture()
{
    // The position in the list is what matching reports: ids 1 to 5 sit at positions 0 to 4, and
    // the fillers with ids 100 to 129 sit at 6 to 35. That makes 36 entries but 35 students.
    Json s = Json::array();
    s.push_back({{"id", 1}, {"full_name", "Budi Santoso"}, {"nis", "2025001"}, {"class_name", "7A"}, {"gender", "male"}});
    s.push_back({{"id", 2}, {"full_name", "Siti Aminah"}, {"nis", "2025002"}, {"class_name", "8B"}, {"gender", "P"}});
    // The NIS is a JSON number here and there is no gender, so this row checks that numbers are
    // searched and shown as text.
    s.push_back({{"id", 3}, {"full_name", "Ahmad Budiman"}, {"nis", 1001}, {"class_name", "9C"}});
    // No full_name at all: the row can still be found by its NIS or class.
    s.push_back({{"id", 4}, {"nis", "3001"}, {"class_name", "7A"}});
    // The NIS is an explicit null and the class is absent; both have to count as missing.
    s.push_back({{"id", 5}, {"full_name", "Dewi Lestari"}, {"nis", nullptr}, {"gender", "female"}});
    s.push_back("not a record");
    // The filler NIS run from 5010 to 5039. Of the queries in matching_data, only the empty one
    // and "7a" reach these rows, so they fill up the two result limits without disturbing the
    // other expectations.
    for (int i = 0; i < 30; ++i)
        s.push_back({{"id", 100 + i}, {"full_name", "Anak Pengisi " + std::to_string(i)}, {"nis", std::to_string(5010 + i)},
                     {"class_name", "7A"}});
    return s;
}

// Both ends are included: range(6, 15) gives ten numbers. A start above the end gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

// QFETCH and QCOMPARE need the same type on both sides, so the matcher's vector is turned into the
// QList used for the "expected" column.
QList<int> toList(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

// A dialog like the record dialogs: the picker on top, more fields below it, a default button.
struct PickerDialog {
    // Owns the widgets below through Qt parenting; picker, title and save are plain pointers that
    // are valid as long as this dialog lives.
    QDialog dialog;
    StudentSelectorField* picker;
    QLineEdit* title;
    QPushButton* save;
    // Counts studentSelected signals, so a test can tell one choice from none or from a doubled
    // signal.
    int calls = 0;
    // A copy of the last record signalled; it stays a null value until the first choice.
    Json chosen;

    explicit PickerDialog(Json students)
    {
        dialog.setWindowTitle(QStringLiteral("Catat Kasus Baru"));
        dialog.setStyleSheet(QStringLiteral("QDialog { background: white; }"));
        auto* column = new QVBoxLayout(&dialog);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(14);
        picker = new StudentSelectorField(std::move(students), &dialog);
        column->addWidget(picker);
        // The layout has no parent yet; addLayout further down hands it to the column and so to
        // the dialog.
        auto* form = new QFormLayout;
        title = new QLineEdit(&dialog);
        title->setObjectName(QStringLiteral("caseTitleEdit"));
        title->setPlaceholderText(QStringLiteral("Judul kasus"));
        form->addRow(QStringLiteral("Judul Kasus:"), title);
        auto* category = new QComboBox(&dialog);
        category->addItems({QStringLiteral("Pribadi"), QStringLiteral("Sosial"), QStringLiteral("Belajar"), QStringLiteral("Karir")});
        form->addRow(QStringLiteral("Kategori:"), category);
        auto* notes = new QTextEdit(&dialog);
        notes->setPlaceholderText(QStringLiteral("Uraian singkat masalah..."));
        form->addRow(QStringLiteral("Deskripsi:"), notes);
        column->addLayout(form, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(new QPushButton(QStringLiteral("Batal"), &dialog));
        save = new QPushButton(QStringLiteral("Simpan"), &dialog);
        // Enter in a line edit presses the default button, which accepts the dialog. The keyboard
        // tests use this to see whether the picker kept Enter for itself or let it through.
        save->setDefault(true);
        buttons->addWidget(save);
        column->addLayout(buttons);
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The dialog is the context object, so the connection ends with it. The record is copied
        // because the reference is only good during the signal.
        QObject::connect(picker, &StudentSelectorField::studentSelected, &dialog, [this](const Json& record) {
            ++calls;
            chosen = record;
        });
        // The height must leave room for a full-height drop-down below the name field, as
        // dropDownFollowsFocusAndMatches expects.
        dialog.resize(560, 430);
    }

    // Shows the dialog and puts the keyboard focus into the name field.
    bool open()
    {
        // A widget gets the keyboard focus only in an active window, so activation is awaited
        // before setFocus. A false result means the platform did not activate the window or the
        // field did not take the focus, and callers stop there with QVERIFY.
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog))
            return false;
        picker->nameEdit()->setFocus();
        return picker->nameEdit()->hasFocus();
    }

    // Looks the list up by object name, so renaming it in the picker makes this return null.
    QListView* list() const { return picker->dropDown()->findChild<QListView*>(QStringLiteral("studentDropDownList")); }
    // geometry() is relative to the parent widget. It can be compared with nameFieldInWindow()
    // only while the drop-down is a direct child of the dialog.
    QRect dropDownInWindow() const { return picker->dropDown()->geometry(); }
    QRect nameFieldInWindow() const
    {
        // The name field is nested in the picker, so its own origin is mapped to dialog
        // coordinates.
        QLineEdit* e = picker->nameEdit();
        return QRect(e->mapTo(&dialog, QPoint(0, 0)), e->size());
    }
    void clickRow(int row)
    {
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row has to be scrolled into view, or the click lands outside it.
        QListView* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
    }
    QToolButton* clearButton() const
    {
        // A line edit shows an added action as an inner tool button, which has no name of its own
        // here; it is recognised by the object name of its default action. Null when no button
        // carries that action.
        for (auto* b : picker->nameEdit()->findChildren<QToolButton*>()) {
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("studentClearAction"))
                return b;
        }
        return nullptr;
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills a table,
// and the slot of the same name without the ending then runs once for each row, reading the
// columns with QFETCH by their exact names and types.
class TestStudentSelector : public QObject {
    Q_OBJECT
private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("expected");
        // Position 5 is not a record and is never offered.
        QTest::newRow("empty query offers the first 15") << "" << (QList<int>{0, 1, 2, 3, 4} + range(6, 15));
        QTest::newRow("name, any case") << "SITI" << QList<int>{1};
        QTest::newRow("name fragment") << "budi" << QList<int>{0, 2};
        // Blanks are part of the query: "budi " is found in "Budi Santoso" but not in "Ahmad
        // Budiman", where "m" follows.
        QTest::newRow("trailing blank is kept") << "budi " << QList<int>{0};
        QTest::newRow("leading blank is kept") << " budi" << QList<int>{2};
        // "001" occurs in 2025001, in the number 1001 and in 3001, which are positions 0, 2 and 3.
        QTest::newRow("nis fragment, text and number") << "001" << QList<int>{0, 2, 3};
        QTest::newRow("nis stored as a number") << "1001" << QList<int>{2};
        // 32 students are in 7A. Positions 0 and 3 plus the 18 from 6 to 23 make the limit of 20,
        // which is higher than the 15 of an empty query.
        QTest::newRow("class 7a: every 7A student, at most 20") << "7a" << (QList<int>{0, 3} + range(6, 23));
        QTest::newRow("class of one student") << "8b" << QList<int>{1};
        QTest::newRow("missing values are empty, not their display text") << "-" << QList<int>{};
        QTest::newRow("missing name is not \"Siswa\"") << "siswa" << QList<int>{};
        QTest::newRow("null is no text") << "null" << QList<int>{};
        QTest::newRow("no match") << "zzz" << QList<int>{};
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, expected);
        QCOMPARE(toList(matchStudents(fixture(), query)), expected);
    }

    void matchingOddLists()
    {
        // An empty list and a value that is not a list both give no matches instead of an error.
        QCOMPARE(toList(matchStudents(Json::array(), QString())), QList<int>{});
        QCOMPARE(toList(matchStudents(Json::object(), QStringLiteral("a"))), QList<int>{});
        // Ignoring case has to work beyond ASCII: "özge" must find "ÖZGE".
        QCOMPARE(toList(matchStudents(Json::parse(R"([{"full_name":"ÖZGE ÇELİK"}])"), QStringLiteral("özge"))),
                 QList<int>{0});
        // The size counts records, so the text at position 5 is left out of the 36 entries.
        QCOMPARE(StudentIndex(fixture()).size(), 35);
    }

    void rowText_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nis");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("female");
        // The row text and the text put into the fields differ for a missing name: the row shows
        // "Siswa", while the chosen name is empty. A missing class is "-" in both.
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QString>("chosenClass");
        QTest::newRow("complete") << R"({"full_name":"Budi","nis":"2025001","class_name":"7A","gender":"male"})"
                                  << "Budi" << "2025001" << "7A" << false << "Budi" << "7A";
        QTest::newRow("all missing") << "{}" << "Siswa" << "-" << "-" << false << "" << "-";
        QTest::newRow("nulls count as missing") << R"({"full_name":null,"nis":null,"class_name":null,"gender":null})"
                                                << "Siswa" << "-" << "-" << false << "" << "-";
        QTest::newRow("numbers as text") << R"({"full_name":"Ani","nis":1001,"class_name":7,"gender":"female"})"
                                         << "Ani" << "1001" << "7" << true << "Ani" << "7";
        // Only the whole values "p" and "female" count as female, in any case; a value that merely
        // starts with "p" does not.
        QTest::newRow("gender P") << R"({"gender":"P"})" << "Siswa" << "-" << "-" << true << "" << "-";
        QTest::newRow("gender p") << R"({"gender":"p"})" << "Siswa" << "-" << "-" << true << "" << "-";
        QTest::newRow("gender FEMALE") << R"({"gender":"FEMALE"})" << "Siswa" << "-" << "-" << true << "" << "-";
        QTest::newRow("gender L") << R"({"gender":"L"})" << "Siswa" << "-" << "-" << false << "" << "-";
        QTest::newRow("gender perempuan is not p") << R"({"gender":"perempuan"})" << "Siswa" << "-" << "-" << false << ""
                                                   << "-";
    }
    void rowText()
    {
        QFETCH(QString, record);
        QFETCH(QString, name);
        QFETCH(QString, nis);
        QFETCH(QString, className);
        QFETCH(bool, female);
        QFETCH(QString, chosenName);
        QFETCH(QString, chosenClass);
        const Json r = json::parse(record.toStdString());
        const auto t = StudentMatching::rowText(r);
        QCOMPARE(t.name, name);
        QCOMPARE(t.nis, nis);
        QCOMPARE(t.className, className);
        QCOMPARE(t.female, female);
        QCOMPARE(StudentMatching::chosenName(r), chosenName);
        QCOMPARE(StudentMatching::chosenClass(r), chosenClass);
    }

    void modelIsConsistent()
    {
        StudentMatchModel model;
        // The tester watches the model's signals from here on and fails the test when a change
        // breaks the item model rules, so it has to exist before the first setMatches.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Json students = fixture();
        const StudentIndex index(students);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The results are 15 rows, then positions 0, 1 and 2 for "b", 0 and 2 for "bu" to "budi",
        // none for "zzz", 20 for "7a" and 15 again. That is six changes in nine calls.
        for (const char* q : {"", "b", "bu", "bud", "budi", "budi", "zzz", "7a", ""})
            model.setMatches(students, index.match(QString::fromUtf8(q)));
        // "bu", "bud" and "budi" offer the same students: only the first of them resets the rows.
        QCOMPARE(resets.count(), 6);
        // Row 0 now stands for list position 4, which shows that positionAt translates rows to
        // positions in the full list.
        model.setMatches(students, index.match(QStringLiteral("dewi")));
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex row = model.index(0, 0);
        QCOMPARE(row.data().toString(), QStringLiteral("Dewi Lestari"));
        QCOMPARE(row.data(StudentMatchModel::NisRole).toString(), QStringLiteral("NIS: -"));
        QCOMPARE(row.data(StudentMatchModel::ClassRole).toString(), QStringLiteral("-"));
        QCOMPARE(row.data(StudentMatchModel::FemaleRole).toBool(), true);
        QCOMPARE(model.positionAt(0), 4);
        // A row past the end gives -1 instead of a position.
        QCOMPARE(model.positionAt(1), -1);
    }

    // Pickers opened on the store's shared list share one index; a changed list (a new snapshot, which may
    // take the old one's address once that is gone) is indexed again.
    void aSharedListIsIndexedOnce()
    {
        auto list = std::make_shared<const Json>(fixture());
        const auto index = StudentIndex::of(list);
        QCOMPARE(index->size(), 35);
        // Compares the pointers, not the contents: the second call must return the very same
        // index.
        QCOMPARE(StudentIndex::of(list), index);
        StudentSelectorField picker(list);
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("studentCountLabel"))->text(),
                 QStringLiteral("35 Siswa Aktif Tersedia"));

        // The test gives up its own reference first, so from here it does not keep the old list
        // alive itself.
        list.reset();
        picker.setStudents(std::make_shared<const Json>(Json::parse(R"([{"full_name":"Zaki Firmansyah"}])")));
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("studentCountLabel"))->text(),
                 QStringLiteral("1 Siswa Aktif Tersedia"));
        auto changed =
            std::make_shared<const Json>(Json::parse(R"([{"full_name":"Ani"},{"full_name":"Zaki"}])"));
        // The expected position tells the indexes apart: one left over from the fixture would find
        // nothing, and one from the single-entry list would give position 0.
        QCOMPARE(toList(StudentIndex::of(changed)->match(QStringLiteral("zak"))), QList<int>{1});
    }

    void captionCountsStudents()
    {
        StudentSelectorField picker(fixture());
        auto* count = picker.findChild<QLabel*>(QStringLiteral("studentCountLabel"));
        QVERIFY(count);
        // isVisible() is true only once the parent is shown, so the check on the count label needs
        // this.
        picker.show();
        QCOMPARE(count->text(), QStringLiteral("35 Siswa Aktif Tersedia"));
        QVERIFY(count->isVisible());
        // Without a name findChild returns the first label it meets, so this depends on the
        // caption coming before the count label among the picker's children.
        QVERIFY(picker.findChild<QLabel*>()->text() == QStringLiteral("Pilih / Cari Siswa:"));
        QCOMPARE(picker.nameEdit()->placeholderText(), QStringLiteral("Ketik nama siswa atau NIS..."));
        QCOMPARE(picker.classEdit()->placeholderText(), QStringLiteral("Kelas"));
        QCOMPARE(picker.classEdit()->width(), 120);

        // A list read again after a sync shows its own number.
        picker.setStudents(Json::parse(R"([{"full_name":"A"},{"full_name":"B"}])"));
        // The label pointer was fetched once at the start; setStudents has to update that label,
        // not replace it.
        QCOMPARE(count->text(), QStringLiteral("2 Siswa Aktif Tersedia"));
        picker.setStudents(Json::array());
        QVERIFY(!count->isVisible());
        QVERIFY(!count->text().contains(QStringLiteral("Siswa Aktif")));
    }

    void emptyListShowsNoDropDown()
    {
        // Without students neither focus, typing nor Down may open a list, yet both fields still
        // accept free text.
        PickerDialog d(Json::array());
        QVERIFY(d.open());
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("bu"));
        QVERIFY(!d.picker->isDropDownShown());
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Down);
        QVERIFY(!d.picker->isDropDownShown());
        QTest::keyClicks(d.picker->classEdit(), QStringLiteral("9B"));
        QCOMPARE(d.picker->classEdit()->text(), QStringLiteral("9B"));
        QCOMPARE(d.calls, 0);
    }

    void dropDownFollowsFocusAndMatches()
    {
        PickerDialog d(fixture());
        QVERIFY(d.open());
        // Focused and empty: the first 15 are offered, more than 250 px of rows, so the list scrolls.
        QVERIFY(d.picker->isDropDownShown());
        QCOMPARE(d.list()->model()->rowCount(), 15);
        QCOMPARE(d.dropDownInWindow().width(), StudentSelectorField::kDropDownWidth);
        QCOMPARE(d.dropDownInWindow().height(), StudentSelectorField::kDropDownMaxHeight);
        QVERIFY(d.list()->verticalScrollBar()->maximum() > 0);
        // Below the name field, aligned with it, above the dialog's other fields.
        QVERIFY(d.dropDownInWindow().top() >= d.nameFieldInWindow().bottom());
        QCOMPARE(d.dropDownInWindow().left(), d.nameFieldInWindow().left());
        // The centre of the title field lies under the open list. childAt() returns the topmost
        // widget there, so this checks the stacking order and not just the rectangles.
        const QPoint overTitle = d.title->mapTo(&d.dialog, d.title->rect().center());
        QVERIFY(d.dropDownInWindow().contains(overTitle));
        QVERIFY(d.picker->dropDown()->isAncestorOf(d.dialog.childAt(overTitle)));

        // Typing goes on in the field; one match gives a short list without a scroll range.
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("siti"));
        QVERIFY(d.picker->nameEdit()->hasFocus());
        QCOMPARE(d.picker->nameEdit()->text(), QStringLiteral("siti"));
        QCOMPARE(d.list()->model()->rowCount(), 1);
        QVERIFY(d.dropDownInWindow().height() < StudentSelectorField::kDropDownMaxHeight);
        // The view may work out its scroll range in a later pass of the event loop, so the value
        // is polled.
        QTRY_COMPARE(d.list()->verticalScrollBar()->maximum(), 0);

        // No match: no list. A match again: the list is back.
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_X);
        QVERIFY(!d.picker->isDropDownShown());
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Backspace);
        QVERIFY(d.picker->isDropDownShown());

        // Leaving the field closes the list; coming back opens it.
        d.picker->classEdit()->setFocus();
        QVERIFY(!d.picker->isDropDownShown());
        d.picker->nameEdit()->setFocus();
        QVERIFY(d.picker->isDropDownShown());

        // Escape closes the list without closing the dialog.
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Escape);
        QVERIFY(!d.picker->isDropDownShown());
        QVERIFY(d.dialog.isVisible());
    }

    void dropDownOpensAboveWithoutRoomBelow()
    {
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        // The stretch pushes the picker to the bottom edge, which leaves no room below the field
        // but enough above for the full height.
        column->addStretch(1);
        auto* picker = new StudentSelectorField(fixture(), &dialog);
        column->addWidget(picker);
        dialog.resize(560, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        picker->nameEdit()->setFocus();
        QVERIFY(picker->isDropDownShown());
        const QRect list = picker->dropDown()->geometry();
        const QRect field(picker->nameEdit()->mapTo(&dialog, QPoint(0, 0)), picker->nameEdit()->size());
        QVERIFY(list.bottom() < field.top());
        QVERIFY(list.top() >= 0);
        QCOMPARE(list.height(), StudentSelectorField::kDropDownMaxHeight);
        QCOMPARE(list.width(), StudentSelectorField::kDropDownWidth);
    }

    void clickChooses_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("id");
        QTest::newRow("complete record") << "siti" << 0 << "Siti Aminah" << "8B" << 2;
        QTest::newRow("second of two") << "budi" << 1 << "Ahmad Budiman" << "9C" << 3;
        QTest::newRow("missing class gives -") << "dewi" << 0 << "Dewi Lestari" << "-" << 5;
        QTest::newRow("missing name gives empty") << "3001" << 0 << "" << "7A" << 4;
    }
    void clickChooses()
    {
        QFETCH(QString, query);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, id);
        PickerDialog d(fixture());
        // Text already in the class field must be replaced by the choice, even by "-" when the
        // record has no class.
        d.picker->classEdit()->setText(QStringLiteral("typed before"));
        QVERIFY(d.open());
        QTest::keyClicks(d.picker->nameEdit(), query);
        QVERIFY(d.picker->isDropDownShown());
        d.clickRow(row);
        QCOMPARE(d.picker->nameEdit()->text(), name);
        QCOMPARE(d.picker->classEdit()->text(), className);
        QCOMPARE(d.calls, 1);
        // Finds the source record by id. The is_object() test must come first, because the text
        // entry at position 5 has no "id" to look up. An unknown id gives null, which makes the
        // comparison fail.
        const Json expected = [&] {
            for (const Json& s : fixture())
                if (s.is_object() && s["id"] == id)
                    return s;
            return Json();
        }();
        // Comparing the JSON text covers the whole record, not just the two fields shown, and
        // prints both sides on failure.
        QCOMPARE(json::qs(json::dump(d.chosen)), json::qs(json::dump(expected)));
        // The choice closes the list and the focus stays in the field; Down opens the list again.
        QVERIFY(!d.picker->isDropDownShown());
        QVERIFY(d.picker->nameEdit()->hasFocus());
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Down);
        QVERIFY(d.picker->isDropDownShown());
    }

    void keyboardChooses_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("name");
        // "budi" offers Budi Santoso and Ahmad Budiman with nothing highlighted at first. So the
        // first Down lands on row 0 and a first Up on the last row; the ends do not wrap when
        // moving down.
        QTest::newRow("down enter: first") << QList<int>{Qt::Key_Down, Qt::Key_Return} << "Budi Santoso";
        QTest::newRow("down down enter: second") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << "Ahmad Budiman";
        QTest::newRow("down past the end stays on the last")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "Ahmad Budiman";
        QTest::newRow("up from nothing: last") << QList<int>{Qt::Key_Up, Qt::Key_Return} << "Ahmad Budiman";
        QTest::newRow("down down up enter") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
                                            << "Budi Santoso";
    }
    void keyboardChooses()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, name);
        PickerDialog d(fixture());
        QVERIFY(d.open());
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("budi"));
        // The keys go to the name field, not to the list: the field keeps the focus and the picker
        // moves the highlight for it.
        for (int key : keys)
            QTest::keyClick(d.picker->nameEdit(), Qt::Key(key));
        QCOMPARE(d.picker->nameEdit()->text(), name);
        QCOMPARE(d.calls, 1);
        QCOMPARE(json::qs(json::firstText(d.chosen, {"full_name"}, "")), name);
        // Enter chose the student; it did not press the dialog's default button.
        QVERIFY(d.dialog.isVisible());
        QVERIFY(d.dialog.result() != QDialog::Accepted);
    }

    void enterWithoutHighlightIsTheDialogs()
    {
        PickerDialog d(fixture());
        QVERIFY(d.open());
        // Nobody matches the full text, so there is no highlighted row to choose. Enter then
        // reaches the default button, and the typed name stands without a signal.
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("Nama bebas"));
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Return);
        QCOMPARE(d.calls, 0);
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    }

    void clearEmptiesBothWithoutCallback()
    {
        PickerDialog d(fixture());
        QVERIFY(d.open());
        QToolButton* clear = d.clearButton();
        QVERIFY(clear);
        // The button is hidden while the name field is empty, appears with text and hides again
        // after clearing.
        QVERIFY(!clear->isVisible());
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("siti"));
        d.clickRow(0);
        QCOMPARE(d.calls, 1);
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(d.picker->nameEdit()->text(), QString());
        QCOMPARE(d.picker->classEdit()->text(), QString());
        // Still one call, from the click on the row: clearing must not send studentSelected.
        QCOMPARE(d.calls, 1);
        QVERIFY(!clear->isVisible());
        // The field kept the focus: the first 15 are offered again.
        QVERIFY(d.picker->nameEdit()->hasFocus());
        QVERIFY(d.picker->isDropDownShown());
        QCOMPARE(d.list()->model()->rowCount(), 15);
    }

    void prefilledFieldsStayUntilChosen()
    {
        PickerDialog d(fixture());
        // Setting the texts from code, as when editing an existing record, must neither signal a
        // choice nor change the class.
        d.picker->nameEdit()->setText(QStringLiteral("Budi Santoso"));
        d.picker->classEdit()->setText(QStringLiteral("7A"));
        d.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        // The list opens while the name field has the focus, so the focus is moved away before
        // checking that it is closed.
        d.title->setFocus();
        QVERIFY(!d.picker->isDropDownShown());
        QCOMPARE(d.picker->classEdit()->text(), QStringLiteral("7A"));
        QCOMPARE(d.calls, 0);
    }

    void screenshot()
    {
        Json students = Json::array();
        const char* names[][4] = {
            {"Rahma Aulia Putri", "2025014", "8B", "P"},   {"Raka Pratama", "2025021", "8A", "L"},
            {"Rani Oktaviani", "2025033", "7C", "female"}, {"Farah Nabila", "2025047", "9A", "female"},
            {"Rafi Alfarizi", "2025052", "9B", "male"},    {"Zahra Ramadhani", "2025068", "7A", "P"},
            {"Arya Ramadhan", "2025075", "8C", "male"},
        };
        for (auto& n : names)
            students.push_back({{"full_name", n[0]}, {"nis", n[1]}, {"class_name", n[2]}, {"gender", n[3]}});
        // No class and no gender, so the picture also holds a row with missing values.
        students.push_back({{"full_name", "Rara Sekar"}, {"nis", "2025090"}});
        // None of these 40 contain "ra", so the query leaves the eight records above.
        for (int i = 0; i < 40; ++i)
            students.push_back({{"full_name", "Siswa Lain " + std::to_string(i)}, {"nis", std::to_string(2025100 + i)},
                                {"class_name", "9C"}, {"gender", "male"}});
        PickerDialog d(students);
        QVERIFY(d.open());
        QTest::keyClicks(d.picker->nameEdit(), QStringLiteral("ra"));
        // Two Downs highlight the second row, while the mouse below rests on the fourth, so the
        // picture can show both states.
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Down);
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Down);
        QVERIFY(d.picker->isDropDownShown());
        QTest::mouseMove(d.list()->viewport(), d.list()->visualRect(d.list()->model()->index(3, 0)).center());
        // Lets pending hover and paint events run before the dialog is captured.
        QTest::qWait(50);

        // The SCREENSHOT_DIR variable wins when it is set; otherwise a "screenshots" folder under
        // the current directory is used and created if needed.
        const QString dir = qEnvironmentVariableIsSet("SCREENSHOT_DIR") ? qEnvironmentVariable("SCREENSHOT_DIR")
                                                                         : QDir::currentPath() + QStringLiteral("/screenshots");
        QVERIFY(QDir().mkpath(dir));
        const QImage shot = d.dialog.grab().toImage();
        QVERIFY(shot.save(dir + QStringLiteral("/student_picker.png")));
        // The drop-down is part of the dialog's picture: without it the same place looks different.
        const QRect area = d.dropDownInWindow();
        QTest::keyClick(d.picker->nameEdit(), Qt::Key_Escape);
        QVERIFY(!d.picker->isDropDownShown());
        const QImage without = d.dialog.grab().toImage();
        // Widget rectangles are in logical pixels but the image is in device pixels, so position
        // and size are scaled. At a ratio of 2, an area of 100 by 50 is cut out as 200 by 100.
        QVERIFY(shot.copy(QRect(area.topLeft() * shot.devicePixelRatio(), area.size() * shot.devicePixelRatio()))
                != without.copy(QRect(area.topLeft() * without.devicePixelRatio(), area.size() * without.devicePixelRatio())));
    }
};

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is defined
// in this .cpp, so its moc output has to be included after it, or the link fails.
QTEST_MAIN(TestStudentSelector)
#include "test_student_selector.moc"
