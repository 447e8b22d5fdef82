#pragma once
// What every Kelvara process with a QApplication sets up first, the
// application itself and the tests alike.

// Names the application for its stored settings and folders, pins the C
// library's number locale, loads the bundled resources and installs the
// focused-wheel filter; call right after constructing QApplication.
void configureKelvaraApplication();
