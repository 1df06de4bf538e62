#include "tarvo_counselor_app.h"

#include "widgets/accessibility.h"

#include "platform/freed_memory.h"
#include "platform/window_utils.h"
#include "screens/login_screen.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "widgets/icons.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLoggingCategory>
#include <QPalette>
#include <QTimer>

// Off unless asked for (QT_LOGGING_RULES="tarvo.startup.debug=true"): says which screen fills the window and
// when the workspace was first painted, so an installed program can be checked and timed from outside.
Q_LOGGING_CATEGORY(lcStartup, "tarvo.startup", QtWarningMsg)

TarvoCounselorApp::TarvoCounselorApp(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("tarvoCounselorApp"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    connect(&api, &ApiService::changed, this, &TarvoCounselorApp::choose);
    // Loads, syncs and imports leave much freed heap behind (the parsed answer, the old lists, the
    // views' rebuilt rows); the day's work needs little of it. Given back when the change notifications
    // have stopped for two seconds: a few milliseconds at 20,000 students, so never during typing.
    _giveBack = new QTimer(this);
    _giveBack->setSingleShot(true);
    _giveBack->setInterval(2000);
    connect(_giveBack, &QTimer::timeout, this, [] { FreedMemory::giveBack(); });
    connect(&api, &ApiService::changed, _giveBack, qOverload<>(&QTimer::start));
    choose();
}

void TarvoCounselorApp::choose()
{
    WindowUtils::setWindowTitle();
    if (_api.isLoggedIn()) {
        if (_main)
            return;
        _main = new MainCounselorWindow(_api, this);
        if (!_workspacePainted)
            _main->installEventFilter(this);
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

bool TarvoCounselorApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == _main && !_workspacePainted) {
        _workspacePainted = true;
        _main->removeEventFilter(this);
        qCDebug(lcStartup) << "workspace painted";
        _giveBack->start();
    }
    return QWidget::eventFilter(watched, event);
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
