// Binds every global allocation and release form to the process memory
// manager, so that storage may be obtained on one side of the library boundary
// and released on the other. On Linux these definitions, exported from the
// shared library, serve the whole process; on Windows every module (the DLL
// and each host) links this source itself through the binding library.
//
// As in the standard library, every form is written in terms of the two plain
// ones (and the aligned pair), called through the global names: a host that
// replaces only `operator new(size_t)` and `operator delete(void*)` then gets
// every other form, the library's sized and array releases included, on its
// own allocator.
#include <shw32.h>

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(_WIN32) || defined(__CYGWIN__)
#  define VORKEL_BINDING_API
#else
#  define VORKEL_BINDING_API __attribute__((visibility("default")))
#endif

namespace {

// The standard allocation loop: ask the manager, call the new-handler while
// one is installed, give up with std::bad_alloc when none is.
void* allocate_or_throw(std::size_t bytes)
{
    for (;;) {
        if (void* block = Shw32Allocate(bytes))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// The non-throwing forms: the throwing one's answer, or null.
template <typename Allocate>
void* or_null(Allocate&& allocate) noexcept
{
    try {
        return allocate();
    } catch (...) {
        return nullptr;
    }
}

// Over-aligned blocks: over-allocate from the manager, align inside the block
// and keep the manager's own pointer in the word just before the user's part.
void* allocate_aligned_or_throw(std::size_t bytes, std::align_val_t align_value)
{
    const auto align = static_cast<std::size_t>(align_value);
    const std::size_t extra = align + sizeof(void*);
    if (bytes > SIZE_MAX - extra)
        throw std::bad_alloc();
    void* raw = allocate_or_throw(bytes + extra);
    const auto base = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    const std::uintptr_t user = (base + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
    reinterpret_cast<void**>(user)[-1] = raw;
    return reinterpret_cast<void*>(user);
}

void release_aligned(void* block) noexcept
{
    if (block != nullptr)
        Shw32Release(static_cast<void**>(block)[-1]);
}

} // namespace

VORKEL_BINDING_API void* operator new(std::size_t bytes) { return allocate_or_throw(bytes); }
VORKEL_BINDING_API void operator delete(void* block) noexcept { Shw32Release(block); }
VORKEL_BINDING_API void* operator new(std::size_t bytes, std::align_val_t align)
{
    return allocate_aligned_or_throw(bytes, align);
}
VORKEL_BINDING_API void operator delete(void* block, std::align_val_t) noexcept { release_aligned(block); }

VORKEL_BINDING_API void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
VORKEL_BINDING_API void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return or_null([&] { return ::operator new(bytes); });
}
VORKEL_BINDING_API void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return or_null([&] { return ::operator new[](bytes); });
}
VORKEL_BINDING_API void* operator new[](std::size_t bytes, std::align_val_t align)
{
    return ::operator new(bytes, align);
}
VORKEL_BINDING_API void* operator new(std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return or_null([&] { return ::operator new(bytes, align); });
}
VORKEL_BINDING_API void* operator new[](std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return or_null([&] { return ::operator new[](bytes, align); });
}

VORKEL_BINDING_API void operator delete[](void* block) noexcept { ::operator delete(block); }
VORKEL_BINDING_API void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
VORKEL_BINDING_API void operator delete[](void* block, std::size_t) noexcept { ::operator delete[](block); }
VORKEL_BINDING_API void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
VORKEL_BINDING_API void operator delete[](void* block, const std::nothrow_t&) noexcept { ::operator delete[](block); }

VORKEL_BINDING_API void operator delete[](void* block, std::align_val_t align) noexcept
{
    ::operator delete(block, align);
}
VORKEL_BINDING_API void operator delete(void* block, std::size_t, std::align_val_t align) noexcept
{
    ::operator delete(block, align);
}
VORKEL_BINDING_API void operator delete[](void* block, std::size_t, std::align_val_t align) noexcept
{
    ::operator delete[](block, align);
}
VORKEL_BINDING_API void operator delete(void* block, std::align_val_t align, const std::nothrow_t&) noexcept
{
    ::operator delete(block, align);
}
VORKEL_BINDING_API void operator delete[](void* block, std::align_val_t align, const std::nothrow_t&) noexcept
{
    ::operator delete[](block, align);
}
