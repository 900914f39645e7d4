#include "providers/sync_provider.h"

#include <QtTest>

using namespace tarnwick;

class TestSyncProvider : public QObject {
    Q_OBJECT

private slots:
    void statusTextForm() {
        QCOMPARE(toString(SyncStatus::idle), QStringLiteral("SyncStatus.idle"));
        QCOMPARE(toString(SyncStatus::syncing), QStringLiteral("SyncStatus.syncing"));
        QCOMPARE(toString(SyncStatus::done), QStringLiteral("SyncStatus.done"));
    }

    void copyWithKeepsWhatIsNotGiven() {
        const SyncState initial;
        QCOMPARE(initial, (SyncState{SyncStatus::idle, 0, 0, QString()}));
        const SyncState running{SyncStatus::syncing, 3, 1, QStringLiteral("b.jpg")};
        QCOMPARE(running.copyWith(SyncStatus::done), (SyncState{SyncStatus::done, 3, 1, QStringLiteral("b.jpg")}));
        QCOMPARE(running.copyWith(std::nullopt, std::nullopt, 3, QString()),
                 (SyncState{SyncStatus::syncing, 3, 3, QString()}));
        QCOMPARE(running.copyWith(), running);
    }

    void navigationIndexStartsAtHomeAndIsSet() {
        ProviderContainer container;
        QCOMPARE(container.read(navigationIndexProvider), 0);
        container.notifier(navigationIndexProvider).set(1);
        QCOMPARE(container.read(navigationIndexProvider), 1);
        ProviderContainer other;
        QCOMPARE(other.read(navigationIndexProvider), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncProvider)
#include "test_sync_provider.moc"
