// netget [--settings] [--quit-after SECONDS] URL
//
// Fetches URL through the game's HTTP front and back end, pumping the main
// thread's scheduler every 10 ms as the game's frames do.
//   plain:      one get; success prints "success N" (N body bytes) and the
//               body, exit 0; failure prints "failure", exit 3.
//   --settings: URL is the remote settings address; the application profile
//               requests its document and, once the request is reaped,
//               prints "store_link TEXT", "rate_nag_first_level N",
//               "rate_nag_level_interval N", then per provider in name order
//               "ad NAME COOLDOWN FIRST PRIORITY MEMORY MUTES" (flags 0/1),
//               exit 0 (a failed request leaves the defaults).
//   --quit-after S: no result within S seconds destroys the back end (which
//               aborts the request) and prints "aborted", exit 4.
// Bad arguments print the usage, exit 2.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Web/CurlNetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "vexo/animate/scheduler.h"
#include "vexo/threads/thread.h"

namespace {

constexpr unsigned kPumpMilliseconds = 10;

struct Options {
    bool settings = false;
    // Seconds to wait for a result; none waits as long as it takes.
    std::optional<double> quitAfter;
    std::string url;
};

int Usage()
{
    std::fputs("usage: netget [--settings] [--quit-after SECONDS] URL\n", stderr);
    return 2;
}

bool ParseSeconds(const char* text, double* seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0)
        return false;
    *seconds = value;
    return true;
}

// False on bad arguments.
bool Parse(int argc, char** argv, Options* options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--settings") {
            options->settings = true;
        } else if (argument == "--quit-after") {
            double seconds = 0.0;
            if (i + 1 >= argc || !ParseSeconds(argv[++i], &seconds))
                return false;
            options->quitAfter = seconds;
        } else if (argument.rfind("--", 0) == 0) {
            return false;
        } else {
            break;
        }
    }
    if (i + 1 != argc)
        return false;
    options->url = argv[i];
    return true;
}

// Pumps the scheduler every 10 ms until `done` holds (true) or the
// --quit-after time passes (false).
bool PumpUntil(const Options& options, const std::function<bool()>& done)
{
    auto& scheduler = vexo::animate::Scheduler::Instance();
    double waited = 0.0;
    for (;;) {
        scheduler.Run(kPumpMilliseconds / 1000.0f);
        if (done())
            return true;
        if (options.quitAfter && waited >= *options.quitAfter)
            return false;
        vexo::threads::Sleep(kPumpMilliseconds);
        waited += kPumpMilliseconds / 1000.0;
    }
}

// Releases the back end: running requests are aborted (and report nothing),
// finished ones joined.
void ReleaseBackEnd()
{
    web::NetworkAccessManager::Instance().setNetApi(nullptr);
}

int Aborted()
{
    ReleaseBackEnd();
    std::fputs("aborted\n", stdout);
    return 4;
}

int RunPlain(const Options& options)
{
    enum class Result { None, Success, Failure };
    Result result = Result::None;
    std::string body;
    web::NetworkAccessManager::Instance().get(
        options.url,
        [&](const std::string& answer) {
            result = Result::Success;
            body = answer;
        },
        [&] { result = Result::Failure; });
    if (!PumpUntil(options, [&] { return result != Result::None; }))
        return Aborted();
    ReleaseBackEnd();
    if (result == Result::Failure) {
        std::fputs("failure\n", stdout);
        return 3;
    }
    std::printf("success %zu\n", body.size());
    std::fwrite(body.data(), 1, body.size(), stdout);
    return 0;
}

// The text as an XML attribute value between double quotes.
std::string EscapeAttribute(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The URL becomes the platform settings' remote settings address (with no
// store link of the platform's, so that the link printed is the document's);
// the application profile sends its request and is pumped until the back end
// has reaped the request, then prints what it holds.
int RunSettings(const Options& options)
{
    PlatformSpecific::Instance().LoadText("<PlatformSpecific><WebConf Url=\"" + EscapeAttribute(options.url) +
                                          "\"/></PlatformSpecific>");
    const auto api = std::dynamic_pointer_cast<web::CurlNetApi>(web::NetworkAccessManager::Instance().getNetApi());
    AppProfile& profile = AppProfile::Instance();
    profile.RequestRemoteProfile();
    if (!PumpUntil(options, [&] { return api->GetRequestCount() == 0; }))
        return Aborted();
    // Whatever the last pump posted runs now.
    vexo::animate::Scheduler::Instance().Run(0.0f);
    ReleaseBackEnd();
    std::printf("store_link %s\n", profile.GetStoreLink().c_str());
    std::printf("rate_nag_first_level %d\n", static_cast<int>(profile.GetRateNagFirstLevel()));
    std::printf("rate_nag_level_interval %d\n", static_cast<int>(profile.GetRateNagLevelInterval()));
    for (const auto& [name, ad] : profile.GetAdSettings())
        std::printf("ad %s %g %d %d %d %d\n", name.c_str(), static_cast<double>(ad.showCooldown),
                    static_cast<int>(ad.firstAdLevel), static_cast<int>(ad.priority),
                    ad.considerMemoryIntensive ? 1 : 0, ad.mutesMusic ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options))
        return Usage();
    web::NetworkAccessManager::Instance().setNetApi(std::make_shared<web::CurlNetApi>());
    const int status = options.settings ? RunSettings(options) : RunPlain(options);
    std::fflush(stdout);
    return status;
}
