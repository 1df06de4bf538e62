#include "utils/json_util.h"

#include <QtTest>

#include <random>

namespace {
// Equal values with equal kinds all the way down (unsigned 5 and signed 5 compare equal but are written
// and read back differently by the store).
// The one exception: "-0" read by the fast reader is unsigned zero, by the reference signed zero; both are
// written back as "0" and compare equal.
bool sameTree(const Json& a, const Json& b)
{
    if (a.is_number_integer() && b.is_number_integer() && a == 0 && b == 0)
        return true;
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameTree(ia.value(), ib.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    return a.is_discarded() || json::dump(a) == json::dump(b);
}

// What parse() gives must be what the reference parser gives, refusals included.
QString disagreement(std::string_view text)
{
    const Json fast = json::parse(text);
    const Json strict = json::parseStrict(text);
    if (sameTree(fast, strict))
        return {};
    return QStringLiteral("%1: parse %2, reference %3")
        .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).left(200),
             QString::fromStdString(fast.is_discarded() ? "refused" : json::dump(fast)).left(200),
             QString::fromStdString(strict.is_discarded() ? "refused" : json::dump(strict)).left(200));
}
// What parseKeepingTexts() gives must be what the reference parser gives, with the values under "k" and
// "nested" as the very text dump() writes for them.
QString keptDisagreement(std::string_view text)
{
    const Json strict = json::parseStrict(text);
    const json::ObjectWithTexts kept = json::parseKeepingTexts(text, {"k", "nested"});
    // Read where it lies, with bytes after it that are not JSON, it must read the same.
    const std::string padded = std::string(text) + std::string(json::kReadAhead, '}');
    const json::ObjectWithTexts inPlace =
        json::parseKeepingTexts(std::string_view(padded).substr(0, text.size()), {"k", "nested"}, json::kReadAhead);
    if (!sameTree(inPlace.object, kept.object) || inPlace.texts != kept.texts)
        return QStringLiteral("%1: read in place differs from read copied")
            .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).left(200));
    Json rebuilt = kept.object;
    for (const auto& [key, compact] : kept.texts) {
        if (!strict.is_object() || !strict.contains(key) || !rebuilt[key].is_null())
            return QStringLiteral("%1: kept \"%2\" as text where the reference has no such value")
                .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).left(200), QString::fromStdString(key));
        if (compact != json::dump(strict[key]))
            return QStringLiteral("%1: kept %2, reference writes %3")
                .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).left(200),
                     QString::fromStdString(compact).left(200), QString::fromStdString(json::dump(strict[key])).left(200));
        rebuilt[key] = strict[key];
    }
    const size_t keys = strict.is_object() ? size_t(strict.contains("k")) + size_t(strict.contains("nested")) : 0;
    if (kept.texts.size() == keys && sameTree(rebuilt, strict))
        return {};
    return QStringLiteral("%1: kept-text reading differs from the reference")
        .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).left(200));
}
} // namespace

class TestJsonUtil : public QObject {
    Q_OBJECT
private slots:
    void wholeNumber_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "17" << true << qint64(17);
        QTest::newRow("negative") << "-4" << true << qint64(-4);
        QTest::newRow("text integer") << "\"17\"" << true << qint64(17);
        QTest::newRow("whole real") << "17.0" << true << qint64(17);
        QTest::newRow("fraction") << "17.5" << false << qint64(0);
        QTest::newRow("text abc") << "\"abc\"" << false << qint64(0);
        QTest::newRow("text with tail") << "\"17x\"" << false << qint64(0);
        QTest::newRow("empty text") << "\"\"" << false << qint64(0);
        QTest::newRow("null") << "null" << false << qint64(0);
        QTest::newRow("object") << "{}" << false << qint64(0);
        QTest::newRow("huge") << "1e300" << false << qint64(0);
        QTest::newRow("unsigned overflow") << "18446744073709551615" << false << qint64(0);
    }
    void wholeNumber()
    {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        const auto n = json::wholeNumber(json::parse(input.toStdString()));
        QCOMPARE(n.has_value(), ok);
        if (ok)
            QCOMPARE(*n, expected);
    }

    void roundedNumber_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text") << "\"20\"" << true << qint64(20);
        QTest::newRow("real") << "20.0" << true << qint64(20);
        QTest::newRow("text real") << "\" 20.0 \"" << true << qint64(20);
        QTest::newRow("half up") << "2.5" << true << qint64(3);
        QTest::newRow("half away from zero") << "-2.5" << true << qint64(-3);
        QTest::newRow("bool") << "true" << false << qint64(0);
        QTest::newRow("garbage") << "\"zwanzig\"" << false << qint64(0);
        QTest::newRow("list") << "[20]" << false << qint64(0);
    }
    void roundedNumber()
    {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        const auto n = json::roundedNumber(json::parse(input.toStdString()));
        QCOMPARE(n.has_value(), ok);
        if (ok)
            QCOMPARE(*n, expected);
    }

    void firstTextFollowsDottedKeysAndSkipsNonText()
    {
        const Json r = json::parse(R"({"a":null,"b":{"x":1},"student":{"name":"Ani"},"n":5})");
        QCOMPARE(json::firstText(r, {"a", "b", "student.name"}, "-"), std::string("Ani"));
        QCOMPARE(json::firstText(r, {"student.missing", "n"}, "-"), std::string("5"));
        QCOMPARE(json::firstText(r, {"a", "b", "student"}, "-"), std::string("-"));
        QCOMPARE(json::firstText(Json::array(), {"a"}, "d"), std::string("d"));
        QVERIFY(json::lookup(r, "n.deeper") == nullptr);
    }

    // The QString readers give what firstText gives, decoded; a pool hands equal texts out as one QString.
    void qtextAgreesWithFirstText()
    {
        const Json r = json::parse(R"({"a":null,"b":{"x":1},"student":{"name":"Åni \u00e9"},"n":5,"t":true,
                                       "r":2.5,"e":"","k":"7A","k2":"7A"})");
        json::TextPool pool;
        const auto check = [&](std::initializer_list<std::string_view> keys) {
            const QString expected = json::qs(json::firstText(r, keys, "-"));
            return json::firstQText(r, keys, "-") == expected &&
                   json::firstQText(r, keys, "-", &pool) == expected &&
                   json::firstQTextOpt(r, keys).has_value() == (expected != "-");
        };
        QVERIFY(check({"a", "b", "student.name"}));
        QVERIFY(check({"student.missing", "n"}));
        QVERIFY(check({"t"}));
        QVERIFY(check({"r"}));
        QVERIFY(check({"e", "n"}));
        QVERIFY(check({"a", "b"}));
        QVERIFY(check({"k"}));
        // Broken UTF-8 reads as the same replacement characters both ways.
        Json broken = Json::object();
        broken["s"] = std::string("ab\xff\xfe");
        QCOMPARE(json::firstQText(broken, {"s"}, "-", &pool), json::qs(json::firstText(broken, {"s"}, "-")));

        const QString a = json::firstQText(r, {"k"}, "-", &pool);
        const QString b = json::firstQText(r, {"k2"}, "-", &pool);
        QCOMPARE(a, QString("7A"));
        QCOMPARE(a.constData(), b.constData());
        QVERIFY(json::firstQText(r, {"k"}, "-").constData() != a.constData());
    }

    void parseNeverThrows()
    {
        QVERIFY(json::parse("{").is_discarded());
        QVERIFY(json::parse("").is_discarded());
        QVERIFY(json::parse("\"\xff\"").is_discarded());
        QVERIFY(json::parse(R"({"k":[1,2]})").is_object());
    }

    void parseRefusesDeepNesting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        auto nested = [](int levels, const QByteArray& inner = {}) {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        QTest::newRow("256 levels") << nested(256) << true;
        QTest::newRow("257 levels") << nested(257) << false;
        QTest::newRow("100,000 levels") << nested(100000) << false;
        QTest::newRow("objects count too") << QByteArray(R"({"a":)").repeated(257) + "1" + QByteArray(257, '}')
                                           << false;
        QTest::newRow("mixed at the limit")
            << QByteArray(R"({"a":[)").repeated(128) + QByteArray("]}").repeated(128) << true;
        QTest::newRow("brackets inside strings do not count")
            << QByteArray("[\"") + QByteArray(5000, '[') + "\\\\\\\"{{{\"]" << true;
        QTest::newRow("siblings do not add up") << QByteArray("[") + nested(200).repeated(3).replace("][", "],[") + "]"
                                                << true;
    }
    void parseRefusesDeepNesting()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const Json parsed = json::parse(std::string_view(text.constData(), size_t(text.size())));
        QCOMPARE(!parsed.is_discarded(), accepted);
    }

    // The fast reader and the reference parser agree on numbers at the edges, strings, repeated keys,
    // what they refuse and the nesting limit.
    void fastParseAgreesWithReference_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const char* t :
             {"0", "-0", "[-0.0]", "[1.0]", "[1e2]", "[1E400]", "[1e-400]", "[-1.5e-7]", "[9223372036854775807]",
              "[9223372036854775808]", "[18446744073709551615]", "[18446744073709551616]",
              "[-9223372036854775808]", "[-9223372036854775809]", "[100000000000000000000000]", "[01]", "[1.]",
              "[.5]", "[\"a\x01\"]", "[\"\\ud800\"]", "[\"\\ud83d\\ude00\"]", "[\"\\u0000\"]",
              "[\"\xc3\xa9\"]", "[\"\xc0\xaf\"]", "[\"\xff\"]", "\xef\xbb\xbf[1]", "[1] x", " [1]\n",
              "{\"a\":1,\"b\":2,\"a\":3}", "{\"z\":{},\"a\":[]}", "[true,false,null]", "[tru]", "{\"a\" 1}",
              "{}", "[]", "", " ", "\"text\"", "[1,]", "{\"a\":1,}",
              "[\"\\t\\\" \\\\ \\/ \\u001f \\u007f\x7f \\b\\f\\n\\r\"]", "[0.1,1e300,-2.5,{\"b\":{\"b\":1,\"b\":2}}]"})
            QTest::newRow(t) << QByteArray(t);
        // Objects with many keys, the last repeating an earlier one or not.
        QByteArray manyKeys = "{";
        for (int i = 0; i < 100; ++i)
            manyKeys += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        QTest::newRow("100 keys") << manyKeys + "\"last\":0}";
        QTest::newRow("100 keys, one repeated") << manyKeys + "\"k7\":0}";
        // A kept key given twice: its first place, its last value (here one whose object repeats a key).
        QTest::newRow("kept key repeated") << QByteArray(R"({"k":[1],"z":2,"nested":"n","k":{"b":1,"b":2}})");
        QTest::newRow("256 levels") << QByteArray(256, '[') + QByteArray(256, ']');
        QTest::newRow("257 levels") << QByteArray(257, '[') + QByteArray(257, ']');
        QTest::newRow("objects at the limit") << QByteArray(R"({"a":)").repeated(256) + "1" + QByteArray(256, '}');
    }
    void fastParseAgreesWithReference()
    {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), size_t(text.size()));
        const QString diff = disagreement(view);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The same value kept as text inside an object, and the text itself read keeping "k".
        const std::string inObject = R"({"a":1,"k":)" + std::string(view) + R"(,"z":[2]})";
        for (std::string_view whole : {std::string_view(inObject), view}) {
            const QString kept = keptDisagreement(whole);
            QVERIFY2(kept.isEmpty(), qPrintable(kept));
        }
    }

    // A long list of records is built in parts side by side: joined, the parts must give every record in its
    // place, each as the reference builds it (repeated keys, real numbers, escapes and nesting included).
    void longListsAgreeWithReference()
    {
        for (int count : {1999, 2000, 4999}) {
            std::string list = "[";
            for (int i = 0; i < count; ++i) {
                const std::string n = std::to_string(i);
                list += i ? "," : "";
                // Records with a repeated key, a real number, escapes and nesting; now and then a null.
                list += i % 101 == 0 ? std::string("null")
                                     : "{\"id\":" + n + ",\"name\":\"Siswa \\u00e9 \\\"" + n + "\\\"\",\"p\":-" + n +
                                           ",\"r\":" + n + ".25,\"x\":{\"a\":[" + n + ",true]},\"id\":" + n + "1}";
            }
            list += "]";
            const std::string text = "{\"cases\":" + list + ",\"k\":" + list + ",\"z\":1}";
            const QString kept = keptDisagreement(text);
            QVERIFY2(kept.isEmpty(), qPrintable(QString::number(count) + ": " + kept.left(300)));
        }
    }

    // Random damage to a record-shaped text: whatever the bytes, both parsers decide the same.
    void fastParseAgreesOnDamagedTexts()
    {
        const std::string base =
            "{\"id\":100001,\"student_id\":7,\"name\":\"Siti \\\"Ani\\\" Rahayu\",\"points\":-15,\"score\":82.5,"
            "\"flags\":[true,false,null],\"nested\":{\"a\":[1,[2,[3]]],\"b\":\"caf\\u00e9 \\ud83d\\ude00\"},\"x\":1e3}";
        const char alphabet[] = "[]{}\",:-+0123456789.eEtrufalsn\\/ u\x01\x1f\x7f\xc3\xa9\xff\xed";
        std::mt19937 rng(20261217);
        int refusedBoth = 0;
        for (int round = 0; round < 20000; ++round) {
            std::string text = base;
            const int edits = 1 + int(rng() % 4);
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const size_t at = rng() % text.size();
                const char c = alphabet[rng() % (sizeof alphabet - 1)];
                switch (rng() % 3) {
                case 0: text[at] = c; break;
                case 1: text.insert(text.begin() + long(at), c); break;
                default: text.erase(at, 1); break;
                }
            }
            const QString diff = disagreement(text);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            const QString kept = keptDisagreement(text);
            QVERIFY2(kept.isEmpty(), qPrintable(kept));
            refusedBoth += json::parseStrict(text).is_discarded() ? 1 : 0;
        }
        // The damage must reach both outcomes for the comparison to mean anything.
        QVERIFY(refusedBoth > 1000 && refusedBoth < 19000);
    }
};

QTEST_GUILESS_MAIN(TestJsonUtil)
#include "test_json_util.moc"
