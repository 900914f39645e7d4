#pragma once
// Holds journal operations at their database step until the gate opens, so a test can publish
// while a save is still pending.

#include "providers/catch_provider.h"
#include "support/fake_platform.h"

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

} // namespace tarnwick
