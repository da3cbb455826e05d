// Words of the game opcodes that test scripts emit by name (ScriptAsm::op).
#pragma once

#include <cstdint>

namespace drovane::test {

constexpr uint16_t OP_ROLL_VS_SKILL = 0x80AC;
constexpr uint16_t OP_IS_SUCCESS = 0x80AF;
constexpr uint16_t OP_CREATE_OBJECT_SID = 0x80B7;
constexpr uint16_t OP_DISPLAY_MSG = 0x80B8;
constexpr uint16_t OP_SCRIPT_OVERRIDES = 0x80B9;
constexpr uint16_t OP_SELF_OBJ = 0x80BC;
constexpr uint16_t OP_SOURCE_OBJ = 0x80BD;
constexpr uint16_t OP_DUDE_OBJ = 0x80BF;
constexpr uint16_t OP_OBJ_NAME = 0x80A4;
constexpr uint16_t OP_OBJ_SET_LIGHT_LEVEL = 0x8107;
constexpr uint16_t OP_FLOAT_MSG = 0x810A;
constexpr uint16_t OP_OBJ_OPEN = 0x8131;
constexpr uint16_t OP_DEBUG_MSG = 0x8154;

} // namespace drovane::test
