#pragma once
// A small real journal for the view tests, reachable from QML as the singleton JournalFixture of
// the module "TarnwickTest": a temporary library with the journal database, a root container set
// as the application's, a fixed "now", and helpers that store catches, trips and pending photos
// through the real holders.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace tarnwick {

class ProviderContainer;
class TempLibrary;

class JournalFixture : public QObject {
    Q_OBJECT
public:
    explicit JournalFixture(QObject* parent = nullptr);
    ~JournalFixture() override;

    // A fresh library and container; "now" fixed at the local time given ("2024-05-10T12:00").
    Q_INVOKABLE void open(const QString& now);
    Q_INVOKABLE void close();

    // Local times as "2024-05-01T09:00"; a weight or length of 0 is none; a photo name writes a
    // small JPEG of that colour into the library and gives the catch that photo.
    Q_INVOKABLE void addCatch(const QString& id, const QString& date, const QString& species = {}, double weightGrams = 0,
                              double lengthMm = 0, const QString& photoColor = {});
    Q_INVOKABLE void addTrip(const QString& id, const QString& date, const QString& venue = {}, int weatherCode = -1,
                             double lowCelsius = 0, double highCelsius = 0);
    Q_INVOKABLE void addPendingPhotos(int count);
    Q_INVOKABLE void setUnitSystem(const QString& name);
    // The catches the catch holder lists now.
    Q_INVOKABLE int catchCount() const;

private:
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<ProviderContainer> m_container;
    int m_photos = 0;
};

} // namespace tarnwick
