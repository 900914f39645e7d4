#pragma once
// Window services for view-model tests: every question gets the set answer, snack-bar texts are
// kept in order, sheets and dialogs close with none.

#include "ui/window_services.h"

#include <QList>
#include <QStringList>

namespace tarnwick {

class RecordingWindow : public WindowServices {
public:
    std::optional<bool> answer = true;
    QList<ConfirmRequest> asked;
    QStringList snacks;

    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
        asked << request;
        co_return answer;
    }
    void showSnackBar(SnackBarRequest request) override { snacks << request.text; }
    void hideSnackBar() override {}
    QCoro::Task<QVariant> showSheet(QVariant, QVariantMap, SheetOptions) override { co_return QVariant(); }
    QCoro::Task<QVariant> showDialog(QVariant, QVariantMap, DialogOptions) override { co_return QVariant(); }
};

} // namespace tarnwick
