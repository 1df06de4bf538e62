#include "utils/search_text.h"

#include <QtTest>

class TestSearchText : public QObject {
    Q_OBJECT
private slots:
    // Whatever the text, the quick lowering gives what Qt's does, alone and joined.
    void agreesWithToLower()
    {
        const QStringList texts = {"",           "budi",        "Budi Santoso", "XII IPA 2",
                                   "0012345678", "ÉMILE Çelik", "İSTANBUL",     "STRAẞE",
                                   "ΣΟΦΙΑ",      "Ana\u0301",   "a\tB\nC",      "😀 Grin"};
        SearchText::LowerCache cache;
        for (const QString& text : texts) {
            QCOMPARE(SearchText::lowered(text), text.toLower());
            QCOMPARE(cache.lowered(text), text.toLower());
            QCOMPARE(cache.lowered(text), text.toLower()); // from the cache the second time
            for (const QString& other : texts) {
                const QString joined = SearchText::joinedLowered({&text, &other, &text}, QChar(0xFFFF));
                QCOMPARE(joined,
                         text.toLower() + QChar(0xFFFF) + other.toLower() + QChar(0xFFFF) + text.toLower());
            }
        }
    }

    // A text that is already its own lower case is handed back as it is, without a copy.
    void aLowerTextIsShared()
    {
        const QString digits = QString::fromLatin1("0012345678");
        QVERIFY(SearchText::lowered(digits).isSharedWith(digits));
        const QString upper = QStringLiteral("Budi");
        QVERIFY(!SearchText::lowered(upper).isSharedWith(upper));
    }
};

QTEST_GUILESS_MAIN(TestSearchText)
#include "test_search_text.moc"
