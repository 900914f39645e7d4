#pragma once
// The countries the setup wizard offers: every configured country, sorted by name, filtered by a
// case-insensitive search of the names. With everyCountry (the settings' country picker) the
// list is allCountries: the configured ones and the built-in pairs without configuration.

#include "constants/country_config.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class CountryStepModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedCode READ selectedCode WRITE setSelectedCode NOTIFY selectedCodeChanged)
    Q_PROPERTY(bool everyCountry READ everyCountry WRITE setEveryCountry NOTIFY everyCountryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY searchTextChanged)
    // The row of the selected code in the filtered list, -1 when it is not listed.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, SelectedRole };

    explicit CountryStepModel(QObject* parent = nullptr);

    // The (code, name) pairs of the configured countries, sorted by name in code-unit order.
    static QList<CountryEntry> supportedCountries();
    // The pairs whose lower-cased name contains the lower-cased search; all of them for "".
    static QList<CountryEntry> filter(const QList<CountryEntry>& countries, const QString& search);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString selectedCode() const { return m_selectedCode; }
    void setSelectedCode(const QString& code);
    bool everyCountry() const { return m_everyCountry; }
    void setEveryCountry(bool every);
    int count() const { return int(m_rows.size()); }
    QString noMatchText() const;
    int selectedIndex() const;
    // The code of a row of the filtered list; "" outside it.
    Q_INVOKABLE QString codeAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void searchTextChanged();
    void selectedCodeChanged();
    void countChanged();
    void everyCountryChanged();
    void selectedIndexChanged();

private:
    void refresh();

    QString m_searchText;
    QString m_selectedCode;
    bool m_everyCountry = false;
    QList<CountryEntry> m_rows;
};

} // namespace tarnwick
