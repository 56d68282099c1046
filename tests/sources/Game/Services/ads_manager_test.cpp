// The advertising front: without providers a show fails before it returns
// and nothing else happens; registered providers are shown by exact name
// and cached and hidden in name order, screen providers first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/Game/Services/AdProvider.h"
#include "sources/Game/Services/AdsManager.h"

namespace {

// Records every call in one journal shared by the providers of a test.
class FakeProvider : public AdProvider {
public:
    FakeProvider(std::string name, std::vector<std::string>& journal, bool ready = false)
        : m_name(std::move(name)), m_journal(journal), m_ready(ready)
    {
    }

    void Load() override { m_journal.push_back("load " + m_name); }
    bool IsReady() override { return m_ready; }
    void Show(Callback done, Callback failed) override
    {
        m_journal.push_back("show " + m_name);
        // The front never hands over an empty callback.
        EXPECT_TRUE(done);
        EXPECT_TRUE(failed);
        done();
        failed();
    }
    void Hide() override { m_journal.push_back("hide " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
    bool m_ready;
};

TEST(AdsManager, WithoutProvidersAShowFailsAtOnceAndNothingElseHappens)
{
    AdsManager& ads = AdsManager::Instance();
    for (const char* name : {"", "Screen", "any"}) {
        int done = 0;
        int failed = 0;
        ads.ShowAd(name, [&] { ++done; }, [&] { ++failed; });
        EXPECT_EQ(done, 0) << name;
        EXPECT_EQ(failed, 1) << name;
        ads.ShowPageAd(name, [&] { ++done; }, [&] { ++failed; });
        EXPECT_EQ(failed, 2) << name;
        ads.ShowAd(name, {}, {}); // empty callbacks: nothing to call
    }
    ads.CacheAll();
    ads.HideAll();
    EXPECT_EQ(ads.GetDueProvider(), "");
}

TEST(AdsManager, ProvidersAreFoundByExactNameAndVisitedInNameOrder)
{
    std::vector<std::string> journal;
    FakeProvider b("b", journal), a("a", journal, true), c("c", journal), page("page", journal);
    AdsManager ads;
    ads.SetScreenProvider("b", &b);
    ads.SetScreenProvider("a", &a);
    ads.SetScreenProvider("c", &c);
    ads.SetPageProvider("A", &page);

    ads.CacheAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"load b", "load c", "load page"}));
    journal.clear();
    ads.HideAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"hide a", "hide b", "hide c", "hide page"}));
    journal.clear();

    int done = 0;
    int failed = 0;
    ads.ShowAd("b", [&] { ++done; }, {}); // the empty failure callback is replaced
    ads.ShowAd("A", [&] { ++done; }, [&] { ++failed; }); // a page provider only
    ads.ShowPageAd("A", {}, [&] { ++failed; });
    ads.ShowPageAd("a", {}, [&] { ++failed; });
    EXPECT_EQ(journal, (std::vector<std::string>{"show b", "show page"}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(ads.GetDueProvider(), "");

    ads.SetScreenProvider("b", nullptr);
    journal.clear();
    ads.ShowAd("b", {}, [&] { ++failed; });
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(failed, 4);
}

} // namespace
