#pragma once
// Width classes of the window and the choices made by them. Pages adapt to the window's logical
// width: the shell picks bar or rail, grids pick their column count.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

enum class WindowSize { compact = 0, medium = 1, expanded = 2 };

// compact below 600, medium from 600 up to and including 840, expanded above 840. A width that is
// not a number counts as expanded (no size known yet: assume the roomy layout).
WindowSize windowSizeOf(double width);

// The count that belongs to the class.
int responsiveColumns(WindowSize size, int compact, int medium, int expanded);
int responsiveColumns(double width, int compact, int medium, int expanded);

// "WindowSize.compact", "WindowSize.medium", "WindowSize.expanded".
QString toString(WindowSize size);

// The same rules for QML: `WindowSize.of(Window.width) === WindowSize.Compact`. QML enum values
// must start with a capital letter; their numbers equal the C++ enum's.
class WindowSizeRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowSize)
    QML_SINGLETON

public:
    enum Class { Compact = 0, Medium = 1, Expanded = 2 };
    Q_ENUM(Class)

    explicit WindowSizeRules(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE int of(qreal width) const;
    Q_INVOKABLE int responsiveColumns(qreal width, int compact, int medium, int expanded) const;
    Q_INVOKABLE QString name(int windowSize) const;
};

} // namespace tarnwick
