// LZSS packer with one binary search tree of ring positions per first byte. The stream is the one the
// archive database decodes.
#include "game/screens/lzs.h"

#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

#include <cstring>

namespace drovane {

namespace {

// Packs bytes by replacing repeats with references into a 4096-byte ring of recent data. CompLZS
// feeds the ring: at each step it drops the string at s, writes a new byte there and inserts the
// string at r, and InsertNode reports the longest earlier match as it descends the tree. The
// trees, the ring and the match result are shared through file-level variables, so two calls
// cannot run at once.
constexpr int N = 4096;
constexpr int F = 18;
// A reference costs two bytes, so matches of up to 2 are sent as literals. Lengths 3 to 18 then
// fit four bits as 0 to 15, which is where F comes from.
constexpr int THRESHOLD = 2;
// One past the last ring position. lson and dad have N + 1 entries, so code may write dad[NIL]
// without first testing whether a child exists.
constexpr int NIL = N;
// Comparisons read up to F - 1 bytes past a position without wrapping: 4095 + 17 = 4112 is still
// inside the 4122 bytes.
constexpr int RING_SIZE = N + F + 8;

// Work state of the CompLZS call in progress.
unsigned char* text_buf;
int* lson;
// Entries N + 1 to N + 256 are the tree roots, one per first byte.
int* rson;
int* dad;
// Left by the latest InsertNode and read by CompLZS before it inserts again.
int match_position;
int match_length;

// Unlinks p; a position that is in no tree has dad NIL and is ignored.
void DeleteNode(int p)
{
    if (dad[p] == NIL)
        return;
    int q;
    if (rson[p] == NIL) {
        q = lson[p];
    } else if (lson[p] == NIL) {
        q = rson[p];
    } else {
        // With two children, p is replaced by the largest node of its left subtree, which keeps
        // the order intact.
        q = lson[p];
        if (rson[q] != NIL) {
            do {
                q = rson[q];
            } while (rson[q] != NIL);
            rson[dad[q]] = lson[q];
            dad[lson[q]] = dad[q];
            lson[q] = lson[p];
            dad[lson[p]] = q;
        }
        rson[q] = rson[p];
        dad[rson[p]] = q;
    }
    dad[q] = dad[p];
    if (rson[dad[p]] == p)
        rson[dad[p]] = q;
    else
        lson[dad[p]] = q;
    dad[p] = NIL;
}

// Each exit of CompLZS after the allocations comes through here.
void free_work()
{
    mem_free(text_buf);
    mem_free(lson);
    mem_free(rson);
    mem_free(dad);
    text_buf = nullptr;
    lson = rson = dad = nullptr;
}

} // namespace

void InsertNode(int r)
{
    // Starting at 1 sends the first step right, the one side a root has.
    int cmp = 1;
    const unsigned char* key = &text_buf[r];
    int p = N + 1 + key[0];
    rson[r] = lson[r] = NIL;
    match_length = 0;
    for (;;) {
        if (cmp >= 0) {
            if (rson[p] == NIL) {
                rson[p] = r;
                dad[r] = p;
                return;
            }
            p = rson[p];
        } else {
            if (lson[p] == NIL) {
                lson[p] = r;
                dad[r] = p;
                return;
            }
            p = lson[p];
        }
        int i;
        // Byte 0 is equal for the whole tree, so comparison starts at 1.
        for (i = 1; i < F; i++) {
            cmp = key[i] - text_buf[p + i];
            if (cmp != 0)
                break;
        }
        if (i > match_length) {
            match_position = p;
            match_length = i;
            if (match_length >= F)
                break;
        }
    }
    // A full-length match: r takes p's place, and p leaves the tree.
    dad[r] = dad[p];
    lson[r] = lson[p];
    rson[r] = rson[p];
    dad[lson[p]] = r;
    dad[rson[p]] = r;
    if (rson[dad[p]] == p)
        rson[dad[p]] = r;
    else
        lson[dad[p]] = r;
    // Marks p as absent, so the later DeleteNode for that position does nothing.
    dad[p] = NIL;
}

int CompLZS(const unsigned char* source, unsigned char* dest, int limit)
{
    if (limit < 0 || (limit > 0 && (source == nullptr || dest == nullptr)))
        return -1;
    text_buf = static_cast<unsigned char*>(mem_malloc(RING_SIZE));
    lson = static_cast<int*>(mem_malloc(sizeof(int) * (N + 1)));
    rson = static_cast<int*>(mem_malloc(sizeof(int) * (N + 257)));
    dad = static_cast<int*>(mem_malloc(sizeof(int) * (N + 1)));
    if (text_buf == nullptr || lson == nullptr || rson == nullptr || dad == nullptr) {
        debug_printf("\nDOZIRIVA: Error allocating compression buffers!\n");
        free_work();
        return -1;
    }
    memset(text_buf, 0, RING_SIZE);
    for (int i = N + 1; i <= N + 256; i++)
        rson[i] = NIL;
    for (int i = 0; i < N; i++)
        dad[i] = NIL;

    int in = 0;
    int out = 0;
    // One flag byte and eight items of at most two bytes.
    unsigned char code_buf[17];
    int code_ptr = 1;
    unsigned char mask = 1;
    code_buf[0] = 0;

    int s = 0;
    int r = N - F;
    // Matches may refer to these spaces, so the decoder has to start from the same fill.
    memset(text_buf, ' ', static_cast<size_t>(r));
    int len = 0;
    while (len < F && in < limit)
        text_buf[r + len++] = source[in++];
    if (len == 0) {
        free_work();
        return 0;
    }
    // Lets leading spaces in the source find a match. r goes in last, because its match is the one
    // to be coded.
    for (int i = 1; i <= F; i++)
        InsertNode(r - i);
    InsertNode(r);

    do {
        // A match can run past the bytes that remain near the end.
        if (match_length > len)
            match_length = len;
        if (match_length <= THRESHOLD) {
            match_length = 1;
            // A set flag bit means a literal, a clear one a reference.
            code_buf[0] |= mask;
            code_buf[code_ptr++] = text_buf[r];
        } else {
            // Position 0xFEE with length 18 becomes 0xEE, 0xFF: low byte, then the high four bits
            // beside length - 3.
            code_buf[code_ptr++] = static_cast<unsigned char>(match_position);
            code_buf[code_ptr++] =
                static_cast<unsigned char>(((match_position >> 4) & 0xF0) | (match_length - (THRESHOLD + 1)));
        }
        mask = static_cast<unsigned char>(mask << 1);
        if (mask == 0) {
            if (out + code_ptr > limit) {
                free_work();
                return -1;
            }
            memcpy(dest + out, code_buf, static_cast<size_t>(code_ptr));
            out += code_ptr;
            code_buf[0] = 0;
            code_ptr = 1;
            mask = 1;
        }
        int last_match_length = match_length;
        int i;
        for (i = 0; i < last_match_length && in < limit; i++) {
            unsigned char c = source[in++];
            DeleteNode(s);
            text_buf[s] = c;
            // Mirrors the first F - 1 bytes behind the ring for unwrapped comparison.
            if (s < F - 1)
                text_buf[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        // The source has run out: the ring still advances, but len shrinks and empty strings are
        // not inserted.
        while (i++ < last_match_length) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                InsertNode(r);
        }
    } while (len > 0);

    if (code_ptr > 1) {
        if (out + code_ptr > limit) {
            free_work();
            return -1;
        }
        memcpy(dest + out, code_buf, static_cast<size_t>(code_ptr));
        out += code_ptr;
    }
    free_work();
    return out;
}

} // namespace drovane
