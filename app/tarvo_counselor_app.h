#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "screens/login_screen.h"
#include "screens/main_counselor_window.h"

class ApiService;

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

private:
    void choose();

    ApiService& _api;
    QStackedLayout* _stack;
    QPointer<LoginScreen> _login;
    QPointer<MainCounselorWindow> _main;
};
