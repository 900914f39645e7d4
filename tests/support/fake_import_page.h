#pragma once
// A page for the photo import to run for, without any view: it answers the dialog from a script,
// gives a scripted location from the picker, records the snack bars, and can be "closed" (then
// isShown() is false and state() raises, as a real page's handle does once the page is gone).

#include "exceptions/exceptions.h"
#include "providers/catch_import_page.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace tarnwick {

class FakeImportPage : public CatchImportPage {
public:
    explicit FakeImportPage(ProviderContainer& state) : m_state(state) {}

    struct SnackBar {
        QString text;
        std::optional<int> durationMs;
    };

    bool isShown() const override { return shown; }
    ProviderContainer& state() override {
        if (!shown) throw StateError(QStringLiteral("The page is no longer shown"));
        return m_state;
    }
    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
        asked.append(request);
        if (onConfirm) onConfirm();
        std::optional<bool> answer;
        if (shown && !answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void showSnackBar(const QString& text, std::optional<int> durationMs) override {
        snackBars.append(SnackBar{text, durationMs});
    }
    QCoro::Task<std::optional<GeoPoint>> pickLocation(std::optional<GeoPoint>) override {
        ++pickerCalls;
        std::optional<GeoPoint> point = shown ? pickedLocation : std::nullopt;
        co_return point;
    }

    QStringList snackBarTexts() const {
        QStringList texts;
        for (const SnackBar& bar : snackBars) texts.append(bar.text);
        return texts;
    }

    bool shown = true;
    // Dialog answers in order; none left (or none given) means the dialog was dismissed.
    std::deque<std::optional<bool>> answers;
    // Runs when the dialog opens, before it answers (a test closes the page or moves files here).
    std::function<void()> onConfirm;
    QList<ConfirmRequest> asked;
    std::optional<GeoPoint> pickedLocation;
    int pickerCalls = 0;
    QList<SnackBar> snackBars;

private:
    ProviderContainer& m_state;
};

} // namespace tarnwick
