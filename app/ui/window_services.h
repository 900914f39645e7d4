#pragma once
// The window-level services through which view-models open dialogs, bottom sheets and snack bars.
//
// They live at the window, not at a page, so an action that outlives its page (an Undo after a
// pop, a sync started from the setup wizard) still has somewhere to report. The window's QML
// overlay host (OverlayHost, inside WindowRoot) implements them; tests may install their own.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

inline constexpr int kSnackBarDefaultMs = 4000;

// A dialog that answers true (confirm), false (cancel) or none (dismissed, or no window to ask).
struct ConfirmRequest {
    QString title;
    QString text;
    QString confirmLabel = QStringLiteral("OK");
    QString cancelLabel = QStringLiteral("Cancel");
    // The confirm button's kind: "filled", "text", "tonal", ...
    QString confirmKind = QStringLiteral("filled");
    // False: a tap outside or Escape does not close it; only its buttons answer.
    bool dismissable = true;
    // objectName of the dialog; its buttons are "<key>_confirm" and "<key>_cancel".
    QString key = QStringLiteral("confirm_dialog");
};

struct SnackBarRequest {
    QString text;
    // None: stays until its action is used, it is dismissed or another snack bar replaces it.
    std::optional<int> durationMs = kSnackBarDefaultMs;
    QString actionLabel; // empty: no action button
    std::function<void()> onAction;
    QString key = QStringLiteral("snack_bar");
};

struct SheetOptions {
    // True lets the sheet grow with its content up to the full height (forms, filters); false caps
    // it at 9/16 of the window's height.
    bool scrollControlled = false;
    // A sheet draggable between fractions of the window's height (e.g. 0.7 within 0.4..0.9).
    // Without an initial fraction the sheet takes its content's height.
    std::optional<double> initialFraction;
    double minFraction = 0.25;
    double maxFraction = 1.0;
    // False: neither a tap outside, Escape nor a drag closes it; only its content does.
    bool dismissable = true;
    QString key = QStringLiteral("bottom_sheet");
};

struct DialogOptions {
    bool dismissable = true;
    QString key = QStringLiteral("dialog");
};

class WindowServices {
public:
    virtual ~WindowServices() = default;

    virtual QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) = 0;

    // Shows the snack bar at the foot of the window; a new one replaces the one shown.
    virtual void showSnackBar(SnackBarRequest request) = 0;
    virtual void hideSnackBar() = 0;

    // Opens a modal bottom sheet at most 640 wide, centred, holding `component` (a QML file URL as
    // text or QUrl, or a QQmlComponent*) made with `properties`. The content closes the sheet by
    // emitting `done(value)`; the task gives that value, or an invalid QVariant (none) when the
    // sheet was dismissed. JavaScript null and undefined count as none.
    virtual QCoro::Task<QVariant> showSheet(QVariant component, QVariantMap properties, SheetOptions options) = 0;

    // A modal dialog with custom content; closes and answers like a sheet.
    virtual QCoro::Task<QVariant> showDialog(QVariant component, QVariantMap properties, DialogOptions options) = 0;

    // Shorthands.
    void showSnackBar(const QString& text, std::optional<int> durationMs = kSnackBarDefaultMs,
                      const QString& actionLabel = {}, std::function<void()> onAction = {});
    QCoro::Task<std::optional<bool>> confirm(QString title, QString text, QString confirmLabel,
                                             QString cancelLabel);
};

// The services of the application's window (the QML overlay host's bridge), unless a test
// installed its own.
WindowServices& windowServices();
// Replaces them (a test's fake); nullptr goes back to the window's own.
void setWindowServices(std::shared_ptr<WindowServices> services);

} // namespace tarnwick
