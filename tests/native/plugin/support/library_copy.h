// A second copy of libbox2d for tests that compare the plug-in's definitions with the library's own.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace plugin_test {

// A second copy of libbox2d, loaded into a link namespace of its own: its calls from one function
// to the next stay inside that copy, so it runs the library's own code from end to end, while
// this program's Box2D runs the plug-in's definitions where it has them.
class LibraryCopy {
public:
    static const LibraryCopy& Get() {
        static const LibraryCopy copy;
        return copy;
    }

    template <typename Function>
    Function Find(const char* name) const {
        void* address = dlsym(handle_, name);
        if (address == nullptr) ADD_FAILURE() << "the library copy lacks " << name;
        return reinterpret_cast<Function>(address);
    }

    // A shape made here gets the copy's virtual table, so that the copy's world clones it with the
    // copy's own allocator.
    template <typename Shape>
    void Adopt(Shape& shape, const char* table) const {
        void* const vtable = static_cast<char*>(Find<void*>(table)) + 2 * sizeof(void*);
        std::memcpy(static_cast<void*>(&shape), &vtable, sizeof vtable);
    }

    bool loaded() const { return handle_ != nullptr; }

private:
    LibraryCopy() {
        Dl_info info{};
        void* step = dlsym(RTLD_DEFAULT, "_ZN7b2World4StepEfii");
        if (step != nullptr && dladdr(step, &info) != 0 && info.dli_fname != nullptr) {
            handle_ = dlmopen(LM_ID_NEWLM, info.dli_fname, RTLD_NOW | RTLD_LOCAL);
        }
    }

    void* handle_ = nullptr;  // kept for the whole run
};

}  // namespace plugin_test
