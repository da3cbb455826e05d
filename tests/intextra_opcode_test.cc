// The game opcodes that read and change the world, run from compiled scripts on the sample map: each with
// well-formed, missing and wrongly typed arguments from one table, then the behaviours of each family.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/rules/protinst.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/screens/inventry.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "int/export.h"
#include "int/intextra.h"
#include "int/intrpret.h"
#include "plib/vxw/vcr.h"
#include "support/game_start_fixture.h"
#include "support/interp_env.h"
#include "support/kept_game.h"
#include "support/light_rebuild.h"
#include "support/object_free_check.h"
#include "support/opcode_world.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Prototype numbers the tests place or look for. Swords and rats are made anew through place() or
// by a script, while the guard already stands on the sample map, so GUARD_PID serves to find and
// compare him.
constexpr int SWORD_PID = 0x0000001;
constexpr int RAT_PID = 0x1000001;
constexpr int GUARD_PID = 0x1000002;
// Pushed below an opcode's arguments and logged last. If the opcode takes exactly its own
// arguments and leaves exactly its result, this number is back on top; one value too many or too
// few and some other value is logged in its place.
constexpr int MARKER = 12345;

// The objects a row may name.
enum Who { NIL, DUDE, GUARD, DOOR, CHEST, ITEM, RAT };

// A tagged value: the kind says which field counts. An object is held as a Who and not as a
// pointer, because the tables are built before any map exists; object_of turns it into an object
// when the row is run.
struct Arg {
    char kind; // 'i', 'o', 's'
    int value; // the integer, or a Who
    // Not owned, so it has to outlive the table; the rows pass string literals. Null for the other
    // two kinds.
    const char* text;
};

Arg I(int value)
{
    return Arg{'i', value, nullptr};
}
Arg O(Who who)
{
    return Arg{'o', who, nullptr};
}
Arg S(const char* text)
{
    return Arg{'s', 0, text};
}

// Stands for "do not compare" in a table and is also what int_at gives for a value that was not
// logged. No real expectation may equal it: such a row would be skipped without a word.
constexpr int ANY = 0x7FFFABCD;

// One opcode with well-formed arguments: the integer its run yields (ANY: not checked), and what a run with
// every object argument missing logs ("" for nothing at all).
struct Row {
    int opcode;
    // In the order they are pushed, the first argument deepest on the stack. Number and kinds must
    // match the registration table, which RowsAgreeWithTheRegistrationTable checks.
    std::vector<Arg> args;
    // Compared with the first logged value. An opcode without a result logs just the marker, so
    // its row has to keep ANY or the marker itself would be compared.
    int result;
    // Must not be null, since its first character is read. An empty text demands that no "Script
    // Error" is logged; any other text has to turn up somewhere in the log. Rows without object
    // arguments do not use it.
    const char* missing;
};

// Matched as a part of the message, so one text serves every opcode whatever name it logs in
// front.
const char* const NULL_OBJ = "obj is NULL";

// Script context, variables and messages; skills and statistics; critters; queries; creation; inventories.
const std::vector<Row> world_rows = {
    {0x80A2, {I(5)}, ANY, ""},
    {0x80B1, {I(0)}, 0, ""},
    {0x80B8, {S("hello")}, ANY, ""},
    {0x80B9, {}, ANY, ""},
    {0x80BC, {}, ANY, ""},
    {0x80BD, {}, ANY, ""},
    {0x80BE, {}, ANY, ""},
    {0x80BF, {}, ANY, ""},
    {0x80C0, {}, ANY, ""},
    {0x80C1, {I(0)}, ANY, ""},
    {0x80C2, {I(0), I(9)}, ANY, ""},
    {0x80C3, {I(0)}, ANY, ""},
    {0x80C4, {I(0), I(3)}, ANY, ""},
    {0x80C5, {I(0)}, ANY, ""},
    {0x80C6, {I(0), I(1)}, ANY, ""},
    {0x80C7, {}, ANY, ""},
    {0x80F7, {}, ANY, ""},
    {0x80FA, {}, ANY, ""},
    {0x8105, {I(1), I(0)}, ANY, ""},
    {0x810A, {O(GUARD), S("hi"), I(2)}, ANY, NULL_OBJ},
    {0x8154, {S("debug")}, ANY, ""},

    {0x80A1, {I(0)}, ANY, ""},
    {0x80A6, {I(PC_STAT_LEVEL)}, 1, ""},
    {0x80AA, {O(GUARD), I(0)}, ANY, NULL_OBJ},
    {0x80AB, {O(DUDE), I(8)}, 0, ""},
    {0x80AC, {O(GUARD), I(0), I(0)}, ANY, NULL_OBJ},
    {0x80AD, {I(1), I(2), I(3)}, 0, ""},
    {0x80AE, {O(GUARD), I(0), I(0)}, ANY, NULL_OBJ},
    {0x80AF, {I(2)}, 1, ""},
    {0x80B0, {I(3)}, 1, ""},
    {0x80B2, {I(0), I(0), I(0)}, ANY, ""},
    {0x80B3, {I(0), I(0), I(0)}, ANY, ""},
    {0x80B4, {I(3), I(3)}, 3, ""},
    {0x80B5, {I(1), I(6)}, 0, ""},
    {0x80CA, {O(GUARD), I(STAT_STRENGTH)}, 10, NULL_OBJ},
    {0x80CB, {O(DUDE), I(STAT_LUCK), I(0)}, 0, NULL_OBJ},
    {0x80F3, {I(1), O(GUARD), I(666)}, 1, NULL_OBJ},
    {0x8102, {O(GUARD), I(1), I(5), I(3)}, -1, NULL_OBJ},
    {0x8103, {O(GUARD), I(0), I(0), I(0)}, -1, NULL_OBJ},
    {0x813C, {O(RAT), I(0), I(1)}, 0, NULL_OBJ},

    {0x80D0, {O(RAT), I(0), I(0), I(0), I(0), I(0), I(0), I(0)}, ANY, NULL_OBJ},
    {0x80DD, {O(RAT), I(0), I(0), I(0), I(0), I(0), I(0), I(0)}, ANY, NULL_OBJ},
    {0x80E8, {O(GUARD), I(1)}, 0, NULL_OBJ},
    {0x80ED, {O(RAT), I(-1)}, ANY, NULL_OBJ},
    {0x80EE, {I(RAT_PID), I(1)}, ANY, ""},
    {0x80EF, {O(RAT), I(1), I(0)}, ANY, NULL_OBJ},
    {0x80FB, {O(GUARD)}, 0, NULL_OBJ},
    {0x80FD, {O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x80FE, {O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x8122, {O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x8123, {O(DUDE)}, 0, NULL_OBJ},
    {0x8127, {O(RAT), I(0x40)}, ANY, NULL_OBJ},
    {0x8128, {}, 0, ""},
    {0x8143, {O(GUARD), O(RAT)}, ANY, ""},
    {0x8151, {O(GUARD)}, ANY, NULL_OBJ},
    {0x8152, {O(RAT), I(1)}, ANY, NULL_OBJ},
    {0x8153, {}, ANY, ""},
    {0x8155, {O(RAT)}, ANY, NULL_OBJ},

    {0x80A4, {O(GUARD)}, ANY, NULL_OBJ},
    {0x80A7, {I(WORLD_GUARD_TILE), I(0), I(GUARD_PID)}, ANY, ""},
    {0x80BB, {I(WORLD_GUARD_TILE), I(0), I(GUARD_PID)}, 1, ""},
    {0x80C8, {O(GUARD)}, OBJ_TYPE_CRITTER, ""},
    {0x80C9, {O(CHEST)}, 1, ""},
    {0x80D2, {I(100), I(100)}, 0, ""},
    {0x80D3, {O(GUARD), O(GUARD)}, 0, ""},
    {0x80D4, {O(GUARD)}, WORLD_GUARD_TILE, NULL_OBJ},
    {0x80D5, {I(20100), I(2), I(0)}, -1, ""},
    {0x80DC, {O(GUARD), O(DUDE)}, ANY, NULL_OBJ},
    {0x80EC, {O(GUARD)}, 0, NULL_OBJ},
    {0x80F5, {O(GUARD), O(DUDE)}, ANY, ""},
    {0x80F8, {I(20100)}, ANY, ""},
    {0x8100, {O(GUARD)}, GUARD_PID, NULL_OBJ},
    {0x8149, {O(DOOR)}, 0x2000001, NULL_OBJ},
    {0x814A, {I(0x00300000)}, 0x30, ""},
    {0x814C, {I(20100), I(20101)}, ANY, ""},
    {0x8150, {O(DUDE)}, ANY, NULL_OBJ},

    {0x80B6, {O(ITEM), I(20110), I(0)}, 0, NULL_OBJ},
    {0x80B7, {I(SWORD_PID), I(20112), I(0), I(-1)}, ANY, ""},
    {0x80E1, {I(0), I(0), I(20000), I(20001)}, ANY, ""},
    {0x80E2, {I(0), I(0), I(20000), I(20001)}, ANY, ""},
    {0x80E3, {O(ITEM), I(1)}, ANY, NULL_OBJ},
    {0x80E9, {I(100)}, ANY, ""},
    {0x80F4, {O(ITEM)}, ANY, NULL_OBJ},
    {0x80FF, {O(RAT), I(20120), I(0)}, 0, NULL_OBJ},
    {0x8107, {O(ITEM), I(100), I(4)}, ANY, NULL_OBJ},
    {0x811A, {I(20100), I(0), I(5)}, ANY, ""},
    {0x8144, {O(ITEM), I(1)}, 0, NULL_OBJ},

    {0x80BA, {O(GUARD), I(SWORD_PID)}, 0, NULL_OBJ},
    {0x80D6, {O(ITEM)}, ANY, ""},
    {0x80D7, {O(ITEM)}, ANY, ""},
    {0x80D8, {O(GUARD), O(ITEM)}, ANY, ""},
    {0x80D9, {O(GUARD), O(ITEM)}, ANY, ""},
    {0x80DA, {O(GUARD), O(ITEM)}, ANY, NULL_OBJ},
    {0x80DB, {O(ITEM)}, ANY, NULL_OBJ},
    {0x8106, {O(GUARD), I(-2)}, ANY, "  Not a critter!"},
    {0x810D, {O(GUARD), I(SWORD_PID)}, ANY, NULL_OBJ},
    {0x8116, {O(GUARD), O(ITEM), I(2)}, ANY, ""},
    {0x8117, {O(GUARD), O(ITEM), I(1)}, 0, ""},
    {0x812C, {}, ANY, ""},
    {0x812D, {O(DOOR)}, 0, NULL_OBJ},
    {0x812E, {O(DOOR)}, ANY, NULL_OBJ},
    {0x812F, {O(DOOR)}, ANY, NULL_OBJ},
    {0x8130, {O(DOOR)}, 0, NULL_OBJ},
    {0x8131, {O(CHEST)}, ANY, NULL_OBJ},
    {0x8132, {O(CHEST)}, ANY, NULL_OBJ},
    {0x8138, {O(DUDE)}, 0, NULL_OBJ},
    {0x8139, {O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x8145, {O(ITEM), O(DOOR)}, ANY, NULL_OBJ},
    {0x8147, {O(RAT), O(GUARD)}, ANY, NULL_OBJ},
    {0x814D, {O(DOOR)}, ANY, ""},
};

// Animation; dialogue and barter; game time and timers; maps, world and party; screen, movies and preferences;
// sound names.
const std::vector<Row> scene_rows = {
    {0x80CC, {O(GUARD)}, ANY, ""},
    {0x80CD, {O(GUARD)}, ANY, ""},
    {0x80CE, {O(GUARD), I(20306), I(0)}, ANY, NULL_OBJ},
    {0x80CF, {}, ANY, ""},
    {0x80E7, {O(GUARD)}, ANY, NULL_OBJ},
    {0x810C, {O(GUARD), I(1000), I(3)}, ANY, NULL_OBJ},
    {0x810E, {I(3), I(0)}, ANY, ""},
    {0x810F, {O(GUARD), I(0), I(0)}, ANY, NULL_OBJ},
    {0x8110, {O(GUARD), I(0), I(0)}, ANY, NULL_OBJ},
    {0x8111, {O(GUARD), O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x8112, {O(GUARD), O(DUDE), I(0)}, ANY, NULL_OBJ},
    {0x8113, {O(GUARD), I(20306), I(0)}, ANY, NULL_OBJ},
    {0x8114, {O(GUARD), I(20306), I(0)}, ANY, NULL_OBJ},
    {0x8126, {O(GUARD), I(0)}, ANY, NULL_OBJ},
    {0x813A, {O(GUARD), I(0)}, ANY, NULL_OBJ},
    {0x813B, {O(GUARD), S("ib1p1xx1"), I(0)}, ANY, NULL_OBJ},

    {0x80DE, {I(0), O(GUARD), I(4), I(-1), I(-1)}, ANY, NULL_OBJ},
    {0x80DF, {}, ANY, ""},
    {0x80E0, {I(4)}, ANY, ""},
    {0x80E5, {I(1), I(2), I(3)}, ANY, ""},
    {0x80E6, {I(1), I(2), I(3)}, ANY, ""},
    {0x80F9, {}, ANY, ""},
    {0x811C, {}, ANY, ""},
    {0x811D, {}, ANY, ""},
    {0x811E, {I(3), I(100)}, ANY, ""},
    {0x811F, {I(3), I(100), S("none"), I(50)}, ANY, ""},
    {0x8120, {I(3), S("Go on."), I(50)}, ANY, ""},
    {0x8121, {I(0), I(3), I(100), S("none"), I(50)}, ANY, ""},
    {0x8129, {I(0)}, ANY, ""},
    {0x814E, {I(0)}, ANY, ""},

    {0x80D1, {}, ANY, ""},
    {0x80EA, {}, ANY, ""},
    {0x80EB, {}, ANY, ""},
    {0x80F0, {O(GUARD), I(10), I(1)}, ANY, "pobj is NULL!"},
    {0x80F1, {O(GUARD)}, ANY, "pobj is NULL!"},
    {0x80F2, {I(3)}, 30, ""},
    {0x80F6, {}, ANY, ""},
    {0x80FC, {I(600)}, ANY, ""},
    {0x8118, {}, ANY, ""},
    {0x8119, {}, ANY, ""},
    {0x811B, {}, ANY, ""},

    {0x80A8, {I(100), I(100), I(0), I(3)}, ANY, ""},
    {0x80A9, {I(100), I(100), I(0), I(3)}, ANY, ""},
    {0x80E4, {S("nosuch.map"), I(1)}, ANY, ""},
    {0x8101, {}, ANY, ""},
    {0x8104, {I(GUARD_PID), I(0)}, GUARD_PID, ""},
    {0x8108, {}, ANY, ""},
    {0x8109, {}, ANY, ""},
    {0x810B, {I(17), I(0)}, 0, ""},
    {0x8124, {O(GUARD)}, ANY, NULL_OBJ},
    {0x8125, {O(GUARD)}, ANY, NULL_OBJ},
    {0x814B, {I(0x1000000)}, ANY, ""},

    {0x8115, {I(14)}, ANY, ""},
    {0x812A, {}, ANY, ""},
    {0x812B, {}, ANY, ""},
    {0x8133, {}, ANY, ""},
    {0x8134, {}, ANY, ""},
    {0x8135, {}, 0, ""},
    {0x8136, {I(1)}, ANY, ""},
    {0x8137, {I(1)}, ANY, ""},
    {0x8146, {}, ANY, ""},
    {0x8148, {}, ANY, ""},
    {0x814F, {}, ANY, ""},

    {0x80A3, {S("ib1p1xx1")}, ANY, ""},
    {0x80A5, {O(DOOR), I(0)}, ANY, NULL_OBJ},
    {0x813D, {O(GUARD), I(0), I(0)}, ANY, NULL_OBJ},
    {0x813E, {S("wind")}, ANY, ""},
    {0x813F, {S("click")}, ANY, ""},
    {0x8140, {S("click")}, ANY, ""},
    {0x8141, {I(0), O(ITEM), I(0), O(GUARD)}, ANY, ""},
    {0x8142, {S("door"), I(0), I(1)}, ANY, ""},
};

// Every row of the library, the world families' first.
std::vector<Row> all_rows()
{
    // The order here is the order of the runs. The table test plays all rows in one entered world
    // without setting it back in between, so what one row changes is still there for the rows
    // after it.
    std::vector<Row> rows = world_rows;
    rows.insert(rows.end(), scene_rows.begin(), scene_rows.end());
    return rows;
}

// Each test enters the sample world in SetUp and leaves it in TearDown, on top of a kept game that
// is left after the last test of the suite. A script body is assembled by a function that gets
// this fixture as a parameter, and helpers outside the class use it too; both reach the objects
// through a reference to this class, which is why place, run and the object fields are public.
class OpcodeWorldTest : public KeptGameTest {
protected:
    static void TearDownTestSuite() { KeptGame::leave(); }

    void SetUp() override
    {
        KeptGameTest::SetUp();
        // A failed ASSERT in the base leaves just the base's function, so the failure has to be
        // asked for here; otherwise the world would be entered on a game that did not start.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(opcode_world_enter()) << interp_log();
        guard = opcode_world_object(WORLD_GUARD_ID);
        door = opcode_world_object(WORLD_DOOR_ID);
        chest = opcode_world_object(WORLD_CHEST_ID);
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(door, nullptr);
        ASSERT_NE(chest, nullptr);
        // Entering the map runs its scripts, and what they log would otherwise be found by the
        // tests that search the log or demand that it lacks a text.
        interp_log().clear();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the world goes first, while the game below it still stands.
        opcode_world_leave();
        KeptGameTest::TearDown();
    }

public:
    // A new object of the pid on the tile of elevation 0.
    Object* place(int pid, int tile)
    {
        Object* object = nullptr;
        // Both calls report failure as -1, and the second is not tried if the first fails. The
        // function returns a value, so it cannot use ASSERT: it notes the failure and still
        // returns, possibly null, and the caller goes on.
        if (obj_pid_new(&object, pid) == -1 || obj_move_to_tile(object, tile, 0, nullptr) == -1) {
            ADD_FAILURE() << "cannot place " << pid;
        }
        return object;
    }

    Object* object_of(Who who)
    {
        // ITEM and RAT mean whatever the fields hold at the moment, so a caller must have placed
        // them first. NIL falls to the default and gives null.
        switch (who) {
        case DUDE:
            return obj_dude;
        case GUARD:
            return guard;
        case DOOR:
            return door;
        case CHEST:
            return chest;
        case ITEM:
            return item;
        case RAT:
            return rat;
        default:
            return nullptr;
        }
    }

    // Runs the row as the guard's script: a marker, the arguments (objects left out when missing, one argument
    // replaced by a float when wrong >= 0), the opcode, then the result and the marker logged.
    Program* run_row(const Row& row, bool missing, int wrong)
    {
        // Fresh objects for each run, because an earlier row may have destroyed, moved or stowed
        // the last ones. The fields are overwritten, and the older objects are not taken off the
        // map here.
        item = place(SWORD_PID, 20108);
        rat = place(RAT_PID, 20130);
        ScriptAsm code;
        code.beginInit();
        code.pushInt(MARKER);
        for (size_t k = 0; k < row.args.size(); k++) {
            const Arg& arg = row.args[k];
            // With wrong at -1 no index matches and all arguments keep their type. With wrong at
            // 1, say, the second argument becomes 1.5 and the others stay well formed, so a
            // complaint can be traced to that one argument.
            if (static_cast<int>(k) == wrong) {
                code.pushFloat(1.5f);
            } else if (arg.kind == 'i') {
                code.pushInt(arg.value);
            } else if (arg.kind == 's') {
                code.pushString(arg.text);
            } else {
                // The missing run nulls every object argument at once; integers and strings keep
                // the values of the row.
                push_object(code, missing ? nullptr : object_of(static_cast<Who>(arg.value)));
            }
        }
        code.op(static_cast<uint16_t>(row.opcode));
        // A '-' in the registration table marks an opcode that leaves nothing. Logging a result
        // for it would take the marker, and the log after it would find the stack empty.
        if (intExtraOpcodeInfo(row.opcode)->result != '-') {
            code.op(O_TEST_LOG);
        }
        // The value on top is now the marker, provided the opcode kept the stack in balance.
        code.op(O_TEST_LOG);
        code.op(OP_EXIT_PROG);
        return run_as_script(WORLD_GUARD_SID, code);
    }

    // Runs code as the script of sid and gives the values it logged.
    std::vector<LoggedValue> run(int sid, void (*body)(ScriptAsm&, OpcodeWorldTest&))
    {
        // Values of an earlier run are dropped, the text log is not: a test that demands the
        // absence of a text after several runs has to clear interp_log() itself. The body is a
        // plain function pointer, so the lambdas passed in cannot capture; tests hand them loop
        // values through static locals instead.
        interp_values().clear();
        ScriptAsm code;
        code.beginInit();
        body(code, *this);
        code.op(OP_EXIT_PROG);
        // Kept so that a test can look at the halt and guard flags after the run.
        last = run_as_script(sid, code);
        EXPECT_NE(last, nullptr);
        return interp_values();
    }

    Object* guard = nullptr;
    Object* door = nullptr;
    Object* chest = nullptr;
    Object* item = nullptr;
    Object* rat = nullptr;
    Program* last = nullptr;
};

// Without an object argument the missing run would be the well-formed run over again, so the table
// test skips it for such rows.
bool has_objects(const Row& row)
{
    for (const Arg& arg : row.args) {
        if (arg.kind == 'o') {
            return true;
        }
    }
    return false;
}

// Needs no game: it compares two tables. Each row must name a registered opcode, no opcode may
// come twice, and the arguments must agree in number and kind, so that the runs below exercise the
// opcodes as they are registered.
TEST(OpcodeTable, RowsAgreeWithTheRegistrationTable)
{
    std::set<int> seen;
    for (const Row& row : all_rows()) {
        const OpcodeInfo* info = intExtraOpcodeInfo(row.opcode);
        ASSERT_NE(info, nullptr) << std::hex << row.opcode;
        // insert gives false in second if the number was there already. The check matters for the
        // count at the end, where a doubled row could otherwise hide a left-out one.
        EXPECT_TRUE(seen.insert(row.opcode).second) << info->name << " twice";
        // Fatal, because the loop below reads info->args at every index of the row; a shorter text
        // would be read past its end.
        ASSERT_EQ(row.args.size(), std::string(info->args).size()) << info->name;
        for (size_t k = 0; k < row.args.size(); k++) {
            // A 'v' takes a value of any type, so the row's own kind is accepted there by
            // comparing it with itself.
            char kind = info->args[k] == 'v' ? row.args[k].kind : info->args[k];
            EXPECT_EQ(row.args[k].kind, kind) << info->name << " argument " << k;
        }
    }
    // Rows are distinct and registered by now, so an equal count means that none is left out. The
    // span runs from 0x80A1 to 0x8155, which is 0x8155 - 0x80A1 + 1 = 181 numbers.
    EXPECT_EQ(seen.size(), static_cast<size_t>(INT_EXTRA_OPCODE_COUNT)) << "every number 0x80A1 to 0x8155";
}

// Up to three kinds of run for each row: well formed, with all objects null, and once per argument
// with that argument as a float. The first two have to come through to the marker, the last has to
// stop before anything is logged.
TEST_F(OpcodeWorldTest, EachOpcodeRunsWithWellFormedMissingAndWronglyTypedArguments)
{
    // A guard taken into the party gets a member's script number, and the rows run as the guard's script: the
    // party's own rule stays out of this table.
    party_set_member_add_hook([](Object*) { return 0; });
    // The conversation opcodes would open the modal dialogue screen; their own test follows them there.
    gdialog_set_call_hook([](const GdialogCall&) { return 0; });
    // The end-game opcode plays the sample set's closing film, paced by the clock: let each reading pass a frame.
    interp_set_clock_step(16);
    // The hooks and the clock step are global. A failed ASSERT returns from the middle of the
    // loop, so they are put back by a destructor, which runs on every way out.
    struct Restore {
        ~Restore()
        {
            party_set_member_add_hook(nullptr);
            gdialog_set_call_hook(nullptr);
            interp_set_clock_step(0);
        }
    } restore;
    for (const Row& row : all_rows()) {
        const OpcodeInfo* info = intExtraOpcodeInfo(row.opcode);
        // The marker alone, or the result followed by the marker.
        size_t values = info->result == '-' ? 1 : 2;

        interp_values().clear();
        interp_log().clear();
        Program* program = run_row(row, false, -1);
        // Fatal, since the program's flags are read below.
        ASSERT_NE(program, nullptr) << info->name;
        ASSERT_EQ(interp_values().size(), values) << info->name << interp_log();
        // Proves the balance of the stack: an opcode that took one value too many would have eaten
        // the marker, and one that took too few would have left an argument above it.
        EXPECT_EQ(interp_values().back().value.integerValue, MARKER) << info->name;
        // A well-formed call neither leaves the guard flag set nor halts the script. The missing
        // run below asks for the guard flag alone.
        EXPECT_EQ(program->flags & (OPCODE_GUARD_FLAG | OPCODE_HALT_FLAG), 0u) << info->name;
        if (row.result != ANY) {
            EXPECT_EQ(interp_values().front().value.integerValue, row.result) << info->name << interp_log();
        }

        // The same opcode with null in place of each object: it must still yield as many values as
        // before, so that the script after it finds the stack as it expects.
        if (has_objects(row)) {
            interp_values().clear();
            interp_log().clear();
            program = run_row(row, true, -1);
            ASSERT_EQ(interp_values().size(), values) << info->name << " without objects";
            EXPECT_EQ(program->flags & OPCODE_GUARD_FLAG, 0u) << info->name;
            // An empty text does not ask for an empty log, just for one without a "Script Error";
            // other lines may be there.
            if (row.missing[0] == '\0') {
                EXPECT_EQ(interp_log().find("Script Error"), std::string::npos) << info->name << interp_log();
            } else {
                EXPECT_NE(interp_log().find(row.missing), std::string::npos) << info->name << interp_log();
            }
        }

        // One argument at a time, since a check on the first would otherwise hide a lacking check
        // on the second.
        for (size_t wrong = 0; wrong < row.args.size(); wrong++) {
            // An argument of any type has no wrong type to try.
            if (info->args[wrong] == 'v') {
                continue;
            }
            interp_values().clear();
            interp_log().clear();
            run_row(row, false, static_cast<int>(wrong));
            // Not even the marker comes out: a type error ends the script at the opcode.
            EXPECT_TRUE(interp_values().empty()) << info->name << " argument " << wrong;
            // a001 is the type word the message reports for the pushed float.
            EXPECT_NE(interp_log().find("expected, got a001"), std::string::npos) << info->name << " " << wrong;
        }
    }
}


// Helpers that emit one opcode with its arguments.
void call(ScriptAsm& code, int opcode)
{
    // Emits just the opcode. The arguments have to be pushed before it, the first one first, and a
    // result that nobody logs has to be popped by the caller.
    code.op(static_cast<uint16_t>(opcode));
}
void log_top(ScriptAsm& code)
{
    // Takes the value off the stack as it logs it; two of these in a row log the top value and
    // then the one below.
    code.op(O_TEST_LOG);
}

int int_at(const std::vector<LoggedValue>& values, size_t k)
{
    // Reading past the logged values gives ANY, so a script that stopped early shows up as a
    // failed comparison and not as a bad read. The type is not looked at: a test that cares about
    // it checks value.opcode as well.
    return k < values.size() ? values[k].value.integerValue : ANY;
}

Object* object_at(const std::vector<LoggedValue>& values, size_t k)
{
    // Null has three possible causes here: too few values, a value that is no pointer, or a handle
    // that leads to no object. Tests that expect null therefore assert the number of values first.
    if (k >= values.size() || values[k].value.opcode != VALUE_TYPE_PTR) {
        return nullptr;
    }
    // Scripts hold handles and not addresses, so the logged integer has to be resolved before it
    // can be compared with an object.
    return static_cast<Object*>(interpretHandleToPointer(values[k].value.integerValue));
}

// ---- script context, variables and messages ----

TEST_F(OpcodeWorldTest, ContextNamesTheScriptsOwnerAndItsEventObjects)
{
    Script* script;
    ASSERT_EQ(scr_ptr(WORLD_GUARD_SID, &script), 0);
    // The event fields are set by hand, as if an event had just reached the script. Source and
    // target are kept as handles; the two numbers are distinct so that swapped fields would show.
    script->source = obj_handle(obj_dude);
    script->target = obj_handle(door);
    script->fixed_param = 42;
    script->action_num = 7;
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        // The order fixes the indexes below. Note that 0x80C0 comes before 0x80BF: index 3 is the
        // object being used with, index 4 the player.
        for (int opcode : {0x80BC, 0x80BD, 0x80BE, 0x80C0, 0x80BF, 0x80F7, 0x80FA}) {
            call(code, opcode);
            log_top(code);
        }
        // These two opcodes log nothing, so their effect is read from the script's record after
        // the run.
        code.pushInt(11);
        call(code, 0x80A2); // scr_return
        call(code, 0x80B9); // script_overrides
    });
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(object_at(values, 0), guard);
    EXPECT_EQ(object_at(values, 1), obj_dude);
    EXPECT_EQ(object_at(values, 2), door);
    EXPECT_EQ(object_at(values, 3), door) << "obj_being_used_with is the target";
    EXPECT_EQ(object_at(values, 4), obj_dude);
    EXPECT_EQ(int_at(values, 5), 42);
    EXPECT_EQ(int_at(values, 6), 7);
    EXPECT_EQ(script->return_value, 11);
    EXPECT_EQ(script->script_overrides, 1);
}

// The guard has four variables, so indexes 0 to 3 are his. Index 4 would reach into the slice of
// another script and -1 into whatever lies before; writes there are dropped and reads give -1.
TEST_F(OpcodeWorldTest, LocalVariablesStayInsideTheScriptsOwnSlice)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        code.pushInt(1);
        code.pushInt(77);
        call(code, 0x80C2); // set_local_var(1, 77)
        code.pushInt(4);
        code.pushInt(99);
        call(code, 0x80C2); // past the guard's four variables: refused
        for (int index : {1, 4, -1}) {
            code.pushInt(index);
            call(code, 0x80C1);
            log_top(code);
        }
    });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(int_at(values, 0), 77);
    // int_at would give the number of any type, so the type is asked for separately: a refused
    // read still has to yield an integer.
    EXPECT_EQ(values[1].value.opcode, VALUE_TYPE_INT);
    EXPECT_EQ(int_at(values, 1), -1);
    EXPECT_EQ(int_at(values, 2), -1);
}

TEST_F(OpcodeWorldTest, GlobalAndMessageLookUpsFailWithTheirTexts)
{
    // Start-up read the game's variables; this case is about a game without any.
    game_free_global_vars();
    ASSERT_EQ(num_game_global_vars, 0);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        code.pushInt(3);
        call(code, 0x80C5); // global_var
        log_top(code);
        // Message number 0 is a special case: the text is "Error" as for any failure, but the log
        // stays quiet about it.
        code.pushInt(1);
        code.pushInt(0);
        call(code, 0x8105); // message_str(1, 0)
        log_top(code);
    });
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(int_at(values, 0), -1);
    EXPECT_NE(interp_log().find("\nScript Error: probe.int: op_global_var: no global vars found!"), std::string::npos);
    EXPECT_EQ(values[1].text, "Error");
    EXPECT_EQ(interp_log().find("No message file"), std::string::npos) << "number 0 logs nothing";
}

TEST_F(OpcodeWorldTest, DebugMessagesShowOnlyWhenAsked)
{
    // The same script runs twice with just the setting changed in between. The log is not cleared,
    // which does no harm: the first check has already shown that the line was not there.
    auto body = [](ScriptAsm& code, OpcodeWorldTest&) {
        code.pushString("quiet line");
        call(code, 0x8154);
    };
    run(WORLD_GUARD_SID, body);
    EXPECT_EQ(interp_log().find("quiet line"), std::string::npos);
    configSetBool(&game_config, "debug", "show_script_messages", true);
    run(WORLD_GUARD_SID, body);
    EXPECT_NE(interp_log().find("\nquiet line"), std::string::npos);
}

// ---- skills, statistics, traits and chances ----

TEST_F(OpcodeWorldTest, RollCodesReadAsSuccessAndCritical)
{
    // Four codes exist: 0 critical failure, 1 failure, 2 success, 3 critical success. So 3 gives
    // success 1 and critical 1, while 0 gives success 0 and critical 1. The codes on either side,
    // -1 and 4, give -1 from both opcodes.
    struct Case {
        int roll, success, critical;
    } cases[] = {{-1, -1, -1}, {0, 0, 1}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, -1, -1}};
    for (const Case& c : cases) {
        // Static, so that the lambda can name it without a capture.
        static int roll;
        roll = c.roll;
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            code.pushInt(roll);
            call(code, 0x80AF);
            log_top(code);
            code.pushInt(roll);
            call(code, 0x80B0);
            log_top(code);
        });
        EXPECT_EQ(int_at(values, 0), c.success) << c.roll;
        EXPECT_EQ(int_at(values, 1), c.critical) << c.roll;
    }
}

TEST_F(OpcodeWorldTest, RandomIsHalfTheSpanWhileInputIsRecorded)
{
    // Drawing from 10 to 20 normally gives a number in that range. While input is recorded no
    // chance is involved: the result is (20 - 10) / 2 = 5, which even lies below the lower bound.
    // Scripts see that value too, so it must not be "corrected" to 15.
    auto draw = [this] {
        return run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            code.pushInt(10);
            code.pushInt(20);
            call(code, 0x80B4);
            log_top(code);
        });
    };
    int idle = int_at(draw(), 0);
    EXPECT_GE(idle, 10);
    EXPECT_LE(idle, 20);
    ASSERT_TRUE(vcr_record("demo.vcr"));
    std::vector<LoggedValue> recorded = draw();
    vcr_stop();
    vcr_update(); // the recording ends and its file closes before the game does
    EXPECT_EQ(int_at(recorded, 0), 5) << "half the span, not the midpoint";
}

TEST_F(OpcodeWorldTest, OnlyThePlayersStatisticsAndSkillsChange)
{
    // The values before the run, since the sample player's figures are not fixed here; each
    // expectation below is relative to them.
    int luck = stat_get_base(obj_dude, STAT_LUCK);
    int points = stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS);
    // The player's skills live in the player's prototype and not in the object, so the change is
    // read there through the same pointer after the run.
    Proto* proto;
    ASSERT_EQ(proto_ptr(PROTO_PLAYER_PID, &proto), 0);
    int skill = proto->critter.data.skills[3];
    int guardLuck = stat_get_base(guard, STAT_LUCK);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, obj_dude);
        code.pushInt(STAT_LUCK);
        code.pushInt(2);
        call(code, 0x80CB);
        log_top(code);
        // The same call for the guard has to fail with -1 and leave his luck alone.
        push_object(code, t.guard);
        code.pushInt(STAT_LUCK);
        code.pushInt(2);
        call(code, 0x80CB);
        log_top(code);
        push_object(code, obj_dude);
        code.pushInt(3);
        code.pushInt(3);
        call(code, 0x813C); // critter_mod_skill(player, 3, 3)
        log_top(code);
        push_object(code, obj_dude);
        code.pushInt(3);
        code.pushInt(0);
        call(code, 0x813C); // an amount of 0 is reported as a missing object
        log_top(code);
    });
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(int_at(values, 0), 0);
    EXPECT_EQ(stat_get_base(obj_dude, STAT_LUCK), luck + 2);
    EXPECT_EQ(int_at(values, 1), -1);
    EXPECT_EQ(stat_get_base(guard, STAT_LUCK), guardLuck);
    EXPECT_NE(interp_log().find("op_set_critter_stat: follows Can't modify anyone except obj_dude!"),
        std::string::npos)
        << interp_log();
    EXPECT_EQ(int_at(values, 2), 0);
    EXPECT_EQ(proto->critter.data.skills[3], skill + 3) << "three points added and spent";
    // The skill opcode raises the skill by first granting points and then spending them. Unspent
    // points left over, or missing, would mean that the two steps do not match.
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), points);
    EXPECT_EQ(int_at(values, 3), 0);
    EXPECT_NE(interp_log().find("op_critter_mod_skill: obj is NULL"), std::string::npos);
}

TEST_F(OpcodeWorldTest, TraitNumbersAreCheckedOnBothSides)
{
    // Type 1 reads a field of the object: 666 tells whether it is visible, 10 its rotation. Types
    // 0 and 2 are perks and traits with a range each: 64 and 16 are the first numbers past the
    // end, -1 and -5 lie below the start. An unknown type such as 7 reports the trait message.
    static const struct Case {
        int type, trait, hidden, result;
        const char* log;
    } cases[] = {
        {1, 666, 0, 1, nullptr},
        {1, 666, 1, 0, nullptr},
        {1, 10, 0, 4, nullptr},
        {0, 64, 0, 0, "op_has_trait: Perk out of range"},
        {0, -1, 0, 0, "op_has_trait: Perk out of range"},
        {2, 16, 0, 0, "op_has_trait: Trait out of range"},
        {2, -5, 0, 0, "op_has_trait: Trait out of range"},
        {7, 0, 0, 0, "op_has_trait: Trait out of range"},
    };
    // A rotation unlike the frame beside it, so that the trait reads the right field.
    door->rotation = 4;
    door->frame = 1;
    for (const Case& c : cases) {
        static const Case* current;
        current = &c;
        // The door stays the same for all cases, so the flag has to be cleared as well as set; the
        // third case would otherwise still be hidden from the second.
        if (c.hidden != 0) {
            door->flags |= OBJECT_HIDDEN;
        } else {
            door->flags &= ~OBJECT_HIDDEN;
        }
        // Cleared per case, because some cases demand that no "Script Error" is in the log and
        // earlier ones put one there.
        interp_log().clear();
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
            code.pushInt(current->type);
            push_object(code, t.door);
            code.pushInt(current->trait);
            call(code, 0x80F3);
            log_top(code);
        });
        EXPECT_EQ(int_at(values, 0), c.result) << c.type << " " << c.trait;
        if (c.log != nullptr) {
            EXPECT_NE(interp_log().find(c.log), std::string::npos) << c.type << " " << c.trait;
        } else {
            EXPECT_EQ(interp_log().find("Script Error"), std::string::npos) << c.type << " " << c.trait;
        }
    }
}

TEST_F(OpcodeWorldTest, ObjectTraitsSetTheAiPacketAndTheTeam)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        // Trait 5 is the AI packet and trait 6 the team; each gets a different number, 7 and 3, so
        // that writing to the wrong field would show.
        for (int trait : {5, 6}) {
            push_object(code, t.guard);
            code.pushInt(1);
            code.pushInt(trait);
            code.pushInt(trait == 5 ? 7 : 3);
            call(code, 0x8102);
            log_top(code);
        }
        // The team is then read back by the query opcode, which takes the type first and the
        // object second, unlike the opcode above.
        code.pushInt(1);
        push_object(code, t.guard);
        code.pushInt(6);
        call(code, 0x80F3);
        log_top(code);
    });
    ASSERT_EQ(values.size(), 3u);
    // -1 is what the opcode yields even when it has worked; the fields below are the proof of
    // success, not this value.
    EXPECT_EQ(int_at(values, 0), -1);
    EXPECT_EQ(int_at(values, 1), -1);
    EXPECT_EQ(guard->data.critter.combat.aiPacket, 7);
    EXPECT_EQ(guard->data.critter.combat.team, 3);
    EXPECT_EQ(int_at(values, 2), 3);
}

// ---- critter condition, death and combat ----

TEST_F(OpcodeWorldTest, CritterStateReportsInjuriesAndLyingDown)
{
    // An injury bit in the results word and a frame id with animation 48. The answer has to hold
    // both bits in one word: 0x40 | 0x2 = 0x42.
    guard->data.critter.combat.results = 0x40 | 0x2;
    guard->fid = art_id(OBJ_TYPE_CRITTER, fid_index(guard->fid), 48, 0, 0);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        call(code, 0x80FB);
        log_top(code);
        push_object(code, t.door);
        call(code, 0x80FB);
        log_top(code);
    });
    EXPECT_EQ(int_at(values, 0), 0x42);
    EXPECT_EQ(int_at(values, 1), 1) << "not a critter";
    // The door is a live object, yet the log reports it as missing: the message covers a wrong
    // kind of object too.
    EXPECT_NE(interp_log().find("op_critter_state: obj is NULL"), std::string::npos);
}

// The opcode does not fight at once. It leaves a request that is carried out later, so the test
// reads the request's record and no combat has to be played.
TEST_F(OpcodeWorldTest, AttackRequestsCombatWithTheScriptsOwnerAsAttacker)
{
    rat = place(RAT_PID, 20130);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.rat);
        // After the target: 25 goes to the accuracy bonus, 4 and 9 to the least and greatest
        // damage, and the last two are the results words for attacker and target.
        for (int value : {0, 0, 25, 4, 9, 0, 0}) {
            code.pushInt(value);
        }
        call(code, 0x80DD);
    });
    ASSERT_NE(scripts_request_flags() & SCRIPT_REQUEST_COMBAT, 0);
    const STRUCT_664980* request = scripts_request_combat_record();
    EXPECT_EQ(request->attacker, obj_handle(guard));
    EXPECT_EQ(request->defender, obj_handle(rat));
    EXPECT_EQ(request->accuracyBonus, 25);
    EXPECT_EQ(request->minDamage, 4);
    EXPECT_EQ(request->maxDamage, 9);
    EXPECT_EQ(request->overrideAttackResults, 1) << "equal results words, even 0, override";
    EXPECT_NE(interp_log().find("requests attack on"), std::string::npos);
    EXPECT_EQ(last->flags & OPCODE_GUARD_FLAG, 0u);

    // A fleeing target is left alone; in combat the owner only engages.
    scripts_clear_state();
    // 0x4 is the fleeing bit, the same one critter_set_flee_state sets in
    // CombatDataIsWrittenOnlyToCritters. The earlier request had to be cleared first, or its flag
    // would still be found below.
    rat->data.critter.combat.maneuver = 0x4;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.rat);
        for (int i = 0; i < 7; i++) {
            code.pushInt(1);
        }
        call(code, 0x80D0);
    });
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_COMBAT, 0);
    EXPECT_NE(interp_log().find("\n   But target is AFRAID"), std::string::npos);
    rat->data.critter.combat.maneuver = 0;
    // Set by hand, with no combat behind it, just for this run; it goes back to 0 right after,
    // before anything else could take it for a running combat.
    combat_state = COMBAT_STATE_RUNNING;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.rat);
        for (int i = 0; i < 7; i++) {
            code.pushInt(1);
        }
        call(code, 0x80D0);
    });
    combat_state = 0;
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_COMBAT, 0);
    EXPECT_EQ(guard->data.critter.combat.maneuver & 0x1, 0x1);
    // In place of a request the owner's own combat data is changed: it engages, and the rat is
    // recorded as its opponent, again as a handle.
    EXPECT_EQ(obj_from_handle(guard->data.critter.combat.whoHitMe), rat);
}

TEST_F(OpcodeWorldTest, KillCritterTypeTakesOnlyVisibleLivingCrittersOfThePid)
{
    Object* rats[3] = {place(RAT_PID, 20130), place(RAT_PID, 20132), place(RAT_PID, 20134)};
    // Alive and of the right pid, this rat differs from the others in one respect, which pins down
    // the hidden flag as the reason it is spared.
    rats[2]->flags |= OBJECT_HIDDEN;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        code.pushInt(RAT_PID);
        code.pushInt(1);
        call(code, 0x80EE);
    });
    EXPECT_TRUE(critter_is_dead(rats[0]));
    EXPECT_TRUE(critter_is_dead(rats[1]));
    EXPECT_FALSE(critter_is_dead(rats[2])) << "hidden";
    EXPECT_FALSE(critter_is_dead(guard));
    // The opcode also stamps the map's last visit with the present game time.
    EXPECT_EQ(map_data.lastVisitTime, game_time());

    // Death type 0 takes them off the map.
    rats[2]->flags &= ~OBJECT_HIDDEN;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        code.pushInt(RAT_PID);
        code.pushInt(0);
        call(code, 0x80EE);
    });
    // The object may be freed by now, so the pointer is just looked up and not followed.
    EXPECT_FALSE(obj_is_live(rats[2]));
    EXPECT_TRUE(obj_is_live(rats[0])) << "the dead are left";
    EXPECT_EQ(last->flags & OPCODE_GUARD_FLAG, 0u);
}

// Once its owner is hurt or killed by its own opcode, the script must not go on: it may work for
// an object that is dead or gone. Both opcodes end in the halt flag, and the guard flag is clear
// again all the same.
TEST_F(OpcodeWorldTest, DamagingOrKillingItsOwnerHaltsTheScript)
{
    for (int opcode : {0x80EF, 0x80ED}) {
        static int current;
        current = opcode;
        interp_values().clear();
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            call(code, 0x80BC); // self_obj
            // critter_damage takes an amount and a damage type, 10 and 0; kill_critter takes a
            // single number after the object.
            code.pushInt(current == 0x80EF ? 10 : -1);
            if (current == 0x80EF) {
                code.pushInt(0);
            }
            call(code, current);
            code.pushInt(MARKER);
            log_top(code);
        });
        // The marker follows the opcode directly, so an empty list shows that not one more
        // instruction was carried out.
        EXPECT_TRUE(values.empty()) << std::hex << opcode << ": nothing after the halt runs";
        EXPECT_EQ(last->flags & OPCODE_HALT_FLAG, OPCODE_HALT_FLAG);
        EXPECT_EQ(last->flags & OPCODE_GUARD_FLAG, 0u);
    }
    EXPECT_TRUE(critter_is_dead(guard));
}

// The product 2147483647 * 90 is 193273528230, far beyond 32 bits. Worked out in an int it could
// come out negative, and the blow would heal or do nothing; worked out wide, about a tenth of the
// amount is left, which is still deadly.
TEST_F(OpcodeWorldTest, DamageAsLargeAsAScriptAsksKillsWithoutOverflow)
{
    // A resistant guard: the share it resists of the largest amount is worked out wide.
    Proto* proto;
    ASSERT_EQ(proto_ptr(guard->pid, &proto), 0);
    proto->critter.data.baseStats[STAT_DAMAGE_RESISTANCE] = 90;
    // Asked through stat_level, the figure the damage is reckoned with, since the base value
    // written above could be changed by bonuses or limits.
    ASSERT_EQ(stat_level(guard, STAT_DAMAGE_RESISTANCE), 90);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        code.pushInt(INT_MAX);
        code.pushInt(0x200); // at once, without animation
        call(code, 0x80EF); // critter_damage
    });
    EXPECT_TRUE(critter_is_dead(guard));
}

TEST_F(OpcodeWorldTest, CombatDataIsWrittenOnlyToCritters)
{
    // A copy of the door's whole data block. Critter fields written to a door would land somewhere
    // in these bytes, so all of them are compared and not one chosen field.
    ProtoUpdateData before = door->data;
    rat = place(RAT_PID, 20130);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        for (Object* who : {t.door, t.rat}) {
            push_object(code, who);
            code.pushInt(0xFF);
            call(code, 0x8127); // critter_injure
            push_object(code, who);
            code.pushInt(1);
            call(code, 0x8152); // critter_set_flee_state
            push_object(code, who);
            call(code, 0x8155); // critter_stop_attacking
            push_object(code, who);
            code.pushInt(5);
            call(code, 0x80E8); // critter_heal
            // Healing is the one opcode of the four that yields a value; it is dropped here so
            // that the next round starts with an empty stack.
            code.op(OP_POP);
        }
    });
    EXPECT_EQ(std::memcmp(&before, &door->data, sizeof(before)), 0);
    // Of the 0xFF asked for, 0x7C comes through: bits 0x4 to 0x40. The lowest two and the top bit
    // mean something other than an injury and may not be set this way.
    EXPECT_EQ(rat->data.critter.combat.results & 0xFF, 0x7C) << "only injuries";
    // 0x4 from fleeing and 0x2 from the order to stop attacking; the second must not wipe out the
    // first.
    EXPECT_EQ(rat->data.critter.combat.maneuver, 0x4 | 0x2);
}

TEST_F(OpcodeWorldTest, RadiationDecreaseStopsAtANegativeLevel)
{
    // A decrease of 3 from -5 would make -8. The level stays where it is, so repeated calls cannot
    // drive it further down.
    obj_dude->data.critter.radiation = -5;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        push_object(code, obj_dude);
        code.pushInt(3);
        call(code, 0x80FE);
    });
    EXPECT_EQ(critter_get_rads(obj_dude), -5);
}

// ---- object queries and map geometry ----

TEST_F(OpcodeWorldTest, GeometryAnswersForTilesAndDirections)
{
    // Distances: a missing tile gives 9999, which scripts read as very far. Directions run from 0
    // to 5, so 6 and -1 are refused with a message, while a distance of 0 gives -1 without one.
    // From 20100, two steps in direction 5 lead two rows back: 20100 - 2 * 200 = 19700. The first
    // direction depends on the column: from 20100 it is 20099, from 20101 it is 20101 - 201 =
    // 19900.
    static const struct Case {
        int opcode;
        std::vector<int> args;
        int result;
        const char* log;
    } cases[] = {
        {0x80D2, {-1, 100}, 9999, nullptr},
        {0x80D2, {100, 100}, 0, nullptr},
        {0x80D2, {20100, 20102}, 2, nullptr},
        {0x80D5, {20100, 2, 0}, -1, nullptr},
        {0x80D5, {20100, 6, 1}, -1, " rotation out of Range!"},
        {0x80D5, {20100, -1, 1}, -1, " rotation out of Range!"},
        {0x80D5, {-1, 1, 1}, -1, " tileNum is -1!"},
        {0x80D5, {20100, 1, 1}, ANY, nullptr},
        // The last direction and the first, on an even column and an odd one (200 tiles a row).
        {0x80D5, {20100, 5, 2}, 19700, nullptr},
        {0x80D5, {20100, 0, 1}, 20099, nullptr},
        {0x80D5, {20101, 0, 1}, 19900, nullptr},
        {0x814A, {0x123456}, 0x12, nullptr},
    };
    for (const Case& c : cases) {
        static const Case* current;
        // Static for the lambda's sake, and set anew for each case before the script is assembled.
        current = &c;
        interp_log().clear();
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            for (int value : current->args) {
                code.pushInt(value);
            }
            call(code, current->opcode);
            log_top(code);
        });
        if (c.result != ANY) {
            EXPECT_EQ(int_at(values, 0), c.result) << std::hex << c.opcode << " " << c.args[0];
        } else {
            // The single ANY case: the opcode must give what the engine's own function gives for
            // the same arguments.
            EXPECT_EQ(int_at(values, 0), tile_num_in_direction(20100, 1, 1));
        }
        if (c.log != nullptr) {
            EXPECT_NE(interp_log().find(c.log), std::string::npos) << std::hex << c.opcode;
        }
    }
}

TEST_F(OpcodeWorldTest, TileVisibilityFollowsTheViewCentre)
{
    // Around both edges: 999 is the last distance that counts as near, 1000 and 1004 lie farther
    // but almost straight above or below, 1005 and 1010 are too far to the side.
    for (int offset : {0, 999, -999, 1000, 1004, 1005, 1010, -1010}) {
        static int tile;
        tile = tile_center_tile + offset;
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            code.pushInt(tile);
            call(code, 0x80F8);
            log_top(code);
        });
        // Visible within 999 tile numbers, just under five rows of 200, or if the distance leaves
        // at most 4 over whole rows. So 1004 % 200 = 4 is visible and 1005 % 200 = 5 is not. The
        // sum works on plain tile numbers and not on columns of the screen.
        int d = offset < 0 ? -offset : offset;
        EXPECT_EQ(int_at(values, 0), (d % 200 <= 4 || d <= 999) ? 1 : 0) << offset;
    }
}

TEST_F(OpcodeWorldTest, ObjectQueriesWithoutAnObject)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        call(code, 0x80A4); // obj_name(guard)
        log_top(code);
        // The order matters: with no object the opcode repeats the name it gave last, so a named
        // object has to come first for the answer to be known.
        push_object(code, nullptr);
        call(code, 0x80A4); // obj_name(none): the last name again
        log_top(code);
        push_object(code, nullptr);
        call(code, 0x80C8); // obj_type(none): -1, silently
        log_top(code);
        code.pushInt(-1);
        code.pushInt(0);
        code.pushInt(GUARD_PID);
        call(code, 0x80A7); // tile_contains_pid_obj(-1, ...)
        log_top(code);
        code.pushInt(WORLD_GUARD_TILE);
        code.pushInt(0);
        code.pushInt(GUARD_PID);
        call(code, 0x80A7);
        log_top(code);
    });
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].text, object_name(guard));
    EXPECT_EQ(values[1].text, values[0].text);
    EXPECT_EQ(int_at(values, 2), -1);
    EXPECT_EQ(interp_log().find("op_obj_type"), std::string::npos);
    // Tile -1 finds nothing, although the guard's pid does exist on the map, as the next value
    // shows.
    EXPECT_EQ(object_at(values, 3), nullptr);
    EXPECT_EQ(object_at(values, 4), guard);
}

TEST_F(OpcodeWorldTest, ADestroyedObjectIsNoObjectToLaterOpcodes)
{
    item = place(SWORD_PID, 20108);
    // The body runs while the code is assembled, so the sword is still there when its handle is
    // pushed for the later opcodes. It is destroyed when the script runs, and from then on the
    // handle leads nowhere.
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.item);
        call(code, 0x80F4); // destroy_object(item)
        for (int opcode : {0x8100, 0x80D4}) {
            push_object(code, t.item);
            call(code, opcode);
            log_top(code);
        }
        push_object(code, t.item);
        push_object(code, t.guard);
        call(code, 0x80D3); // tile_distance_objs
        log_top(code);
    });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(int_at(values, 0), -1);
    EXPECT_EQ(int_at(values, 1), -1);
    EXPECT_NE(interp_log().find("op_obj_pid: obj is NULL"), std::string::npos);
    EXPECT_EQ(int_at(values, 2), 9999) << "a destroyed object is no object";
}

// ---- object creation, removal, placement, visibility and light ----

TEST_F(OpcodeWorldTest, LightLevelsJumpAtFifty)
{
    // Below fifty the level is 16384 + level * 24576 / 100, above it 40960 + level * 24576 / 100,
    // and fifty itself is a flat 40960. So 49 gives 16384 + 12042 = 28426, or 0x6F0A, and 51 gives
    // 40960 + 12533 = 53493, or 0xD0F5. The gaps on both sides of fifty are part of what scripts
    // get.
    static const int cases[][2] = {
        {0, 0x4000}, {25, 0x5800}, {49, 0x6F0A}, {50, 0xA000}, {51, 0xD0F5}, {75, 0xE800}, {100, 0x10000}};
    for (const auto& c : cases) {
        static int level;
        level = c[0];
        run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            code.pushInt(level);
            call(code, 0x80E9);
        });
        EXPECT_EQ(light_get_ambient(), c[1]) << c[0];
    }
    // Object light is a percentage of 65636; the world keeps at most full light.
    item = place(SWORD_PID, 20108);
    for (int percent : {50, 100, 0}) {
        static int current;
        current = percent;
        run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
            push_object(code, t.item);
            code.pushInt(current);
            code.pushInt(4);
            call(code, 0x8107);
        });
        // Half of 65636 is 32818. The full hundred gives 65636, which is more than full light, and
        // is cut to LIGHT_FULL.
        EXPECT_EQ(item->lightIntensity, percent == 50 ? 32818 : percent == 100 ? LIGHT_FULL : 0) << percent;
        // The radius asked for is 4 each time; a light of no strength loses its radius as well.
        EXPECT_EQ(item->lightDistance, percent == 0 ? 0 : 4) << percent;
    }
}

TEST_F(OpcodeWorldTest, CreatedObjectsArePlacedAndGivenTheirScript)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        // Pid, tile, elevation and script line. Tile -1 means the first tile. 40000 is the first
        // number past a grid of 200 by 200, 3 is no elevation, and 0x0000777 has no prototype.
        // Script lines count from 1, so INT_MIN asks for a script number that cannot be had by
        // subtracting 1 without overflow.
        static const int cases[][4] = {{SWORD_PID, -1, 0, -1}, {RAT_PID, 20140, 0, 12}, {SWORD_PID, 40000, 0, -1},
            {SWORD_PID, 20140, 3, -1}, {0x0000777, 20140, 0, -1}, {SWORD_PID, 20140, 0, INT_MIN}};
        for (const auto& args : cases) {
            for (int k = 0; k < 4; k++) {
                code.pushInt(args[k]);
            }
            call(code, 0x80B7);
            log_top(code);
        }
    });
    ASSERT_EQ(values.size(), 6u);
    Object* sword = object_at(values, 0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->tile, 0);
    EXPECT_EQ(sword->elevation, 0);
    EXPECT_EQ(sword->sid, -1);
    Object* created = object_at(values, 1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->tile, 20140);
    Script* script;
    ASSERT_EQ(scr_ptr(created->sid, &script), 0);
    // The top byte of a script id holds its type, and a rat's script is a critter script.
    EXPECT_EQ(static_cast<unsigned>(created->sid) >> 24, static_cast<unsigned>(SCRIPT_TYPE_CRITTER));
    EXPECT_EQ(script->index, 11);
    // The link has to hold in both directions, by owner and by id: scripts are found from objects
    // and objects from scripts.
    EXPECT_EQ(scr_owner(script), created);
    EXPECT_EQ(script->owner_id, created->id);
    EXPECT_EQ(object_at(values, 2), nullptr) << "off the grid";
    EXPECT_EQ(object_at(values, 3), nullptr) << "no such elevation";
    EXPECT_EQ(object_at(values, 4), nullptr) << "no such prototype";
    ASSERT_NE(object_at(values, 5), nullptr);
    EXPECT_EQ(object_at(values, 5)->sid, -1) << "no script line below 1";
}

TEST_F(OpcodeWorldTest, DestroyingItsOwnerOnTheMapHaltsTheScript)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        call(code, 0x80BC);
        call(code, 0x80F4);
        code.pushInt(MARKER);
        log_top(code);
    });
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(last->flags & OPCODE_HALT_FLAG, OPCODE_HALT_FLAG);
    EXPECT_EQ(last->flags & OPCODE_GUARD_FLAG, 0u);
    // Looked up by id, so the freed pointer is not needed to show that the guard has left the map.
    EXPECT_EQ(opcode_world_object(WORLD_GUARD_ID), nullptr);
    EXPECT_FALSE(obj_is_live(guard));
}

TEST_F(OpcodeWorldTest, DestroyingItsOwnerInsideAContainerHidesItAtTheLimboTile)
{
    // A sword with a script of its own, in the chest.
    std::vector<LoggedValue> made = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        // The last argument, 2, gives the sword a script, so that it can be the owner that
        // destroys itself.
        for (int value : {SWORD_PID, 20108, 0, 2}) {
            code.pushInt(value);
        }
        call(code, 0x80B7);
        log_top(code);
    });
    Object* sword = object_at(made, 0);
    ASSERT_NE(sword, nullptr);
    // Saved now, because the sword's own field is -1 once the opcode is done with it.
    int sid = sword->sid;
    ASSERT_NE(sid, -1);
    // An object lies on the map or in an inventory, not in both, so it comes off the map before it
    // goes into the chest.
    ASSERT_EQ(obj_disconnect(sword, nullptr), 0);
    ASSERT_EQ(item_add_force(chest, sword, 1), 0);

    std::vector<LoggedValue> values = run(sid, [](ScriptAsm& code, OpcodeWorldTest&) {
        call(code, 0x80BC);
        call(code, 0x80F4);
        code.pushInt(MARKER);
        log_top(code);
    });
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(last->flags & OPCODE_HALT_FLAG, OPCODE_HALT_FLAG);
    // Unlike an owner on the map, this one is still there after the opcode. It is out of the
    // chest, hidden, without a script and marked temporary, so the fields below can be read.
    ASSERT_TRUE(obj_is_live(sword));
    EXPECT_EQ(item_count(chest, sword), 0);
    EXPECT_EQ(sword->owner, nullptr);
    EXPECT_EQ(sword->tile, 1);
    EXPECT_EQ(sword->elevation, 0);
    EXPECT_EQ(sword->sid, -1);
    EXPECT_EQ(sword->flags & (OBJECT_HIDDEN | OBJECT_TEMPORARY), OBJECT_HIDDEN | OBJECT_TEMPORARY);
}

TEST_F(OpcodeWorldTest, DestroyMultTakesAtMostWhatTheHolderHas)
{
    // The result is the number taken away: 5 asked of 3 gives 3, 2 of 4 gives 2 and leaves 2. Zero
    // and negative counts take nothing, so a negative one cannot add swords.
    static const struct Case {
        int held, count, result, left;
    } cases[] = {{3, 5, 3, 0}, {4, 2, 2, 2}, {3, 0, 0, 3}, {3, -4, 0, 3}};
    for (const Case& c : cases) {
        static const Case* current;
        current = &c;
        item = place(SWORD_PID, 20108);
        ASSERT_EQ(obj_disconnect(item, nullptr), 0);
        ASSERT_EQ(item_add_force(guard, item, c.held), 0);
        std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
            push_object(code, t.item);
            code.pushInt(current->count);
            call(code, 0x8144);
            log_top(code);
        });
        EXPECT_EQ(int_at(values, 0), c.result) << c.held << " " << c.count;
        EXPECT_EQ(inven_pid_quantity_carried(guard, SWORD_PID), c.left) << c.held << " " << c.count;
        EXPECT_EQ(last->flags & OPCODE_GUARD_FLAG, 0u);
        // What is left would be counted in the next case, so it is taken out of the inventory and
        // then erased. Where the opcode took all, there is nothing to find.
        Object* rest = inven_pid_is_carried_ptr(guard, SWORD_PID);
        if (rest != nullptr) {
            item_remove_mult(guard, rest, item_count(guard, rest));
            obj_erase_object(rest, nullptr);
        }
    }
    // On the map the item goes whole and the result is 0.
    item = place(SWORD_PID, 20108);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.item);
        code.pushInt(5);
        call(code, 0x8144);
        log_top(code);
    });
    EXPECT_EQ(int_at(values, 0), 0);
    EXPECT_FALSE(obj_is_live(item));
}

// Hidden, an object gives neither light nor shadow: its light and the lights it shaded are spread again.
TEST_F(OpcodeWorldTest, VisibilityOfACritterAlsoTogglesBlocking)
{
    rat = place(RAT_PID, 20130);
    item = place(SWORD_PID, 20108);
    // Cleared first, so that the blocking bit the opcode sets can be told from one that was there
    // before.
    rat->flags &= ~OBJECT_NO_BLOCK;
    // Two lights: the rat's own, and the sword's, whose light the rat may shade. Hiding the rat
    // has to take away the first and spread the second again.
    ASSERT_EQ(obj_set_light(rat, 3, 30000, nullptr), 0);
    ASSERT_EQ(obj_set_light(item, 8, 40000, nullptr), 0);
    // An empty text means that the light on the tiles agrees with what the objects there should
    // give. It is checked before anything is hidden, so a later difference comes from the opcode.
    ASSERT_EQ(light_drift(), "");
    auto set = [this](Object* who, int invisible) {
        // The outer lambda may capture, the script's body may not, so the two arguments pass
        // through statics.
        static Object* target;
        static int value;
        target = who;
        value = invisible;
        run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            push_object(code, target);
            code.pushInt(value);
            call(code, 0x80E3);
        });
    };
    set(rat, 1);
    EXPECT_EQ(rat->flags & (OBJECT_HIDDEN | OBJECT_NO_BLOCK), OBJECT_HIDDEN | OBJECT_NO_BLOCK);
    EXPECT_EQ(light_drift(), "") << "rat hidden";
    set(rat, 0);
    EXPECT_EQ(rat->flags & (OBJECT_HIDDEN | OBJECT_NO_BLOCK), 0u);
    EXPECT_EQ(light_drift(), "") << "rat shown";
    // Blocking is switched on for the sword too; otherwise the check below could not show that
    // hiding an item leaves the bit alone.
    item->flags &= ~OBJECT_NO_BLOCK;
    set(item, 1);
    EXPECT_EQ(item->flags & (OBJECT_HIDDEN | OBJECT_NO_BLOCK), OBJECT_HIDDEN) << "an item only hides";
    EXPECT_EQ(light_drift(), "") << "item hidden";
}

TEST_F(OpcodeWorldTest, AreaOpcodesSwitchTheObjectsOfABlockOfTiles)
{
    // Row 100, columns 10 to 12 and row 101, column 11; the block asked for is rows 100-101 from column 10.
    Object* inside[3] = {place(SWORD_PID, 20010), place(SWORD_PID, 20012), place(SWORD_PID, 20211)};
    // Tile numbers are row * 200 + column: 100 * 200 + 10 = 20010 and 101 * 200 + 11 = 20211 lie
    // in the block, 102 * 200 + 9 = 20409 is a row below it.
    Object* outside = place(SWORD_PID, 20409);
    // One of the hidden swords gives light, so the opcode has to spread the light again as well as
    // set flags.
    ASSERT_EQ(obj_set_light(inside[1], 4, 50000, nullptr), 0);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        for (int value : {2, 0, 20010, 20211}) {
            code.pushInt(value);
        }
        call(code, 0x80E1);
    });
    for (Object* object : inside) {
        EXPECT_NE(object->flags & OBJECT_HIDDEN, 0u) << object->tile;
    }
    EXPECT_EQ(outside->flags & OBJECT_HIDDEN, 0u);
    EXPECT_EQ(light_drift(), "") << "the hidden lamp's light is gone";
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        for (int value : {0, 0, 20211, 20010}) {
            code.pushInt(value);
        }
        call(code, 0x80E2); // lo is the smaller tile, the top stays the last argument
    });
    EXPECT_EQ(inside[0]->flags & OBJECT_HIDDEN, 0u);
    EXPECT_NE(inside[2]->flags & OBJECT_HIDDEN, 0u) << "20211 lies above the top 20010";
    EXPECT_EQ(light_drift(), "") << "shown again, the lamp shines";
}

TEST_F(OpcodeWorldTest, ExplosionsOnlyForPlacesOnTheGrid)
{
    // Tile, elevation and damage: a tile before the grid, one past its end, and an elevation that
    // does not exist.
    static const int cases[][3] = {{-1, 0, 5}, {40000, 0, 5}, {20100, 3, 5}};
    for (const auto& args : cases) {
        static const int* current;
        current = args;
        // A request left over from before would be taken for one made by this case.
        scripts_clear_state();
        interp_log().clear();
        run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
            for (int k = 0; k < 3; k++) {
                code.pushInt(current[k]);
            }
            call(code, 0x811A);
        });
        EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_EXPLOSION, 0) << args[0];
        EXPECT_NE(interp_log().find("\nError: explosion: bad tile_num!"), std::string::npos);
    }
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        // A damage of 0 is no reason to refuse: the place is valid, so the request is made.
        for (int value : {20100, 0, 0}) {
            code.pushInt(value);
        }
        call(code, 0x811A);
    });
    EXPECT_NE(scripts_request_flags() & SCRIPT_REQUEST_EXPLOSION, 0);
}

// ---- inventories, item use and locks ----

TEST_F(OpcodeWorldTest, InventoryCountsNeverGoBelowNothing)
{
    item = place(SWORD_PID, 20108);
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        push_object(code, t.item);
        // If a negative count were taken as it is, the holder would end up owing items; the call
        // is dropped, and the next one adds 4 to an inventory without any.
        code.pushInt(-3);
        call(code, 0x8116); // add_mult_objs_to_inven(guard, item, -3): nothing
        push_object(code, t.guard);
        push_object(code, t.item);
        code.pushInt(4);
        call(code, 0x8116);
        push_object(code, t.guard);
        push_object(code, t.item);
        code.pushInt(-2);
        call(code, 0x8117); // rm_mult_objs_from_inven(guard, item, -2)
        log_top(code);
        push_object(code, t.guard);
        push_object(code, t.item);
        // Ten asked for and four held: the opcode yields the number it took. A script that hands
        // the items on has to use this value and not the one it asked for.
        code.pushInt(10);
        call(code, 0x8117);
        log_top(code);
        push_object(code, nullptr);
        push_object(code, t.item);
        code.pushInt(1);
        call(code, 0x8117);
        log_top(code);
    });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(int_at(values, 0), 0);
    EXPECT_EQ(int_at(values, 1), 4) << "at most what is held";
    EXPECT_EQ(int_at(values, 2), 0);
    EXPECT_EQ(item_count(guard, item), 0);
    // Out of the inventory, the item is not freed: it is put on tile 1, the same place a removed
    // weapon goes to.
    EXPECT_EQ(item->tile, 1);
}

TEST_F(OpcodeWorldTest, AddingAnItemThatIsHeldElsewhereChangesNothing)
{
    item = place(SWORD_PID, 20108);
    ASSERT_EQ(obj_disconnect(item, nullptr), 0);
    ASSERT_EQ(item_add_force(chest, item, 1), 0);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        push_object(code, t.item);
        call(code, 0x80D8);
    });
    EXPECT_NE(interp_log().find(" Item was already attached to something else!"), std::string::npos);
    // The first holder keeps the item. Two holders of one object would both free it in the end.
    EXPECT_EQ(item->owner, chest);
    EXPECT_EQ(item_count(guard, item), 0);
}

TEST_F(OpcodeWorldTest, ThePlayerAndPartyMembersNeverGoIntoAnInventory)
{
    // An inventory's objects go with their holder: the player or a member inside one would be freed with it
    // while the world still holds them.
    static const struct Case {
        int opcode;
        Who who;
    } cases[] = {{0x80D8, DUDE}, {0x8116, DUDE}, {0x80D8, GUARD}, {0x8116, GUARD}};
    for (const Case& c : cases) {
        static const Case* current;
        current = &c;
        Object* who = object_of(c.who);
        // Added in every case, the player's too, and taken out again at the end of the loop, so
        // all four cases run with the same party.
        ASSERT_EQ(partyMemberAdd(guard), 0);
        int tile = who->tile;
        // The last case destroyed its rat, so each one needs a new holder.
        rat = place(RAT_PID, 20130);
        // The map's script: a member's script takes a number of the party's.
        run(map_script_id, [](ScriptAsm& code, OpcodeWorldTest& t) {
            push_object(code, t.rat);
            push_object(code, t.object_of(current->who));
            // The second opcode takes a count as its third argument, the first has none.
            if (current->opcode == 0x8116) {
                code.pushInt(1);
            }
            call(code, current->opcode);
            push_object(code, t.rat);
            call(code, 0x80F4); // destroy_object: the holder and all it holds
        });
        EXPECT_FALSE(obj_is_live(rat)) << c.opcode << " " << c.who;
        // Fatal, because the fields of this object are read right below; if it went with the rat,
        // they would be freed memory.
        ASSERT_TRUE(obj_is_live(who)) << c.opcode << " " << c.who;
        EXPECT_EQ(who->owner, nullptr) << c.opcode << " " << c.who;
        EXPECT_EQ(who->tile, tile) << c.opcode << " " << c.who;
        EXPECT_EQ(opcode_world_object(who->id), who) << "still on the map";
        EXPECT_EQ(partyMemberRemove(guard), 0);
    }
}

TEST_F(OpcodeWorldTest, AnItemHeldByOneCritterIsNotAddedToAnother)
{
    item = place(SWORD_PID, 20108);
    rat = place(RAT_PID, 20130);
    int held = guard->inventory.length;
    // All three steps are in one script: the rat gets the sword, the guard is refused it, and the
    // rat's end frees what it holds. Had the guard received it as well, his inventory would now
    // point at nothing.
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.rat);
        push_object(code, t.item);
        call(code, 0x80D8); // add_obj_to_inven(rat, sword)
        push_object(code, t.guard);
        push_object(code, t.item);
        code.pushInt(2);
        call(code, 0x8116); // add_mult_objs_to_inven(guard, sword, 2): refused, it is the rat's
        push_object(code, t.rat);
        call(code, 0x80F4); // destroy_object(rat): the sword goes with it
    });
    EXPECT_FALSE(obj_is_live(rat));
    EXPECT_FALSE(obj_is_live(item));
    EXPECT_EQ(guard->inventory.length, held) << "the guard would hold a freed sword";
}

TEST_F(OpcodeWorldTest, AnItemAddedAgainToItsHolderKeepsItsOneSlot)
{
    // Two identical swords in slots of their own: the second went in while held in the hand.
    Object* first = place(SWORD_PID, 20108);
    item = place(SWORD_PID, 20110);
    // Marked as held, the second sword does not merge with the first one's stack on the way in.
    // The mark is cleared below, so that the two are alike when the sword is added again.
    item->flags |= OBJECT_IN_RIGHT_HAND;
    for (Object* sword : {first, item}) {
        ASSERT_EQ(obj_disconnect(sword, nullptr), 0);
        ASSERT_EQ(item_add_force(guard, sword, 1), 0);
    }
    item->flags &= ~OBJECT_IN_RIGHT_HAND;
    int slots = guard->inventory.length;
    run(map_script_id, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        push_object(code, t.item);
        code.pushInt(1);
        call(code, 0x8116); // add_mult_objs_to_inven(guard, second sword, 1)
    });
    // Adding an item looks for a like stack to merge with. Here the item itself is in the
    // inventory already, and merging would free the first sword or list the second twice.
    ASSERT_TRUE(obj_is_live(first)) << "merged away under the second";
    // Counts the slots that name this very sword; the length alone would not show one listed twice
    // and another lost.
    int seen = 0;
    for (int i = 0; i < guard->inventory.length; i++) {
        seen += guard->inventory.items[i].item == item ? 1 : 0;
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(guard->inventory.length, slots);
}

TEST_F(OpcodeWorldTest, PoisonToTheTopOfTheRangeQueuesTheNextDoseAtOnce)
{
    // The delay to the next dose, 5050 - 50 * level, has long run out at this level.
    obj_dude->data.critter.poison = 0;
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        push_object(code, obj_dude);
        code.pushInt(INT_MAX);
        call(code, 0x8122); // poison(dude, INT_MAX): resistance cuts the dose
    });
    // Shows that the dose stayed large after resistance. Already at level 101 the delay is 5050 -
    // 50 * 101 = 0, so here the sum is far below zero and, worked out in 32 bits, could wrap into
    // any number.
    EXPECT_GT(obj_dude->data.critter.poison, INT_MAX / 2);
    ASSERT_EQ(queue_find(obj_dude, EVENT_TYPE_POISON), 1);
    // The event is due now. A negative delay would put it before the present time, a wrapped one
    // far into the future.
    EXPECT_EQ(queue_next_time(), game_time());
}

TEST_F(OpcodeWorldTest, AnItemDrawnAsACritterReadsNoCritterData)
{
    // Scripts can give any object a critter's art; its proto stays an item's, smaller than a critter's.
    item = place(SWORD_PID, 20108);
    item->fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
    // Type taken from the art says critter, type taken from the prototype says item. Both
    // functions have to answer 0 and not read critter fields of a prototype that has none.
    EXPECT_EQ(critter_body_type(item), 0);
    EXPECT_EQ(critter_kill_exps(item), 0);
}

TEST_F(OpcodeWorldTest, ACritterFreedWithItsHolderEndsItsAnimation)
{
    rat = place(RAT_PID, 20130);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        // reg_anim_func with 1 opens a sequence and with 3 closes it; what is registered has to
        // stand in between. Animating for ever, the sequence is still running when the rat is
        // freed.
        code.pushInt(1);
        code.pushInt(0);
        call(code, 0x810E); // reg_anim_func: begin
        push_object(code, t.rat);
        code.pushInt(0);
        call(code, 0x8126); // reg_anim_animate_forever(rat, 0)
        code.pushInt(3);
        code.pushInt(0);
        call(code, 0x810E); // reg_anim_func: end
        push_object(code, t.door);
        push_object(code, t.rat);
        call(code, 0x80D8); // add_obj_to_inven(door, rat)
        push_object(code, t.door);
        call(code, 0x80F4); // destroy_object(door): the rat goes with it
    });
    EXPECT_FALSE(obj_is_live(door));
    EXPECT_FALSE(obj_is_live(rat));
    // The sequence went with the rat: ending every sequence touches nothing freed.
    anim_stop();
    EXPECT_EQ(anim_busy(obj_dude), 0);
}

// A script program whose procedure destroys the victim (null: source_obj) and, given a pid, creates an object of
// it at the victim's place; installed as the already loaded program of the script sid.
void install_destroyer(int sid, int proc, const char* name, Object* victim, int newcomer_pid = 0, int tile = 0)
{
    ScriptAsm code;
    // The handler is declared before any code is emitted, and its index is used to begin its body
    // further down.
    int index = code.procedure(name);
    code.beginInit();
    // Ends the start-up code, so that it does not run on into the procedures behind it.
    code.op(OP_STOP_PROG);
    code.beginProc(0);
    code.ret();
    code.beginProc(index);
    if (victim != nullptr) {
        // Either a fixed victim, whose handle is put into the code now, or the one who acts, found
        // when the procedure is called.
        push_object(code, victim);
    } else {
        call(code, 0x80BD); // source_obj
    }
    call(code, 0x80F4); // destroy_object
    if (newcomer_pid != 0) {
        for (int value : {newcomer_pid, tile, 0, -1}) {
            code.pushInt(value);
        }
        call(code, 0x80B7); // create_object_sid
        // The new object's handle is not used; left on the stack, it would be in the way when the
        // procedure returns.
        code.op(OP_POP);
    }
    code.ret();
    Program* program = interp_load(code, "destroyer.int");
    ASSERT_NE(program, nullptr);
    // The start-up code has to run to its stop once before a procedure can be called from outside.
    runProgram(program);
    interpret(program, -1);
    Script* script;
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    script->program = program;
    // Marked as loaded, the script uses the program set above and does not fetch its own from the
    // script list.
    script->flags |= SCRIPT_FLAG_LOADED;
    script->procs[proc] = interpretFindProcedure(program, name);
    // 0 stands for no procedure. These ASSERTs leave just this helper: the test that called it
    // goes on, with the failure noted.
    ASSERT_GT(script->procs[proc], 0);
}

// A rat beside a sword with a script of its own, lying on the ground for a pickup or in the rat's hands for a drop.
Object* rat_and_scripted_sword(OpcodeWorldTest& test, bool pickup)
{
    // Also sets the fixture's rat, which the callers then use as the critter that acts. The sword
    // comes back as null if it could not be made or handed over.
    test.rat = test.place(RAT_PID, 20130);
    std::vector<LoggedValue> made = test.run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest&) {
        for (int value : {SWORD_PID, 20108, 0, 2}) {
            code.pushInt(value);
        }
        call(code, 0x80B7); // create_object_sid: a sword with a script
        log_top(code);
    });
    Object* sword = object_at(made, 0);
    // For a drop the sword has to be in the rat's inventory, which means off the map first. For a
    // pickup it stays on the ground, and the second half is not tried.
    if (sword != nullptr && !pickup
        && (obj_disconnect(sword, nullptr) != 0 || item_add_force(test.rat, sword, 1) != 0)) {
        return nullptr;
    }
    return sword;
}

TEST_F(OpcodeWorldTest, AnItemProcedureThatDestroysTheCritterHandlingItEndsTheAction)
{
    // Both ways the critter is the source of the item's procedure, so a destroyer without a fixed
    // victim removes the rat in the middle of its own action.
    for (bool pickup : {false, true}) {
        SCOPED_TRACE(pickup ? "pickup" : "drop");
        Object* sword = rat_and_scripted_sword(*this, pickup);
        ASSERT_NE(sword, nullptr);
        ASSERT_NE(sword->sid, -1);
        install_destroyer(sword->sid, pickup ? SCRIPT_PROC_PICKUP : SCRIPT_PROC_DROP,
            pickup ? "pickup_p_proc" : "drop_p_proc", nullptr);

        // The action goes no further than the procedure: the critter it would go on with is gone.
        EXPECT_EQ(pickup ? obj_pickup(rat, sword) : obj_drop(rat, sword), -1);
        EXPECT_FALSE(obj_is_live(rat));
        // Picked up, the sword stays where it lay; dropped, it went with the critter that held it.
        EXPECT_EQ(obj_is_live(sword), pickup);
        // After a drop the sword has been freed together with the rat, so its fields may be read
        // for the pickup alone.
        if (pickup) {
            EXPECT_EQ(sword->owner, nullptr);
            EXPECT_EQ(sword->tile, 20108);
        }
        updatePrograms();
    }
}

// The same procedures, making a new critter after the destruction, which takes the freed memory: the action
// does not go on with the newcomer in place of the critter it replaced.
TEST_F(OpcodeWorldTest, AnItemProcedureThatReplacesTheCritterHandlingItEndsTheAction)
{
    for (bool pickup : {false, true}) {
        SCOPED_TRACE(pickup ? "pickup" : "drop");
        Object* sword = rat_and_scripted_sword(*this, pickup);
        ASSERT_NE(sword, nullptr);
        install_destroyer(sword->sid, pickup ? SCRIPT_PROC_PICKUP : SCRIPT_PROC_DROP,
            pickup ? "pickup_p_proc" : "drop_p_proc", nullptr, RAT_PID, 20130);

        EXPECT_EQ(pickup ? obj_pickup(rat, sword) : obj_drop(rat, sword), -1);
        // The old pointer is live again because the newcomer sits at the same address. That is the
        // point of the test: comparing addresses would take it for the old rat, while the handle
        // tells them apart.
        ASSERT_TRUE(obj_is_live(rat)) << "the newcomer took other memory: the test shows less than it should";
        // In a pickup that went on, the sword would now be in this inventory.
        EXPECT_EQ(rat->inventory.length, 0) << "the newcomer was taken for the critter it replaced";
        if (pickup) {
            EXPECT_EQ(sword->owner, nullptr);
        }
        // The newcomer would otherwise stand on the tile where the next round places its rat.
        obj_erase_object(rat, nullptr);
        updatePrograms();
    }
}

// The attacker's combat procedure runs as the first turn of a combat a script asked for starts, and may destroy
// the request's defender: the turn then has no target, for the AI's attack choice and for the player's attack
// alike. Freed blocks are poisoned, so a read of the rat after it is gone is an error.
TEST_F(OpcodeWorldTest, ACombatProcedureThatDestroysTheRequestsDefenderLeavesTheFirstTurnNoTarget)
{
    // The player's turns the stand-in took.
    static int turns = 0;
    static const CombatTestHooks player_waits = {
        .delete_critter = nullptr,
        .anim_begin = nullptr,
        .anim_finished = nullptr,
        .turn = [](Object* critter) { turns += critter == obj_dude ? 1 : 0; },
        .player_input = nullptr,
    };
    // Only critters in sight take part, the player too.
    obj_turn_on(obj_dude, nullptr);
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "the player's first turn" : "the AI's first turn");
        rat = place(RAT_PID, 20130);
        // Taken while the rat lives. After its end the handle gives null, which can be checked
        // without touching the freed object.
        ObjectHandle gone = obj_handle(rat);
        Object* attacker = player ? obj_dude : guard;
        // The destroying procedure is installed in the attacker's own script, so an attacker
        // without one could not be used.
        ASSERT_NE(attacker->sid, -1);
        install_destroyer(attacker->sid, SCRIPT_PROC_COMBAT, "combat_p_proc", rat);
        turns = 0;
        // In the player's combat the turns go to the stand-in, which waits for no input; in the AI's the player
        // loses the first turn, after which nobody is hostile.
        combat_set_test_hooks(player ? &player_waits : nullptr);
        // With the player's turn lost, the AI's combat can end without waiting for input.
        obj_dude->data.critter.combat.results |= player ? 0 : DAM_LOSE_TURN;
        {
            // In a block of its own: freed objects are watched during the combat and no longer,
            // and the request is raised and carried out entirely within it.
            ObjectFreeCheck check;
            STRUCT_664980 request = {obj_handle(attacker), gone, 0, 0, 0, 0, INT_MAX, 0, 0, 0};
            scripts_request_combat(&request);
            // Carries out the request at once: the combat begins, the procedure destroys the rat,
            // and the combat is over when this returns.
            scripts_check_state();
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        combat_set_test_hooks(nullptr);
        EXPECT_EQ(obj_from_handle(gone), nullptr);
        EXPECT_FALSE(combat_running());
        EXPECT_EQ(turns, player ? 1 : 0);
        Script* script;
        ASSERT_EQ(scr_ptr(attacker->sid, &script), 0);
        // The attackers stay on the map, so the procedure is taken out again; it would otherwise
        // run in the next round's combat, with a rat that is gone.
        script->procs[SCRIPT_PROC_COMBAT] = 0;
        updatePrograms();
    }
}

// A rat and a sword on the map, the sword in a running sequence of the rat's that removes it when it ends (as
// the engine's own attack sequences remove their temporary objects).
void place_sword_to_be_removed(OpcodeWorldTest& t)
{
    t.rat = t.place(RAT_PID, 20130);
    t.item = t.place(SWORD_PID, 20108);
    ASSERT_EQ(register_begin(0), 0);
    // This step has no end of its own, which keeps the sequence from coming to the removal by
    // itself. The sword is thus still due for removal when a test acts on it.
    ASSERT_EQ(register_object_animate_forever(t.rat, 0, 0), 0);
    ASSERT_EQ(register_object_must_erase(t.item), 0);
    ASSERT_EQ(register_end(), 0);
    // The tests below mean nothing unless the sequence is running, so this is made sure of here.
    ASSERT_NE(anim_busy(t.rat), 0);
}

TEST_F(OpcodeWorldTest, AnObjectASequenceWouldRemoveIsDestroyedOnce)
{
    place_sword_to_be_removed(*this);
    // Destroying the sword ends its sequence first; the sequence leaves the sword to the opcode.
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.item);
        call(code, 0x80F4); // destroy_object
    });
    EXPECT_FALSE(obj_is_live(item));
    EXPECT_TRUE(obj_is_live(rat));
    // Ends whatever sequence is left. If the sword were still listed for removal, it would be
    // freed a second time now.
    anim_stop();
    EXPECT_EQ(anim_busy(rat), 0);
}

TEST_F(OpcodeWorldTest, AnObjectPutIntoAnInventoryOutlivesTheSequenceThatWouldRemoveIt)
{
    place_sword_to_be_removed(*this);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.guard);
        push_object(code, t.item);
        call(code, 0x80D8); // add_obj_to_inven(guard, sword)
    });
    ASSERT_EQ(item_count(guard, item), 1);
    // The sequence ends here, and with it comes the moment of the removal. Held by the guard
    // since, the sword must no longer be part of it.
    anim_stop();
    // The guard still holds a sword that is there.
    EXPECT_TRUE(obj_is_live(item));
    EXPECT_EQ(item_count(guard, item), 1);
    EXPECT_EQ(item->owner, guard);
}

TEST_F(OpcodeWorldTest, ASequenceThatRemovesAHolderForgetsWhatItHeld)
{
    // The rat animates inside the chest; the same sequence removes the chest, and the rat goes with it.
    rat = place(RAT_PID, 20130);
    // The rat goes into the chest by the engine's own functions, as the opcodes would also allow.
    ASSERT_EQ(obj_disconnect(rat, nullptr), 0);
    ASSERT_EQ(item_add_force(chest, rat, 1), 0);
    ASSERT_EQ(register_begin(0), 0);
    ASSERT_EQ(register_object_animate_forever(rat, 0, 0), 0);
    ASSERT_EQ(register_object_must_erase(chest), 0);
    ASSERT_EQ(register_end(), 0);
    // Ending the sequence removes the chest and so frees the rat, which the same sequence is still
    // animating. The steps that name the rat have to be dropped before they are touched again.
    anim_stop();
    EXPECT_FALSE(obj_is_live(chest));
    EXPECT_FALSE(obj_is_live(rat));
    EXPECT_EQ(anim_busy(obj_dude), 0);
}

TEST_F(OpcodeWorldTest, CritterInventoryPlaces)
{
    Object* swords[2] = {place(SWORD_PID, 20108), place(SWORD_PID, 20110)};
    // Held in the hand before it goes in, so it keeps a stack of its own.
    swords[1]->flags |= OBJECT_IN_RIGHT_HAND;
    for (Object* sword : swords) {
        ASSERT_EQ(obj_disconnect(sword, nullptr), 0);
        ASSERT_EQ(item_add_force(guard, sword, sword->pid == SWORD_PID ? 3 : 1), 0);
    }
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        // -2 asks for the number of slots, 1 and 2 for what is held in either hand, and 5 is no
        // place at all. The second sword carries the right-hand mark, so place 1 gives it and
        // place 2 gives null.
        for (int where : {-2, 1, 2, 5}) {
            push_object(code, t.guard);
            code.pushInt(where);
            call(code, 0x8106);
            log_top(code);
        }
        push_object(code, t.door);
        code.pushInt(0);
        call(code, 0x8106);
        log_top(code);
    });
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(int_at(values, 0), 2) << "a stack counts once";
    EXPECT_EQ(object_at(values, 1), swords[1]);
    EXPECT_EQ(object_at(values, 2), nullptr);
    // An unknown place yields an integer, where a known but empty one yields a null object. Both
    // look like null through object_at, so the type is compared.
    EXPECT_EQ(values[3].value.opcode, VALUE_TYPE_INT);
    EXPECT_NE(interp_log().find("script error: probe.int: Error in critter_inven_obj -- wrong type!"),
        std::string::npos);
    EXPECT_EQ(values[4].value.opcode, VALUE_TYPE_INT) << "a non-critter yields the integer 0";
    EXPECT_NE(interp_log().find("op_critter_inven_obj: follows  Not a critter!"), std::string::npos);
}

TEST_F(OpcodeWorldTest, RemovingAWieldedWeaponShowsTheCritterUnarmed)
{
    rat = place(RAT_PID, 20130);
    item = place(SWORD_PID, 20108);
    ASSERT_EQ(obj_disconnect(item, nullptr), 0);
    ASSERT_EQ(item_add_force(rat, item, 1), 0);
    item->flags |= OBJECT_IN_RIGHT_HAND;
    // Weapon code 4 in the frame id makes the critter appear with a weapon drawn. Set by hand, it
    // has to fit the hand flag above for the opcode to see a wielded weapon.
    rat->fid = art_id(OBJ_TYPE_CRITTER, fid_index(rat->fid), 0, 4, 0);
    run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, t.rat);
        push_object(code, t.item);
        call(code, 0x80D9);
    });
    // The picture has to follow the inventory: a code left at 4 would show a weapon the rat no
    // longer has.
    EXPECT_EQ(fid_weapon_code(rat->fid), 0);
    EXPECT_EQ(item->tile, 1);
    EXPECT_EQ(item->elevation, 0);
    EXPECT_EQ(item->flags & OBJECT_IN_RIGHT_HAND, 0u);
    EXPECT_EQ(item_count(rat, item), 0);
}

TEST_F(OpcodeWorldTest, LocksAndOpeningsOfTheDoor)
{
    std::vector<LoggedValue> values = run(WORLD_GUARD_SID, [](ScriptAsm& code, OpcodeWorldTest& t) {
        // Each opcode takes its object off the stack, so the door is pushed again for every call.
        push_object(code, t.door);
        call(code, 0x812E); // obj_lock
        push_object(code, t.door);
        call(code, 0x812D);
        log_top(code);
        push_object(code, t.door);
        call(code, 0x812F); // obj_unlock
        push_object(code, t.door);
        call(code, 0x812D);
        log_top(code);
        push_object(code, nullptr);
        call(code, 0x814D); // jam_lock(none): nothing
        push_object(code, t.door);
        call(code, 0x8130);
        log_top(code);
    });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(int_at(values, 0), 1);
    EXPECT_EQ(int_at(values, 1), 0);
    // Unlocking does not open: the door is still shut after both changes.
    EXPECT_EQ(int_at(values, 2), 0);
    EXPECT_EQ(interp_log().find("op_jam_lock"), std::string::npos);
}

// ---- the sample map's own scripts ----

TEST_F(OpcodeWorldTest, TheGuardGreetsThePlayerByName)
{
    // The greeting goes out as a debug message, and those are dropped unless this setting is on,
    // as DebugMessagesShowOnlyWhenAsked shows.
    configSetBool(&game_config, "debug", "show_script_messages", true);
    ASSERT_EQ(exec_script_proc(WORLD_GUARD_SID, SCRIPT_PROC_MAP_ENTER), 0);
    std::string greeting = std::string("\nWelcome, ") + object_name(obj_dude) + "!";
    EXPECT_NE(interp_log().find(greeting), std::string::npos) << interp_log();
    EXPECT_EQ(interp_log().find("Script Error"), std::string::npos) << interp_log();
}

TEST_F(OpcodeWorldTest, TheMapScriptLightsALampBesideTheEntrance)
{
    ProgramValue value;
    // The map's script exports the lamp under this name, so the variable is fetched without a
    // program of its own. The type is checked before the number is taken for a handle.
    ASSERT_EQ(exportFetchVariable(nullptr, "town_lamp", &value), 0);
    ASSERT_EQ(value.opcode, VALUE_TYPE_PTR);
    Object* lamp = static_cast<Object*>(interpretHandleToPointer(value.integerValue));
    ASSERT_TRUE(obj_is_live(lamp));
    EXPECT_EQ(lamp->pid, WORLD_LAMP_PID);
    EXPECT_EQ(lamp->tile, WORLD_LAMP_TILE);
    EXPECT_EQ(lamp->lightIntensity, LIGHT_FULL);
    EXPECT_EQ(lamp->lightDistance, WORLD_LAMP_RADIUS);
    EXPECT_GT(light_get_tile(0, WORLD_LAMP_TILE), light_get_ambient() / 2) << "the lamp lights its tile";
    ASSERT_EQ(exportFetchVariable(nullptr, "town_started", &value), 0);
    EXPECT_EQ(value.integerValue, 2);
}

TEST_F(OpcodeWorldTest, TheChestLetsItsUseGoOnOnlyForASuccessfulLockpickRoll)
{
    ASSERT_EQ(chest->sid, WORLD_CHEST_SID);
    Proto* proto;
    ASSERT_EQ(proto_ptr(PROTO_PLAYER_PID, &proto), 0);
    for (int skill : {-300, 300}) {
        SCOPED_TRACE(skill);
        // So low and so high that chance no longer matters: with -300 every roll fails, with 300
        // every roll succeeds, and the test needs no fixed dice.
        proto->critter.data.skills[WORLD_CHEST_SKILL] = skill;
        // The chest's script rolls for the one who uses it, so the player has to be named as the
        // source before the procedure runs.
        ASSERT_EQ(scr_set_objs(WORLD_CHEST_SID, obj_dude, nullptr), 0);
        ASSERT_EQ(exec_script_proc(WORLD_CHEST_SID, SCRIPT_PROC_USE), 0);
        ProgramValue roll;
        ASSERT_EQ(exportFetchVariable(nullptr, "chest_roll", &roll), 0);
        Script* script;
        ASSERT_EQ(scr_ptr(WORLD_CHEST_SID, &script), 0);
        // The roll codes are those of RollCodesReadAsSuccessAndCritical: 0 and 1 fail, 2 and 3
        // succeed. Overriding is what keeps the ordinary use from following, so a failure sets it
        // and a success leaves it at 0.
        if (skill < 0) {
            EXPECT_LE(roll.integerValue, 1) << "a failure";
            EXPECT_EQ(script->script_overrides, 1);
        } else {
            EXPECT_GE(roll.integerValue, 2) << "a success";
            EXPECT_EQ(script->script_overrides, 0);
        }
    }
}

TEST_F(OpcodeWorldTest, AChestCarriedByAPlayerKilledInBetweenKeepsItsScriptAcrossMapChanges)
{
    Script* script;
    ASSERT_EQ(scr_ptr(chest->sid, &script), 0);
    // The line in the script list stays the same over a map change, while the script's id may be
    // given out anew. It is what shows that the chest still has its own script.
    const int line = script->index;
    run(map_script_id, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, obj_dude);
        push_object(code, t.chest);
        code.pushInt(1);
        call(code, 0x8116); // add_mult_objs_to_inven(dude, chest, 1)
    });
    ASSERT_EQ(chest->owner, obj_dude);
    // A handle and not the pointer, so that after each map change it is shown that this very chest
    // is still there.
    const ObjectHandle carried = obj_handle(chest);
    char name[] = "s13ent.map";
    ASSERT_EQ(map_load(name), 0);
    // Killing the player takes its script; a player without one still carries what it holds.
    run(map_script_id, [](ScriptAsm& code, OpcodeWorldTest&) {
        push_object(code, obj_dude);
        code.pushInt(0);
        call(code, 0x80ED); // kill_critter(dude, 0)
    });
    ASSERT_EQ(obj_dude->sid, -1);
    // The player's death must not leave a wish to quit behind when the maps are changed below.
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    // Twice, because the two changes differ: the first starts from the map on which the player
    // died, the second from one the chest was carried into without its holder having a script.
    for (int change = 0; change < 2; change++) {
        ASSERT_EQ(map_load(name), 0) << change;
        Object* held = obj_from_handle(carried);
        ASSERT_NE(held, nullptr) << change;
        EXPECT_EQ(held->owner, obj_dude);
        ASSERT_EQ(scr_ptr(held->sid, &script), 0) << change << ": the chest names a script gone with the old map";
        EXPECT_EQ(script->owner_id, held->id);
        EXPECT_EQ(script->index, line);
    }
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(exits, std::vector<int>{});
}

// The map's exit procedure gives the player an item with a script of its own, while the chest is carried from
// before: on the next map and on the one after, each names its own script, none another's.
TEST_F(OpcodeWorldTest, AnItemTheMapsExitProcedureGivesCarriesItsOwnScriptOnTheNextMaps)
{
    run(map_script_id, [](ScriptAsm& code, OpcodeWorldTest& t) {
        push_object(code, obj_dude);
        push_object(code, t.chest);
        code.pushInt(1);
        call(code, 0x8116); // add_mult_objs_to_inven(dude, chest, 1)
    });
    ASSERT_EQ(chest->owner, obj_dude);
    Script* script;
    ASSERT_EQ(scr_ptr(chest->sid, &script), 0);
    const int chestLine = script->index;
    const ObjectHandle carried = obj_handle(chest);
    // The gift: a sword running the guard's program (list line 1), made and given as the map is left.
    constexpr int giftLine = 1;
    // If both ran the same line, one item naming the other's script would pass unnoticed.
    ASSERT_NE(giftLine, chestLine);
    ScriptAsm code;
    int exitProc = code.procedure("map_exit_p_proc");
    code.beginInit();
    code.op(OP_STOP_PROG);
    code.beginProc(0);
    code.ret();
    code.beginProc(exitProc);
    // The player stays at the bottom of the stack while the sword is made; the new handle comes to
    // lie above it, and with the count on top the three are the arguments of the second opcode.
    push_object(code, obj_dude);
    code.pushInt(SWORD_PID);
    code.pushInt(WORLD_ENTRANCE + 4);
    code.pushInt(0);
    code.pushInt(giftLine + 1); // create_object_sid counts lines from 1
    call(code, 0x80B7);
    code.pushInt(1);
    call(code, 0x8116); // add_mult_objs_to_inven(dude, the new sword, 1)
    code.ret();
    Program* program = interp_run(code, "exitgift.int");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(scr_ptr(map_script_id, &script), 0);
    script->program = program;
    // Replaces the map script's exit procedure. It belongs to this map's script, so leaving the
    // map for the first time runs it, and later changes run the scripts of the other maps.
    script->procs[SCRIPT_PROC_MAP_EXIT] = exitProc;

    auto gift = [] {
        // Finds the gift among all the player carries. A plain sword has no script, so the test
        // for -1 tells the given one from others of the same pid.
        for (int i = 0; i < obj_dude->inventory.length; i++) {
            Object* item = obj_dude->inventory.items[i].item;
            if (item->pid == SWORD_PID && item->sid != -1) {
                return item;
            }
        }
        // The cast gives both returns the same type, which a lambda without a stated one needs.
        return static_cast<Object*>(nullptr);
    };
    for (const char* next : {"TOWER.MAP", "s13ent.map"}) {
        SCOPED_TRACE(next);
        char name[16];
        // map_load takes a name it may write to, so the literal is copied into a buffer of its
        // own.
        std::snprintf(name, sizeof(name), "%s", next);
        ASSERT_EQ(map_load(name), 0);
        Object* given = gift();
        ASSERT_NE(given, nullptr) << "the exit procedure gave nothing";
        Object* held = obj_from_handle(carried);
        ASSERT_NE(held, nullptr);
        const std::pair<Object*, int> items[] = {{held, chestLine}, {given, giftLine}};
        for (const auto& [item, line] : items) {
            // Fatal, as the script's fields are read next.
            ASSERT_EQ(scr_ptr(item->sid, &script), 0) << line << ": names a script the map does not hold";
            EXPECT_EQ(script->index, line) << "names another object's script";
            EXPECT_EQ(script->owner_id, item->id);
            // The index alone would fit any script of that line; the owner shows that the script
            // belongs to this item.
            EXPECT_EQ(scr_owner(script), item);
        }
        // Two items with one script id would both find a script, and the one made last would have
        // taken the other's.
        EXPECT_NE(held->sid, given->sid);
    }
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(exits, std::vector<int>{});
}

} // namespace
