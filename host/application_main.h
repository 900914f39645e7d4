#pragma once

namespace tarnwick::host {

// Creates the application, loads the main interface (delegate and main window), starts App in
// the window and runs the event loop until the program quits. Gives the exit code.
int applicationMain(int argc, char** argv);

} // namespace tarnwick::host
