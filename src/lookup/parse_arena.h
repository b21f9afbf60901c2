#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lirvanto::html {

// The parser's memory. The parser makes a great many small allocations and frees most
// of them soon (token buffers, growing vectors), and the tree it leaves lives exactly as
// long as its Document. So blocks come from large chunks, a freed block goes back on a
// free list of its size class for the next allocation of that class, and the whole
// arena is released at once with the Document: nothing walks the tree to free it.
class ParseArena {
  public:
    ParseArena() = default;
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void* allocate(std::size_t size);
    void deallocate(void* block);

    // The signatures the parser's options take, with the arena as user data.
    static void* allocate_for_parser(void* arena, std::size_t size);
    static void deallocate_for_parser(void* arena, void* block);

  private:
    // Header in front of every block: 16 bytes keep the blocks aligned as malloc's are.
    struct alignas(16) Header {
        Header* next_free;  // only while on a free list
        std::uint32_t size_class;
    };
    // Blocks above the largest class come from malloc and are listed for the release.
    struct alignas(16) LargeHeader {
        LargeHeader* prev;
        LargeHeader* next;
        Header header;
    };

    static constexpr std::uint32_t CLASS_COUNT = 13;  // 16 bytes .. 64 KiB
    static constexpr std::uint32_t LARGE_CLASS = CLASS_COUNT;
    static constexpr std::size_t MIN_CHUNK = 64 * 1024;
    static constexpr std::size_t MAX_CHUNK = 4 * 1024 * 1024;

    void* carve(std::size_t bytes);

    Header* free_lists_[CLASS_COUNT] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_chunk_ = MIN_CHUNK;
    std::vector<std::unique_ptr<char[]>> chunks_;
    LargeHeader* large_ = nullptr;
};

}  // namespace lirvanto::html
