#pragma once
// Window services for view-model tests: questions get the queued answers in order, then the set
// answer; snack-bar texts are kept in order; sheets close with none, dialogs with dialogAnswer.

#include "ui/window_services.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

namespace tarnwick {

class RecordingWindow : public WindowServices {
public:
    std::optional<bool> answer = true;
    std::deque<std::optional<bool>> answers;
    QList<ConfirmRequest> asked;
    QStringList snacks;
    QList<std::optional<int>> snackDurations; // none: stays until closed
    QList<SnackBarRequest> snackRequests;     // whole, with their actions
    QVariant dialogAnswer;
    QList<QVariantMap> dialogProperties;
    // Runs while a question is open, before it is answered.
    std::function<void()> beforeAnswer;

    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
        asked << request;
        if (beforeAnswer) beforeAnswer();
        if (answers.empty()) co_return answer;
        const std::optional<bool> next = answers.front();
        answers.pop_front();
        co_return next;
    }
    void showSnackBar(SnackBarRequest request) override {
        snacks << request.text;
        snackDurations << request.durationMs;
        snackRequests << request;
    }
    void hideSnackBar() override {}
    QCoro::Task<QVariant> showSheet(QVariant, QVariantMap, SheetOptions) override { co_return QVariant(); }
    QCoro::Task<QVariant> showDialog(QVariant, QVariantMap properties, DialogOptions) override {
        dialogProperties << properties;
        co_return dialogAnswer;
    }
};

} // namespace tarnwick
