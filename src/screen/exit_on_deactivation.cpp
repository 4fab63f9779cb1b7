/*
 * Ends the app 1500 ms after a deactivation event, provided the handler is attached when that
 * event arrives. The attached handler is itself the armed state, so there is no separate flag that
 * could disagree with it, and each activation attaches it again once armOnActivation() has been
 * called.
 */
#include "screen/exit_on_deactivation.h"

namespace tob {

using namespace std::chrono_literals;

ExitOnDeactivation::~ExitOnDeactivation() {
    // The platform never calls back into a part that is gone.
    lifecycle_.activate.detach("activare");
    lifecycle_.deactivate.detach("deactivare");
}

void ExitOnDeactivation::arm() {
    lifecycle_.deactivate.attach("deactivare", [this](LifecycleEvent& e) { deactivare(e); });
}

void ExitOnDeactivation::disarm() { lifecycle_.deactivate.detach("deactivare"); }

bool ExitOnDeactivation::armed() const { return lifecycle_.deactivate.has("deactivare"); }

void ExitOnDeactivation::armOnActivation() {
    lifecycle_.activate.attach("activare", [this](LifecycleEvent& e) { activare(e); });
}

void ExitOnDeactivation::deactivare(LifecycleEvent&) {
    lifecycle_.setIdleMode(IdleMode::Normal);
    screen_.later(1500ms, [this] { lifecycle_.exitApp(); });
}

void ExitOnDeactivation::activare(LifecycleEvent&) { arm(); }

}  // namespace tob
