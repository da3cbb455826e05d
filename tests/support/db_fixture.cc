/*
 * Writes the archive to the scratch directory and opens it as the database, optionally with loose
 * patch files over it; archive contents must be added before open().
 */
#include "support/db_fixture.h"

namespace drovane::test {

DbFixture::~DbFixture()
{
    // Runs before the members are destroyed, so the database closes while dir still exists.
    db_exit();
    db_register_callback(nullptr, 0);
}

bool DbFixture::patch(const std::string& relative, const std::string& text) const
{
    return write_file(dir.join("patch/" + relative), text);
}

bool DbFixture::patch(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    return write_file(dir.join("patch/" + relative), bytes);
}

DB_DATABASE* DbFixture::open(bool with_patches)
{
    if (!archive.write(archive_path()))
        return DB_INVALID;
    return db_init(archive_path().c_str(), nullptr, with_patches ? patch_path().c_str() : nullptr, 1);
}

std::vector<uint8_t> read_all(DB_FILE* stream)
{
    std::vector<uint8_t> out;
    // c stays an int so that the end mark -1 differs from a 0xFF byte.
    for (int c = db_fgetc(stream); c != -1; c = db_fgetc(stream))
        out.push_back(static_cast<uint8_t>(c));
    return out;
}

} // namespace drovane::test
