// A switch of the theme for view tests that read colours, reachable from QML as the singleton
// ThemeSwitch of the module "TarnwickTest". The theme blends every colour over its transition
// (200 ms), so colours read right after `Theme.dark` changes are somewhere in the blend; these
// calls return once the colours shown are the new scheme's own.
//
//   verify(ThemeSwitch.setDark(true))   // the dark scheme, blend ended
//   verify(ThemeSwitch.blendEnded())    // after a change made another way (a setting, a binding)

#include "ui/theme.h"

#include <QQmlEngine>
#include <QTest>

namespace tarnwick {

class ThemeSwitch : public QObject {
    Q_OBJECT
public:
    // Sets the mode and waits for its blend to end; false if it never does.
    Q_INVOKABLE bool setDark(bool dark) {
        Theme::instance()->setDark(dark);
        return blendEnded();
    }

    // Waits until the colours shown are the ones the theme is heading to; false if they never are.
    Q_INVOKABLE bool blendEnded() {
        return QTest::qWaitFor([] { return settled(*Theme::instance()); }, 5000);
    }

private:
    static bool settled(const Theme& theme) {
        for (std::size_t role = 0; role < kColorRoleCount; ++role)
            if (theme.current()[ColorRole(role)] != theme.target()[ColorRole(role)]) return false;
        return true;
    }
};

} // namespace tarnwick

static void registerThemeSwitch() {
    qmlRegisterSingletonType<tarnwick::ThemeSwitch>(
        "TarnwickTest", 1, 0, "ThemeSwitch", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::ThemeSwitch(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerThemeSwitch)

#include "theme_switch.moc"
