#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "screens/login_screen.h"
#include "screens/main_counselor_window.h"

class ApiService;
class QTimer;

// The root: shows the login screen while no session exists and the workspace while one does, re-deciding
// on every change notification of the service. A fresh screen is made each time the choice flips.
class TarvoCounselorApp : public QWidget {
    Q_OBJECT
public:
    explicit TarvoCounselorApp(ApiService& api, QWidget* parent = nullptr);

    LoginScreen* loginScreen() const { return _login; }
    MainCounselorWindow* mainWindow() const { return _main; }

    // Colours and fonts of the program, and how its drop-downs take the mouse wheel (widgets/wheel_guard.h).
    static void applyTheme();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();

    ApiService& _api;
    QStackedLayout* _stack;
    QPointer<LoginScreen> _login;
    QPointer<MainCounselorWindow> _main;
    bool _workspacePainted = false;
    // Hands freed heap back once the program has been quiet for a while (platform/freed_memory.h).
    QTimer* _giveBack;
};
