#pragma once

// Sets up the application object, the fonts and the main window, and runs the event loop.
int runTolvex(int argc, char *argv[]);
