// The script target's own run of a program's start-up code: every core instruction, the dynamic string heap and
// the tables of exported names, written from the instruction set's rules and sharing nothing with the
// interpreter, so that the target can compare the state a run leaves with what the program's bytes make of it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace drovane::fuzzmodel {

// The run reached something the model does not foretell (a library opcode, an object reference): it is not
// compared.
struct Unforeseen {};
// A script error: the run ends there, its program marked ended by an error.
struct ScriptRefused {};

// A tag and its 32-bit payload, whose meaning depends on the tag: the number itself for an
// integer, the bit pattern of a 32-bit float, an offset into the string table or the heap for a
// string. The tag is the opcode word of the push instruction that made the value, so tags outside
// the five named constants can occur too.
struct ScriptValue {
    uint16_t tag;
    int32_t payload;
};

// One object serves one run: run() resets nothing, so a second call would go on from the state the
// first one left. Inside, loop() fetches opcodes and step() carries them out. The two exceptions
// end the run from whatever depth they are thrown at, and the public members then hold the
// outcome. Nothing is rolled back on a refusal, so the order of pops and checks within an opcode
// is part of the result.
class ScriptModel {
public:
    // These tags have 1 in their low ten bits, which is the slot of the push instruction. Fetching
    // 0xC001 therefore selects slot 1 and also supplies the integer tag for the four payload bytes
    // that follow.
    static constexpr uint16_t INT = 0xC001;
    static constexpr uint16_t FLOAT = 0xA001;
    static constexpr uint16_t STRING = 0x9001;
    static constexpr uint16_t DYNAMIC = 0x9801;
    static constexpr uint16_t POINTER = 0xE001;

    static constexpr uint32_t EXITED = 0x01;
    static constexpr uint32_t RUNNING = 0x02;
    static constexpr uint32_t ERROR = 0x04;
    static constexpr uint32_t STOPPED = 0x08;
    static constexpr uint32_t WAITING = 0x10;
    static constexpr uint32_t WAITING_FOR_OTHER = 0x20;
    static constexpr uint32_t YIELD = 0x40;
    static constexpr uint32_t CRITICAL = 0x80;
    static constexpr uint32_t WAITING_FOR_CHILD = 0x100;
    // The sum of EXITED, ERROR, STOPPED, WAITING_FOR_OTHER, YIELD and WAITING_FOR_CHILD: 0x01 +
    // 0x04 + 0x08 + 0x20 + 0x40 + 0x100 = 0x16D. WAITING is left out because loop() handles a wait
    // itself, and RUNNING and CRITICAL do not stop a program.
    static constexpr uint32_t STOP_MASK = 0x16D;

    // Size in bytes of a procedure table entry, with the offsets of its six big-endian words
    // below. The table starts at byte 46 of the image, so the BODY word of entry 2 lies at 46 + 2
    // * 24 + 16 = 110.
    static constexpr int ENTRY = 24;
    static constexpr int NAME = 0, FLAGS = 4, TIME = 8, CONDITION = 12, BODY = 16, ARGS = 20;
    static constexpr int32_t TIMED = 0x01, CONDITIONAL = 0x02, IMPORTED = 0x04, CRITICAL_PROC = 0x10;

    // Applies to the value stack and the return stack separately: the push that would make 2050
    // entries is refused.
    static constexpr size_t STACK_LIMIT = 2049;
    // A prime, so steps of 7 from a home slot visit the whole table before coming back to it. The
    // probe loops rely on this both to find an entry and to tell that the table is full.
    static constexpr int TABLE_SLOTS = 1013;
    static constexpr size_t NAME_MAX = 31;
    // The longest text whose block length still fits a signed 16-bit word: 32765 bytes take a
    // block of 32766, while 32766 bytes would need 32768.
    static constexpr size_t TEXT_MAX = 32765;
    // The interpreter refuses to grow a program's heap past this many bytes.
    static constexpr long long HEAP_MAX = 16LL * 1024 * 1024;

    // A slot of the exported variable table. A string is kept here as a copy of its text, since an
    // offset means something only within one program's heap; the payload of such a value is then a
    // plain 0.
    struct Variable {
        std::string name; // empty: a free slot
        std::string exporter;
        ScriptValue value{};
        std::string text; // a string value's copy
    };
    struct Procedure {
        std::string name;
        bool used = false;
        int32_t argCount = 0;
        int32_t address = 0;
    };

    // The image with its table bounds as the loader found them (offsets of the identifier and string tables'
    // length words), the clock's value before the run and how far each read of it moves it on.
    ScriptModel(const uint8_t* data, size_t size, long long count, long long ids, long long idsLength,
        long long strings, long long stringsLength, uint32_t now, uint32_t clockStep, const char* programName)
        : image(data, data + size)
        , variables(TABLE_SLOTS)
        , procedures(TABLE_SLOTS)
        , count_(count)
        , ids_(ids)
        , idsLength_(idsLength)
        , strings_(strings)
        , stringsLength_(stringsLength)
        , now_(now)
        , clockStep_(clockStep)
        , programName_(programName)
    {
    }

    // An unbudgeted run of a fresh program from offset 0, stopped after this many passes (instructions and
    // consultations of a wait). False when the run reaches what the model does not foretell, or runs longer.
    bool run(int passLimit)
    {
        // A refusal is an expected outcome: the state reached so far stays and is marked as ended
        // by an error. An unforeseen step returns false before the flags are tidied, so the
        // members hold a partial state not fit for comparison.
        try {
            loop(passLimit);
        } catch (const ScriptRefused&) {
            flags |= EXITED | ERROR;
        } catch (const Unforeseen&) {
            return false;
        }
        // A yield ends the loop, since YIELD is in STOP_MASK, but the mark does not outlast the
        // run. After a refusal it is cleared as well.
        flags &= ~YIELD;
        return true;
    }

    // Procedure field of entry i, as the run left the image.
    int32_t field(long long i, int offset) const { return be32(static_cast<size_t>(46 + i * ENTRY + offset)); }

    // The slot of the variable of that name, or -1.
    int findVariable(const std::string& name) const
    {
        // The search follows the same path as exportVariable(): from the home slot in steps of 7.
        // A free slot ends it early, which holds because variables are not removed from the table,
        // so no gap can open before an entry placed further on.
        int home = static_cast<int>(hash(name) % TABLE_SLOTS);
        int at = home;
        do {
            if (variables[at].name.empty()) {
                return -1;
            }
            if (sameName(variables[at].name, name)) {
                return at;
            }
            at = (at + 7) % TABLE_SLOTS;
        } while (at != home);
        return -1;
    }

    int findProcedure(const std::string& name) const
    {
        int home = static_cast<int>(hash(name) % TABLE_SLOTS);
        int at = home;
        do {
            // Unlike the search for variables, an unused slot does not end this one; it is passed
            // over until the probe returns to the home slot.
            if (procedures[at].used && sameName(procedures[at].name, name)) {
                return at;
            }
            at = (at + 7) % TABLE_SLOTS;
        } while (at != home);
        return -1;
    }

    // What the run left.
    std::vector<uint8_t> image;
    std::vector<ScriptValue> stack;
    std::vector<ScriptValue> returns;
    std::vector<uint8_t> heap; // empty until the first dynamic string
    // Byte offset into the image of the next word to fetch. Jumps store whatever number they are
    // given, even a negative one; the range is checked at the next fetch, so a bad jump is refused
    // one pass later with this value still in place.
    int32_t ip = 0;
    // Stack index from which a procedure's arguments and locals are counted. It is -1 until slot
    // 0x2B sets it, and pop_to_base refuses a negative value.
    int32_t fp = -1;
    int32_t gp = -1;
    uint32_t flags = RUNNING;
    uint32_t lastOpcode = 0; // the high half of the flags word
    bool finished = false; // references removed (op_exit)
    int32_t window = 0;
    // Clock value the timed wait must pass; it is consulted only while waitClock is set.
    uint32_t waitEnd = 0;
    bool waitClock = false; // the wait function is the timed wait's
    std::vector<Variable> variables;
    std::vector<Procedure> procedures;

private:
    // The order matches opcode slots 0x33 to 0x38, because step() casts slot - 0x33 straight to
    // this type. Reordering the names would silently swap the comparisons.
    enum Compare { EQ, NE, LE, GE, LT, GT };

    long long count_, ids_, idsLength_, strings_, stringsLength_;
    uint32_t now_, clockStep_;
    std::string programName_;

    [[noreturn]] static void refuse() { throw ScriptRefused{}; }
    [[noreturn]] static void unforeseen() { throw Unforeseen{}; }

    // Reads a big-endian word without a range check of its own. Callers first make sure that four
    // bytes are there: step() does so for ip, and procedureIndex() keeps entry numbers below the
    // count given to the constructor.
    int32_t be32(size_t at) const
    {
        return static_cast<int32_t>((uint32_t(image[at]) << 24) | (uint32_t(image[at + 1]) << 16)
            | (uint32_t(image[at + 2]) << 8) | image[at + 3]);
    }

    // Writes a word back in the image's big-endian order. Scheduling changes thus land in the
    // image itself, where field() reads them again.
    void setField(long long i, int offset, int32_t value)
    {
        size_t at = static_cast<size_t>(46 + i * ENTRY + offset);
        for (int k = 0; k < 4; k++) {
            image[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * k));
        }
    }

    // The clock moves before it is read: with a start of 100 and a step of 10 the first reading is
    // 110. Every reading shifts the later ones, so an added or dropped call would change the times
    // stored by call_at and wait.
    uint32_t readClock()
    {
        now_ += clockStep_;
        return now_;
    }

    // Folds A to Z alone, whatever the locale. Both hash() and sameName() go through it, so names
    // differing in case share a home slot and match.
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    static bool sameName(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); i++) {
            if (lower(a[i]) != lower(b[i])) {
                return false;
            }
        }
        return true;
    }

    // Wraps modulo 2^32. For "AB" the first letter gives 97 and the second 0 + 9 * 97 + 98 = 971,
    // which is also its home slot, being below 1013.
    static uint32_t hash(const std::string& name)
    {
        uint32_t h = 0;
        for (char c : name) {
            h = (h >> 29) + 9 * h + static_cast<unsigned char>(lower(c));
        }
        return h;
    }

    // The bits are copied rather than converted: payload 0x3F800000 is 1.0f. Using memcpy avoids
    // the undefined behaviour of reading an integer through a float pointer.
    static float asFloat(int32_t payload)
    {
        float f;
        std::memcpy(&f, &payload, sizeof f);
        return f;
    }

    static ScriptValue floatValue(float f)
    {
        int32_t payload;
        std::memcpy(&payload, &f, sizeof payload);
        return ScriptValue{FLOAT, payload};
    }

    static bool isString(uint16_t tag) { return tag == STRING || tag == DYNAMIC; }

    // Stacks: a push onto a full one and a pop from an empty one are refused.

    static void pushOnto(std::vector<ScriptValue>& onto, ScriptValue v)
    {
        if (onto.size() >= STACK_LIMIT) {
            refuse();
        }
        onto.push_back(v);
    }

    static ScriptValue popFrom(std::vector<ScriptValue>& from)
    {
        if (from.empty()) {
            refuse();
        }
        ScriptValue v = from.back();
        from.pop_back();
        return v;
    }

    static void swapTop(std::vector<ScriptValue>& on)
    {
        // With a single entry the first pop succeeds and the second refuses, so the stack is left
        // empty. The two pushes cannot overflow, as two entries have just been taken off.
        ScriptValue b = popFrom(on);
        ScriptValue a = popFrom(on);
        pushOnto(on, b);
        pushOnto(on, a);
    }

    void push(ScriptValue v) { pushOnto(stack, v); }
    ScriptValue pop() { return popFrom(stack); }
    void pushReturn(ScriptValue v) { pushOnto(returns, v); }
    ScriptValue popReturn() { return popFrom(returns); }

    // A value of another tag is refused after it has been popped, so it is gone from the stack the
    // run leaves.
    int32_t popInt()
    {
        ScriptValue v = pop();
        if (v.tag != INT) {
            refuse();
        }
        return v.payload;
    }

    // Names and texts.

    // The identifier at an offset from the identifier table's length word; empty unless it starts and ends inside
    // the table.
    std::string identifier(long long offset) const
    {
        // Offsets count from the table's length word, so the first four bytes cannot start a name.
        // With idsLength_ 10 the valid starts are 4 to 13. A name that meets the table's end
        // without a terminator also comes back empty, so callers can treat empty as not found.
        if (offset < 4 || offset >= 4 + idsLength_) {
            return {};
        }
        std::string text;
        for (long long at = offset; at < 4 + idsLength_; at++) {
            char c = static_cast<char>(image[static_cast<size_t>(ids_ + at)]);
            if (c == '\0') {
                return text;
            }
            text += c;
        }
        return {};
    }

    // The text of a string value.
    std::string text(ScriptValue v) const
    {
        if (v.tag == DYNAMIC) {
            // A push instruction can carry the dynamic tag with an arbitrary payload, so the
            // offset may not come from intern() and has to be checked. The payload points at a
            // block's four-byte header and the text starts after it. At the largest accepted
            // payload, capacity - 5, the text starts on the heap's last byte, which is 0, so the
            // read ends inside the heap.
            long long capacity = static_cast<long long>(heap.size());
            if (heap.empty() || v.payload < 4 || v.payload >= capacity - 4) {
                refuse();
            }
            // The heap always ends with its end marker, whose second byte is 0.
            return std::string(reinterpret_cast<const char*>(heap.data() + v.payload + 4));
        }
        // Offsets into the fixed string table count from just after its length word, unlike those
        // of identifiers. A text with no terminator before the table's end is refused.
        if (v.payload < 0 || v.payload >= stringsLength_) {
            refuse();
        }
        std::string out;
        for (long long at = v.payload; at < stringsLength_; at++) {
            char c = static_cast<char>(image[static_cast<size_t>(strings_ + 4 + at)]);
            if (c == '\0') {
                return out;
            }
            out += c;
        }
        refuse();
    }

    // The heap's words are little-endian, in contrast to the image's big-endian ones.
    static int16_t heapShort(const std::vector<uint8_t>& h, size_t at)
    {
        return static_cast<int16_t>(h[at] | (h[at + 1] << 8));
    }

    static void putShort(std::vector<uint8_t>& h, size_t at, int value)
    {
        h[at] = static_cast<uint8_t>(value);
        h[at + 1] = static_cast<uint8_t>(value >> 8);
    }

    // Interns a text in the heap and gives its block's offset: an equal text of the same block length is shared,
    // anything else goes to the end. Only appends ever happen, so no block is free.
    int32_t intern(const std::string& t)
    {
        if (t.size() > TEXT_MAX) {
            refuse();
        }
        // The text plus one or two zero bytes, whichever gives an even length: "abc" takes 4 and
        // "ab" takes 4 as well. Equal block lengths therefore do not prove equal texts, and the
        // search below compares both.
        size_t length = t.size() % 2 != 0 ? t.size() + 1 : t.size() + 2;
        if (heap.empty()) {
            // An empty heap is a four-byte count of used bytes, here 0, followed by the end marker
            // 0x8000, 1. The invariant from here on is that the count equals the heap's size less
            // 8.
            heap.assign(8, 0);
            putShort(heap, 4, 0x8000);
            putShort(heap, 6, 1);
        }
        size_t used = heap.size() - 8;
        size_t at = 4;
        // Walks the blocks from the first one at offset 4, stepping over a four-byte header and
        // the text area each time. A length word that did not match its block would send the walk
        // astray.
        while (at < 4 + used) {
            size_t blockLength = static_cast<size_t>(heapShort(heap, at));
            if (blockLength == length && std::strcmp(reinterpret_cast<const char*>(heap.data() + at + 4), t.c_str()) == 0) {
                return static_cast<int32_t>(at);
            }
            at += 4 + blockLength;
        }
        // The size tested is that of the whole heap after growing: the used bytes, a new header of
        // 4, the text area, and 8 for the count and the end marker. The test comes before the
        // resize, so a refusal leaves the heap unchanged.
        if (static_cast<long long>(used + length + 12) > HEAP_MAX) {
            refuse();
        }
        // The new block starts where the end marker was and overwrites it; a fresh marker goes
        // behind the block. Interning "abc" in an empty heap gives block 4, a heap of 0 + 4 + 12 =
        // 16 bytes, the marker at 12 and a used count of 8. A following "ab" would get block 12.
        size_t block = 4 + used;
        heap.resize(used + length + 12, 0);
        putShort(heap, block, static_cast<int>(length));
        putShort(heap, block + 2, 0);
        std::memcpy(heap.data() + block + 4, t.data(), t.size());
        std::memset(heap.data() + block + 4 + t.size(), 0, length - t.size());
        putShort(heap, block + 4 + length, 0x8000);
        putShort(heap, block + 6 + length, 1);
        uint32_t newUsed = static_cast<uint32_t>(used + length + 4);
        for (int k = 0; k < 4; k++) {
            heap[k] = static_cast<uint8_t>(newUsed >> (8 * k));
        }
        return static_cast<int32_t>(block);
    }

    // A number as text: floats with five decimals, integers in decimal; other tags give nothing.
    static std::string format(ScriptValue v)
    {
        char buffer[64];
        if (v.tag == FLOAT) {
            // The largest finite float needs 39 digits, a sign, a point and five decimals, which
            // fits the buffer. 1.5 becomes "1.50000".
            std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(asFloat(v.payload)));
            return buffer;
        }
        if (v.tag == INT) {
            return std::to_string(v.payload);
        }
        if (v.tag == POINTER) {
            unforeseen();
        }
        return {};
    }

    // The procedure index of an operand, refused outside the table.
    long long procedureIndex(int32_t index) const
    {
        if (index < 0 || index >= count_) {
            refuse();
        }
        return index;
    }

    // The stack entry base + n, refused outside the stack.
    size_t variable(int32_t base, int32_t n) const
    {
        // The sum is formed in 64 bits, so an extreme base and offset cannot wrap round into the
        // stack. A base of -1 with an offset of 1 gives entry 0 and is accepted if the stack has
        // one.
        long long at = static_cast<long long>(base) + n;
        if (at < 0 || at >= static_cast<long long>(stack.size())) {
            refuse();
        }
        return static_cast<size_t>(at);
    }

    // Values.

    static bool isEmpty(ScriptValue v)
    {
        switch (v.tag) {
        case INT:
        case POINTER:
        case STRING:
            return v.payload == 0;
        case FLOAT:
            return asFloat(v.payload) == 0.0f;
        // Dynamic strings land here and count as empty whatever their text, and a fixed string is
        // empty just when its offset is 0. This differs from truth(), where both kinds of string
        // are true, so the jumps and the logical operators must keep their separate tests.
        default:
            return true;
        }
    }

    static bool truth(ScriptValue v)
    {
        switch (v.tag) {
        case INT:
        case POINTER:
            return v.payload != 0;
        case FLOAT:
            return asFloat(v.payload) != 0.0f;
        default:
            return isString(v.tag);
        }
    }

    // A float as an integer: toward zero, NaN as 0, held at the ends of the range.
    static int32_t truncate(float f)
    {
        if (std::isnan(f)) {
            return 0;
        }
        // 2147483647 has no exact float, so the bound is 2^31 itself. Testing the range first
        // matters because converting an out-of-range float to an integer is undefined in C++.
        // -2^31 is exact and passes through.
        if (f >= 2147483648.0f) {
            return INT32_MAX;
        }
        if (f < -2147483648.0f) {
            return INT32_MIN;
        }
        return static_cast<int32_t>(std::trunc(f));
    }

    template <typename T>
    static bool holds(T a, T b, Compare op)
    {
        // With a NaN on either side NE alone holds, by the rules of floating-point comparison.
        switch (op) {
        case EQ: return a == b;
        case NE: return a != b;
        case LE: return a <= b;
        case GE: return a >= b;
        case LT: return a < b;
        case GT: return a > b;
        }
        return false;
    }

    // The end of a text counts as a 0 byte, so a prefix sorts first: "ab" against "abc" gives 0 -
    // 99. Bytes are taken as unsigned, which puts those above 127 after the ASCII letters.
    static int byteOrder(const std::string& a, const std::string& b)
    {
        for (size_t i = 0;; i++) {
            int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
            int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
            if (x != y || x == 0) {
                return x - y;
            }
        }
    }

    // A against B: texts byte-wise when either is a string, numbers by their exact values, references by payload
    // where the pairing allows; 0 for every other pairing.
    bool compare(ScriptValue a, ScriptValue b, Compare op) const
    {
        bool aText = isString(a.tag);
        bool bText = isString(b.tag);
        if (aText) {
            // A's text is fetched before B is looked at, so a bad string offset in A refuses the
            // run even if B's tag would give a plain false. A number compared with a text is
            // formatted first, making the order textual: 10 comes before "9".
            std::string left = text(a);
            if (bText) {
                return holds(byteOrder(left, text(b)), 0, op);
            }
            if (b.tag == INT || b.tag == FLOAT) {
                return holds(byteOrder(left, format(b)), 0, op);
            }
            return false;
        }
        if (a.tag == INT || a.tag == FLOAT) {
            if (bText) {
                std::string left = format(a);
                return holds(byteOrder(left, text(b)), 0, op);
            }
            if (b.tag == INT || b.tag == FLOAT) {
                if (a.tag == INT && b.tag == INT) {
                    return holds(a.payload, b.payload, op);
                }
                if (a.tag == FLOAT && b.tag == FLOAT) {
                    return holds(asFloat(a.payload), asFloat(b.payload), op);
                }
                // A double holds each 32-bit integer and each float exactly. Integer 16777217 is
                // thus greater than float 16777216.0, where a comparison in float would round the
                // two to the same number.
                double x = a.tag == INT ? a.payload : static_cast<double>(asFloat(a.payload));
                double y = b.tag == INT ? b.payload : static_cast<double>(asFloat(b.payload));
                return holds(x, y, op);
            }
            if (a.tag == INT && b.tag == POINTER && (op == EQ || op == NE)) {
                return holds(a.payload, b.payload, op);
            }
            return false;
        }
        if (a.tag == POINTER) {
            if (b.tag == INT && (op == EQ || op == NE || op == GT || op == LE)) {
                return holds(a.payload, b.payload, op);
            }
            if (b.tag == POINTER && (op == EQ || op == NE)) {
                return holds(a.payload, b.payload, op);
            }
        }
        return false;
    }

    // A's text, or A formatted, followed by B's: a new dynamic string.
    void concatenate(ScriptValue a, ScriptValue b)
    {
        // A is turned into text before B, which decides the outcome when both are bad: a wrong
        // string offset in A refuses the run before a reference in B can make it unforeseen. The
        // text "ab" and the float 1.5 give "ab1.50000".
        std::string left = isString(a.tag) ? text(a) : format(a);
        std::string right = isString(b.tag) ? text(b) : format(b);
        if (left.size() + right.size() > TEXT_MAX) {
            refuse();
        }
        push(ScriptValue{DYNAMIC, intern(left + right)});
    }

    void add()
    {
        ScriptValue b = pop();
        ScriptValue a = pop();
        if (isString(a.tag)) {
            concatenate(a, b);
            return;
        }
        // Two operands are gone by now, and an A that is neither text nor number puts nothing in
        // their place, so the stack shrinks by two. A number A with a B of some other tag ends the
        // same way, after the last branch below.
        if (a.tag != INT && a.tag != FLOAT) {
            return;
        }
        if (isString(b.tag)) {
            concatenate(a, b);
        } else if (a.tag == INT && b.tag == INT) {
            // The sum is formed in 64 bits to see whether it leaves the 32-bit range: 2147483647 +
            // 1 is pushed as the float 2147483648.0 instead of wrapping.
            long long sum = static_cast<long long>(a.payload) + b.payload;
            // The interpreter keeps an exact sum of 2147483647 as an integer.
            if (sum > INT32_MAX || sum < INT32_MIN) {
                push(floatValue(static_cast<float>(sum)));
            } else {
                push(ScriptValue{INT, static_cast<int32_t>(sum)});
            }
        } else if (a.tag == FLOAT && b.tag == FLOAT) {
            push(floatValue(asFloat(a.payload) + asFloat(b.payload)));
        } else if (b.tag == INT || b.tag == FLOAT) {
            long double x = a.tag == INT ? a.payload : static_cast<long double>(asFloat(a.payload));
            long double y = b.tag == INT ? b.payload : static_cast<long double>(asFloat(b.payload));
            push(floatValue(static_cast<float>(x + y)));
        }
    }

    // Subtraction, multiplication and division ('-', '*', '/'): integers wrap and divide toward zero; with a
    // float on either side the result is a float; a B of another tag counts by its payload.
    void arithmetic(char op)
    {
        ScriptValue b = pop();
        ScriptValue a = pop();
        // As in add(), both operands are lost and no result is pushed; here a string A falls under
        // this rule too.
        if (a.tag != INT && a.tag != FLOAT) {
            return;
        }
        if (a.tag == FLOAT && b.tag == FLOAT) {
            float x = asFloat(a.payload);
            float y = asFloat(b.payload);
            if (op == '/' && y == 0.0f) {
                refuse();
            }
            push(floatValue(op == '-' ? x - y : op == '*' ? x * y : x / y));
            return;
        }
        // One operand is an integer or a payload taken as one. The work is done in long double and
        // narrowed to float at the end, since converting the integer to float first could round it
        // before the operation.
        if (a.tag == FLOAT || b.tag == FLOAT) {
            long double x = a.tag == FLOAT ? static_cast<long double>(asFloat(a.payload)) : a.payload;
            long double y = b.tag == FLOAT ? static_cast<long double>(asFloat(b.payload)) : b.payload;
            if (op == '/' && y == 0) {
                refuse();
            }
            push(floatValue(static_cast<float>(op == '-' ? x - y : op == '*' ? x * y : x / y)));
            return;
        }
        long long x = a.payload;
        long long y = b.payload;
        long long r;
        if (op == '/') {
            if (y == 0) {
                refuse();
            }
            // Divides the absolute values and sets the sign afterwards: -7 / 2 gives 3, then -3.
            // In 64 bits -2147483648 / -1 is 2147483648 without overflow, and the cast below wraps
            // it to -2147483648.
            long long q = (x < 0 ? -x : x) / (y < 0 ? -y : y);
            r = (x < 0) != (y < 0) ? -q : q;
        } else {
            r = op == '-' ? x - y : x * y;
        }
        push(ScriptValue{INT, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)))});
    }

    // The remainder takes the sign of A.
    void remainder()
    {
        ScriptValue b = pop();
        ScriptValue a = pop();
        // Tested before the other tags because a float A refuses the run, whereas a string or
        // reference A merely drops both operands.
        if (a.tag == FLOAT) {
            refuse();
        }
        if (a.tag != INT) {
            return;
        }
        if (b.tag == FLOAT || b.payload == 0) {
            refuse();
        }
        long long x = a.payload;
        long long y = b.payload;
        // Absolute values again, so that -7 and 3 give 1, then -1. B's sign has no influence: 7
        // and -3 give 1.
        long long r = (x < 0 ? -x : x) % (y < 0 ? -y : y);
        push(ScriptValue{INT, static_cast<int32_t>(x < 0 ? -r : r)});
    }

    void bitwise(int op)
    {
        ScriptValue b = pop();
        ScriptValue a = pop();
        if (a.tag != INT && a.tag != FLOAT) {
            return;
        }
        // Floats lose their fraction first, so 6.9 and 3 combined by "and" give 6 & 3 = 2. A B of
        // another tag takes part with its raw payload, and the result is an integer.
        int32_t x = a.tag == FLOAT ? truncate(asFloat(a.payload)) : a.payload;
        int32_t y = b.tag == FLOAT ? truncate(asFloat(b.payload)) : b.payload;
        push(ScriptValue{INT, op == 0 ? (x & y) : op == 1 ? (x | y) : (x ^ y)});
    }

    // The saved state a call from outside pushed: window, wait function (none as the integer 0), flags.
    void restoreState()
    {
        // The window is on top, then the wait function, then the flags. Members are assigned after
        // the three pops have succeeded, so a refusal part way leaves window and flags as they
        // were, with the popped entries gone.
        int32_t savedWindow = popInt();
        ScriptValue wait = pop();
        if (wait.tag == POINTER) {
            unforeseen();
        }
        if (wait.tag != INT || wait.payload != 0) {
            refuse();
        }
        int32_t savedFlags = popInt();
        window = savedWindow;
        waitClock = false;
        flags = static_cast<uint32_t>(savedFlags) & 0xFFFF;
        lastOpcode = 0;
    }

    // The extern returns find their caller from a reference on the return stack, which the model does not
    // follow; only its absence is foretold.
    [[noreturn]] void returnToCaller()
    {
        // Refuses on an empty return stack, which is the one outcome that can be compared; with an
        // entry present the next line gives the run up.
        popReturn();
        unforeseen();
    }

    // The scheduling fields an opcode clears.
    void clearSchedule(long long i)
    {
        setField(i, FLAGS, 0);
        setField(i, TIME, 0);
        setField(i, CONDITION, 0);
    }

    std::string identifierOperand()
    {
        // The tag is not looked at: the payload of whatever is on top serves as an offset into the
        // identifier table.
        std::string name = identifier(pop().payload);
        if (name.empty()) {
            refuse();
        }
        return name;
    }

    void exportVariable(const std::string& name)
    {
        int at = findVariable(name);
        if (at >= 0) {
            // Exporting a name again from the same program resets the variable to integer 0; a
            // name held by a different exporter is refused.
            if (!sameName(variables[at].exporter, programName_)) {
                refuse();
            }
            variables[at].value = ScriptValue{INT, 0};
            variables[at].text.clear();
            return;
        }
        // Reached when the name is new. The home slot comes from the full name while at most 31
        // characters are stored, so the cut must not move ahead of the hash.
        int home = static_cast<int>(hash(name) % TABLE_SLOTS);
        at = home;
        do {
            if (variables[at].name.empty()) {
                variables[at] = Variable{name.substr(0, NAME_MAX), programName_, ScriptValue{INT, 0}, {}};
                return;
            }
            at = (at + 7) % TABLE_SLOTS;
        } while (at != home);
        refuse();
    }

    void exportProcedure(const std::string& name, int32_t address, int32_t argCount)
    {
        int at = findProcedure(name);
        // A known name keeps its slot and just takes the new address and argument count. A new one
        // needs a free slot on its probe path; if the probe comes back to its start, the table is
        // full and the export is refused.
        if (at < 0) {
            int home = static_cast<int>(hash(name) % TABLE_SLOTS);
            int probe = home;
            do {
                if (procedures[probe].name.empty()) {
                    at = probe;
                    break;
                }
                probe = (probe + 7) % TABLE_SLOTS;
            } while (probe != home);
            if (at < 0) {
                refuse();
            }
            procedures[at].name = name.substr(0, NAME_MAX);
            procedures[at].used = true;
        }
        procedures[at].address = address;
        procedures[at].argCount = argCount;
    }

    // One instruction; the opcode word is read and ip is past it.
    void step(unsigned op)
    {
        // The low ten bits choose the instruction. The rest of the word matters for a push, where
        // the whole word becomes the value's tag.
        unsigned slot = op & 0x3FF;
        if (slot == 1) {
            // When fewer than four bytes follow, the run is refused with ip just past the opcode
            // word and nothing pushed.
            if (ip < 0 || static_cast<long long>(ip) + 4 > static_cast<long long>(image.size())) {
                refuse();
            }
            int32_t payload = be32(static_cast<size_t>(ip));
            ip += 4;
            push(ScriptValue{static_cast<uint16_t>(op), payload});
            return;
        }
        switch (slot) {
        case 0x00: // noop
        case 0x0F: // detach: a program started on its own has no parent
            return;
        case 0x02:
        case 0x4A:
            flags |= CRITICAL;
            return;
        case 0x03:
        case 0x4B:
            flags &= ~CRITICAL;
            return;
        case 0x04:
            ip = popInt();
            return;
        // No return address is saved here; the return slots take one from the return stack, so the
        // program has to have put it there. An imported procedure has no effect, and execution
        // goes on with the next instruction.
        case 0x05: {
            long long i = procedureIndex(popInt());
            int32_t procFlags = field(i, FLAGS);
            if ((procFlags & IMPORTED) == 0) {
                ip = field(i, BODY);
                if ((procFlags & CRITICAL_PROC) != 0) {
                    flags |= CRITICAL;
                }
            }
            return;
        }
        case 0x06: { // call_at
            int32_t index = popInt();
            int32_t delay = popInt();
            long long i = procedureIndex(index);
            // The delay counts in thousands of clock units and the arithmetic wraps in 32 bits.
            // With the next reading at 6, a delay of 2 stores 2006. The time is written to the
            // table alone: this run does not start the procedure.
            uint32_t time = readClock() + static_cast<uint32_t>(delay) * 1000u;
            setField(i, TIME, static_cast<int32_t>(time));
            setField(i, FLAGS, field(i, FLAGS) | TIMED);
            return;
        }
        case 0x07: { // call_condition
            int32_t index = popInt();
            int32_t condition = popInt();
            long long i = procedureIndex(index);
            setField(i, CONDITION, condition);
            setField(i, FLAGS, field(i, FLAGS) | CONDITIONAL);
            return;
        }
        case 0x08: // callstart
        case 0x09: // exec
        case 0x0A: // spawn
        case 0x0B: { // fork
            ScriptValue name = pop();
            if (!isString(name.tag)) {
                refuse();
            }
            // Called for its check: a bad offset must refuse the run before a waiting flag is set
            // below.
            text(name);
            // callstart and spawn wait for their child from before the load; with no archive open, no load
            // succeeds.
            if (slot == 0x08 || slot == 0x0A) {
                flags |= slot == 0x08 ? WAITING_FOR_OTHER : WAITING_FOR_CHILD;
            }
            refuse();
        }
        case 0x0C:
            push(popReturn());
            return;
        case 0x0D:
            pushReturn(pop());
            return;
        case 0x0E: // exit: the program's exported procedures go with its references
            flags |= EXITED;
            finished = true;
            for (Procedure& p : procedures) {
                p = Procedure{};
            }
            return;
        case 0x10:
            flags |= EXITED;
            return;
        case 0x11:
            flags |= STOPPED;
            return;
        case 0x12: {
            int32_t n = popInt();
            // The index popped from the stack no longer counts when the range is checked. The
            // value is copied, so the entry it came from stays.
            push(stack[variable(gp, n)]);
            return;
        }
        case 0x13: {
            int32_t n = popInt();
            ScriptValue v = pop();
            // The bound is measured after both pops. With gp 0 and a stack of one older entry, the
            // value and the index 1, just one entry is left, so index 1 is refused.
            stack[variable(gp, n)] = v;
            return;
        }
        case 0x14: { // fetch_external
            std::string name = identifierOperand();
            int at = findVariable(name);
            if (at < 0) {
                refuse();
            }
            const Variable& var = variables[at];
            // The text is interned in this program's heap, so the value pushed has an offset valid
            // there; fetching it twice finds the first block and gives the same offset.
            push(isString(var.value.tag) ? ScriptValue{DYNAMIC, intern(var.text)} : var.value);
            return;
        }
        case 0x15: { // store_external
            std::string name = identifierOperand();
            ScriptValue v = pop();
            int at = findVariable(name);
            if (at < 0) {
                refuse();
            }
            if (isString(v.tag)) {
                // The text is copied before the variable is touched, so a bad string offset
                // refuses the run and leaves the old value standing. A fixed string is stored
                // under the dynamic tag too, which makes a later fetch intern it.
                std::string copy = text(v);
                variables[at].text = copy;
                variables[at].value = ScriptValue{DYNAMIC, 0};
            } else {
                variables[at].text.clear();
                variables[at].value = v;
            }
            return;
        }
        case 0x16:
            exportVariable(identifierOperand());
            return;
        case 0x17: { // export_proc
            int32_t index = popInt();
            int32_t argCount = popInt();
            long long i = procedureIndex(index);
            std::string name = identifier(field(i, NAME));
            if (name.empty()) {
                refuse();
            }
            exportProcedure(name, field(i, BODY), argCount);
            return;
        }
        case 0x18:
            swapTop(stack);
            return;
        case 0x19:
            swapTop(returns);
            return;
        case 0x1A:
            pop();
            return;
        case 0x1B: {
            ScriptValue v = pop();
            push(v);
            push(v);
            return;
        }
        case 0x1C:
            ip = popReturn().payload;
            return;
        case 0x1D:
            ip = popReturn().payload;
            flags |= YIELD;
            return;
        case 0x1E:
            popReturn();
            return;
        case 0x1F:
            restoreState();
            return;
        case 0x20:
        case 0x21:
            restoreState();
            ip = popReturn().payload;
            if (slot == 0x21) {
                flags |= YIELD;
            }
            return;
        case 0x22:
        case 0x23:
            restoreState();
            returnToCaller();
        case 0x24:
        case 0x26:
            pop();
            restoreState();
            returnToCaller();
        case 0x25: {
            // The return value lies above the saved state, so it is taken off first and pushed
            // back once the state and the return address are gone.
            ScriptValue v = pop();
            restoreState();
            ip = popReturn().payload;
            flags |= YIELD;
            push(v);
            return;
        }
        case 0x27: { // check_arg_count
            int32_t n = popInt();
            long long i = procedureIndex(popInt());
            if (field(i, ARGS) != n) {
                refuse();
            }
            return;
        }
        case 0x28: { // lookup_string_proc: procedure 0 is never found
            ScriptValue v = pop();
            if (!isString(v.tag)) {
                refuse();
            }
            std::string name = text(v);
            for (long long i = 1; i < count_; i++) {
                std::string procName = identifier(field(i, NAME));
                if (!procName.empty() && sameName(procName, name)) {
                    push(ScriptValue{INT, static_cast<int32_t>(i)});
                    return;
                }
            }
            refuse();
        }
        case 0x29:
            fp = popReturn().payload;
            return;
        case 0x2A: // pop_to_base: values are dropped until fp remain; past the bottom the stack underflows
            // Clearing the stack before refusing gives the state that popping entry by entry would
            // leave when it ran out of values.
            if (fp < 0 || static_cast<size_t>(fp) > stack.size()) {
                stack.clear();
                refuse();
            }
            stack.resize(static_cast<size_t>(fp));
            return;
        case 0x2B: {
            int32_t n = popInt();
            pushReturn(ScriptValue{INT, fp});
            // Sets the base below the n arguments already pushed: 5 entries and n = 2 give 3, so
            // offsets 0 and 1 reach the two arguments and pop_to_base later drops them. The old
            // base waits on the return stack for slot 0x29.
            fp = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<long long>(stack.size()) - n)));
            return;
        }
        case 0x2C:
            // Values pushed from now on are globals reached with offsets from 0.
            gp = static_cast<int32_t>(stack.size());
            return;
        case 0x2D: {
            long long i = procedureIndex(popInt());
            push(ScriptValue{INT, field(i, BODY)});
            return;
        }
        case 0x2E: { // dump
            int32_t n = popInt();
            // A zero or negative count drops nothing, though the count itself has been popped.
            if (n <= 0) {
                return;
            }
            if (static_cast<size_t>(n) > stack.size()) {
                stack.clear();
                refuse();
            }
            stack.resize(stack.size() - static_cast<size_t>(n));
            return;
        }
        case 0x2F: { // if: a true condition drops the address, an empty one jumps to it
            ScriptValue condition = pop();
            // The address of a true condition may have some other tag, as it is thrown away
            // unread; a jump needs an integer.
            if (!isEmpty(condition)) {
                pop();
            } else {
                ip = popInt();
            }
            return;
        }
        case 0x30: { // while: the address stays below a true condition
            ScriptValue condition = pop();
            if (isEmpty(condition)) {
                ip = popInt();
            }
            return;
        }
        case 0x31: {
            int32_t n = popInt();
            ScriptValue v = pop();
            stack[variable(fp, n)] = v;
            return;
        }
        case 0x32: {
            int32_t n = popInt();
            push(stack[variable(fp, n)]);
            return;
        }
        case 0x33:
        case 0x34:
        case 0x35:
        case 0x36:
        case 0x37:
        case 0x38: {
            ScriptValue b = pop();
            ScriptValue a = pop();
            push(ScriptValue{INT, compare(a, b, static_cast<Compare>(slot - 0x33)) ? 1 : 0});
            return;
        }
        case 0x39:
            add();
            return;
        case 0x3A:
            arithmetic('-');
            return;
        case 0x3B:
            arithmetic('*');
            return;
        case 0x3C:
            arithmetic('/');
            return;
        case 0x3D:
            remainder();
            return;
        case 0x3E: {
            ScriptValue b = pop();
            ScriptValue a = pop();
            // A float A beside a string B is judged by its bits instead of its number: -0.0 has a
            // non-zero payload and counts as true here, while truth() would call it false.
            bool left = a.tag == FLOAT && isString(b.tag) ? a.payload != 0 : truth(a);
            push(ScriptValue{INT, left && truth(b) ? 1 : 0});
            return;
        }
        case 0x3F: {
            ScriptValue b = pop();
            ScriptValue a = pop();
            push(ScriptValue{INT, truth(a) || truth(b) ? 1 : 0});
            return;
        }
        case 0x40:
        case 0x41:
        case 0x42:
            bitwise(static_cast<int>(slot - 0x40));
            return;
        case 0x43:
            push(ScriptValue{INT, ~popInt()});
            return;
        case 0x44: { // floor
            ScriptValue v = pop();
            if (v.tag == FLOAT) {
                push(ScriptValue{INT, truncate(asFloat(v.payload))});
            } else if (v.tag == STRING) {
                refuse();
            } else {
                push(v);
            }
            return;
        }
        case 0x45:
            // Looks at the payload without its tag, so the string at offset 0 gives 1 and the
            // float -0.0 gives 0.
            push(ScriptValue{INT, pop().payload == 0 ? 1 : 0});
            return;
        case 0x46: { // negate
            ScriptValue v = pop();
            if (v.tag == FLOAT) {
                push(floatValue(-asFloat(v.payload)));
            } else if (v.tag == INT) {
                // Negates in unsigned arithmetic, where -2147483648 maps to itself; a signed
                // negation of it would overflow, which is undefined.
                push(ScriptValue{INT, static_cast<int32_t>(0u - static_cast<uint32_t>(v.payload))});
            } else {
                refuse();
            }
            return;
        }
        case 0x47: { // wait
            int32_t ms = popInt();
            flags |= WAITING;
            waitClock = true;
            // With the clock at 0, a step of 10 and a wait of 20, this reading is 10 and the end
            // is 30. The loop then reads 20 and 30, still waiting, and goes on at 40.
            waitEnd = readClock() + static_cast<uint32_t>(ms);
            return;
        }
        case 0x48: { // cancel
            int32_t index = popInt();
            clearSchedule(procedureIndex(index));
            return;
        }
        case 0x49:
            for (long long i = 0; i < count_; i++) {
                clearSchedule(i);
            }
            return;
        case 0x7D:
        case 0x7E:
            // Library slots left empty.
            refuse();
        default:
            // Slots past the table are undefined; the library's and the game's opcodes are not foretold.
            if (slot >= 342) {
                refuse();
            }
            unforeseen();
        }
    }

    void loop(int passLimit)
    {
        int passes = 0;
        for (;;) {
            // Checked ahead of the pass count, so a program that ends in exactly passLimit passes
            // still gets compared.
            if ((flags & STOP_MASK) != 0 || finished) {
                return;
            }
            if ((flags & WAITING) != 0) {
                // Tests waitClock first, so a WAITING flag brought back by restoreState() ends at
                // once without moving the clock. A waiting pass counts against the limit, which
                // also ends a wait on a clock whose step is 0. The reading that ends the wait goes
                // straight on to the next instruction and is counted there.
                if (waitClock && waitEnd >= readClock()) {
                    if (++passes > passLimit) {
                        unforeseen();
                    }
                    continue;
                }
                flags &= ~WAITING;
                waitClock = false;
            }
            if (++passes > passLimit) {
                unforeseen();
            }
            if (ip < 0 || static_cast<long long>(ip) + 2 > static_cast<long long>(image.size())) {
                refuse();
            }
            unsigned op = (unsigned(image[static_cast<size_t>(ip)]) << 8) | image[static_cast<size_t>(ip) + 1];
            // Both ip and lastOpcode are updated before the opcode is judged, so a word without
            // its top bit is refused with these already showing it. step() relies on ip being past
            // the word, for a push's payload and for the jumps that overwrite it.
            ip += 2;
            lastOpcode = op;
            if ((op & 0x8000) == 0) {
                refuse();
            }
            step(op);
        }
    }
};

} // namespace drovane::fuzzmodel
