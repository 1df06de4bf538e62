/*
 * Declares the login form as a QWidget that keeps its state in plain flags and optional texts,
 * next to pointers to the widgets that display it. Code outside the class can read that state
 * through const getters but cannot set it. The long-running actions are coroutines, so a caller
 * can await their end and then look at the state.
 */
#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class NoticeBar;
class QTimer;

// The screen shown while no session exists: server choice, connection test, login and the local wipe.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(ApiService& api, std::function<void()> onLoginSuccess, QWidget* parent = nullptr);

    // Screen state, readable by tests.
    bool isLoggingIn() const { return _isLoggingIn; }
    bool isTesting() const { return _isTesting; }
    const std::optional<QString>& testMessage() const { return _testMessage; }
    // Three states: without a value there is no outcome to show, which differs from a test that
    // failed (false).
    const std::optional<bool>& testSuccess() const { return _testSuccess; }
    const std::optional<QString>& loginError() const { return _loginError; }
    bool obscurePassword() const { return _obscurePassword; }
    int spinnerAngle() const { return _spinAngle; }
    NoticeBar* noticeBar() const { return _notice; }

    // Returns a QCoro task, so a caller can co_await the end of the test before it reads the
    // getters above.
    QCoro::Task<void> testConnection();
    QCoro::Task<void> login();
    void confirmWipe();

private:
    QWidget* buildCard();
    QLabel* fieldLabel(const QString& text);
    QLineEdit* field(const QString& objectName, const QString& icon, const QString& hint);
    QLabel* errorLabel(const QString& objectName);
    bool validate();
    void updateChips();
    void updateTestLine();
    void updateLoginError();
    void updateBusy();
    void updateBusyIcons();
    QCoro::Task<void> wipe();

    // Held by reference and not owned: the service has to outlive this screen.
    ApiService& _api;
    std::function<void()> _onLoginSuccess;
    // Null until the form is built, so the widget pointers may not be used before that.
    QLineEdit* _address = nullptr;
    QLineEdit* _user = nullptr;
    QLineEdit* _password = nullptr;
    QLabel* _addressError = nullptr;
    QLabel* _userError = nullptr;
    QLabel* _passwordError = nullptr;
    QToolButton* _chipOnline = nullptr;
    QToolButton* _chipOffline = nullptr;
    QPushButton* _testButton = nullptr;
    QWidget* _testLine = nullptr;
    QLabel* _testIcon = nullptr;
    QLabel* _testText = nullptr;
    QWidget* _errorBox = nullptr;
    QLabel* _errorText = nullptr;
    QPushButton* _loginButton = nullptr;
    QToolButton* _eye = nullptr;
    NoticeBar* _notice = nullptr;
    QTimer* _spin = nullptr;
    int _spinAngle = 0;

    bool _obscurePassword = true;
    bool _isLoggingIn = false;
    bool _isTesting = false;
    std::optional<QString> _testMessage;
    std::optional<bool> _testSuccess;
    std::optional<QString> _loginError;
};
