/*
 * Checks that the plugin registry lists names in the order their registrars were requested, here
 * "a" and then "b".
 */
#include "platform/plugin_registry.h"

#include <QtTest>

class TestSkeleton : public QObject {
    Q_OBJECT
private slots:
    void registryKeepsOrder() {
        tarnwick::platform::PluginRegistry registry;
        registry.registrarForPlugin("a");
        registry.registrarForPlugin("b");
        QCOMPARE(registry.registrationOrder(), QStringList({"a", "b"}));
    }
};

QTEST_GUILESS_MAIN(TestSkeleton)
#include "test_skeleton.moc"
