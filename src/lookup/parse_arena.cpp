/*
 * Serves blocks by power-of-two size class: a request takes the head of its class's free list, or
 * else is cut from the current chunk. Requests above 64 KiB go to malloc and a doubly linked list.
 * The header before each block tells deallocate() which way it came, so a block must return to the
 * arena that gave it.
 */
#include "lookup/parse_arena.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace lirvanto::html {

namespace {

constexpr std::size_t MIN_BLOCK_SHIFT = 4;  // class 0 holds 16 bytes

}  // namespace

ParseArena::~ParseArena() {
    // Only the large blocks need freeing by hand; chunks_ releases the rest.
    while (large_) {
        LargeHeader* next = large_->next;
        std::free(large_);
        large_ = next;
    }
}

void* ParseArena::carve(std::size_t bytes) {
    // The first call lands here too, as both pointers start null. The old chunk's unused tail is
    // abandoned.
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t size = std::max(next_chunk_, bytes);
        chunks_.emplace_back(new char[size]);
        next_ = chunks_.back().get();
        end_ = next_ + size;
        next_chunk_ = std::min(next_chunk_ * 2, MAX_CHUNK);
    }
    void* block = next_;
    next_ += bytes;
    return block;
}

void* ParseArena::allocate(std::size_t size) {
    const std::size_t rounded = std::max<std::size_t>(size, std::size_t{1} << MIN_BLOCK_SHIFT);
    // 100 bytes give bit_width(99) - 4 = 3, the 128-byte class; 65537 gives 13, which is large.
    const auto size_class =
        static_cast<std::uint32_t>(std::bit_width(rounded - 1) - MIN_BLOCK_SHIFT);
    if (size_class >= CLASS_COUNT) {
        auto* large = static_cast<LargeHeader*>(std::malloc(sizeof(LargeHeader) + size));
        if (!large) throw std::bad_alloc();
        large->prev = nullptr;
        large->next = large_;
        if (large_) large_->prev = large;
        large_ = large;
        large->header.size_class = LARGE_CLASS;
        return large + 1;
    }
    Header* header = free_lists_[size_class];
    if (header) {
        free_lists_[size_class] = header->next_free;
    } else {
        header = static_cast<Header*>(
            carve(sizeof(Header) + (std::size_t{1} << (size_class + MIN_BLOCK_SHIFT))));
        header->size_class = size_class;
    }
    return header + 1;
}

void ParseArena::deallocate(void* block) {
    if (!block) return;
    // Header is LargeHeader's last member, so it sits right before the block in both kinds.
    Header* header = static_cast<Header*>(block) - 1;
    if (header->size_class == LARGE_CLASS) {
        LargeHeader* large = static_cast<LargeHeader*>(block) - 1;
        if (large->prev) large->prev->next = large->next;
        if (large->next) large->next->prev = large->prev;
        if (large_ == large) large_ = large->next;
        std::free(large);
        return;
    }
    header->next_free = free_lists_[header->size_class];
    free_lists_[header->size_class] = header;
}

void* ParseArena::allocate_for_parser(void* arena, std::size_t size) {
    return static_cast<ParseArena*>(arena)->allocate(size);
}

void ParseArena::deallocate_for_parser(void* arena, void* block) {
    static_cast<ParseArena*>(arena)->deallocate(block);
}

}  // namespace lirvanto::html
