// pending: stand-ins until the guarded allocator lands; they forward to the host allocator.
#pragma once

#include <cstddef>

namespace drovane {

// pending: the guarded allocator will frame blocks with guard words and keep statistics.
void* mem_malloc(size_t size);
// pending: the guarded allocator will check the guards before releasing.
void mem_free(void* ptr);

} // namespace drovane

namespace drovane {

// pending: the colour module's intensity table (row = palette index, column = level, 128 the colour).
extern unsigned char intensityColorTable[256][256];
// pending: the colour module's 15-bit colour table.
extern unsigned char colorTable[32768];

} // namespace drovane

namespace drovane {

// pending: the archive database's open file; until it lands, fonts are read as host files.
struct DB_FILE;
// pending: opens through the archive database and its patch directory.
DB_FILE* db_fopen(const char* name, const char* mode);
// pending: reads whole items from a member or host file.
size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream);
// pending: closes the file.
int db_fclose(DB_FILE* stream);

} // namespace drovane
