#include "dialog_pickers.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tarnwick::host {

namespace {
const QStringList kImageSuffixes = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                    QStringLiteral("jpg"), QStringLiteral("png")};

} // namespace

QString pickerStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QWindow* pickerParentWindow() {
    if (QWindow* focused = QGuiApplication::focusWindow()) return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (qobject_cast<QQuickWindow*>(window) && window->isVisible()) return window;
    return nullptr;
}

QRect centredOn(const QRect& parent, const QSize& size) {
    return {parent.x() + (parent.width() - size.width()) / 2, parent.y() + (parent.height() - size.height()) / 2,
            size.width(), size.height()};
}

namespace {
// Shows the dialog without blocking the event loop and gives the chosen files (empty: cancelled).
// It starts in the documents (or home) folder, modal to the application's window and centred on
// it; where the desktop has a native dialog, Qt uses it.
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
    QPointer<QFileDialog> guard(dialog);
    dialog->setDirectory(pickerStartFolder());
    // Modal to the window it belongs to (open() would make it so anyway), else to the application.
    dialog->setWindowModality(Qt::ApplicationModal);
    QWindow* parent = pickerParentWindow();
    if (parent) {
        dialog->winId(); // makes the dialog's window, so it can be tied to the parent
        if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(parent);
        dialog->setWindowModality(Qt::WindowModal);
        QRect box = centredOn(parent->geometry(), dialog->sizeHint().expandedTo(QSize(720, 480)));
        // A window smaller than the dialog must not push it off the screen.
        if (const QScreen* screen = parent->screen()) {
            const QRect area = screen->availableGeometry();
            box.setSize(box.size().boundedTo(area.size()));
            box.moveLeft(std::clamp(box.left(), area.left(), area.right() - box.width() + 1));
            box.moveTop(std::clamp(box.top(), area.top(), area.bottom() - box.height() + 1));
        }
        dialog->setGeometry(box);
    }
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    QStringList chosen;
    if (guard && result == QDialog::Accepted) chosen = dialog->selectedFiles();
    if (guard) {
        // The path field's completion list is a window of its own: it goes with the dialog.
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            if (completer->popup()) completer->popup()->hide();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return chosen;
}
} // namespace

QCoro::Task<std::optional<QString>> DialogFolderPicker::pickFolder(const QString& title) {
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const QStringList chosen = co_await runDialog(dialog);
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.first();
}

bool DialogImagePicker::isPickableImage(const QString& path) {
    return kImageSuffixes.contains(QFileInfo(path).suffix().toLower());
}

QCoro::Task<QStringList> DialogImagePicker::pickImages() {
    auto* dialog = new QFileDialog(nullptr);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // File-name filters are case-sensitive here, so both cases are offered.
    QStringList patterns;
    for (const QString& suffix : kImageSuffixes)
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    dialog->setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    QStringList chosen = co_await runDialog(dialog);
    // A typed file name passes the filter: only images are handed on.
    chosen.removeIf([](const QString& path) { return !isPickableImage(path); });
    co_return chosen;
}

} // namespace tarnwick::host
