#include "web/page.h"

#include <emscripten.h>

namespace tob::page {

void persistStore() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.persist();
    });
}

void showEnded() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.ended();
    });
}

void titleShown() {
    EM_ASM({
        if (Module.tobrennaPage) Module.tobrennaPage.titleShown();
    });
}

}  // namespace tob::page
