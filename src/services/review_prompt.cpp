/*
 * Answers the review prompt: agreeing disarms the exit before the store opens and saves a 2, while
 * postponing restarts the countdown.
 */
#include "services/review_prompt.h"

namespace tob {

void ReviewPrompt::ratenow(rt::Event&) {
    exit_.disarm();
    links_.open(settings_.MAKER_STORE_URL, "");
    screen_.hide("review");
    rategamenow = 2;
    progress_.storeNumber("storedrategamenow", rategamenow);
}

void ReviewPrompt::ratelater(rt::Event&) {
    screen_.hide("review");
    countdown_.start();
}

}  // namespace tob
