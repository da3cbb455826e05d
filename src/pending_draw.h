// pending: stand-ins for the archive database until it lands; fonts are read as host files.
#pragma once

#include <cstddef>

namespace drovane {

// pending: the archive database's open file.
struct DB_FILE;
// pending: opens through the archive database and its patch directory.
DB_FILE* db_fopen(const char* name, const char* mode);
// pending: reads whole items from a member or host file.
size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream);
// pending: closes the file.
int db_fclose(DB_FILE* stream);

} // namespace drovane
