#pragma once
// The page the root gate shows in place of the setup wizard when the stored library folder could
// not be opened but is kept: what happened, and the ways on that fit (try again, open anyway
// after a warning, start a new library in the folder, choose another folder, quit). A window
// that does not hold its library offers nothing that writes.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class LibraryTroubleScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "openElsewhere", "openOnAnotherComputer", "failed", "noAppFolder"; empty without trouble.
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool canOpenAnyway READ canOpenAnyway NOTIFY changed)
    Q_PROPERTY(bool canStartNew READ canStartNew NOTIFY changed)
    Q_PROPERTY(bool canChooseAnother READ canChooseAnother NOTIFY changed)
    Q_PROPERTY(bool canQuit READ canQuit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit LibraryTroubleScreenModel(QObject* parent = nullptr);
    ~LibraryTroubleScreenModel() override;

    QString kind() const;
    QString title() const;
    QString message() const;
    QString folder() const;
    bool canRetry() const;
    bool canOpenAnyway() const;
    bool canStartNew() const;
    bool canChooseAnother() const;
    bool canQuit() const;
    bool busy() const { return m_busy; }

    // The warning before opening a library that Tarnwick on another computer holds.
    static QString openAnywayText(const QString& host);

    Q_INVOKABLE void retry();
    Q_INVOKABLE void openAnyway();
    Q_INVOKABLE void startNewLibrary();
    Q_INVOKABLE void chooseAnotherFolder();
    Q_INVOKABLE void quit();

    QCoro::Task<void> retryTask();
    QCoro::Task<void> openAnywayTask();
    QCoro::Task<void> startNewLibraryTask();

signals:
    void changed();
    void busyChanged();

private:
    void setBusy(bool busy);

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    bool m_busy = false;
};

} // namespace tarnwick
