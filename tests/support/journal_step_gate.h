#pragma once
// Holds journal operations at their database step until the gate opens, so a test can publish
// while a save is still pending, or start an action of the angler while a run waits at a step.

#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "support/fake_platform.h"

#include <exception>

namespace tarnwick {

struct JournalStepGate {
    Gate gate;
    int holdNext = 0; // operations still to be held
    int held = 0;     // operations held since holdOne()

    JournalStepGate() {
        setJournalStepHookForTesting([this]() -> QCoro::Task<void> {
            if (holdNext == 0) co_return;
            --holdNext;
            ++held;
            co_await gate.wait();
        });
    }
    ~JournalStepGate() { setJournalStepHookForTesting({}); }
    JournalStepGate(const JournalStepGate&) = delete;
    JournalStepGate& operator=(const JournalStepGate&) = delete;

    // The next journal operation waits for gate.open(); the ones after it pass.
    void holdOne() {
        gate.close();
        holdNext = 1;
        held = 0;
    }
};

// A task let run on the event loop beside others: the test steps the loop until it is done.
struct Running {
    bool done = false;
    std::exception_ptr error;
};

inline QCoro::Task<void> watched(QCoro::Task<void> task, Running* running) {
    try {
        co_await std::move(task);
    } catch (...) {
        running->error = std::current_exception();
    }
    running->done = true;
}

inline QCoro::Task<void> watchedPick(CatchImportPage* page, Running* running) {
    try {
        co_await importCatchPhoto(*page);
    } catch (...) {
        running->error = std::current_exception();
    }
    running->done = true;
}

// Holds the n-th journal operation from now (counted from 1) until opened; every other one passes.
struct StepHold {
    int countdown = 0;
    bool holding = false;
    Gate gate;

    explicit StepHold(int step) : countdown(step) {
        gate.close();
        setJournalStepHookForTesting([this]() -> QCoro::Task<void> {
            if (countdown <= 0 || --countdown > 0) co_return;
            holding = true;
            co_await gate.wait();
            holding = false;
        });
    }
    ~StepHold() { setJournalStepHookForTesting({}); }
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;
};

} // namespace tarnwick
