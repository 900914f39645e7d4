// A stored library folder that cannot be opened at start, for the root gate's view tests,
// reachable from QML as `LibraryGateFixture` (import TarnwickTest): held by another running
// process (a real one, named in the lock file), held by Tarnwick on another computer, not there,
// or no longer holding its "Tarnwick" folder; with the real settings holder and gate models.

#include "view_fixture_base.h"
#include "providers/settings_provider.h"
#include "services/library_lock.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QQmlEngine>
#include <QSysInfo>

#include <memory>

namespace tarnwick {

class LibraryGateFixture : public ViewFixtureBase {
    Q_OBJECT
public:
    ~LibraryGateFixture() override { releaseOtherWindow(); }

    // "anotherWindow", "anotherComputer", "missing" or "noAppFolder".
    Q_INVOKABLE void start(const QString& situation) {
        stop();
        openSession({{QStringLiteral("map_tiles_enabled"), false}}, {});
        auto& values = m_platform->preferences->data().values;
        const QString lock = QStringLiteral("Tarnwick/") + QLatin1String(LibraryLock::kFileName);
        if (situation == QLatin1String("anotherWindow")) {
            // A live process that the lock file names: another window as far as anyone can tell.
            m_other = std::make_unique<QProcess>();
            m_other->start(QStringLiteral("sleep"), {QStringLiteral("300")});
            m_other->waitForStarted(10000);
            m_library->writeFile(lock, QByteArray::number(m_other->processId()) + "\nsleep\n" +
                                           QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (situation == QLatin1String("anotherComputer")) {
            m_library->writeFile(lock, "4242\nTarnwick\nfishing-laptop\n");
        } else if (situation == QLatin1String("missing")) {
            values[QStringLiteral("library_root_path")] = m_library->path(QStringLiteral("drive/Fishing"));
        } else if (situation == QLatin1String("noAppFolder")) {
            QDir(m_library->appFolder()).removeRecursively();
        }
        m_writesAtStart = m_platform->preferences->data().writeCount;
        m_container->read(settingsProvider);
        waitForSession();
    }
    Q_INVOKABLE void stop() {
        releaseOtherWindow();
        retireSession();
    }

    // The other window quits.
    Q_INVOKABLE void releaseOtherWindow() {
        if (!m_other) return;
        m_other->kill();
        m_other->waitForFinished(10000);
        m_other.reset();
    }

    Q_INVOKABLE QString root() const { return m_library ? m_library->root() : QString(); }
    Q_INVOKABLE QVariant preference(const QString& key) const {
        return m_platform ? m_platform->preferences->data().values.value(key) : QVariant();
    }
    // Preferences written since start().
    Q_INVOKABLE int preferenceWrites() const {
        return m_platform ? m_platform->preferences->data().writeCount - m_writesAtStart : 0;
    }
    Q_INVOKABLE qint64 lockOwner() const {
        qint64 pid = 0;
        QString host;
        QString app;
        if (!m_library || !QLockFile(m_library->appPath(QLatin1String(LibraryLock::kFileName))).getLockInfo(&pid, &host, &app))
            return 0;
        return pid;
    }
    Q_INVOKABLE qint64 ownPid() const { return QCoreApplication::applicationPid(); }
    Q_INVOKABLE bool exists(const QString& relative) const { return m_library && m_library->exists(relative); }

private:
    std::unique_ptr<QProcess> m_other;
    int m_writesAtStart = 0;
};

} // namespace tarnwick

static void registerLibraryGateFixture() {
    qmlRegisterSingletonType<tarnwick::LibraryGateFixture>(
        "TarnwickTest", 1, 0, "LibraryGateFixture",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::LibraryGateFixture(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerLibraryGateFixture)

#include "library_gate_fixture.moc"
