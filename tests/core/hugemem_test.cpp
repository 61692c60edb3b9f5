// The tables' memory: blocks that never overlap and keep their bytes while others come and go,
// large blocks on memory marked for huge pages, and the block tables built on them.
#include "kb/chunked.h"
#include "kb/hugemem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Block {
    unsigned char* at;
    std::size_t bytes;
    unsigned char fill;
};

bool Intact(const Block& b) {
    for (std::size_t k = 0; k < b.bytes; k += 509)
        if (b.at[k] != b.fill) return false;
    return b.at[b.bytes - 1] == b.fill;
}

// Sizes below and above the arena's smallest block and across huge pages, taken and given back
// in a random order: each live block keeps its own bytes, so no two ever overlap, and given-back
// room is handed out again.
TEST(BigMemory, BlocksKeepTheirBytesWhileOthersComeAndGo) {
    std::mt19937 random(17);
    const std::size_t sizes[] = {1, 100, 4095, 4096, 5000, 65536, 1 << 20, 3 << 20, 5 << 20};
    std::vector<Block> live;
    unsigned char fill = 0;
    for (int step = 0; step < 400; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            const std::size_t k = random() % live.size();
            ASSERT_TRUE(Intact(live[k])) << "step " << step;
            kb::BigFree(live[k].at, live[k].bytes);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const std::size_t bytes = sizes[random() % std::size(sizes)];
        auto* at = static_cast<unsigned char*>(kb::BigAllocate(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u);
        std::memset(at, ++fill, bytes);
        live.push_back({at, bytes, fill});
    }
    for (const Block& b : live) {
        EXPECT_TRUE(Intact(b));
        kb::BigFree(b.at, b.bytes);
    }
}

// The flags of the mapping that holds address p, as /proc/self/smaps lists them ("" if none).
std::string MappingFlags(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-')
            inside = from <= address && address < to;
        else if (inside && line.starts_with("VmFlags:"))
            return line;
    }
    return "";
}

bool KernelOffersHugePages() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(enabled, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

TEST(BigMemory, LargeBlocksAreMarkedForHugePages) {
    if (!kb::kBigArena) GTEST_SKIP() << "tables on the C++ heap in this build";
    if (!KernelOffersHugePages()) GTEST_SKIP() << "no transparent huge pages here";
    const std::size_t bytes = 64 << 20;
    auto* block = static_cast<unsigned char*>(kb::BigAllocate(bytes));
    // Its end lies past the arena's first, ordinary pages, however much the other tests took.
    EXPECT_NE(MappingFlags(block + bytes - 1).find(" hg"), std::string::npos);
    // A small block stays on the C++ heap, never marked.
    auto* small = static_cast<unsigned char*>(kb::BigAllocate(64));
    EXPECT_EQ(MappingFlags(small).find(" hg"), std::string::npos);
    kb::BigFree(small, 64);
    kb::BigFree(block, bytes);
}

// Strings, so that a record made twice, never made or left unmade shows under the sanitizer.
TEST(Chunked, KeepsRecordsAcrossBlocksThroughEraseGrowAndClear) {
    kb::Chunked<std::string> table;
    const std::size_t n = 2500; // three blocks, the last partly used
    for (std::size_t k = 0; k < n; ++k)
        table.push_back("record " + std::to_string(k) + std::string(20, 'x'));
    const std::string* first = &table[0];

    table.erase(1023); // at a block's end: the next block's first moves into it
    table.erase(table.size() - 1);
    ASSERT_EQ(table.size(), n - 2);
    EXPECT_EQ(&table[0], first); // records stay where they are as the table grows
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::size_t original = k < 1023 ? k : k + 1;
        ASSERT_EQ(table[k], "record " + std::to_string(original) + std::string(20, 'x'));
    }
    EXPECT_THROW(table.at(n - 2), std::out_of_range);

    table.push_back("again");
    EXPECT_EQ(table.at(n - 2), "again");
    table.grow_to(3100);
    ASSERT_EQ(table.size(), 3100u);
    EXPECT_EQ(table[3099], "");
    table.grow_to(10); // never shrinks
    EXPECT_EQ(table.size(), 3100u);

    kb::Chunked<std::string> moved(std::move(table)); // the blocks change hands
    EXPECT_TRUE(table.empty());
    ASSERT_EQ(moved.size(), 3100u);
    EXPECT_EQ(moved[0], "record 0" + std::string(20, 'x'));
    table.push_back("into the emptied table");
    table = std::move(moved); // the old record is let go, the moved ones taken
    EXPECT_TRUE(moved.empty());
    ASSERT_EQ(table.size(), 3100u);
    EXPECT_EQ(table[3099], "");

    table.clear();
    EXPECT_TRUE(table.empty());
    table.push_back("after clear");
    EXPECT_EQ(table.at(0), "after clear");
}

// As a stack: popped records are unmade, released blocks are taken again when the stack grows back,
// and moving to and fro across a block's edge keeps every record.
TEST(Chunked, WorksAsAStackThatShrinksAndGrowsBack) {
    kb::Chunked<std::string> stack;
    const auto text = [](std::size_t k) {
        return "frame " + std::to_string(k) + std::string(20, 'y');
    };
    for (std::size_t k = 0; k < 5000; ++k)
        stack.push_back(text(k));
    for (std::size_t k = 5000; k > 1000; --k) {
        ASSERT_EQ(stack.back(), text(k - 1));
        stack.pop_back();
    }
    for (int round = 0; round < 3; ++round) { // across the edge of the first and second blocks
        for (std::size_t k = 1000; k < 1100; ++k)
            stack.push_back(text(k));
        for (std::size_t k = 1100; k > 1000; --k) {
            ASSERT_EQ(stack.back(), text(k - 1));
            stack.pop_back();
        }
    }
    ASSERT_EQ(stack.size(), 1000u);
    for (std::size_t k = 1000; k < 4200; ++k)
        stack.push_back(text(k));
    for (std::size_t k = 0; k < stack.size(); ++k)
        ASSERT_EQ(stack[k], text(k));
    while (!stack.empty())
        stack.pop_back();
    stack.push_back("again");
    EXPECT_EQ(stack.back(), "again");
}

} // namespace
