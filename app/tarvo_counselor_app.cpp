#include "tarvo_counselor_app.h"

#include "widgets/accessibility.h"

#include "screens/login_screen.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "platform/window_utils.h"
#include "widgets/icons.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QPalette>

// Off unless asked for (QT_LOGGING_RULES="tarvo.startup.debug=true"): says which screen fills the window, so an
// installed program can be checked from outside.
Q_LOGGING_CATEGORY(lcStartup, "tarvo.startup", QtWarningMsg)

TarvoCounselorApp::TarvoCounselorApp(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("tarvoCounselorApp"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    connect(&api, &ApiService::changed, this, &TarvoCounselorApp::choose);
    choose();
}

void TarvoCounselorApp::choose()
{
    WindowUtils::setWindowTitle();
    if (_api.isLoggedIn()) {
        if (_main)
            return;
        _main = new MainCounselorWindow(_api, this);
        _stack->addWidget(_main);
        _stack->setCurrentWidget(_main);
        _main->setFocus();
        qCDebug(lcStartup) << "screen: workspace";
        if (_login)
            _login->deleteLater();
        _login = nullptr;
    } else {
        if (_login)
            return;
        _login = new LoginScreen(_api, [] {}, this);
        _stack->addWidget(_login);
        _stack->setCurrentWidget(_login);
        qCDebug(lcStartup) << "screen: login";
        if (_main)
            _main->deleteLater();
        _main = nullptr;
    }
}

void TarvoCounselorApp::applyTheme()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    QApplication::setFont(font);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Theme::page);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, Theme::purple);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::WindowText, Theme::text);
    palette.setColor(QPalette::Text, Theme::text);
    palette.setColor(QPalette::ButtonText, Theme::text);
    palette.setColor(QPalette::Link, Theme::purple);
    palette.setColor(QPalette::ToolTipBase, Theme::darkPurple);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(palette);
    Accessibility::nameIconButtonsFromTooltips();
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvo Councelor"));
    // Drop-downs and number boxes in scrolled panels and dialogs change only when they were clicked.
    WheelGuard::install();
}
