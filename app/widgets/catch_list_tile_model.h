#pragma once
// The catch row's view state: the weight and length in the angler's unit system and whether the
// catch is a personal best. It follows only the unit system and the catch's own best flag, so other
// setting changes leave the rows alone.

#include "widgets/catch_value.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

class CatchListTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::CatchValue catchItem READ catchItem WRITE setCatchItem NOTIFY catchItemChanged)
    Q_PROPERTY(QString weightText READ weightText NOTIFY textsChanged)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY textsChanged)
    Q_PROPERTY(bool personalBest READ personalBest NOTIFY personalBestChanged)
public:
    explicit CatchListTileModel(QObject* parent = nullptr);
    ~CatchListTileModel() override;

    CatchValue catchItem() const { return m_catch; }
    void setCatchItem(const CatchValue& value);
    // "" when the catch has none.
    QString weightText() const;
    QString lengthText() const;
    bool personalBest() const;

signals:
    void catchItemChanged();
    void textsChanged();
    void personalBestChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_units;
    struct BestWatch;
    std::unique_ptr<BestWatch> m_best;
    CatchValue m_catch;
};

// Pushes the photo viewer on the catches at the index, moved to the nearest valid catch (a catch
// deleted meanwhile gives -1); pushes nothing for an empty list. False when nothing was pushed.
bool openCatchGallery(const QList<CatchPtr>& catches, int initialIndex);

// The same for QML: `CatchGallery.open(catches, index)` with a list of catch values.
class CatchGallery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CatchGallery(QObject* parent = nullptr) : QObject(parent) {}
    static constexpr const char* kPage = "qrc:/Tarnwick/screens/CatchGalleryScreen.qml";
    Q_INVOKABLE bool open(const QVariantList& catches, int initialIndex) const;
    // The index the viewer opens at: clamped into the list; -1 for an empty list.
    static int clampedStart(int count, int initialIndex);
    Q_INVOKABLE int startIndex(int count, int initialIndex) const { return clampedStart(count, initialIndex); }
};

} // namespace tarnwick
