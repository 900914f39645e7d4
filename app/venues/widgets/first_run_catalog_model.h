#pragma once
// The first-run catalogue prompt: the dialog's view-model (a preview of the country's most popular
// catalogue venues, asked for once, and the two answers, each run at most once), and the shell's
// part, which offers the prompt once the venue list's first load has ended and the library is
// still empty.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tarnwick {

class FirstRunCatalogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)
    Q_PROPERTY(int previewLimit READ previewLimit WRITE setPreviewLimit NOTIFY previewLimitChanged)
    // "waiting", "unavailable", "empty" or "list".
    Q_PROPERTY(QString previewStatus READ previewStatus NOTIFY previewChanged)
    // [{id, name}] in the order received, at most previewLimit.
    Q_PROPERTY(QVariantList preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit FirstRunCatalogModel(QObject* parent = nullptr);

    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code);
    int previewLimit() const { return m_previewLimit; }
    void setPreviewLimit(int limit);
    QString previewStatus() const { return m_status; }
    QVariantList preview() const { return m_preview; }
    bool busy() const { return m_busy; }

    // Starts the preview search (once; later calls do nothing).
    Q_INVOKABLE void start();
    // Run the answer, then emit finished (also when it failed).
    Q_INVOKABLE void download();
    Q_INVOKABLE void skip();

    // The shell's answers: Download marks the prompt answered, downloads the home country's
    // popular venues and reloads the venue list; Skip only marks it.
    static QCoro::Task<void> shellDownload();
    static QCoro::Task<void> shellSkip();
    // Test seam: other actions in place of the shell's.
    static void _setActionsForTesting(Action download, Action skip);

signals:
    void countryCodeChanged();
    void previewLimitChanged();
    void previewChanged();
    void busyChanged();
    // The dialog closes.
    void finished();

private:
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> handle(Action action);

    QString m_countryCode;
    int m_previewLimit = 10;
    QString m_status = QStringLiteral("waiting");
    QVariantList m_preview;
    bool m_started = false;
    bool m_busy = false;
};

// Placed in the shell: after the shell's first frame, `maybeShow()` starts the venue list's load
// and opens the prompt when it was never answered, the settings are loaded and, as soon as that
// first load ends, the library is empty. It runs once per shell.
class FirstRunPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit FirstRunPrompt(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void maybeShow();
    QCoro::Task<void> _maybeShowFirstRunPrompt();

signals:
    // For tests: the decision was made (shown or not).
    void decided(bool shown);

private:
    bool m_ran = false;
};

} // namespace tarnwick
