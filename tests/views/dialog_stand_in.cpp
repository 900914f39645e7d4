// File dialogs for view tests that follow the keys across them, reachable from QML as the
// singleton DialogStandIn of the module "TarnwickTest". While installed, the folder and image
// pickers open a window of their own, as a system dialog does: it takes the keys from the app's
// window and, when the angler cancels, the app's window takes them back.
//
//   DialogStandIn.install()     // then Enter on "Pick Photos", ... ; `opened` counts the dialogs
//   DialogStandIn.remove()      // the pickers installed before

#include "platform/platform.h"
#include "platform/platform_services.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QTest>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

namespace {

// Shows a window over the app's, waits until it has the keys, closes it and waits until the
// window that had them before has them again. Only then does the pick answer.
int g_opened = 0;

void awayAndBack() {
    QPointer<QWindow> before = QGuiApplication::focusWindow();
    ++g_opened;
    {
        QWindow dialog;
        dialog.setTitle(QStringLiteral("Stand-in file dialog"));
        dialog.resize(200, 120);
        dialog.show();
        dialog.requestActivate();
        if (!QTest::qWaitForWindowActive(&dialog, 5000)) qWarning("The stand-in dialog never had the keys");
        dialog.close();
    }
    if (before) {
        before->requestActivate();
        if (!QTest::qWaitForWindowActive(before, 5000)) qWarning("The window never had the keys back");
    }
}

class CancellingFolderPicker : public platform::FolderPicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(const QString&) override {
        awayAndBack();
        co_return std::nullopt;
    }
};

class CancellingImagePicker : public platform::ImagePicker {
public:
    QCoro::Task<QStringList> pickImages() override {
        awayAndBack();
        co_return QStringList{};
    }
};

} // namespace

class DialogStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(int opened READ opened)
public:
    int opened() const { return g_opened; }

    Q_INVOKABLE void install() {
        auto& services = platform::services();
        if (!m_folderPicker) m_folderPicker = services.folderPicker;
        if (!m_imagePicker) m_imagePicker = services.imagePicker;
        services.folderPicker = std::make_shared<CancellingFolderPicker>();
        services.imagePicker = std::make_shared<CancellingImagePicker>();
        g_opened = 0;
    }
    Q_INVOKABLE void remove() {
        auto& services = platform::services();
        if (m_folderPicker) services.folderPicker = std::move(m_folderPicker);
        if (m_imagePicker) services.imagePicker = std::move(m_imagePicker);
        m_folderPicker = nullptr;
        m_imagePicker = nullptr;
    }

private:
    std::shared_ptr<platform::FolderPicker> m_folderPicker;
    std::shared_ptr<platform::ImagePicker> m_imagePicker;
};

} // namespace tarnwick

static void registerDialogStandIn() {
    qmlRegisterSingletonType<tarnwick::DialogStandIn>(
        "TarnwickTest", 1, 0, "DialogStandIn", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::DialogStandIn(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerDialogStandIn)

#include "dialog_stand_in.moc"
