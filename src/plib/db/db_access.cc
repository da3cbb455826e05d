// Existence test through the archive database.
#include "plib/db/db_access.h"

#include "compat.h"

namespace drovane {

int db_access(const char* path)
{
    // pending: opens through the archive database (db_fopen "rb", then db_fclose) once it exists.
    FILE* stream = compat_fopen(path, "rb");
    if (stream == nullptr) {
        return 0;
    }
    std::fclose(stream);
    return 1;
}

} // namespace drovane
