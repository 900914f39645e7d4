// The sign-in screen's view-model: field checks on submit only, what reaches the account, the
// banner text of each kind of failure, and the panel state rules.

#include "core/async/signal_wait.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "screens/auth_screen_model.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace tarnwick;

namespace {

// Picks what FakeAuth does once a call has been recorded. Each test sets failure, message or hold
// on the fake, runs one of the model's tasks to its end with QCoro::waitFor, then compares the
// recorded calls with the texts, fields and loading flag the model is left with. The services are
// swapped around every test, so nothing recorded carries over.
enum class Failure { None, Http, Network, Timeout, Other };

// Each action records its call before it awaits settle(), so calls holds the attempt even when the
// action then fails.
class FakeAuth : public AuthActions {
public:
    // One entry per call, with the action and its arguments joined by "|". Tests compare the whole
    // list, so a second call or an untrimmed e-mail shows up as a difference.
    QStringList calls;
    Failure failure = Failure::None;
    QString message;
    // Has to be set before an action starts, because settle() looks at it once on entry.
    bool hold = false;
    // Used only for its objectNameChanged signal, which ends the wait in settle().
    QObject released;

    // The outcome is read after the wait, so a held call ends with whatever failure and message
    // are set when release() is called. An exception thrown here travels through the task and
    // comes out of the co_await in the action, and from there reaches the model.
    QCoro::Task<void> settle() {
        if (hold) co_await waitForSignal(&released, &QObject::objectNameChanged);
        switch (failure) {
        case Failure::None: co_return;
        case Failure::Http: throw HttpError(message);
        case Failure::Network: throw NetworkError(message);
        case Failure::Timeout: throw TimeoutError(message);
        // Ignores message, which is why the rows that use Other leave that column empty.
        case Failure::Other: throw std::runtime_error("boom");
        }
    }
    // setObjectName() emits only when the name really changes, so each call appends a letter: ""
    // becomes "x", then "xx". A signal is not remembered, so the action must already be waiting
    // when this is called.
    void release() { released.setObjectName(released.objectName() + QStringLiteral("x")); }

    // The strings are taken by value, so the coroutine owns them while settle() is suspended, even
    // if the caller's copies are gone.
    QCoro::Task<void> login(QString email, QString password) override {
        // The two-argument arg() fills both places in one pass, so a "%2" typed into the e-mail
        // would stay as typed.
        calls << QStringLiteral("login|%1|%2").arg(email, password);
        co_await settle();
    }
    // The name comes last here, although the expected errors in validation() list the display name
    // first.
    QCoro::Task<void> registerAccount(QString email, QString password, QString name) override {
        calls << QStringLiteral("register|%1|%2|%3").arg(email, password, name);
        co_await settle();
    }
    QCoro::Task<void> requestPasswordReset(QString email) override {
        calls << QStringLiteral("reset|%1").arg(email);
        co_await settle();
    }
    QCoro::Task<void> signInWithGoogle() override {
        calls << QStringLiteral("google");
        co_await settle();
    }
};

// Joins name and message, so the message "stack" logged under "AuthScreen" becomes
// "AuthScreen:stack", the form failures() looks for. The other arguments are dropped.
class RecordingLog : public platform::DeveloperLog {
public:
    QStringList entries;
    void log(const QString& message, const QString& name, int, const std::optional<QString>&,
             const std::optional<QString>&) override {
        entries << name + QStringLiteral(":") + message;
    }
};

} // namespace

// Test columns carry their values by metatype, so both enums are declared as such. The macro
// specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(AuthScreenModel::Mode)
Q_DECLARE_METATYPE(Failure)

class TestAuthScreenModel : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAuth> m_auth;
    std::shared_ptr<RecordingLog> m_log;
    // The services with the defaults in place. init() works on a copy and cleanup() puts this set
    // back.
    platform::PlatformServices m_saved;

    // Chooses the task that belongs to the model's current panel, so one test body can serve rows
    // of every mode. setMode() must come first.
    static QCoro::Task<void> submit(AuthScreenModel& model) {
        switch (model.mode()) {
        case AuthScreenModel::Google: return model.signInWithGoogleTask();
        case AuthScreenModel::Login: return model.submitLoginTask();
        case AuthScreenModel::Register: return model.submitRegisterTask();
        case AuthScreenModel::ForgotPassword: return model.submitForgotPasswordTask();
        }
        // Reached only for a value outside the four enumerators; the function still has to return
        // a task.
        return model.signInWithGoogleTask();
    }

private Q_SLOTS:
    // Runs once, before the first init(). The defaults go in first so that m_saved includes them.
    void initTestCase() {
        platform::installDefaults();
        m_saved = platform::services();
    }
    // Runs before each test and each data row, which is why a row can expect exactly one recorded
    // call.
    void init() {
        m_auth = std::make_shared<FakeAuth>();
        m_log = std::make_shared<RecordingLog>();
        // A copy, so replacing the logger leaves m_saved as it was.
        auto services = m_saved;
        services.developerLog = m_log;
        platform::setServices(services);
    }
    // Also runs after a failed check, so the recording logger does not stay installed for the next
    // test.
    void cleanup() { platform::setServices(m_saved); }

    void startsOnTheBrowserPanelWithEmptyFields() {
        AuthScreenModel model(m_auth);
        QCOMPARE(model.mode(), AuthScreenModel::Google);
        QVERIFY(!model.loading());
        QVERIFY(model.property("passwordsHidden").toBool());
        for (const char* field : {"email", "password", "confirmation", "displayName"})
            QCOMPARE(model.property(field).toString(), QString());
        QCOMPARE(model.errorText(), QString());
    }

    // Each row gives a panel, the typed fields, the four expected errors and the expected call. An
    // empty call means that the account must not be reached.
    void validation_data() {
        QTest::addColumn<AuthScreenModel::Mode>("mode");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // Expected errors: display name, e-mail, password, confirmation; then the call, if any.
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("call");
        const QStringList none{"", "", "", ""};
        // Two spaces count as empty, so the error is "Required" and not "Enter a valid email".
        QTest::newRow("login, empty e-mail") << AuthScreenModel::Login << QStringLiteral("") << QStringLiteral("  ") << QStringLiteral("secret")
            << QStringLiteral("") << QStringList{"", "Required", "", ""} << QStringLiteral("");
        QTest::newRow("login, no @") << AuthScreenModel::Login << QStringLiteral("") << QStringLiteral("angler.ie") << QStringLiteral("secret") << QStringLiteral("")
            << QStringList{"", "Enter a valid email", "", ""} << QStringLiteral("");
        // " a@ " reaches the account as "a@", while the password keeps its leading space.
        QTest::newRow("login, one letter and @ passes, 7 characters pass, e-mail trimmed, password not")
            << AuthScreenModel::Login << QStringLiteral("") << QStringLiteral(" a@ ") << QStringLiteral(" 1234567") << QStringLiteral("") << none << QStringLiteral("login|a@| 1234567");
        QTest::newRow("login, empty password") << AuthScreenModel::Login << QStringLiteral("") << QStringLiteral("a@b") << QStringLiteral("") << QStringLiteral("")
            << QStringList{"", "", "Required", ""} << QStringLiteral("");
        // Password and confirmation are the same here, so the length error is the only one
        // expected.
        QTest::newRow("register, 7 characters fail") << AuthScreenModel::Register << QStringLiteral("Ann") << QStringLiteral("a@b") << QStringLiteral("1234567")
            << QStringLiteral("1234567") << QStringList{"", "", "Password must be at least 8 characters", ""} << QStringLiteral("");
        // Two errors are expected together, so the checks must not stop at the first field that
        // fails. Three spaces count as an empty name.
        QTest::newRow("register, blank name, mismatch") << AuthScreenModel::Register << QStringLiteral("   ") << QStringLiteral("a@b") << QStringLiteral("12345678")
            << QStringLiteral("12345679") << QStringList{"Required", "", "", "Passwords do not match"} << QStringLiteral("");
        QTest::newRow("register, confirmation compared exactly") << AuthScreenModel::Register << QStringLiteral("Ann") << QStringLiteral("a@b")
            << QStringLiteral("12345678") << QStringLiteral("12345678 ") << QStringList{"", "", "", "Passwords do not match"} << QStringLiteral("");
        // Only the outer spaces go: " Ann Lee " becomes "Ann Lee".
        QTest::newRow("register, all pass, name trimmed") << AuthScreenModel::Register << QStringLiteral(" Ann Lee ") << QStringLiteral(" a@b")
            << QStringLiteral("12345678") << QStringLiteral("12345678") << none << QStringLiteral("register|a@b|12345678|Ann Lee");
        QTest::newRow("reset, empty") << AuthScreenModel::ForgotPassword << QStringLiteral("") << QStringLiteral("") << QStringLiteral("") << QStringLiteral("")
            << QStringList{"", "Required", "", ""} << QStringLiteral("");
        QTest::newRow("reset, passes without a password") << AuthScreenModel::ForgotPassword << QStringLiteral("") << QStringLiteral(" x@y ")
            << QStringLiteral("") << QStringLiteral("") << none << QStringLiteral("reset|x@y");
        // All fields are empty and the call still goes out, since the browser sign-in uses none of
        // them.
        QTest::newRow("google, nothing checked") << AuthScreenModel::Google << QStringLiteral("") << QStringLiteral("") << QStringLiteral("") << QStringLiteral("") << none << QStringLiteral("google");
    }
    void validation() {
        QFETCH(AuthScreenModel::Mode, mode);
        QFETCH(QString, displayName);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        QFETCH(QString, call);
        AuthScreenModel model(m_auth);
        model.setMode(mode);
        model.setDisplayName(displayName);
        model.setEmail(email);
        model.setPassword(password);
        model.setConfirmation(confirmation);
        // Nothing is checked while typing.
        QCOMPARE(model.emailError(), QString());
        // Runs an event loop until the task ends, so the checks below see the final state.
        QCoro::waitFor(submit(model));
        QCOMPARE((QStringList{model.displayNameError(), model.emailError(), model.passwordError(),
                              model.confirmationError()}),
                 errors);
        // An empty column turns into an empty list, so rows with field errors also prove that
        // nothing was sent.
        QCOMPARE(m_auth->calls, call.isEmpty() ? QStringList{} : QStringList{call});
        QVERIFY(!model.loading());
    }

    // An HttpError is shown in its own words, while the other kinds give a fixed sentence that
    // depends on the panel. The rows for cancelled browser sign-ins are the exception.
    void failures_data() {
        QTest::addColumn<AuthScreenModel::Mode>("mode");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("logged");
        QTest::newRow("login, refused: word for word") << AuthScreenModel::Login << Failure::Http
            << QStringLiteral("Invalid email or password") << QStringLiteral("Invalid email or password") << QStringLiteral("");
        // The exception's own text, "refused", must not appear in the banner.
        QTest::newRow("login, network") << AuthScreenModel::Login << Failure::Network << QStringLiteral("refused")
            << QStringLiteral("Login failed. Check your connection and try again.") << QStringLiteral("");
        QTest::newRow("register, refused") << AuthScreenModel::Register << Failure::Http << QStringLiteral("Email already registered")
            << QStringLiteral("Email already registered") << QStringLiteral("");
        QTest::newRow("register, time-out") << AuthScreenModel::Register << Failure::Timeout << QStringLiteral("late")
            << QStringLiteral("Registration failed. Check your connection and try again.") << QStringLiteral("");
        QTest::newRow("reset, refused") << AuthScreenModel::ForgotPassword << Failure::Http << QStringLiteral("Too many requests")
            << QStringLiteral("Too many requests") << QStringLiteral("");
        QTest::newRow("reset, other") << AuthScreenModel::ForgotPassword << Failure::Other << QStringLiteral("")
            << QStringLiteral("Request failed. Check your connection and try again.") << QStringLiteral("");
        // The message contains "cancelled" in lower case, so the banner stays empty although the
        // call failed.
        QTest::newRow("google, cancelled shows nothing") << AuthScreenModel::Google << Failure::Http
            << QStringLiteral("Sign-in was cancelled") << QStringLiteral("") << QStringLiteral("");
        // The capital C does not match the lower-case word, so this text is shown like any other
        // refusal.
        QTest::newRow("google, only lower-case cancelled is silent") << AuthScreenModel::Google << Failure::Http
            << QStringLiteral("Cancelled by user") << QStringLiteral("Cancelled by user") << QStringLiteral("");
        QTest::newRow("google, refused") << AuthScreenModel::Google << Failure::Http << QStringLiteral("Exchange failed")
            << QStringLiteral("Exchange failed") << QStringLiteral("");
        QTest::newRow("google, other: fallback and the stack entry") << AuthScreenModel::Google << Failure::Other
            << QStringLiteral("") << QStringLiteral("Sign-in failed. Check your connection and try again.") << QStringLiteral("AuthScreen:stack");
    }
    // The fields are filled so that they pass the checks on every panel: the password has exactly
    // the 8 characters that registration asks for and equals the confirmation. Each row therefore
    // gets as far as the account, where the failure is raised.
    void failures() {
        QFETCH(AuthScreenModel::Mode, mode);
        QFETCH(Failure, failure);
        QFETCH(QString, message);
        QFETCH(QString, banner);
        QFETCH(QString, logged);
        m_auth->failure = failure;
        m_auth->message = message;
        AuthScreenModel model(m_auth);
        model.setMode(mode);
        model.setDisplayName(QStringLiteral("Ann"));
        model.setEmail(QStringLiteral("ann@example.ie"));
        model.setPassword(QStringLiteral("12345678"));
        model.setConfirmation(QStringLiteral("12345678"));
        QCoro::waitFor(submit(model));
        QCOMPARE(m_auth->calls.size(), 1);
        QCOMPARE(model.errorText(), banner);
        QCOMPARE(model.confirmationText(), QString());
        QVERIFY(!model.loading());
        // A failed attempt keeps what was typed.
        QCOMPARE(model.property("email").toString(), QStringLiteral("ann@example.ie"));
        QCOMPARE(model.property("password").toString(), QStringLiteral("12345678"));
        // Checks both directions: a row with an empty logged column requires that the stack entry
        // is absent.
        QCOMPARE(m_log->entries.contains(QStringLiteral("AuthScreen:stack")), !logged.isEmpty());
    }

    void aResetShowsTheConfirmationUntilThePanelChanges() {
        AuthScreenModel model(m_auth);
        model.setMode(AuthScreenModel::ForgotPassword);
        model.setEmail(QStringLiteral("ann@example.ie"));
        QCoro::waitFor(model.submitForgotPasswordTask());
        QCOMPARE(model.confirmationText(), QStringLiteral("If that email is registered, a reset link has been sent."));
        QCOMPARE(model.errorText(), QString());
        QVERIFY(!model.loading());
        // Going to another panel and back shows that the confirmation is dropped for good, not
        // just hidden while the other panel is open.
        model.setMode(AuthScreenModel::Login);
        model.setMode(AuthScreenModel::ForgotPassword);
        QCOMPARE(model.confirmationText(), QString());
    }

    void panelsShareTheFieldsAndForgotPasswordEmptiesTheEmail() {
        AuthScreenModel model(m_auth);
        model.setMode(AuthScreenModel::Login);
        model.setEmail(QStringLiteral("ann@example.ie"));
        model.setPassword(QStringLiteral("secret"));
        // This sign-in succeeds and the next one is refused; the fields must survive both.
        QCoro::waitFor(model.submitLoginTask());
        m_auth->failure = Failure::Http;
        m_auth->message = QStringLiteral("Invalid email or password");
        QCoro::waitFor(model.submitLoginTask());
        QCOMPARE(model.errorText(), QStringLiteral("Invalid email or password"));
        model.setMode(AuthScreenModel::Register);
        QCOMPARE(model.errorText(), QString()); // a mode change clears the banner
        QCOMPARE(model.property("email").toString(), QStringLiteral("ann@example.ie"));
        QCOMPARE(model.property("password").toString(), QStringLiteral("secret"));
        model.setMode(AuthScreenModel::Login);
        // Does more than change the mode: the e-mail is emptied as well, while the password stays.
        // The change to Register above kept both.
        model.forgotPasswordPressed();
        QCOMPARE(model.mode(), AuthScreenModel::ForgotPassword);
        QCOMPARE(model.property("email").toString(), QString());
        QCOMPARE(model.property("password").toString(), QStringLiteral("secret"));
    }

    void loadingOutlivesAModeChangeWhileTheBrowserSignInRuns() {
        m_auth->hold = true;
        AuthScreenModel model(m_auth);
        // A QCoro task starts running when it is called and returns at its first suspension, so
        // loading is already true on the next line, before any event loop has run.
        auto running = model.signInWithGoogleTask();
        QVERIFY(model.loading());
        model.setMode(AuthScreenModel::Login);
        QVERIFY(model.loading());
        m_auth->release();
        // A task can be moved but not copied, hence the std::move.
        QCoro::waitFor(std::move(running));
        QVERIFY(!model.loading());
        QCOMPARE(model.mode(), AuthScreenModel::Login);
    }

    void aScreenRemovedDuringTheRequestIsLeftAlone() {
        m_auth->hold = true;
        m_auth->failure = Failure::Http;
        m_auth->message = QStringLiteral("Invalid email or password");
        // Created on the heap so that it can be deleted while the request is still held. The fake
        // outlives it because m_auth shares ownership.
        auto* model = new AuthScreenModel(m_auth);
        model->setMode(AuthScreenModel::Login);
        model->setEmail(QStringLiteral("a@b"));
        // One character is enough for the login panel, so the request really starts and is waiting
        // when the model goes away.
        model->setPassword(QStringLiteral("x"));
        auto running = model->submitLoginTask();
        delete model;
        m_auth->release();
        QCoro::waitFor(std::move(running)); // must not touch the deleted model
        QCOMPARE(m_auth->calls.size(), 1);
    }
};

// The model is tested without any window, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestAuthScreenModel)
#include "test_auth_screen_model.moc"
