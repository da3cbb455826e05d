// Whether the archive database can open a file.
#pragma once

namespace drovane {

// 1 when the current database can open the path for reading, else 0.
int db_access(const char* path);

} // namespace drovane
