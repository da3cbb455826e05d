// Pointer registry: small integer handles standing for pointers, for interfaces that pass integers.
#pragma once

#include <mutex>
#include <unordered_map>

namespace drovane {

class PointerRegistry {
public:
    // The process-wide instance, made on first use and never destroyed.
    static PointerRegistry& shared();

    // 0 for null; otherwise a new handle (handles are never reused) mapped to the pointer.
    int store(void* pointer);
    // Null for 0 or an unknown handle; with remove true the mapping is erased.
    void* fetch(int handle, bool remove = false);

private:
    std::mutex lock_;
    std::unordered_map<int, void*> pointers_;
    int next_ = 1;
};

int ptrToInt(void* pointer);
void* intToPtr(int handle, bool remove = false);

} // namespace drovane
