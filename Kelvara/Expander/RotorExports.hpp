#pragma once
// Saving the 3-D rotor of an expander design: a rendered picture (PNG), solid
// bodies for CAD (STEP) and a triangle mesh for 3-D printing and mesh tools
// (STL). Each asks the user where to save, writes the file whole or not at
// all, and returns the message for the page's message line when the write
// failed. A design without a rotor, or a cancelled dialog, writes nothing and
// says nothing.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

#include <optional>

class QWidget;

std::optional<QString> exportRotorPNG(const TurbineDesign& design, QWidget* parent);
std::optional<QString> exportRotorSTEP(const TurbineDesign& design, QWidget* parent);
std::optional<QString> exportRotorSTL(const TurbineDesign& design, QWidget* parent);

// "Brenmoor Kelvara " + the kind's label + " rotor, mm".
QString rotorStlHeader(const TurbineDesign& design);
