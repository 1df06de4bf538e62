/*
 * Checks how OfflineStore saves, restores and clears auth_session.json, and how TokenProtector
 * seals the token in it. Every test gets its own folder for both the session file and the key
 * file, and the cached key is dropped so that the key belongs to that folder. Forgetting the key
 * again in the middle of a test imitates a new program run. Texts that cannot be unsealed are
 * expected back unchanged, while unreadable files give no session.
 */
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "platform/token_protector.h"

#include <QtTest>

class TestSessionFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    QString authPath() const { return tmp->path() + "/TarvoCounselor/auth_session.json"; }

private slots:
    // With the keyring off the key lives in token.key below the config folder, where the tests can
    // inspect and delete it.
    void initTestCase() { TokenProtector::setKeyringEnabled(false); }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        // Set before the cached key is dropped, so that the next key lookup goes to this test's
        // folder and not to the previous one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        TokenProtector::forgetCachedKey();
        store = std::make_unique<OfflineStore>(tmp->path() + "/TarvoCounselor");
    }

    void tokenIsNeverWrittenInClear()
    {
        const Json session = json::parse(R"({"token":"secret-token-4242","api_url":"http://127.0.0.1:8000/api",)"
                                         R"("user":{"name":"Bu Rina","nip":"1977"},"school":{"id":3,"name":"SMPN 3"}})");
        await(store->saveAuthSession(session));
        const QByteArray bytes = readBytes(authPath());
        QVERIFY(!bytes.contains("secret-token-4242"));
        // The session is stored as compact JSON on a single line.
        QVERIFY(!bytes.contains('\n'));
        const Json onDisk = readJson(authPath());
        // The keys are compared as a vector, so their order counts as well as their names.
        QCOMPARE(keysOf(onDisk), (std::vector<std::string>{"token", "api_url", "user", "school"}));
        QVERIFY(!QByteArray::fromStdString(onDisk["token"].get<std::string>()).isEmpty());
        // The strict option makes the result false at the first character outside the alphabet,
        // where the default would skip it.
        QVERIFY(QByteArray::fromBase64Encoding(QByteArray::fromStdString(onDisk["token"].get<std::string>()),
                                               QByteArray::AbortOnBase64DecodingErrors));
        // In Qt's permission bits the last two hex digits belong to group and others. A file that
        // just the owner can read and write has 0x6600, and 0x6600 & 0x0077 is 0.
        QCOMPARE(QFile::permissions(authPath()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(tmp->path() + "/config/TarvoCounselor/token.key") & 0x0077,
                 QFileDevice::Permissions());

        // Read back in a fresh run: the key comes from the key file.
        TokenProtector::forgetCachedKey();
        const auto restored = await(store->getAuthSession());
        QVERIFY(restored.has_value());
        QCOMPARE(*restored, session);
    }

    void storedTextsThatAreNotSealedAreTakenAsTheyAre_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain token") << QByteArray(R"({"token":"abc|123","api_url":"x","user":null,"school":null})")
                                     << QByteArray(R"({"token":"abc|123","api_url":"x","user":null,"school":null})");
        QTest::newRow("base64 but not sealed")
            << QByteArray(R"({"token":"dGhpcyBpcyBhIHBsYWluIHRva2VuIG9mIHNvbWUgbGVuZ3Ro"})")
            << QByteArray(R"({"token":"dGhpcyBpcyBhIHBsYWluIHRva2VuIG9mIHNvbWUgbGVuZ3Ro"})");
        QTest::newRow("null token") << QByteArray(R"({"token":null,"user":{"name":"A"}})")
                                    << QByteArray(R"({"token":null,"user":{"name":"A"}})");
        QTest::newRow("malformed") << QByteArray(R"({"token":"abc")") << QByteArray();
        QTest::newRow("not an object") << QByteArray(R"(["token"])") << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // Nesting this deep has to end as no session, the same as malformed text.
        QTest::newRow("nested 100,000 levels")
            << QByteArray(R"({"token":"abc","user":)") + nestedLists(100000) + "}" << QByteArray();
    }
    void storedTextsThatAreNotSealedAreTakenAsTheyAre()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QDir().mkpath(tmp->path() + "/TarvoCounselor");
        writeBytes(authPath(), file);
        const auto session = await(store->getAuthSession());
        // An empty expected text stands for "no session"; otherwise the session must dump to
        // exactly the expected bytes.
        QCOMPARE(session.has_value(), !expected.isEmpty());
        if (session)
            QCOMPARE(json::dump(*session), expected.toStdString());
    }

    void sealedWithAnotherKeyIsTakenAsPlain()
    {
        await(store->saveAuthSession(json::parse(R"({"token":"t-1"})")));
        const std::string sealed = readJson(authPath())["token"].get<std::string>();
        // Both the file and the cached copy must go, since either one would still open the token.
        QFile::remove(tmp->path() + "/config/TarvoCounselor/token.key");
        TokenProtector::forgetCachedKey();
        const auto session = await(store->getAuthSession());
        // The sealed text itself comes back as the token, so a lost key yields an unusable token
        // but not an error.
        QCOMPARE((*session)["token"], Json(sealed));
    }

    void clearRemovesTheFileAndToleratesNone()
    {
        await(store->saveAuthSession(json::parse(R"({"token":"t"})")));
        QVERIFY(QFile::exists(authPath()));
        await(store->clearAuthSession());
        QVERIFY(!QFile::exists(authPath()));
        // The file is already gone here, and clearing again must still complete.
        await(store->clearAuthSession());
        QVERIFY(!await(store->getAuthSession()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSessionFile)
#include "test_session_file.moc"
