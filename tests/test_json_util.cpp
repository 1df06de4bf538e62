#include "utils/json_util.h"

#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestJsonUtil)
#include "test_json_util.moc"
