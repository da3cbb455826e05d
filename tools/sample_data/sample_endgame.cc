// The end of the game: an area trigger on the sample map whose script asks for the end-game slideshow, the
// sigil that marks its hexagon, a desert panorama to pan across (interface art 327, twice the screen's width),
// two slides (arts 311 and 312, the pictures the sample's global variables choose), the narrations of the pans
// and slides with their subtitles, and the two closing movies.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "game/scripts/scripts.h"
#include "int/intrpret_opcodes.h"
#include "support/art_writer.h"
#include "support/game_ops.h"
#include "support/proto_writer.h"
#include "support/script_asm.h"
#include "support/shell_sample.h"

namespace drovane::sample {

namespace {

// Sky over sand, with dunes rising and falling across the width, a sun near the left end and a line of
// posts towards the right, so a pan reads as moving.
Picture panorama()
{
    Picture p(1280, 480, cube(1, 2, 4));
    for (int band = 0; band < 4; band++) {
        p.fill_rect(0, band * 40, 1280, 40, cube(band / 2, 2 + band / 2, 5 - band / 2));
    }
    for (int x = 0; x < 1280; x++) {
        int crest = 300 + ((x / 4) % 60 < 30 ? (x / 4) % 60 : 60 - (x / 4) % 60);
        p.fill_rect(x, crest, 1, 480 - crest, cube(4, 3, 1));
        p.fill_rect(x, crest + 40, 1, 480 - crest - 40, cube(3, 2, 1));
    }
    for (int r = 0; r < 30; r++) {
        p.fill_rect(200 - r, 90 - r / 2, 2 * r, r, cube(5, 5, 2));
    }
    for (int post = 0; post < 6; post++) {
        p.fill_rect(800 + post * 70, 250 + post * 8, 6, 60, cube(1, 1, 0));
    }
    p.text(520, 200, "THE LONG ROAD", 5, cube(5, 4, 3));
    return p;
}

Picture slide(const std::string& title, uint8_t ground, uint8_t building)
{
    Picture p(640, 480, cube(0, 0, 1));
    p.fill_rect(0, 320, 640, 160, ground);
    for (int b = 0; b < 5; b++) {
        int height = 60 + (b * 37) % 90;
        p.fill_rect(90 + b * 100, 320 - height, 70, height, building);
        p.fill_rect(110 + b * 100, 340 - height, 12, 12, cube(5, 5, 2));
    }
    p.text((640 - Picture::text_width(title, 4)) / 2, 60, title, 4, cube(5, 5, 4));
    return p;
}

// The sigil on the trigger's hexagon, drawn flat on the ground as the exit grids are: a hexagon of violet light
// in a ring of pale stones, a gold star at its heart, bright against the grass so that it is seen from afar.
Picture sigil()
{
    Picture p(32, 16, 0);
    for (int y = 0; y < 16; y++) {
        int inset = y < 4 ? 8 - 2 * y : (y >= 12 ? 2 * (y - 11) : 0);
        for (int x = inset; x < 32 - inset; x++) {
            bool edge = x <= inset + 1 || x >= 30 - inset || y == 0 || y == 15;
            // The ring's stones, light and shaded in turn, with the light glowing between them.
            uint8_t stone = (x / 3 + y / 3) % 2 == 0 ? cube(4, 4, 4) : cube(2, 2, 2);
            int from_centre = std::abs(2 * x - 31) / 2 + std::abs(2 * y - 15);
            uint8_t glow = from_centre < 6 ? cube(5, 5, 4) : (from_centre < 11 ? cube(4, 3, 5) : cube(2, 1, 4));
            p.pixels[static_cast<size_t>(y) * 32 + x] = edge ? stone : glow;
        }
    }
    // The star: a cross of gold with its diagonals.
    const uint8_t gold = cube(5, 4, 0);
    p.fill_rect(15, 3, 2, 10, gold);
    p.fill_rect(9, 7, 14, 2, gold);
    for (int d = 1; d <= 3; d++) {
        p.fill_rect(15 - 2 * d, 8 - d, 2, 1, gold);
        p.fill_rect(15 + 2 * d, 8 - d, 2, 1, gold);
        p.fill_rect(15 - 2 * d, 7 + d, 2, 1, gold);
        p.fill_rect(15 + 2 * d, 7 + d, 2, 1, gold);
    }
    return p;
}

// "ending.int": its spatial_p_proc asks for the end-game slideshow when the player is the one who stepped on it.
std::vector<uint8_t> ending_program()
{
    test::ScriptAsm a;
    int spatial = a.procedure("spatial_p_proc");
    a.beginInit();
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(spatial);
    test::ScriptAsm::Label done = a.label();
    a.pushLabel(done);
    a.op(test::OP_SOURCE_OBJ);
    a.op(test::OP_DUDE_OBJ);
    a.op(OP_EQUAL);
    a.op(OP_IF);
    a.op(0x8146); // endgame_slideshow
    a.bind(done);
    a.ret();
    return a.build();
}

} // namespace

std::vector<test::ScriptRec> sample_endgame_spatials()
{
    test::ScriptRec trigger;
    trigger.sid = 0x1000001;
    trigger.builtTile = builtTileCreate(SAMPLE_ENDGAME_TILE, 0);
    trigger.radius = 0;
    trigger.index = 3;
    return {trigger};
}

test::ObjSpec sample_endgame_sigil()
{
    return test::ObjSpec()
        .with_id(SAMPLE_ENDGAME_SIGIL_ID)
        .with_tile(SAMPLE_ENDGAME_TILE)
        .with_pid(SAMPLE_ENDGAME_SIGIL_PID)
        .with_fid(SAMPLE_ENDGAME_SIGIL_FID)
        .with_flags(SAMPLE_ENDGAME_SIGIL_FLAGS);
}

void sample_add_endgame(SampleSet& set)
{
    set.master.add("SCRIPTS\\ENDING.INT", ending_program());
    // Moved down half its height, as the grids are, so that it lies on its own hexagon.
    set.master.add("ART\\SCENERY\\SIGIL.FRM", picture_frame(sigil(), 7));
    test::ProtoFile mark;
    mark.pid = SAMPLE_ENDGAME_SIGIL_PID;
    mark.message_id = 600;
    mark.fid = SAMPLE_ENDGAME_SIGIL_FID;
    mark.flags = static_cast<int>(SAMPLE_ENDGAME_SIGIL_FLAGS);
    mark.scenery_type = 5;
    mark.scenery_data = {0};
    set.master.add("PROTO\\SCENERY\\SIGIL.PRO", test::proto_bytes(mark));
    auto picture = [&](int index, const Picture& p) {
        std::string name = test::interface_art_path(index);
        for (char& c : name) {
            c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        set.master.add(name, picture_frame(p), test::MemberForm::Lzss);
    };
    picture(327, panorama());
    picture(311, slide("THE TOWN HOLDS", cube(2, 2, 1), cube(3, 2, 2)));
    picture(312, slide("THE GUARD KEEPS WATCH", cube(1, 2, 1), cube(2, 2, 3)));

    const struct {
        const char* name;
        double hertz;
        double seconds;
        std::vector<std::string> subtitles;
    } narrations[] = {
        {"nar_pan1", 150, 4.0, {"The road behind you is long.", "The desert keeps its own counsel."}},
        {"nar_4", 170, 3.0, {"The town holds, for now."}},
        {"nar_6", 190, 3.0, {"The guard keeps watch over the door,", "as he always has."}},
        {"nar_end", 130, 4.0, {"And the wanderer walks on."}},
    };
    for (const auto& n : narrations) {
        set.master.add(std::string("SOUND\\SPEECH\\NARRATOR\\") + n.name + ".ACM", sample_tone(n.hertz, n.seconds));
        set.master.add(std::string("TEXT\\ENGLISH\\CUTS\\") + n.name + ".TXT",
                       test::shell_narration_subtitles(n.subtitles));
    }
    set.master.add("ART\\CUTS\\LATE.MVE", sample_movie("the end"));
    set.master.add("ART\\CUTS\\SHIP.MVE", sample_movie("farewell"));
}

} // namespace drovane::sample
