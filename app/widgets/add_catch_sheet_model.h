#pragma once
// The add-catch sheet's view state: the picked position and the photo's date as the sheet writes
// them, and the venue suggestion: the nearest library venue (hidden ones too) whose boundary holds
// the position or that lies within 10 km. The suggestion only informs; nothing of it is saved.
// Before the sheet closes, the entered values meet the journal's own checks, so a value the
// journal would refuse keeps the sheet open with the reason under its field.

#include "models/exif_data.h"
#include "widgets/catch_input.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

struct Venue;

class AddCatchSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY positionChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY positionChanged)
    // The capture time as ISO-8601 text ("" for none), as the sheet's opener passes it.
    Q_PROPERTY(QString dateTime READ dateTime WRITE setDateTime NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY positionChanged)
    Q_PROPERTY(bool venueMatched READ venueMatched NOTIFY suggestionChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY suggestionChanged)
    Q_PROPERTY(QString venueIcon READ venueIcon NOTIFY suggestionChanged)
    Q_PROPERTY(QString venueDistanceText READ venueDistanceText NOTIFY suggestionChanged)
    // Why the journal would refuse the entered values, per field; "" when it would not.
    Q_PROPERTY(QString weightError READ weightError NOTIFY errorsChanged)
    Q_PROPERTY(QString lengthError READ lengthError NOTIFY errorsChanged)
    Q_PROPERTY(QString positionError READ positionError NOTIFY errorsChanged)
public:
    explicit AddCatchSheetModel(QObject* parent = nullptr);
    ~AddCatchSheetModel() override;

    double latitude() const { return m_latitude; }
    void setLatitude(double value);
    double longitude() const { return m_longitude; }
    void setLongitude(double value);
    QString dateTime() const { return m_dateTime; }
    void setDateTime(const QString& iso);

    QString positionText() const { return formatPosition(m_latitude, m_longitude); }
    QString dateText() const;
    bool venueMatched() const { return m_suggestion.has_value(); }
    QString venueName() const;
    QString venueIcon() const;
    QString venueDistanceText() const;
    QString weightError() const { return m_weightError; }
    QString lengthError() const { return m_lengthError; }
    QString positionError() const { return m_positionError; }

    // True when the journal takes a catch of these values at the sheet's position; otherwise the
    // errors say why and the sheet stays open. `input` is the form's CatchInput map.
    Q_INVOKABLE bool accepts(const QVariant& input);
    bool accepts(const CatchInput& input);

    // "33.8688°S, 151.2093°E": each coordinate's absolute value with four decimals and its
    // hemisphere (N/E for 0 and above).
    static QString formatPosition(double latitude, double longitude);
    // "inside boundary" below 0.1 km, else "3.0 km away".
    static QString distanceText(double km);

signals:
    void positionChanged();
    void suggestionChanged();
    void errorsChanged();

private:
    void refreshSuggestion();
    void setErrors(QString weight, QString length, QString position);

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    QString m_dateTime;
    QString m_weightError, m_lengthError, m_positionError;
    struct Suggestion {
        QString name;
        QString icon;
        double distanceKm = 0.0;
    };
    std::optional<Suggestion> m_suggestion;
};

// Opens the add-catch sheet for a placed pending photo; gives the entered values, or none when the
// sheet was dismissed.
QCoro::Task<std::optional<CatchInput>> showAddCatchSheet(ExifData exif, QString imagePath);

} // namespace tarnwick
