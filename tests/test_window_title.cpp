/*
 * Feeds chooseTitleWindow with invented window lists and compares the handle it picks with the
 * expected one. Each row of choice_data holds a text spec that windows() turns into TopLevelWindow
 * records, so the order of preference (class, old title, own foreground window) is checked on
 * plain numbers.
 */
#include "platform/window_title_target.h"

#include <QtTest>

// The Windows title setter must only ever rename a window of our own process.
class TestWindowTitle : public QObject {
    Q_OBJECT

    static constexpr unsigned long kOwn = 100;
    static constexpr unsigned long kOther = 200;
    const std::wstring kClass = L"WINHOST_RUNNER_WIN32_WINDOW";
    const std::wstring kOldTitle = L"tarvo_desktop";

    // An entry needs its three fields, as they are indexed without a length check. A third word
    // other than "class" or "title" gives the class "Other" and leaves the title unset.
    std::vector<TopLevelWindow> windows(const QString& spec) const
    {
        // "handle:own|other:class|title|none" entries separated by spaces.
        std::vector<TopLevelWindow> out;
        for (const auto& entry : spec.split(' ', Qt::SkipEmptyParts)) {
            const auto parts = entry.split(':');
            TopLevelWindow w;
            w.handle = parts[0].toULongLong();
            w.processId = parts[1] == "own" ? kOwn : kOther;
            if (parts[2] == "class")
                w.className = kClass;
            else
                w.className = L"Other";
            if (parts[2] == "title")
                w.title = kOldTitle;
            out.push_back(w);
        }
        return out;
    }

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<qulonglong>("foreground");
        QTest::addColumn<qulonglong>("expected"); // 0: nothing is renamed

        QTest::newRow("own window by class") << "1:other:none 2:own:class" << 1ull << 2ull;
        // Window 3 comes first and is in front, yet 4 must win through its class.
        QTest::newRow("class beats title") << "3:own:title 4:own:class" << 3ull << 4ull;
        QTest::newRow("own window by old title") << "5:other:class 6:own:title" << 5ull << 6ull;
        QTest::newRow("another instance's window is not ours") << "7:other:class 8:other:title" << 7ull << 0ull;
        QTest::newRow("foreground of another program is never renamed") << "9:other:none" << 9ull << 0ull;
        QTest::newRow("own foreground window as last resort") << "10:other:none 11:own:none" << 11ull << 11ull;
        QTest::newRow("no windows at all") << "" << 0ull << 0ull;
    }

    void choice()
    {
        QFETCH(QString, windows);
        QFETCH(qulonglong, foreground);
        QFETCH(qulonglong, expected);
        const auto chosen = chooseTitleWindow(this->windows(windows), kOwn, foreground, kClass, kOldTitle);
        // An empty result becomes 0, the value the "nothing is renamed" rows expect.
        QCOMPARE(chosen.value_or(0), std::uintptr_t(expected));
    }
};

// The choice is plain computation, so no application object is created.
QTEST_APPLESS_MAIN(TestWindowTitle)
#include "test_window_title.moc"
