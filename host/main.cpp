/*
 * Passes the command line to applicationMain and returns its exit code.
 */
#include "application_main.h"

int main(int argc, char** argv) { return tarnwick::host::applicationMain(argc, argv); }
