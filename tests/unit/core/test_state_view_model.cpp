// A view-model subscribes through the container and exposes properties with NOTIFY signals.

#include "core/state/watched_value.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnwick;

namespace {

struct Prefs {
    QString theme = QStringLiteral("system");
    QString units = QStringLiteral("metric");
};
using PrefsPtr = std::shared_ptr<const Prefs>;

class PrefsNotifier : public Notifier<PrefsPtr> {
public:
    explicit PrefsNotifier(Ref& ref) : Notifier(ref, std::make_shared<const Prefs>()) {}
    // Wraps the new settings in a fresh immutable object instead of changing the current one, so a
    // PrefsPtr taken earlier keeps its old contents.
    void set(Prefs next) { setState(std::make_shared<const Prefs>(std::move(next))); }
};

struct Providers {
    NotifierProvider<PrefsNotifier> prefs;
    StateProvider<QList<int>> weights;
    int totalDisposals = 0;
    // The lambdas capture this, so a Providers object must stay where it was built: a copy or a
    // moved-to object would still read the weights and count the disposals of the first one.
    Provider<int> total{[this](Ref& ref) {
                            // Registered anew on each run of the body, so the counter rises when a
                            // recomputation replaces a build as well as when the element is
                            // finally dropped.
                            ref.onDispose([this] { ++totalDisposals; });
                            int sum = 0;
                            for (int w : ref.watch(weights)) sum += w;
                            return sum;
                        },
                        Lifetime::AutoDispose};
};

class ShelfModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
public:
    // The theme goes through select, which narrows the settings to one string, so themeChanged
    // depends on that string and not on every new PrefsPtr.
    ShelfModel(ProviderContainer& container, const Providers& providers)
        : m_total(container, providers.total, [this] { emit totalChanged(); }),
          m_theme(container, providers.prefs.select([](const PrefsPtr& p) { return p->theme; }),
                  [this] { emit themeChanged(); }) {}
    int total() const { return m_total.value(); }
    QString theme() const { return m_theme.value(); }

signals:
    void totalChanged();
    void themeChanged();

private:
    WatchedValue<int> m_total;
    WatchedValue<QString> m_theme;
};

} // namespace

class TestStateViewModel : public QObject {
    Q_OBJECT
private slots:
    void propertiesFollowTheProviders() {
        // Declared before the container so that it is destroyed after it: a disposal callback run
        // by the container can still reach totalDisposals.
        Providers providers;
        ProviderContainer container;
        auto model = std::make_unique<ShelfModel>(container, providers);
        QSignalSpy totalSpy(model.get(), &ShelfModel::totalChanged);
        QSignalSpy themeSpy(model.get(), &ShelfModel::themeChanged);
        QCOMPARE(model->property("total").toInt(), 0);
        QCOMPARE(model->property("theme").toString(), QStringLiteral("system"));

        container.notifier(providers.weights).set({1200, 800});
        QCOMPARE(totalSpy.count(), 1);
        QCOMPARE(model->property("total").toInt(), 2000);

        container.notifier(providers.prefs).set(Prefs{QStringLiteral("system"), QStringLiteral("imperial")});
        QCOMPARE(themeSpy.count(), 0); // another setting: no rebuild of the theme
        container.notifier(providers.prefs).set(Prefs{QStringLiteral("dark"), QStringLiteral("imperial")});
        QCOMPARE(themeSpy.count(), 1);
        QCOMPARE(model->property("theme").toString(), QStringLiteral("dark"));

        // Taken just before the reset, so the check counts only the disposal caused by losing the
        // last watcher.
        const int disposalsBefore = providers.totalDisposals; // a recomputation ends a build too
        model.reset(); // the view-model's subscriptions end with it, and the unwatched total goes
        QCOMPARE(providers.totalDisposals, disposalsBefore + 1);
        // The spy outlives the model, and its count stays at 1 because nothing is left to turn the
        // new weights into a signal.
        container.notifier(providers.weights).set({1});
        QCOMPARE(totalSpy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStateViewModel)
#include "test_state_view_model.moc"
