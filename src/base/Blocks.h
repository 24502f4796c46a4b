// Memory. Data blocks come from the host's blocks suite with a label and
// raise on failure; the module's own objects come from the host's basic
// library and never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// A block of `size` bytes named `label` for the host; not cleared.
void* allocBlock(uint64_t size, const char* label);
// Gives a block back; null raises 'CANT' without calling the host.
void freeBlock(void* block);

// Object memory from WBBasicAllocateBlock: null when the host refuses.
void* allocObject(std::size_t size) noexcept;
// Ignores null and the host's result.
void freeObject(void* block) noexcept;

// Constructs a T in object memory; null when there is none.
template <class T, class... Args>
T* newObject(Args&&... args) noexcept {
    void* memory = allocObject(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void deleteObject(T* object) noexcept {
    if (!object) return;
    object->~T();
    freeObject(object);
}
