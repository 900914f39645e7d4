#pragma once
// The bridge between WindowServices and the window's QML overlay host, and the QML face of the
// same services (`WindowServices.confirm({...}).then(answer => ...)`).
//
// C++ asks, the bridge emits a request with an id, the host shows it and answers with
// finish(id, value). Without an attached host nothing can be shown: dialogs and sheets answer none
// at once and snack bars are dropped.

#include "ui/window_services.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>

#include <coroutine>

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

class WindowOverlay : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowServices)
    QML_SINGLETON

    Q_PROPERTY(bool hostAttached READ hostAttached NOTIFY hostAttachedChanged)
    Q_PROPERTY(int snackBarDefaultMs READ snackBarDefaultMs CONSTANT)

public:
    ~WindowOverlay() override;

    static WindowOverlay* instance();
    static WindowOverlay* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The C++ interface served by this bridge.
    WindowServices& services();

    bool hostAttached() const { return !m_host.isNull(); }
    int snackBarDefaultMs() const { return kSnackBarDefaultMs; }

    // --- For QML callers. Options are plain objects; missing keys take the defaults of the
    // C++ request types.
    // {title, text, confirmLabel, cancelLabel, confirmKind, dismissable, key} -> true / false / undefined
    Q_INVOKABLE QCoro::QmlTask confirm(const QJSValue& options);
    // {durationMs (null or negative: no time-out), actionLabel, onAction (function), key}
    Q_INVOKABLE void showSnackBar(const QString& text, const QJSValue& options = QJSValue());
    Q_INVOKABLE void hideSnackBar();
    // {scrollControlled, initialFraction, minFraction, maxFraction, dismissable, key}
    Q_INVOKABLE QCoro::QmlTask showSheet(const QVariant& component, const QVariantMap& properties = {},
                                         const QJSValue& options = QJSValue());
    // {dismissable, key}
    Q_INVOKABLE QCoro::QmlTask showDialog(const QVariant& component, const QVariantMap& properties = {},
                                          const QJSValue& options = QJSValue());

    // --- For the overlay host.
    Q_INVOKABLE void attachHost(QObject* host);
    // Detaching answers every open request with none.
    Q_INVOKABLE void detachHost(QObject* host);
    Q_INVOKABLE void finish(int id, const QVariant& value);
    Q_INVOKABLE void triggerSnackBarAction(int id);
    Q_INVOKABLE void snackBarClosed(int id);

    // The C++ side of the requests (used by services()).
    QCoro::Task<std::optional<bool>> requestConfirm(ConfirmRequest request);
    void requestSnackBar(SnackBarRequest request);
    QCoro::Task<QVariant> requestSheet(QVariant component, QVariantMap properties, SheetOptions options);
    QCoro::Task<QVariant> requestDialog(QVariant component, QVariantMap properties, DialogOptions options);

    // JavaScript null/undefined and unset values become an invalid QVariant (none).
    static QVariant normalized(const QVariant& value);

Q_SIGNALS:
    void hostAttachedChanged();
    // durationMs -1: no time-out.
    void snackBarRequested(int id, const QString& text, int durationMs, const QString& actionLabel,
                           const QString& key);
    void snackBarHideRequested();
    // component null: the built-in confirm dialog, whose texts are in properties.
    void dialogRequested(int id, const QVariant& component, const QVariantMap& properties,
                         const QVariantMap& options);
    void sheetRequested(int id, const QVariant& component, const QVariantMap& properties,
                        const QVariantMap& options);
    void requestFinished(int id);

private:
    explicit WindowOverlay(QObject* parent = nullptr);
    QCoro::Task<QVariant> awaitAnswer(int id);
    struct AnswerAwaiter;
    int nextId() { return ++m_lastId; }

    class Services;
    std::unique_ptr<Services> m_services;
    QPointer<QObject> m_host;
    int m_lastId = 0;
    QHash<int, QVariant> m_answers; // finished requests not yet collected
    QHash<int, std::coroutine_handle<>> m_waiters;
    QList<int> m_open;              // requests shown and not yet answered
    int m_snackId = 0;
    std::function<void()> m_snackAction;
};

} // namespace tarnwick
