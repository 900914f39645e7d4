#pragma once
// The first-run wizard's view state: welcome, home country, library folder; finishing stores the
// country and the folder through the settings holder and offers to import the photos already in
// the folder.

#include "ui/window_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// What the wizard needs of the application state: the settings holder and the sync holder of
// the root container. Both outlive the wizard, so a sync started through them keeps running after
// the wizard is gone.
class SetupSettings {
public:
    virtual ~SetupSettings() = default;
    virtual QString homeCountry() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    // Called whenever the settings change (the model re-reads lastError).
    virtual void setChangedCallback(std::function<void()> callback) = 0;
    virtual QCoro::Task<void> setHomeCountry(QString code) = 0;
    virtual QCoro::Task<void> setLibraryRootPath(QString path) = 0;
    virtual void clearError() = 0;
    // Starts the folder sync of `folder` without awaiting it.
    virtual void startSync(QString folder) = 0;
};

using SetupSettingsFactory = std::function<std::shared_ptr<SetupSettings>()>;
// How a wizard made by QML reaches the application state; tests install fakes.
void setSetupSettingsFactory(SetupSettingsFactory factory);

class SetupScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepIndexChanged)
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)
    Q_PROPERTY(QString defaultFolder READ defaultFolderText NOTIFY foldersChanged)
    Q_PROPERTY(QString chosenFolder READ chosenFolderText NOTIFY foldersChanged)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY foldersChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canAdvance READ canAdvance NOTIFY canAdvanceChanged)
    Q_PROPERTY(bool isDefaultLocation READ isDefaultLocation NOTIFY foldersChanged)
    Q_PROPERTY(bool showUseDefault READ showUseDefault NOTIFY foldersChanged)
    Q_PROPERTY(QString displayPath READ displayPath NOTIFY foldersChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    static constexpr int kStepCount = 3;

    explicit SetupScreenModel(QObject* parent = nullptr);
    // With the given settings (tests); null leaves the wizard without application state.
    SetupScreenModel(std::shared_ptr<SetupSettings> settings, QObject* parent = nullptr);
    ~SetupScreenModel() override;

    int stepIndex() const { return m_stepIndex; }
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code);
    const std::optional<QString>& defaultFolder() const { return m_defaultFolder; }
    const std::optional<QString>& chosenFolder() const { return m_chosenFolder; }
    QString defaultFolderText() const { return m_defaultFolder.value_or(QString()); }
    QString chosenFolderText() const { return m_chosenFolder.value_or(QString()); }
    bool lookingUp() const { return m_lookingUp; }
    bool busy() const { return m_busy; }
    bool canAdvance() const;
    bool isDefaultLocation() const { return m_chosenFolder == m_defaultFolder; }
    bool showUseDefault() const { return m_defaultFolder.has_value() && m_chosenFolder != m_defaultFolder; }
    QString displayPath() const;
    QString lastErrorText() const;

    // The application folder inside a library folder: the folder, the platform's separator, "Tarnwick".
    static QString displayLibraryPath(const QString& folder);
    // The .jpg/.jpeg/.png files directly in the folder; none when it does not exist or cannot be listed.
    static std::optional<QStringList> findImages(const QString& folder);
    static QString importOfferText(qsizetype count);
    // The "Import photos?" dialog the wizard and the settings page offer for a folder's photos.
    static ConfirmRequest importOfferRequest(QString text, QString key);

    Q_INVOKABLE void goToStep(int target);
    Q_INVOKABLE void handleNextPressed();
    // A back request of the window: true when the wizard took it (stepped back instead of leaving).
    Q_INVOKABLE bool handleBackRequest();
    Q_INVOKABLE void pickCustomFolder();
    Q_INVOKABLE void useDefaultFolder();
    Q_INVOKABLE void dismissError();

    QCoro::Task<void> finish();
    QCoro::Task<void> initDefaultPath();
    QCoro::Task<void> pickCustomFolderTask();

Q_SIGNALS:
    void stepIndexChanged();
    void countryCodeChanged();
    void foldersChanged();
    void busyChanged();
    void canAdvanceChanged();
    void lastErrorChanged();

private:
    void setChosenFolder(const std::optional<QString>& folder);
    void setBusy(bool busy);
    static QCoro::Task<void> maybeOfferImport(std::shared_ptr<SetupSettings> settings, QString folder);

    std::shared_ptr<SetupSettings> m_settings;
    int m_stepIndex = 0;
    QString m_countryCode = QStringLiteral("IE");
    std::optional<QString> m_defaultFolder;
    std::optional<QString> m_chosenFolder;
    bool m_lookingUp = true;
    bool m_busy = false;
};

} // namespace tarnwick
