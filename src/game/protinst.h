// Behaviour of object instances: using, picking up, doors and locks.
#pragma once

namespace drovane {

// Frees every jammed lock of the map.
void obj_unjam_all_locks();

} // namespace drovane
