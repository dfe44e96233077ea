// The bulk stores of the loaders: the block store keeps its objects in place and frees them all,
// the text index finds each key's first position among many.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockStore.h"
#include "TextIndex.h"

namespace vq {
namespace {

TEST(BlockStore, ObjectsStayInPlaceAndAreFreedInOrder) {
    std::vector<int> freed;
    struct Item {
        int n;
        std::vector<int>* freed;
        std::string text = std::string(40, 'x');  // owns memory of its own
        ~Item() { freed->push_back(n); }
    };
    BlockStore<Item> store;
    std::vector<const Item*> at;
    const int count = static_cast<int>(BlockStore<Item>::kPerBlock) * 3 + 5;
    for (int i = 0; i < count; ++i) at.push_back(&store.emplace_back(Item{i, &freed}));
    freed.clear();  // the temporaries the items were made from
    ASSERT_EQ(store.size(), static_cast<std::size_t>(count));
    int n = 0;
    for (const Item& item : store) {
        EXPECT_EQ(&item, at[static_cast<std::size_t>(n)]);
        EXPECT_EQ(item.n, n++);
    }
    EXPECT_EQ(&store[static_cast<std::size_t>(count - 1)], at.back());
    store.clear();
    EXPECT_TRUE(store.empty());
    ASSERT_EQ(freed.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(freed.front(), 0);
    EXPECT_EQ(freed.back(), count - 1);
}

TEST(TextIndex, FindsTheFirstPositionOfEachKey) {
    std::vector<std::string> keys;
    auto keyAt = [&keys](int pos) -> std::string_view {
        return keys[static_cast<std::size_t>(pos)];
    };
    TextIndex<decltype(keyAt)> index(keyAt);
    EXPECT_EQ(index.find("1.2"), -1);
    for (int i = 0; i < 5000; ++i) {
        keys.push_back(std::to_string(i / 100) + "." + std::to_string(i % 100));
        index.add(keys.back(), i);
    }
    // A key that comes again keeps its first position.
    keys.push_back("3.7");
    index.add(keys.back(), 5000);
    EXPECT_EQ(index.find("3.7"), 307);
    for (int i = 0; i < 5000; i += 37) EXPECT_EQ(index.find(keys[static_cast<std::size_t>(i)]), i);
    EXPECT_EQ(index.find("3.700"), -1);
    EXPECT_EQ(index.find(""), -1);
    index.clear();
    EXPECT_EQ(index.find("3.7"), -1);
    index.reserve(10);
    index.add("0.0", 0);
    EXPECT_EQ(index.find(std::string("0.0")), 0);
}

}  // namespace
}  // namespace vq
