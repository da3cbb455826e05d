// Existence test through the archive database.
#include "plib/db/db_access.h"

#include "plib/db/db.h"

namespace drovane {

int db_access(const char* path)
{
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr) {
        return 0;
    }
    db_fclose(stream);
    return 1;
}

} // namespace drovane
