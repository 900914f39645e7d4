#pragma once
// The photo viewer's view state: which catch and which of its photos is shown, the texts over the
// photos (counter, dots, facts, date), the personal-best flag of the shown catch, the two settings
// it follows (unit system, map tiles) and the swipe hint that is shown once in the program's life.
// A list that is empty or an index outside it never fails: the viewer starts at the nearest catch.

#include "widgets/catch_value.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

// The catches as pages of the sideways pager.
class CatchPagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { CatchRole = Qt::UserRole + 1, IdRole, ImagePathsRole, PhotoCountRole };
    using QAbstractListModel::QAbstractListModel;
    void setCatches(QList<CatchPtr> catches);
    const QList<CatchPtr>& catches() const { return m_catches; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CatchPtr> m_catches;
};

class CatchGalleryScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList catches READ catches WRITE setCatches NOTIFY catchesChanged)
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY catchesChanged)
    Q_PROPERTY(CatchPagesModel* pages READ pages CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY catchesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(int photoIndex READ photoIndex WRITE setPhotoIndex NOTIFY photoIndexChanged)
    Q_PROPERTY(tarnwick::CatchValue current READ current NOTIFY currentChanged)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY currentChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY currentChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY photoIndexChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY photoIndexChanged)
    Q_PROPERTY(bool canGoDown READ canGoDown NOTIFY photoIndexChanged)
    Q_PROPERTY(bool showDots READ showDots NOTIFY catchesChanged)
    Q_PROPERTY(QString dotsText READ dotsText NOTIFY currentChanged)
    Q_PROPERTY(QString species READ species NOTIFY currentChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY currentChanged)
    Q_PROPERTY(QString weightText READ weightText NOTIFY factsChanged)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY factsChanged)
    Q_PROPERTY(QString methodText READ methodText NOTIFY currentChanged)
    Q_PROPERTY(QString photosText READ photosText NOTIFY currentChanged)
    Q_PROPERTY(QString description READ description NOTIFY currentChanged)
    Q_PROPERTY(QString coordinatesText READ coordinatesText NOTIFY currentChanged)
    Q_PROPERTY(bool personalBest READ personalBest NOTIFY personalBestChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesEnabledChanged)
    Q_PROPERTY(bool mapExpanded MEMBER m_mapExpanded NOTIFY mapExpandedChanged)
    Q_PROPERTY(bool showSwipeHint READ showSwipeHint NOTIFY showSwipeHintChanged)
public:
    explicit CatchGalleryScreenModel(QObject* parent = nullptr);
    ~CatchGalleryScreenModel() override;

    QVariantList catches() const { return catchValueList(m_pages.catches()); }
    void setCatches(const QVariantList& catches);
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index);
    CatchPagesModel* pages() { return &m_pages; }
    int count() const { return int(m_pages.catches().size()); }

    int currentIndex() const { return m_currentIndex; }
    // The catch change: the first photo of the new catch. Clamped into the list.
    void setCurrentIndex(int index);
    int photoIndex() const { return m_photoIndex; }
    void setPhotoIndex(int index);

    CatchValue current() const;
    int photoCount() const;
    QString titleText() const;
    QString counterText() const;
    bool canGoUp() const { return m_photoIndex > 0; }
    bool canGoDown() const { return m_photoIndex < photoCount() - 1; }
    bool showDots() const { return count() <= 7; }
    QString dotsText() const;
    QString species() const;
    QString dateText() const;
    QString weightText() const;
    QString lengthText() const;
    QString methodText() const;
    QString photosText() const;
    QString description() const;
    QString coordinatesText() const;
    bool personalBest() const;
    bool mapTilesEnabled() const;
    bool showSwipeHint() const { return m_showSwipeHint; }

    // After the first frame: shows the swipe hint when it was never seen and the catch shown has
    // several photos, and stores it as seen once the settings are loaded.
    Q_INVOKABLE void maybeShowSwipeHint();
    // The hint's animation ended.
    Q_INVOKABLE void swipeHintFinished();

signals:
    void catchesChanged();
    void currentChanged();
    void photoIndexChanged();
    void factsChanged();
    void personalBestChanged();
    void mapTilesEnabledChanged();
    void mapExpandedChanged();
    void showSwipeHintChanged();

private:
    void watchBest();

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    struct BestWatch;
    std::unique_ptr<BestWatch> m_best;
    CatchPagesModel m_pages;
    int m_initialIndex = 0;
    int m_currentIndex = 0;
    int m_photoIndex = 0;
    bool m_mapExpanded = false;
    bool m_showSwipeHint = false;
    bool m_hintChecked = false;
};

} // namespace tarnwick
