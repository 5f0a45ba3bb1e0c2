// The process-wide Store facade game code calls.

#include "engine/storage/store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage_test_support.hpp"

namespace engine {
namespace {

using testing::CapturedWarnings;
using ::testing::HasSubstr;

// Runs the static Store calls against two in-memory stores and checks from both sides that they
// reach whichever one was last given to Store::Use. A test picks the store with Use, calls the
// facade, then looks at the store object itself. Since the choice is process-wide, the destructor
// sets it back to null; its body runs before the members are destroyed, so Store isn't left
// pointing at a freed store.
class StorageFacade : public ::testing::Test {
  protected:
    ~StorageFacade() override { Store::Use(nullptr); }

    // Declared first, so it is built before the stores and destroyed after them.
    CapturedWarnings warnings_;
    std::unique_ptr<KeyValueStore> first_ = KeyValueStore::OpenInMemory();
    std::unique_ptr<KeyValueStore> second_ = KeyValueStore::OpenInMemory();
};

TEST_F(StorageFacade, ForwardsEveryCallToTheStoreInUse) {
    Store::Use(first_.get());
    EXPECT_EQ(Store::Current(), first_.get());
    Store::SetInt("Money", 50);
    Store::SetFloat("Volume", 0.5f);
    Store::SetString("Weapon", "laser");
    EXPECT_EQ(first_->GetInt("Money"), 50);
    EXPECT_EQ(first_->GetFloat("Volume"), 0.5f);
    EXPECT_EQ(first_->GetString("Weapon"), "laser");

    // The other direction: written on the store itself, read back through the facade.
    first_->SetInt("Level", 4);
    EXPECT_EQ(Store::GetInt("Level"), 4);
    EXPECT_EQ(Store::GetInt("Missing", 3), 3);
    EXPECT_EQ(Store::GetFloat("Missing", 1.5f), 1.5f);
    EXPECT_EQ(Store::GetString("Missing", "none"), "none");
    EXPECT_TRUE(Store::HasKey("Weapon"));
    Store::DeleteKey("Weapon");
    EXPECT_FALSE(first_->HasKey("Weapon"));
    Store::DeleteAll();
    EXPECT_FALSE(first_->HasKey("Money"));
    EXPECT_TRUE(warnings_.Lines().empty());
}

TEST_F(StorageFacade, SwitchingStoresRedirectsLaterCalls) {
    Store::Use(first_.get());
    Store::SetInt("Money", 1);
    Store::Use(second_.get());
    Store::SetInt("Money", 2);
    EXPECT_EQ(Store::GetInt("Money"), 2);
    EXPECT_EQ(first_->GetInt("Money"), 1);
}

// The nine calls below share one warning, which names the first of them, SetInt("Money").
TEST_F(StorageFacade, WithoutAStoreReadsFallBackAndWritesAreDroppedWithOneWarning) {
    Store::Use(nullptr);
    Store::SetInt("Money", 5);
    Store::SetFloat("Volume", 1.0f);
    Store::SetString("Weapon", "laser");
    Store::DeleteKey("Money");
    Store::DeleteAll();
    EXPECT_EQ(Store::GetInt("Money", 9), 9);
    EXPECT_EQ(Store::GetFloat("Volume", 0.25f), 0.25f);
    EXPECT_EQ(Store::GetString("Weapon", "none"), "none");
    EXPECT_FALSE(Store::HasKey("Money"));
    ASSERT_EQ(warnings_.Lines().size(), 1u);
    EXPECT_THAT(warnings_.Lines()[0], HasSubstr("SetInt(\"Money\")"));

    Store::Use(first_.get());
    EXPECT_FALSE(Store::HasKey("Money"));  // dropped, not queued for later
    // The list isn't cleared, so the new stretch brings the total from one to two.
    Store::Use(nullptr);
    Store::GetInt("Money");
    EXPECT_EQ(warnings_.Lines().size(), 2u);  // each stretch without a store is reported
}

}  // namespace
}  // namespace engine
