#pragma once
// What the machine design pages (compressor, expander) do alike around their
// page model: the state the results area shows, the message line and the rule
// run when the page comes into view. Written over any model with design(),
// running(), errorMessage(), runDesign(), takeDuty(results) and
// dutyNotice(results), and any cycle model with results().
#include "Kelvara/Common/DutyNotice.hpp"
#include "Kelvara/Common/PageFrame.hpp"

#include <QString>

namespace DesignPage {

// What the results area shows besides the message line.
enum class State { designed, designing, empty, failed };

template <class Model>
State state(const Model& model)
{
    if (model.design()) return State::designed;
    if (model.running()) return State::designing;
    if (!model.errorMessage()) return State::empty;
    return State::failed;
}

// The model's failure; else a duty that is not the cycle's, with a button
// that takes the cycle's; else nothing.
template <class Model, class Cycle>
void showMessage(PageFrame& frame, Model& model, const Cycle& cycle)
{
    if (const auto& message = model.errorMessage()) {
        frame.setMessage(*message);
    } else if (const auto notice = model.dutyNotice(cycle.results())) {
        frame.setMessage(*notice, DutyNotice::takeDutyText, [&model, &cycle] { model.takeDuty(cycle.results()); });
    } else {
        frame.setMessage(QString());
    }
}

// Run each time the page comes into view: a page without a design designs,
// the cycle's duty when a cycle is solved. After a failed design the inputs
// on screen are the user's: they are designed as they stand rather than
// replaced with the cycle's duty.
template <class Model, class Cycle>
void applyDutyRule(Model& model, const Cycle& cycle)
{
    if (model.design() || model.running()) return;
    if (!cycle.results() || model.errorMessage()) {
        model.runDesign();
        return;
    }
    model.takeDuty(cycle.results());
}

} // namespace DesignPage
