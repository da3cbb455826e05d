// A scratch archive beside a patch directory, opened as the current database.
#pragma once

#include "plib/db/db.h"
#include "support/archive_writer.h"
#include "support/scratch.h"

#include <string>
#include <vector>

namespace drovane::test {

class DbFixture {
public:
    DbFixture() = default;
    ~DbFixture();
    DbFixture(const DbFixture&) = delete;
    DbFixture& operator=(const DbFixture&) = delete;

    ArchiveWriter archive;
    ScratchDir dir;

    std::string archive_path() const { return dir.join("master.dat"); }
    std::string patch_path() const { return dir.join("patch"); }
    // Writes a loose file under the patch directory ('/'-separated relative path).
    bool patch(const std::string& relative, const std::string& text) const;
    bool patch(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // Writes the archive and opens it with the patch directory; DB_INVALID on failure.
    DB_DATABASE* open(bool with_patches = true);
};

// Reads a whole stream with db_fgetc.
std::vector<uint8_t> read_all(DB_FILE* stream);

} // namespace drovane::test
