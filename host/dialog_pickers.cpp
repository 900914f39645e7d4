#include "dialog_pickers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace tarnwick::host {

namespace {
const QStringList kImageSuffixes = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                    QStringLiteral("jpg"), QStringLiteral("png")};

// Shows the dialog without blocking the event loop and gives the chosen files (empty: cancelled).
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
    QPointer<QFileDialog> guard(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    QStringList chosen;
    if (guard && result == QDialog::Accepted) chosen = dialog->selectedFiles();
    if (guard) dialog->deleteLater();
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
