#pragma once
// The map view's event stream: what happened (type) and what caused it (source). Screens act on
// exact pairs (the map screen's pause starts after the end events only), so the set is fixed.
// QML: `MapEvent.MoveEnd`, `MapEvent.Drag`.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

namespace MapEvent {
Q_NAMESPACE
QML_ELEMENT

enum Type {
        MoveStart,        // a drag, a multi-finger gesture or a double-tap drag begins
        Move,             // the camera moved (every source, the controller's moves too)
        MoveEnd,          // a drag, multi-finger gesture or double-tap drag ended
        RotateStart,
        Rotate,
        RotateEnd,
        DoubleTapZoomStart,
        DoubleTapZoomEnd,
        FlingStart,       // a fling animation begins after a drag
        FlingEnd,         // the fling animation ended (ran out or was stopped)
        FlingNotStarted,  // a drag ended too slowly to fling
        ScrollWheelZoom,  // one step of zooming with the wheel (no start or end event)
        Tap,
        LongPress,
        SecondaryTap,
        SizeChanged,
};
Q_ENUM_NS(Type)

enum Source {
        Drag,
        MultiFinger,      // pinch, two-finger rotation, trackpad gestures
        Fling,
        DoubleTap,
        DoubleTapDrag,
        ScrollWheel,
        Controller,       // MapController::move, fits, animated fits, the zoom buttons
        TapSource,
        LongPressSource,
        SecondaryTapSource,
        SizeChange,
};
Q_ENUM_NS(Source)

} // namespace MapEvent

} // namespace tarnwick
