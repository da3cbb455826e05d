// Floating texts over objects: each is drawn once into its own picture, placed by its tile's screen point
// and copied into the map view over the roofs until it expires.
#include "game/shell/text_object.h"

#include <cctype>
#include <cstring>
#include <string>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/text.h"

namespace drovane {

namespace {

// Keeps a list of short texts, paints each one once and shows them in the map view until their
// time is up. text_object_create wraps and paints a text, finds a place for it and appends its
// record; text_object_render copies the visible parts into the view buffer. text_object_bk, a
// background process, frees expired records and has the area they covered redrawn. Replacing or
// removing a text only marks it for that pass. Positions are kept as offsets from a tile, so a
// text moves with the map when it scrolls.
unsigned char* text_object_buf;
int text_object_buf_width;
int text_object_buf_height;
// The first text_object_index slots are filled without gaps. The list owns its records, which are
// released through free_text.
TextObject* text_object_list[TEXT_OBJECT_MAX];
int text_object_index;
bool text_object_enabled;
bool text_object_initialized;
// Both delays are in milliseconds. A text lasts for the base delay plus one line delay for each
// line, so two lines last 3500 + 2 * 1399 = 6298 by default.
int text_object_base_delay = 3500;
int text_object_line_delay = 1399;

void free_text(TextObject* text)
{
    mem_free(text->data);
    mem_free(text);
}

void free_all()
{
    for (int i = 0; i < text_object_index; i++) {
        free_text(text_object_list[i]);
        text_object_list[i] = nullptr;
    }
    text_object_index = 0;
}

// The text's screen rectangle from its tile and offsets at the current elevation.
void text_rect(TextObject* text, Rect* rect)
{
    int x = 0;
    int y = 0;
    // Storing x and y back matters as well as the rectangle: text_object_render uses them right
    // afterwards to find the first visible pixel of the picture.
    tile_coord(text->tile, &x, &y, map_elevation);
    text->x = x + text->sx;
    text->y = y + text->sy;
    *rect = {text->x, text->y, text->x + text->width - 1, text->y + text->height - 1};
}

// The far edge is exclusive here: in a view 640 wide, a text 100 wide fits at x = 540 but not at
// 541.
bool fits(int x, int y, int width, int height)
{
    return x >= 0 && x + width <= text_object_buf_width && y >= 0 && y + height <= text_object_buf_height;
}

} // namespace

// The buffer is borrowed, never freed here, and must stay valid for as long as texts are rendered.
// A second call without text_object_exit is refused and changes nothing.
int text_object_init(unsigned char* buffer, int width, int height)
{
    if (text_object_initialized) {
        return -1;
    }
    text_object_buf = buffer;
    text_object_buf_width = width;
    text_object_buf_height = height;
    text_object_index = 0;
    add_bk_process(text_object_bk);
    double seconds = 0;
    // The setting is in seconds, so 3.5 is stored as 3500.
    text_object_base_delay = config_get_double(&game_config, "preferences", "text_base_delay", &seconds)
        ? static_cast<int>(seconds * 1000.0)
        : 3500;
    text_object_line_delay = config_get_double(&game_config, "preferences", "text_line_delay", &seconds)
        ? static_cast<int>(seconds * 1000.0)
        : 1399;
    text_object_enabled = true;
    text_object_initialized = true;
    return 0;
}

// Drops all the texts but keeps the buffer, the delays and the enabled flag.
int text_object_reset()
{
    if (!text_object_initialized) {
        return -1;
    }
    free_all();
    // Registering again keeps a single entry: the list drops the old one first.
    remove_bk_process(text_object_bk);
    add_bk_process(text_object_bk);
    return 0;
}

void text_object_exit()
{
    if (!text_object_initialized) {
        return;
    }
    free_all();
    remove_bk_process(text_object_bk);
    text_object_initialized = false;
}

void text_object_enable()
{
    text_object_enabled = true;
}

// Stops only the background pass: texts can still be created and drawn, but none expires until it
// is enabled again.
void text_object_disable()
{
    text_object_enabled = false;
}

bool text_object_is_enabled()
{
    return text_object_enabled;
}

void text_object_set_base_delay(double seconds)
{
    // At least one second: 0.25 is stored as 1000, 2.5 as 2500.
    text_object_base_delay = seconds < 1.0 ? 1000 : static_cast<int>(seconds * 1000.0);
}

int text_object_get_base_delay()
{
    // Whole seconds, with the fraction dropped: 3500 gives 3.
    return text_object_base_delay / 1000;
}

void text_object_set_line_delay(double seconds)
{
    text_object_line_delay = seconds < 0.0 ? 0 : static_cast<int>(seconds * 1000.0);
}

int text_object_get_line_delay()
{
    return text_object_line_delay / 1000;
}

// Each hook that is set replaces its function, and null restores the normal behaviour. Only the
// pointer is kept, so the structure must outlive its use.
static const TextObjectTestHooks* test_hooks = nullptr;

void text_object_set_test_hooks(const TextObjectTestHooks* hooks)
{
    test_hooks = hooks;
}

int text_object_count()
{
    if (test_hooks != nullptr && test_hooks->count != nullptr) {
        return test_hooks->count();
    }
    return text_object_index;
}

// The record still belongs to the list, and the next background pass or reset may free it, so the
// pointer should not be kept.
TextObject* text_object_at(int index)
{
    return index >= 0 && index < text_object_index ? text_object_list[index] : nullptr;
}

// Returns 0 once the record is in the list, or -1 with nothing added and rect untouched. It asks
// for no redraw itself; rect tells the caller which area changed.
int text_object_create(Object* object, const char* text, int font, int color, int outline_color, Rect* rect)
{
    if (test_hooks != nullptr && test_hooks->create != nullptr) {
        return test_hooks->create(object, text, font, color, outline_color, rect);
    }
    if (!text_object_initialized || text_object_index >= TEXT_OBJECT_MAX || text == nullptr || *text == '\0') {
        return -1;
    }
    int old_font = text_curr();
    text_font(font);
    // Once the font has been switched, each failure must leave through here, or the caller's font
    // would stay changed and a half-built record would leak.
    auto refuse = [&](TextObject* record) {
        if (record != nullptr) {
            free_text(record);
        }
        text_font(old_font);
        return -1;
    };

    short starts[WORD_WRAP_MAX];
    short count = 0;
    if (word_wrap(text, 200, starts, &count) != 0) {
        return refuse(nullptr);
    }
    // word_wrap gives one entry more than there are lines, the last being the text's length, so
    // line i runs from starts[i] up to starts[i + 1].
    int lines = count - 1;
    if (lines < 1) {
        // Nothing to draw: refuse rather than allocate an empty picture.
        debug_printf("**Error in text_object_create()\n");
        return refuse(nullptr);
    }
    auto* record = static_cast<TextObject*>(mem_malloc(sizeof(TextObject)));
    if (record == nullptr) {
        return refuse(nullptr);
    }
    std::memset(record, 0, sizeof(TextObject));
    record->linesCount = lines;

    // Measure and draw copies of the lines: the caller's text stays as it is.
    std::string source = text;
    std::string line_text[WORD_WRAP_MAX];
    int width = 0;
    for (int i = 0; i < lines; i++) {
        std::string line = source.substr(starts[i], starts[i + 1] - starts[i]);
        // Drops the blank at which the line was broken, as it would shift the centring; a hyphen
        // at the break stays.
        if (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
            line.pop_back();
        }
        line_text[i] = line;
        int w = text_width(line.c_str());
        if (w > width) {
            width = w;
        }
    }
    int line_height = text_height() + 1;
    int height = line_height * lines;
    // The outline needs one pixel on each side. Two lines in a font 10 high give 2 * 11 + 2 = 24
    // rows.
    if (outline_color != -1) {
        width += 2;
        height += 2;
    }
    if (width <= 0 || height <= 0) {
        return refuse(record);
    }
    record->width = width;
    record->height = height;
    record->data = static_cast<unsigned char*>(mem_malloc(static_cast<size_t>(width) * height));
    if (record->data == nullptr) {
        return refuse(record);
    }
    std::memset(record->data, 0, static_cast<size_t>(width) * height);
    // With an outline, the text starts on the second row, which leaves the first for the outline's
    // upper edge.
    unsigned char* row = record->data + (outline_color != -1 ? width : 0);
    for (int i = 0; i < lines; i++) {
        // Centres each line. With an outline, the widest line gets x = 1, which leaves a free
        // column on each side.
        int x = (width - text_width(line_text[i].c_str())) / 2;
        text_to_buf(row + x, line_text[i].c_str(), width - x, width, color);
        row += width * line_height;
    }
    if (outline_color != -1) {
        buf_outline(record->data, width, height, width, outline_color);
    }

    if (object != nullptr) {
        record->owner = obj_handle(object);
        // Copied once: the text stays at the tile where its object stood, even if the object walks
        // on.
        record->tile = object->tile;
    } else {
        record->flags |= TEXT_OBJECT_UNBOUND;
        record->tile = tile_center_tile;
    }
    int sx = 0;
    int sy = 0;
    tile_coord(record->tile, &sx, &sy, map_elevation);

    // Centres the text 16 pixels right of the tile's point: at sx = 300 a text 100 wide starts at
    // 266. Above an object at sy = 300, a height of 24 gives y1 = 216.
    int x1 = sx + 16 - width / 2;
    int y1 = object != nullptr ? sy - height - 60 : sy;
    // Tried in order, and the first that lies wholly inside the view wins: above the object,
    // shifted half a width left or right, beside it, and last at the tile's own height.
    const int candidates[8][2] = {
        {x1, y1},
        {x1 - width / 2, y1},
        {x1 + width / 2, y1},
        {sx - 16 - width, sy - 16 - height},
        {sx + 48, sy - 16 - height},
        {x1, sy},
        {x1 - width / 2, sy},
        {x1 + width / 2, sy},
    };
    // The fallback when no candidate fits; text_object_render then draws whatever part lies in the
    // view.
    int x = x1;
    int y = sy - height - 60;
    for (const auto& candidate : candidates) {
        if (fits(candidate[0], candidate[1], width, height)) {
            x = candidate[0];
            y = candidate[1];
            break;
        }
    }
    record->sx = x - sx;
    record->sy = y - sy;
    record->x = x;
    record->y = y;
    if (rect != nullptr) {
        *rect = {x, y, x + width - 1, y + height - 1};
    }

    // A new text replaces the older ones of its speaker.
    for (int i = 0; i < text_object_index; i++) {
        // The new record is not in the list yet, so it cannot mark itself. Texts made without an
        // object share the zeroed owner value, so they replace one another too.
        if (text_object_list[i]->owner == record->owner) {
            text_object_list[i]->flags |= TEXT_OBJECT_MARKED;
        }
    }
    record->time = get_bk_time();
    text_object_list[text_object_index++] = record;
    text_font(old_font);
    return 0;
}

void text_object_render(Rect* rect)
{
    if (!text_object_initialized || rect == nullptr) {
        return;
    }
    for (int i = 0; i < text_object_index; i++) {
        TextObject* text = text_object_list[i];
        Rect bounds;
        text_rect(text, &bounds);
        Rect clip;
        // A non-zero result means that the rectangles do not overlap, so there is nothing to draw.
        if (rect_inside_bound(&bounds, rect, &clip) != 0) {
            continue;
        }
        // The view buffer's own bounds: a text dragged off the view by scrolling draws only its visible part.
        Rect view = {0, 0, text_object_buf_width - 1, text_object_buf_height - 1};
        if (rect_inside_bound(&clip, &view, &clip) != 0) {
            continue;
        }
        // Skips the rows and columns that were cut off: a text at x = -10 clipped to left = 0
        // starts from its own column 10.
        unsigned char* src = text->data + (clip.top - text->y) * text->width + (clip.left - text->x);
        trans_buf_to_buf(src, clip.right - clip.left + 1, clip.bottom - clip.top + 1, text->width,
                         text_object_buf + clip.top * text_object_buf_width + clip.left, text_object_buf_width);
    }
}

void text_object_remove(Object* object)
{
    ObjectHandle owner = obj_handle(object);
    for (int i = 0; i < text_object_index; i++) {
        // The test for no handle keeps a call without a valid owner from marking texts that belong
        // to nobody.
        if (owner != OBJ_HANDLE_NONE && text_object_list[i]->owner == owner) {
            text_object_list[i]->flags |= TEXT_OBJECT_MARKED;
        }
    }
}

// Compacts the list in place: surviving records move down to the kept position in their old order,
// expired ones are freed, and their areas are merged into one refresh.
void text_object_bk()
{
    if (!text_object_enabled || text_object_index == 0) {
        return;
    }
    bool expired_any = false;
    Rect dirty = {};
    uint32_t now = get_bk_time();
    // A fade blocks the background passes: a text made before one ended (floated while a map loads behind
    // black) is first seen as it ends, and its time runs from there.
    uint32_t fade_end = palette_fade_end_time();
    int kept = 0;
    for (int i = 0; i < text_object_index; i++) {
        TextObject* text = text_object_list[i];
        // Done once for each text, so a later fade does not lengthen its life.
        if ((text->flags & TEXT_OBJECT_TIMED) == 0) {
            text->flags |= TEXT_OBJECT_TIMED;
            // Unsigned differences from the start: a fade that ended before it, or not yet, is never between.
            if (fade_end - text->time <= now - text->time) {
                // A text made at 1000 with a fade ended at 4000 and now at 4010 compares 3000 with
                // 3010, so its time runs from 4000. A fade that ended at 900 wraps to a huge
                // difference and changes nothing.
                text->time = fade_end;
            }
        }
        uint32_t life = static_cast<uint32_t>(text_object_base_delay + text->linesCount * text_object_line_delay);
        // The owner is kept as a handle and looked up on each pass, so an object that no longer
        // exists is noticed without following an old pointer.
        bool speaker_gone = text->owner != OBJ_HANDLE_NONE && obj_from_handle(text->owner) == nullptr;
        if ((text->flags & TEXT_OBJECT_MARKED) != 0 || speaker_gone || elapsed_tocks(now, text->time) > life) {
            Rect bounds;
            text_rect(text, &bounds);
            if (expired_any) {
                rect_min_bound(&dirty, &bounds, &dirty);
            } else {
                dirty = bounds;
            }
            expired_any = true;
            free_text(text);
        } else {
            text_object_list[kept++] = text;
        }
    }
    for (int i = kept; i < text_object_index; i++) {
        text_object_list[i] = nullptr;
    }
    text_object_index = kept;
    if (expired_any) {
        // Comes after the list is compacted, because the redraw may render the remaining texts and
        // must not meet freed records.
        tile_refresh_rect(&dirty, map_elevation);
    }
}

// Breaks the text to the width in the current font, filling starts with each line's first index
// and finally the text's length. On failure, starts and count may be partly filled and must not be
// used.
int word_wrap(const char* text, int width, short* starts, short* count)
{
    if (text == nullptr || starts == nullptr || count == nullptr) {
        return -1;
    }
    for (int i = 0; i < WORD_WRAP_MAX; i++) {
        starts[i] = -1;
    }
    starts[0] = 0;
    *count = 1;
    // A width narrower than the font's widest character is refused.
    if (width < text_max()) {
        return -1;
    }
    size_t full_length = std::strlen(text);
    // Line starts are shorts: a longer text cannot be laid out.
    if (full_length > 32767) {
        return -1;
    }
    int length = static_cast<int>(full_length);
    if (text_width(text) < width) {
        starts[1] = static_cast<short>(length);
        *count = 2;
        return 0;
    }
    int spacing = text_spacing();
    int sum = 0;
    int break_at = -1;
    int i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // With characters 10 wide, no spacing and width 50, \"go north\" passes 50 at index 5. The
        // last break is the blank at 2, so the next line starts at 3 and starts becomes 0, 3, 8.
        sum += text_char_width(c) + spacing;
        if (sum > width) {
            if (*count >= WORD_WRAP_MAX) {
                return -1;
            }
            // The blank or hyphen stays at the end of its line. A word without a break is cut
            // before the character that did not fit.
            int next = break_at != -1 ? break_at + 1 : i;
            // A character wider than the width alone still takes a line of its own.
            if (next <= starts[*count - 1]) {
                next = i + 1;
            }
            starts[(*count)++] = static_cast<short>(next);
            sum = 0;
            break_at = -1;
            // Goes back to the start of the new line, so the characters after the break are
            // measured again as part of it.
            i = next;
            continue;
        }
        if (std::isspace(c) || c == '-') {
            break_at = i;
        }
        i++;
    }
    // The closing length needs a slot of its own, so a text can have at most WORD_WRAP_MAX - 1
    // lines.
    if (*count >= WORD_WRAP_MAX) {
        return -1;
    }
    starts[(*count)++] = static_cast<short>(length);
    return 0;
}

} // namespace drovane
