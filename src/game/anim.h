// Animation sequences, their playback and the player's idle moves.
#pragma once

namespace drovane {

struct Object;

// Ends every running animation sequence.
void anim_stop();
// Ends the first sequence the object takes part in; -1 for null.
int register_clear(Object* object);
// Stands the critter still with the given rotation and art.
void dude_stand(Object* critter, int rotation, int fid);
// Background processes: advance playbacks, make idle critters fidget.
void object_animate();
void dude_fidget();

} // namespace drovane
