// Script values, the data and return stacks, and the per-program dynamic string heap.
#include <cmath>
#include <cstring>

#include "int/intrpret.h"
#include "int/intrpret_local.h"
#include "int/memdbg.h"

namespace drovane {

// Longest text a heap block can hold: its length field is a signed 16-bit even number.
static constexpr int MAX_DYNAMIC_STRING = 32765;
// A program's heap never shrinks; past this size new texts are refused rather than exhausting memory.
static constexpr int MAX_DYNAMIC_HEAP = 16 * 1024 * 1024;

// The tag decides which payload field is compared with zero. A float of minus zero counts as empty
// too, since it compares equal to 0.0f.
bool ProgramValue::isEmpty() const
{
    switch (opcode) {
    case VALUE_TYPE_INT:
    case VALUE_TYPE_PTR:
    case VALUE_TYPE_STRING:
        return integerValue == 0;
    case VALUE_TYPE_FLOAT:
        return floatValue == 0.0f;
    default:
        return true;
    }
}

// Doubles the room, starting at 16 and stopping at PROGRAM_STACK_LIMIT: 0 becomes 16, then 32,
// then 64. At the limit the size stays as it was, so callers must test for a full stack before
// asking for growth. The array may move, so pointers into stack->values are stale afterwards.
void interpretStackGrow(ProgramStack* stack)
{
    int capacity = stack->capacity < 16 ? 16 : stack->capacity * 2;
    if (capacity > PROGRAM_STACK_LIMIT) {
        capacity = PROGRAM_STACK_LIMIT;
    }
    stack->values = static_cast<ProgramValue*>(
        myrealloc(stack->values, sizeof(ProgramValue) * (size_t)capacity, __FILE__, __LINE__));
    stack->capacity = capacity;
}

void interpretStackOverflow(Program* program, ProgramStack* stack)
{
    // The stack's address tells which of the program's two stacks overflowed, so both can share
    // the same push code and still be named in the report.
    if (stack == &program->stack) {
        interpretReportError("programStackPushValue: Stack overflow.");
    } else {
        interpretReportError("programReturnStackPushValue: Stack overflow.");
    }
}

ProgramValue interpretStackUnderflow(Program* program, ProgramStack* stack)
{
    if (stack == &program->stack) {
        interpretReportError("programStackPopValue: Stack underflow.");
    } else {
        interpretReportError("programReturnStackPopValue: Stack underflow.");
    }
    // An integer 0 gives the pop a defined result if the report returns.
    return makeValue(VALUE_TYPE_INT, 0);
}

void programStackPushValue(Program* program, ProgramValue value)
{
    stackPush(program, &program->stack, value);
}

void programStackPushInteger(Program* program, int value)
{
    stackPush(program, &program->stack, makeValue(VALUE_TYPE_INT, value));
}

void programStackPushFloat(Program* program, float value)
{
    ProgramValue v;
    v.opcode = VALUE_TYPE_FLOAT;
    v.floatValue = value;
    stackPush(program, &program->stack, v);
}

// The text goes into the program's string heap first, and the stack holds just its offset. If the
// text is refused the offset is 0, which interpretGetString rejects because dynamic offsets start
// at 4.
void programStackPushString(Program* program, const char* text)
{
    int offset = interpretAddString(program, text);
    stackPush(program, &program->stack, makeValue(VALUE_TYPE_DYNAMIC_STRING, offset));
}

void programStackPushPointer(Program* program, void* value)
{
    stackPush(program, &program->stack, makeValue(VALUE_TYPE_PTR, interpretPointerToHandle(value)));
}

ProgramValue programStackPopValue(Program* program)
{
    return stackPop(program, &program->stack);
}

int programStackPopInteger(Program* program)
{
    ProgramValue value = stackPop(program, &program->stack);
    if (value.opcode != VALUE_TYPE_INT) {
        interpretReportError("integer expected, got %x", value.opcode);
        return 0;
    }
    return value.integerValue;
}

float programStackPopFloat(Program* program)
{
    ProgramValue value = stackPop(program, &program->stack);
    if (value.opcode != VALUE_TYPE_FLOAT) {
        interpretReportError("float expected, got %x", value.opcode);
        return 0.0f;
    }
    return value.floatValue;
}

// For a dynamic string the result points straight into the program's heap. A later
// interpretAddString may move that heap, so use or copy the text before adding another string.
const char* programStackPopString(Program* program)
{
    ProgramValue value = stackPop(program, &program->stack);
    if (!valueIsString(value.opcode)) {
        interpretReportError("string expected, got %x", value.opcode);
        return "";
    }
    return interpretGetString(program, value.opcode, value.integerValue);
}

void* programStackPopPointer(Program* program)
{
    ProgramValue value = stackPop(program, &program->stack);
    if (value.opcode == VALUE_TYPE_PTR) {
        return interpretHandleToPointer(value.integerValue);
    }
    // A plain integer 0 is accepted as the null pointer; other integers are reported as a type
    // error.
    if (value.opcode == VALUE_TYPE_INT && value.integerValue == 0) {
        return nullptr;
    }
    interpretReportError("pointer expected, got %x", value.opcode);
    return nullptr;
}

void programReturnStackPushValue(Program* program, ProgramValue value)
{
    stackPush(program, &program->returnStack, value);
}

void programReturnStackPushInteger(Program* program, int value)
{
    stackPush(program, &program->returnStack, makeValue(VALUE_TYPE_INT, value));
}

void programReturnStackPushPointer(Program* program, void* value)
{
    stackPush(program, &program->returnStack, makeValue(VALUE_TYPE_PTR, interpretPointerToHandle(value)));
}

ProgramValue programReturnStackPopValue(Program* program)
{
    return stackPop(program, &program->returnStack);
}

int programReturnStackPopInteger(Program* program)
{
    return stackPop(program, &program->returnStack).integerValue;
}

void* programReturnStackPopPointer(Program* program)
{
    return interpretHandleToPointer(stackPop(program, &program->returnStack).integerValue);
}

// Dynamic string heap: a used-size word, then blocks of {int16 length, int16 0, text}, then an end marker.

static inline int16_t heapShort(const unsigned char* p)
{
    // memcpy reads the two bytes without requiring p to be aligned or to point at a real int16_t
    // object.
    int16_t value;
    memcpy(&value, p, sizeof(value));
    return value;
}

static inline void heapSetShort(unsigned char* p, int16_t value)
{
    memcpy(p, &value, sizeof(value));
}

// The used size counts block headers and texts, but neither this leading 4-byte word nor the end
// marker. The end marker therefore sits at heap + 4 + used.
static inline int heapUsed(const unsigned char* heap)
{
    int32_t value;
    memcpy(&value, heap, sizeof(value));
    return value;
}

static inline void heapSetUsed(unsigned char* heap, int value)
{
    int32_t v = value;
    memcpy(heap, &v, sizeof(v));
}

static inline void heapWriteEndMarker(unsigned char* p)
{
    // 0x8000 reads as -32768, which no block length reaches, and the second half is 1 where block
    // headers hold 0. Together they cannot be taken for a block.
    heapSetShort(p, (int16_t)0x8000);
    heapSetShort(p + 2, 1);
}

// Returns the offset of the block header, not of the text. One walk over the blocks looks for an
// equal text to share or a free block that is big enough; failing both, the heap grows and the
// block is appended. Offset 0 means failure. Since equal texts can share a block, changing a
// stored text in place would change it for other holders of that offset.
int interpretAddString(Program* program, const char* text)
{
    if (program == nullptr) {
        return 0;
    }

    size_t textLength = strlen(text);
    if (textLength > (size_t)MAX_DYNAMIC_STRING) {
        interpretReportError("String too long (%zu characters)", textLength);
        return 0;
    }
    // Rounds up to an even size with room for the terminator: 3 characters take 4 bytes, 4
    // characters take 6. The longest accepted text, 32765, gives 32766, which still fits a signed
    // 16-bit length.
    int length = (textLength & 1) != 0 ? (int)textLength + 1 : (int)textLength + 2;

    if (program->dynamicStrings == nullptr) {
        // The smallest heap is 8 bytes: the used-size word, then the end marker.
        program->dynamicStrings = static_cast<unsigned char*>(mymalloc(8, __FILE__, __LINE__));
        program->dynamicStringsCapacity = 8;
        heapSetUsed(program->dynamicStrings, 0);
        heapWriteEndMarker(program->dynamicStrings + 4);
    }

    unsigned char* heap = program->dynamicStrings;
    int used = heapUsed(heap);
    int offset = 4;
    while (offset < 4 + used) {
        int16_t blockLength = heapShort(heap + offset);
        if (blockLength == (int16_t)0x8000 && heapShort(heap + offset + 2) == 1) {
            break;
        }
        // Comparing lengths first spares most string comparisons and skips free blocks, whose
        // length is negative.
        if (blockLength == length && strcmp(reinterpret_cast<const char*>(heap + offset + 4), text) == 0) {
            return offset;
        }
        // A negative length marks a free block of that many bytes. It is taken when strictly
        // larger than needed; the used size stays the same because these bytes are already
        // counted.
        if (blockLength < 0 && -blockLength > length) {
            int freeSize = -blockLength;
            // The rest becomes a free block if it can hold a header and some text. With 20 free
            // bytes and 6 needed, the new header lies 10 bytes past this one and holds -10, so 4 +
            // 6 + 4 + 10 still spans the old 4 + 20. A rest of 4 or less stays with this block, so
            // the walk finds no gap.
            if (freeSize - length > 4) {
                heapSetShort(heap + offset + 4 + length, (int16_t)-(freeSize - length - 4));
                heapSetShort(heap + offset + 4 + length + 2, 0);
            } else {
                length = freeSize;
            }
            heapSetShort(heap + offset, (int16_t)length);
            heapSetShort(heap + offset + 2, 0);
            memcpy(heap + offset + 4, text, textLength + 1);
            heap[offset + 4 + length - 1] = 0;
            return offset;
        }
        // Both used and free blocks are stepped over by header plus size, so a wrong length would
        // derail the rest of the walk.
        offset += 4 + (blockLength < 0 ? -blockLength : blockLength);
    }

    // The extra 12 bytes are the used-size word, the new block's header and the end marker, 4
    // bytes each.
    if (used + length + 12 > MAX_DYNAMIC_HEAP) {
        interpretReportError("String table full");
        return 0;
    }

    // The text may lie in this very heap, which may move.
    ptrdiff_t inHeap = -1;
    const unsigned char* source = reinterpret_cast<const unsigned char*>(text);
    if (source >= heap && source < heap + program->dynamicStringsCapacity) {
        inHeap = source - heap;
    }

    // The heap grows by exactly what the block needs. For "abc" in an empty heap that is 0 + 4 +
    // 12 = 16 bytes: size word at 0, header at 4, text at 8, end marker at 12.
    int capacity = used + length + 12;
    heap = static_cast<unsigned char*>(myrealloc(heap, (size_t)capacity, __FILE__, __LINE__));
    program->dynamicStrings = heap;
    program->dynamicStringsCapacity = capacity;
    if (inHeap >= 0) {
        // The old address may be dead after the reallocation, so the source is found again from
        // its saved offset.
        source = heap + inHeap;
    }

    unsigned char* end = heap + 4 + used;
    // The old end marker must be where the used size says. If not, nothing is written and the used
    // size stays unchanged.
    if (heapShort(end) != (int16_t)0x8000 || heapShort(end + 2) != 1) {
        interpretReportError("Internal consistancy error, string table mangled");
        return 0;
    }

    heapSetShort(end, (int16_t)length);
    heapSetShort(end + 2, 0);
    memmove(end + 4, source, textLength + 1);
    // Clears the one or two bytes left after the characters, which include the terminator.
    memset(end + 4 + textLength, 0, (size_t)length - textLength);
    heapWriteEndMarker(end + 4 + length);
    heapSetUsed(heap, used + length + 4);
    // Here used is still the old value, so this is the header of the new block: 4 for the first
    // string, 12 for the one after "abc".
    return 4 + used;
}

// Turns a tag and offset into text, checking that the offset is in range and that a terminator
// follows before the storage ends. It does not check that the offset is the start of a block. A
// tag with neither string bit gives null, while a bad offset is reported and gives an empty
// string.
const char* interpretGetString(Program* program, uint16_t tag, int payload)
{
    if ((tag & VALUE_TYPE_DYNAMIC_BIT) != 0) {
        int capacity = program->dynamicStringsCapacity;
        // The offset names a header, so the text starts 4 bytes later and at least one byte must
        // remain there.
        if (program->dynamicStrings != nullptr && payload >= 4 && payload < capacity - 4) {
            const unsigned char* text = program->dynamicStrings + payload + 4;
            if (memchr(text, 0, (size_t)(capacity - payload - 4)) != nullptr) {
                return reinterpret_cast<const char*>(text);
            }
        }
        interpretReportError("Invalid dynamic string offset %d", payload);
        return "";
    }
    if ((tag & VALUE_TYPE_STATIC_STRING_BIT) != 0) {
        int length = program->staticStringsLength;
        if (payload >= 0 && payload < length) {
            // Static offsets count from just after the first 4 bytes, so 0 is valid here, unlike
            // in the dynamic heap.
            const unsigned char* text = program->staticStrings + 4 + payload;
            if (memchr(text, 0, (size_t)(length - payload)) != nullptr) {
                return reinterpret_cast<const char*>(text);
            }
        }
        interpretReportError("Invalid string offset %d", payload);
        return "";
    }
    return nullptr;
}

} // namespace drovane
