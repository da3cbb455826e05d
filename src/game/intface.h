// The interface bar below the map view.
#pragma once

namespace drovane {

int intface_init();
void intface_reset();
void intface_exit();
void intface_show();

} // namespace drovane
