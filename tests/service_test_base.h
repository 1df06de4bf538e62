#pragma once

#include "fake_http_server.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/token_protector.h"

#include <QObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// What the service suites share: a store on a fresh folder, the service on it, a scripted backend, and a
// session held against that backend. Keeps tests off the real home folder and keyring.
class ServiceTestBase : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<FakeHttpServer> server;

    QString dir() const { return tmp->path() + "/TarvoCounselor"; }

    void setUpService()
    {
        TokenProtector::setKeyringEnabled(false);
        tmp = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        TokenProtector::forgetCachedKey();
        store = std::make_unique<OfflineStore>(dir());
        server = std::make_unique<FakeHttpServer>();
    }

    void tearDownService()
    {
        api.reset();
        store.reset();
        server.reset();
        Clock::reset();
    }

    // The service with limits short enough for tests, after its start-up restore.
    void makeService()
    {
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        t.connect = 2000;
        t.connectionTest = t.login = t.syncPush = t.syncPull = 400;
        t.fallbackStudents = t.fallbackCases = t.fallbackLists = 400;
        await(api->whenRestored());
    }

    // A saved session against the scripted backend; the service restores it.
    void saveSession()
    {
        await(store->saveAuthSession(json::parse(
            QStringLiteral(R"({"token":"tok-1","api_url":"%1","user":{"id":9,"name":"Pak Budi","nip":"1977"},)"
                           R"("school":{"id":3,"name":"SMPN 9"}})")
                .arg(server->apiUrl())
                .toStdString())));
    }

    // Logged in against the scripted backend without going through the login; the restore's connection
    // test is answered and forgotten.
    void loggedIn()
    {
        saveSession();
        server->on("/ping", FakeHttpServer::json(200, R"({"ok":true})"));
        makeService();
        QVERIFY(api->isLoggedIn());
        QTRY_VERIFY(!server->requestsTo("/ping").isEmpty());
        server->requests.clear();
    }
};
