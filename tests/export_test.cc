// Exported variables and procedures: hashing, probing, ownership, strings between programs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "int/export.h"
#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp_env_start();
        ScriptAsm a;
        a.procedure("start");
        first = interp_load(a, "first.int");
        ScriptAsm b;
        b.procedure("start");
        second = interp_load(b, "second.int");
    }
    void TearDown() override
    {
        interpretFreeProgram(first);
        interpretFreeProgram(second);
        interp_env_stop();
    }

    Program* first = nullptr;
    Program* second = nullptr;
};

ProgramValue intValue(int v)
{
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = v;
    return value;
}

// Names sharing one home slot, found by search.
std::vector<std::string> collidingNames(int count)
{
    std::map<unsigned, std::vector<std::string>> bySlot;
    for (int i = 0;; i++) {
        std::string name = "v" + std::to_string(i);
        auto& names = bySlot[exportHashName(name.c_str()) % EXPORT_TABLE_SIZE];
        names.push_back(name);
        if ((int)names.size() == count) {
            return names;
        }
    }
}

} // namespace

TEST_F(Export, HashAndProbeSequence)
{
    EXPECT_EQ(exportHashName("a"), 97u);
    EXPECT_EQ(exportHashName("ab"), 971u);
    EXPECT_EQ(exportHashName("AB"), 971u);

    // Three names with one home slot all live side by side (home, +7, +14) and each keeps its own value.
    std::vector<std::string> names = collidingNames(3);
    for (size_t i = 0; i < names.size(); i++) {
        ASSERT_EQ(exportExportVariable(first, names[i].c_str()), 0);
        ASSERT_EQ(exportStoreVariable(first, names[i].c_str(), intValue((int)i + 10)), 0);
    }
    int home = (int)(exportHashName(names[0].c_str()) % EXPORT_TABLE_SIZE);
    for (size_t i = 0; i < names.size(); i++) {
        ProgramValue value;
        ASSERT_EQ(exportFetchVariable(second, names[i].c_str(), &value), 0);
        EXPECT_EQ(value.integerValue, (int)i + 10);
        EXPECT_EQ(exportVariableSlot(names[i].c_str()), (home + 7 * (int)i) % EXPORT_TABLE_SIZE);
    }
}

TEST_F(Export, VariablesBelongToTheirExporterByName)
{
    ASSERT_EQ(exportExportVariable(first, "Count"), 0);
    ASSERT_EQ(exportStoreVariable(second, "COUNT", intValue(5)), 0);
    ProgramValue value;
    ASSERT_EQ(exportFetchVariable(second, "count", &value), 0);
    EXPECT_EQ(value.integerValue, 5);

    // The same program exporting again resets to 0; another program is refused.
    EXPECT_EQ(exportExportVariable(first, "count"), 0);
    exportFetchVariable(first, "count", &value);
    EXPECT_EQ(value.integerValue, 0);
    EXPECT_EQ(exportExportVariable(second, "count"), 1);
    EXPECT_EQ(exportStoreVariable(first, "nothing", intValue(1)), 1);
    EXPECT_EQ(exportFetchVariable(first, "nothing", &value), 1);

    // A string is copied: the second program receives it in its own heap.
    programStackPushString(first, "text");
    ProgramValue text = programStackPopValue(first);
    ASSERT_EQ(exportStoreVariable(first, "count", text), 0);
    ASSERT_EQ(exportFetchVariable(second, "count", &value), 0);
    EXPECT_EQ(value.opcode, VALUE_TYPE_DYNAMIC_STRING);
    EXPECT_STREQ(interpretGetString(second, value.opcode, value.integerValue), "text");
    // Storing the fetched value back replaces the copy with a copy of itself.
    ASSERT_EQ(exportStoreVariable(second, "count", value), 0);
    ASSERT_EQ(exportFetchVariable(first, "count", &value), 0);
    EXPECT_STREQ(interpretGetString(first, value.opcode, value.integerValue), "text");

    // A name longer than 31 characters is cut and cannot be found by its full name.
    std::string longName(40, 'n');
    EXPECT_EQ(exportExportVariable(first, longName.c_str()), 0);
    EXPECT_EQ(exportFetchVariable(first, longName.c_str(), &value), 1);

    // Closing and clearing after each other free nothing twice.
    exportClose();
    exportClearAllVariables();
    EXPECT_EQ(exportFetchVariable(first, "count", &value), 1);
}

TEST_F(Export, ProceduresLiveAsLongAsTheirProgram)
{
    EXPECT_EQ(exportExportProcedure(first, "Run", 100, 0), 0);
    EXPECT_EQ(exportExportProcedure(first, "run", 120, 1), 0);
    EXPECT_EQ(exportExportProcedure(second, "RUN", 140, 0), 1);
    int address = 0;
    int args = 0;
    EXPECT_EQ(exportFindProcedure("rUn", &address, &args), first);
    EXPECT_EQ(address, 120);
    EXPECT_EQ(args, 1);
    exportRemoveProgramReferences(first);
    EXPECT_EQ(exportFindProcedure("run", &address, &args), nullptr);
    EXPECT_EQ(exportExportProcedure(second, "RUN", 140, 0), 0);

    // Procedure lookup crosses emptied slots on the probe sequence.
    std::vector<std::string> names = collidingNames(2);
    ASSERT_EQ(exportExportProcedure(first, names[0].c_str(), 1, 0), 0);
    ASSERT_EQ(exportExportProcedure(second, names[1].c_str(), 2, 0), 0);
    exportRemoveProgramReferences(first);
    EXPECT_EQ(exportFindProcedure(names[1].c_str(), &address, &args), second);
}

TEST_F(Export, AFullTableRefusesNewNames)
{
    for (int i = 0; i < EXPORT_TABLE_SIZE; i++) {
        ASSERT_EQ(exportExportVariable(first, ("n" + std::to_string(i)).c_str()), 0) << i;
    }
    EXPECT_EQ(exportExportVariable(first, "one more"), 1);
    ProgramValue value;
    EXPECT_EQ(exportFetchVariable(first, "not there", &value), 1);
}
