/*
 * Turns requests from C++ and QML into signals for one attached host and hands the host's answers
 * back to the waiting code. QML options are first read into the same request structs that C++
 * fills, so both ways meet in the request methods. A dialog or sheet request takes an id, lists it
 * in m_open, emits its signal and waits; finish() stores the answer under that id and schedules
 * the waiter. Snack bars have no answer: just the latest one's id and action are kept.
 */
#include "ui/window_overlay.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QUrl>

#include <qcoro/qcoroqml.h>

namespace tarnwick {

Q_LOGGING_CATEGORY(lcOverlay, "tarnwick.ui.overlay")

namespace {

// A function-local static exists as soon as the first caller comes, even during static
// initialization. It is empty until setWindowServices() fills it.
std::shared_ptr<WindowServices>& installed() {
    static std::shared_ptr<WindowServices> services;
    return services;
}

// Invalid means that the key is missing or undefined, or that options is no object. A JavaScript
// null comes through as a valid but null variant, which jsBool() and jsString() treat differently.
QVariant jsProperty(const QJSValue& options, const char* name) {
    if (!options.isObject()) return {};
    const QJSValue v = options.property(QString::fromLatin1(name));
    if (v.isUndefined()) return {};
    return v.toVariant();
}

bool jsBool(const QJSValue& options, const char* name, bool fallback) {
    const QVariant v = jsProperty(options, name);
    // An explicit null is valid here and reads as false, not as the fallback.
    return v.isValid() ? v.toBool() : fallback;
}

QString jsString(const QJSValue& options, const char* name, const QString& fallback) {
    const QVariant v = jsProperty(options, name);
    return v.isValid() && !v.isNull() ? v.toString() : fallback;
}

std::optional<double> jsNumber(const QJSValue& options, const char* name) {
    // normalized() makes null count as missing; text that is no number gives none as well.
    const QVariant v = WindowOverlay::normalized(jsProperty(options, name));
    bool ok = false;
    const double d = v.isValid() ? v.toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

// The C++ interface, served by the bridge.
class WindowOverlay::Services : public WindowServices {
public:
    explicit Services(WindowOverlay* overlay) : m_overlay(overlay) {}
    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
        return m_overlay->requestConfirm(std::move(request));
    }
    void showSnackBar(SnackBarRequest request) override { m_overlay->requestSnackBar(std::move(request)); }
    void hideSnackBar() override { m_overlay->hideSnackBar(); }
    QCoro::Task<QVariant> showSheet(QVariant component, QVariantMap properties, SheetOptions options) override {
        return m_overlay->requestSheet(std::move(component), std::move(properties), std::move(options));
    }
    QCoro::Task<QVariant> showDialog(QVariant component, QVariantMap properties, DialogOptions options) override {
        return m_overlay->requestDialog(std::move(component), std::move(properties), std::move(options));
    }

private:
    WindowOverlay* m_overlay;
};

void WindowServices::showSnackBar(const QString& text, std::optional<int> durationMs, const QString& actionLabel,
                                  std::function<void()> onAction) {
    SnackBarRequest request;
    request.text = text;
    request.durationMs = durationMs;
    request.actionLabel = actionLabel;
    request.onAction = std::move(onAction);
    showSnackBar(std::move(request));
}

QCoro::Task<std::optional<bool>> WindowServices::confirm(QString title, QString text, QString confirmLabel,
                                                         QString cancelLabel) {
    ConfirmRequest request;
    request.title = std::move(title);
    request.text = std::move(text);
    request.confirmLabel = std::move(confirmLabel);
    request.cancelLabel = std::move(cancelLabel);
    return confirm(std::move(request));
}

WindowServices& windowServices() {
    // Installed services take precedence over the bridge, and in that case this call creates no
    // WindowOverlay.
    if (const auto& services = installed()) return *services;
    return WindowOverlay::instance()->services();
}

// Passing null brings the bridge back. Don't keep a reference from windowServices() across this
// call, as the replaced object may be deleted.
void setWindowServices(std::shared_ptr<WindowServices> services) { installed() = std::move(services); }

WindowOverlay* WindowOverlay::instance() {
    static WindowOverlay* overlay = new WindowOverlay(QCoreApplication::instance());
    return overlay;
}

WindowOverlay* WindowOverlay::create(QQmlEngine*, QJSEngine*) {
    static const bool registered = [] {
        // QmlTask.then() in QML needs QCoro's QML types.
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
    WindowOverlay* overlay = instance();
    QJSEngine::setObjectOwnership(overlay, QJSEngine::CppOwnership);
    return overlay;
}

WindowOverlay::WindowOverlay(QObject* parent) : QObject(parent), m_services(std::make_unique<Services>(this)) {}

// Defined here because the unique_ptr can delete Services only where that class is complete; the
// header merely declares it.
WindowOverlay::~WindowOverlay() = default;

WindowServices& WindowOverlay::services() { return *m_services; }

// Unwraps a QJSValue so callers see plain values: one holding true becomes QVariant(true), one
// holding null becomes invalid.
QVariant WindowOverlay::normalized(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    if (value.metaType() == QMetaType::fromType<std::nullptr_t>()) return {};
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = value.value<QJSValue>();
        if (js.isNull() || js.isUndefined()) return {};
        return js.toVariant();
    }
    return value;
}

// --- QML callers

QCoro::QmlTask WindowOverlay::confirm(const QJSValue& options) {
    ConfirmRequest request;
    request.title = jsString(options, "title", {});
    request.text = jsString(options, "text", {});
    request.confirmLabel = jsString(options, "confirmLabel", request.confirmLabel);
    request.cancelLabel = jsString(options, "cancelLabel", request.cancelLabel);
    request.confirmKind = jsString(options, "confirmKind", request.confirmKind);
    request.dismissable = jsBool(options, "dismissable", true);
    request.key = jsString(options, "key", request.key);
    // The lambda must capture nothing: its closure is gone by the time the coroutine resumes,
    // whereas parameters are kept in the coroutine frame.
    return [](WindowOverlay* self, ConfirmRequest r) -> QCoro::Task<QVariant> {
        const std::optional<bool> answer = co_await self->requestConfirm(std::move(r));
        co_return answer ? QVariant(*answer) : QVariant();
    }(this, std::move(request));
}

void WindowOverlay::showSnackBar(const QString& text, const QJSValue& options) {
    SnackBarRequest request;
    request.text = text;
    // A missing key keeps the request's default time-out, while null, a negative number or a value
    // that is no number means no time-out. 2500.7 becomes 2500.
    if (options.isObject() && options.hasProperty(QStringLiteral("durationMs"))) {
        const std::optional<double> ms = jsNumber(options, "durationMs");
        request.durationMs = ms && *ms >= 0 ? std::optional<int>(int(*ms)) : std::nullopt;
    }
    request.actionLabel = jsString(options, "actionLabel", {});
    request.key = jsString(options, "key", request.key);
    const QJSValue action = options.isObject() ? options.property(QStringLiteral("onAction")) : QJSValue();
    if (action.isCallable()) {
        request.onAction = [action]() mutable {
            // A script exception does not throw in C++; call() returns it as an error value, which
            // is logged here.
            const QJSValue result = action.call();
            if (result.isError()) qCWarning(lcOverlay).noquote() << "Snack bar action failed:" << result.toString();
        };
    }
    requestSnackBar(std::move(request));
}

void WindowOverlay::hideSnackBar() {
    m_snackAction = {};
    Q_EMIT snackBarHideRequested();
}

QCoro::QmlTask WindowOverlay::showSheet(const QVariant& component, const QVariantMap& properties,
                                        const QJSValue& options) {
    SheetOptions o;
    o.scrollControlled = jsBool(options, "scrollControlled", false);
    // Stays unset when missing, unlike the other two fractions, which fall back to the struct's
    // defaults.
    o.initialFraction = jsNumber(options, "initialFraction");
    o.minFraction = jsNumber(options, "minFraction").value_or(o.minFraction);
    o.maxFraction = jsNumber(options, "maxFraction").value_or(o.maxFraction);
    o.dismissable = jsBool(options, "dismissable", true);
    o.key = jsString(options, "key", o.key);
    return requestSheet(component, properties, std::move(o));
}

QCoro::QmlTask WindowOverlay::showDialog(const QVariant& component, const QVariantMap& properties,
                                         const QJSValue& options) {
    DialogOptions o;
    o.dismissable = jsBool(options, "dismissable", true);
    o.key = jsString(options, "key", o.key);
    return requestDialog(component, properties, std::move(o));
}

// --- The host

void WindowOverlay::attachHost(QObject* host) {
    if (!host || host == m_host) return;
    if (m_host) detachHost(m_host);
    m_host = host;
    Q_EMIT hostAttachedChanged();
}

void WindowOverlay::detachHost(QObject* host) {
    // A late call from a host already replaced must not detach its successor.
    if (!host || host != m_host) return;
    // Cleared before the answers go out, so a request made by a handler of requestFinished is
    // refused instead of going to the departing host.
    m_host = nullptr;
    m_snackAction = {};
    // finish() removes ids from m_open, so the loop walks a copy.
    const QList<int> open = m_open;
    for (int id : open) finish(id, {});
    Q_EMIT hostAttachedChanged();
}

void WindowOverlay::finish(int id, const QVariant& value) {
    if (!m_open.removeOne(id)) return; // answered already
    // The host may answer while the request signal is still being emitted. No waiter is registered
    // then, and await_ready() finds the stored answer later.
    m_answers.insert(id, normalized(value));
    if (const auto waiter = m_waiters.take(id)) {
        // Resumed on the next turn of the event loop, so the asking code never runs inside the
        // host's own handlers.
        QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    Q_EMIT requestFinished(id);
}

void WindowOverlay::triggerSnackBarAction(int id) {
    // Only the latest snack bar can fire, and only once; a click on one already replaced is
    // ignored.
    if (id != m_snackId || !m_snackAction) return;
    // Taken first: the action may show the next snack bar.
    auto action = std::move(m_snackAction);
    m_snackAction = {};
    action();
}

void WindowOverlay::snackBarClosed(int id) {
    // If bar 8 has replaced bar 7, the closing report for 7 must leave the action of 8 alone.
    if (id == m_snackId) m_snackAction = {};
}

// --- The requests

// Waits for finish() of one request.
struct WindowOverlay::AnswerAwaiter {
    WindowOverlay* overlay;
    int id;
    // True if the host has answered already, in which case the coroutine goes on without
    // suspending.
    bool await_ready() const noexcept { return overlay->m_answers.contains(id); }
    void await_suspend(std::coroutine_handle<> handle) { overlay->m_waiters.insert(id, handle); }
    QVariant await_resume() { return overlay->m_answers.take(id); }
};

QCoro::Task<QVariant> WindowOverlay::awaitAnswer(int id) {
    co_return co_await AnswerAwaiter{this, id};
}

QCoro::Task<std::optional<bool>> WindowOverlay::requestConfirm(ConfirmRequest request) {
    // A QCoro::Task runs at once up to its first suspension, so without a host the answer is ready
    // when the call returns.
    if (!m_host) {
        qCWarning(lcOverlay) << "No window to ask:" << request.title;
        co_return std::nullopt;
    }
    const int id = nextId();
    // Listed before the signal, since the host may call finish() inside it and finish() ignores
    // ids that are not open.
    m_open.append(id);
    QVariantMap properties{{QStringLiteral("title"), request.title},
                           {QStringLiteral("text"), request.text},
                           {QStringLiteral("confirmLabel"), request.confirmLabel},
                           {QStringLiteral("cancelLabel"), request.cancelLabel},
                           {QStringLiteral("confirmKind"), request.confirmKind}};
    QVariantMap options{{QStringLiteral("dismissable"), request.dismissable}, {QStringLiteral("key"), request.key}};
    Q_EMIT dialogRequested(id, QVariant(), properties, options);
    const QVariant answer = co_await awaitAnswer(id);
    // None, as after a detach, must stay apart from a refusal: toBool() would turn both into
    // false.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

void WindowOverlay::requestSnackBar(SnackBarRequest request) {
    if (!m_host) {
        qCWarning(lcOverlay).noquote() << "No window to show the snack bar:" << request.text;
        return;
    }
    m_snackId = nextId();
    // An action without a label is dropped, so a trigger for that bar does nothing.
    m_snackAction = request.actionLabel.isEmpty() ? std::function<void()>() : std::move(request.onAction);
    // Unset becomes -1, the marker for no time-out. A number that was set is raised to at least 0,
    // so it can't be mistaken for the marker: 4000 stays 4000, -5 becomes 0.
    const int duration = request.durationMs ? std::max(*request.durationMs, 0) : -1;
    Q_EMIT snackBarRequested(m_snackId, request.text, duration, request.actionLabel, request.key);
}

QCoro::Task<QVariant> WindowOverlay::requestSheet(QVariant component, QVariantMap properties, SheetOptions options) {
    if (!m_host) {
        qCWarning(lcOverlay) << "No window to show a sheet";
        co_return QVariant();
    }
    const int id = nextId();
    m_open.append(id);
    QVariantMap o{{QStringLiteral("scrollControlled"), options.scrollControlled},
                  {QStringLiteral("minFraction"), options.minFraction},
                  {QStringLiteral("maxFraction"), options.maxFraction},
                  {QStringLiteral("dismissable"), options.dismissable},
                  {QStringLiteral("key"), options.key}};
    // The key is left out when no fraction was given, so the host can tell that case from a real
    // value.
    if (options.initialFraction) o.insert(QStringLiteral("initialFraction"), *options.initialFraction);
    Q_EMIT sheetRequested(id, component, properties, o);
    co_return co_await awaitAnswer(id);
}

QCoro::Task<QVariant> WindowOverlay::requestDialog(QVariant component, QVariantMap properties, DialogOptions options) {
    if (!m_host) {
        qCWarning(lcOverlay) << "No window to show a dialog";
        co_return QVariant();
    }
    const int id = nextId();
    m_open.append(id);
    QVariantMap o{{QStringLiteral("dismissable"), options.dismissable}, {QStringLiteral("key"), options.key}};
    // The same signal as for a confirm request; the component passed here is what tells the two
    // apart.
    Q_EMIT dialogRequested(id, component, properties, o);
    co_return co_await awaitAnswer(id);
}

} // namespace tarnwick
