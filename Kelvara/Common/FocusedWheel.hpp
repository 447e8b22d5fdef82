#pragma once
// Pickers and spin boxes take the scroll wheel only while they have the
// keyboard focus. Otherwise a wheel turn meant to scroll a form would change
// whichever picker passes under the pointer (a layout from Recuperated to
// Recompression, say); unfocused, the turn goes on to the form's scroll area.
// A click or Tab still focuses them; the wheel no longer does.
//
// One filter on the application covers every page, also the parts made
// later (tabs built when first shown, pop-up forms).
namespace FocusedWheel {

// Installs the filter on the running application once; later calls do nothing.
void install();

} // namespace FocusedWheel
