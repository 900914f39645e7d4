#pragma once
// The settings page's view-model: what the entries show, from the settings and sign-in holders
// of the root container, and the page's actions (library-folder change with its import offer,
// home country, units, theme, map tiles, clearing the log, the legal pages, deleting the account,
// signing out). Made without a root container it shows the defaults and does nothing.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

struct SettingsState;

class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString libraryFolderText READ libraryFolderText NOTIFY settingsChanged)
    Q_PROPERTY(QString homeCountry READ homeCountry NOTIFY settingsChanged)
    Q_PROPERTY(QString homeCountryName READ homeCountryName NOTIFY settingsChanged)
    Q_PROPERTY(bool imperial READ imperial NOTIFY settingsChanged)
    Q_PROPERTY(QString unitsText READ unitsText NOTIFY settingsChanged)
    // 0 system, 1 light, 2 dark: the drop-down's items in order.
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString themeText READ themeText NOTIFY settingsChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY authChanged)
    // "Signed in as <name>", or empty without a display name.
    Q_PROPERTY(QString signOutSubtitle READ signOutSubtitle NOTIFY authChanged)
    // True while the account deletion waits for the web service (it has no time limit).
    Q_PROPERTY(bool deletingAccount READ deletingAccount NOTIFY deletingAccountChanged)
public:
    explicit SettingsScreenModel(QObject* parent = nullptr);
    ~SettingsScreenModel() override;

    QString libraryFolderText() const;
    QString homeCountry() const;
    QString homeCountryName() const;
    bool imperial() const;
    QString unitsText() const;
    int themeIndex() const;
    QString themeText() const;
    bool mapTilesEnabled() const;
    bool signedIn() const;
    QString signOutSubtitle() const;
    bool deletingAccount() const { return m_deletingAccount; }

    // The import offer's dialog text for a number of images found.
    static QString importOfferText(qsizetype count);
    static QUrl privacyUrl();
    static QUrl termsUrl();

    // Each starts the action and returns; the task versions are what they run (tests await them).
    Q_INVOKABLE void changeLibraryFolder();
    Q_INVOKABLE void changeHomeCountry();
    Q_INVOKABLE void setImperial(bool imperial);
    Q_INVOKABLE void setThemeIndex(int index);
    Q_INVOKABLE void setMapTilesEnabled(bool enabled);
    Q_INVOKABLE void clearAllData();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTermsOfService();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void signOut();

    QCoro::Task<void> changeLibraryFolderTask();
    QCoro::Task<void> changeHomeCountryTask();
    QCoro::Task<void> clearAllDataTask();
    QCoro::Task<void> openLegalPageTask(QUrl url);
    QCoro::Task<void> deleteAccountTask();
    QCoro::Task<void> signOutTask();
    // Not awaited by the folder change: the offer runs on after it.
    QCoro::Task<void> offerImportTask(QString folder);

signals:
    void settingsChanged();
    void authChanged();
    void deletingAccountChanged();

private:
    void leaveSignedOut();
    const SettingsState& settings() const;

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    bool m_deletingAccount = false;
};

} // namespace tarnwick
