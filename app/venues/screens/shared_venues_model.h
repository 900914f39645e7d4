#pragma once
// The view-model of the catalogue tab: the catalogue search holders (kept for the run, so leaving
// the tab keeps the search), the state of the current page of results and the page bar.

#include "core/state/watched_value.h"
#include "venues/services/venue_api_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

class SharedVenuesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" or "results".
    Q_PROPERTY(QString status READ status NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY resultsChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY resultsChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY pageTextChanged)
    Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY typeFilterChanged)
    // The search text the current results are for.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
public:
    explicit SharedVenuesModel(QObject* parent = nullptr);
    ~SharedVenuesModel() override;

    QString status() const;
    QVariantList results() const;
    QString totalText() const;
    int totalPages() const;
    int page() const;
    QString pageText() const;
    QString typeFilter() const;
    QString searchText() const;

    // The field's text exactly as typed, back to the first page.
    Q_INVOKABLE void submit(const QString& text);
    Q_INVOKABLE void clear();
    // "" for all; the chosen type again clears it. Back to the first page.
    Q_INVOKABLE void chooseType(const QString& typeName);
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openVenue(int index);

signals:
    void resultsChanged();
    void pageChanged();
    void pageTextChanged();
    void typeFilterChanged();
    void searchTextChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tarnwick
