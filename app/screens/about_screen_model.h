#pragma once
// What the About page shows of the program itself: the version and build the program was built
// as, the same ones its requests to the web service name.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class AboutScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString build READ build CONSTANT)
public:
    explicit AboutScreenModel(QObject* parent = nullptr);

    QString version() const;
    QString build() const;
};

} // namespace tarnwick
