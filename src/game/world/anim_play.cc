// Animation playback: frame animations, walks and straight moves advanced one frame a pass.
// Up the layers: steps read critter state and combat and run script calls.
#include "game/world/anim_local.h"

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/base/config.h"
#include "game/rules/critter.h"
#include "game/base/game_config.h"
#include "game/base/game_bar.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/rules/protinst.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/input.h"

namespace drovane {

namespace {

// Pixel offset from a hex's centre to its neighbour's in each direction.
constexpr int off_tile[2][6] = {
    {16, 32, 16, -16, -32, -16},
    {-12, 0, 12, 12, 0, -12},
};

// Next free playback, not yet counted, or null when the table is full. The caller fills it and
// raises curr_sad itself, so one that fails before that just returns and the entry stays free.
AnimationPlayback* take_playback()
{
    return curr_sad < ANIMATION_SAD_LIST_CAPACITY ? &sad[curr_sad] : nullptr;
}

void join(Rect* into, const Rect& other)
{
    rect_min_bound(into, &other, into);
}

// A door a walking critter other than the player opens on its way.
bool walker_opens(Object* walker, Object* blocker)
{
    if (walker == obj_dude || fid_type(walker->fid) != OBJ_TYPE_CRITTER) {
        return false;
    }
    int body = critter_body_type(walker);
    // A critter whose body type is neither 0 nor 2 treats the door as an obstacle and looks for a
    // way round it.
    if (body != 0 && body != 2) {
        return false;
    }
    if (fid_type(blocker->fid) != OBJ_TYPE_SCENERY) {
        return false;
    }
    Proto* proto;
    if (proto_ptr(blocker->pid, &proto) == -1) {
        return false;
    }
    return proto->scenery.data.type == 0 && !obj_is_locked(blocker);
}

// One frame of a playback that has no path. Its position is a mark, not an index: 0 until the
// first tick, then ANIMATION_POSITION_START while it runs. Walks and straight moves do the
// reverse, beginning at that value and counting up from 0. The loop below relies on this to find
// the object's running frame animation without touching a walk already under way.
void frame_tick(int index)
{
    AnimationPlayback* p = &sad[index];
    Object* object = anim_playback_object(p);
    bool finished = false;

    if (p->position == 0) {
        // A new frame animation takes over from the object's running one.
        for (int i = 0; i < curr_sad; i++) {
            if (i != index && sad[i].obj == p->obj && sad[i].position == ANIMATION_POSITION_START) {
                anim_sad_finish(&sad[i]);
            }
        }
        // Finishing one runs its sequence's next steps, whose calls may destroy the object.
        object = anim_playback_object(p);
        if (object == nullptr) {
            p->position = ANIMATION_STEP_NONE;
            return;
        }
        p->position = ANIMATION_POSITION_START;
    }

    Rect dirty;
    obj_bound(object, &dirty);
    Rect touched;
    CacheEntry* handle;

    // Differing art means the animation has not been put on yet. The old art's offset is read
    // before the change and added to the new frame's own. Playback starts at frame 0, or in
    // reverse at the last one, 9 for art of 10 frames. An object that already wears the art skips
    // this and goes on from its present frame.
    if (object->fid != p->fid) {
        int shift_x = 0;
        int shift_y = 0;
        Art* current = art_ptr_lock(object->fid, &handle);
        if (current != nullptr) {
            art_frame_offset(current, object->rotation, &shift_x, &shift_y);
            art_ptr_unlock(handle);
        }
        touched = dirty;
        obj_change_fid(object, p->fid, &touched);
        join(&dirty, touched);
        Art* art = art_ptr_lock(p->fid, &handle);
        if (art != nullptr) {
            int frame = (p->flags & ANIM_SAD_REVERSE) != 0 ? art_frame_max_frame(art) - 1 : 0;
            touched = dirty;
            obj_set_frame(object, frame, &touched);
            join(&dirty, touched);
            int hot_x = 0;
            int hot_y = 0;
            art_frame_hot(art, frame, object->rotation, &hot_x, &hot_y);
            art_ptr_unlock(handle);
            touched = dirty;
            obj_offset(object, hot_x + shift_x, hot_y + shift_y, &touched);
            join(&dirty, touched);
        } else {
            touched = dirty;
            obj_set_frame(object, 0, &touched);
            join(&dirty, touched);
        }
    } else if ((p->flags & ANIM_SAD_REVERSE) != 0) {
        if ((p->flags & ANIM_SAD_FOREVER) != 0 || object->frame != 0) {
            // Going back undoes what going forward added: entering frame 5 forwards applies the
            // offset of frame 5, so leaving 5 for 4 subtracts that same offset. It must be read
            // before the frame is lowered.
            int hot_x = 0;
            int hot_y = 0;
            Art* art = art_ptr_lock(object->fid, &handle);
            if (art != nullptr) {
                art_frame_hot(art, object->frame, object->rotation, &hot_x, &hot_y);
                art_ptr_unlock(handle);
            }
            touched = dirty;
            obj_dec_frame(object, &touched);
            join(&dirty, touched);
            touched = dirty;
            obj_offset(object, -hot_x, -hot_y, &touched);
            join(&dirty, touched);
        } else {
            finished = true;
        }
    } else {
        Art* art = art_ptr_lock(object->fid, &handle);
        if (art != nullptr) {
            if ((p->flags & ANIM_SAD_FOREVER) == 0 && object->frame == art_frame_max_frame(art) - 1) {
                art_ptr_unlock(handle);
                finished = true;
                if ((p->flags & ANIM_SAD_HIDE_ON_END) != 0 && obj_turn_off(object, &touched) == 0) {
                    tile_refresh_rect(&touched, object->elevation);
                }
            } else {
                touched = dirty;
                obj_inc_frame(object, &touched);
                join(&dirty, touched);
                int hot_x = 0;
                int hot_y = 0;
                art_frame_hot(art, object->frame, object->rotation, &hot_x, &hot_y);
                art_ptr_unlock(handle);
                touched = dirty;
                obj_offset(object, hot_x, hot_y, &touched);
                join(&dirty, touched);
            }
        }
    }

    if (finished) {
        anim_sad_finish(p);
    } else {
        tile_refresh_rect(&dirty, map_elevation);
    }
}

// One tick of a straight move: one prepared node and, unless the art is to stay still, one frame.
// The first tick puts the art on and also takes node 0. The redraw comes before the finish,
// because the steps that follow may destroy the object.
void straight_tick(AnimationPlayback* p)
{
    Object* object = anim_playback_object(p);
    Rect dirty;
    obj_bound(object, &dirty);
    Rect touched = dirty;
    if (p->position == ANIMATION_POSITION_START) {
        obj_change_fid(object, p->fid, &touched);
        join(&dirty, touched);
        p->position = 0;
    }

    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return;
    }
    int frames = art_frame_max_frame(art);
    art_ptr_unlock(handle);

    if ((p->flags & ANIM_SAD_NO_ANIM) == 0) {
        if ((p->flags & ANIM_SAD_ANIMATE_WHILE_MOVING) == 0 || object->frame != frames - 1) {
            touched = dirty;
            obj_inc_frame(object, &touched);
            join(&dirty, touched);
        }
    }

    if (p->position < p->pathLength) {
        const StraightPathNode& node = p->nodes[p->position];
        touched = dirty;
        obj_move_to_tile(object, node.tile, node.elevation, &touched);
        join(&dirty, touched);
        touched = dirty;
        obj_offset(object, node.x, node.y, &touched);
        join(&dirty, touched);
        p->position++;
    }

    // With ANIM_SAD_ANIMATE_WHILE_MOVING both the path and the art have to be done. Starting from
    // frame 0, a path of 3 nodes with art of 8 frames arrives on the third tick, then waits at its
    // last node until frame 7 on the seventh.
    bool finished = p->position == p->pathLength
        && ((p->flags & ANIM_SAD_ANIMATE_WHILE_MOVING) == 0 || object->frame == frames - 1);
    tile_refresh_rect(&dirty, object->elevation);
    if (finished) {
        anim_sad_finish(p);
    }
}

// Back on its hex's centre at the first frame, facing the path's first direction.
void walk_restart(Object* walker, int direction, Rect* dirty)
{
    Rect touched = *dirty;
    obj_move_to_tile(walker, walker->tile, walker->elevation, &touched);
    join(dirty, touched);
    touched = *dirty;
    obj_set_frame(walker, 0, &touched);
    join(dirty, touched);
    touched = *dirty;
    obj_set_rotation(walker, direction, &touched);
    join(dirty, touched);
}

// One tick of a walk. The art's own frame offsets carry the walker in pixels; when they add up to
// the distance of the next hex, the walker changes hex and position moves on to the next
// direction. A blocked way is searched again, and in combat a critter pays for the hex it enters.
void walk_tick(AnimationPlayback* p)
{
    Object* walker = anim_playback_object(p);
    int start_tile = walker->tile;
    bool finished = false;

    Rect dirty;
    obj_bound(walker, &dirty);
    Rect touched;

    if (p->position == ANIMATION_POSITION_START) {
        // Facing comes first, because anim_object_fid builds the art for the rotation the walker
        // has at that moment.
        walk_restart(walker, p->directions[0], &dirty);
        touched = dirty;
        obj_change_fid(walker, anim_object_fid(walker, p->anim), &touched);
        join(&dirty, touched);
        p->position = 0;
    } else {
        touched = dirty;
        obj_inc_frame(walker, &touched);
        join(&dirty, touched);
    }

    CacheEntry* handle;
    Art* art = art_ptr_lock(walker->fid, &handle);
    if (art != nullptr) {
        int hot_x = 0;
        int hot_y = 0;
        art_frame_hot(art, walker->frame, walker->rotation, &hot_x, &hot_y);
        art_ptr_unlock(handle);
        touched = dirty;
        obj_offset(walker, hot_x, hot_y, &touched);
        join(&dirty, touched);
    }

    int direction = p->directions[p->position];
    int ox = off_tile[0][direction];
    int oy = off_tile[1][direction];
    // Reaching the neighbour's offset on either axis is enough. For direction 0, at 16 and -12, an
    // x of 16 or a y of -12 will do; for direction 1, at 32 and 0, x alone decides, since a zero
    // offset passes neither sign test.
    bool ready = (ox > 0 && walker->x >= ox) || (ox < 0 && walker->x <= ox) || (oy > 0 && walker->y >= oy)
        || (oy < 0 && walker->y <= oy);

    if (ready) {
        int next = tile_num_in_direction(walker->tile, direction, 1);
        Object* blocker = obj_blocking_at(walker, next, walker->elevation);
        bool step = blocker == nullptr;
        if (blocker != nullptr && walker_opens(walker, blocker)) {
            // The door's use procedure may destroy the walker, whose walk then ends with it.
            ObjectHandle self = obj_handle(walker);
            obj_use_door(walker, blocker, 0);
            if (obj_from_handle(self) == nullptr)
                return;
            step = true;
        }

        if (!step) {
            // Blocked on the way: look for another way unless the goal itself is taken.
            int length = 0;
            if (obj_blocking_at(walker, p->destTile, walker->elevation) == nullptr) {
                length = make_path_func(walker, walker->tile, p->destTile, p->directions, 0, obj_blocking_at);
            }
            if (length == 0) {
                p->pathLength = 0;
                finished = true;
            } else {
                walk_restart(walker, p->directions[0], &dirty);
                p->pathLength = length;
                p->position = 0;
            }
        } else if (next != -1) {
            // Pixels beyond the neighbour's centre are kept for the next hex: at x 35 in direction
            // 1, 3 are left over. Moving to the hex drops the offset, so they are put back below,
            // unless the walk ends, which leaves the walker on the centre.
            int carry_x = walker->x - ox;
            int carry_y = walker->y - oy;
            touched = dirty;
            obj_move_to_tile(walker, next, walker->elevation, &touched);
            join(&dirty, touched);

            if (combat_running() && fid_type(walker->fid) == OBJ_TYPE_CRITTER) {
                int cost = critter_compute_ap_from_distance(walker, 1);
                int& ap = walker->data.critter.combat.ap;
                // Free movement is used up before action points. A hex costing 2 with 1 free and 5
                // points leaves 0 free and 4 points; one costing 1 with 3 free leaves 2 free and
                // the points untouched. The cost cannot push the points below 0.
                if (cost > combat_free_move) {
                    cost -= combat_free_move;
                    combat_free_move = 0;
                    ap = cost > ap ? 0 : ap - cost;
                } else {
                    combat_free_move -= cost;
                }
                if (walker == obj_dude) {
                    game_bar_update_move_points(ap + combat_free_move);
                }
                p->position++;
                if (ap + combat_free_move < 1) {
                    finished = true;
                }
            } else {
                p->position++;
            }

            if (!finished && p->position >= p->pathLength) {
                finished = true;
            }
            if (!finished) {
                touched = dirty;
                obj_set_rotation(walker, p->directions[p->position], &touched);
                join(&dirty, touched);
                touched = dirty;
                obj_offset(walker, carry_x, carry_y, &touched);
                join(&dirty, touched);
            }
        }
    }

    tile_refresh_rect(&dirty, walker->elevation);
    if (finished) {
        // The walk's end runs the sequence's next steps, whose calls may destroy the walker.
        ObjectHandle self = obj_handle(walker);
        anim_sad_finish(p);
        walker = obj_from_handle(self);
        if (walker == nullptr) {
            return;
        }
    }
    // Spatial scripts are checked after a change of hex, not on ticks that just shift pixels. This
    // comes last and uses the walker looked up again, since the finished walk may have run other
    // steps.
    if (walker->tile != start_tile) {
        scr_chk_spatials_in(walker, walker->tile, walker->elevation);
    }
}

// A straight playback of the prepared nodes; -1 (nothing taken) when there are none.
int start_straight(AnimationPlayback* p, Object* object, int anim, int slot, int flags)
{
    p->flags = flags | ANIM_SAD_STRAIGHT;
    if (anim == -1) {
        p->fid = object->fid;
        p->flags |= ANIM_SAD_NO_ANIM;
    } else {
        p->fid = anim_object_fid(object, anim);
    }
    p->obj = obj_handle(object);
    p->anim = anim;
    p->position = ANIMATION_POSITION_START;
    p->lastTick = 0;
    p->tpf = compute_tpf(object, p->fid);
    p->slot = slot;
    p->destTile = -1;
    if (p->pathLength <= 0) {
        p->position = ANIMATION_STEP_NONE;
        return -1;
    }
    curr_sad++;
    return 0;
}

// A step finished outside a playback counts towards its sequence (slot -1: none), which ends with its last.
void count_completed(int slot)
{
    if (slot != -1) {
        AnimationSequence* seq = &anim_set[slot];
        if (seq->currentStep != ANIMATION_STEP_NONE && ++seq->completed == seq->count) {
            anim_set_end(slot);
        }
    }
}

} // namespace

void anim_sad_finish(AnimationPlayback* playback)
{
    if (playback->position == ANIMATION_STEP_NONE) {
        return;
    }
    // Marked before the step is completed: that may run other steps which come back to this
    // playback, and the test above then turns them away, so the step counts once. The entry stays
    // in place until object_animate packs the list.
    playback->position = ANIMATION_STEP_NONE;
    anim_step_completed(playback->slot);
}

int compute_tpf(Object* object, int fid)
{
    int fps = 10;
    CacheEntry* handle;
    Art* art = art_ptr_lock(fid, &handle);
    if (art != nullptr) {
        fps = art_frame_fps(art);
        art_ptr_unlock(handle);
    }
    // The combat speed setting affects art with anim code 1, and for the player just when
    // player_speedup is 1. A rate of 10 with a setting of 5 gives 15 frames a second, and 1000 /
    // 15 makes 66 milliseconds.
    if (combat_running() && fid_anim_code(fid) == 1) {
        int speedup = 0;
        config_get_value(&game_config, "preferences", "player_speedup", &speedup);
        if (object != obj_dude || speedup == 1) {
            int combat_speed = 0;
            config_get_value(&game_config, "preferences", "combat_speed", &combat_speed);
            fps += combat_speed;
        }
    }
    // A negative speed setting must not reach the division.
    if (fps < 1) {
        fps = 1;
    }
    return 1000 / fps;
}

int anim_animate(Object* object, int anim, int slot, int flags)
{
    AnimationPlayback* p = take_playback();
    if (p == nullptr || object == nullptr) {
        return -1;
    }
    int weapon = fid_weapon_code(object->fid);
    // For anim 38 the flags argument carries a weapon code instead, so it is moved over and the
    // playback gets no flags. Other animations keep the weapon code of the present art.
    if (anim == 38) {
        weapon = flags;
        flags = 0;
    }
    int fid = anim_object_fid(object, anim, weapon);
    if (!art_exists(fid)) {
        return -1;
    }
    p->flags = flags;
    p->obj = obj_handle(object);
    p->fid = fid;
    p->anim = anim;
    p->lastTick = 0;
    p->tpf = compute_tpf(object, fid);
    p->slot = slot;
    // A path length of 0 makes object_animate treat the entry as a frame animation, and position 0
    // tells frame_tick that it is new.
    p->pathLength = 0;
    p->position = 0;
    p->destTile = -1;
    curr_sad++;
    return 0;
}

int anim_start_walk(int slot, AnimationStep* step)
{
    AnimationPlayback* p = take_playback();
    Object* object = anim_arg_object(step->object);
    if (p == nullptr || object == nullptr) {
        return -1;
    }
    Object* target = step->kind == ANIM_KIND_MOVE_TO_OBJECT ? anim_arg_object(step->target) : nullptr;
    int destination = target != nullptr ? target->tile : step->value;

    p->flags = 0;
    p->obj = obj_handle(object);
    p->position = ANIMATION_POSITION_START;
    p->fid = anim_object_fid(object, step->anim);
    p->lastTick = 0;
    p->tpf = compute_tpf(object, p->fid);
    p->slot = slot;
    p->anim = step->anim;
    p->destTile = destination;

    // The target's own hex must not count as blocked while the way to it is searched.
    bool was_hidden = target != nullptr && (target->flags & OBJECT_HIDDEN) != 0;
    if (target != nullptr) {
        target->flags |= OBJECT_HIDDEN;
    }
    p->pathLength = make_path_func(object, object->tile, destination, p->directions, 0, obj_blocking_at);
    if (target != nullptr && !was_hidden) {
        target->flags &= ~OBJECT_HIDDEN;
    }
    // With no way there the entry has not been counted yet, so the next playback can take it.
    if (p->pathLength == 0) {
        return -1;
    }
    curr_sad++;

    if (target != nullptr) {
        // The path leads onto the target's own hex, so the walk stops one short of it, or two for
        // a multihex target: a path of 5 becomes 3. The walk to a plain destination that is
        // occupied also stops one short.
        p->pathLength -= (target->flags & OBJECT_MULTIHEX) != 0 ? 2 : 1;
    } else if (obj_blocking_at(object, destination, step->elevation) != nullptr) {
        p->pathLength -= 1;
    }
    if (p->pathLength <= 0) {
        p->pathLength = 0;
        // Already close enough. The entry was counted above, so it is marked finished for
        // object_animate to drop, and the step is reported as completed at once.
        p->position = ANIMATION_STEP_NONE;
        return 0;
    }
    // Follows the shortened path to the hex where it ends, which walk_tick heads for when it has
    // to search again. This comes before the action-point limit, so under a limit destTile can lie
    // beyond the last hex walked.
    int end = object->tile;
    for (int i = 0; i < p->pathLength; i++) {
        end = tile_num_in_direction(end, p->directions[i], 1);
    }
    p->destTile = end;
    if (step->extra != -1 && step->extra < p->pathLength) {
        p->pathLength = step->extra;
    }
    return 1;
}

int anim_move_straight_to_tile(Object* object, int tile, int /*elevation*/, int anim, int slot, int flags)
{
    AnimationPlayback* p = take_playback();
    if (p == nullptr || object == nullptr) {
        return -1;
    }
    // The object's present art decides the spacing, not the anim asked for: 32 for anything but a
    // critter, 4 for a critter, or 16 when its art has anim code 2.
    int spacing = 32;
    if (fid_type(object->fid) == OBJ_TYPE_CRITTER) {
        spacing = fid_anim_code(object->fid) == 2 ? 16 : 4;
    }
    p->pathLength = make_straight_path_func(object, object->tile, tile, p->nodes, nullptr, spacing, obj_blocking_at);
    return start_straight(p, object, anim, slot, flags);
}

int anim_move_on_stairs(Object* object, int tile, int elevation, int anim, int slot)
{
    AnimationPlayback* p = take_playback();
    if (p == nullptr || object == nullptr) {
        return -1;
    }
    int from_x;
    int from_y;
    int to_x;
    int to_y;
    if (tile_coord(object->tile, &from_x, &from_y, object->elevation) == -1 || tile_coord(tile, &to_x, &to_y, elevation) == -1) {
        return -1;
    }
    PixelLine line = pixel_line(from_x + 16, from_y + 8, to_x + 16, to_y + 8);
    int lower = object->elevation < elevation ? object->elevation : elevation;

    int count = 0;
    int points = 0;
    // Turns the line's present point into a node: the hex under it on the lower elevation and the
    // offset from that hex's centre. It returns false when the nodes are full, which refuses the
    // whole move instead of cutting it short.
    auto record = [&]() {
        if (count == STRAIGHT_PATH_MAX_NODES) {
            return false;
        }
        int at = tile_num(line.x, line.y, lower);
        int tx = 0;
        int ty = 0;
        tile_coord(at, &tx, &ty, lower);
        p->nodes[count++] = StraightPathNode{at, lower, line.x - (tx + 16), line.y - (ty + 8)};
        return true;
    };
    // A node is taken at every sixteenth point, and a leftover end point gets one after the loop.
    // A line with major 40 has 41 points: nodes at i 15 and 31, then one for the remaining 9. With
    // major 31 the second node is already the end point.
    for (int i = 0; i <= line.major; i++) {
        points++;
        if (points == 16) {
            if (!record()) {
                p->pathLength = 0;
                return -1;
            }
            points = 0;
        }
        if (i == line.major) {
            break;
        }
        pixel_line_step(&line);
    }
    if (points != 0 && !record()) {
        p->pathLength = 0;
        return -1;
    }
    if (count > 0) {
        // The nodes lie on the lower elevation, and the last one gets the elevation asked for:
        // going from 0 to 1 changes elevation at the end, going from 1 to 0 at the first node.
        p->nodes[count - 1].elevation = elevation;
    }
    p->pathLength = count;
    return start_straight(p, object, anim, slot, 0);
}

int check_for_falling(Object* object, int anim, int slot)
{
    AnimationPlayback* p = take_playback();
    if (p == nullptr || object == nullptr || object->elevation == 0) {
        return -1;
    }
    int x;
    int y;
    if (tile_coord(object->tile, &x, &y, object->elevation) == -1) {
        return -1;
    }
    int square_index = square_num(x + 2, y + 8, object->elevation);
    if (square_index < 0 || square_index >= square_size || square[object->elevation] == nullptr) {
        return -1;
    }
    // A fall starts just where the low 12 bits of the square's value are 1; the higher bits are
    // masked off and have no say.
    if ((square[object->elevation][square_index] & 0xFFF) != 1) {
        return -1;
    }
    p->pathLength = make_straight_path_func(object, object->tile, object->tile, p->nodes, nullptr, 16, obj_blocking_at);
    return start_straight(p, object, anim, slot, 0);
}

int anim_hide(Object* object, int slot)
{
    Rect rect;
    if (obj_turn_off(object, &rect) == 0) {
        tile_refresh_rect(&rect, object->elevation);
    }
    // The step counts whether or not the object could be turned off. This comes last, as ending
    // the sequence may destroy the object.
    count_completed(slot);
    return 0;
}

int anim_change_fid(Object* object, int slot, int fid)
{
    // Art with a non-zero anim code is put on directly, from frame 0; standing art goes through
    // dude_stand with the present rotation.
    if (fid_anim_code(fid) != 0) {
        Rect rect;
        obj_bound(object, &rect);
        Rect touched = rect;
        obj_change_fid(object, fid, &touched);
        join(&rect, touched);
        touched = rect;
        obj_set_frame(object, 0, &touched);
        join(&rect, touched);
        tile_refresh_rect(&rect, object->elevation);
    } else {
        dude_stand(object, object->rotation, fid);
    }
    count_completed(slot);
    return 0;
}

// Finished entries stay in the list, marked, until the pass is over, so the indexes and pointers
// the ticks hold remain good while completed steps start new playbacks. The loop reads curr_sad
// afresh, so a playback started during the pass can get its first tick in it.
void object_animate()
{
    if (curr_sad == 0) {
        return;
    }
    anim_in_bk = true;
    for (int i = 0; i < curr_sad; i++) {
        AnimationPlayback* p = &sad[i];
        if (p->position == ANIMATION_STEP_NONE) {
            continue;
        }
        uint32_t now = get_time();
        if (elapsed_tocks(now, p->lastTick) < static_cast<uint32_t>(p->tpf)) {
            continue;
        }
        // A late pass still advances one frame, as the next wait counts from now and not from when
        // the frame was due.
        p->lastTick = now;
        if (p->slot == -1 || anim_set[p->slot].currentStep == ANIMATION_STEP_NONE || anim_set_check(p->slot) == -1) {
            continue;
        }
        if (p->position == ANIMATION_STEP_NONE) {
            continue;
        }
        if (anim_playback_object(p) == nullptr) {
            // Its object was destroyed during this pass.
            p->position = ANIMATION_STEP_NONE;
            continue;
        }
        if (p->pathLength > 0) {
            if ((p->flags & ANIM_SAD_STRAIGHT) != 0) {
                straight_tick(p);
            } else {
                walk_tick(p);
            }
        } else {
            frame_tick(i);
        }
    }
    anim_in_bk = false;

    // Sequences that ended during the pass keep their mark until here and are cleared together
    // once no tick is running.
    for (AnimationSequence& seq : anim_set) {
        if ((seq.flags & ANIM_SEQ_ENDED_IN_PASS) != 0) {
            seq.flags = 0;
        }
    }

    // Packs the live entries to the front in their old order and drops the finished ones: with the
    // second of three finished, the third is copied to index 1 and curr_sad becomes 2.
    int kept = 0;
    for (int i = 0; i < curr_sad; i++) {
        if (sad[i].position != ANIMATION_STEP_NONE) {
            if (kept != i) {
                sad[kept] = sad[i];
            }
            kept++;
        }
    }
    curr_sad = kept;
}

} // namespace drovane
