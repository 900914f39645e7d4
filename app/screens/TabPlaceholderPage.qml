import QtQuick
import Tarnwick

// A tab of the shell whose own page is not built yet: an empty page titled by its destination.
TopBarPage {
}
