/*
 * Builds the login form and runs three asynchronous actions from it: testing the server address,
 * logging in and clearing the local database. The constructor has buildCard create the widgets,
 * then calls the update methods, which need them. Later the actions change state such as
 * _isTesting, _isLoggingIn and the optional messages, and call the matching update method to show
 * it. Each action holds a QPointer to the screen across its co_await, because the screen may be
 * gone when the reply comes. A successful login ends in the _onLoginSuccess callback, a failed one
 * in the error box.
 */
#include "login_screen.h"

#include "services/sync/api_service.h"
#include "widgets/brand.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/notice_bar.h"
#include "widgets/spinner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The chips write these texts into the address field and updateChips compares the field with them,
// so both sides must use the same constants.
const QString kOnline = QString::fromLatin1(ApiService::kOnlineApiUrl);
const QString kOffline = QString::fromLatin1(ApiService::kLocalApiUrl);

// The focus border is one pixel thicker and the padding one pixel smaller, so the text does not
// jump: 1 + 8 equals 2 + 7 vertically, and 1 + 10 equals 2 + 9 horizontally.
QString fieldSheet()
{
    return QStringLiteral("QLineEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 8px 10px;"
                          " font-size: 13px; background: white; color: %1; }"
                          "QLineEdit:focus { border: 2px solid %2; padding: 7px 9px; }")
        .arg(Theme::text.name(), Theme::purple.name());
}

} // namespace

LoginScreen::LoginScreen(ApiService& api, std::function<void()> onLoginSuccess, QWidget* parent)
    : QWidget(parent), _api(api), _onLoginSuccess(std::move(onLoginSuccess))
{
    setObjectName(QStringLiteral("loginScreen"));
    // A QWidget subclass paints the background of its style sheet only with this attribute; the
    // card and the error box set it too.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one object, so the background is not passed on to the child widgets.
    setStyleSheet(QStringLiteral("#loginScreen { background: #EEF2F7; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page grows with the viewport, which lets the stretches centre the card; in a window
    // smaller than the card the page scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #loginPage { background: #EEF2F7; }"));
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("loginPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 24, 20, 24);
    pageLayout->addStretch(1);
    auto* centerRow = new QHBoxLayout();
    centerRow->addStretch(1);
    centerRow->addWidget(buildCard());
    centerRow->addStretch(1);
    pageLayout->addLayout(centerRow);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    _notice = new NoticeBar(this);
    // Each call puts its second widget right after its first, so the pairs must run in this order
    // to form one chain from the address to the login button.
    setTabOrder(_address, _testButton);
    setTabOrder(_testButton, _user);
    setTabOrder(_user, _password);
    setTabOrder(_password, _loginButton);
    _user->setFocus();
    // These four calls bring the new widgets in line with the initial state; they need the widgets
    // from buildCard, so they cannot come earlier.
    updateChips();
    updateTestLine();
    updateLoginError();
    updateBusy();
}

QLabel* LoginScreen::fieldLabel(const QString& text)
{
    // Made without a parent, as in field and errorLabel; the widget gets one when its layout
    // becomes part of the card.
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #334155;"));
    return label;
}

QLineEdit* LoginScreen::field(const QString& objectName, const QString& icon, const QString& hint)
{
    auto* edit = new QLineEdit();
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(38);
    edit->setStyleSheet(fieldSheet());
    // As a leading action the icon gets its own room inside the field, so the typed text starts
    // after it.
    edit->addAction(Icons::icon(icon, Theme::grey, 18), QLineEdit::LeadingPosition);
    return edit;
}

QLabel* LoginScreen::errorLabel(const QString& objectName)
{
    auto* label = new QLabel();
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::red.name()));
    // A hidden label takes no room in the layout, so the card grows only when validate shows an
    // error.
    label->hide();
    return label;
}

// Creates the card from top to bottom and keeps in fields only the widgets that other methods read
// or change. Call it once: a second call would point the fields at new widgets.
QWidget* LoginScreen::buildCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(480);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#loginCard { background: white; border: 1px solid %1; border-radius: 16px; }")
                            .arg(Theme::lightGrey.name()));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 28, 32, 22);
    col->setSpacing(8);

    // 1-3: logo, title, badge.
    auto* logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setFixedSize(64, 64);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(Theme::purple.name()));
    logo->setPixmap(Brand::logoOrShield(40, Qt::white));
    col->addWidget(logo, 0, Qt::AlignHCenter);
    col->addSpacing(4);
    auto* title = new QLabel(QStringLiteral("Tarvo Counselor"), card);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 800; color: %1;").arg(Theme::darkPurple.name()));
    col->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Bimbingan Konseling & Kedisiplinan Siswa"), card);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(Theme::grey.name()));
    col->addWidget(subtitle);
    auto* badge = new QLabel(card);
    badge->setTextFormat(Qt::RichText);
    badge->setText(QStringLiteral("Khusus Guru Bimbingan Konseling (Role: Counselor)"));
    badge->setStyleSheet(QStringLiteral("background: #F3E8FF; color: %1; border-radius: 12px; padding: 4px 12px 4px 8px;"
                                        " font-size: 11px; font-weight: 600;")
                             .arg(Theme::purple.name()));
    auto* badgeRow = new QHBoxLayout();
    // With no spacing the icon and the text touch, so their equal backgrounds read as one badge.
    badgeRow->setSpacing(0);
    badgeRow->addStretch(1);
    auto* badgeIcon = new QLabel(card);
    badgeIcon->setPixmap(Icons::pixmap(QStringLiteral("verified_user"), Theme::purple, 16));
    badgeIcon->setStyleSheet(QStringLiteral("background: #F3E8FF; border-top-left-radius: 12px;"
                                            " border-bottom-left-radius: 12px; padding: 4px 0 4px 10px;"));
    // A later declaration wins over an earlier one, so only the left corners lose their radius and
    // the text joins the icon. The earlier sheet must end in a semicolon for the added text to
    // parse.
    badge->setStyleSheet(badge->styleSheet() + QStringLiteral("border-top-left-radius: 0; border-bottom-left-radius: 0;"));
    badgeRow->addWidget(badgeIcon);
    badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    col->addLayout(badgeRow);
    col->addSpacing(10);

    // 4: server presets.
    auto* presetRow = new QHBoxLayout();
    QLabel* addressLabel = fieldLabel(QStringLiteral("Pilihan Alamat Server API"));
    presetRow->addWidget(addressLabel, 1);
    // Makes one preset button. The handler reads _address when it is clicked, not when it is
    // connected, so the chips can be made before the address field exists.
    auto chip = [this, card](const QString& objectName, const QString& label, const QString& url) {
        auto* b = new QToolButton(card);
        b->setObjectName(objectName);
        b->setText(label);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, url] {
            _address->setText(url);
            // The last test result belonged to the address that was just replaced, so it is
            // dropped with it.
            _testMessage.reset();
            _testSuccess.reset();
            updateTestLine();
            // Setting a text the field already holds emits no textChanged, so the chips are
            // refreshed here as well.
            updateChips();
        });
        return b;
    };
    _chipOnline = chip(QStringLiteral("chipOnline"), QStringLiteral("(a) Online"), kOnline);
    _chipOffline = chip(QStringLiteral("chipOffline"), QStringLiteral("(b) Offline"), kOffline);
    presetRow->addWidget(_chipOnline);
    presetRow->addWidget(_chipOffline);
    col->addLayout(presetRow);

    // 5-6: address, test button, test result.
    auto* addressRow = new QHBoxLayout();
    addressRow->setSpacing(8);
    _address = field(QStringLiteral("addressField"), QStringLiteral("cloud"), kOnline);
    // Filled in before textChanged is connected, so this does not call updateChips; the
    // constructor does so once the card is complete.
    _address->setText(kOnline);
    addressLabel->setBuddy(_address); // the name a screen reader gives the field
    // Typing moves the highlight as well: changing one character of a preset address turns its
    // chip off.
    connect(_address, &QLineEdit::textChanged, this, &LoginScreen::updateChips);
    _testButton = new QPushButton(QStringLiteral("Tes Koneksi"), card);
    _testButton->setObjectName(QStringLiteral("testButton"));
    _testButton->setCursor(Qt::PointingHandCursor);
    _testButton->setMinimumHeight(38);
    _testButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                              " border-radius: 8px; padding: 0 12px; font-weight: 600; }"
                                              "QPushButton:hover { background: #F0FDFA; }"
                                              "QPushButton:disabled { color: #94A3B8; border-color: #CBD5E1; }")
                                   .arg(Theme::teal.name()));
    // The returned task is dropped, but the coroutine runs on after its first suspension. That is
    // why it guards itself against a destroyed screen.
    connect(_testButton, &QPushButton::clicked, this, [this] { testConnection(); });
    addressRow->addWidget(_address, 1);
    addressRow->addWidget(_testButton);
    col->addLayout(addressRow);
    _addressError = errorLabel(QStringLiteral("addressError"));
    col->addWidget(_addressError);
    _testLine = new QWidget(card);
    _testLine->setObjectName(QStringLiteral("testLine"));
    auto* testRow = new QHBoxLayout(_testLine);
    testRow->setContentsMargins(2, 0, 0, 0);
    testRow->setSpacing(6);
    _testIcon = new QLabel(_testLine);
    _testText = new QLabel(_testLine);
    // The text comes from a reply. Left to itself, QLabel would detect markup in it and render the
    // tags; the login error label is set up the same way.
    _testText->setTextFormat(Qt::PlainText);
    _testText->setObjectName(QStringLiteral("testMessage"));
    _testText->setWordWrap(true);
    testRow->addWidget(_testIcon, 0, Qt::AlignTop);
    testRow->addWidget(_testText, 1);
    col->addWidget(_testLine);
    col->addSpacing(4);

    // 7-8: user name and password.
    QLabel* userLabel = fieldLabel(QStringLiteral("Email, Username, atau NIP Guru"));
    col->addWidget(userLabel);
    _user = field(QStringLiteral("userField"), QStringLiteral("person"), QStringLiteral("guru.bk@smpn3sorenda.sch.id / NIP"));
    userLabel->setBuddy(_user);
    col->addWidget(_user);
    _userError = errorLabel(QStringLiteral("userError"));
    col->addWidget(_userError);
    col->addSpacing(4);
    QLabel* passwordLabel = fieldLabel(QStringLiteral("Kata Sandi"));
    col->addWidget(passwordLabel);
    _password = field(QStringLiteral("passwordField"), QStringLiteral("lock"), QStringLiteral("••••••••"));
    passwordLabel->setBuddy(_password);
    _password->setEchoMode(QLineEdit::Password);
    auto* eyeAction = _password->addAction(Icons::icon(QStringLiteral("visibility_off"), Theme::grey, 18),
                                           QLineEdit::TrailingPosition);
    eyeAction->setObjectName(QStringLiteral("togglePassword"));
    eyeAction->setToolTip(QStringLiteral("Tampilkan kata sandi"));
    // The field starts in Password mode with the crossed-out eye, so _obscurePassword has to start
    // as true for the first click to reveal the text.
    connect(eyeAction, &QAction::triggered, this, [this, eyeAction] {
        _obscurePassword = !_obscurePassword;
        _password->setEchoMode(_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
        eyeAction->setIcon(Icons::icon(_obscurePassword ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                       Theme::grey, 18));
    });
    // Enter reaches login even while the login button is disabled, so login itself must refuse a
    // second run.
    connect(_password, &QLineEdit::returnPressed, this, [this] { login(); });
    col->addWidget(_password);
    _passwordError = errorLabel(QStringLiteral("passwordError"));
    col->addWidget(_passwordError);

    // 9: login error.
    _errorBox = new QWidget(card);
    _errorBox->setObjectName(QStringLiteral("loginErrorBox"));
    _errorBox->setAttribute(Qt::WA_StyledBackground, true);
    _errorBox->setStyleSheet(QStringLiteral("#loginErrorBox { background: #FEF2F2; border: 1px solid #FECACA;"
                                            " border-radius: 8px; }"));
    auto* errorRow = new QHBoxLayout(_errorBox);
    errorRow->setContentsMargins(10, 8, 10, 8);
    auto* warn = new QLabel(_errorBox);
    warn->setPixmap(Icons::pixmap(QStringLiteral("warning"), Theme::red, 18));
    _errorText = new QLabel(_errorBox);
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setObjectName(QStringLiteral("loginError"));
    _errorText->setWordWrap(true);
    _errorText->setStyleSheet(QStringLiteral("color: #991B1B; font-size: 12px;"));
    errorRow->addWidget(warn, 0, Qt::AlignTop);
    errorRow->addWidget(_errorText, 1);
    col->addSpacing(4);
    col->addWidget(_errorBox);

    // 10: login button.
    _loginButton = new QPushButton(QStringLiteral("Masuk ke Sistem Tarvo Counselor"), card);
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _loginButton->setCursor(Qt::PointingHandCursor);
    _loginButton->setMinimumHeight(44);
    _loginButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                               " font-size: 14px; font-weight: 700; }"
                                               "QPushButton:hover { background: %2; }"
                                               "QPushButton:disabled { background: #A78BCA; }")
                                    .arg(Theme::purple.name(), Theme::darkPurple.name()));
    connect(_loginButton, &QPushButton::clicked, this, [this] { login(); });
    col->addSpacing(6);
    col->addWidget(_loginButton);

    // 11-12: offline note and wipe.
    auto* noteRow = new QHBoxLayout();
    noteRow->addStretch(1);
    auto* bolt = new QLabel(card);
    bolt->setPixmap(Icons::pixmap(QStringLiteral("bolt"), Theme::teal, 16));
    auto* note = new QLabel(QStringLiteral("Offline-First: Data tersinkronisasi lokal di PC ini"), card);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::grey.name()));
    noteRow->addWidget(bolt);
    noteRow->addWidget(note);
    noteRow->addStretch(1);
    col->addSpacing(6);
    col->addLayout(noteRow);
    auto* wipe = new QPushButton(QStringLiteral("Bersihkan Database Lokal"), card);
    wipe->setObjectName(QStringLiteral("wipeButton"));
    wipe->setCursor(Qt::PointingHandCursor);
    wipe->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 12px;"
                                       " font-weight: 600; padding: 4px; } QPushButton:hover { text-decoration: underline; }")
                            .arg(Theme::red.name()));
    // The click only opens the question; the wipe starts from the dialog's callback.
    connect(wipe, &QPushButton::clicked, this, &LoginScreen::confirmWipe);
    col->addWidget(wipe, 0, Qt::AlignHCenter);
    return card;
}

// Highlights the chip whose preset equals the address exactly, without trimming. Any other address
// leaves both chips plain, which marks it as a custom one.
void LoginScreen::updateChips()
{
    const QString text = _address->text();
    auto style = [](QToolButton* chip, bool on) {
        chip->setStyleSheet(on ? QStringLiteral("QToolButton { background: %1; color: white; border: 1px solid %1;"
                                                " border-radius: 12px; padding: 3px 10px; font-size: 11px; font-weight: 700; }")
                                     .arg(Theme::purple.name())
                               : QStringLiteral("QToolButton { background: #F1F5F9; color: #475569; border: 1px solid #E2E8F0;"
                                                " border-radius: 12px; padding: 3px 10px; font-size: 11px; font-weight: 600; }"
                                                "QToolButton:hover { background: #E2E8F0; }"));
        // The sheets above do not select on this property; it only records the state on the
        // button.
        chip->setProperty("highlighted", on);
    };
    style(_chipOnline, text == kOnline);
    style(_chipOffline, text == kOffline);
}

// Whether the line shows depends on _testMessage alone. _testSuccess just picks icon and colour,
// and a missing value counts as a failure.
void LoginScreen::updateTestLine()
{
    _testLine->setVisible(_testMessage.has_value());
    if (!_testMessage)
        return;
    const bool ok = _testSuccess.value_or(false);
    _testIcon->setPixmap(Icons::pixmap(ok ? QStringLiteral("check_circle") : QStringLiteral("error"),
                                       ok ? Theme::green : Theme::red, 16));
    _testText->setText(*_testMessage);
    _testText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                 .arg((ok ? Theme::green : Theme::red).name()));
}

void LoginScreen::updateLoginError()
{
    // Without an error the box is hidden and keeps its old text, which is replaced before the box
    // is shown again.
    _errorBox->setVisible(_loginError.has_value());
    if (_loginError)
        _errorText->setText(*_loginError);
}

// Call this after each change of _isTesting or _isLoggingIn. The two flags are independent, so a
// test and a login can overlap, and the timer stops only when both are false.
void LoginScreen::updateBusy()
{
    _testButton->setEnabled(!_isTesting);
    _loginButton->setEnabled(!_isLoggingIn);
    // During a login the text is emptied, so the spinner icon stands alone on the button.
    _loginButton->setText(_isLoggingIn ? QString() : QStringLiteral("Masuk ke Sistem Tarvo Counselor"));
    // The spinners turn for as long as a test or a login runs; a login can take a minute.
    if (!_spin) {
        // Made at the first call, which comes from the constructor, and reused for later runs.
        _spin = new QTimer(this);
        _spin->setInterval(60);
        connect(_spin, &QTimer::timeout, this, [this] {
            // Steps of 30 degrees every 60 ms make a full turn in 12 ticks, about 720 ms; 330 + 30
            // wraps back to 0.
            _spinAngle = (_spinAngle + 30) % 360;
            updateBusyIcons();
        });
    }
    if (_isTesting || _isLoggingIn) {
        // Starting a running timer would restart its interval, so a login begun during a test
        // leaves the timer as it is.
        if (!_spin->isActive())
            _spin->start();
    } else {
        _spin->stop();
        // The next spinner then begins at the same position.
        _spinAngle = 0;
    }
    updateBusyIcons();
}

// Runs on every timer tick, so it redraws the icons only and leaves texts and enabled states to
// updateBusy. An idle button gets its normal icon back here.
void LoginScreen::updateBusyIcons()
{
    _testButton->setIcon(_isTesting ? QIcon(Spinner::pixmap(_spinAngle, Theme::grey))
                                    : Icons::icon(QStringLiteral("speed"), Theme::teal, 18));
    _loginButton->setIcon(_isLoggingIn ? QIcon(Spinner::pixmap(_spinAngle, Qt::white))
                                       : Icons::icon(QStringLiteral("login"), Qt::white, 18));
}

bool LoginScreen::validate()
{
    // Sets the message in either case but shows it only on failure, so correcting a field and
    // validating again hides its old error.
    auto check = [](QLabel* error, bool ok, const QString& message) {
        error->setText(message);
        error->setVisible(!ok);
        return ok;
    };
    bool ok = check(_addressError, !_address->text().trimmed().isEmpty(), QStringLiteral("Alamat API wajib diisi"));
    // The check stands left of the && so that it runs even after an earlier failure. With the
    // order reversed, an empty address would keep the errors of the other two fields from being
    // updated.
    ok = check(_userError, !_user->text().trimmed().isEmpty(), QStringLiteral("Email atau username wajib diisi")) && ok;
    // The password is not trimmed, here or in login: spaces may be part of it, so one made of
    // spaces alone passes.
    ok = check(_passwordError, !_password->text().isEmpty(), QStringLiteral("Kata sandi wajib diisi")) && ok;
    return ok;
}

QCoro::Task<void> LoginScreen::testConnection()
{
    const QString address = _address->text().trimmed();
    // An empty address is reported in the test line, without a request; the label under the field
    // is used by validate alone.
    if (address.isEmpty()) {
        _testMessage = QStringLiteral("Alamat API tidak boleh kosong");
        _testSuccess = false;
        updateTestLine();
        co_return;
    }
    QPointer<LoginScreen> self(this);
    // The old test result and any login error are cleared before the request, so nothing outdated
    // stands beside the spinner.
    _isTesting = true;
    _testMessage.reset();
    _testSuccess.reset();
    _loginError.reset();
    updateBusy();
    updateTestLine();
    updateLoginError();
    const Json result = co_await _api.testConnection(address);
    // After the await no member may be touched until this check has passed.
    if (!self)
        co_return;
    _isTesting = false;
    // A reply without this entry counts as a failed test.
    _testSuccess = result.value("success", false);
    // An empty text still counts as a message, so the line then shows its icon alone.
    _testMessage = json::qs(json::firstText(result, {"message"}, ""));
    updateBusy();
    updateTestLine();
}

QCoro::Task<void> LoginScreen::login()
{
    // The flag is tested first, so pressing Enter again during a login neither changes the field
    // errors nor sends a second request.
    if (_isLoggingIn || !validate())
        co_return;
    QPointer<LoginScreen> self(this);
    _isLoggingIn = true;
    _loginError.reset();
    updateBusy();
    updateLoginError();
    // Read before the await, so typing during the request does not change what is sent. Outer
    // spaces are cut from the address and the user name, as in validate.
    const QString address = _address->text().trimmed();
    const QString user = _user->text().trimmed();
    const QString password = _password->text();
    const Json result = co_await _api.login(address, user, password);
    if (!self)
        co_return;
    _isLoggingIn = false;
    // The buttons return to their idle state before the outcome is handled. On success no member
    // is used after the callback returns, so keep it the last step.
    updateBusy();
    if (result.value("success", false)) {
        if (_onLoginSuccess)
            _onLoginSuccess();
        co_return;
    }
    _loginError = json::qs(json::firstText(result, {"message"}, "Login gagal. Silakan periksa kembali data Anda."));
    // A reply may carry an empty message, which would leave the error box without text, so the
    // default is applied here too.
    if (_loginError->isEmpty())
        _loginError = QStringLiteral("Login gagal. Silakan periksa kembali data Anda.");
    updateLoginError();
}

// Fills in the question that comes before a wipe. The text names the online address through
// kOnline, so it follows a change of that constant.
void LoginScreen::confirmWipe()
{
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("loginWipeDialog");
    spec.titleIcon = QStringLiteral("cleaning_services");
    spec.titleIconColor = Theme::red;
    spec.title = QStringLiteral("Bersihkan Database Lokal");
    spec.lines = {QStringLiteral("Tindakan ini akan mengosongkan seluruh data lokal pada komputer ini (kasus konseling, "
                                 "riwayat siswa, dan catatan konseling lokal)."),
                  QString(),
                  QStringLiteral("Gunakan fitur ini jika Anda ingin menguji coba penarikan data baru dari server online (%1).")
                      .arg(kOnline),
                  QString(), QStringLiteral("Lanjutkan?")};
    spec.confirmText = QStringLiteral("Ya, Bersihkan");
    spec.destructive = true;
    spec.confirmColor = Theme::red;
    // The wipe is handed over as a callback; this method clears nothing itself.
    ConfirmDialog::ask(spec, [this] { wipe(); }, this);
}

QCoro::Task<void> LoginScreen::wipe()
{
    // The notice bar is a child of this screen and goes with it, so the guard is checked before
    // the message is shown.
    QPointer<LoginScreen> self(this);
    co_await _api.clearLocalDatabase(false);
    if (!self)
        co_return;
    _notice->showNotice(QStringLiteral("Database lokal berhasil dibersihkan!"), NoticeBar::Kind::Success, 3000);
}
