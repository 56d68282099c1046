// The balance constants: the defaults, a file read over them (truncated
// toward zero, partial, with other names), files that leave the defaults,
// and the packaged file.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "sources/Game/Services/Balance.h"
#include "tests/support/data_package.h"
#include "tests/support/xml_test_support.h"
#include "vexo/xml/stream.h"

namespace {

using vexo::filesystem::String;

// Indexed by a Balance::Key cast to int, so the order has to follow the enum's values. A key added
// to the enum enlarges KeyCount and leaves a zero in the new last slot until its default is
// written here.
const std::int32_t kDefaults[Balance::KeyCount] = {2, 1, 5, 50000, 15000, 500000};

class BalanceTest : public testing::Test {
protected:
    // The constants read from a file holding the text.
    void Read(const std::string& text, std::int32_t (&values)[Balance::KeyCount])
    {
        // The text goes in under the very path the next line opens, so it has to be added before
        // the Balance is built. BrokenFilesLeaveEveryDefault calls this once for each text with
        // the same path, and so relies on the later text taking the place of the earlier one.
        m_resources.Add("data/balance.xml", text);
        Balance balance(String("data/balance.xml"));
        // The parameter is a reference to an array of exactly KeyCount elements, so a caller's
        // array of another length does not compile and this loop cannot run past its end.
        for (int k = 0; k < Balance::KeyCount; ++k)
            values[k] = balance.Get(static_cast<Balance::Key>(k));
    }

    // Members are built in this order and destroyed in reverse, so the XML creator exists before
    // the resources do and outlives them.
    vexo::xml::Creator m_xml;
    xmltest::MemoryResources m_resources;
};

TEST_F(BalanceTest, KeysAndDefaults)
{
    // Same order as kDefaults: the loop below uses one index for the enum value, the name and the
    // number.
    const char* names[] = {"ManaPerMonsterTap", "ManaPerMonsterTapInRedZone",
                           "ManaPerFishTap",    "MoneybagsScore",
                           "EpicfailScore",     "ZenPrice"};
    // Nothing is added under this path, so the object takes the missing-file route.
    Balance balance(String("data/no_such_file.xml"));
    for (int k = 0; k < Balance::KeyCount; ++k) {
        const auto key = static_cast<Balance::Key>(k);
        EXPECT_STREQ(Balance::GetName(key), names[k]);
        EXPECT_EQ(Balance::GetDefault(key), kDefaults[k]) << names[k];
        EXPECT_EQ(balance.Get(key), kDefaults[k]) << names[k] << ": a missing file keeps the defaults";
        // Zero is the default of no key, so a lookup that returned true without writing the value
        // would fail the comparison below.
        std::int32_t byName = 0;
        EXPECT_TRUE(balance.Get(names[k], byName));
        EXPECT_EQ(byName, kDefaults[k]);
    }
    // 7 is no key's default either; it reveals a failed lookup that still writes to its output.
    std::int32_t untouched = 7;
    EXPECT_FALSE(balance.Get("zenprice", untouched)) << "names compare exactly";
    EXPECT_EQ(untouched, 7);
}

TEST_F(BalanceTest, AFileReplacesTheKeysItHoldsTruncatedTowardZero)
{
    std::int32_t values[Balance::KeyCount];
    // The entries are out of key order and one has Value before Name, so they can only be matched
    // by name, not by position.
    Read("<Balance><Property Name=\"ZenPrice\" Value=\"2.9\"/><Property Name=\"ManaPerFishTap\" Value=\"-2.9\"/>"
         "<Property Value=\"1e12\" Name=\"MoneybagsScore\"/><Property Name=\"EpicfailScore\" Value=\"many\"/>"
         "<Property Name=\"Unknown\" Value=\"3\"/><Property Name=\"ManaPerMonsterTap\" Value=\"4\"/>"
         "<Property Name=\"ManaPerMonsterTap\" Value=\"6\"/></Balance>",
         values);
    EXPECT_EQ(values[Balance::ZenPrice], 2);
    // Truncation differs from rounding down here: -2.9 becomes -2, where a floor would give -3.
    // Rounding to the nearest would also give 3 for the 2.9 above.
    EXPECT_EQ(values[Balance::ManaPerFishTap], -2);
    EXPECT_EQ(values[Balance::MoneybagsScore], INT_MAX) << "beyond the int range: its end";
    EXPECT_EQ(values[Balance::EpicfailScore], 15000) << "no number: the default";
    EXPECT_EQ(values[Balance::ManaPerMonsterTap], 6) << "the last of a name";
    EXPECT_EQ(values[Balance::ManaPerMonsterTapInRedZone], 1) << "absent: the default";
}

TEST_F(BalanceTest, BrokenFilesLeaveEveryDefault)
{
    // The first four texts carry a readable ZenPrice of 7 ahead of or inside their fault. A reader
    // that stored values as it went would leave 7 in place of 500000, so nothing may be kept until
    // the whole file has been accepted. The third one fails on a Property that has no Value.
    const char* files[] = {
        "<Balanse><Property Name=\"ZenPrice\" Value=\"7\"/></Balanse>",                                // another root
        "<Balance><Property Name=\"ZenPrice\" Value=\"7\"/><Value Name=\"x\" Value=\"1\"/></Balance>", // another element
        "<Balance><Property Name=\"ZenPrice\" Value=\"7\"/><Property Name=\"x\" Kind=\"1\"/></Balance>",
        "<Balance><Property Name=\"ZenPrice\" Value=\"7\"/>", // cut short
        "not XML at all",
        "",
    };
    for (const char* file : files) {
        std::int32_t values[Balance::KeyCount];
        Read(file, values);
        for (int k = 0; k < Balance::KeyCount; ++k)
            EXPECT_EQ(values[k], kDefaults[k]) << file << " key " << k;
    }
}

TEST(BalancePackage, ThePackagedFileHoldsTheDefaults)
{
    vexo::xml::Creator xml;
    vexo::resource::Manager::Creator resources([] {
        return test_support::DataPackage();
    });
    // A missing file gives the defaults too, so without this check the test would pass with
    // nothing in the package.
    ASSERT_NE(vexo::resource::Manager::CreateResource(String("data/balance.xml")), nullptr);
    Balance balance(String("data/balance.xml"));
    for (int k = 0; k < Balance::KeyCount; ++k)
        EXPECT_EQ(balance.Get(static_cast<Balance::Key>(k)), kDefaults[k]);
}

// A value that is no number keeps its constant, and says so with the file,
// the property and what is allowed.
TEST_F(BalanceTest, AValueThatIsNoNumberIsNamed)
{
    std::int32_t values[Balance::KeyCount];
    // The message is written while Read runs, so the capture has to start first; fetching the text
    // ends the capture.
    testing::internal::CaptureStderr();
    Read("<Balance><Property Name=\"ZenPrice\" Value=\"abc\"/><Property Name=\"EpicfailScore\" Value=\"7\"/></Balance>",
         values);
    const std::string said = testing::internal::GetCapturedStderr();
    // The whole output is compared, so a second message, for instance about the good
    // EpicfailScore, would fail here.
    EXPECT_EQ(said, "Balance: data/balance.xml: Property \"ZenPrice\": Value \"abc\" is no number (allowed: an "
                    "integer): the built-in 500000 stays\n");
    EXPECT_EQ(values[Balance::ZenPrice], 500000);
    // A bad value costs only its own key, unlike a broken file, which costs them all.
    EXPECT_EQ(values[Balance::EpicfailScore], 7);
}

} // namespace
