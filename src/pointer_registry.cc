// Pointer registry.
#include "pointer_registry.h"

#include <climits>

namespace drovane {

PointerRegistry& PointerRegistry::shared()
{
    // Leaked on purpose: handles may still be fetched by exit handlers.
    static PointerRegistry* instance = new PointerRegistry();
    return *instance;
}

int PointerRegistry::store(void* pointer)
{
    if (pointer == nullptr) {
        return 0;
    }
    // The audio thread may fetch handles while the main thread stores them.
    std::lock_guard<std::mutex> guard(lock_);
    if (next_ == INT_MAX) {
        // Out of handles: refusing beats handing out one that is already in use.
        return 0;
    }
    int handle = next_++;
    pointers_[handle] = pointer;
    return handle;
}

void* PointerRegistry::fetch(int handle, bool remove)
{
    if (handle == 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(lock_);
    auto it = pointers_.find(handle);
    if (it == pointers_.end()) {
        return nullptr;
    }
    void* pointer = it->second;
    if (remove) {
        pointers_.erase(it);
    }
    return pointer;
}

int ptrToInt(void* pointer)
{
    return PointerRegistry::shared().store(pointer);
}

void* intToPtr(int handle, bool remove)
{
    return PointerRegistry::shared().fetch(handle, remove);
}

} // namespace drovane
